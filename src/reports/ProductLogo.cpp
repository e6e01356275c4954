/*
 * Paints the logo into a transparent square image of the given side: a blue radial-gradient disc
 * with a gold rim, a white mortarboard with a gold tassel line, and a bold two-letter caption.
 * Every coordinate is a fraction of size, so the drawing scales with it.
 */
#include "reports/ProductLogo.h"

#include <QPainter>
#include <QPainterPath>

QImage productLogoImage(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(size * 0.35, size * 0.3, size * 0.8);
    g.setColorAt(0, QColor(80, 150, 230));
    g.setColorAt(1, QColor(15, 60, 130));
    p.setBrush(g);
    // Pen widths scale too: at 96 pixels the rim is 4 pixels wide and the tassel 2.4.
    p.setPen(QPen(QColor(230, 180, 40), size / 24.0));
    p.drawEllipse(QRectF(size * 0.04, size * 0.04, size * 0.92, size * 0.92));
    // Mortarboard.
    QPainterPath cap;
    cap.moveTo(size * 0.5, size * 0.22);
    cap.lineTo(size * 0.86, size * 0.38);
    cap.lineTo(size * 0.5, size * 0.54);
    cap.lineTo(size * 0.14, size * 0.38);
    cap.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(cap);
    p.drawRect(QRectF(size * 0.32, size * 0.44, size * 0.36, size * 0.14));
    p.setPen(QPen(QColor(230, 180, 40), size / 40.0));
    p.drawLine(QPointF(size * 0.78, size * 0.40), QPointF(size * 0.78, size * 0.58));
    QFont f = p.font();
    f.setBold(true);
    // The caption is a sixth of the side, never under 6 pixels.
    f.setPixelSize(qMax(6, size / 6));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, size * 0.60, size, size * 0.25), Qt::AlignCenter, QStringLiteral("TX"));
    return img;
}

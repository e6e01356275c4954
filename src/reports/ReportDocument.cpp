/*
 * Turns laid-out pages, whose items are placed in millimetres from the paper's corner, into
 * readable text, per-element lookups, combined documents and painted output. dumpLines, texts and
 * items only read the pages; append and twoPerA4 build new page lists from existing ones. Painting
 * gives each page a zero-margin device layout and draws its items scaled from millimetres to
 * device pixels. exportPdf runs the same painting into a PDF writer and throws when it fails.
 */
#include "reports/ReportDocument.h"

#include "core/AppException.h"

#include <QDir>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

// Builds one tab-separated line per text or image item: page number (1-based), band, element, then
// text; frames and lines are skipped.
QStringList TReportDocument::dumpLines() const
{
    QStringList lines;
    for (int p = 0; p < m_pages.size(); ++p) {
        for (const TLaidItem &item : m_pages.at(p).items) {
            QString text;
            // CRLF is replaced before a lone LF, so a CRLF becomes one literal "\n" rather than
            // leaving a stray carriage return.
            if (item.kind == TLaidItem::Text)
                text = QString(item.text).replace(QLatin1String("\r\n"), QLatin1String("\\n")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
            else if (item.kind == TLaidItem::Image)
                text = item.image.isNull() ? QStringLiteral("<no image>")
                                           : QStringLiteral("<image %1x%2>").arg(item.image.width()).arg(item.image.height());
            else
                continue;
            lines << QStringLiteral("%1\t%2\t%3\t%4").arg(p + 1).arg(item.band, item.element, text);
        }
    }
    return lines;
}

// Gives one entry per page, so the list length equals the page count; the entry is the first
// matching text item, or an empty string on pages without one.
QStringList TReportDocument::texts(const QString &element) const
{
    QStringList out;
    for (const TLaidPage &page : m_pages) {
        QString t;
        for (const TLaidItem &item : page.items)
            if (item.element == element && item.kind == TLaidItem::Text) {
                t = item.text;
                break;
            }
        out << t;
    }
    return out;
}

// page is 1-based; an out-of-range page gives an empty list, and items of every kind are returned.
QList<TLaidItem> TReportDocument::items(int page, const QString &element) const
{
    QList<TLaidItem> out;
    if (page < 1 || page > m_pages.size())
        return out;
    for (const TLaidItem &item : m_pages.at(page - 1).items)
        if (item.element == element)
            out << item;
    return out;
}

void TReportDocument::append(const TReportDocument &other)
{
    m_pages.append(other.m_pages);
}

// Even-indexed half pages go at the top of a new zero-margin portrait A4 sheet and odd ones are
// shifted down by half its height (297 / 2 = 148.5 mm). An odd count leaves the last sheet's lower
// half empty, and the half pages' own layouts are dropped.
TReportDocument TReportDocument::twoPerA4(const TReportDocument &halfPages)
{
    TReportDocument out;
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const double half = a4.fullRect(QPageLayout::Millimeter).height() / 2.0;
    for (int i = 0; i < halfPages.m_pages.size(); ++i) {
        if (i % 2 == 0)
            out.m_pages.append(TLaidPage{a4, {}});
        const double dy = (i % 2) * half;
        for (TLaidItem item : halfPages.m_pages.at(i).items) {
            item.rect.translate(0, dy);
            // Line items draw from item.line rather than rect, so both need the shift.
            item.line.translate(0, dy);
            out.m_pages.last().items.append(item);
        }
    }
    return out;
}

static void drawItem(QPainter &painter, const TLaidItem &item, double scale)
{
    const auto px = [scale](const QRectF &mm) {
        return QRectF(mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale);
    };
    const QRectF r = px(item.rect);
    // Keeps every stroke at least one device pixel wide; at 1200 dpi, 0.2 mm is 0.2 × 47.24 ≈ 9.4
    // px.
    const double pen = std::max(1.0, item.penMm * scale);
    switch (item.kind) {
    case TLaidItem::Text: {
        if (item.background.isValid())
            painter.fillRect(r, item.background);
        if (!item.text.isEmpty()) {
            painter.setFont(item.font);
            painter.setPen(item.color);
            const double padX = 0.8 * scale, padY = 0.4 * scale;
            QRectF inner = r.adjusted(padX, padY, -padX, -padY);
            int flags = int(item.alignment);
            if (item.wordWrap)
                flags |= Qt::TextWordWrap;
            painter.drawText(inner, flags, item.text);
        }
        break;
    }
    case TLaidItem::Image:
        if (!item.image.isNull()) {
            // Fits the image inside the box with its aspect ratio kept and centres it; a 200×100
            // image in a 50×50 mm box becomes 50×25 mm.
            QSizeF s = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), s);
            target.moveCenter(r.center());
            painter.drawImage(target, item.image);
        }
        break;
    case TLaidItem::Frame:
        if (item.background.isValid())
            painter.fillRect(r, item.background);
        break;
    case TLaidItem::Line:
        painter.setPen(QPen(item.color, pen));
        painter.drawLine(QLineF(item.line.p1() * scale, item.line.p2() * scale));
        break;
    }
    // The bit values match TReportElement::Border (1 left, 2 top, 4 right, 8 bottom), and borders
    // are drawn after any fill so they stay visible.
    if (item.borders && item.kind != TLaidItem::Line) {
        painter.setPen(QPen(item.color, pen));
        if (item.borders & 1)
            painter.drawLine(r.topLeft(), r.bottomLeft());
        if (item.borders & 2)
            painter.drawLine(r.topLeft(), r.topRight());
        if (item.borders & 4)
            painter.drawLine(r.topRight(), r.bottomRight());
        if (item.borders & 8)
            painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

// Pages are laid out from the paper's corner; the device paints from its
// printable area, so the device margins are taken back.
static void paintPage(QPainter &painter, QPagedPaintDevice *device, const TLaidPage &page)
{
    // Pixels per millimetre, since the logical dpi counts pixels per 25.4 mm.
    const double scale = device->logicalDpiX() / 25.4;
    const QMarginsF m = device->pageLayout().margins(QPageLayout::Millimeter);
    painter.save();
    painter.translate(-m.left() * scale, -m.top() * scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const TLaidItem &item : page.items)
        drawItem(painter, item, scale);
    painter.restore();
}

// With zero margins, item coordinates measured from the paper's corner map directly onto the
// device.
static QPageLayout deviceLayout(const QPageLayout &l)
{
    return QPageLayout(l.pageSize(), l.orientation(), QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void TReportDocument::paint(QPainter &painter, QPagedPaintDevice *device) const
{
    for (int i = 0; i < m_pages.size(); ++i) {
        // The first page's layout is already set before the painter begins, while later pages get
        // their layout just before newPage starts them.
        if (i > 0) {
            device->setPageLayout(deviceLayout(m_pages.at(i).layout));
            device->newPage();
        }
        paintPage(painter, device, m_pages.at(i));
    }
}

// Returns false for a null device or when the painter cannot begin, and otherwise the result of
// ending the painter.
bool TReportDocument::paint(QPagedPaintDevice *device) const
{
    if (!device)
        return false;
    if (!m_pages.isEmpty())
        device->setPageLayout(deviceLayout(m_pages.first().layout));
    QPainter painter;
    if (!painter.begin(device))
        return false;
    paint(painter, device);
    return painter.end();
}

// Creates the target directory if missing and paints at 1200 dpi. The writer lives in its own
// scope so it is destroyed before the exception is thrown when painting fails.
void TReportDocument::exportPdf(const QString &path, const QString &title) const
{
    const QFileInfo fi(path);
    QDir().mkpath(fi.absolutePath());
    {
        QPdfWriter writer(path);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Tuitionix"));
        if (!title.isEmpty())
            writer.setTitle(title);
        if (paint(&writer))
            return;
    }
    throw TAppException(QStringLiteral("Impossible d'écrire le fichier PDF :\r\n") + QDir::toNativeSeparators(path));
}

/*
 * Keeps one process-wide placeholder image in a function-local static. setPlaceholder overwrites
 * it, placeholder returns a copy of it, and showPlaceholder draws it scaled into a label or shows
 * the word "Photo" while it is null.
 */
#include "students/PhotoEleveDefaut.h"

#include <QLabel>
#include <QPixmap>

namespace studentphoto {

namespace {
QImage &stored()
{
    static QImage image;
    return image;
}
} // namespace

void setPlaceholder(const QImage &image) { stored() = image; }

QImage placeholder() { return stored(); }

void showPlaceholder(QLabel *label)
{
    const QImage &image = stored();
    if (image.isNull()) {
        label->setPixmap(QPixmap());
        label->setText(QStringLiteral("Photo"));
        return;
    }
    label->setText(QString());
    label->setPixmap(QPixmap::fromImage(image).scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace studentphoto

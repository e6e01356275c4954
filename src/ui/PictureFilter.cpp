/*
 * Builds the picture chooser's filter: a leading "Tous" entry holding every extension, then one
 * entry per extension, with entries separated by ";;".
 */
#include "ui/PictureFilter.h"

#include <QStringList>

QString pictureFileFilter()
{
    static const char *const types[] = {"gif", "png", "jpg", "jpeg", "bmp", "tif", "tiff", "ico", "emf", "wmf"};
    QStringList tous, entrees;
    for (const char *t : types) {
        const QString ext = QLatin1String(t);
        tous << QStringLiteral("*.") + ext;
        // For "jpg" this adds "JPG (*.jpg)", while the combined entry collects "*.jpg".
        entrees << ext.toUpper() + QStringLiteral(" (*.") + ext + QLatin1Char(')');
    }
    return QStringLiteral("Tous (") + tous.join(QLatin1Char(' ')) + QStringLiteral(");;")
           + entrees.join(QStringLiteral(";;"));
}

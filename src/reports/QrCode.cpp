#include "reports/QrCode.h"

#include "core/AppException.h"

#include <qrencode.h>

#include <memory>

namespace qrcode {

QByteArray payload(const QString &text)
{
    return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
}

QImage image(const QString &text, int quietZone)
{
    const QByteArray data = payload(text);
    // Version 0: the smallest symbol that holds the data.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0, QR_ECLEVEL_L),
        &QRcode_free);
    if (!code)
        throw TAppException(QStringLiteral("Impossible de générer le code QR de : ") + text);
    const int modules = code->width;
    const int side = modules + 2 * quietZone;
    // Black first, white second: the colour table that PDF output keeps as a
    // one-bit picture (any other goes through lossy compression).
    QImage img(side, side, QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    img.fill(1);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (code->data[y * modules + x] & 1)
                img.setPixel(x + quietZone, y + quietZone, 0);
    return img;
}

} // namespace qrcode

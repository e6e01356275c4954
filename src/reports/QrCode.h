#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// QR codes drawn from memory (libqrencode): byte mode, level L.
namespace qrcode {

// The bytes a text is encoded as: the UTF-8 byte-order mark, then the text in
// UTF-8 (phones then read accents right).
QByteArray payload(const QString &text);

// The symbol of the text: one pixel per module, dark modules black and light
// ones white, with a light margin of quietZone modules on each side (a
// one-bit image, so nothing blurs it when it is drawn or embedded). Throws
// TAppException when the text cannot be encoded.
QImage image(const QString &text, int quietZone = 4);

} // namespace qrcode

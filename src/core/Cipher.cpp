/*
 * Enciphers and deciphers short text values with AES-192 in CFB-8 mode through OpenSSL. Text
 * becomes UTF-16LE bytes, the key comes from a SHA-1 of the passphrase and the IV from that key,
 * so the passphrase alone fixes both; the cipher bytes travel as Base64 text. cipherPassphrase
 * picks the passphrase from the environment, or the built-in default when the variable is unset or
 * empty.
 */
#include "core/Cipher.h"
#include "core/AppException.h"

#include <QByteArray>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <memory>

namespace {

// Writes each UTF-16 code unit low byte first: 'é' (U+00E9) gives the bytes E9 00, and a character
// outside the basic plane passes as its two surrogate units.
QByteArray utf16le(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (QChar c : s) {
        const char16_t u = c.unicode();
        out.append(char(u & 0xff));
        out.append(char(u >> 8));
    }
    return out;
}

QString fromUtf16le(const QByteArray &b)
{
    // Each code unit takes two bytes, so an odd count such as 5 cannot have come from utf16le.
    if (b.size() % 2 != 0)
        throw TAppException(QStringLiteral("Valeur chiffrée illisible : longueur incorrecte."));
    QString s;
    s.reserve(b.size() / 2);
    for (qsizetype i = 0; i < b.size(); i += 2)
        s.append(QChar(char16_t(uchar(b[i]) | (uchar(b[i + 1]) << 8))));
    return s;
}

// Deleter for unique_ptr, so the context is freed on every path out of the functions below, the
// throws included.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

QByteArray keyFor(const QString &passphrase)
{
    const QByteArray pass = utf16le(passphrase);
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char *>(pass.constData()), size_t(pass.size()), digest);
    QByteArray key(reinterpret_cast<const char *>(digest), SHA_DIGEST_LENGTH);
    // The 20-byte SHA-1 digest plus 4 zero bytes makes the 24 bytes an AES-192 key needs.
    key.append(4, '\0');
    return key; // 24 bytes
}

QByteArray ivFor(const QByteArray &key)
{
    Ctx ctx(EVP_CIPHER_CTX_new());
    unsigned char zero[16] = {0};
    unsigned char out[32];
    int len = 0;
    // ECB with padding turned off maps the single 16-byte zero block to exactly 16 bytes; any
    // other length counts as a failure.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_192_ecb(), nullptr,
                                   reinterpret_cast<const unsigned char *>(key.constData()), nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1
        || EVP_EncryptUpdate(ctx.get(), out, &len, zero, 16) != 1 || len != 16)
        throw TAppException(QStringLiteral("Erreur interne du chiffrement."));
    return QByteArray(reinterpret_cast<const char *>(out), 16);
}

QByteArray cfb8(const QByteArray &input, const QString &passphrase, bool encrypt)
{
    const QByteArray key = keyFor(passphrase);
    const QByteArray iv = ivFor(key);
    Ctx ctx(EVP_CIPHER_CTX_new());
    // CFB-8 works byte by byte, so Update writes input.size() bytes and Final adds none; the 16
    // spare bytes only give Final room, and the truncate keeps len + fin.
    QByteArray out(input.size() + 16, '\0');
    int len = 0, fin = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const auto *in = reinterpret_cast<const unsigned char *>(input.constData());
    bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_192_cfb8(), nullptr, k, v, encrypt ? 1 : 0) == 1
              && EVP_CipherUpdate(ctx.get(), o, &len, in, int(input.size())) == 1
              && EVP_CipherFinal_ex(ctx.get(), o + len, &fin) == 1;
    if (!ok)
        throw TAppException(QStringLiteral("Erreur interne du chiffrement."));
    out.truncate(len + fin);
    return out;
}

} // namespace

QString encryptText(const QString &text, const QString &passphrase)
{
    return QString::fromLatin1(cfb8(utf16le(text), passphrase, true).toBase64());
}

QString decryptText(const QString &text, const QString &passphrase)
{
    // Surrounding whitespace is dropped first; with AbortOnBase64DecodingErrors any other
    // character outside Base64 makes the status fail.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        throw TAppException(QStringLiteral("Valeur chiffrée illisible : ce n'est pas un texte Base64."));
    return fromUtf16le(cfb8(decoded.decoded, passphrase, false));
}

QString defaultCipherPassphrase() { return QStringLiteral("4096kzqmvt"); }

QString cipherPassphrase()
{
    const QString fromEnv = qEnvironmentVariable("TUITIONIX_CIPHER_PASSPHRASE");
    return fromEnv.isEmpty() ? defaultCipherPassphrase() : fromEnv;
}

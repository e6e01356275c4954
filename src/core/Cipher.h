#pragma once
#include <QString>

// Cipher of the values stored in the configuration file, shared with the
// installer tool: key = SHA-1 of the UTF-16LE passphrase + 4 zero bytes
// (AES-192), IV = the encryption of a zero block, CFB-8, Base64 text.
QString encryptText(const QString &text, const QString &passphrase);
// Throws TAppException when the text is not a value enciphered this way.
QString decryptText(const QString &text, const QString &passphrase);

// The passphrase setting: TUITIONIX_CIPHER_PASSPHRASE when set, otherwise the
// built-in default shared with the installer tool.
QString cipherPassphrase();
QString defaultCipherPassphrase();

#pragma once
#include <QList>
#include <QString>

// Contents of config_veltor.ini once deciphered.
struct TConfigFile {
    QString name;      // [database] name: global database
    QString server;    // [database] server
    QString port;      // [database] port
    QString user;      // [database] user
    QString password;  // [database] password
    QString install;   // [application] install
    bool hasInstall = false;
};

// Where the configuration file is read: the --config option (see
// setConfigFilePathOverride), else TUITIONIX_CONFIG, else the machine-wide
// configuration folder.
QString configFilePath();
void setConfigFilePathOverride(const QString &path);
QString getSystemDirectory();
QString getTempDirectory();

// Plain ini access: [section] headers, key=value lines, keys compared
// ignoring case, the value is everything after the first '='.
class TIniFile {
public:
    bool load(const QString &path);
    bool save(const QString &path) const;
    bool hasKey(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    struct Entry { QString section, key, value; };
    QList<Entry> m_entries;
};

// Reads and deciphers the file; absent keys read as empty text.
// Throws TAppException when the file cannot be read or a value deciphered.
TConfigFile readConfigFile(const QString &path, const QString &passphrase);
// Writes every value enciphered (used by the set-up tool).
void writeConfigFile(const QString &path, const TConfigFile &cfg, const QString &passphrase);

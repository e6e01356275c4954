/*
 * Finds, reads and writes the configuration file that holds the database connection values.
 * TIniFile keeps (section, key, value) entries in file order with case-insensitive lookup;
 * readConfigFile loads one and deciphers each value through Cipher, and writeConfigFile enciphers
 * a TConfigFile into a fresh TIniFile saved through the owner-only writer of Platform.
 * configFilePath chooses which file is used.
 */
#include "core/ConfigFile.h"
#include "core/AppException.h"
#include "core/Cipher.h"
#include "core/Platform.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {
QString g_override;
}

void setConfigFilePathOverride(const QString &path) { g_override = path; }

QString getSystemDirectory() { return platform::systemConfigDirectory(); }

QString getTempDirectory() { return QDir::tempPath(); }

// The first non-empty source wins: an override set in code beats TUITIONIX_CONFIG, which beats
// config_veltor.ini in the system configuration directory.
QString configFilePath()
{
    if (!g_override.isEmpty())
        return g_override;
    const QString env = qEnvironmentVariable("TUITIONIX_CONFIG");
    if (!env.isEmpty())
        return env;
    return getSystemDirectory() + QLatin1Char('/') + QStringLiteral("config_veltor.ini");
}

// An unreadable file returns false and leaves the entries as they were; otherwise they are
// replaced. Lines are trimmed, blank lines and those starting with ';' or '#' are skipped, and
// keys before any header go in the empty section. The split is at the first '=', so 'a=b=c' stores
// key a with value 'b=c'; a line with no key or no '=' is dropped, and a repeated key keeps its
// last value.
bool TIniFile::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    m_entries.clear();
    QString section;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        setValue(section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return true;
}

// Writes sections in the order each first appears, each followed by its keys and a blank line, so
// keys added out of order still group under one header. The whole text is built in memory and
// handed to the owner-only writer in one call.
bool TIniFile::save(const QString &path) const
{
    QString text;
    QTextStream out(&text);
    QStringList sections;
    for (const Entry &e : m_entries)
        if (!sections.contains(e.section))
            sections << e.section;
    for (const QString &s : sections) {
        out << '[' << s << "]\n";
        for (const Entry &e : m_entries)
            if (e.section == s)
                out << e.key << '=' << e.value << '\n';
        out << '\n';
    }
    out.flush();
    return platform::writeOwnerOnlyFile(path, text.toUtf8());
}

bool TIniFile::hasKey(const QString &section, const QString &key) const
{
    for (const Entry &e : m_entries)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An absent key gives a null QString, which callers cannot tell from an empty value; hasKey tells
// them apart.
QString TIniFile::value(const QString &section, const QString &key) const
{
    for (const Entry &e : m_entries)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    return {};
}

// Matching ignores case, so an update keeps the spelling first stored for the section and the key.
void TIniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    for (Entry &e : m_entries)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    m_entries.append({section, key, value});
}

TConfigFile readConfigFile(const QString &path, const QString &passphrase)
{
    TIniFile ini;
    if (!ini.load(path))
        throw TAppException(QStringLiteral("Impossible de lire le fichier de configuration ") + path);
    // A missing or blank entry gives an empty field without deciphering; any other value that is
    // not valid Base64 or has an odd byte count makes decryptText throw, which ends the read.
    auto get = [&](const char *section, const char *key) {
        const QString raw = ini.value(QLatin1String(section), QLatin1String(key));
        return raw.isEmpty() ? QString() : decryptText(raw, passphrase);
    };
    TConfigFile cfg;
    cfg.name = get("database", "name");
    cfg.server = get("database", "server");
    cfg.port = get("database", "port");
    cfg.user = get("database", "user");
    cfg.password = get("database", "password");
    // hasInstall records whether the key exists at all, so writeConfigFile writes install back
    // only when it was there.
    cfg.hasInstall = ini.hasKey(QStringLiteral("application"), QStringLiteral("install"));
    if (cfg.hasInstall)
        cfg.install = get("application", "install");
    return cfg;
}

void writeConfigFile(const QString &path, const TConfigFile &cfg, const QString &passphrase)
{
    // Starts from an empty TIniFile, so the saved file holds only these keys; any other section or
    // key of the previous file is not kept.
    TIniFile ini;
    ini.setValue(QStringLiteral("database"), QStringLiteral("name"), encryptText(cfg.name, passphrase));
    ini.setValue(QStringLiteral("database"), QStringLiteral("server"), encryptText(cfg.server, passphrase));
    ini.setValue(QStringLiteral("database"), QStringLiteral("port"), encryptText(cfg.port, passphrase));
    ini.setValue(QStringLiteral("database"), QStringLiteral("user"), encryptText(cfg.user, passphrase));
    ini.setValue(QStringLiteral("database"), QStringLiteral("password"), encryptText(cfg.password, passphrase));
    if (cfg.hasInstall)
        ini.setValue(QStringLiteral("application"), QStringLiteral("install"), encryptText(cfg.install, passphrase));
    // The file holds the database password: it is readable by its owner only
    // from its first byte on.
    if (!ini.save(path))
        throw TAppException(QStringLiteral("Impossible d'écrire le fichier de configuration ") + path +
                            QStringLiteral(" avec des droits réservés à son propriétaire."));
}

/*
 * Checks the text cipher, the enciphered config file and how the config file path is chosen. Known
 * answers tie encryptText and decryptText to fixed outputs for given passphrases. Round trips
 * cover empty, accented, non-BMP and long text, and malformed input must raise TAppException. The
 * config tests write with writeConfigFile, read back with readConfigFile, inspect the file's bytes
 * and, through umask and stat, its POSIX permissions. configPathOverrides checks that the option
 * beats the environment variable, which beats the built-in default.
 */
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/Cipher.h"
#include "core/ConfigFile.h"
#include "core/ALDataModuleU.h"
#include "core/Session.h"

#include <QTemporaryDir>
#include <QDir>
#include <QtTest>

#include <sys/stat.h>
#include "TestMain.h"

namespace tst_cipher {

class TestCipher : public QObject {
    Q_OBJECT
private slots:
    // Expected values were produced once with the openssl command line:
    //   key = sha1(UTF-16LE passphrase) || 00000000, iv = aes-192-ecb(key, 0^16),
    //   printf TEXT | iconv -t UTF-16LE | openssl enc -aes-192-cfb8 -K key -iv iv | base64
    void knownAnswers_data()
    {
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("cipher");
        const QString def = QStringLiteral("4096kzqmvt");
        QTest::newRow("address") << def << "127.0.0.1" << "0gWN9Lovl4zm3Te7fT3axwGA";
        QTest::newRow("database") << def << "veltor" << "lVj3AEHRQy/55rSd";
        QTest::newRow("accents") << def << QStringLiteral("Élève été") << "Krwe8c6OHW5SJdeVfx3cSiNs";
        QTest::newRow("port") << def << "3306" << "0D6UR/hGrig=";
        // A character outside the BMP takes a surrogate pair in UTF-16, so this row checks that
        // both units are enciphered and restored together.
        QTest::newRow("outside BMP") << def << QStringLiteral("😀x") << "3oQFTB14";
        QTest::newRow("other passphrase") << "1234abcdef" << "motdepasse" << "yIitjXOidTBITtu+yAYhMJkjdV6=";
    }
    void knownAnswers()
    {
        QFETCH(QString, passphrase);
        QFETCH(QString, plain);
        QFETCH(QString, cipher);
        // Each row checks both directions, so any change to key derivation, cipher mode or text
        // encoding breaks these rows.
        QCOMPARE(encryptText(plain, passphrase), cipher);
        QCOMPARE(decryptText(cipher, passphrase), plain);
    }

    void roundTrips_data()
    {
        QTest::addColumn<QString>("plain");
        // The empty text must come back as the empty text, which the empty port in the config test
        // relies on.
        QTest::newRow("empty") << QString();
        QTest::newRow("accents") << QStringLiteral("Année scolaire 2023/2024 – déjà payé");
        QTest::newRow("outside BMP") << QStringLiteral("𝄞 clé 😀");
        QTest::newRow("long") << QString(500, QLatin1Char('x'));
    }
    void roundTrips()
    {
        QFETCH(QString, plain);
        QCOMPARE(decryptText(encryptText(plain, defaultCipherPassphrase()), defaultCipherPassphrase()), plain);
    }

    void defaultPassphraseHasTheDocumentedForm()
    {
        // Only the shape is checked, so the passphrase itself can change without breaking this
        // test.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{4}[a-z]{6}$")).match(defaultCipherPassphrase()).hasMatch());
    }

    void garbageIsRefused()
    {
        // Text that is not valid base64 must raise TAppException rather than return partial
        // output.
        QVERIFY_THROWS_EXCEPTION(TAppException, decryptText(QStringLiteral("not base64 !!"), defaultCipherPassphrase()));
        // Three bytes cannot be UTF-16.
        QVERIFY_THROWS_EXCEPTION(TAppException, decryptText(QStringLiteral("AAAA"), defaultCipherPassphrase()));
    }

    void configFileRoundTripAndAbsentKeys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config_veltor.ini"));
        TConfigFile cfg;
        cfg.name = QStringLiteral("veltor");
        cfg.server = QStringLiteral("srv-école");
        // An empty port must come back empty rather than absent or altered.
        cfg.port = QString(); // enciphers to the empty text
        cfg.user = QStringLiteral("app");
        cfg.password = QStringLiteral("p=a;ss,word");
        writeConfigFile(path, cfg, defaultCipherPassphrase());
        const TConfigFile back = readConfigFile(path, defaultCipherPassphrase());
        QCOMPARE(back.name, cfg.name);
        QCOMPARE(back.server, cfg.server);
        QCOMPARE(back.port, QString());
        QCOMPARE(back.password, cfg.password);
        // A file written from a TConfigFile carries no install entry, so hasInstall reads false.
        QVERIFY(!back.hasInstall);

        // The stored values are not readable in the file.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The password contains separators that an ini writer could mangle, and its plain bytes
        // must not appear anywhere in the file.
        QVERIFY(!f.readAll().contains("p=a;ss,word"));

        // An empty port still yields the "Port=" entry with nothing after it.
        TSession s;
        s.Serveur = back.server;
        s.Port = back.port;
        s.Utilisateur = back.user;
        s.MotDePasse = back.password;
        // The password keeps its '=', ';' and ',' unescaped, and the parameters come out in a
        // fixed order.
        const QStringList params = TALDataModule::connectionParams(s, QStringLiteral("bd_2023_2024"));
        QCOMPARE(params, QStringList({QStringLiteral("HostName=srv-école"), QStringLiteral("Database=bd_2023_2024"),
                                      QStringLiteral("User_Name=app"), QStringLiteral("Port="),
                                      QStringLiteral("Password=p=a;ss,word")}));
    }

    // The file holds the database password: owner-only whatever the umask,
    // also when it replaces a file others could read, and a failed write
    // leaves neither a file nor a temporary one.
    void configFileIsOwnerOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config_veltor.ini"));
        TConfigFile cfg;
        cfg.name = QStringLiteral("veltor");
        cfg.password = QStringLiteral("secret");
        // With a zero umask, a new file gets exactly the mode its creator asks for, so a 0600
        // result must come from writeConfigFile itself.
        const mode_t old = ::umask(0);
        {
            QFile open(path);
            QVERIFY(open.open(QIODevice::WriteOnly));
            open.write("ancien");
        }
        // The old file is made readable by group and others; replacing it must not carry those
        // bits over.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        QVERIFY_THROWS_NO_EXCEPTION(writeConfigFile(path, cfg, defaultCipherPassphrase()));
        const QString missing = dir.filePath(QStringLiteral("absent/config_veltor.ini"));
        // The parent directory does not exist, so the write must throw and leave nothing behind,
        // as the checks below confirm.
        QVERIFY_THROWS_EXCEPTION(TAppException, writeConfigFile(missing, cfg, defaultCipherPassphrase()));
        ::umask(old);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Only the owner's read and write bits remain, whatever the umask and the mode of the
        // replaced file.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(readConfigFile(path, defaultCipherPassphrase()).password, QStringLiteral("secret"));
        // Hidden files are listed too, so a leftover dot-named temporary file would make this
        // comparison fail.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config_veltor.ini")});
        QVERIFY(!QFile::exists(missing));
    }

    void configPathOverrides()
    {
        // Starts from no override and no environment variable, and both are cleared again at the
        // end so other tests see the default.
        setConfigFilePathOverride({});
        qunsetenv("TUITIONIX_CONFIG");
        QCOMPARE(configFilePath(), QStringLiteral("/etc/config_veltor.ini"));
        qputenv("TUITIONIX_CONFIG", "/tmp/env.ini");
        QCOMPARE(configFilePath(), QStringLiteral("/tmp/env.ini"));
        setConfigFilePathOverride(QStringLiteral("/tmp/option.ini"));
        QCOMPARE(configFilePath(), QStringLiteral("/tmp/option.ini"));
        setConfigFilePathOverride({});
        qunsetenv("TUITIONIX_CONFIG");
    }
};

TUITIONIX_TEST_MAIN(TestCipher)
} // namespace tst_cipher

#include "tst_cipher.moc"

#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The few services that differ between operating systems. Everything else in
// the application goes through Qt; only this unit may use a system's own calls.
namespace platform {

// Folder of machine-wide configuration: /etc on Linux and other Unix systems,
// the ProgramData folder on Windows.
QString systemConfigDirectory();

// Name of the operating-system account running the application; empty when
// it cannot be told.
QString systemUserName();

// Writes data to path so that only the file's owner may read or write it at
// any moment, replacing an existing file in one step: a failure leaves the
// previous file as it was. False when that cannot be done (also on a file
// system that cannot keep the permissions).
bool writeOwnerOnlyFile(const QString &path, const QByteArray &data);

// While it lives, the C library writes and reads numbers the C way ("1234.5")
// in the calling thread, whatever locale the user runs under; other threads
// keep theirs, and the locale is back as it was once it is gone. For the
// libraries that write files with printf (workbooks): under fr_FR the
// process-wide locale Qt takes from the environment gives "1234,5". The
// application itself formats through Qt, which never reads the C locale, so
// nothing else needs it; the process-wide setlocale is left alone, as it is
// not safe to change while other threads run.
class TCNumericScope {
public:
    TCNumericScope();
    ~TCNumericScope();
    TCNumericScope(const TCNumericScope &) = delete;
    TCNumericScope &operator=(const TCNumericScope &) = delete;

private:
#ifdef Q_OS_WIN
    int m_threadMode = -1;
    QByteArray m_numeric;
#else
    void *m_previous = nullptr; // locale_t of the thread before
    void *m_numbers = nullptr;  // locale_t in use while the scope lives
#endif
};

} // namespace platform

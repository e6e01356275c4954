#include "core/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QSaveFile>
#include <QtGlobal>

#include <clocale>
#include <locale.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

QString systemConfigDirectory()
{
#ifdef Q_OS_WIN
    const QString programData = qEnvironmentVariable("ProgramData");
    return QDir::fromNativeSeparators(programData.isEmpty() ? QStringLiteral("C:/ProgramData") : programData);
#else
    return QStringLiteral("/etc");
#endif
}

QString systemUserName()
{
#ifdef Q_OS_UNIX
    // The effective account, even when the environment says otherwise (sudo).
    if (const passwd *pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

#ifdef Q_OS_UNIX
namespace {

// A temporary file of the same folder is created 0600 by mkstemp, checked to
// have kept those bits, filled, flushed to disk and renamed over the target:
// no other account can read a byte of it at any moment.
bool writeOwnerOnlyPosix(const QString &path, const QByteArray &data)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    struct stat st;
    ok = ok && ::fstat(fd, &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    qsizetype done = 0;
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += n;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

} // namespace
#endif

bool writeOwnerOnlyFile(const QString &path, const QByteArray &data)
{
#ifdef Q_OS_UNIX
    return writeOwnerOnlyPosix(path, data);
#else
    // Elsewhere the folder's access rules decide who reads the file (on
    // Windows, keep it in a folder readable by its users only); the write
    // itself is still all or nothing.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
#endif
}

#ifdef Q_OS_WIN

// The C runtime keeps one locale per thread once asked to; setlocale then
// changes the calling thread's only.
TCNumericScope::TCNumericScope()
{
    m_threadMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
    m_numeric = numeric ? QByteArray(numeric) : QByteArray("C");
    std::setlocale(LC_NUMERIC, "C");
}

TCNumericScope::~TCNumericScope()
{
    std::setlocale(LC_NUMERIC, m_numeric.constData());
    if (m_threadMode != -1)
        _configthreadlocale(m_threadMode);
}

#else

// A thread's own locale (POSIX uselocale): the user's, with C numbers.
TCNumericScope::TCNumericScope()
{
    const locale_t current = ::uselocale(locale_t(0));
    const locale_t copy = ::duplocale(current);
    if (!copy)
        return;
    const locale_t numbers = ::newlocale(LC_NUMERIC_MASK, "C", copy);
    if (!numbers) {
        ::freelocale(copy);
        return;
    }
    m_numbers = numbers;
    m_previous = ::uselocale(numbers);
}

TCNumericScope::~TCNumericScope()
{
    if (!m_numbers)
        return;
    ::uselocale(static_cast<locale_t>(m_previous));
    ::freelocale(static_cast<locale_t>(m_numbers));
}

#endif

} // namespace platform

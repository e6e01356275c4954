#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TSession;

// Login decisions, kept free of widgets so they can be driven directly.

struct TSchoolYearEntry {
    QString code;
    bool active = false;
};

// The years of the global database in code order, and the index to select
// (the active year, else the first; -1 when there is none).
QList<TSchoolYearEntry> loadSchoolYears(int *selected);

// Points the session and the year connection at another year. The session
// keeps its previous year until the new one is proven; returns the message to
// show when the year cannot be used (empty on success or when the year is
// unknown).
QString chooseSchoolYear(const QString &code, TSession &s);

// True unless the server's date went back before the last accepted login.
// Always writes a row in the global database's logger table.
bool checkServerClock();

// Right codes of a login in the session's year, in granted order.
QStringList loadUserRights(const QString &login);

// What the main window shows about the school.
struct TSchoolIdentity {
    QString nomFr;
    QByteArray logo;    // picture bytes, empty when none
    QString title;      // application title + " - " + school name
    QString banner1;
    QString banner2;
};
TSchoolIdentity readSchoolIdentity(const QString &annee);

struct TLoginOutcome {
    enum class Kind { WrongCredentials, Suspended, ClockRefused, TeacherRefused, ArchiveRefused, Success };
    Kind kind = Kind::WrongCredentials;
    QString message;         // shown as an error; empty: nothing shown
    bool terminate = false;  // the application ends
    bool clearPassword = false;
    bool failureSound = false;
};

// The attempts of one showing of the login dialog.
class TLoginAttempts {
public:
    int counter() const { return m_counter; }
    void reset() { m_counter = 0; }
    // Checks the credentials and, on success, fills the session's user,
    // rights and write permission.
    TLoginOutcome attempt(const QString &login, const QString &password, TSession &s);

    static QString archiveRefusedText(const QString &annee);
    // Five attempts of one showing at most; every failing branch ends the
    // application once it is reached.
    static constexpr int MaxAttempts = 5;
    bool limitReached() const { return m_counter >= MaxAttempts; }

private:
    int m_counter = 0;
};

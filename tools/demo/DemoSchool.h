#pragma once
// A seeded demonstration school, built through the application's own
// operations (wizard, structure, registration, fees, reductions, payments,
// chart of charges, expenses and other incomes, exams and their candidates,
// the school's identity with its logo and signature, drawn student photos) so
// that every row is what the screens would have written. The same options
// (seed, sizes, year, end date) give the same school.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace demo {

struct TDemoOptions {
    int eleves = 400;
    int classes = 12;
    int frais = 4;
    int tranchesMax = 3;   // each fee gets 1..tranchesMax instalments
    bool tranchesFixes = false; // every fee gets exactly tranchesMax
    int versements = 1500;
    int annulations = -1;  // -1: about one payment in a hundred
    quint32 graine = 20260901;
    QString annee;         // school year code AAAA/AAAA; empty: the current one
    QDate finVersements;   // last day of payments; invalid: yesterday, within the year
    QString login = QStringLiteral("admin");
    QString motDePasse;    // empty: derived from the seed
    std::function<void(const QString &)> progres; // optional progress lines
};

struct TDemoResult {
    QString annee;
    QString login;
    QString motDePasse;
    int classes = 0;
    int eleves = 0;
    int frais = 0;
    int reductions = 0;
    int versements = 0;
    int annulations = 0;
    int groupes = 0;
    int depenses = 0;       // expenses recorded (each with one or more lines)
    int autresRecettes = 0; // other incomes recorded
    int photos = 0;         // students with a drawn photo
    int examens = 0;        // exams with their series
    int candidats = 0;      // exam candidacies entered
    QStringList remarques; // what could not be built, in plain words
};

// The default password of a seed (what construire uses when none is given).
QString motDePasseParDefaut(quint32 graine);
// The school year code of a date (a year runs from August to July).
QString anneeDe(const QDate &date);

// Builds the school in the year database the data module's year connection
// points at (created from the schema and still empty), and registers the year
// as the active one in the global database. The session must name the server
// and account (Serveur, Port, Utilisateur, MotDePasse, BaseDeDonneesAL). On
// return the session is logged in as the administrator. Throws TAppException
// on any failure, with the step that failed.
TDemoResult construire(const TDemoOptions &options);

// Moves the clock of the server for both connections (invalid: the real one).
void reglerHorloge(const QDateTime &moment);

} // namespace demo

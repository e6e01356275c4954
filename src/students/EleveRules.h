#pragma once
#include <QDate>
#include <QList>
#include <QString>

class TAppException;

// Rules every screen applies before it writes a student.

// Calendar years between the birth year and the server date's year.
int computeAge(const QDate &dateNaissance, const QDate &today);
// The school's age limits (configuration.age_min/age_max, both inclusive).
// True with an empty message when the age fits or no limits are stored;
// otherwise false with "Elève trop jeune" or "Elève trop vieux".
// Throws "Une erreur est survenue. Opération annulée." on a database error.
bool checkAgeEleve(const QDate &dateNaissance, QString &message);
// The same check, letting a database error through with the server's text
// (for callers that show it under their own heading).
bool ageDansLesLimites(const QDate &dateNaissance, QString &message);
// Text shown when checkAgeEleve refuses.
QString ageRefusalText(const QString &message);

// The parent's phone is required when TUITIONIX_PHONE_NUMBER_REQUIRED is "1".
bool phoneNumberRequired(const QString &anneeScolaire);
// The refusal text, or empty when the phone passes.
QString checkTelephoneParent(const QString &anneeScolaire, const QString &telephone);

// True when another student holds that national matricule, both compared
// without surrounding spaces; a blank one (empty or spaces) is never taken.
// The student of `matricule` (empty for a new one) is left out. With verrou, a
// locking read for use inside the transaction that writes the student.
bool matriculeNationnalAlreadyUsed(const QString &matricule, const QString &matriculeNationnal, bool verrou = false);
// Inside the writing transaction: refuses (TRefusal warning, the text below)
// a non-empty national matricule another student holds, under lock.
void verifierMatriculeNationnalLibre(const QString &matricule, const QString &matriculeNationnal);
// The write failed on the unique key of the national matricule.
bool estDoublonMatriculeNationnal(const TAppException &e);
QString matriculeNationnalPrisText();
// The refusal text, or empty when the national matricule is empty or free.
QString checkMatriculeNationnal(const QString &matricule, const QString &matriculeNationnal);

// Same-name key: family name then given names, every space removed.
QString sameNameKey(const QString &nom, const QString &prenom);

struct TSameNameEleve {
    QString matricule;
    QString nom;
    QString prenom;
    QString classe;
};
// Students whose key equals that of (nom, prenom); `exceptMatricule` (the
// student being edited) is left out when not empty.
QList<TSameNameEleve> findElevesSameName(const QString &nom, const QString &prenom,
                                         const QString &exceptMatricule = {});
// The question shown when students of the same name exist.
QString sameNameQuestionText(const QList<TSameNameEleve> &rows);
// The question to ask before saving when students of the same name exist;
// empty when there is none (the save goes on without asking).
QString sameNameQuestion(const QString &nom, const QString &prenom, const QString &exceptMatricule = {});

#pragma once
// Moving a list of students from one class to another: their class, their
// fees (transferFeesOnClassChange), their homework marks remapped onto the
// destination class's components, and both head counts, in one transaction.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QRandomGenerator;

namespace transfert {

struct TEleveTransfert {
    QString matricule;
    QString nom;
    QString prenom;
    bool redoublant = false;
    bool enRegle = false;
    QString sexe;
    // "%-7s - %-60s" of the matricule and the full name, as the list shows it.
    QString libelle() const;
};

// Active students of the class, by name; only those in good standing when
// asked; `nom` narrows to full names containing it (any case).
QList<TEleveTransfert> elevesDeClasse(const QString &codeClasse, bool enRegleSeulement, const QString &nom);

// Subjects taught in the class (classe_matiere).
QStringList matieresDeClasse(const QString &codeClasse);

// Random selection: `texte` must be a whole number from 1 to `taille`, else
// TRefusal with nombreIncorrectText(taille). Returns that many distinct
// indexes below `taille`, drawn uniformly without replacement, ascending.
QList<int> tirageAuHasard(const QString &texte, int taille, QRandomGenerator &generateur);
QString nombreIncorrectText(int taille);

struct TResultat {
    int demandes = 0;
    QStringList transferes;
    // Matricule and "nom prénom" of each student left in his class: he has a
    // valid receipt and would change level.
    QList<QPair<QString, QString>> refuses;
    // The same of each student no longer in the departure class (moved or
    // deleted at another desk since the list was shown).
    QList<QPair<QString, QString>> partis;
    QString classeDepart;
    // The information shown after the transfer.
    QString rapport() const;
};

// Checks in order (TRefusal): a student chosen, a destination, two different
// classes. Then in one transaction, both classes locked in the order of their
// codes, then the students: students with a valid receipt who would change
// level are refused, and so are students no longer in the departure class
// (each group with its own advice in the report). The others are moved; their
// marks follow them (every mark of a subject the destination teaches is kept,
// homework marks move to its component of the same title); their fees follow
// (transferFeesOnClassChange); both head counts are recounted and the journal
// written. When nobody can move, TRefusal (warning) "Veuillez annuler tous les
// versements effectués par ces élèves avant de les transférer" when receipts
// are the only reason, else the report, and nothing is written. A transfer the
// server ends for a conflict with another desk is taken again
// (retryOnDeadlock). Needs "ELEVE_TRANSFERT".
TResultat transfererEleves(const QStringList &matricules, const QString &classeDepart, const QString &classeArrivee);

} // namespace transfert

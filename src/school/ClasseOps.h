#pragma once
#include <QSqlQuery>
#include <QString>

// Writing rules of classes, without widgets: refusals throw TRefusal and
// write nothing; database failures pass on as TAppException after rollback.
namespace classeops {
struct Saisie {
    QString code;
    QString libelle;
    QString codeNiveau;  // empty: none chosen
    int idLangue = 0;    // 0: none chosen
    int numSerie = 0;    // 0: no series
};
// "Impossible de changer le niveau de cette classe :..."
QString niveauBloqueText();
// True when the class exists under another level and holds a student; with
// verrou, a locking read for use inside the writing transaction.
bool changementNiveauBloque(const QString &code, const QString &nouveauNiveau, bool verrou = false);
// True when another class has this code or label (duplicate test).
bool ExisteDoublon(const QString &code, const QString &libelle);
void Creer(const Saisie &s);
// The level may change only while no student is placed in the class.
void Modifier(const Saisie &s);
// Refused (warning) while a student, excluded or not, is placed in the class.
void VerifierSuppression(const QString &code);
// Deletes the class and the rows keyed by its code.
void Supprimer(const QString &code);
// The grid's rows: critere 0 code prefix, 1 label prefix, 2 level; tri is a
// column of a fixed list (anything else sorts by rank), sens "asc"/"desc".
QSqlQuery Rechercher(int critere, const QString &texte, const QString &codeNiveau, const QString &tri,
                     const QString &sens_);
} // namespace classeops

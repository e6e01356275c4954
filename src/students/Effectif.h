#pragma once
#include <QString>
#include <QStringList>

// The head count of a class (classe.effectif) is the number of its active
// students (eleve.exclu '0'), the same students CountByClasse counts. Every
// operation that places, moves, suspends, reactivates or deletes students
// calls one of these inside its own transaction, after its changes to eleve.
namespace effectif {

// Whether a student of that state counts in his class's head count.
inline bool countsInEffectif(const QString &exclu) { return exclu == QLatin1String("0"); }

// Sets the head count of each named class (blank and repeated codes are
// skipped) to its number of active students. Throws TAppException.
void recount(const QStringList &codesClasse);
inline void recount(const QString &codeClasse) { recount(QStringList{codeClasse}); }

// Head count of one class as stored (-1 when the class does not exist).
int stored(const QString &codeClasse);

} // namespace effectif

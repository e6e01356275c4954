#include "students/Effectif.h"

#include "core/ALDataModuleU.h"

#include <QSet>

namespace effectif {

void recount(const QStringList &codesClasse)
{
    QSet<QString> done;
    for (const QString &code : codesClasse) {
        if (code.trimmed().isEmpty() || done.contains(code))
            continue;
        done.insert(code);
        // A recount rather than +1/-1: it stays right whatever the state of
        // the student that moved and whatever other programs changed.
        dataModule().execYear(
            QStringLiteral("UPDATE classe SET effectif = (SELECT COUNT(*) FROM eleve "
                           "WHERE idclasse = :code_eleve AND exclu = '0') WHERE code = :code_classe"),
            {{QStringLiteral("code_eleve"), code}, {QStringLiteral("code_classe"), code}});
    }
}

int stored(const QString &codeClasse)
{
    const QVariant v = dataModule().scalarYear(QStringLiteral("SELECT effectif FROM classe WHERE code = :code"),
                                               {{QStringLiteral("code"), codeClasse}});
    return v.isValid() ? v.toInt() : -1;
}

} // namespace effectif

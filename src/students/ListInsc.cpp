/*
 * Builds the student picker's query over students with exclu = 0, joined to their person, class
 * and level rows, narrows it by search text, class and the picker's mode, and orders it. charger
 * runs that statement on the year database and copies each row's first ColCount columns by
 * position. The SELECT list must therefore stay in the order of Colonne.
 */
#include "students/ListInsc.h"

#include "core/ALDataModuleU.h"
#include "core/SqlText.h"

#include <QSqlQuery>

namespace listinsc {

// Modes 4, 5 and 8 keep only students not in good standing (en_regle 0). Mode 2 keeps only those
// in good standing when its box is ticked, and everyone otherwise. Mode 7 keeps students with no
// group. Every other mode adds nothing.
TSql modeCondition(int mode, bool enRegleSeulement)
{
    switch (mode) {
    case ModeVersement:
    case ModeReduction:
    case ModeVersementParFrais:
        return {QStringLiteral(" AND E.en_regle = :mode_en_regle"), {{QStringLiteral("mode_en_regle"), QStringLiteral("0")}}};
    case ModeCertificat:
        if (enRegleSeulement)
            return {QStringLiteral(" AND E.en_regle = :mode_en_regle"),
                    {{QStringLiteral("mode_en_regle"), QStringLiteral("1")}}};
        return {};
    case ModeGroupe:
        return {QStringLiteral(" AND E.id_groupeeleve IS NULL"), {}};
    default:
        return {};
    }
}

TSql requete(const TFiltre &f)
{
    TSql out;
    out.sql = QStringLiteral(
        "SELECT E.mat, E.mat_nationnal, P.nom, P.pnom, E.lnais, E.dnais, E.montant_verse, C.lib, N.code AS niveau, "
        "C.code AS code_classe FROM eleve E INNER JOIN personne P ON P.mat = E.mat "
        "INNER JOIN classe C ON C.code = E.idclasse INNER JOIN niveau N ON N.code = C.niv "
        "WHERE E.exclu = :exclu");
    out.binds.insert(QStringLiteral("exclu"), QStringLiteral("0"));
    // The cut to 40 characters comes before the trim, so leading spaces count against the limit. A
    // text made only of spaces adds no search condition.
    const QString texte = f.texte.left(40).trimmed();
    if (!texte.isEmpty()) {
        if (f.critere == Critere::Nom) {
            // Both sides are upper-cased, so the name match ignores case. A NULL given name
            // becomes an empty string because CONCAT returns NULL when any argument is NULL, which
            // would drop that student from every search.
            out.sql += QStringLiteral(" AND UPPER(TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom)))) LIKE :texte") +
                       sqltext::LikeEscape;
            out.binds.insert(QStringLiteral("texte"), sqltext::likeContains(texte.toUpper()));
        } else {
            out.sql += QStringLiteral(" AND E.mat LIKE :texte") + sqltext::LikeEscape;
            out.binds.insert(QStringLiteral("texte"), sqltext::likeContains(texte));
        }
    }
    if (!f.codeClasse.trimmed().isEmpty()) {
        out.sql += QStringLiteral(" AND E.idclasse = :code_classe");
        out.binds.insert(QStringLiteral("code_classe"), f.codeClasse.trimmed());
    }
    const TSql mode = modeCondition(f.mode, f.enRegleSeulement);
    out.sql += mode.sql;
    // Merges the mode's binds into the statement's. Its key mode_en_regle differs from exclu,
    // texte and code_classe, so nothing is overwritten.
    for (auto it = mode.binds.cbegin(); it != mode.binds.cend(); ++it)
        out.binds.insert(it.key(), it.value());
    // The chosen direction applies only to the first sort key; the tie-breakers always stay
    // ascending.
    const QString sens = f.croissant ? QStringLiteral("asc") : QStringLiteral("desc");
    switch (f.tri) {
    case Tri::Matricule:
        out.sql += QStringLiteral(" ORDER BY E.mat ") + sens + QStringLiteral(", P.nom asc, P.pnom asc");
        break;
    case Tri::Nom:
        out.sql += QStringLiteral(" ORDER BY P.nom ") + sens + QStringLiteral(", P.pnom asc, E.mat asc");
        break;
    case Tri::Prenom:
        // Either name column is followed by the given names, then the matricule.
        out.sql += QStringLiteral(" ORDER BY P.pnom ") + sens + QStringLiteral(", P.pnom asc, E.mat asc");
        break;
    case Tri::Defaut:
        out.sql += QStringLiteral(" ORDER BY P.nom asc, P.pnom asc, E.mat asc");
        break;
    }
    return out;
}

QList<QVariantList> charger(const TFiltre &filtre)
{
    const TSql r = requete(filtre);
    QSqlQuery q = dataModule().execYear(r.sql, r.binds);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        // Values are read by position, so entry c of a row is Colonne c; for example, index 9 is
        // code_classe.
        row.reserve(ColCount);
        for (int c = 0; c < ColCount; ++c)
            row << q.value(c);
        rows << row;
    }
    return rows;
}

} // namespace listinsc

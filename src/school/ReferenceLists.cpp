/*
 * Builds the read-only queries behind the reference lists, each run through dataModule().execYear.
 * Salles and MotifsReduction add their text filter only when the text is non-empty. Niveaux always
 * filters on both the code and the name. Every text pattern is bound and followed by the sqltext
 * escape clause. Sort clauses are made only of fixed strings or of a field checked against
 * NiveauxTriables.
 */
#include "school/ReferenceLists.h"
#include "core/ALDataModuleU.h"
#include "core/SqlText.h"

#include <QVariantMap>

namespace schoollists {

QSqlQuery Langues()
{
    return dataModule().execYear(QStringLiteral("SELECT L.id, L.code, L.libelle FROM langue L ORDER BY L.libelle ASC"));
}

QSqlQuery Sections()
{
    return dataModule().execYear(
        QStringLiteral("SELECT S.id, S.code, S.libelle, S.id_langue, L.libelle AS libelle_langue "
                       "FROM section S INNER JOIN langue L on L.id = S.id_langue "
                       "ORDER BY S.code ASC, S.libelle ASC, L.libelle ASC"));
}

QSqlQuery Niveaux(const QString &code, const QString &nom, const QString &tri, const QString &sens)
{
    // The sort field comes from a fixed list only.
    bool connu = false;
    // The match against the list is exact and case-sensitive, so "Nom", an empty tri or any other
    // name sorts by rank and never enters the SQL.
    for (const char *champ : NiveauxTriables)
        connu = connu || tri == QLatin1String(champ);
    QString order;
    if (!connu) {
        order = QStringLiteral("ORDER BY N.ordre ASC");
    } else {
        const QString s = sens.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DESC")
                                                                                       : QStringLiteral("ASC");
        // For example, tri "nom" with sens "Desc" gives "ORDER BY nom DESC, N.ordre ASC, N.code
        // ASC". The code key orders levels that share a name and a rank.
        order = QStringLiteral("ORDER BY %1 %2, N.ordre ASC").arg(tri, s);
        if (tri == QLatin1String("nom"))
            order += QStringLiteral(", N.code ASC");
    }
    // Both filters are always present; each input is trimmed before likePrefix builds its pattern.
    return dataModule().execYear(
        QStringLiteral("SELECT N.code, N.nom, N.ordre, S.id AS id_section, S.libelle AS libelle_section "
                       "FROM niveau N INNER JOIN section S ON S.id = N.id_section "
                       "WHERE UPPER(N.code) LIKE UPPER(:code)") +
            sqltext::LikeEscape + QStringLiteral(" AND UPPER(N.nom) LIKE UPPER(:nom)") + sqltext::LikeEscape +
            QLatin1Char(' ') + order,
        {{QStringLiteral("code"), sqltext::likePrefix(code.trimmed())},
         {QStringLiteral("nom"), sqltext::likePrefix(nom.trimmed())}});
}

QSqlQuery Salles(const QString &texte)
{
    QString sql = QStringLiteral("SELECT id, nom, capacite FROM salle ");
    QVariantMap binds;
    if (!texte.isEmpty()) {
        sql += QStringLiteral("WHERE UPPER(nom) LIKE UPPER(:nom)") + sqltext::LikeEscape + QLatin1Char(' ');
        // Rooms match the text anywhere in the name (likeContains), while Niveaux matches
        // prefixes. The id breaks ties between rooms of the same name.
        binds.insert(QStringLiteral("nom"), sqltext::likeContains(texte));
    }
    return dataModule().execYear(sql + QStringLiteral("ORDER BY nom ASC, id ASC"), binds);
}

QSqlQuery Series() { return dataModule().execYear(QStringLiteral("SELECT num, nom FROM series ORDER BY nom ASC")); }

QSqlQuery Examens() { return dataModule().execYear(QStringLiteral("SELECT num, nom FROM examens ORDER BY nom ASC")); }

QSqlQuery Banques(EtatBanque etat)
{
    QString filtre;
    // Toutes leaves the filter empty. Rows with etat 'V' are the active banks and rows with 'A'
    // the inactive ones.
    if (etat == EtatBanque::Actives)
        filtre = QStringLiteral("WHERE B.etat = 'V' ");
    else if (etat == EtatBanque::Inactives)
        filtre = QStringLiteral("WHERE B.etat = 'A' ");
    return dataModule().execYear(QStringLiteral("SELECT B.id, B.nom, B.numero_compte, B.etat FROM banque B ") + filtre +
                                 QStringLiteral("ORDER BY B.nom ASC"));
}

QSqlQuery MotifsReduction(const QString &texte)
{
    QString sql = QStringLiteral("SELECT M.id AS id_motifReduction, M.motif, M.typeReduction, M.valeurReduction, "
                                 "M.date_limite FROM motif_reduction M ");
    QVariantMap binds;
    if (!texte.isEmpty()) {
        // Unlike Salles, neither side is upper-cased, so case handling is left to the column's
        // comparison rules.
        sql += QStringLiteral("WHERE M.motif LIKE :motif") + sqltext::LikeEscape + QLatin1Char(' ');
        binds.insert(QStringLiteral("motif"), sqltext::likeContains(texte));
    }
    return dataModule().execYear(sql + QStringLiteral("ORDER BY M.typeReduction ASC, M.motif ASC"), binds);
}

} // namespace schoollists

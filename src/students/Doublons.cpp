/*
 * Reads the rows behind the duplicate search and the class deletion grid, both through one column
 * list and one reader. colonnes supplies the eight columns and conditionRecherche appends the
 * bound search. lire copies seven values as they are and formats the amount. matriculesDesLignes
 * turns the chosen grid rows back into matricules for deletion.
 */
#include "students/Doublons.h"

#include "core/ALDataModuleU.h"
#include "core/Money.h"
#include "core/SqlText.h"

#include <QSqlQuery>
#include <algorithm>

namespace doublons {

namespace {

const QString NomComplet = QStringLiteral("TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom)))");
// Spaces are removed after joining, so where the name is split between family and given names does
// not matter: "Ngo" + "Marie Claire" and "Ngo Marie" + "Claire" both give NgoMarieClaire.
const QString CleNom = QStringLiteral("REPLACE(CONCAT(P.nom, IF(P.pnom IS NULL, '', P.pnom)), ' ', '')");

QString colonnes()
{
    // montant_verse sums valid receipts only and is NULL when the student has none.
    return QStringLiteral("SELECT E.mat, ") + NomComplet
           + QStringLiteral(" AS nomp, E.dnais, E.lnais, E.sexe, E.idclasse, IF(E.en_regle = '1', 'Oui', 'Non') AS en_regle, "
                            "(SELECT SUM(R.montant_du_versement) FROM recu R WHERE R.mat_eleve = E.mat "
                            "AND R.etat = 'V') AS montant_verse ");
}

// prefixe chooses a match at the start (the duplicate search) or a match anywhere (the class
// list); a blank text adds neither a condition nor a bind.
QString conditionRecherche(const TRecherche &r, QVariantMap &binds, bool prefixe)
{
    const QString texte = r.texte.trimmed();
    if (texte.isEmpty())
        return {};
    if (r.parMatricule) {
        binds.insert(QStringLiteral("recherche"), prefixe ? sqltext::likePrefix(texte) : sqltext::likeContains(texte));
        return QStringLiteral(" AND P.mat LIKE :recherche") + sqltext::LikeEscape;
    }
    binds.insert(QStringLiteral("recherche"), prefixe ? sqltext::likePrefix(texte) : sqltext::likeContains(texte));
    return QStringLiteral(" AND ") + NomComplet + QStringLiteral(" LIKE :recherche") + sqltext::LikeEscape;
}

QList<QVariantList> lire(QSqlQuery &q)
{
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < ColMontantVerse; ++c)
            row << q.value(c);
        const QVariant montant = q.value(ColMontantVerse);
        // A NULL total stays an empty cell rather than a formatted zero, so a student with no
        // valid receipt can be told apart from one whose receipts add up to 0.
        row << (montant.isNull() ? QVariant(QString()) : QVariant(money::format(montant.toDouble(), 2)));
        rows << row;
    }
    return rows;
}

const QString Ordre = QStringLiteral(" ORDER BY P.nom ASC, P.pnom ASC, E.dnais ASC, E.lnais ASC, E.en_regle ASC");

} // namespace

QStringList entetes()
{
    return {QStringLiteral("Matricule"), QStringLiteral("Noms et prénoms"), QStringLiteral("Né le"), QStringLiteral("A"),
            QStringLiteral("Sexe"),      QStringLiteral("Classe"),          QStringLiteral("En règle"),
            QStringLiteral("Montant versé")};
}

QList<QVariantList> chercherDoublons(const TRecherche &recherche)
{
    QVariantMap binds;
    // One statement for every group: the keys held twice or more, joined back
    // to their members.
    const QString sql = colonnes()
                        + QStringLiteral("FROM eleve E INNER JOIN personne P ON P.mat = E.mat INNER JOIN (SELECT ")
                        + CleNom
                        + QStringLiteral(" AS nom_prenom FROM personne P INNER JOIN eleve E ON P.mat = E.mat "
                                         "GROUP BY nom_prenom HAVING COUNT(*) > 1) K ON K.nom_prenom = ")
                        + CleNom + QStringLiteral(" WHERE 1 = 1") + conditionRecherche(recherche, binds, true)
                        + QStringLiteral(" ORDER BY K.nom_prenom ASC, P.nom ASC, P.pnom ASC, E.dnais ASC, E.lnais ASC, "
                                         "E.en_regle ASC");
    QSqlQuery q = dataModule().execYear(sql, binds);
    return lire(q);
}

QList<QVariantList> elevesDeClasse(const QString &codeClasse, const TRecherche &recherche, bool sansVersement)
{
    if (codeClasse.trimmed().isEmpty())
        return {};
    QVariantMap binds{{QStringLiteral("classe"), codeClasse}};
    QString sql = colonnes() + QStringLiteral("FROM eleve E INNER JOIN personne P ON P.mat = E.mat WHERE E.idclasse = :classe")
                  + conditionRecherche(recherche, binds, false);
    if (sansVersement)
        sql += QStringLiteral(" HAVING (montant_verse IS NULL) OR (montant_verse = 0.0)");
    QSqlQuery q = dataModule().execYear(sql + Ordre, binds);
    return lire(q);
}

QStringList matriculesDesLignes(const QList<QVariantList> &rows, QList<int> lignes)
{
    // lignes is a copy, so sorting it puts the result in grid order whatever order the rows were
    // picked in; indices outside rows or pointing at empty rows are skipped.
    std::sort(lignes.begin(), lignes.end());
    QStringList out;
    for (int l : lignes) {
        if (l < 0 || l >= rows.size() || rows.at(l).isEmpty())
            continue;
        const QString mat = rows.at(l).at(ColMat).toString().trimmed();
        if (!mat.isEmpty() && !out.contains(mat))
            out << mat;
    }
    return out;
}

QString ligneVideText() { return QStringLiteral("Veuillez selectionner une ligne non vide"); }

QString confirmationText()
{
    return QStringLiteral("Cette opération supprimera les données de manière irréversible,\rVoulez-vous continuer?");
}

} // namespace doublons

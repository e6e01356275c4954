/*
 * Builds two A4 portrait reports for one school year: a list of classes and a list of levels. Each
 * data function runs one SQL query on the year database and turns the rows into TReportData.
 * construire lays out a title band under the standard header and a bordered column header and
 * detail band from paired widths and value expressions. It also adds a summary band that totals
 * the headcount fields over the rows. Field lookups ignore letter case because the two queries
 * alias the same counts with different case, such as Garcon and garcon.
 */
#include "school/UnitListeClasses.h"
#include "core/ALDataModuleU.h"
#include "core/Fonctions.h"
#include "reports/ReportHeader.h"
#include "core/ReferenceRules.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {
// Runs the statement through execYear and copies its result rows into TReportData.
TReportData lire(const QString &sql)
{
    QSqlQuery q = dataModule().execYear(sql);
    return TReportData::fromQuery(q);
}

// Field lookup without regard to letter case.
QVariant champ(const TReportContext &c, const QString &name)
{
    // Scans a copy of the current row, and the first key matching name ignoring case wins. A
    // missing field gives an invalid QVariant, which n() prints as "0".
    const QVariantMap row = c.row();
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}
double somme(const TReportContext &c, const QString &name)
{
    // With no data the sum is 0. The loop stops at lastRow or rowCount, whichever comes first.
    // Example: rows with effectif 25, 0 and 31 give 56.
    double s = 0;
    if (!c.data)
        return s;
    for (int i = c.firstRow; i <= c.lastRow && i < c.data->rowCount(); ++i) {
        const QVariantMap &row = c.data->row(i);
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                s += it.value().toDouble();
    }
    return s;
}
// Both overloads truncate to a whole number, so 12.7 prints as "12".
QString n(const QVariant &v) { return QString::number(v.toLongLong()); }
QString n(double v) { return QString::number(qint64(v)); }

struct Colonne {
    QString titre;
    double largeur;
};

TReportDocument construire(const QString &annee, const QString &nom, const QString &titre, const TReportData &data,
                           const QList<Colonne> &colonnes, const QList<TExpression> &valeurs)
{
    TReport report(nom);
    report.setPageSize(QPageSize::A4);
    report.setOrientation(QPageLayout::Portrait);
    const double w = report.contentWidth();

    TReportBand *title = report.addBand(TBandKind::Title, 60, QStringLiteral("TitleBand"));
    // The title label sits 4 below the header's bottom and is 8 high, and the band is stretched to
    // 14 below that bottom to hold it.
    const double bottom = addStandardHeader(title, w);
    title->setHeight(bottom + 14);
    title->addLabel(QStringLiteral("QRLabelTitre"), titre, QRectF(0, bottom + 4, w, 8), reportFont(14, true),
                    Qt::AlignCenter);

    // The last column takes what is left of the width.
    QList<double> x{0};
    // Worked example: fixed widths 10+22+45+38+38 = 153, so with a content width of 190 the last
    // column gets 37, and x runs 0, 10, 32, 77, 115, 153, 190. The width given for the last column
    // is never read.
    double fixe = 0;
    for (int i = 0; i + 1 < colonnes.size(); ++i)
        fixe += colonnes.at(i).largeur;
    QList<double> largeurs;
    for (int i = 0; i < colonnes.size(); ++i) {
        largeurs << (i + 1 < colonnes.size() ? colonnes.at(i).largeur : w - fixe);
        x << x.last() + largeurs.last();
    }
    const QFont bold = reportFont(9, true);
    const QFont normal = reportFont(9);
    TReportBand *head = report.addBand(TBandKind::ColumnHeader, 8, QStringLiteral("ColumnHeaderBand"));
    TReportBand *detail = report.addBand(TBandKind::Detail, 7, QStringLiteral("DetailBand"));
    // titre and valeurs are read at the same index, so valeurs must hold at least as many
    // expressions as colonnes.
    for (int i = 0; i < colonnes.size(); ++i) {
        head->addLabel(QStringLiteral("QRLabelColonne%1").arg(i), colonnes.at(i).titre, QRectF(x.at(i), 0, largeurs.at(i), 8),
                       bold, Qt::AlignCenter)
            ->setBorders(TReportElement::AllBorders);
        detail->addExpression(QStringLiteral("QRExprColonne%1").arg(i), valeurs.at(i), QRectF(x.at(i), 0, largeurs.at(i), 7),
                              {}, normal)
            ->setBorders(TReportElement::AllBorders);
    }

    // Sums run over the context's row range, giving a line such as "Effectif : 56 soit 30
    // Garçon(s) et 26 Fille(s)".
    TReportBand *summary = report.addBand(TBandKind::Summary, 16, QStringLiteral("SummaryBand"));
    summary->addExpression(
        QStringLiteral("QRExprTotalEffectif"),
        [](const TReportContext &c) {
            return QVariant(QStringLiteral("Effectif : ") + n(somme(c, QStringLiteral("effectif"))) + QStringLiteral(" soit ") +
                            n(somme(c, QStringLiteral("garcon"))) + QStringLiteral(" Garçon(s) et ") +
                            n(somme(c, QStringLiteral("fille"))) + QStringLiteral(" Fille(s)"));
        },
        QRectF(0, 2, w, 6), {}, bold);
    summary->addExpression(
        QStringLiteral("QRExprTotalEnRegle"),
        [](const TReportContext &c) {
            return QVariant(QStringLiteral("Elèves en règle : ") + n(somme(c, QStringLiteral("en_regle"))) +
                            QStringLiteral(" soit ") + n(somme(c, QStringLiteral("garcon_en_regle"))) +
                            QStringLiteral(" Garçon(s) et ") + n(somme(c, QStringLiteral("fille_en_regle"))) +
                            QStringLiteral(" Fille(s)"));
        },
        QRectF(0, 9, w, 6), {}, bold);

    addStandardPageFooter(report, w);

    report.setData(data);
    initReportHeader(report, annee);
    return report.build();
}

TExpression numero()
{
    // The N° column shows the context's record number, not a database field.
    return [](const TReportContext &c) { return QVariant(c.recordNo); };
}
TExpression valeur(const QString &name)
{
    return [name](const TReportContext &c) { return champ(c, name); };
}
TExpression effectif()
{
    // Gives a cell such as "25 Soit 12 G et 13 F" from the row's effectif, garcon and fille.
    return [](const TReportContext &c) {
        return QVariant(n(champ(c, QStringLiteral("effectif"))) + QStringLiteral(" Soit ") +
                        n(champ(c, QStringLiteral("garcon"))) + QStringLiteral(" G et ") +
                        n(champ(c, QStringLiteral("fille"))) + QStringLiteral(" F"));
    };
}
TExpression enRegle()
{
    return [](const TReportContext &c) {
        return QVariant(n(champ(c, QStringLiteral("en_regle"))) + QStringLiteral(" Soit ") +
                        n(champ(c, QStringLiteral("garcon_en_regle"))) + QStringLiteral(" G et ") +
                        n(champ(c, QStringLiteral("fille_en_regle"))) + QStringLiteral(" F"));
    };
}
} // namespace

TReportData listeClassesData(const QString &annee)
{
    ref::yearDatabase(annee);
    // NOT EXISTS: a student without class must not hide the empty classes.
    return lire(QStringLiteral(
        "(SELECT count(*) AS effectif, C.code, C.lib, N.ordre, N.nom AS niveau, "
        "SUM(IF(E.en_regle = '1', 1, 0)) AS en_regle, "
        "SUM(IF(E.sexe = 'F' AND E.en_regle = '1', 1, 0)) AS Fille_en_regle, "
        "SUM(IF(E.sexe = 'M' AND E.en_regle = '1', 1, 0)) AS Garcon_en_regle, "
        "SUM(IF(E.sexe = 'M', 1, 0)) AS Garcon, "
        "SUM(IF(E.sexe = 'F', 1, 0)) AS Fille "
        "FROM classe C INNER JOIN eleve E ON E.idclasse = C.code INNER JOIN niveau N ON N.code = C.niv "
        "GROUP BY C.code) "
        "UNION "
        "(SELECT (0) AS effectif, C.code, C.lib, N.ordre, N.nom AS niveau, "
        "(0) AS en_regle, (0) AS Fille_en_regle, (0) AS Garcon_en_regle, (0) AS Garcon, (0) AS Fille "
        "FROM classe C INNER JOIN niveau N ON N.code = C.niv "
        "WHERE NOT EXISTS (SELECT 1 FROM eleve E2 WHERE E2.idclasse = C.code)) "
        "ORDER BY ordre ASC, lib ASC, code ASC"));
}

TReportData listeNiveauxData(const QString &annee)
{
    ref::yearDatabase(annee);
    // The RIGHT JOINs keep every level. COUNT(E.mat) counts only matched students, and IF on a
    // NULL sexe yields 0. Example: a level with two empty classes gives effectif 0 and
    // nombre_de_classe 2.
    return lire(QStringLiteral("SELECT COUNT(E.mat) AS effectif, N.code, N.nom, N.ordre, "
                               "SUM(IF(E.en_regle = '1', 1, 0)) AS en_regle, "
                               "SUM(IF(E.sexe = 'F' AND E.en_regle = '1', 1, 0)) AS fille_en_regle, "
                               "SUM(IF(E.sexe = 'M' AND E.en_regle = '1', 1, 0)) AS garcon_en_regle, "
                               "SUM(IF(E.sexe = 'M', 1, 0)) AS garcon, "
                               "SUM(IF(E.sexe = 'F', 1, 0)) AS fille, "
                               "COUNT(DISTINCT C.code) AS nombre_de_classe "
                               "FROM eleve E "
                               "RIGHT JOIN classe C ON E.idclasse = C.code "
                               "RIGHT JOIN niveau N ON N.code = C.niv "
                               "GROUP BY N.code "
                               "ORDER BY N.ordre ASC, nom ASC, code ASC"));
}

TReportDocument buildListeClasses(const QString &annee)
{
    // Six titles pair with six expressions. The code, lib and niveau aliases come from
    // listeClassesData.
    return construire(annee, QStringLiteral("ListeClasses"), QStringLiteral("Liste des classes"), listeClassesData(annee),
                      {{QStringLiteral("N°"), 10},
                       {QStringLiteral("Code"), 22},
                       {QStringLiteral("Libellé"), 45},
                       {QStringLiteral("Niveau"), 38},
                       {QStringLiteral("Effectif"), 38},
                       {QStringLiteral("Elèves En Règle"), 0}},
                      {numero(), valeur(QStringLiteral("code")), valeur(QStringLiteral("lib")),
                       valeur(QStringLiteral("niveau")), effectif(), enRegle()});
}

TReportDocument buildListeNiveaux(const QString &annee)
{
    // The NB Classe column shows nombre_de_classe, the distinct class count per level.
    return construire(annee, QStringLiteral("ListeNiveaux"), QStringLiteral("Liste des niveaux"), listeNiveauxData(annee),
                      {{QStringLiteral("N°"), 10},
                       {QStringLiteral("Code"), 22},
                       {QStringLiteral("Nom"), 55},
                       {QStringLiteral("NB Classe"), 20},
                       {QStringLiteral("Effectif"), 38},
                       {QStringLiteral("Elèves En Règle"), 0}},
                      {numero(), valeur(QStringLiteral("code")), valeur(QStringLiteral("nom")),
                       valeur(QStringLiteral("nombre_de_classe")), effectif(), enRegle()});
}

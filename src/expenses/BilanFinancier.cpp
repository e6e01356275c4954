/*
 * Computes the money-in and money-out figures of the financial statements and lays them out as
 * printed reports. Four private query builders each return either one day's sum or a sum per day
 * over a period, depending on unJour, and take their date condition from periode. somme and
 * parJour reduce a result to a rounded total or to a map from date to amount. The public functions
 * wrap these; the ones filtered by user go through avecMessage for their error wording. The
 * donnees functions merge the incoming and outgoing maps into TReportData rows, which etat turns
 * into an A4 report with per-column totals.
 */
#include "expenses/BilanFinancier.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Formats.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlLists.h"
#include "reports/Report.h"
#include "reports/ReportHeader.h"
#include "reports/ReportLayout.h"

#include <QSqlQuery>
#include <functional>

namespace bilanfin {

namespace {

TALDataModule &dm() { return dataModule(); }

// Surrounding spaces are ignored, so " Tout " also selects every user.
bool tousLesUtilisateurs(const QString &login)
{
    const QString l = login.trimmed();
    return l.isEmpty() || l == QLatin1String("Tout");
}

// The daily totals' own wording of a failure.
template <typename F> auto avecMessage(F &&f) -> decltype(f())
{
    // A TRefusal keeps its own text for the user. Any other TAppException is raised again with the
    // daily totals' prefix. Exceptions of other types pass unchanged.
    try {
        return f();
    } catch (const TRefusal &) {
        throw;
    } catch (const TAppException &e) {
        throw TAppException(QStringLiteral("Operation annuléé. Une erreur est survenue :\r\n") + e.message());
    }
}

// A missing row or a NULL sum, as SUM gives over no rows, comes out as 0.
double somme(QSqlQuery &q) { return q.next() ? money::round(q.value(0).toDouble()) : 0.0; }

QMap<QDate, double> parJour(QSqlQuery &q)
{
    QMap<QDate, double> out;
    while (q.next())
        out.insert(q.value(0).toDate(), money::round(q.value(1).toDouble()));
    return out;
}

// ---- The definitions, shared by the daily and the grouped forms -----------------
// `jour` set: one day; otherwise the period, grouped by day.

QString periode(const QString &colonne, bool unJour, QVariantMap &b, const QDate &debut, const QDate &fin)
{
    // For one day only :jour is bound and fin is not used.
    if (unJour) {
        b.insert(QStringLiteral("jour"), debut);
        return colonne + QStringLiteral(" = :jour");
    }
    b.insert(QStringLiteral("debut"), debut);
    b.insert(QStringLiteral("fin"), fin);
    return colonne + QStringLiteral(" BETWEEN :debut AND :fin");
}

QSqlQuery entrees(bool unJour, bool exclure, const QString &login, const QDate &debut, const QDate &fin)
{
    QVariantMap b;
    // The grouped form puts the date first and the total second, the order parJour reads; the
    // one-day form returns only the total, read by somme.
    QString sql = (unJour ? QStringLiteral("SELECT SUM(V.montant) AS TOTAL") : QStringLiteral("SELECT R.date, SUM(V.montant) AS TOTAL"))
                  + QStringLiteral(" FROM versement V INNER JOIN recu R ON V.numero_recu = R.numero");
    if (exclure) {
        // With exclure, the inner join on the student drops receipts whose student has exclu other
        // than "0", and also receipts with no matching student row.
        sql += QStringLiteral(" INNER JOIN eleve E ON E.mat = R.mat_eleve AND E.exclu = :exclu");
        b.insert(QStringLiteral("exclu"), QStringLiteral("0"));
    }
    // Only receipts whose etat is "V" count.
    sql += QStringLiteral(" WHERE R.etat = :etat AND ") + periode(QStringLiteral("R.date"), unJour, b, debut, fin);
    b.insert(QStringLiteral("etat"), QStringLiteral("V"));
    if (!tousLesUtilisateurs(login)) {
        sql += QStringLiteral(" AND R.login_utilisateur = :login");
        // The login is bound trimmed, matching the trimmed test in tousLesUtilisateurs.
        b.insert(QStringLiteral("login"), login.trimmed());
    }
    if (!unJour)
        sql += QStringLiteral(" GROUP BY R.date");
    return dm().execYear(sql, b);
}

QSqlQuery sorties(bool unJour, const QString &login, const QDate &debut, const QDate &fin)
{
    QVariantMap b;
    QString sql = (unJour ? QStringLiteral("SELECT SUM(L.mtant) AS TOTAL")
                          : QStringLiteral("SELECT D.date_depense, SUM(L.mtant) AS TOTAL"))
                  + QStringLiteral(" FROM lignedepense L INNER JOIN depense D ON D.id = L.id_depense WHERE ")
                  + periode(QStringLiteral("D.date_depense"), unJour, b, debut, fin);
    if (!tousLesUtilisateurs(login)) {
        sql += QStringLiteral(" AND D.login_utilisateur = :login");
        b.insert(QStringLiteral("login"), login.trimmed());
    }
    if (!unJour)
        sql += QStringLiteral(" GROUP BY D.date_depense");
    return dm().execYear(sql, b);
}

// This builder has no user filter, unlike entrees.
QSqlQuery entreesFrais(bool unJour, const QDate &debut, const QDate &fin, const QList<int> &idsFrais, bool exclure)
{
    QVariantMap b;
    QString sql = (unJour ? QStringLiteral("SELECT SUM(V.montant) AS total_entrees")
                          : QStringLiteral("SELECT R.date, SUM(V.montant) AS total_entrees"))
                  + QStringLiteral(" FROM recu R INNER JOIN eleve E ON E.mat = R.mat_eleve AND ")
                  + periode(QStringLiteral("R.date"), unJour, b, debut, fin) + QStringLiteral(" AND R.etat = :etat");
    b.insert(QStringLiteral("etat"), QStringLiteral("V"));
    if (exclure) {
        sql += QStringLiteral(" AND E.exclu = :exclu");
        b.insert(QStringLiteral("exclu"), QStringLiteral("0"));
    }
    sql += QStringLiteral(" INNER JOIN versement V ON V.numero_recu = R.numero "
                          "INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve "
                          "INNER JOIN tranche T ON T.id = TE.id_tranche");
    // An empty list adds no fee condition. Otherwise each id gets its own bound parameter under
    // the "frais" prefix, and lines whose instalment belongs to another fee drop out of the inner
    // join.
    if (!idsFrais.isEmpty())
        sql += QStringLiteral(" AND T.id_frais IN (") + sqlbind::inList(QStringLiteral("frais"), idsFrais, b)
               + QLatin1Char(')');
    if (!unJour)
        sql += QStringLiteral(" GROUP BY R.date");
    return dm().execYear(sql, b);
}

QSqlQuery sortiesCategories(bool unJour, const QDate &debut, const QDate &fin, const QList<int> &idsCategories)
{
    QVariantMap b;
    QString sql = (unJour ? QStringLiteral("SELECT SUM(L.mtant) AS total_sorties")
                          : QStringLiteral("SELECT D.date_depense, SUM(L.mtant) AS total_sorties"))
                  + QStringLiteral(" FROM lignedepense L INNER JOIN depense D ON L.id_depense = D.id AND ")
                  + periode(QStringLiteral("D.date_depense"), unJour, b, debut, fin)
                  + QStringLiteral(" INNER JOIN charge C ON C.id = L.id_charge");
    // The category filter works the same way: an empty list keeps every charge, and ids are bound
    // under the "cat" prefix.
    if (!idsCategories.isEmpty())
        sql += QStringLiteral(" AND C.id_categorie IN (") + sqlbind::inList(QStringLiteral("cat"), idsCategories, b)
               + QLatin1Char(')');
    if (!unJour)
        sql += QStringLiteral(" GROUP BY D.date_depense");
    return dm().execYear(sql, b);
}

// ---- Layout ----------------------------------------------------------------------

QString montant(double v, const QString &devise) { return money::format(v, 2) + devise; }

// Title band, column heads, one line per row, and a summary of the column
// sums; the first column is the day.
TReportDocument etat(const QString &nom, const TReportData &rows, const QString &titre, const QStringList &titres,
                     const QStringList &colonnes, const QString &devise, const QString &libelleTotal,
                     const QString &contenu)
{
    TReport report(nom);
    rapport::pageA4(report);
    const double w = report.contentWidth();
    rapport::bandeTitre(report, titre, w);

    const double cDate = 34;
    // The amount columns share the width left after the 34-wide date column. With a content width
    // of 190 and three columns, each gets (190 - 34) / 3 = 52.
    const double cMontant = (w - cDate) / colonnes.size();
    const QFont bold = reportFont(9, true);
    const QFont normal = reportFont(9);
    const Qt::Alignment droite = Qt::AlignRight | Qt::AlignVCenter;
    // titres must hold one entry more than colonnes, because titres[0] heads the date column and
    // titres[i + 1] heads colonnes[i].
    QList<rapport::Colonne> heads{{QStringLiteral("Date"), titres.at(0), cDate}};
    for (int i = 0; i < colonnes.size(); ++i)
        heads.append({colonnes.at(i), titres.at(i + 1), cMontant});
    QList<double> x, l;
    rapport::placer(heads, w, x, l);
    rapport::entetes(report, heads, x, l);

    TReportBand *detail = report.addBand(TBandKind::Detail, 6, QStringLiteral("DetailBand"));
    detail->addField(QStringLiteral("QRDBTextDate"), QStringLiteral("date"), QRectF(0, 0, cDate, 6), {}, normal,
                     Qt::AlignCenter)
        ->setBorders(TReportElement::AllBorders);
    for (int i = 0; i < colonnes.size(); ++i) {
        const QString col = colonnes.at(i);
        detail
            ->addExpression(
                QStringLiteral("QRExpr") + col,
                [col, devise](const TReportContext &c) { return QVariant(montant(c.value(col).toDouble(), devise)); },
                QRectF(cDate + i * cMontant, 0, cMontant, 6), {}, normal, droite)
            ->setBorders(TReportElement::AllBorders);
    }

    TReportBand *summary = report.addBand(TBandKind::Summary, 9, QStringLiteral("SummaryBand"));
    summary->addLabel(QStringLiteral("QRLabelTotal"), libelleTotal, QRectF(0, 1, cDate, 7), bold, Qt::AlignCenter)
        ->setBorders(TReportElement::AllBorders)
        .setBackground(QColor(240, 240, 240));
    for (int i = 0; i < colonnes.size(); ++i) {
        const QString col = colonnes.at(i);
        summary
            ->addExpression(
                QStringLiteral("QRExprTotal") + col,
                [col, devise](const TReportContext &c) { return QVariant(montant(c.sum(col), devise)); },
                QRectF(cDate + i * cMontant, 1, cMontant, 7), {}, bold, droite)
            ->setBorders(TReportElement::AllBorders)
            .setBackground(QColor(240, 240, 240));
    }
    // What the columns hold, under their totals.
    const QFont italique = reportFont(8, false, true);
    // The note under the totals is given its wrapped text height plus 1, and never less than 5.
    const double h = std::max(5.0, reportTextHeightMm(contenu, italique, w, true) + 1);
    summary->addLabel(QStringLiteral("QRLabelContenuTotal"), contenu, QRectF(0, 10, w, h), italique)->setWordWrap(true);
    // The band must reach past the note, which starts at 10. With h = 5 the band is 10 + 5 + 1 =
    // 16 high.
    summary->setHeight(10 + h + 1);
    addStandardPageFooter(report, w);
    report.setData(rows);
    initReportHeader(report, session().Annee);
    return report.build();
}

} // namespace

// ---- Entries and outgoings of a day or a period -----------------------------------

double getTotalEntreesParDate(bool exclure, const QString &login, const QDate &jour)
{
    // The one-day form uses the same day as both ends.
    return avecMessage([&] {
        QSqlQuery q = entrees(true, exclure, login, jour, jour);
        return somme(q);
    });
}

double getTotalSortiesParDate(const QString &login, const QDate &jour)
{
    return avecMessage([&] {
        QSqlQuery q = sorties(true, login, jour, jour);
        return somme(q);
    });
}

QMap<QDate, double> entreesParJour(bool exclure, const QString &login, const QDate &debut, const QDate &fin)
{
    return avecMessage([&] {
        QSqlQuery q = entrees(false, exclure, login, debut, fin);
        return parJour(q);
    });
}

QMap<QDate, double> sortiesParJour(const QString &login, const QDate &debut, const QDate &fin)
{
    return avecMessage([&] {
        QSqlQuery q = sorties(false, login, debut, fin);
        return parJour(q);
    });
}

// Unlike the user-filtered totals, these pass errors on without avecMessage's rewording.
double entreesDuJour(const QDate &jour, const QList<int> &idsFrais, bool exclure)
{
    QSqlQuery q = entreesFrais(true, jour, jour, idsFrais, exclure);
    return somme(q);
}

double sortiesDuJour(const QDate &jour, const QList<int> &idsCategories)
{
    QSqlQuery q = sortiesCategories(true, jour, jour, idsCategories);
    return somme(q);
}

QMap<QDate, double> entreesPeriodiques(const QDate &debut, const QDate &fin, const QList<int> &idsFrais, bool exclure)
{
    QSqlQuery q = entreesFrais(false, debut, fin, idsFrais, exclure);
    return parJour(q);
}

QMap<QDate, double> sortiesPeriodiques(const QDate &debut, const QDate &fin, const QList<int> &idsCategories)
{
    QSqlQuery q = sortiesCategories(false, debut, fin, idsCategories);
    return parJour(q);
}

// ---- Periodic financial statement -----------------------------------------------

TReportData donneesBilanFinancier(const QDate &debut, const QDate &fin, const QList<int> &idsFrais,
                                  const QList<int> &idsCategories, bool exclure)
{
    TReportData rows(QStringList{QStringLiteral("date"), QStringLiteral("entrees"), QStringLiteral("sorties")});
    // An invalid or reversed period gives a table with its columns but no rows, and runs no query.
    if (!debut.isValid() || !fin.isValid() || debut > fin)
        return rows;
    // Both ends are counted, so debut equal to fin gives 1 day, and a span of 732 days is refused.
    const qint64 jours = debut.daysTo(fin) + 1;
    if (jours > JoursMaxBilanFinancier)
        throw TRefusal(QStringLiteral("Un bilan financier périodique couvre au plus %1 jours (deux ans) ; la période "
                                      "choisie en compte %2. Veuillez choisir une période plus courte.")
                           .arg(JoursMaxBilanFinancier)
                           .arg(jours));
    const QMap<QDate, double> in = entreesPeriodiques(debut, fin, idsFrais, exclure);
    const QMap<QDate, double> out = sortiesPeriodiques(debut, fin, idsCategories);
    // Every calendar day gets a row; a day absent from a map shows 0.
    for (QDate d = debut; d <= fin; d = d.addDays(1))
        rows.addRow({{QStringLiteral("date"), d},
                     {QStringLiteral("entrees"), in.value(d, 0.0)},
                     {QStringLiteral("sorties"), out.value(d, 0.0)}});
    return rows;
}

QString titreBilanFinancier(const QDate &debut, const QDate &fin)
{
    return QStringLiteral("Bilan financier période allant du ") + debut.toString(fmt::ShortDate) + QStringLiteral(" au ")
           + fin.toString(fmt::ShortDate);
}

TReportDocument documentBilanFinancier(const TReportData &rows, const QString &titre)
{
    return etat(QStringLiteral("TFormPrintBilanFinancier"), rows, titre,
                {QStringLiteral("Date"), QStringLiteral("Entrées"), QStringLiteral("Sorties")},
                {QStringLiteral("entrees"), QStringLiteral("sorties")}, QStringLiteral(" F cfa"), QStringLiteral("Total"),
                QStringLiteral("Entrées : versements des élèves sur les frais choisis (reçus valides), sans les autres "
                               "recettes. Sorties : dépenses des catégories choisies."));
}

// ---- Statement of entries and outgoings ---------------------------------------------

TReportData donneesBilanEntreesSorties(const QDate &debut, const QDate &fin, const QString &login, bool exclure)
{
    TReportData rows(QStringList{QStringLiteral("date"), QStringLiteral("entrees"), QStringLiteral("sorties"),
                                 QStringLiteral("solde")});
    if (!debut.isValid() || !fin.isValid() || debut > fin)
        return rows;
    const QMap<QDate, double> in = entreesParJour(exclure, login, debut, fin);
    const QMap<QDate, double> out = sortiesParJour(login, debut, fin);
    // The map serves as an ordered set of days. A day appears only if its entries or its outgoings
    // are greater than 0, so days whose totals are both 0 are left out.
    QMap<QDate, bool> jours;
    for (auto it = in.cbegin(); it != in.cend(); ++it)
        if (money::greater(it.value(), 0))
            jours.insert(it.key(), true);
    for (auto it = out.cbegin(); it != out.cend(); ++it)
        if (money::greater(it.value(), 0))
            jours.insert(it.key(), true);
    for (auto it = jours.cbegin(); it != jours.cend(); ++it) {
        const double e = in.value(it.key(), 0.0);
        const double s = out.value(it.key(), 0.0);
        rows.addRow({{QStringLiteral("date"), it.key()},
                     {QStringLiteral("entrees"), e},
                     {QStringLiteral("sorties"), s},
                     {QStringLiteral("solde"), money::sub(e, s)}});
    }
    return rows;
}

QString titreBilanEntreesSorties(const QString &login, const QString &nom, const QDate &debut, const QDate &fin)
{
    const QString periode = QStringLiteral(" pour la période allant du ") + debut.toString(fmt::ShortDate)
                            + QStringLiteral(" Au ") + fin.toString(fmt::ShortDate);
    // For every user the name is not used.
    if (tousLesUtilisateurs(login))
        return QStringLiteral("Bilan des Entrées/Sorties Financières de tous les utilisateurs") + periode;
    // For a single user the title shows the login in brackets, then the name, then the period.
    return QStringLiteral("Bilan des Entrées/Sorties Financières de l'utilisateur [") + login + QStringLiteral("] -- ") + nom
           + periode;
}

TReportDocument documentBilanEntreesSorties(const TReportData &rows, const QString &titre)
{
    // The document has three amount columns (entries, outgoings, balance), each totalled in the
    // summary.
    return etat(QStringLiteral("TFormBilanEntreesSorties"), rows, titre,
                {QStringLiteral("Date(s)"), QStringLiteral("Entrées"), QStringLiteral("Sorties"), QStringLiteral("Solde")},
                {QStringLiteral("entrees"), QStringLiteral("sorties"), QStringLiteral("solde")}, QStringLiteral(" F CFA"),
                QStringLiteral("TOTAL"),
                QStringLiteral("Entrées : versements des élèves (reçus valides), sans les autres recettes. Sorties : "
                               "dépenses enregistrées."));
}

} // namespace bilanfin

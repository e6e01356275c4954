/*
 * Builds the three payment statements (detailed per student, summary per class, reductions per
 * student), their titles and the fee and section choices their screens offer. Each statement is
 * split into a data step that runs a year-scoped query through dataModule().execYear and a
 * document step that lays out an A4 report over those rows. Amounts are summed in SQL per student
 * or per class, then avecDerives adds the reduction and remainder columns in centimes so printed
 * lines and totals agree. Every document step ends with finir, then setData and build, and the
 * titles come from the session year and the school's configured language.
 */
#include "payments/BilanVersement.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Formats.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/SqlLists.h"
#include "core/UnitParametre.h"
#include "reports/Report.h"
#include "reports/ReportHeader.h"
#include "reports/ReportLayout.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <functional>

namespace bilan {

namespace {

using rapport::Colonne;
using rapport::entetes;
using rapport::pageA4;
using rapport::placer;

QString aujourdhui()
{
    // Today's date in the short format is the "Au"/"At" date of every statement title.
    return QDate::currentDate().toString(fmt::ShortDate);
}

bool anglais(const QString &langue)
{
    // Trimmed and case-insensitive, so " en " counts as English; any language other than FR or EN
    // makes the title builders return an empty string.
    return langue.trimmed().compare(QLatin1String("EN"), Qt::CaseInsensitive) == 0;
}
bool francais(const QString &langue)
{
    return langue.trimmed().compare(QLatin1String("FR"), Qt::CaseInsensitive) == 0;
}

QString anneeCourante()
{
    // The session year drives the parameter lookup, the report headers and the default year of the
    // reductions statement.
    return session().Annee;
}

// Adds REDUCTION (standard - owed) and RESTE (owed - paid) to each row,
// computed in centimes so the printed sums add up.
TReportData avecDerives(const TReportData &in)
{
    // The input columns are kept in order and the two derived ones go last, so every row of the
    // result carries REDUCTION and RESTE.
    QStringList cols = in.columns();
    cols << QStringLiteral("REDUCTION") << QStringLiteral("RESTE");
    TReportData out(cols);
    // Each row is taken by value, so the rounding below changes only the copy added to `out`,
    // never `in`.
    for (QVariantMap r : in.rows()) {
        // The three stored amounts are replaced by their rounded values too, so the report's sums
        // add the same figures the derived columns were computed from.
        const double total = money::round(r.value(QStringLiteral("TOTAL")).toDouble());
        const double aVerser = money::round(r.value(QStringLiteral("TOTAL_A_VERSE")).toDouble());
        const double verse = money::round(r.value(QStringLiteral("TOTAL_VERSE")).toDouble());
        r.insert(QStringLiteral("TOTAL"), total);
        r.insert(QStringLiteral("TOTAL_A_VERSE"), aVerser);
        r.insert(QStringLiteral("TOTAL_VERSE"), verse);
        // Example: TOTAL 150000, TOTAL_A_VERSE 120000, TOTAL_VERSE 50000 give REDUCTION 30000 and
        // RESTE 70000; a student who paid more than owed gets a negative RESTE.
        r.insert(QStringLiteral("REDUCTION"), money::sub(total, aVerser));
        r.insert(QStringLiteral("RESTE"), money::sub(aVerser, verse));
        out.addRow(r);
    }
    return out;
}

// Display masks: Entier for whole francs and head counts, Decimal wherever centimes may appear and
// for every total.
const QString Entier = QStringLiteral("#,##0");
const QString Decimal = QStringLiteral("#,##0.00");

void finir(TReport &report, double w)
{
    // Footer, header titles and document header are added after the bands, and all take the
    // session year; each document calls this just before setData and build.
    addStandardPageFooter(report, w);
    const QString annee = anneeCourante();
    initHeaderTitles(report, annee);
    initDocumentHeader(report, annee, true);
}

// The other cells of a one-line-per-student list.
using TCellule = std::function<TReportElement *(TReportBand *detail, const Colonne &c, const QString &name,
                                                const QRectF &r, int i, const QFont &normal)>;

// Column heads and detail cells of a one-line-per-student list: "N°" is the
// record number, "Noms" the name and first name, `cellule` builds the rest.
// With `toutEnRetourLigne` every cell wraps, otherwise only the names.
void colonnesParEleve(TReport &report, const QList<Colonne> &cols, double w, const TCellule &cellule,
                      bool toutEnRetourLigne)
{
    QList<double> x, l;
    // placer fills `x` and `l` with each column's left edge and width, in the order of `cols`;
    // every cell rectangle below is read from them by index.
    placer(cols, w, x, l);
    const QFont normal = reportFont(8);
    // Column heads go in before the detail band is added.
    entetes(report, cols, x, l);
    TReportBand *detail = report.addBand(TBandKind::Detail, 6, QStringLiteral("DetailBand"));
    for (int i = 0; i < cols.size(); ++i) {
        const Colonne &c = cols.at(i);
        const QRectF r(x.at(i), 0, l.at(i), 6);
        const QString name = QStringLiteral("QRDBText") + c.nom;
        const bool noms = c.nom == QLatin1String("Noms");
        TReportElement *e = nullptr;
        // The first column is always the running record number, whatever its name, so callers must
        // put "N°" first.
        if (i == 0)
            e = detail->addExpression(name, [](const TReportContext &ctx) { return QVariant(ctx.recordNo); }, r, {},
                                      normal, Qt::AlignRight | Qt::AlignVCenter);
        else if (noms)
            e = detail->addExpression(
                name,
                [](const TReportContext &ctx) {
                    // "Noms" is not a query column: it joins the nom and pnom fields with one
                    // space.
                    return QVariant(ctx.value(QStringLiteral("nom")).toString() + QLatin1Char(' ')
                                    + ctx.value(QStringLiteral("pnom")).toString());
                },
                r, {}, normal);
        else
            e = cellule(detail, c, name, r, i, normal);
        // Every cell gets all four borders, which draws the grid of the list; `cellule` must
        // therefore never return null.
        e->setBorders(TReportElement::AllBorders);
        if (toutEnRetourLigne || noms)
            e->setWordWrap(true);
    }
}

} // namespace

// ---- Titles -----------------------------------------------------------------

QString langueEtablissement()
{
    // Read for the session year; a year without the parameter falls back to French.
    return TParametre::GetParamValueText(anneeCourante(), QStringLiteral("VELTOR_SCHOOL_DEFAULT_LANGUAGE"),
                                         QStringLiteral("FR"));
}

// A class label wins over a level name; with neither, the title covers the whole school. The fee
// labels always go on a second line after CRLF.
QString titreBilanDetaille(const QString &langue, const QString &libelleClasse, const QString &nomNiveau,
                           const QString &libellesFrais)
{
    const QString d = aujourdhui();
    const QString crlf = QStringLiteral("\r\n");
    if (francais(langue)) {
        if (!libelleClasse.isEmpty())
            return QStringLiteral("Bilan détaillé des Versements  classe de  ") + libelleClasse + QStringLiteral(" Au ") + d
                   + crlf + libellesFrais;
        if (!nomNiveau.isEmpty())
            return QStringLiteral("Bilan détaillé des Versements niveau  ") + nomNiveau + QStringLiteral(" Au ") + d + crlf
                   + libellesFrais;
        return QStringLiteral("Bilan détaillé des Versements Au ") + d + crlf + libellesFrais;
    }
    if (anglais(langue)) {
        if (!libelleClasse.isEmpty())
            return QStringLiteral("Detailed statement of payments, class ") + libelleClasse + QStringLiteral(" At ") + d
                   + crlf + libellesFrais;
        if (!nomNiveau.isEmpty())
            return QStringLiteral("Detailed statement of payments, level ") + nomNiveau + QStringLiteral(" At ") + d
                   + crlf + libellesFrais;
        return QStringLiteral("Detailed statement of payments At the ") + d + crlf + libellesFrais;
    }
    return {};
}

// An empty fee list prints as "all payments" in the chosen language.
QString titreBilanResume(const QString &langue, const QString &libellesFrais)
{
    const QString d = aujourdhui();
    const QString crlf = QStringLiteral("\r\n");
    if (francais(langue))
        return QStringLiteral("Bilan résumé des versements Au ") + d + crlf
               + (libellesFrais.isEmpty() ? QStringLiteral("Tous les versements") : libellesFrais);
    if (anglais(langue))
        return QStringLiteral("Summary statement of payments At the ") + d + crlf
               + (libellesFrais.isEmpty() ? QStringLiteral("All payments") : libellesFrais);
    return {};
}

// Example with 3 fees offered: 3 checked gives the title without a fee list, 0 checked gives
// "Aucun frais" (or "No fee"), and 2 checked gives their labels joined by ", ".
QString titreBilanResumeSelon(const QString &langue, const QStringList &libellesCoches, int nombreFrais)
{
    if (libellesCoches.size() >= nombreFrais)
        return titreBilanResume(langue);
    if (libellesCoches.isEmpty())
        return titreBilanResume(langue, anglais(langue) ? QStringLiteral("No fee") : QStringLiteral("Aucun frais"));
    return titreBilanResume(langue, libellesCoches.join(QStringLiteral(", ")));
}

// Same precedence as the detailed title, class over level over whole school, but no date line.
QString titreBilanReductions(const QString &langue, const QString &libelleClasse, const QString &nomNiveau)
{
    if (francais(langue)) {
        if (!libelleClasse.isEmpty())
            return QStringLiteral("Bilan des réductions classe ") + libelleClasse;
        if (!nomNiveau.isEmpty())
            return QStringLiteral("Bilan des réductions niveau ") + nomNiveau;
        return QStringLiteral("Bilan des réductions");
    }
    if (anglais(langue)) {
        if (!libelleClasse.isEmpty())
            return QStringLiteral("Discount sommary class ") + libelleClasse;
        if (!nomNiveau.isEmpty())
            return QStringLiteral("Discount sommary level ") + nomNiveau;
        return QStringLiteral("Discount sommary");
    }
    return {};
}

// ---- Choices offered by the statement screens ---------------------------------

namespace {
// Reads columns by position, so SelectFrais must keep the order id, libelle, montant, priorite.
QList<TFraisChoix> lireFrais(QSqlQuery &q)
{
    QList<TFraisChoix> out;
    while (q.next())
        out << TFraisChoix{q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toInt()};
    return out;
}
// DISTINCT because a fee linked to several levels in frais_niveau would otherwise come back once
// per level. The trailing space lets a WHERE clause be appended directly.
const QString SelectFrais = QStringLiteral("SELECT DISTINCT F.id, F.libelle, F.montant, F.priorite "
                                           "FROM frais F INNER JOIN frais_niveau FN ON FN.id_frais = F.id ");
// Highest priority first, then by label; the leading space lets it follow any WHERE clause.
const QString OrdreFrais = QStringLiteral(" ORDER BY F.priorite DESC, F.libelle ASC");
} // namespace

QList<TFraisChoix> fraisDuNiveau(const QString &codeNiveau)
{
    QVariantMap b;
    QString sql = SelectFrais;
    // A blank level code adds no filter, so every fee linked to at least one level is offered.
    if (!codeNiveau.trimmed().isEmpty()) {
        sql += QStringLiteral("WHERE FN.code_niveau = :niveau");
        b.insert(QStringLiteral("niveau"), codeNiveau.trimmed());
    }
    QSqlQuery q = dataModule().execYear(sql + OrdreFrais, b);
    return lireFrais(q);
}

QList<TFraisChoix> fraisDesSections(const QList<int> &idsSections)
{
    // No sections means no query and an empty list.
    if (idsSections.isEmpty())
        return {};
    QVariantMap b;
    const QString sql = SelectFrais
                        + QStringLiteral("WHERE FN.code_niveau IN (SELECT N.code FROM niveau N WHERE N.id_section IN (")
                        + sqlbind::inList(QStringLiteral("sec"), idsSections, b) + QStringLiteral("))") + OrdreFrais;
    QSqlQuery q = dataModule().execYear(sql, b);
    return lireFrais(q);
}

QList<TSectionChoix> sectionsParLibelle()
{
    // Sections of the session year, listed in label order.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT id, code, libelle FROM `section` ORDER BY libelle ASC"));
    QList<TSectionChoix> out;
    while (q.next())
        out << TSectionChoix{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    return out;
}

// ---- Detailed statement ----------------------------------------------------------

TReportData donneesBilanDetaille(const TBilanDetailleOptions &o)
{
    // Refused before any SQL is built: the fee list is needed by both sums below.
    if (o.idsFrais.isEmpty())
        throw TAppException(QStringLiteral("Aucun frais sélectionné."));
    QVariantMap b;
    // Per-student sums on the chosen fees, each grouped once for all students.
    // Paid: every payment line of his valid receipts on those fees, as the
    // journals count it, whatever became of the instalment row it went to.
    QString sql =
        QStringLiteral("SELECT E.mat, P.nom, P.pnom, C.code AS code_classe, C.lib AS nom_classe, "
                       "coalesce(D.total, 0) AS TOTAL, coalesce(D.total_a_verse, 0) AS TOTAL_A_VERSE, "
                       "coalesce(PV.total_verse, 0) AS TOTAL_VERSE "
                       "FROM eleve E INNER JOIN personne P ON E.mat = P.mat "
                       "INNER JOIN classe C ON C.code = E.idclasse "
                       "INNER JOIN niveau N ON N.code = C.niv INNER JOIN `section` S ON S.id = N.id_section ");
    // Appended right after the ON clause of the last INNER JOIN, so it becomes part of that join
    // condition and, with inner joins, drops excluded students from the result.
    if (o.ignorerExclus) {
        sql += QStringLiteral("AND E.exclu = :exclu ");
        b.insert(QStringLiteral("exclu"), QStringLiteral("0"));
    }
    // D holds, per student, the standard amount (tranche montant) and the owed amount
    // (tranche_eleve montant) of his valid instalments on the chosen fees; PV sums his payment
    // lines on those fees from valid receipts. LEFT JOINs keep students with neither, at zero.
    sql += QStringLiteral("LEFT JOIN (SELECT TE.mat_eleve, SUM(T.montant) AS total, SUM(TE.montant) AS total_a_verse "
                          "FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                          "WHERE TE.etat = 'V' AND T.id_frais IN (")
           + sqlbind::inList(QStringLiteral("fd"), o.idsFrais, b)
           + QStringLiteral(") GROUP BY TE.mat_eleve) D ON D.mat_eleve = E.mat "
                            "LEFT JOIN (SELECT R.mat_eleve, SUM(V.montant) AS total_verse "
                            "FROM versement V INNER JOIN recu R ON R.numero = V.numero_recu AND R.etat = 'V' "
                            "INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve "
                            "INNER JOIN tranche T ON T.id = TE.id_tranche WHERE T.id_frais IN (")
           + sqlbind::inList(QStringLiteral("fv"), o.idsFrais, b)
           + QStringLiteral(") GROUP BY R.mat_eleve) PV ON PV.mat_eleve = E.mat");

    QStringList conditions;
    QStringList mats;
    for (const QString &m : o.matricules)
        if (!m.trimmed().isEmpty())
            mats << m.trimmed();
    // Whether a list was given is judged on the raw list, before blank entries were dropped.
    const bool parListe = !o.matricules.isEmpty();
    // With a list of students, the class, level and payment-status filters below are all ignored.
    if (parListe) {
        // An empty list selects nothing rather than the whole school.
        conditions << QStringLiteral("E.mat IN (") + sqlbind::inList(QStringLiteral("mat"), mats, b) + QLatin1Char(')');
    } else {
        // A class code takes precedence over a level code; with neither, every class of the year
        // is included.
        if (!o.codeClasse.trimmed().isEmpty()) {
            conditions << QStringLiteral("C.code = :code_classe");
            b.insert(QStringLiteral("code_classe"), o.codeClasse.trimmed());
        } else if (!o.codeNiveau.trimmed().isEmpty()) {
            conditions << QStringLiteral("N.code = :code_niveau");
            b.insert(QStringLiteral("code_niveau"), o.codeNiveau.trimmed());
        }
        const QString owed = QStringLiteral("coalesce(D.total_a_verse, 0)");
        const QString paid = QStringLiteral("coalesce(PV.total_verse, 0)");
        const QString standard = QStringLiteral("coalesce(D.total, 0)");
        // Rounding to 2 decimals stops a residue such as 0.0000001 from making a fully paid
        // student look insolvent. "Insolvent only" wins when both it and "paid up only" are set.
        if (o.insolvablesSeulement)
            conditions << QStringLiteral("ROUND(") + owed + QStringLiteral(" - ") + paid + QStringLiteral(", 2) > 0");
        else if (o.enRegleSeulement)
            conditions << QStringLiteral("ROUND(") + owed + QStringLiteral(" - ") + paid + QStringLiteral(", 2) <= 0");
        // Reduced means standard above owed, that is a positive REDUCTION as avecDerives will
        // compute it.
        if (o.reduitsSeulement)
            conditions << QStringLiteral("ROUND(") + standard + QStringLiteral(" - ") + owed + QStringLiteral(", 2) > 0");
        if (o.doiventVerserSeulement)
            conditions << QStringLiteral("ROUND(") + owed + QStringLiteral(", 2) > 0");
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // The class label is added as a last sort key only when a class or a level was chosen.
    const bool toutes = parListe || (o.codeClasse.trimmed().isEmpty() && o.codeNiveau.trimmed().isEmpty());
    sql += toutes ? QStringLiteral(" ORDER BY P.nom ASC, P.pnom ASC, P.mat ASC")
                  : QStringLiteral(" ORDER BY P.nom ASC, P.pnom ASC, P.mat ASC, C.lib ASC");

    QSqlQuery q = dataModule().execYear(sql, b);
    // Derived columns are added only after the query, so REDUCTION and RESTE never exist as SQL
    // columns.
    return avecDerives(TReportData::fromQuery(q));
}

TReportDocument documentBilanDetaille(const TReportData &rows, const QString &titre, bool masquerFinances)
{
    // The report name is passed to TReport as given.
    TReport report(QStringLiteral("Timp_bilvers_niv"));
    pageA4(report);
    const double w = report.contentWidth();
    rapport::bandeTitre(report, titre, w);

    // The third number is the column width passed to placer.
    const QList<Colonne> cols = {
        {QStringLiteral("Numero"), QStringLiteral("N°"), 10},
        {QStringLiteral("mat"), QStringLiteral("Matricule"), 26},
        {QStringLiteral("Noms"), QStringLiteral("Noms et Prénoms"), 0},
        {QStringLiteral("code_classe"), QStringLiteral("Classe"), 18},
        {QStringLiteral("TOTAL"), QStringLiteral("A verser"), 22},
        {QStringLiteral("REDUCTION"), QStringLiteral("Réduction"), 22},
        {QStringLiteral("TOTAL_VERSE"), QStringLiteral("Versé"), 22},
        {QStringLiteral("RESTE"), QStringLiteral("Reste"), 22},
    };
    // Whole francs, unless an amount carries centimes: then the lines show
    // them, so they visibly add up to the totals below.
    QString masque = Entier;
    // One amount with centimes in any row switches the whole list to Decimal: 1500.50 is 150050
    // centimes, 150050 % 100 = 50, so Decimal.
    for (const QVariantMap &row : rows.rows())
        for (const QString &col : {QStringLiteral("TOTAL"), QStringLiteral("REDUCTION"), QStringLiteral("TOTAL_VERSE"),
                                   QStringLiteral("RESTE")})
            if (money::toCentimes(row.value(col).toDouble()) % 100 != 0)
                masque = Decimal;
    colonnesParEleve(
        report, cols, w,
        [masquerFinances, masque](TReportBand *detail, const Colonne &c, const QString &name, const QRectF &r, int i,
                                  const QFont &normal) -> TReportElement * {
            // Index 0 and the "Noms" column are built by colonnesParEleve, so here indices 1 and 3
            // (matricule and class) become plain text fields and the four amounts from index 4 on
            // are right-aligned with the mask.
            if (i < 4)
                return detail->addField(name, c.nom, r, {}, normal);
            TReportElement *e = detail->addField(name, c.nom, r, masque, normal, Qt::AlignRight | Qt::AlignVCenter);
            // Hiding finances blanks the paid cell at print time; the field is still bound and
            // still summed.
            if (masquerFinances && c.nom == QLatin1String("TOTAL_VERSE"))
                e->setBeforePrint([](TElementPrint &p) { p.text.clear(); });
            return e;
        },
        false);
    const QFont bold = reportFont(9, true);

    // The summary band comes after the detail band and prints the four sums over all rows.
    TReportBand *summary = report.addBand(TBandKind::Summary, 30, QStringLiteral("SummaryBand"));
    const QList<std::pair<QString, QString>> totaux = {
        {QStringLiteral("Total A verser :"), QStringLiteral("TOTAL")},
        {QStringLiteral("Total Réduction :"), QStringLiteral("REDUCTION")},
        {QStringLiteral("Total Versement :"), QStringLiteral("TOTAL_VERSE")},
        {QStringLiteral("Total Reste :"), QStringLiteral("RESTE")},
    };
    double y = 3;
    for (const auto &[libelle, col] : totaux) {
        // Labels sit in the 55 units left of the values, which take the rightmost 53 units of the
        // content width.
        summary->addLabel(QStringLiteral("QRLabelTotal") + col, libelle, QRectF(w - 110, y, 55, 6), bold,
                          Qt::AlignRight | Qt::AlignVCenter);
        TReportElement *e = summary->addExpression(
            QStringLiteral("QRExprTotal") + col, [col](const TReportContext &c) { return QVariant(c.sum(col)); },
            QRectF(w - 53, y, 53, 6), Decimal, bold, Qt::AlignRight | Qt::AlignVCenter);
        // Every total is blanked when finances are hidden, not only the paid one, since the others
        // would let it be worked out.
        if (masquerFinances)
            e->setBeforePrint([](TElementPrint &p) { p.text.clear(); });
        // 6.5 units between lines leaves a small gap under each 6-unit cell.
        y += 6.5;
    }

    finir(report, w);
    report.setData(rows);
    return report.build();
}

TReportDocument documentBilanDetailleEleves(const QStringList &matricules, const QList<int> &idsFrais,
                                            const QString &titre, bool masquerFinances)
{
    QStringList mats;
    for (const QString &m : matricules)
        if (!m.trimmed().isEmpty())
            mats << m.trimmed();
    // Blank entries are dropped first, so a list of only blanks is refused here rather than
    // querying nothing.
    if (mats.isEmpty())
        throw TAppException(QStringLiteral("Aucun élève sélectionné."));
    TBilanDetailleOptions o;
    o.matricules = mats;
    o.idsFrais = idsFrais;
    const TReportData rows = donneesBilanDetaille(o);
    // An empty result is reported as an error instead of printing an empty statement.
    if (rows.rowCount() == 0)
        throw TAppException(QStringLiteral("Aucun élève enregistré dans cette classe ou respectant les critères spécifiés"));
    return documentBilanDetaille(rows, titre, masquerFinances);
}

// The column to leave out of an export is the same one the printed statement blanks.
QString colonnesExclues(bool masquerFinances) { return masquerFinances ? QStringLiteral("TOTAL_VERSE") : QString(); }

QString nomFichierExportBilan()
{
    // The server time to the millisecond plus a three-digit random number from 000 to 999, padded
    // with zeros, keeps two exports in the same millisecond apart.
    return QStringLiteral("BIL_VERS_") + getServerDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
           + QLatin1Char('_') + QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000), 3, 10, QLatin1Char('0'));
}

// ---- Summary statement ---------------------------------------------------------

TReportData donneesBilanResume(const QList<int> &idsSections, const QList<int> &idsFrais, bool ignorerExclus)
{
    // Unlike an empty fee list, an empty section list is refused.
    if (idsSections.isEmpty())
        throw TAppException(QStringLiteral("Aucune section selectionnee."));
    QVariantMap b;
    QString exclu;
    if (ignorerExclus) {
        // Appended to each of the three subqueries, so head count, owed and paid all skip excluded
        // students the same way; the single :exclu value is bound once.
        exclu = QStringLiteral(" AND E.exclu = :exclu");
        b.insert(QStringLiteral("exclu"), QStringLiteral("0"));
    }
    // No fee: "IN (NULL)" matches nothing, so every class prints with zeros.
    // Paid counts the payment lines as the journals do (see the detailed statement).
    const QString sql =
        QStringLiteral("SELECT S.code AS code_section, S.libelle AS Libelle_section, N.code AS code_niveau, "
                       "N.nom AS nom_niveau, N.ordre, C.code AS code_classe, C.lib AS nom_classe, "
                       "coalesce(EF.effectif, 0) AS effectif, coalesce(D.total, 0) AS TOTAL, "
                       "coalesce(D.total_a_verse, 0) AS TOTAL_A_VERSE, coalesce(PV.total_verse, 0) AS TOTAL_VERSE "
                       "FROM classe C INNER JOIN niveau N ON N.code = C.niv "
                       "INNER JOIN `section` S ON S.id = N.id_section "
                       "LEFT JOIN (SELECT E.idclasse, COUNT(*) AS effectif FROM eleve E WHERE 1 = 1")
        + exclu
        + QStringLiteral(" GROUP BY E.idclasse) EF ON EF.idclasse = C.code "
                         "LEFT JOIN (SELECT E.idclasse, SUM(T.montant) AS total, SUM(TE.montant) AS total_a_verse "
                         "FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                         "INNER JOIN eleve E ON E.mat = TE.mat_eleve "
                         "WHERE TE.etat = 'V' AND T.id_frais IN (")
        + sqlbind::inList(QStringLiteral("fd"), idsFrais, b) + QLatin1Char(')') + exclu
        + QStringLiteral(" GROUP BY E.idclasse) D ON D.idclasse = C.code "
                         "LEFT JOIN (SELECT E.idclasse, SUM(V.montant) AS total_verse "
                         "FROM versement V INNER JOIN recu R ON R.numero = V.numero_recu AND R.etat = 'V' "
                         "INNER JOIN eleve E ON E.mat = R.mat_eleve "
                         "INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve "
                         "INNER JOIN tranche T ON T.id = TE.id_tranche WHERE T.id_frais IN (")
        + sqlbind::inList(QStringLiteral("fv"), idsFrais, b) + QLatin1Char(')') + exclu
        + QStringLiteral(" GROUP BY E.idclasse) PV ON PV.idclasse = C.code WHERE S.id IN (")
        + sqlbind::inList(QStringLiteral("sec"), idsSections, b)
        + QStringLiteral(") ORDER BY code_section ASC, N.ordre ASC, C.lib ASC");
    QSqlQuery q = dataModule().execYear(sql, b);
    return avecDerives(TReportData::fromQuery(q));
}

QString tauxRecouvrement(double du, double reduit, double verse)
{
    // Compared in centimes, so an amount due below half a centime prints "-" instead of dividing
    // by zero.
    const qint64 a = money::toCentimes(du);
    if (a == 0)
        return QStringLiteral("-");
    // Reductions count as recovered. Example: due 100000, reduced 10000, paid 45000 gives (45000 +
    // 10000) * 100 / 100000 = 55,00 %.
    const double taux = double(money::toCentimes(verse) + money::toCentimes(reduit)) * 100.0 / double(a);
    // Two decimals with a comma separator and a trailing " %".
    return QString::number(taux, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %");
}

TReportDocument documentBilanResume(const TReportData &rows, const QString &titre)
{
    TReport report(QStringLiteral("TFormimp_billant_versement_resume"));
    pageA4(report);
    const double w = report.contentWidth();
    rapport::bandeTitre(report, titre, w);

    // "Taux" is not a query column: its cells are computed from the row's or group's amounts.
    const QList<Colonne> cols = {
        {QStringLiteral("code_classe"), QStringLiteral("Classe"), 0},
        {QStringLiteral("TOTAL"), QStringLiteral("A verser"), 24},
        {QStringLiteral("REDUCTION"), QStringLiteral("Réduction"), 22},
        {QStringLiteral("TOTAL_VERSE"), QStringLiteral("Versé"), 24},
        {QStringLiteral("RESTE"), QStringLiteral("Reste"), 24},
        {QStringLiteral("Taux"), QStringLiteral("Recouvr."), 17},
        {QStringLiteral("effectif"), QStringLiteral("Effectif"), 15},
    };
    QList<double> x, l;
    placer(cols, w, x, l);
    const QFont bold = reportFont(9, true);
    const QFont normal = reportFont(8);
    const Qt::Alignment droite = Qt::AlignRight | Qt::AlignVCenter;

    // Computed from the sums of the current scope, not averaged. Example: class A owes 100000 and
    // paid 50000, class B owes 300000 and paid 300000; the level line shows 350000 * 100 / 400000
    // = 87,50 %, not the mean of 50 % and 100 %.
    const auto taux = [](const TReportContext &c) {
        return QVariant(tauxRecouvrement(c.sum(QStringLiteral("TOTAL")), c.sum(QStringLiteral("REDUCTION")),
                                         c.sum(QStringLiteral("TOTAL_VERSE"))));
    };
    // A line of sums over the current group (or the whole report).
    const auto ligneSommes = [&](TReportBand *band, const QString &prefixe, double y, const QFont &f) {
        // Starts at 1: the first column is left to the band's own caption ("Synthèse Niveau",
        // "Synthèse Section").
        for (int i = 1; i < cols.size(); ++i) {
            // The prefix makes element names differ between the level and section footers that
            // share this helper.
            const QString col = cols.at(i).nom;
            const QRectF r(x.at(i), y, l.at(i), 6);
            TReportElement *e = nullptr;
            if (col == QLatin1String("Taux"))
                e = band->addExpression(prefixe + col, taux, r, {}, f, droite);
            else if (col == QLatin1String("effectif"))
                e = band->addExpression(
                    prefixe + col, [](const TReportContext &c) { return QVariant(c.sum(QStringLiteral("effectif"))); },
                    r, Entier, f, droite);
            else
                e = band->addExpression(
                    prefixe + col, [col](const TReportContext &c) { return QVariant(c.sum(col)); }, r, Decimal, f,
                    droite);
            e->setBorders(TReportElement::AllBorders);
        }
    };

    // The section group is added before the level group.
    TReportGroup *section = report.addGroup(QStringLiteral("code_section"));
    TReportBand *sh = section->header(15);
    sh->addExpression(
        QStringLiteral("QRExprSection"),
        [](const TReportContext &c) {
            return QVariant(c.value(QStringLiteral("code_section")).toString() + QStringLiteral(" -- ")
                            + c.value(QStringLiteral("Libelle_section")).toString());
        },
        QRectF(0, 1, w, 6), {}, reportFont(10, true));
    // Column heads are repeated in each section header, 8 units below its title line.
    entetes(report, cols, x, l, sh, 8);

    TReportGroup *niveau = report.addGroup(QStringLiteral("code_niveau"));
    TReportBand *nf = niveau->footer(7);
    nf->addExpression(
          QStringLiteral("QRExprNiveau"),
          [](const TReportContext &c) {
              return QVariant(QStringLiteral("Synthèse Niveau ") + c.value(QStringLiteral("nom_niveau")).toString());
          },
          QRectF(0, 0, l.at(0), 6), {}, bold)
        ->setBorders(TReportElement::AllBorders)
        .setWordWrap(true);
    ligneSommes(nf, QStringLiteral("QRExprNiveau"), 0, reportFont(8, true));

    // Section totals are drawn on a light grey caption to stand apart from the level lines above
    // them.
    TReportBand *sf = section->footer(9);
    sf->addExpression(
          QStringLiteral("QRExprSectionTotal"),
          [](const TReportContext &c) {
              return QVariant(QStringLiteral("Synthèse Section ")
                              + c.value(QStringLiteral("Libelle_section")).toString());
          },
          QRectF(0, 1, l.at(0), 6), {}, bold)
        ->setBorders(TReportElement::AllBorders)
        .setBackground(QColor(240, 240, 240))
        .setWordWrap(true);
    ligneSommes(sf, QStringLiteral("QRExprSection"), 1, reportFont(8, true));

    TReportBand *detail = report.addBand(TBandKind::Detail, 6, QStringLiteral("DetailBand"));
    for (int i = 0; i < cols.size(); ++i) {
        const QString col = cols.at(i).nom;
        const QRectF r(x.at(i), 0, l.at(i), 6);
        const QString name = QStringLiteral("QRDBText") + col;
        TReportElement *e = nullptr;
        // Only the class code is shown in the detail line, not its label.
        if (col == QLatin1String("code_classe"))
            e = detail->addField(name, col, r, {}, normal);
        else if (col == QLatin1String("Taux"))
            e = detail->addExpression(
                name,
                [](const TReportContext &c) {
                    // Per class, the rate uses that row's own amounts with the same formula as the
                    // group lines.
                    return QVariant(tauxRecouvrement(c.value(QStringLiteral("TOTAL")).toDouble(),
                                                     c.value(QStringLiteral("REDUCTION")).toDouble(),
                                                     c.value(QStringLiteral("TOTAL_VERSE")).toDouble()));
                },
                r, {}, normal, droite);
        else if (col == QLatin1String("effectif"))
            e = detail->addField(name, col, r, Entier, normal, droite);
        else
            e = detail->addField(name, col, r, Decimal, normal, droite);
        e->setBorders(TReportElement::AllBorders);
    }

    // The grand totals add a fifth line, the overall recovery rate, with the same sums-based
    // formula.
    TReportBand *summary = report.addBand(TBandKind::Summary, 40, QStringLiteral("SummaryBand"));
    const QList<std::pair<QString, QString>> totaux = {
        {QStringLiteral("Total A verser :"), QStringLiteral("TOTAL")},
        {QStringLiteral("Total Réduction :"), QStringLiteral("REDUCTION")},
        {QStringLiteral("Total Versement :"), QStringLiteral("TOTAL_VERSE")},
        {QStringLiteral("Total Reste :"), QStringLiteral("RESTE")},
        {QStringLiteral("Recouvrement :"), QStringLiteral("Taux")},
    };
    double y = 4;
    for (const auto &[libelle, col] : totaux) {
        summary->addLabel(QStringLiteral("QRLabelTotal") + col, libelle, QRectF(w - 110, y, 55, 6), bold, droite);
        // The rate is already a formatted string, so it takes no numeric mask.
        if (col == QLatin1String("Taux"))
            summary->addExpression(QStringLiteral("QRExprTotalTaux"), taux, QRectF(w - 53, y, 53, 6), {}, bold, droite);
        else
            summary->addExpression(
                QStringLiteral("QRExprTotal") + col, [col](const TReportContext &c) { return QVariant(c.sum(col)); },
                QRectF(w - 53, y, 53, 6), Decimal, bold, droite);
        y += 6.5;
    }

    finir(report, w);
    report.setData(rows);
    return report.build();
}

// ---- Reductions statement ------------------------------------------------------

TReportData donneesBilanReductions(const TBilanReductionsOptions &o)
{
    // An empty option year means the session year.
    const QString annee = o.annee.isEmpty() ? anneeCourante() : o.annee;
    // Reason labels exist from 2020/2021 on; older years kept the typed text.
    const bool libelles = annee >= QLatin1String("2020/2021");
    QVariantMap b;
    QString sql = QStringLiteral("SELECT E.mat, P.nom, P.pnom, C.code AS code_classe, C.lib AS nom_classe, "
                                 "R.montant AS montant_reduction, F.libelle AS libelle_frais, ")
                  // A reduction without a reason label still counts: its typed text shows instead.
                  + (libelles ? QStringLiteral("coalesce(M.motif, R.motif, '') AS motif_reduction ")
                              : QStringLiteral("coalesce(R.motif, '') AS motif_reduction "))
                  + QStringLiteral("FROM eleve E INNER JOIN personne P ON E.mat = P.mat ");
    if (o.ignorerExclus) {
        // Lands in the ON clause of the personne join, so excluded students are dropped by that
        // inner join.
        sql += QStringLiteral("AND E.exclu = :exclu ");
        b.insert(QStringLiteral("exclu"), QStringLiteral("0"));
    }
    sql += QStringLiteral("INNER JOIN classe C ON C.code = E.idclasse "
                          "INNER JOIN niveau N ON N.code = C.niv INNER JOIN `section` S ON S.id = N.id_section "
                          "INNER JOIN reduction_frais R ON R.mat_eleve = E.mat INNER JOIN frais F ON F.id = R.id_frais ");
    // The reason table is joined only for years that have labels, matching the coalesce chosen
    // above.
    if (libelles)
        sql += QStringLiteral("LEFT JOIN motif_reduction M ON M.id = R.id_motif ");
    // Class over level precedence, as in the detailed statement; with neither, every reduction of
    // the year is listed.
    if (!o.codeClasse.trimmed().isEmpty()) {
        sql += QStringLiteral("WHERE C.code = :code_classe ");
        b.insert(QStringLiteral("code_classe"), o.codeClasse.trimmed());
    } else if (!o.codeNiveau.trimmed().isEmpty()) {
        sql += QStringLiteral("WHERE N.code = :code_niveau ");
        b.insert(QStringLiteral("code_niveau"), o.codeNiveau.trimmed());
    }
    sql += QStringLiteral("ORDER BY P.nom ASC, P.pnom ASC, P.mat ASC, C.lib ASC, motif_reduction ASC");
    QSqlQuery q = dataModule().execYear(sql, b);
    // Returned as queried, without avecDerives: this statement has no owed or paid amounts.
    return TReportData::fromQuery(q);
}

TReportDocument documentBilanReductions(const TReportData &rows, const QString &titre)
{
    TReport report(QStringLiteral("TFormEtatBilanReductionDetaille"));
    pageA4(report);
    const double w = report.contentWidth();
    rapport::bandeTitre(report, titre, w);

    const QList<Colonne> cols = {
        {QStringLiteral("Numero"), QStringLiteral("N°"), 10},
        {QStringLiteral("mat"), QStringLiteral("Matricule"), 24},
        {QStringLiteral("Noms"), QStringLiteral("Noms et Prénoms"), 0},
        {QStringLiteral("code_classe"), QStringLiteral("Classe"), 16},
        {QStringLiteral("libelle_frais"), QStringLiteral("Frais"), 30},
        {QStringLiteral("montant_reduction"), QStringLiteral("Réduction"), 24},
        {QStringLiteral("motif_reduction"), QStringLiteral("Motif"), 36},
    };
    // Unlike the detailed statement, every cell wraps, since fee labels and reasons can be long.
    colonnesParEleve(
        report, cols, w,
        [](TReportBand *detail, const Colonne &c, const QString &name, const QRectF &r, int,
           const QFont &normal) -> TReportElement * {
            // Only the reduction amount gets a mask and right alignment; all other columns print
            // as text.
            if (c.nom == QLatin1String("montant_reduction"))
                return detail->addField(name, c.nom, r, Decimal, normal, Qt::AlignRight | Qt::AlignVCenter);
            return detail->addField(name, c.nom, r, {}, normal);
        },
        true);
    const QFont bold = reportFont(9, true);

    TReportBand *summary = report.addBand(TBandKind::Summary, 10, QStringLiteral("SummaryBand"));
    summary->addLabel(QStringLiteral("QRLabelTotalReduction"), QStringLiteral("Total Réduction :"),
                      QRectF(w - 110, 3, 55, 6), bold, Qt::AlignRight | Qt::AlignVCenter);
    // The single total is the sum of the reduction column over all lines.
    summary->addExpression(
        QStringLiteral("QRExprTotalReduction"),
        [](const TReportContext &c) { return QVariant(c.sum(QStringLiteral("montant_reduction"))); },
        QRectF(w - 53, 3, 53, 6), Decimal, bold, Qt::AlignRight | Qt::AlignVCenter);

    finir(report, w);
    report.setData(rows);
    return report.build();
}

} // namespace bilan

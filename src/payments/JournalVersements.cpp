/*
 * Builds the payment journals of the session's year. Each journal has a donnees* function that
 * turns TJournalOptions into SQL with bound values, mostly through conditions() and ordre(), and
 * runs it with execYear into TReportData. A document* function then lays those rows out with the
 * rapport helpers under a title from the titre* functions. The workbook exports go through
 * classeur* functions, which check the scope, fill a TClasseurJournal and leave the writing to
 * ecrireClasseurJournal. Amounts are added in centimes through money so printed totals match the
 * lines, and decimalesDe decides whether a whole document shows centimes. Refused choices raise
 * TRefusal with the screen's wording.
 */
#include "payments/JournalVersements.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Formats.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlLists.h"
#include "payments/UnitMontantEnLettres.h"
#include "reports/ExcelExport.h"
#include "reports/Report.h"
#include "reports/ReportHeader.h"
#include "reports/ReportLayout.h"
#include "reports/WorkbookWriter.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <memory>

namespace journalvers {

namespace {

using rapport::Colonne;
using rapport::bandeTitre;
using rapport::entetes;
using rapport::pageA4;
using rapport::placer;

TALDataModule &dm() { return dataModule(); }

// Titles exist for the exact values "FR" and "EN"; every other word of a
// journal is French for "FR" only and English otherwise.
bool francais(const QString &langue) { return langue == QLatin1String("FR"); }
bool anglais(const QString &langue) { return langue == QLatin1String("EN"); }

QString court(const QDate &d) { return d.toString(fmt::ShortDate); }

// The unit follows money::format's text directly, and the default of 0 decimals prints whole
// francs.
QString francsCfa(double montant, int decimales = 0) { return money::format(montant, decimales) + QStringLiteral("F CFA"); }

// Mask for whole francs and for counts such as the class headcounts of the summarized journal.
const QString Entier = QStringLiteral("#,##0");
const QString Decimal = QStringLiteral("#,##0.00");

// A document prints its amounts in whole francs unless one of them carries
// centimes; then every amount of it shows them, so its lines visibly add up
// to its totals.
int decimalesDe(const TReportData &rows, const QString &colonne)
{
    for (const QVariantMap &r : rows.rows()) {
        const qint64 c = money::toCentimes(r.value(colonne).toDouble());
        if (c % 100 != 0)
            return 2;
    }
    return 0;
}
// Two decimals give the Decimal mask; 0 gives Entier.
QString masque(int decimales) { return decimales > 0 ? Decimal : Entier; }

// ---- Conditions shared by the journals ------------------------------------------

bool tousLesUtilisateurs(const QString &login)
{
    // A blank login or exactly "Tout" (spaces around it ignored) means no user filter; the test is
    // case-sensitive, so "tout" filters on a user of that name.
    const QString l = login.trimmed();
    return l.isEmpty() || l == QLatin1String("Tout");
}

// The scope as bound conditions over C (class), N (level); refuses an empty scope.
QString conditionPortee(const TJournalOptions &o, QVariantMap &b)
{
    // Codes are trimmed and blanks dropped before anything is bound; when nothing remains, the
    // refusal stops the journal before any query runs.
    QStringList codes;
    for (const QString &c : o.codes)
        if (!c.trimmed().isEmpty())
            codes << c.trimmed();
    if (codes.isEmpty())
        throw TRefusal(QStringLiteral("Aucun élement (Classe/Niveau/Section) sélectionné"));
    // Class and level codes are bound as text; a section scope holds section ids written as text,
    // which are turned back into integers.
    switch (o.critere) {
    case Critere::ParClasse:
        // inList adds the codes to b and returns the text placed between the parentheses, so no
        // code value is written into the SQL.
        return QStringLiteral(" AND C.code IN (") + sqlbind::inList(QStringLiteral("portee"), codes, b) + QLatin1Char(')');
    case Critere::ParNiveau:
        return QStringLiteral(" AND N.code IN (") + sqlbind::inList(QStringLiteral("portee"), codes, b) + QLatin1Char(')');
    case Critere::ParSection: {
        QList<int> ids;
        for (const QString &c : codes) {
            bool ok = false;
            const int id = c.toInt(&ok);
            // A code that does not read as an integer is left out of the section list rather than
            // refused.
            if (ok)
                ids << id;
        }
        return QStringLiteral(" AND N.id_section IN (") + sqlbind::inList(QStringLiteral("portee"), ids, b)
               + QLatin1Char(')');
    }
    }
    // Reached only for a critere outside the three cases; then no scope condition is added.
    return {};
}

// State, period, suspension, scope and user, in that order.
QString conditions(const TJournalOptions &o, QVariantMap &b)
{
    // Every piece starts with " AND", so callers append the result after a WHERE that already
    // holds a condition. BETWEEN includes both ends of the period.
    QString sql = QStringLiteral(" AND R.etat = :etat AND R.date BETWEEN :debut AND :fin");
    // Cancelled receipts have state "A" and valid ones "V"; a journal lists one kind or the other,
    // never both.
    b.insert(QStringLiteral("etat"), o.annules ? QStringLiteral("A") : QStringLiteral("V"));
    b.insert(QStringLiteral("debut"), o.debut);
    b.insert(QStringLiteral("fin"), o.fin);
    if (o.ignorerExclus) {
        sql += QStringLiteral(" AND E.exclu = :exclu");
        // The exclusion flag is compared as the text "0".
        b.insert(QStringLiteral("exclu"), QStringLiteral("0"));
    }
    // The scope comes after the state and the period because its bound names are added to b in
    // that order; an empty scope throws here, before any user filter is added.
    sql += conditionPortee(o, b);
    if (!tousLesUtilisateurs(o.login)) {
        sql += QStringLiteral(" AND R.login_utilisateur = :login");
        b.insert(QStringLiteral("login"), o.login.trimmed());
    }
    return sql;
}

// Alphabetical order puts name and first name first and the receipt counter after them; the other
// order puts the counter first. Date and time close both lists as tie-breakers. Each caller's
// query must join personne as P and recu as R for these columns to exist.
QString ordre(const TJournalOptions &o)
{
    return o.ordre == Ordre::Alphabetique
               ? QStringLiteral(" ORDER BY P.nom ASC, P.pnom ASC, R.compteur ASC, R.numero ASC, R.date ASC, R.heure ASC")
               : QStringLiteral(" ORDER BY R.compteur ASC, R.numero ASC, P.nom ASC, P.pnom ASC, R.date ASC, R.heure ASC");
}

// Checks only emptiness; ids that match no fee still run the query and return no rows.
void exigerFrais(const QList<int> &ids)
{
    if (ids.isEmpty())
        throw TRefusal(QStringLiteral("Aucun frais sélectionné."));
}

// The workbook exports have their own word for an empty scope.
void exigerPorteeExport(const TJournalOptions &o)
{
    // Checks the scope before the export's query runs, so the user sees this wording and not the
    // one conditionPortee would throw for the same empty scope.
    for (const QString &c : o.codes)
        if (!c.trimmed().isEmpty())
            return;
    throw TRefusal(QStringLiteral("Aucun élement sélectionné"));
}

// Receipts, their students and the fee lines of the ticked fees.
const QString JointuresFrais =
    QStringLiteral(" FROM eleve E INNER JOIN personne P ON E.mat = P.mat INNER JOIN classe C ON C.code = E.idclasse "
                   "INNER JOIN niveau N ON N.code = C.niv INNER JOIN recu R ON E.mat = R.mat_eleve "
                   "INNER JOIN recu_frais RF ON R.numero = RF.numero_recu AND RF.montant_du_versement > 0.0 "
                   "INNER JOIN frais_niveau FN ON FN.id = RF.id_frais_niveau");

// ---- Layout helpers ----------------------------------------------------------------

void finir(TReport &report, double w)
{
    // Called once every band of the report is in place and before setData.
    addStandardPageFooter(report, w);
    initReportHeader(report, session().Annee);
}

// A total line and its words below it, from y; returns the next y.
double ligneTotal(TReportBand *band, const QString &nom, const QString &texte, const QString &lettres, double y,
                  double w)
{
    // The total takes a 6 mm line and the next item starts 6.5 mm lower.
    band->addLabel(nom, texte, QRectF(0, y, w, 6), reportFont(10, true));
    y += 6.5;
    // Only a null string skips the words; callers pass QString() to leave them out, while an empty
    // but non-null text would still reserve its line.
    if (!lettres.isNull()) {
        const QFont f = reportFont(9, true, true);
        // The words' height is their measured wrapped height plus 1 mm, at least 6 mm, so a long
        // amount in words pushes down whatever follows instead of overlapping it.
        const double h = std::max(6.0, reportTextHeightMm(lettres, f, w, true) + 1);
        band->addLabel(nom + QStringLiteral("EnLettres"), lettres, QRectF(0, y, w, h), f)->setWordWrap(true);
        y += h + 1;
    }
    return y;
}

// What a document's total holds, in a line under it; returns the next y.
double noteTotal(TReportBand *band, const QString &texte, double y, double w)
{
    const QFont f = reportFont(8, false, true);
    // Same sizing as the words of a total, with a 5 mm minimum.
    const double h = std::max(5.0, reportTextHeightMm(texte, f, w, true) + 1);
    band->addLabel(QStringLiteral("QRLabelContenuTotal"), texte, QRectF(0, y, w, h), f)->setWordWrap(true);
    return y + h + 1;
}

// Writes rows as the generic export lays them out (title in A1, field names
// in row 4, data from row 5) but keeps amounts as numbers and dates as dates,
// so a spreadsheet adds and sorts them; texts (receipt numbers, matricules)
// stay text. Returns the path written.
QString ecrireClasseur(const TReportData &rows, const QString &nom, const QString &titre, const QStringList &exclus,
                       const QString &path)
{
    // Excluded names match whatever their case; every other column keeps the order of
    // rows.columns().
    QStringList cols;
    for (const QString &c : rows.columns())
        if (!exclus.contains(c, Qt::CaseInsensitive))
            cols << c;
    TWorkbookWriter book;
    TWorksheetWriter &sheet = book.sheet();
    sheet.setName(nom);
    writeExportTitle(sheet, titre);
    // Field names go in row 4, columns counted from 1.
    for (int c = 0; c < cols.size(); ++c)
        sheet.write(4, c + 1, cols.at(c));
    enum class Genre { Texte, Nombre, Date };
    // Every column starts as text and takes the kind of the typed cells written into it; when a
    // column holds both numbers and dates, the last such cell decides its style.
    QList<Genre> genres(cols.size(), Genre::Texte);
    // Dates are written as this day count, which the date format set below shows as dates.
    const QDate origine(1899, 12, 30); // day 0 of the spreadsheet's dates
    int row = 5;
    for (const QVariantMap &r : rows.rows()) {
        for (int c = 0; c < cols.size(); ++c) {
            const QVariant v = r.value(cols.at(c));
            // Missing and null cells stay blank instead of being written as empty text.
            if (!v.isValid() || v.isNull())
                continue;
            switch (v.metaType().id()) {
            case QMetaType::QDate:
                genres[c] = Genre::Date;
                sheet.write(row, c + 1, double(origine.daysTo(v.toDate())));
                break;
            // Integers are written as doubles too; the cell holds the number, not its text.
            case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
            case QMetaType::UInt: case QMetaType::ULongLong:
                genres[c] = Genre::Nombre;
                sheet.write(row, c + 1, v.toDouble());
                break;
            // Strings, including texts made of digits such as receipt numbers or matricules, are
            // written as text, so they keep leading zeros.
            default:
                sheet.write(row, c + 1, v.toString());
            }
        }
        ++row;
    }
    // At least row 4, so the text format covers the title and the field names even when there are
    // no data rows.
    const int dernier = std::max(row - 1, 4);
    // The whole block is first set as text; the loop below then gives typed columns their own
    // format from row 5 down. At least one column is formatted even when every column was
    // excluded.
    sheet.setTextFormat(TCellRange{1, 1, dernier, std::max<int>(1, int(cols.size()))});
    for (int c = 0; c < cols.size(); ++c) {
        // With no data rows the range would start below its end, so typed styling is skipped; text
        // columns keep the format set above.
        if (genres.at(c) == Genre::Texte || dernier < 5)
            continue;
        TCellStyle st;
        st.textFormat = false;
        // Every number column gets two decimals in the workbook, whatever decimalesDe would choose
        // for the printed journal.
        st.numberFormat = genres.at(c) == Genre::Date ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("#,##0.00");
        sheet.setStyle(TCellRange{5, c + 1, dernier, c + 1}, st);
    }
    // Returns what save returns for the path given.
    return book.save(path);
}

// Reads the columns by position, so each query passed in must select id, label, amount and
// priority in that order.
QList<bilan::TFraisChoix> lireFrais(QSqlQuery &q)
{
    QList<bilan::TFraisChoix> out;
    while (q.next())
        out << bilan::TFraisChoix{q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toInt()};
    return out;
}

} // namespace

// ---- Titles and labels -------------------------------------------------------

QString titreJournalVersements(const QString &langue, const QString &portee, const QString &libelleFrais,
                               const QDate &fin, const QDate &debut, const QString &motAnnule)
{
    // The end date comes before the start date in the arguments, while the text reads from debut
    // to fin. An empty fee label drops the fee part of the title; a language other than "FR" and
    // "EN" gives an empty title.
    const QString d1 = court(debut), d2 = court(fin);
    if (francais(langue)) {
        if (!libelleFrais.isEmpty())
            return QStringLiteral("Liste des Versements ") + motAnnule + QStringLiteral(", ") + libelleFrais
                   + QStringLiteral(", ") + portee + QStringLiteral(",") + QStringLiteral("période du ") + d1
                   + QStringLiteral(" au ") + d2;
        return QStringLiteral("Liste des Versements ") + motAnnule + QStringLiteral(", ") + portee + QStringLiteral(", ")
               + QStringLiteral("période du ") + d1 + QStringLiteral(" au ") + d2;
    }
    if (anglais(langue)) {
        if (!libelleFrais.isEmpty())
            return motAnnule + QStringLiteral(" ") + libelleFrais + QStringLiteral(" Payements report ")
                   + QStringLiteral(", ") + portee + QStringLiteral(", ") + QStringLiteral(" period from ") + d1
                   + QStringLiteral(" to ") + d2;
        return motAnnule + QStringLiteral(" Payements report ") + QStringLiteral(", ") + portee + QStringLiteral(", ")
               + QStringLiteral(" period from ") + d1 + QStringLiteral(" to ") + d2;
    }
    return {};
}

// Same argument order as the journal title (fin before debut); the bank's name is taken as given.
QString titreListingBanque(const QString &langue, const QString &portee, const QString &motAnnule, const QDate &fin,
                           const QDate &debut, const QString &banque)
{
    const QString d1 = court(debut), d2 = court(fin);
    if (francais(langue))
        return QStringLiteral("Listing des opérations  ") + motAnnule + QStringLiteral(" à la banque ") + banque
               + QStringLiteral(", ") + portee + QStringLiteral(", ") + QStringLiteral(" période du ") + d1
               + QStringLiteral(" au ") + d2;
    if (anglais(langue))
        return motAnnule + QStringLiteral(" Bank operations, ") + banque + QStringLiteral(", ") + portee
               + QStringLiteral(", ") + QStringLiteral(" period from ") + d1 + QStringLiteral(" to ") + d2;
    return {};
}

// Lines are joined with CRLF; the section and fee lines appear only when their labels are not
// empty. Any language other than "FR" and "EN" returns an empty string, since t stays
// default-constructed.
QString titreJournalResume(const QString &langue, const QString &motAnnule, const QString &libelleFrais,
                           const QDate &fin, const QDate &debut, const QString &libelleSections)
{
    const QString d1 = court(debut), d2 = court(fin);
    const QString crlf = QStringLiteral("\r\n");
    QString t;
    if (francais(langue)) {
        t = QStringLiteral("Journal résumé des versements ") + motAnnule + QStringLiteral(", période du ") + d1
            + QStringLiteral(" au ") + d2;
        if (!libelleSections.isEmpty())
            t += crlf + QStringLiteral("Section ") + libelleSections;
        if (!libelleFrais.isEmpty())
            t += crlf + QStringLiteral("Frais : ") + libelleFrais;
    } else if (anglais(langue)) {
        t = motAnnule + QStringLiteral(" Summarized Payements report, period from ") + d1 + QStringLiteral(" to ") + d2;
        if (!libelleSections.isEmpty())
            t += crlf + QStringLiteral("Section ") + libelleSections;
        if (!libelleFrais.isEmpty())
            t += crlf + QStringLiteral("Fees : ") + libelleFrais;
    }
    return t;
}

QString titreVersementsEleve(const QString &langue, const QString &nomEleve, const QString &classe)
{
    if (francais(langue))
        return QStringLiteral("Liste des versements effectués par l'élève ") + nomEleve + QStringLiteral(" en classe de ")
               + classe;
    if (anglais(langue))
        return QStringLiteral("List of payments done by the student ") + nomEleve + QStringLiteral(" of class ") + classe;
    return {};
}

// Any language other than "FR" gets the English words where they differ; the classes and sections
// prefixes are the same in both. The export wording is "All" in every language. Example: levels in
// French, not all ticked, with "6E" and "5E" ticked gives "Niveaux :6E,5E" (comma without space).
QString libellePortee(const QString &langue, Critere critere, const QStringList &coches, bool tousCoches, bool pourExport)
{
    const bool en = !francais(langue);
    QString prefixe;
    switch (critere) {
    case Critere::ParClasse: prefixe = QStringLiteral("Classes :"); break;
    case Critere::ParNiveau: prefixe = en ? QStringLiteral("Levels :") : QStringLiteral("Niveaux :"); break;
    case Critere::ParSection: prefixe = QStringLiteral("Sections :"); break;
    }
    if (tousCoches)
        return prefixe + (pourExport ? QStringLiteral("All") : en ? QStringLiteral("ALL") : QStringLiteral("Tous/Toutes"));
    return prefixe + coches.join(QLatin1Char(','));
}

// Empty when the journal lists valid receipts, so the titles carry no cancellation word then.
QString motAnnule(const QString &langue, bool annules)
{
    if (!annules)
        return {};
    return francais(langue) ? QStringLiteral("Annulé") : QStringLiteral("Canceled");
}

// Empty when every fee is ticked, which titreJournalVersements reads as "leave the fee part out".
QString libelleFrais(const QStringList &coches, bool tousCoches)
{
    return tousCoches ? QString() : coches.join(QStringLiteral(", "));
}

QString totalEnLettres(const QString &langue, double montant)
{
    // French gets montantEnLettres; every other language gets amountInWords.
    return francais(langue) ? montantEnLettres(montant) : amountInWords(true, montant);
}

// ---- Choices offered by the screens ---------------------------------------------

QList<TElementPortee> elementsPortee(Critere critere)
{
    QList<TElementPortee> out;
    switch (critere) {
    case Critere::ParClasse: {
        // Classes come by level rank, section, level code and class code; the LEFT JOIN keeps a
        // class whose level is missing, placed wherever the database sorts a null rank.
        QSqlQuery q = dm().execYear(QStringLiteral("SELECT C.code, C.lib FROM classe C LEFT JOIN niveau N ON N.code = C.niv "
                                                   "ORDER BY N.ordre ASC, N.id_section ASC, N.code ASC, C.code ASC"));
        while (q.next())
            out << TElementPortee{q.value(0).toString(), q.value(0).toString() + QStringLiteral(" -- ") + q.value(1).toString(),
                                  q.value(0).toString()};
        break;
    }
    case Critere::ParNiveau: {
        QSqlQuery q = dm().execYear(QStringLiteral("SELECT code, nom FROM niveau ORDER BY ordre ASC, id_section ASC, code ASC"));
        while (q.next())
            out << TElementPortee{q.value(0).toString(), q.value(0).toString() + QStringLiteral(" -- ") + q.value(1).toString(),
                                  q.value(0).toString()};
        break;
    }
    case Critere::ParSection:
        for (const bilan::TSectionChoix &s : bilan::sectionsParLibelle())
            out << TElementPortee{QString::number(s.id), s.libelle, s.libelle};
        break;
    }
    return out;
}

std::pair<QDate, QDate> periodeAnneeScolaire()
{
    // The year code must be two four-digit years separated by "/", or the period cannot be built
    // and an exception is thrown.
    static const QRegularExpression code(QStringLiteral("^(\\d{4})/(\\d{4})$"));
    const QRegularExpressionMatch m = code.match(session().Annee);
    if (!m.hasMatch())
        throw TAppException(QStringLiteral("Code d'année scolaire invalide : ") + session().Annee);
    // Default period: 1 September of the code's first year to 31 August of its second year.
    QDate debut(m.captured(1).toInt(), 9, 1);
    QDate fin(m.captured(2).toInt(), 8, 31);
    // Earliest and latest dates among receipts, expenses and other incomes, so the default period
    // is widened to cover every recorded operation of the year.
    QSqlQuery q = dm().execYear(QStringLiteral(
        "SELECT MIN(d), MAX(f) FROM (SELECT MIN(date) AS d, MAX(date) AS f FROM recu "
        "UNION ALL SELECT MIN(date_depense), MAX(date_depense) FROM depense "
        "UNION ALL SELECT MIN(income_date), MAX(income_date) FROM other_incomes) X"));
    if (q.next()) {
        const QDate premier = q.value(0).toDate(), dernier = q.value(1).toDate();
        // A table with no rows gives null MIN and MAX, read as an invalid date and ignored; the
        // period only ever grows, never shrinks.
        if (premier.isValid() && premier < debut)
            debut = premier;
        if (dernier.isValid() && dernier > fin)
            fin = dernier;
    }
    return {debut, fin};
}

QList<bilan::TFraisChoix> fraisDeLaPortee(Critere critere, const QStringList &codes)
{
    // No code, no query: the screen offers no fee.
    if (codes.isEmpty())
        return {};
    QVariantMap b;
    // DISTINCT because a fee attached to several levels of the scope would otherwise come once per
    // level.
    QString sql = QStringLiteral("SELECT DISTINCT F.id, F.libelle, F.montant, F.priorite "
                                 "FROM frais F INNER JOIN frais_niveau FN ON FN.id_frais = F.id");
    // A class scope adds no filter, so every fee attached to some level is offered.
    if (critere == Critere::ParNiveau) {
        sql += QStringLiteral(" WHERE FN.code_niveau IN (") + sqlbind::inList(QStringLiteral("niv"), codes, b) + QLatin1Char(')');
    } else if (critere == Critere::ParSection) {
        QList<int> ids;
        for (const QString &c : codes)
            ids << c.toInt();
        sql += QStringLiteral(" WHERE FN.code_niveau IN (SELECT DISTINCT code FROM niveau WHERE id_section IN (")
               + sqlbind::inList(QStringLiteral("sec"), ids, b) + QStringLiteral("))");
    }
    QSqlQuery q = dm().execYear(sql + QStringLiteral(" ORDER BY F.libelle ASC"), b);
    return lireFrais(q);
}

QList<bilan::TFraisChoix> fraisDesSectionsParLibelle(const QList<int> &idsSections)
{
    if (idsSections.isEmpty())
        return {};
    QVariantMap b;
    // The subquery collects the fee ids once, so each fee comes once whatever the number of levels
    // it is attached to; the list is ordered by label.
    QSqlQuery q = dm().execYear(
        QStringLiteral("SELECT id, libelle, montant, priorite FROM frais WHERE id IN (SELECT DISTINCT FN.id_frais "
                       "FROM frais_niveau FN INNER JOIN niveau N ON N.code = FN.code_niveau "
                       "WHERE N.id_section IN (")
            + sqlbind::inList(QStringLiteral("sec"), idsSections, b) + QStringLiteral(")) ORDER BY libelle ASC"),
        b);
    return lireFrais(q);
}

// ---- Journal by fee, listing by bank ------------------------------------------------

TReportData donneesJournalParFrais(const TJournalOptions &o)
{
    QVariantMap b;
    // The conditions are built before the fee check, so an empty scope is reported before a
    // missing fee.
    const QString cond = conditions(o, b);
    exigerFrais(o.idsFrais);
    // One row per receipt: its lines on the ticked fees are summed, so montant is the part of the
    // receipt paid on those fees. Example: a receipt of 20000 on fee A and 5000 on fee B, with
    // only A ticked, shows 20000. The time and the counter are in the GROUP BY so that ordre() can
    // sort on them.
    const QString sql =
        QStringLiteral("SELECT R.numero, R.login_utilisateur, E.mat, P.nom, P.pnom, E.idclasse AS classe, "
                       "SUM(RF.montant_du_versement) AS montant, R.date")
        + JointuresFrais + QStringLiteral(" WHERE FN.id_frais IN (") + sqlbind::inList(QStringLiteral("frais"), o.idsFrais, b)
        + QLatin1Char(')') + cond
        + QStringLiteral(" GROUP BY R.numero, R.login_utilisateur, E.mat, P.nom, P.pnom, E.idclasse, R.date, R.heure, "
                         "R.compteur")
        + ordre(o);
    QSqlQuery q = dm().execYear(sql, b);
    return TReportData::fromQuery(q);
}

TReportData donneesExportJournal(const TJournalOptions &o)
{
    QVariantMap b;
    const QString cond = conditions(o, b);
    exigerFrais(o.idsFrais);
    // The fee of each line closes the row, after the columns the school's
    // sheets already read.
    const QString sql = QStringLiteral("SELECT R.numero, R.login_utilisateur, E.mat, P.nom, P.pnom, E.idclasse AS classe, "
                                       "RF.montant_du_versement AS montant, R.date, F.libelle AS frais")
                        + JointuresFrais + QStringLiteral(" INNER JOIN frais F ON F.id = FN.id_frais WHERE FN.id_frais IN (")
                        + sqlbind::inList(QStringLiteral("frais"), o.idsFrais, b) + QLatin1Char(')') + cond + ordre(o)
                        + QStringLiteral(", RF.id ASC");
    QSqlQuery q = dm().execYear(sql, b);
    return TReportData::fromQuery(q);
}

TReportData donneesListingBanque(const TJournalOptions &o)
{
    QVariantMap b;
    // The scope is checked first, then the bank; the bank id is bound only after both checks pass.
    const QString cond = conditions(o, b);
    if (o.idBanque <= 0)
        throw TRefusal(QStringLiteral("Aucune banque sélectionnée."));
    b.insert(QStringLiteral("banque"), o.idBanque);
    // No fee filter here: montant is the whole receipt amount paid to that bank, and the last
    // column is the bank reference instead of the user.
    const QString sql =
        QStringLiteral("SELECT R.numero, R.numero_quitancier, E.mat, P.nom, P.pnom, E.idclasse AS classe, "
                       "R.montant_du_versement AS montant, R.date "
                       "FROM eleve E INNER JOIN personne P ON E.mat = P.mat INNER JOIN recu R ON R.mat_eleve = E.mat "
                       "INNER JOIN classe C ON E.idclasse = C.code INNER JOIN niveau N ON N.code = C.niv "
                       "WHERE R.id_banque = :banque")
        + cond + ordre(o);
    QSqlQuery q = dm().execYear(sql, b);
    return TReportData::fromQuery(q);
}

double totalDesLignes(const TReportData &rows, const QString &colonne)
{
    // Summed in centimes so the total is the exact sum of the amounts as printed. Example: three
    // lines of 0.10 give 30 centimes, hence 0.30, where adding doubles might not land exactly
    // there.
    qint64 centimes = 0;
    for (const QVariantMap &r : rows.rows())
        centimes += money::toCentimes(r.value(colonne).toDouble());
    return money::fromCentimes(centimes);
}

TReportDocument documentJournal(const TReportData &rows, const QString &titre, DerniereColonne derniere,
                                const QString &langue)
{
    TReport report(QStringLiteral("Timp_listvers_date"));
    pageA4(report);
    const double w = report.contentWidth();
    bandeTitre(report, titre, w);
    // The bank listing shows the bank reference in the last column; every other journal shows the
    // user who recorded the receipt.
    const bool banque = derniere == DerniereColonne::RefBanque;
    const QString colonneFin = banque ? QStringLiteral("numero_quitancier") : QStringLiteral("login_utilisateur");
    const QList<Colonne> cols = {
        {QStringLiteral("Numero"), QStringLiteral("N°"), 10},
        {QStringLiteral("numero"), QStringLiteral("N° Reçu"), 22},
        {QStringLiteral("mat"), QStringLiteral("Mat."), 24},
        {QStringLiteral("Noms"), QStringLiteral("Nom(s) et Prénom(s)"), 0},
        {QStringLiteral("classe"), QStringLiteral("Classe"), 16},
        {QStringLiteral("montant"), QStringLiteral("Montant"), 22},
        {QStringLiteral("date"), QStringLiteral("Date"), 20},
        {colonneFin, banque ? QStringLiteral("Ref. Banque") : QStringLiteral("Utilisateur"), banque ? 28.0 : 24.0},
    };
    QList<double> x, l;
    placer(cols, w, x, l);
    entetes(report, cols, x, l);
    TReportBand *detail = report.addBand(TBandKind::Detail, 6, QStringLiteral("DetailBand"));
    const QFont normal = reportFont(8);
    const Qt::Alignment droite = Qt::AlignRight | Qt::AlignVCenter;
    // Computed once over all rows, so the detail mask and the total text agree on decimals.
    const int decimales = decimalesDe(rows, QStringLiteral("montant"));
    for (int i = 0; i < cols.size(); ++i) {
        const QString col = cols.at(i).nom;
        const QRectF r(x.at(i), 0, l.at(i), 6);
        const QString name = QStringLiteral("QRDBText") + col;
        TReportElement *e = nullptr;
        // "Numero" (with a capital N) is the running record number from the context; "numero" is
        // the receipt number column.
        if (col == QLatin1String("Numero"))
            e = detail->addExpression(name, [](const TReportContext &c) { return QVariant(c.recordNo); }, r, {}, normal,
                                      droite);
        else if (col == QLatin1String("Noms"))
            e = detail->addExpression(
                      name,
                      [](const TReportContext &c) {
                          return QVariant(c.value(QStringLiteral("nom")).toString() + QLatin1Char(' ')
                                          + c.value(QStringLiteral("pnom")).toString());
                      },
                      r, {}, normal);
        else if (col == QLatin1String("montant"))
            e = detail->addField(name, col, r, masque(decimales), normal, droite);
        else
            e = detail->addField(name, col, r, {}, normal);
        e->setBorders(TReportElement::AllBorders);
        if (col == QLatin1String("Noms"))
            e->setWordWrap(true);
    }
    // The total is computed from the rows passed in, not by the report engine, so it matches the
    // centime sum used elsewhere.
    const double total = totalDesLignes(rows);
    TReportBand *summary = report.addBand(TBandKind::Summary, 20, QStringLiteral("SummaryBand"));
    // The first total line starts 3 mm down the summary band.
    double y = ligneTotal(summary, QStringLiteral("QRLabelMontantTotal"),
                          QStringLiteral("Montant total des versements : ") + francsCfa(total, decimales),
                          totalEnLettres(langue, total), 3, w);
    // The note states what the total counts, and this differs between the bank listing (whole
    // receipts) and the fee journals (the part on the ticked fees).
    y = noteTotal(summary,
                  banque ? QStringLiteral("Ce total compte les reçus entiers versés à cette banque, sans les autres recettes.")
                         : QStringLiteral("Ce total compte la part de chaque reçu versée sur les frais choisis, sans les "
                                          "autres recettes."),
                  y, w);
    // The band height is set once the wrapped words and note have given their final y, so nothing
    // is clipped.
    summary->setHeight(y + 2);
    finir(report, w);
    // Data is attached after the layout is complete; build then produces the document.
    report.setData(rows);
    return report.build();
}

QString nomFichierJournal(const QString &base, const QString &suffixe)
{
    // A blank suffix (spaces only) leaves the base name alone.
    const QString s = suffixe.trimmed();
    if (s.isEmpty())
        return base;
    // The suffix becomes part of a file name in the chosen folder: nothing that
    // would name another folder or a device.
    static const QRegularExpression interdits(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    // Refuses backslash, slash, colon, the wildcards, quotes, angle brackets, the pipe, control
    // characters and any "..". Spaces are allowed: suffix "caisse 1" gives
    // "JOURNAL_VERSEMENTS_caisse 1".
    if (s.contains(interdits) || s.contains(QLatin1String("..")))
        throw TRefusal(QStringLiteral("Le suffixe du nom de fichier ne peut contenir aucun des caractères \\ / : * ? \" < > |."));
    return base + QLatin1Char('_') + s;
}

TClasseurJournal classeurJournal(const TJournalOptions &o, const QString &suffixe)
{
    // Order of refusals: empty scope, then a bad suffix, then the scope and fee checks of the
    // query, then no rows.
    exigerPorteeExport(o);
    TClasseurJournal c;
    c.nom = nomFichierJournal(QStringLiteral("JOURNAL_VERSEMENTS"), suffixe);
    c.rows = donneesExportJournal(o);
    // No row is a warning, not an error: the choices were valid but the period holds no payment on
    // those fees.
    if (c.rows.rowCount() == 0)
        throw TRefusal(QStringLiteral("Aucun versement effectué pour ce frais pendant cette période."),
                       TRefusal::Kind::Warning);
    return c;
}

QString ecrireClasseurJournal(const TClasseurJournal &c, const QString &titre, const QString &path)
{
    // The workbook is written from the rows the classeur carries, leaving out the columns it lists
    // in exclus.
    return ecrireClasseur(c.rows, c.nom, titre, c.exclus, path);
}

// ---- Journal by category ----------------------------------------------------------

namespace {

QString selectAutresRecettes(QVariantMap &b, const TJournalOptions &o)
{
    // These names differ from the payments' debut and fin so this part can stand alone after the
    // payments' values have been cleared from b.
    b.insert(QStringLiteral("oi_debut"), o.debut);
    b.insert(QStringLiteral("oi_fin"), o.fin);
    // The column list and order must match the payments' part for the UNION ALL. row_type 2 marks
    // other incomes for the document, and sort_section 1 places them after every payment. Other
    // incomes have no scope, user or state filter, only the period.
    return QStringLiteral(
        "SELECT 2 AS row_type, 1 AS sort_section, 0 AS sort_category, OC.label AS group_label, "
        "NULL AS mat, NULL AS nom, NULL AS pnom, "
        "NULL AS classe, OI.amount AS montant, OI.income_date AS op_date, "
        "NULL AS numero, NULL AS utilisateur, OI.comment AS comment, "
        "0 AS ordre_recu "
        "FROM other_incomes OI INNER JOIN other_incomes_category OC ON OC.id = OI.category_id "
        "WHERE OI.income_date BETWEEN :oi_debut AND :oi_fin");
}

} // namespace

TReportData donneesJournalParCategorie(const TJournalOptions &o, bool autresRecettes)
{
    QVariantMap b;
    QStringList parties;
    // Payments come only when fees are ticked; grouping by category and receipt gives one row per
    // receipt and category, so a receipt paying fees of two categories appears under each with its
    // own part.
    if (!o.idsFrais.isEmpty()) {
        const QString cond = conditions(o, b);
        b.insert(QStringLiteral("sans_categorie"), QStringLiteral("Sans catégorie"));
        // (F.category_id IS NULL) is 1 for fees without category, so "Sans catégorie" sorts after
        // the named categories; that label is bound, not written into the SQL.
        parties << QStringLiteral("SELECT 1 AS row_type, 0 AS sort_section, (F.category_id IS NULL) AS sort_category, "
                                  "COALESCE(FC.label, :sans_categorie) AS group_label, "
                                  "E.mat AS mat, P.nom AS nom, P.pnom AS pnom, E.idclasse AS classe, "
                                  "SUM(RF.montant_du_versement) AS montant, R.date AS op_date, R.numero AS numero, "
                                  "R.login_utilisateur AS utilisateur, NULL AS comment, "
                                  "R.compteur AS ordre_recu")
                       + JointuresFrais
                       + QStringLiteral(" INNER JOIN frais F ON F.id = FN.id_frais "
                                        "LEFT JOIN fees_category FC ON FC.id = F.category_id WHERE FN.id_frais IN (")
                       + sqlbind::inList(QStringLiteral("frais"), o.idsFrais, b) + QLatin1Char(')') + cond
                       + QStringLiteral(" GROUP BY F.category_id, FC.label, E.mat, P.nom, P.pnom, E.idclasse, R.date, "
                                        "R.numero, R.login_utilisateur, R.compteur");
    } else if (!autresRecettes) {
        // No fee and no other incomes: nothing to list, so the fee refusal is raised.
        exigerFrais(o.idsFrais);
    } else {
        // Other incomes only: an empty scope is still refused, and the scope's values are then
        // dropped since no part of the query uses them.
        conditionPortee(o, b); // the scope is still required
        b.clear();
    }
    if (autresRecettes)
        parties << selectAutresRecettes(b, o);
    // Within a group and a day, the screen's order decides.
    const QString tri = o.ordre == Ordre::Alphabetique ? QStringLiteral(", nom ASC, pnom ASC, ordre_recu ASC, numero ASC")
                                                       : QStringLiteral(", ordre_recu ASC, numero ASC, nom ASC, pnom ASC");
    // The ORDER BY applies to the whole union and uses the output column names common to both
    // parts.
    const QString sql = parties.join(QStringLiteral(" UNION ALL "))
                        + QStringLiteral(" ORDER BY sort_section ASC, sort_category ASC, group_label ASC, op_date ASC")
                        + tri;
    QSqlQuery q = dm().execYear(sql, b);
    TReportData rows = TReportData::fromQuery(q);
    QStringList cols = rows.columns();
    // ordre_recu served only the sort; it is removed from both the column list and each row.
    cols.removeAll(QStringLiteral("ordre_recu"));
    TReportData out(cols);
    for (QVariantMap r : rows.rows()) {
        r.remove(QStringLiteral("ordre_recu"));
        // row_type is stored as an int whatever type the driver returned for the union's literal,
        // so the document's tests read the same kind of value for both parts.
        r.insert(QStringLiteral("row_type"), r.value(QStringLiteral("row_type")).toInt());
        out.addRow(r);
    }
    return out;
}

TTotauxCategorie totauxCategorie(const TReportData &rows)
{
    // Rows with row_type 2 are other incomes; every other row counts as a payment.
    qint64 versements = 0, autres = 0;
    for (const QVariantMap &r : rows.rows()) {
        const qint64 c = money::toCentimes(r.value(QStringLiteral("montant")).toDouble());
        if (r.value(QStringLiteral("row_type")).toInt() == 2)
            autres += c;
        else
            versements += c;
    }
    // The entries total is the sum of the two centime totals, so it equals payments plus other
    // incomes exactly. Example: 1250.50 and 300 give 125050 + 30000 = 155050 centimes, hence
    // 1550.50.
    return {money::fromCentimes(versements), money::fromCentimes(autres), money::fromCentimes(versements + autres)};
}

TReportDocument documentJournalParCategorie(const TReportData &rows, const QString &titre, bool avecVersements,
                                            bool autresRecettes, const QString &langue)
{
    // Payments and other incomes share one detail band with two sets of columns, and each band's
    // before-print step shows the set that fits the current row.
    TReport report(QStringLiteral("TFormImpVersementsParCategorie"));
    pageA4(report);
    const double w = report.contentWidth();
    bandeTitre(report, titre, w);
    const QList<Colonne> cols = {
        {QStringLiteral("mat"), QStringLiteral("Mat."), 24},
        {QStringLiteral("Noms"), QStringLiteral("Nom(s) et Prénom(s)"), 0},
        {QStringLiteral("classe"), QStringLiteral("Classe"), 16},
        {QStringLiteral("montant"), QStringLiteral("Montant"), 22},
        {QStringLiteral("op_date"), QStringLiteral("Date"), 20},
        {QStringLiteral("numero"), QStringLiteral("N° Reçu"), 22},
        {QStringLiteral("utilisateur"), QStringLiteral("Utilisateur"), 22},
    };
    QList<double> x, l;
    placer(cols, w, x, l);
    // Tells an other-income row from a payment row; every before-print step below uses it.
    const auto autre = [](const TReportContext &c) { return c.value(QStringLiteral("row_type")).toInt() == 2; };
    const QList<Colonne> colsAutres = {
        {QStringLiteral("AutreDate"), QStringLiteral("Date"), 24},
        {QStringLiteral("AutreMontant"), QStringLiteral("Montant"), 28},
        {QStringLiteral("AutreCommentaire"), QStringLiteral("Commentaire"), 0},
    };
    QList<double> xa, la;
    placer(colsAutres, w, xa, la);

    // Column heads of each page: the payments' over payments, the other
    // incomes' own over other incomes.
    TReportBand *head = entetes(report, cols, x, l);
    // Both sets of heads sit in the same page head band at y 0, overlapping; the band's
    // before-print step keeps one set visible.
    entetes(report, colsAutres, xa, la, head, 0);
    // The names entetes gives its labels, so setElementVisible can switch each set.
    QStringList tetesVersement, tetesAutres;
    for (const Colonne &c : cols)
        tetesVersement << QStringLiteral("QRLabel") + c.nom;
    for (const Colonne &c : colsAutres)
        tetesAutres << QStringLiteral("QRLabel") + c.nom;

    const QFont bold = reportFont(9, true);
    const QFont normal = reportFont(8);
    const Qt::Alignment droite = Qt::AlignRight | Qt::AlignVCenter;
    const int decimales = decimalesDe(rows, QStringLiteral("montant"));
    const QString Montant = masque(decimales);

    // Outer group on row_type: its header opens the other incomes with a title and their column
    // heads at 10 mm.
    TReportGroup *type = report.addGroup(QStringLiteral("row_type"));
    TReportBand *th = type->header(17);
    th->addLabel(QStringLiteral("QRLabelAutresRecettes"), QStringLiteral("Autres recettes"), QRectF(0, 2, w, 7),
                 reportFont(11, true));
    entetes(report, colsAutres, xa, la, th, 10);
    // From the second group on: before other incomes that follow payments.
    th->setBeforePrint([autre](TBandPrint &p) {
        // Hidden for payment rows and for the first row: when other incomes start the data,
        // nothing comes before them and the page head already carries their column heads.
        if (!autre(p.ctx) || p.ctx.rowIndex <= 0)
            p.hide();
    });
    // The heading brings the other incomes' column heads with it: a page it
    // opens needs no others, but a page that begins with other incomes
    // further down does.
    head->setBeforePrint([autre, th, tetesVersement, tetesAutres](TBandPrint &p) {
        // The page head is hidden when the other-incomes heading opens the page, since that
        // heading carries the column heads itself.
        if (p.ctx.opening == th) {
            p.hide();
            return;
        }
        // Before any row (rowIndex below 0) the payment heads show.
        const bool a = p.ctx.rowIndex >= 0 && autre(p.ctx);
        for (const QString &n : tetesVersement)
            p.setElementVisible(n, !a);
        for (const QString &n : tetesAutres)
            p.setElementVisible(n, a);
    });

    // The key joins row_type and the label with a unit separator, so a fee category and an
    // other-income category bearing the same label still form two groups.
    TReportGroup *groupe = report.addGroup([](const QVariantMap &r) {
        return QVariant(r.value(QStringLiteral("row_type")).toString() + QLatin1Char('\x1f')
                        + r.value(QStringLiteral("group_label")).toString());
    });
    TReportBand *gh = groupe->header(8);
    gh->addField(QStringLiteral("QRDBTextGroupe"), QStringLiteral("group_label"), QRectF(0, 1, w, 7), {},
                 reportFont(10, true));
    // The sub-total sits under the amounts of its own rows.
    TReportBand *gf = groupe->footer(8);
    // Both sub-totals add the same montant column from the context; the union gives both parts
    // that column name.
    const auto sousTotal = [](const TReportContext &c) { return QVariant(c.sum(QStringLiteral("montant"))); };
    gf->addLabel(QStringLiteral("QRLabelSousTotal"), QStringLiteral("Sous-total :"), QRectF(0, 1, x.at(3) - 2, 6), bold,
                 droite);
    gf->addExpression(QStringLiteral("QRExprSousTotal"), sousTotal, QRectF(x.at(3), 1, l.at(3), 6), Montant, bold, droite)
        ->setBorders(TReportElement::Top);
    gf->addLabel(QStringLiteral("QRLabelSousTotalAutre"), QStringLiteral("Sous-total :"), QRectF(0, 1, xa.at(1) - 2, 6),
                 bold, droite);
    gf->addExpression(QStringLiteral("QRExprSousTotalAutre"), sousTotal, QRectF(xa.at(1), 1, la.at(1), 6), Montant, bold,
                      droite)
        ->setBorders(TReportElement::Top);
    gf->setBeforePrint([autre](TBandPrint &p) {
        const bool a = autre(p.ctx);
        p.setElementVisible(QStringLiteral("QRLabelSousTotal"), !a);
        p.setElementVisible(QStringLiteral("QRExprSousTotal"), !a);
        p.setElementVisible(QStringLiteral("QRLabelSousTotalAutre"), a);
        p.setElementVisible(QStringLiteral("QRExprSousTotalAutre"), a);
    });

    // Every field of both column sets is placed on the same detail band; the before-print step at
    // the end shows one set per row.
    TReportBand *detail = report.addBand(TBandKind::Detail, 6, QStringLiteral("DetailBand"));
    QStringList elementsVersement, elementsAutre;
    for (int i = 0; i < cols.size(); ++i) {
        const QString col = cols.at(i).nom;
        const QRectF r(x.at(i), 0, l.at(i), 6);
        const QString name = QStringLiteral("QRDBText") + col;
        TReportElement *e = nullptr;
        if (col == QLatin1String("Noms"))
            e = detail->addExpression(
                      name,
                      [](const TReportContext &c) {
                          return QVariant(c.value(QStringLiteral("nom")).toString() + QLatin1Char(' ')
                                          + c.value(QStringLiteral("pnom")).toString());
                      },
                      r, {}, normal);
        else if (col == QLatin1String("montant"))
            e = detail->addField(name, col, r, Montant, normal, droite);
        else
            e = detail->addField(name, col, r, {}, normal);
        e->setBorders(TReportElement::AllBorders);
        if (col == QLatin1String("Noms"))
            e->setWordWrap(true);
        elementsVersement << name;
    }
    // Maps the other incomes' columns, in order, to the union's date, amount and comment columns;
    // index 1 is the amount and index 2 the wrapped comment.
    const QStringList champsAutres = {QStringLiteral("op_date"), QStringLiteral("montant"), QStringLiteral("comment")};
    for (int i = 0; i < colsAutres.size(); ++i) {
        const QRectF r(xa.at(i), 0, la.at(i), 6);
        const QString name = QStringLiteral("QRDBText") + colsAutres.at(i).nom;
        TReportElement *e = i == 1 ? detail->addField(name, champsAutres.at(i), r, Montant, normal, droite)
                                   : detail->addField(name, champsAutres.at(i), r, {}, normal);
        e->setBorders(TReportElement::AllBorders);
        if (i == 2)
            e->setWordWrap(true);
        elementsAutre << name;
    }
    detail->setBeforePrint([autre, elementsVersement, elementsAutre](TBandPrint &p) {
        const bool a = autre(p.ctx);
        for (const QString &n : elementsVersement)
            p.setElementVisible(n, !a);
        for (const QString &n : elementsAutre)
            p.setElementVisible(n, a);
    });

    // Totals come from the rows in centimes, so payment and other-income totals add up to the
    // entries total exactly.
    const TTotauxCategorie t = totauxCategorie(rows);
    TReportBand *summary = report.addBand(TBandKind::Summary, 30, QStringLiteral("SummaryBand"));
    double y = 3;
    // Without payments the line still prints, showing 0F CFA, and the null string leaves its words
    // out.
    y = ligneTotal(summary, QStringLiteral("QRLabelTotalVersements"),
                   QStringLiteral("Total des versements des élèves : ")
                       + (avecVersements ? francsCfa(t.versements, decimales) : QStringLiteral("0F CFA")),
                   avecVersements ? totalEnLettres(langue, t.versements) : QString(), y, w);
    // The other incomes' line appears only when they are part of the journal.
    if (autresRecettes)
        y = ligneTotal(summary, QStringLiteral("QRLabelTotalAutres"),
                       QStringLiteral("Total des autres entrées : ") + francsCfa(t.autres, decimales),
                       totalEnLettres(langue, t.autres), y, w);
    // The entries total is printed in every case, with its amount in words.
    y = ligneTotal(summary, QStringLiteral("QRLabelTotalEntrees"),
                   QStringLiteral("Total des entrées : ") + francsCfa(t.entrees, decimales), totalEnLettres(langue, t.entrees), y, w);
    y = noteTotal(summary,
                  autresRecettes ? QStringLiteral("Le total des entrées compte les versements des élèves sur les frais "
                                                  "choisis et les autres recettes de la période.")
                                 : QStringLiteral("Le total des entrées compte les versements des élèves sur les frais "
                                                  "choisis, sans les autres recettes."),
                  y, w);
    // The band height follows the last note, as in the other journals.
    summary->setHeight(y + 2);
    finir(report, w);
    report.setData(rows);
    return report.build();
}

TReportData donneesExportJournalParCategorie(const TJournalOptions &o, bool autresRecettes)
{
    QVariantMap b;
    QStringList parties;
    if (!o.idsFrais.isEmpty()) {
        const QString cond = conditions(o, b);
        b.insert(QStringLiteral("sans_categorie"), QStringLiteral("Sans catégorie"));
        // One row per fee line, without SUM, unlike the printed journal; type_ligne names the kind
        // of row in plain words for the reader of the workbook.
        parties << QStringLiteral("SELECT 0 AS sort_order, (F.category_id IS NULL) AS sort_category, "
                                  "'Versement' AS type_ligne, COALESCE(FC.label, :sans_categorie) AS categorie, "
                                  "E.mat AS matricule, P.nom AS nom, P.pnom AS prenom, E.idclasse AS classe, "
                                  "RF.montant_du_versement AS montant, R.date AS date_operation, R.numero AS numero_recu, "
                                  "R.login_utilisateur AS utilisateur, NULL AS commentaire, "
                                  "R.compteur AS ordre_recu, RF.id AS ordre_ligne")
                       + JointuresFrais
                       + QStringLiteral(" INNER JOIN frais F ON F.id = FN.id_frais "
                                        "LEFT JOIN fees_category FC ON FC.id = F.category_id WHERE FN.id_frais IN (")
                       + sqlbind::inList(QStringLiteral("frais"), o.idsFrais, b) + QLatin1Char(')') + cond;
    } else if (!autresRecettes) {
        exigerFrais(o.idsFrais);
    } else {
        // Same as the printed journal: other incomes alone still need a scope, and the scope's
        // values are dropped from b.
        conditionPortee(o, b);
        b.clear();
    }
    if (autresRecettes) {
        b.insert(QStringLiteral("oi_debut"), o.debut);
        b.insert(QStringLiteral("oi_fin"), o.fin);
        // sort_order 1 places other incomes after every payment; their id orders incomes of the
        // same category and day.
        parties << QStringLiteral(
            "SELECT 1 AS sort_order, 0 AS sort_category, 'Autre recette' AS type_ligne, OC.label AS categorie, "
            "NULL AS matricule, NULL AS nom, NULL AS prenom, "
            "NULL AS classe, OI.amount AS montant, OI.income_date AS date_operation, "
            "NULL AS numero_recu, NULL AS utilisateur, OI.comment AS commentaire, "
            "0 AS ordre_recu, OI.id AS ordre_ligne "
            "FROM other_incomes OI INNER JOIN other_incomes_category OC ON OC.id = OI.category_id "
            "WHERE OI.income_date BETWEEN :oi_debut AND :oi_fin");
    }
    // Categorised fees first, "Sans catégorie" after them, as in the journal.
    const QString sql = parties.join(QStringLiteral(" UNION ALL "))
                        + QStringLiteral(" ORDER BY sort_order ASC, sort_category ASC, categorie ASC, date_operation ASC, "
                                         "ordre_recu ASC, ordre_ligne ASC");
    QSqlQuery q = dm().execYear(sql, b);

    TReportData rows = TReportData::fromQuery(q);
    // Only the columns a reader needs (sort_order stays for the generic export to leave out).
    QStringList cols = rows.columns();
    // The helper sort columns are removed after the query has sorted; sort_order stays in the rows
    // and is listed in exclus, so the written workbook leaves it out.
    for (const QString &c : {QStringLiteral("sort_category"), QStringLiteral("ordre_recu"), QStringLiteral("ordre_ligne")})
        cols.removeAll(c);
    TReportData out(cols);
    for (QVariantMap r : rows.rows()) {
        r.remove(QStringLiteral("sort_category"));
        r.remove(QStringLiteral("ordre_recu"));
        r.remove(QStringLiteral("ordre_ligne"));
        out.addRow(r);
    }
    return out;
}

TClasseurJournal classeurJournalParCategorie(const TJournalOptions &o, bool autresRecettes, const QString &suffixe)
{
    exigerPorteeExport(o);
    TClasseurJournal c;
    c.nom = nomFichierJournal(QStringLiteral("JOURNAL_VERSEMENTS_PAR_CATEGORIE"), suffixe);
    c.rows = donneesExportJournalParCategorie(o, autresRecettes);
    if (c.rows.rowCount() == 0)
        throw TRefusal(QStringLiteral("Aucun versement effectué pour ce frais pendant cette période."),
                       TRefusal::Kind::Warning);
    // Set after the rows are read, so a refusal above leaves no partly filled classeur behind.
    c.exclus = QStringList{QStringLiteral("sort_order")};
    return c;
}

// ---- Summarized journal ----------------------------------------------------------

TReportData donneesJournalResume(const TJournalResumeOptions &o)
{
    // Sections are checked before fees, and neither conditions() nor a scope is used: this journal
    // binds its own filters.
    if (o.idsSections.isEmpty())
        throw TRefusal(QStringLiteral("Vous devez Sélectionner au moins une Section"));
    exigerFrais(o.idsFrais);
    QVariantMap b;
    b.insert(QStringLiteral("etat"), o.annules ? QStringLiteral("A") : QStringLiteral("V"));
    b.insert(QStringLiteral("debut"), o.debut);
    b.insert(QStringLiteral("fin"), o.fin);
    QString filtres;
    if (!tousLesUtilisateurs(o.login)) {
        filtres += QStringLiteral(" AND R.login_utilisateur = :login");
        b.insert(QStringLiteral("login"), o.login.trimmed());
    }
    // The user and exclusion filters go inside the subquery, so they narrow what is summed but
    // never drop a class from the list.
    if (o.ignorerExclus) {
        filtres += QStringLiteral(" AND E.exclu = :exclu");
        b.insert(QStringLiteral("exclu"), QStringLiteral("0"));
    }
    // What each class's students paid on the fees over the period, grouped
    // once: every payment line of the receipts, whatever became of the
    // instalment row it went to, as the other journals count them.
    const QString sql =
        QStringLiteral("SELECT S.code AS code_section, S.libelle AS Libelle_section, N.code AS code_niveau, "
                       "N.nom AS nom_niveau, N.ordre, C.code AS code_classe, C.lib AS nom_classe, "
                       "COALESCE(X.effectif, 0) AS effectif, COALESCE(X.total_verse, 0) AS TOTAL_VERSE "
                       "FROM classe C INNER JOIN niveau N ON N.code = C.niv "
                       "INNER JOIN `section` S ON S.id = N.id_section AND S.id IN (")
        + sqlbind::inList(QStringLiteral("sec"), o.idsSections, b)
        + QStringLiteral(") LEFT JOIN (SELECT E.idclasse, COUNT(DISTINCT E.mat) AS effectif, SUM(V.montant) AS total_verse "
                         "FROM recu R INNER JOIN eleve E ON E.mat = R.mat_eleve "
                         "INNER JOIN versement V ON V.numero_recu = R.numero "
                         "INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve "
                         "INNER JOIN tranche T ON T.id = TE.id_tranche "
                         "WHERE R.etat = :etat AND R.date BETWEEN :debut AND :fin AND T.id_frais IN (")
        + sqlbind::inList(QStringLiteral("frais"), o.idsFrais, b) + QLatin1Char(')') + filtres
        + QStringLiteral(" GROUP BY E.idclasse) X ON X.idclasse = C.code")
        + (o.positifsSeulement ? QStringLiteral(" WHERE X.total_verse IS NOT NULL AND X.total_verse > 0.0") : QString())
        + QStringLiteral(" ORDER BY code_section ASC, N.ordre ASC, C.lib ASC");
    QSqlQuery q = dm().execYear(sql, b);
    TReportData rows = TReportData::fromQuery(q);
    TReportData out(rows.columns());
    // TOTAL_VERSE is rounded through money and effectif forced to an integer, whatever types the
    // driver returned for the sums.
    for (QVariantMap r : rows.rows()) {
        r.insert(QStringLiteral("TOTAL_VERSE"), money::round(r.value(QStringLiteral("TOTAL_VERSE")).toDouble()));
        r.insert(QStringLiteral("effectif"), r.value(QStringLiteral("effectif")).toInt());
        out.addRow(r);
    }
    return out;
}

// Groups by section, then by level within it; the level footers, the section footers and the
// summary each show the sums of paid amounts and headcounts.
TReportDocument documentJournalResume(const TReportData &rows, const QString &titre)
{
    TReport report(QStringLiteral("TFormJournalVersementResume"));
    pageA4(report);
    const double w = report.contentWidth();
    bandeTitre(report, titre, w);
    const QList<Colonne> cols = {
        {QStringLiteral("code_classe"), QStringLiteral("Classe"), 0},
        {QStringLiteral("TOTAL_VERSE"), QStringLiteral("Versé"), 45},
        {QStringLiteral("effectif"), QStringLiteral("Effectif"), 25},
    };
    QList<double> x, l;
    placer(cols, w, x, l);
    const QFont bold = reportFont(9, true);
    const QFont normal = reportFont(8);
    const Qt::Alignment droite = Qt::AlignRight | Qt::AlignVCenter;
    // The mask is chosen from every class total, so the level, section and grand totals use the
    // same decimals.
    const QString Montant = masque(decimalesDe(rows, QStringLiteral("TOTAL_VERSE")));

    // Adds, at height y, the paid sum and the headcount sum, named after the prefix. The headcount
    // sum arrives as a double and is rounded to an integer with llround before printing.
    const auto sommes = [&](TReportBand *band, const QString &prefixe, double y) {
        band->addExpression(
                prefixe + QStringLiteral("TOTAL_VERSE"),
                [](const TReportContext &c) { return QVariant(c.sum(QStringLiteral("TOTAL_VERSE"))); },
                QRectF(x.at(1), y, l.at(1), 6), Montant, bold, droite)
            ->setBorders(TReportElement::AllBorders);
        band->addExpression(
                prefixe + QStringLiteral("effectif"),
                [](const TReportContext &c) { return QVariant(qint64(std::llround(c.sum(QStringLiteral("effectif"))))); },
                QRectF(x.at(2), y, l.at(2), 6), Entier, bold, droite)
            ->setBorders(TReportElement::AllBorders);
    };

    // The section header shows "code -- label" and the column heads at 8 mm, so each section
    // starts with its own heads.
    TReportGroup *section = report.addGroup(QStringLiteral("code_section"));
    TReportBand *sh = section->header(15);
    sh->addExpression(
        QStringLiteral("QRExprSection"),
        [](const TReportContext &c) {
            return QVariant(c.value(QStringLiteral("code_section")).toString() + QStringLiteral(" -- ")
                            + c.value(QStringLiteral("Libelle_section")).toString());
        },
        QRectF(0, 1, w, 6), {}, reportFont(10, true));
    entetes(report, cols, x, l, sh, 8);

    // The level group nests inside the section group because it is added after it; it has a footer
    // only.
    TReportGroup *niveau = report.addGroup(QStringLiteral("code_niveau"));
    TReportBand *nf = niveau->footer(7);
    nf->addExpression(
          QStringLiteral("QRExprNiveau"),
          [](const TReportContext &c) {
              return QVariant(QStringLiteral("Total des versements niveau ") + c.value(QStringLiteral("nom_niveau")).toString());
          },
          QRectF(0, 0, l.at(0), 6), {}, bold)
        ->setBorders(TReportElement::AllBorders)
        .setWordWrap(true);
    sommes(nf, QStringLiteral("QRExprNiveau"), 0);

    // The section footer is shaded to stand apart from the level footers above it.
    TReportBand *sf = section->footer(9);
    sf->addExpression(
          QStringLiteral("QRExprSectionTotal"),
          [](const TReportContext &c) {
              return QVariant(QStringLiteral("Total des versements section ")
                              + c.value(QStringLiteral("Libelle_section")).toString());
          },
          QRectF(0, 1, l.at(0), 6), {}, bold)
        ->setBorders(TReportElement::AllBorders)
        .setBackground(QColor(240, 240, 240))
        .setWordWrap(true);
    sommes(sf, QStringLiteral("QRExprSection"), 1);

    // The class cell shows "code -- label"; paid amounts and headcounts are the class's own
    // values.
    TReportBand *detail = report.addBand(TBandKind::Detail, 6, QStringLiteral("DetailBand"));
    detail
        ->addExpression(
            QStringLiteral("QRDBTextcode_classe"),
            [](const TReportContext &c) {
                return QVariant(c.value(QStringLiteral("code_classe")).toString() + QStringLiteral(" -- ")
                                + c.value(QStringLiteral("nom_classe")).toString());
            },
            QRectF(x.at(0), 0, l.at(0), 6), {}, normal)
        ->setBorders(TReportElement::AllBorders);
    detail->addField(QStringLiteral("QRDBTextTOTAL_VERSE"), QStringLiteral("TOTAL_VERSE"), QRectF(x.at(1), 0, l.at(1), 6),
                     Montant, normal, droite)
        ->setBorders(TReportElement::AllBorders);
    detail->addField(QStringLiteral("QRDBTexteffectif"), QStringLiteral("effectif"), QRectF(x.at(2), 0, l.at(2), 6), Entier,
                     normal, droite)
        ->setBorders(TReportElement::AllBorders);

    // The grand total starts at 3 mm; the note below it starts at 10.5 mm, and the band height
    // ends 1 mm under the note.
    TReportBand *summary = report.addBand(TBandKind::Summary, 10, QStringLiteral("SummaryBand"));
    summary->addLabel(QStringLiteral("QRLabelTotal"), QStringLiteral("Total des Versement :"), QRectF(0, 3, l.at(0), 6),
                      bold, droite);
    sommes(summary, QStringLiteral("QRExprTotal"), 3);
    summary->setHeight(noteTotal(summary,
                                 QStringLiteral("Versé : part des reçus de la période versée sur les frais choisis, sans "
                                                "les autres recettes."),
                                 10.5, w)
                       + 1);
    finir(report, w);
    report.setData(rows);
    return report.build();
}

// ---- Payment statement of one student ------------------------------------------

TEleveJournal eleveDuJournal(const QString &matricule)
{
    // The LEFT JOIN finds a student without class too; then the class text holds only " -- "
    // between empty parts. The matricule is trimmed before binding.
    QSqlQuery q = dm().execYear(QStringLiteral("SELECT E.mat, P.nom, P.pnom, C.code, C.lib FROM eleve E "
                                               "INNER JOIN personne P ON P.mat = E.mat "
                                               "LEFT JOIN classe C ON C.code = E.idclasse WHERE E.mat = :mat"),
                                {{QStringLiteral("mat"), matricule.trimmed()}});
    // No row means the matricule is unknown; the journal cannot be built.
    if (!q.next())
        throw TAppException(QStringLiteral("Cet élève n'existe plus."));
    TEleveJournal e;
    e.mat = q.value(0).toString();
    // Trimmed, so a missing first name leaves no trailing space.
    e.nom = (q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString()).trimmed();
    e.classe = q.value(3).toString() + QStringLiteral(" -- ") + q.value(4).toString();
    return e;
}

TReportData donneesVersementsEleve(const QString &matricule)
{
    // Only valid receipts ("V"), each with its whole amount, in the order they were recorded.
    QSqlQuery q = dm().execYear(QStringLiteral("SELECT R.numero, R.login_utilisateur, R.montant_du_versement AS montant, "
                                               "R.date FROM recu R WHERE R.etat = :etat AND R.mat_eleve = :mat "
                                               "ORDER BY R.date ASC, R.heure ASC, R.compteur ASC, R.numero ASC"),
                                {{QStringLiteral("etat"), QStringLiteral("V")}, {QStringLiteral("mat"), matricule.trimmed()}});
    return TReportData::fromQuery(q);
}

TReportDocument documentVersementsEleve(const TReportData &rows, const QString &titre)
{
    TReport report(QStringLiteral("TFormImprimeListeVersementEleve"));
    pageA4(report);
    const double w = report.contentWidth();
    bandeTitre(report, titre, w);
    const QList<Colonne> cols = {
        {QStringLiteral("Numero"), QStringLiteral("N°"), 12},
        {QStringLiteral("numero"), QStringLiteral("N° Reçu"), 0},
        {QStringLiteral("montant"), QStringLiteral("Montant"), 40},
        {QStringLiteral("date"), QStringLiteral("Date"), 30},
        {QStringLiteral("login_utilisateur"), QStringLiteral("Utilisateur"), 45},
    };
    QList<double> x, l;
    placer(cols, w, x, l);
    entetes(report, cols, x, l);
    TReportBand *detail = report.addBand(TBandKind::Detail, 6, QStringLiteral("DetailBand"));
    const QFont normal = reportFont(9);
    const Qt::Alignment droite = Qt::AlignRight | Qt::AlignVCenter;
    // The mask and the total share this decimal choice, so the detail lines visibly add up to the
    // total.
    const int decimales = decimalesDe(rows, QStringLiteral("montant"));
    for (int i = 0; i < cols.size(); ++i) {
        const QString col = cols.at(i).nom;
        const QRectF r(x.at(i), 0, l.at(i), 6);
        const QString name = QStringLiteral("QRDBText") + col;
        TReportElement *e = nullptr;
        if (i == 0)
            e = detail->addExpression(name, [](const TReportContext &c) { return QVariant(c.recordNo); }, r, {}, normal,
                                      droite);
        else if (col == QLatin1String("montant"))
            e = detail->addField(name, col, r, masque(decimales), normal, droite);
        else
            e = detail->addField(name, col, r, {}, normal);
        e->setBorders(TReportElement::AllBorders);
    }
    const double total = totalDesLignes(rows);
    TReportBand *summary = report.addBand(TBandKind::Summary, 20, QStringLiteral("SummaryBand"));
    // The amount in words is always French here, whatever the school's language.
    double y = ligneTotal(summary, QStringLiteral("QRLabelMontantTotal"),
                          QStringLiteral("Montant total des versements : ") + francsCfa(total, decimales),
                          montantEnLettres(total), 3, w);
    y = noteTotal(summary, QStringLiteral("Ce total compte les reçus valides de l'élève."), y, w);
    // The band height follows the note, as in the other journals.
    summary->setHeight(y + 2);
    finir(report, w);
    report.setData(rows);
    return report.build();
}

} // namespace journalvers

/*
 * Builds the bilingual school header that printed documents share, fills it from the database, and
 * adds a standard page footer. addStandardHeader lays out the header labels and an empty logo on a
 * band under the header:: names. initReportHeader and the two initDocumentHeader overloads later
 * look those same names up and fill them: the first from the configuration row and the year's
 * parameters, the second mostly from parameters. Fields a report does not have are looked up as
 * null and skipped. Both fillers catch TAppException and show it through notices instead of
 * stopping the report.
 */
#include "reports/ReportHeader.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Notices.h"
#include "reports/Report.h"
#include "core/UnitParametre.h"

#include <QSqlQuery>

double addStandardHeader(TReportBand *band, double widthMm, double topMm)
{
    // Two text columns share what the logo and a 4 mm gap leave. For example, widthMm 190 gives
    // colW (190 - 26 - 4) / 2 = 80 and an English column starting at xEn = 110, with the logo
    // centred from 82 to 108 mm.
    const double logoW = 26;
    const double colW = (widthMm - logoW - 4) / 2;
    const double lineH = 4;
    const double xEn = widthMm - colW;
    struct Line {
        QString fr, en, textFr, textEn;
        QFont font;
    };
    // Seven lines, each a French and an English element printed side by side. The three title
    // lines carry default texts; the rest start empty and are filled later by initReportHeader or
    // initDocumentHeader.
    const QList<Line> lines = {
        {header::Titre1FR, header::Titre1EN, QStringLiteral("REPUBLIQUE DU CAMEROUN"), QStringLiteral("REPUBLIC OF CAMEROON"), reportFont(8, true)},
        {header::Titre2FR, header::Titre2EN, QStringLiteral("Paix-Travail-Patrie"), QStringLiteral("Peace-Work-Fatherland"), reportFont(7, false, true)},
        {header::Titre3FR, header::Titre3EN, QStringLiteral("MINISTERE DES ENSEIGNEMENTS SECONDAIRES"), QStringLiteral("MINISTRY OF SECONDARY EDUCATION"), reportFont(7, true)},
        {header::NomFr, header::NomEn, {}, {}, reportFont(8, true)},
        {header::DeviseFr, header::DeviseEn, {}, {}, reportFont(7, false, true)},
        {header::AdresseFr, header::AdresseEn, {}, {}, reportFont(7)},
        {header::AnneeFr, header::AnneeEn, {}, {}, reportFont(7, true)},
    };
    // y moves down 4 mm per line, so seven lines end 28 mm below topMm, and that bottom is what
    // the function returns.
    double y = topMm;
    for (const Line &l : lines) {
        band->addLabel(l.fr, l.textFr, QRectF(0, y, colW, lineH), l.font, Qt::AlignCenter);
        band->addLabel(l.en, l.textEn, QRectF(xEn, y, colW, lineH), l.font, Qt::AlignCenter);
        y += lineH;
    }
    // The logo is added after the loop because its height comes from the final y: it spans the
    // header less 1 mm at top and bottom (26 mm for seven lines). It starts with a null image
    // until a filler sets one.
    band->addImage(header::Logo, QImage(), QRectF((widthMm - logoW) / 2, topMm + 1, logoW, y - topMm - 2));
    return y;
}

void setReportLabelCaption(TReport &report, const QString &fieldName, const QString &text)
{
    // The try covers both the lookup and setText. A TAppException from either is shown as an
    // operation error and the caller carries on.
    try {
        if (TReportElement *e = report.findElement(fieldName))
            e->setText(text);
    } catch (const TAppException &e) {
        notices::tell(notices::Kind::OperationError, e.message());
    }
}

// Empty bytes give a null image rather than being decoded; bytes QImage cannot decode also end up
// null. Nothing is caught here, so exceptions reach the caller.
static void setImage(TReport &report, const QString &name, const QByteArray &bytes)
{
    if (TReportElement *e = report.findElement(name))
        e->setImage(bytes.isEmpty() ? QImage() : QImage::fromData(bytes));
}

void initHeaderTitles(TReport &report, const QString &annee)
{
    // Each entry pairs a header element with its parameter name and the default passed to
    // TParametre::GetParamValueText. The defaults match the texts addStandardHeader starts with.
    const QList<std::pair<QString, std::pair<QString, QString>>> titles = {
        {header::Titre1FR, {QStringLiteral("VELTOR_HEADER_TILTE_1_FR"), QStringLiteral("REPUBLIQUE DU CAMEROUN")}},
        {header::Titre2FR, {QStringLiteral("VELTOR_HEADER_TILTE_2_FR"), QStringLiteral("Paix-Travail-Patrie")}},
        {header::Titre3FR, {QStringLiteral("VELTOR_HEADER_TILTE_3_FR"), QStringLiteral("MINISTERE DES ENSEIGNEMENTS SECONDAIRES")}},
        {header::Titre1EN, {QStringLiteral("VELTOR_HEADER_TILTE_1_EN"), QStringLiteral("REPUBLIC OF CAMEROON")}},
        {header::Titre2EN, {QStringLiteral("VELTOR_HEADER_TILTE_2_EN"), QStringLiteral("Peace-Work-Fatherland")}},
        {header::Titre3EN, {QStringLiteral("VELTOR_HEADER_TILTE_3_EN"), QStringLiteral("MINISTRY OF SECONDARY EDUCATION")}},
    };
    // No catch here: a TAppException from reading a parameter goes to the caller, which inside
    // initReportHeader is its own catch.
    for (const auto &t : titles)
        setReportLabelCaption(report, t.first, TParametre::GetParamValueText(annee, t.second.first, t.second.second));
}

void initReportHeader(TReport &report, const QString &annee)
{
    // The school-year lines print whatever happens below.
    setReportLabelCaption(report, header::AnneeFr, QStringLiteral("Année scolaire: ") + annee);
    setReportLabelCaption(report, header::AnneeEn, QStringLiteral("Academic year: ") + annee);
    // The school-year lines were set before this block, so they survive a failure. Once anything
    // in the block throws, the later steps are skipped and the remaining fields keep whatever they
    // held.
    try {
        initHeaderTitles(report, annee);
        // Only the first row of configuration is used.
        QSqlQuery q = dataModule().execYear(QStringLiteral(
            "SELECT logo, nom_fr, nom_en, devise_fr, devise_en, boite_postale, ville, telephone FROM configuration"));
        if (q.next()) {
            const QString bp = q.value(QStringLiteral("boite_postale")).toString();
            const QString tel = q.value(QStringLiteral("telephone")).toString();
            const QString ville = q.value(QStringLiteral("ville")).toString();
            setReportLabelCaption(report, header::NomFr, q.value(QStringLiteral("nom_fr")).toString());
            setReportLabelCaption(report, header::NomEn, q.value(QStringLiteral("nom_en")).toString());
            setReportLabelCaption(report, header::DeviseFr, q.value(QStringLiteral("devise_fr")).toString());
            setReportLabelCaption(report, header::DeviseEn, q.value(QStringLiteral("devise_en")).toString());
            // For example, bp "12", tel "34" and ville "X" give "B.P. 12 Tél. 34 X". An empty
            // column still leaves its prefix and spaces in place.
            setReportLabelCaption(report, header::AdresseFr,
                                  QStringLiteral("B.P. ") + bp + QStringLiteral(" Tél. ") + tel + QLatin1Char(' ') + ville);
            setReportLabelCaption(report, header::AdresseEn,
                                  QStringLiteral("PO Box ") + bp + QStringLiteral(" Phone ") + tel + QLatin1Char(' ') + ville);
            // A NULL logo column becomes empty bytes, which setImage turns into a null image.
            const QVariant logo = q.value(QStringLiteral("logo"));
            setImage(report, header::Logo, logo.isNull() ? QByteArray() : logo.toByteArray());
        } else {
            // Without a configuration row the identity lines are blanked and the logo cleared, so
            // they print empty rather than keeping earlier texts.
            for (const QString &f : {header::NomFr, header::NomEn, header::DeviseFr, header::DeviseEn,
                                     header::AdresseFr, header::AdresseEn})
                setReportLabelCaption(report, f, QString());
            setImage(report, header::Logo, {});
        }
    } catch (const TAppException &e) {
        notices::tell(notices::Kind::OperationError, e.message());
    }
}

// Unlike initReportHeader, the English address prefix written here is "P.O. Box" rather than "PO
// Box".
void initDocumentHeader(bool logoOption, TReportElement *logo, TReportElement *nomFr, const QString &annee,
                        TReportElement *anneeEn, TReportElement *anneeFr, TReportElement *adresseEn,
                        TReportElement *adresseFr, TReportElement *deviseEn, TReportElement *deviseFr,
                        TReportElement *nomEn)
{
    if (anneeFr)
        anneeFr->setText(QStringLiteral("Année scolaire: ") + annee);
    if (anneeEn)
        anneeEn->setText(QStringLiteral("Academic year: ") + annee);
    try {
        if (nomFr) {
            // Only the French name comes from configuration. A missing row leaves the element
            // unchanged here, whereas initReportHeader blanks it.
            QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT nom_fr FROM configuration"));
            if (q.next())
                nomFr->setText(q.value(0).toString());
        }
        // Reads a text parameter of the year with an empty default.
        const auto param = [&annee](const char *name) {
            return TParametre::GetParamValueText(annee, QString::fromLatin1(name), QString());
        };
        if (nomEn)
            nomEn->setText(param("VELTOR_SCHOOL_NAME_EN"));
        if (deviseFr)
            deviseFr->setText(param("VELTOR_SCHOOL_DEVISE_FR"));
        if (deviseEn)
            deviseEn->setText(param("VELTOR_SCHOOL_DEVISE_EN"));
        // The three address parameters are read only when at least one address element exists.
        if (adresseFr || adresseEn) {
            const QString bp = param("VELTOR_SCHOOL_POBOX");
            const QString tel = param("VELTOR_SCHOOL_PHONE_NUMBER");
            const QString ville = param("VELTOR_SCHOOL_CITY");
            if (adresseFr)
                adresseFr->setText(QStringLiteral("B.P. ") + bp + QStringLiteral(" Tél. ") + tel + QLatin1Char(' ') + ville);
            if (adresseEn)
                adresseEn->setText(QStringLiteral("P.O. Box ") + bp + QStringLiteral(" Phone ") + tel + QLatin1Char(' ') + ville);
        }
        if (logo) {
            // The logo is hidden only when logoOption is on and the parameter reads exactly "0".
            // Any other value shows the logo from the blob parameter.
            if (logoOption && param("REPORT_DISPLAY_LOGO_ON_REPORT") == QLatin1String("0")) {
                logo->setVisible(false);
            } else {
                const QByteArray bytes =
                    TParametre::GetParamValueBlob(annee, QStringLiteral("VELTOR_LOGO_ETABLISSEMENT"), QByteArray());
                // Visibility is set in both branches, so the result does not depend on the
                // element's earlier state.
                logo->setVisible(true);
                logo->setImage(bytes.isEmpty() ? QImage() : QImage::fromData(bytes));
            }
        }
    } catch (const TAppException &e) {
        notices::tell(notices::Kind::OperationError, e.message());
    }
}

void initDocumentHeader(TReport &report, const QString &annee, bool logoOption)
{
    // findElement gives null for names the report lacks, and the parameter form skips those.
    initDocumentHeader(logoOption, report.findElement(header::Logo), report.findElement(header::NomFr), annee,
                       report.findElement(header::AnneeEn), report.findElement(header::AnneeFr),
                       report.findElement(header::AdresseEn), report.findElement(header::AdresseFr),
                       report.findElement(header::DeviseEn), report.findElement(header::DeviseFr),
                       report.findElement(header::NomEn));
}

void setNumberMask(TReport &report, const QString &fieldName)
{
    TReportElement *e = report.findElement(fieldName);
    // Only Field and Expression elements get the mask; other kinds and missing names are left
    // unchanged.
    if (e && (e->kind() == TElementKind::Field || e->kind() == TElementKind::Expression))
        e->setMask(QStringLiteral("#,##0"));
}

void addStandardPageFooter(TReport &report, double w)
{
    // A 10 mm footer band: a rule at 1 mm, then two 6 mm-high labels splitting w in half.
    TReportBand *footer = report.addBand(TBandKind::PageFooter, 10, QStringLiteral("PageFooterBand"));
    footer->addLine(QStringLiteral("QRShapeLigne"), QPointF(0, 1), QPointF(w, 1));
    // The date and time are read once, when the footer is built, so every page shows the same
    // value.
    footer->addLabel(QStringLiteral("QRLabelImprimeLe"),
                     QStringLiteral("Imprimé le ") + getServerDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                     QRectF(0, 2, w / 2, 6), reportFont(8));
    // [PAGE] and [PAGES] are kept as literal placeholders in the label text.
    footer->addLabel(QStringLiteral("QRLabelPage"), QStringLiteral("Page [PAGE]/[PAGES]"), QRectF(w / 2, 2, w / 2, 6),
                     reportFont(8), Qt::AlignRight | Qt::AlignVCenter);
}

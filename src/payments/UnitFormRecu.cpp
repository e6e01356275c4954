/*
 * Loads one payment receipt with its per-fee lines from the year database and lays it out as an A5
 * landscape report, in French or English according to the student's class language.
 * TDonneesRecu::charger gathers the receipt header, the student, the fee lines, the title and the
 * display settings; TFormRecu::ImprimeRecu stores that data in m_donnees and the built report in
 * m_document. documentA4 repeats m_document and surA4 places receipts two per A4 page, so
 * ImprimeRecu must have succeeded before documentA4 yields a receipt. The invalid-number error
 * passes through unchanged, while every other caught error is rewrapped with operationErrorText.
 */
#include "payments/UnitFormRecu.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Formats.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/UnitParametre.h"
#include "payments/UnitMontantEnLettres.h"
#include "payments/UnitRecu.h"
#include "reports/Report.h"
#include "reports/ReportHeader.h"
#include "security/UnitUtilisateur.h"

#include <QSqlQuery>

namespace {

// Used both to raise the error and, in ImprimeRecu, to recognise it by exact text, so the
// comparison follows any edit here.
const QString kInvalide = QStringLiteral("Une erreur est survenue : Numéro de reçu invalide.");

// True only when the parameter text for the session year is exactly "1"; any other text, such as
// "true" or " 1", counts as off. The default is handed to TParametre::GetParamValueText.
bool parametreActif(const QString &nom, const QString &defaut)
{
    return TParametre::GetParamValueText(session().Annee, nom, defaut) == QLatin1String("1");
}

// "30 000", or "30 000,50" when there are centimes: a receipt never rounds
// away part of an amount.
QString chiffres(double v) { return money::format(v, money::toCentimes(v) % 100 != 0 ? 2 : 0); }
// Example: 30000 gives "30 000  F CFA", with two spaces before the currency.
QString enFrancs(double v) { return chiffres(v) + QStringLiteral("  F CFA"); }

// The labels of both languages, picked once.
struct TTextes {
    // textes() fills these fields by position in brace initialisation, so a new label must be
    // inserted at the same place in both returned lists.
    QString nom, sexe, classe, neLe, a, matricule;
    QString frais, montant, dejaVerse, versement, reduction, reste;
    QString net, reductionTotal, dejaPaye, montantVersement, solde, date, heure, effectuePar;
    QString detailSolde, message, imprimeLe;
};

TTextes textes(bool anglais)
{
    // English only when asked; every other case gets the French labels.
    if (anglais)
        return {QStringLiteral("Name :"),        QStringLiteral("Gender :"),
                QStringLiteral("Class :"),       QStringLiteral("Born on :"),
                QStringLiteral("At :"),          QStringLiteral("Registration N° :"),
                QStringLiteral("Fees"),          QStringLiteral("Amount"),
                QStringLiteral("Advance"),       QStringLiteral("Payment"),
                QStringLiteral("Discount"),      QStringLiteral("Balance"),
                QStringLiteral("Net to pay :"),  QStringLiteral("Discount :"),
                QStringLiteral("Advance :"),     QStringLiteral("Amount of payment :"),
                QStringLiteral("Balance :"),     QStringLiteral("Date of payment :"),
                QStringLiteral("Time of payment :"), QStringLiteral("Done by :"),
                QStringLiteral("Balance details: "), QStringLiteral("Remark: "),
                QStringLiteral("Print on ")};
    return {QStringLiteral("Nom(s) :"),      QStringLiteral("Sexe :"),
            QStringLiteral("Classe :"),      QStringLiteral("Né(e) le :"),
            QStringLiteral("A :"),           QStringLiteral("Matricule :"),
            QStringLiteral("Frais"),         QStringLiteral("Montant"),
            QStringLiteral("Déjà versé"),    QStringLiteral("Versement"),
            QStringLiteral("Réduction"),     QStringLiteral("Reste"),
            QStringLiteral("Net à payer :"), QStringLiteral("Réduction :"),
            QStringLiteral("Déjà payé :"),   QStringLiteral("Montant du versement :"),
            QStringLiteral("Solde :"),       QStringLiteral("Date d'encaissement :"),
            QStringLiteral("Heure d'encaissement :"), QStringLiteral("Effectué par :"),
            QStringLiteral("Détails solde : "), QStringLiteral("NB : "),
            QStringLiteral("Imprimé le ")};
}

} // namespace

// Net to pay minus reduction, minus the amount already paid, minus this payment. Example: 100 000
// - 10 000 - 40 000 - 30 000 leaves 20 000.
double TDonneesRecu::solde() const
{
    return money::sub(money::sub(money::sub(netAPayer, reduction), dejaVerse), montant);
}

TDonneesRecu TDonneesRecu::charger(const QString &numeroRecu)
{
    TALDataModule &dm = dataModule();
    TDonneesRecu d;
    // A blank or whitespace-only number is refused before any query, with the same message as an
    // unknown number.
    if (numeroRecu.trimmed().isEmpty())
        throw TAppException(kInvalide);
    // The student and person joins are inner, so a receipt without both rows reads as invalid.
    // Class, language and bank are left joins; when they match nothing their columns are null and
    // toString gives an empty string.
    QSqlQuery q = dm.execYear(
        QStringLiteral("SELECT R.numero, R.date, R.heure, R.montant_du_versement, R.login_utilisateur, R.etat, "
                       "R.reduction, R.net_a_payer, R.montant_deja_verse, R.numero_quitancier, "
                       "E.mat, E.sexe, E.dnais, E.lnais, P.nom, P.pnom, C.code, C.lib, L.code AS code_langue, "
                       "B.nom AS nom_banque, B.numero_compte "
                       "FROM recu R "
                       "INNER JOIN eleve E ON E.mat = R.mat_eleve "
                       "INNER JOIN personne P ON P.mat = E.mat "
                       "LEFT JOIN classe C ON C.code = E.idclasse "
                       "LEFT JOIN langue L ON L.id = C.id_langue "
                       "LEFT JOIN banque B ON B.id = R.id_banque "
                       "WHERE R.numero = :numero"),
        {{QStringLiteral("numero"), numeroRecu}});
    // Only the first returned row is read.
    if (!q.next())
        throw TAppException(kInvalide);
    d.numero = q.value(0).toString();
    d.date = q.value(1).toDate();
    // Cut to hours and minutes; a null time yields an empty string.
    d.heure = q.value(2).toTime().toString(QStringLiteral("hh:mm"));
    d.montant = q.value(3).toDouble();
    d.login = q.value(4).toString();
    d.etat = q.value(5).toString();
    d.reduction = q.value(6).toDouble();
    d.netAPayer = q.value(7).toDouble();
    d.dejaVerse = q.value(8).toDouble();
    d.numeroQuitancier = q.value(9).toString();
    d.matricule = q.value(10).toString();
    d.sexe = q.value(11).isNull() ? QString() : q.value(11).toString();
    d.dateNaissance = q.value(12).toDate();
    d.lieuNaissance = q.value(13).toString();
    d.nom = q.value(14).toString();
    d.prenom = q.value(15).toString();
    d.codeClasse = q.value(16).toString();
    d.libClasse = q.value(17).toString();
    // English only when the class's language code, trimmed, equals "EN" in any case; no class or
    // no language gives French.
    d.anglais = q.value(18).toString().trimmed().compare(QLatin1String("EN"), Qt::CaseInsensitive) == 0;
    d.nomBanque = q.value(19).toString();
    d.numeroCompte = q.value(20).toString();
    d.nomUtilisateur = TCUtilisateur::getUserName(d.login);

    // The title comes from the lowest-id row of parametre_etat; null or blank falls back to the
    // per-language default.
    const QVariant titre = dm.scalarYear(QStringLiteral("SELECT titre_recu FROM parametre_etat ORDER BY id LIMIT 1"));
    d.titre = titre.isNull() ? QString() : titre.toString().trimmed();
    if (d.titre.isEmpty())
        d.titre = d.anglais ? QStringLiteral("SCHOOL FEES RECEIPT") : QStringLiteral("RECU DE VERSEMENT");

    // Ordered by fee priority, then label, then line id, which fixes the row order of the printed
    // table.
    QSqlQuery l = dm.execYear(QStringLiteral("SELECT F.id, F.libelle, F.montant, RF.reduction, RF.montant_du_versement "
                                             "FROM recu_frais RF "
                                             "INNER JOIN frais_niveau FN ON FN.id = RF.id_frais_niveau "
                                             "INNER JOIN frais F ON F.id = FN.id_frais "
                                             "WHERE RF.numero_recu = :numero "
                                             "ORDER BY F.priorite ASC, F.libelle ASC, RF.id ASC"),
                              {{QStringLiteral("numero"), numeroRecu}});
    while (l.next()) {
        Ligne ligne;
        ligne.idFrais = l.value(0).toInt();
        ligne.libelle = l.value(1).toString();
        ligne.montantFrais = l.value(2).toDouble();
        ligne.reduction = l.value(3).toDouble();
        ligne.versement = l.value(4).toDouble();
        d.lignes << ligne;
    }
    // As of printing time: a duplicate printed later counts later payments.
    for (Ligne &ligne : d.lignes) {
        ligne.dejaVerse = getTotalDejaVerseFrais(d.matricule, ligne.idFrais, d.numero);
        // Example: fee 50 000, reduction 5 000, this payment 20 000, already paid 10 000 leaves 15
        // 000.
        ligne.reste = money::sub(money::sub(money::sub(ligne.montantFrais, ligne.reduction), ligne.versement),
                                 ligne.dejaVerse);
    }

    // Details and reductions pass "1" as default while the message and balance detail pass "0".
    d.afficherDetails = parametreActif(QStringLiteral("TUITIONIX_DISPLAY_DETAILS_ON_RECEIPT"), QStringLiteral("1"));
    d.afficherReduction = parametreActif(QStringLiteral("TUITIONIX_DISPLAY_REDUCTION_ON_RECEIPT"), QStringLiteral("1"));
    d.afficherMessage = parametreActif(QStringLiteral("TUITIONIX_DISPLAY_MESSAGE_ON_RECEIPT"), QStringLiteral("0"));
    d.afficherDetailSolde =
        parametreActif(QStringLiteral("TUITIONIX_DISPLAY_DETAIL_BALANCE_PAYEMENT_ON_RECEIPT"), QStringLiteral("0"));
    // The message key follows the receipt's language and is read only when enabled; trimming makes
    // a whitespace-only message empty, which construire then skips.
    if (d.afficherMessage)
        d.messageParents = TParametre::GetParamValueText(session().Annee,
                                                         d.anglais ? QStringLiteral("TUITIONIX_RECEIPT_PARENT_MESSAGE_EN")
                                                                   : QStringLiteral("TUITIONIX_RECEIPT_PARENT_MESSAGE_FR"),
                                                         QString())
                               .trimmed();
    if (d.afficherDetailSolde)
        d.detailSolde = getDetailSoldeEleve(d.matricule, session().Login);
    return d;
}

void TFormRecu::ImprimeRecu(const QString &numeroRecu, bool duplicata)
{
    // If charger throws, both members keep their old values; if construire throws, m_donnees
    // already holds the new receipt while m_document keeps the previous one.
    try {
        m_donnees = TDonneesRecu::charger(numeroRecu);
        m_document = construire(m_donnees, duplicata, m_motifsReduction);
    } catch (const TAppException &e) {
        // The invalid-number message is rethrown as is; other application messages are wrapped by
        // operationErrorText.
        if (e.message() == kInvalide)
            throw;
        throw TAppException(operationErrorText(e.message()));
    } catch (const std::exception &e) {
        throw TAppException(operationErrorText(QString::fromUtf8(e.what())));
    }
}

TReportDocument TFormRecu::documentA4(int exemplaires) const
{
    QList<TReportDocument> copies;
    // At least one copy: 0 or -3 gives one, 3 gives three copies of the same receipt.
    for (int i = 0; i < qMax(1, exemplaires); ++i)
        copies << m_document;
    return surA4(copies);
}

TReportDocument TFormRecu::surA4(const QList<TReportDocument> &recus)
{
    TReportDocument tout;
    // Receipts are appended in list order before twoPerA4 pairs them.
    for (const TReportDocument &r : recus)
        tout.append(r);
    return TReportDocument::twoPerA4(tout);
}

TReportDocument TFormRecu::construire(const TDonneesRecu &d, bool duplicata, const QString &motifsReduction)
{
    // Labels, the details flag and the reduction flag all come from the loaded data, so the same
    // receipt always renders the same layout.
    const TTextes t = textes(d.anglais);
    const bool details = d.afficherDetails;
    const bool reduction = d.afficherReduction;

    TReport report(QStringLiteral("Recu"));
    report.setPageSize(QPageSize::A5);
    report.setOrientation(QPageLayout::Landscape);
    report.setMargins(QMarginsF(6, 5, 6, 5));
    const double w = report.contentWidth();
    const QFont petit = reportFont(7);
    const QFont normal = reportFont(8);
    const QFont gras = reportFont(8, true);

    // Header: the school in both languages, logo between them.
    TReportBand *titre = report.addBand(TBandKind::Title, 40, QStringLiteral("TitleBand"));
    const double logoW = 28;
    // Two equal text columns share the width left beside the logo, minus a gap of 4. Example: for
    // a width of 198, colW is 83, the English column starts at 115 and the logo sits at 85.
    const double colW = (w - logoW - 4) / 2;
    const double xEn = w - colW;
    const struct {
        QString fr, en;
        QFont font;
    } entete[] = {{header::NomFr, header::NomEn, reportFont(9, true)},
                  {header::DeviseFr, header::DeviseEn, reportFont(7, false, true)},
                  {header::AdresseFr, header::AdresseEn, petit},
                  {header::AnneeFr, header::AnneeEn, reportFont(7, true)}};
    // Four header rows of height 4 end at y = 16, and the logo is stretched over exactly those
    // rows.
    double y = 0;
    for (const auto &l : entete) {
        titre->addLabel(l.fr, {}, QRectF(0, y, colW, 4), l.font, Qt::AlignCenter);
        titre->addLabel(l.en, {}, QRectF(xEn, y, colW, 4), l.font, Qt::AlignCenter);
        y += 4;
    }
    titre->addImage(header::Logo, QImage(), QRectF((w - logoW) / 2, 0, logoW, y));
    y += 1;

    titre->addLabel(QStringLiteral("QRLabelTitreRecu"), d.titre + QStringLiteral(" N° ") + d.numero,
                    QRectF(0, y, w - 48, 7), reportFont(11, true), Qt::AlignCenter);
    // An original shows no mark; a reprint shows "Annulé" when the receipt state is "A", otherwise
    // "Duplicata".
    const QString marque = !duplicata ? QString()
                           : d.etat == QLatin1String("A") ? QStringLiteral("Annulé")
                                                          : QStringLiteral("Duplicata");
    titre->addLabel(QStringLiteral("QRLabelDuplicata"), marque, QRectF(w - 44, y, 44, 7), reportFont(10, true),
                    Qt::AlignCenter);
    // The frame shares the mark's rectangle and is hidden whenever the mark is empty.
    titre->addFrame(QStringLiteral("QRShapeDuplicata"), QRectF(w - 44, y, 44, 7), 0.4)->setVisible(!marque.isEmpty());
    y += 8.5;

    // The student.
    const double ligneH = 4.5;
    // The label is drawn in the normal font and its value in bold right after it, both on one row
    // of ligneH.
    const auto champ = [&](const QString &nom, const QString &libelle, const QString &valeur, double x, double wl,
                           double wv, double yy) {
        titre->addLabel(QStringLiteral("QRLabel") + nom, libelle, QRectF(x, yy, wl, ligneH), normal);
        titre->addLabel(QStringLiteral("QRDBText") + nom, valeur, QRectF(x + wl, yy, wv, ligneH), gras);
    };
    // The right column starts at 126; left values stop at 22 + 102 = 124, leaving a gap of 2.
    const double xDroite = 126;
    champ(QStringLiteral("Nom"), t.nom, (d.nom + QLatin1Char(' ') + d.prenom).toUpper(), 0, 22, xDroite - 24, y);
    champ(QStringLiteral("Matricule"), t.matricule, d.matricule, xDroite, 28, w - xDroite - 28, y);
    y += ligneH;
    champ(QStringLiteral("Classe"), t.classe, d.codeClasse + QStringLiteral(" -- ") + d.libClasse, 0, 22,
          xDroite - 24, y);
    champ(QStringLiteral("Sexe"), t.sexe, d.sexe, xDroite, 28, w - xDroite - 28, y);
    y += ligneH;
    champ(QStringLiteral("DateNaissance"), t.neLe, d.dateNaissance.isValid() ? fmt::shortDate(d.dateNaissance) : QString(),
          0, 22, 30, y);
    // The birth place starts at 56, after the date value that ends at 22 + 30 = 52.
    champ(QStringLiteral("LieuNaissance"), t.a, d.lieuNaissance, 56, 10, xDroite - 68, y);
    y += ligneH + 1.5;
    // Replaces the initial height of 40 with the height actually laid out.
    titre->setHeight(y);

    // Per-fee lines; without the reduction column its width goes half to the
    // fee label and half to the payment.
    struct Colonne {
        QString nom, titre, champ;
        double largeur;
        Qt::Alignment align;
    };
    const double large = 28;
    // With the reduction column the five figure columns take 5 × 28 = 140 and the label takes w -
    // 140. Without it the label takes w - 126 and Versement 42, so the four figure columns (28 +
    // 28 + 42 + 28 = 126) still fill w exactly.
    QList<Colonne> colonnes{
        {QStringLiteral("Frais"), t.frais, QStringLiteral("libelle"), w - 5 * large + (reduction ? 0 : large / 2),
         Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Montant"), t.montant, QStringLiteral("montant"), large, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("DejaVerse"), t.dejaVerse, QStringLiteral("deja_verse"), large, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Versement"), t.versement, QStringLiteral("versement"), large + (reduction ? 0 : large / 2),
         Qt::AlignRight | Qt::AlignVCenter},
    };
    if (reduction)
        colonnes << Colonne{QStringLiteral("Reduction"), t.reduction, QStringLiteral("reduction"), large,
                            Qt::AlignRight | Qt::AlignVCenter};
    colonnes << Colonne{QStringLiteral("Reste"), t.reste, QStringLiteral("reste"), large,
                        Qt::AlignRight | Qt::AlignVCenter};

    // The reduction column is always filled, even when no printed column reads it; the names here
    // must match each Colonne's champ.
    TReportData data(QStringList{QStringLiteral("libelle"), QStringLiteral("montant"), QStringLiteral("deja_verse"),
                                 QStringLiteral("versement"), QStringLiteral("reduction"), QStringLiteral("reste")});
    for (const TDonneesRecu::Ligne &l : d.lignes)
        data.addRow({{QStringLiteral("libelle"), l.libelle},
                     {QStringLiteral("montant"), money::format(l.montantFrais, 2) + QStringLiteral(" F CFA")},
                     {QStringLiteral("deja_verse"), enFrancs(l.dejaVerse)},
                     {QStringLiteral("versement"), enFrancs(l.versement)},
                     {QStringLiteral("reduction"), enFrancs(l.reduction)},
                     {QStringLiteral("reste"), enFrancs(l.reste)}});
    // Without details no header or detail band is added and no data is attached, so only the
    // summary and footer print.
    if (details) {
        TReportBand *entetes = report.addBand(TBandKind::ColumnHeader, 5.5, QStringLiteral("ColumnHeaderBand"));
        TReportBand *detail = report.addBand(TBandKind::Detail, 5, QStringLiteral("DetailBand"));
        double x = 0;
        for (const Colonne &c : colonnes) {
            entetes->addLabel(QStringLiteral("QRLabel") + c.nom, c.titre, QRectF(x, 0, c.largeur, 5.5), gras,
                              Qt::AlignCenter)
                ->setBorders(TReportElement::AllBorders);
            // Each detail field reads its value from the data column named by champ, and its width
            // matches the header cell above it.
            detail->addField(QStringLiteral("QRDBText") + c.nom, c.champ, QRectF(x, 0, c.largeur, 5), {}, normal, c.align)
                ->setBorders(TReportElement::AllBorders);
            x += c.largeur;
        }
        report.setData(data);
    }

    // Totals, the amount in figures and in words, who and when.
    TReportBand *resume = report.addBand(TBandKind::Summary, 40, QStringLiteral("SummaryBand"));
    // Labels occupy 0 to 36, figures 36 to 70, and the right side from 74 holds the reduction
    // reasons and the amount in words.
    const double xVal = 36, wVal = 34, xDroit = 74, wDroit = w - 74;
    double ry = 1.5;
    // Without details the labels and the reasons stay; only the figures of
    // the totals are left blank.
    const auto ligneMontant = [&](const QString &nom, const QString &libelle, double valeur, bool figure = true) {
        resume->addLabel(QStringLiteral("QRLabel") + nom, libelle, QRectF(0, ry, xVal, ligneH), normal);
        resume->addLabel(QStringLiteral("QRDBText") + nom, figure ? enFrancs(valeur) : QString(),
                         QRectF(xVal, ry, wVal, ligneH), gras, Qt::AlignRight | Qt::AlignVCenter);
        ry += ligneH;
    };
    // Second summary row, level with the reduction total when that row is shown.
    const double yMotifs = ry + ligneH;
    ligneMontant(QStringLiteral("NetAPayer"), t.net, d.netAPayer, details);
    if (reduction) {
        ligneMontant(QStringLiteral("ReductionTotale"), t.reductionTotal, d.reduction, details);
        if (!motifsReduction.trimmed().isEmpty())
            resume->addLabel(QStringLiteral("QRLabelMotifsReduction"), QStringLiteral("--> ") + motifsReduction,
                             QRectF(xDroit, yMotifs, wDroit, ligneH), petit);
    }
    ligneMontant(QStringLiteral("DejaPaye"), t.dejaPaye, d.dejaVerse, details);
    const double yMontant = ry;
    // The payment figure prints even without details.
    ligneMontant(QStringLiteral("MontantVersement"), t.montantVersement, d.montant);
    // English words come from amountInWords, French words from montantEnLettres.
    const QString lettres = d.anglais ? amountInWords(true, d.montant) : montantEnLettres(d.montant);
    // Beside the amount, or in the place of the reasons when the reduction is not shown.
    const double yLettres = reduction ? yMontant : yMotifs;
    // At least two rows high, taller when the wrapped words need it.
    const double hLettres = qMax(2 * ligneH, reportTextHeightMm(lettres, gras, wDroit, true));
    resume->addLabel(QStringLiteral("QRLabelMontantEnLettres"), lettres, QRectF(xDroit, yLettres, wDroit, hLettres), gras)
        ->setWordWrap(true)
        .setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ligneMontant(QStringLiteral("Solde"), t.solde, d.solde(), details);
    // Continues below whichever ends lower: the balance row or the amount in words.
    ry = qMax(ry, yLettres + hLettres) + 0.5;

    // Date, time and cashier share one row at fixed positions, the cashier value taking the rest
    // of the width from 128.
    resume->addLabel(QStringLiteral("QRLabelDateEncaissement"), t.date, QRectF(0, ry, 34, ligneH), normal);
    resume->addLabel(QStringLiteral("QRDBTextDateEncaissement"), d.date.isValid() ? fmt::shortDate(d.date) : QString(),
                     QRectF(34, ry, 20, ligneH), gras);
    resume->addLabel(QStringLiteral("QRLabelHeureEncaissement"), t.heure, QRectF(56, ry, 36, ligneH), normal);
    resume->addLabel(QStringLiteral("QRDBTextHeureEncaissement"), d.heure, QRectF(92, ry, 12, ligneH), gras);
    resume->addLabel(QStringLiteral("QRLabelEffectuePar"), t.effectuePar, QRectF(106, ry, 22, ligneH), normal);
    resume->addLabel(QStringLiteral("QRDBTextEffectuePar"), d.login + QLatin1Char(' ') + d.nomUtilisateur,
                     QRectF(128, ry, w - 128, ligneH), gras);
    ry += ligneH + 0.5;

    // Each note spans the full width, wraps, and is stacked below the previous one.
    const auto note = [&](const QString &nom, const QString &texte) {
        const double h = qMax(ligneH, reportTextHeightMm(texte, petit, w, true));
        resume->addLabel(nom, texte, QRectF(0, ry, w, h), petit)->setWordWrap(true).setAlignment(Qt::AlignLeft | Qt::AlignTop);
        ry += h;
    };
    // Shown only when enabled and not empty; the detail is printed before the parents' message.
    if (d.afficherDetailSolde && !d.detailSolde.isEmpty())
        note(QStringLiteral("QRLabelDetailSolde"), t.detailSolde + d.detailSolde);
    if (d.afficherMessage && !d.messageParents.isEmpty())
        note(QStringLiteral("QRLabelMessageParents"), t.message + d.messageParents);
    // The summary band is shrunk or grown to what was laid out, plus 1.
    resume->setHeight(ry + 1);

    TReportBand *pied = report.addBand(TBandKind::PageFooter, 4.5, QStringLiteral("PageFooterBand"));
    // The print time comes from the server clock and is independent of the receipt's own date.
    pied->addLabel(QStringLiteral("QRLabelImprimeLe"),
                   t.imprimeLe + getServerDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                   QRectF(0, 0.5, w, 4), reportFont(6, false, true), Qt::AlignRight | Qt::AlignVCenter);

    initDocumentHeader(report, session().Annee, false);
    return report.build();
}

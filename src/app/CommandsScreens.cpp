// The screens each command opens. A piece of work that builds a screen adds
// its registration here (one line per command); until then the command stays
// disabled in the main window (see commands::unavailableCommands()).
#include "app/AboutU.h"
#include "core/CommandCatalogue.h"
#include "core/Fonctions.h"
#include "app/Commands.h"
#include "app/CommandsTools.h"
#include "security/AttributionDroitsU.h"
#include "security/AuthVersementU.h"
#include "journal/JournalU.h"
#include "school/UnitBanque.h"
#include "security/ListeUtilisateursU.h"
#include "security/UserFormsU.h"
#include "school/UnitExamen.h"
#include "school/UnitLangue.h"
#include "school/SchoolUi.h"
#include "school/UnitManageClasse.h"
#include "school/UnitMotifReduction.h"
#include "school/UnitNiveau.h"
#include "school/UnitSalle.h"
#include "school/UnitSection.h"
#include "school/UnitSerie.h"
#include "students/EnrolmentHooks.h"
#include "students/UnitConsultEleve.h"
#include "students/UnitEnregEleve.h"
#include "students/UnitGroupeEleve.h"
#include "students/UnitListInsc.h"
#include "students/UnitGenerationMatricule.h"
#include "fees/FraisParEleve.h"
#include "fees/FeesUi.h"
#include "fees/UnitFraisEleve.h"
#include "fees/Standing.h"
#include "fees/UnitFrais.h"
#include "fees/UnitFraisNiveau.h"
#include "payments/UnitBilanVersement.h"
#include "payments/UnitListeVersement.h"
#include "payments/UnitFormVersementParGroupe.h"
#include "payments/UnitJournalParCategorie.h"
#include "payments/UnitJournalResume.h"
#include "payments/UnitListeVersementEleve.h"
#include "payments/UnitSelectDate.h"
#include "payments/UnitVersementPension.h"
#include "expenses/UnitBilanEntreesSorties.h"
#include "expenses/UnitBilanFinancier.h"
#include "expenses/UnitCategorieCharge.h"
#include "expenses/UnitDepense.h"
#include "expenses/UnitEnregDepense.h"
#include "expenses/UnitImpressionDepense.h"
#include "expenses/UnitOtherIncomes.h"
#include "settings/UnitParametres.h"
#include "settings/ParametresEtablissementU.h"
#include "security/DoubleAuthenticationU.h"
#include "students/SelectEleveForm.h"
#include "students/StudentsUi.h"
#include "students/ListeEleves.h"
#include "students/UnitCandidatureExamen.h"
#include "students/UnitImpressionCandidats.h"
#include "students/UnitListeEleves.h"
#include "students/UnitImportEleve.h"
#include "students/UnitExportEleve.h"
#include "export/UnitGenerateDataForVeltorPhoto.h"
#include "export/UnitBackupToExcel.h"
#include "export/UnitConvertisseurImage.h"
#include "fees/UnitTransfertEleve.h"
#include "students/UnitAjouterAncienEleve.h"
#include "students/UnitRechercheDesDoublons.h"
#include "students/UnitSupprimerListeEleves.h"

void commands::registerStandardCommands()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using C = CommandId;

    // The parent is ignored: runPhotoImport checks rights, asks for the folder and reports by
    // itself.
    registerCommand(C::EleveChargerPhotos, [](QWidget *) { runPhotoImport(); });
    // A menu entry that intentionally does nothing.
    registerCommand(C::DepensesParticuliere, [](QWidget *) {});
    registerCommand(C::UtilisateurDroits, [](QWidget *parent) { TAttributionDroitsForm::open(parent); });
    // A modal dialog on the stack: exec blocks until the user closes it, and the form is destroyed
    // when the lambda returns.
    registerCommand(C::UtilisateurAutorisationsVersement, [](QWidget *parent) {
        TFormAuthVersement form(parent);
        form.exec();
    });
    // Calculator, printer setup and help come from CommandsTools; only printer setup uses the
    // parent window.
    registerCommand(C::OutilsCalculatrice, [](QWidget *) { startCalculator(); });
    registerCommand(C::OutilsConfigImpression, [](QWidget *parent) { showPrinterSetup(parent); });
    registerCommand(C::AideSommaire, [](QWidget *) { openHelpFile(); });
    // Accounts and journal.
    registerCommand(C::FichierModifierMotDePasse, [](QWidget *parent) {
        TModifPassUser dlg(parent);
        dlg.exec();
    });
    registerCommand(C::UtilisateurConsulter, [](QWidget *parent) {
        TListeUtilisateurs dlg(parent);
        dlg.exec();
    });
    // The journal window lives on the stack of this lambda, so it is destroyed as soon as Afficher
    // returns.
    registerCommand(C::AdministrationJournal, [](QWidget *parent) {
        TJournal journalWindow(parent);
        journalWindow.Afficher();
    });
    // School structure and reference data.
    registerCommand(C::FichierNiveau, [](QWidget *parent) { TFormManageNiveau::open(parent); });
    registerCommand(C::FichierClasse, [](QWidget *parent) { TFormManageClasse::open(parent); });
    registerCommand(C::EtatsListeClasses, [](QWidget *parent) { openListeClasses(parent); });
    registerCommand(C::EtatsListeNiveaux, [](QWidget *parent) { openListeNiveaux(parent); });
    registerCommand(C::FichierSalle, [](QWidget *parent) { TFormSalle::open(parent); });
    registerCommand(C::ScolariteBanques, [](QWidget *parent) { TFBanque::open(parent); });
    registerCommand(C::ParametresSeries, [](QWidget *parent) { TFormSerie::open(parent); });
    registerCommand(C::ParametresExamens, [](QWidget *parent) { TFormExamen::open(parent); });
    registerCommand(C::ParametresLangues, [](QWidget *parent) { TFormLangue::open(parent); });
    registerCommand(C::ParametresSections, [](QWidget *parent) { TFormSection::open(parent); });
    registerCommand(C::ParametresMotifsReduction, [](QWidget *parent) { TFormGestionMotifReduction::open(parent); });
    // The bank list is printed without a parent window, unlike the other lists in this group.
    registerCommand(C::EtatsListeBanques, [](QWidget *) { imprimerListeBanques(); });
    // Fees.
    registerCommand(C::ScolariteFrais, [](QWidget *parent) { TFormConsultFrais::open(parent); });
    registerCommand(C::ScolariteCategoriesFrais, [](QWidget *parent) { TFormGestionFeesCategory::open(parent); });
    registerCommand(C::ParametresFraisParNiveau, [](QWidget *parent) { TFormParametrageFraisParNiveau::open(parent); });
    registerCommand(C::EtatsListeFrais, [](QWidget *parent) { openListeFrais(parent); });
    registerCommand(C::EtatsRepartitionFrais, [](QWidget *parent) { TSelectNiv::open(parent); });
    // Students.
    // A student placed in a class owes the compulsory fees of its level.
    enrolment::setStudentPlacedHook([](const QString &matricule, const QString &codeClasse) {
        // The braces build a one-element list holding this student's matricule.
        assignCompulsoryFees({matricule}, codeClasse);
        standing::refresh(matricule);
    });
    registerCommand(C::EleveNouveau, [](QWidget *parent) { TEnregElv::open(parent); });
    registerCommand(C::EleveConsulter, [](QWidget *parent) { TConsultElv::open(parent); });
    registerCommand(C::ScolariteGroupes, [](QWidget *parent) { TFormGestionGroupeEleve::open(parent); });
    // The student picker: modes whose screen exists open it on a double click.
    TListInsc::setOpener(listinsc::ModeFraisParEleve, [](QWidget *parent, const QString &matricule) {
        TFormParametrageFraisParEleve::open(parent, matricule, false);
    });
    TListInsc::setOpener(listinsc::ModeReduction, [](QWidget *parent, const QString &matricule) {
        TFormReduireFais::open(parent, matricule);
    });
    // Same picker for both fee commands; the mode passed here selects which opener registered
    // above runs.
    registerCommand(C::ParametresFraisParEleve, [](QWidget *parent) {
        TListInsc::open(parent, listinsc::ModeFraisParEleve, commandCaption(C::ParametresFraisParEleve));
    });
    registerCommand(C::ParametresReduireFrais, [](QWidget *parent) {
        TListInsc::open(parent, listinsc::ModeReduction, commandCaption(C::ParametresReduireFrais));
    });
    // Matricule format settings open their own form directly, without the picker.
    registerCommand(C::ParametresFormatMatricules, [](QWidget *parent) { TFormGenerationMatricule::open(parent); });

    // Payment and reduction statements.
    registerCommand(C::ImprimerBilanDetaille, [](QWidget *parent) { TFormBilanVersement::open(parent); });
    registerCommand(C::ImprimerBilanResume, [](QWidget *parent) { TFormBilanVersementResume::open(parent); });
    registerCommand(C::ImprimerBilanReductions, [](QWidget *parent) { TFormBilanReduction::open(parent); });

    // Payment journals.
    registerCommand(C::ImprimerJournalVersements,
                    [](QWidget *parent) { TSelectDate::open(parent, TSelectDate::Mode::JournalParFrais); });
    registerCommand(C::ImprimerListingParBanque,
                    [](QWidget *parent) { TSelectDate::open(parent, TSelectDate::Mode::ListingParBanque); });
    registerCommand(C::ImprimerJournalParCategorie,
                    [](QWidget *parent) { TFormSelectDateVersementsParCategorie::open(parent); });
    registerCommand(C::ImprimerJournalResume, [](QWidget *parent) { TJournalResumeVersementsForm::open(parent); });
    // The per-student payment journal follows the same picker pattern: opener first, then a
    // command that opens the picker in that mode.
    TListInsc::setOpener(listinsc::ModeJournalVersements, [](QWidget *parent, const QString &matricule) {
        TFormImprimeListeVersementEleve::open(parent, matricule);
    });
    registerCommand(C::ImprimerJournalParEleve, [](QWidget *parent) {
        TListInsc::open(parent, listinsc::ModeJournalVersements, commandCaption(C::ImprimerJournalParEleve));
    });

    // Payments.
    TListInsc::setOpener(listinsc::ModeVersement, [](QWidget *parent, const QString &matricule) {
        TVersementPensionArbitraire::open(parent, matricule);
    });
    TListInsc::setOpener(listinsc::ModeVersementParFrais, [](QWidget *parent, const QString &matricule) {
        TVersementPensionParFrais::open(parent, matricule);
    });
    // The group list passes the chosen group's id to the group payment form.
    TFormListGroupeEleve::setOpener([](QWidget *parent, int idGroupe) { TFormVersementParGroupe::open(parent, idGroupe); });
    registerCommand(C::VersementNouveau, [](QWidget *parent) {
        TListInsc::open(parent, listinsc::ModeVersement, commandCaption(C::VersementNouveau));
    });
    registerCommand(C::VersementParFrais, [](QWidget *parent) {
        TListInsc::open(parent, listinsc::ModeVersementParFrais, commandCaption(C::VersementParFrais));
    });
    registerCommand(C::VersementGroupe, [](QWidget *parent) { TFormListGroupeEleve::open(parent); });
    registerCommand(C::VersementConsulter, [](QWidget *parent) { TFormListeVersement::open(parent); });
    // "Nouveau" of the consultation: the student picker in its payment mode.
    TFormListeVersement::setNouveauVersement([](QWidget *parent) {
        TListInsc::open(parent, listinsc::ModeVersement, applicationTitle() + QStringLiteral(" - Liste des élèves inscrits"));
    });

    // Expenses and other incomes.
    registerCommand(C::DepensesCategoriesCharge, [](QWidget *parent) { Tcategoriechrg::open(parent); });
    registerCommand(C::DepensesCharges, [](QWidget *parent) { TCharge::open(parent); });
    registerCommand(C::DepensesEnregistrer, [](QWidget *parent) { Tenregdepense::open(parent); });
    registerCommand(C::DepensesConsulter, [](QWidget *parent) { Tdepense::open(parent); });
    registerCommand(C::DepensesImprimerCharges, [](QWidget *) { imprimerListeCharges(); });
    registerCommand(C::DepensesImprimerDepenses, [](QWidget *parent) { Tidepense::open(parent); });
    // Financial statements.
    registerCommand(C::DepensesImprimerBilan,
                    [](QWidget *parent) { TFormParamImpressionBIlanEntreesSorties::open(parent); });
    registerCommand(C::EtatsBilanFinancier, [](QWidget *parent) { TFormBilanFinancier::open(parent); });
    registerCommand(C::RecettesCategories, [](QWidget *parent) { TFormGestionOtherIncomesCategory::open(parent); });
    registerCommand(C::Recettes, [](QWidget *parent) { TFormListeOtherIncomes::open(parent); });

    // Duplicates, class transfers, former students and grouped deletion.
    registerCommand(C::EleveDoublons, [](QWidget *parent) { TRechercheDesDoublons::open(parent); });
    registerCommand(C::EleveTransfert, [](QWidget *parent) { TFormTransfertEleve::open(parent); });
    registerCommand(C::EleveAncien, [](QWidget *parent) { TFormAjouterAncienEleve::open(parent); });
    registerCommand(C::EleveSuppressionGroupee, [](QWidget *parent) { TFormSupprimerListeEleves::open(parent); });

    // Group payment picker: the groups that still owe, by the fee side's rule.
    TFormListGroupeEleve::setGroupesDus([](const QString &login) { return standing::getIrregularStudentGroupIds(login); });

    // Students in and out: workbook import and export, export tools, photo data.
    registerCommand(C::FichierImporter, [](QWidget *parent) { TImportEleveFromExcel::open(parent); });
    registerCommand(C::FichierExporterListeSauvegarde, [](QWidget *parent) { TExportEleve::open(parent); });
    registerCommand(C::FichierExporterListeFormatee, [](QWidget *parent) { TBackupToExcelForm::open(parent); });
    registerCommand(C::OutilsConvertisseur, [](QWidget *parent) { TConvertisseurImageForm::open(parent); });
    registerCommand(C::OutilsDonneesPhoto, [](QWidget *parent) { TFormGenerateDataForVELTORPhotoFrame::open(parent); });

    // Student lists, school certificates, exam candidacies and slips.
    registerCommand(C::ImprimerListeProvisoire,
                    [](QWidget *parent) { TFormCriteImpressionListeDesELeves::open(parent, listeseleves::Provisoire); });
    registerCommand(C::ImprimerListeEnRegle,
                    [](QWidget *parent) { TFormCriteImpressionListeDesELeves::open(parent, listeseleves::EnRegle); });
    registerCommand(C::ImprimerListeInsolvables,
                    [](QWidget *parent) { TFormCriteImpressionListeDesELeves::open(parent, listeseleves::Insolvables); });
    registerCommand(C::ImprimerListeNouveaux,
                    [](QWidget *parent) { TFormCriteImpressionListeDesELeves::open(parent, listeseleves::Nouveaux); });
    // Certificates use the picker too: a double click prints the chosen student's certificate at
    // once.
    TListInsc::setOpener(listinsc::ModeCertificat, [](QWidget *parent, const QString &matricule) {
        certificat::imprimer(parent, matricule);
    });
    registerCommand(C::ImprimerCertificat, [](QWidget *parent) {
        TListInsc::open(parent, listinsc::ModeCertificat, commandCaption(C::ImprimerCertificat));
    });
    // Exam candidacy settings, and two forms printing candidate lists.
    registerCommand(C::EleveCandidatures, [](QWidget *parent) { TParamCandidatExamenForm::open(parent); });
    registerCommand(C::EtatsTousCandidats, [](QWidget *parent) { TClasseSerie::open(parent); });
    registerCommand(C::EtatsListeCandidats, [](QWidget *parent) { TFormParamImprimeCandidatExamen::open(parent); });

    // Parameter and school-settings screens; identity and access cards.
    installDoubleAuthParameterSavers();
    // Gives the card printing one text line per fee of the student, as label, then the fee's
    // deadline in parentheses; a fee "Inscription" becomes "Inscription (<deadline>)". An empty
    // fee list gives no lines.
    carte::setFraisProvider([](const QString &matricule) {
        QStringList lignes;
        for (const TCFrais &f : getListeFraisParEleve(matricule, 4))
            lignes << f.GetLibelle() + QStringLiteral(" (") + getDateLimiteFrais(f.GetId()) + QLatin1Char(')');
        return lignes;
    });
    registerCommand(C::ParametresModifier, [](QWidget *parent) { TFormListeParametres::open(parent); });
    registerCommand(C::ParametresGlobaux, [](QWidget *parent) { TParametresEtablissementF::open(parent); });
    registerCommand(C::ParametresEtats, [](QWidget *parent) { TFormParametreEtat::open(parent); });
    // One student selection form serves both card kinds; the TTypeCarte value selects identity or
    // access cards.
    registerCommand(C::EleveCartesIdentite, [](QWidget *parent) { TSelectEleveForm::open(parent, carte::TTypeCarte::Identite); });
    registerCommand(C::EleveCartesAcces, [](QWidget *parent) { TSelectEleveForm::open(parent, carte::TTypeCarte::Acces); });

    // Modal like the other dialogs here, and destroyed when the lambda returns.
    registerCommand(C::AideAPropos, [](QWidget *parent) {
        TAboutBox box(parent);
        box.exec();
    });
}

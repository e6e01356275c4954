// The screens each command opens. A piece of work that builds a screen adds
// its registration here (one line per command); until then the command stays
// disabled in the main window (see commands::unavailableCommands()).
#include "app/AboutU.h"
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
#include "school/UnitListeClasses.h"
#include "school/UnitManageClasse.h"
#include "school/UnitMotifReduction.h"
#include "school/UnitNiveau.h"
#include "school/UnitSalle.h"
#include "school/UnitSection.h"
#include "school/UnitSerie.h"
#include "students/UnitGenerationMatricule.h"

void commands::registerStandardCommands()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using C = CommandId;

    registerCommand(C::EleveChargerPhotos, [](QWidget *) { runPhotoImport(); });
    // A menu entry that intentionally does nothing.
    registerCommand(C::DepensesParticuliere, [](QWidget *) {});
    registerCommand(C::UtilisateurDroits, [](QWidget *parent) { TAttributionDroitsForm::open(parent); });
    registerCommand(C::UtilisateurAutorisationsVersement, [](QWidget *parent) {
        TFormAuthVersement form(parent);
        form.exec();
    });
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
    registerCommand(C::EtatsListeBanques, [](QWidget *) { imprimerListeBanques(); });
    // Students.
    registerCommand(C::ParametresFormatMatricules, [](QWidget *parent) { TFormGenerationMatricule::open(parent); });

    registerCommand(C::AideAPropos, [](QWidget *parent) {
        TAboutBox box(parent);
        box.exec();
    });
}

#pragma once
#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Every command and menu of the main window. The catalogue (Commands.cpp)
// gives each one its caption, its parent menu, the caption suffix of the
// screen it opens and the name of that screen.
enum class CommandId {
    None,
    // Fichier
    MenuFichier, FichierNiveau, FichierClasse, FichierSalle,
    MenuFichierExporter, FichierExporterListeFormatee, FichierExporterListeSauvegarde,
    FichierImporter, FichierModifierMotDePasse, FichierDeconnexion, FichierQuitter,
    // Scolarité
    MenuScolarite, ScolariteBanques,
    MenuScolariteFrais, ScolariteCategoriesFrais, ScolariteFrais,
    MenuScolariteEleve, EleveNouveau, EleveConsulter, EleveChargerPhotos, EleveDoublons, EleveTransfert,
    EleveAncien, EleveCartesIdentite, EleveCandidatures, EleveSuppressionGroupee, EleveCartesAcces,
    ScolariteGroupes,
    MenuScolariteVersement, VersementNouveau, VersementParFrais, VersementGroupe, VersementConsulter,
    MenuScolariteImprimer, ImprimerListeProvisoire, ImprimerListeEnRegle, ImprimerListeInsolvables,
    ImprimerJournalVersements, ImprimerJournalParCategorie, ImprimerJournalResume, ImprimerJournalParEleve,
    ImprimerListingParBanque, ImprimerBilanDetaille, ImprimerBilanResume, ImprimerBilanReductions,
    ImprimerCertificat, ImprimerListeNouveaux,
    // Dépenses
    MenuDepenses, MenuDepensesParametrer, DepensesCategoriesCharge, DepensesCharges, DepensesEnregistrer,
    DepensesConsulter, DepensesParticuliere, MenuDepensesImprimer, DepensesImprimerCharges,
    DepensesImprimerDepenses, DepensesImprimerBilan,
    // Autres Recettes
    MenuAutresRecettes, RecettesCategories, Recettes,
    // Paramètres
    MenuParametres, ParametresModifier, ParametresGlobaux, MenuParametresExamensSeries, ParametresSeries,
    ParametresExamens, ParametresFraisParNiveau, ParametresFraisParEleve, ParametresReduireFrais,
    ParametresFormatMatricules, ParametresEtats, ParametresLangues, ParametresSections,
    ParametresMotifsReduction,
    // Etats & Impressions
    MenuEtats, EtatsListeClasses, EtatsListeNiveaux, MenuEtatsCandidats, EtatsTousCandidats,
    EtatsListeCandidats, EtatsListeFrais, EtatsRepartitionFrais, EtatsListeBanques, EtatsBilanFinancier,
    // Administration
    MenuAdministration, MenuAdministrationUtilisateur, UtilisateurConsulter, UtilisateurDroits,
    UtilisateurAutorisationsVersement, AdministrationJournal,
    // Outils
    MenuOutils, OutilsCalculatrice, OutilsConfigImpression, OutilsConvertisseur, OutilsDonneesPhoto,
    // Aide
    MenuAide, AideSommaire, AideAPropos,
    // Shortcut buttons of the left strip
    ShortcutEleves, ShortcutJournal,
};

struct TCommandInfo {
    CommandId id;
    CommandId parent;      // enclosing menu; None for a top-level menu or a shortcut
    const char *key;       // objectName of the action / menu / button
    QString caption;       // exactly as displayed
    QString captionSuffix; // appended to the application title for the screen's caption
    const char *screen;    // class of the screen it opens, or a short description
    bool isMenu;
};

// The whole catalogue in menu order.
const QList<TCommandInfo> &commandCatalogue();
const TCommandInfo &commandInfo(CommandId id);
// applicationTitle() + the command's suffix.
QString commandCaption(CommandId id);

// Opens the screen of a command; parent is the main window.
using TCommandFactory = std::function<void(QWidget *parent)>;

// The registry of commands whose screens exist. A command without a factory
// stays visible (by rights) but disabled in the main window.
namespace commands {
void registerCommand(CommandId id, TCommandFactory factory);
void unregisterCommand(CommandId id);
bool isAvailable(CommandId id);
// Logout and quit belong to the main window itself and are always available.
bool isWindowCommand(CommandId id);
// Runs the factory; false when the command has none.
bool run(CommandId id, QWidget *parent);
// Commands of the catalogue (menus and shortcuts excluded) still without a screen.
QList<CommandId> unavailableCommands();
// Registers the screens built so far (CommandScreens.cpp); idempotent.
void registerStandardCommands();
} // namespace commands

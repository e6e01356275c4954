#pragma once
#include <QList>
#include <QString>

// Every command and menu of the main window. The catalogue (CommandCatalogue.cpp)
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


/*
 * Holds the fixed table of menus, commands and shortcut buttons of the main window and answers
 * lookups by id. buildCatalogue lists the entries in menu order, each child after the menu that
 * encloses it; commandCatalogue builds that list once and keeps it for the rest of the run;
 * commandInfo maps an id to its position through a hash built once from that list; commandCaption
 * joins the application title and the entry's suffix. Nothing changes the table after it is built,
 * so the references handed out stay valid.
 */
#include "core/CommandCatalogue.h"
#include "core/Fonctions.h"

#include <QHash>

namespace {

using C = CommandId;

// Builds an entry that is not a menu. Captions and suffixes arrive as UTF-8 literals because many
// hold accented letters, and are converted once here; key and screen stay as pointers to the
// callers' string literals, which live for the whole run. Suffix and screen default to empty
// strings, so a command with no titled screen, such as Quitter, can omit both. isMenu is false.
TCommandInfo cmd(C id, C parent, const char *key, const char *caption, const char *suffix = "",
                 const char *screen = "")
{
    return TCommandInfo{id, parent, key, QString::fromUtf8(caption), QString::fromUtf8(suffix), screen, false};
}
// Builds a menu entry: it opens no screen, so its suffix is a null QString, its screen an empty
// literal and isMenu true. Top-level menus pass CommandId::None as parent; submenus pass the menu
// that encloses them.
TCommandInfo menu(C id, C parent, const char *key, const char *caption)
{
    return TCommandInfo{id, parent, key, QString::fromUtf8(caption), QString(), "", true};
}

// Returns the entries top-level menu by top-level menu, in the order the main window shows them,
// each submenu placed after its parent and before its own commands, so a walk down the list meets
// every parent before its children. The two shortcut buttons of the left strip come last, with no
// parent. Several commands share one screen (TListInsc serves six of them, TSelectDate two), and
// screen values that are not class names, such as 'logout' or 'no action', describe what the
// command does.
QList<TCommandInfo> buildCatalogue()
{
    // Captions are stored as written, ampersands included, as in '&Aide' and 'Etats &&
    // Impressions'. Suffixes are appended verbatim by commandCaption, so their leading characters,
    // ' - ', ' -- ' or a plain space, appear in the screen title as they stand here.
    return {
        menu(C::MenuFichier, C::None, "MenuFichier", "Fichier"),
        cmd(C::FichierNiveau, C::MenuFichier, "Niveau1", "Niveau", " - Gestion des niveaux", "TFormManageNiveau"),
        cmd(C::FichierClasse, C::MenuFichier, "Classe1", "Classe", " - Gestion des classes", "TFormManageClasse"),
        cmd(C::FichierSalle, C::MenuFichier, "Salle1", "Salle", " - Gestion des salles de classe", "TFormSalle"),
        menu(C::MenuFichierExporter, C::MenuFichier, "MenuExporterListeEleves", "Exporter la liste des élèves"),
        cmd(C::FichierExporterListeFormatee, C::MenuFichierExporter, "ListeFormatee1", "Liste Formatée",
            " - Sauvegarde de la base de données.", "TBackupToExcelForm"),
        cmd(C::FichierExporterListeSauvegarde, C::MenuFichierExporter, "ListeDeSauvegarde1", "Liste de sauvegarde",
            " - Sélectionner une classe", "TExportEleve"),
        cmd(C::FichierImporter, C::MenuFichier, "ImporterListeEleves1", "Importer la liste des élèves",
            " - Importation de la liste des élèves", "TImportEleveFromExcel"),
        cmd(C::FichierModifierMotDePasse, C::MenuFichier, "ModifierMotDePasse1", "Modifier le mot de passe",
            " - Modifier le mot de passe", "TModifPassUser"),
        cmd(C::FichierDeconnexion, C::MenuFichier, "Deconnexion1", "Déconnexion", "", "logout"),
        cmd(C::FichierQuitter, C::MenuFichier, "Quitter1", "Quitter", "", "quit"),

        menu(C::MenuScolarite, C::None, "MenuScolarite", "Scolarité"),
        cmd(C::ScolariteBanques, C::MenuScolarite, "GestionBanques1", "Gestion des banques/caisses",
            " - Banques/Caisses", "TFBanque"),
        menu(C::MenuScolariteFrais, C::MenuScolarite, "MenuGestionFrais", "Gestion des Frais "),
        cmd(C::ScolariteCategoriesFrais, C::MenuScolariteFrais, "CategoriesFrais1", "Catégories de Frais",
            " -- Gestion des catégories de frais", "TFormGestionFeesCategory"),
        cmd(C::ScolariteFrais, C::MenuScolariteFrais, "Frais1", "Frais", " - Consultation des frais",
            "TFormConsultFrais"),
        menu(C::MenuScolariteEleve, C::MenuScolarite, "MenuEleve", "Elève"),
        cmd(C::EleveNouveau, C::MenuScolariteEleve, "EleveNouveau1", "Nouveau", " - Enregistrer un nouvel élève",
            "TEnregElv"),
        cmd(C::EleveConsulter, C::MenuScolariteEleve, "EleveConsulter1", "Consulter", " - Gestion des élèves",
            "TConsultElv"),
        cmd(C::EleveChargerPhotos, C::MenuScolariteEleve, "ChargerPhotos1", "Charger les photos", "", "photo import"),
        cmd(C::EleveDoublons, C::MenuScolariteEleve, "RechercherDoublons1", "Rechercher les doublons", "",
            "TRechercheDesDoublons"),
        cmd(C::EleveTransfert, C::MenuScolariteEleve, "TransfererEleves1",
            "Transférer une liste d'élèves d'une classe vers une autre", "", "TFormTransfertEleve"),
        cmd(C::EleveAncien, C::MenuScolariteEleve, "AjouterAncienEleve1", "Ajouter un ancien élève",
            " - Ajout d'anciens élèves", "TFormAjouterAncienEleve"),
        cmd(C::EleveCartesIdentite, C::MenuScolariteEleve, "CartesIdentite1",
            "Générer les cartes d'identités scolaires", "", "TSelectEleveForm"),
        cmd(C::EleveCandidatures, C::MenuScolariteEleve, "FichesCandidatures1",
            "Saisir les fiches de candidatures aux examens", " Candidats aux examens", "TParamCandidatExamenForm"),
        cmd(C::EleveSuppressionGroupee, C::MenuScolariteEleve, "SuppressionGroupee1", "Suppression groupée des élèves",
            " - Suppression groupée des élèves", "TFormSupprimerListeEleves"),
        cmd(C::EleveCartesAcces, C::MenuScolariteEleve, "CartesAcces1", "Générer les cartes d'accès", "",
            "TSelectEleveForm"),
        cmd(C::ScolariteGroupes, C::MenuScolarite, "GroupesEleves1", "Gestion des groupes d'élèves",
            " - Gestion des groupes d'élèves", "TFormGestionGroupeEleve"),
        menu(C::MenuScolariteVersement, C::MenuScolarite, "MenuVersement", "Versement"),
        cmd(C::VersementNouveau, C::MenuScolariteVersement, "VersementNouveau1", "Nouveau pour un élève",
            " - Liste de élèves inscrits", "TListInsc"),
        cmd(C::VersementParFrais, C::MenuScolariteVersement, "VersementParFrais1", "Versement par frais",
            " - Liste de élève inscrits", "TListInsc"),
        cmd(C::VersementGroupe, C::MenuScolariteVersement, "VersementGroupe1", "Noveau pour un groupe d'élève",
            " - Liste de élèves groupes d'élèves", "TFormListGroupeEleve"),
        cmd(C::VersementConsulter, C::MenuScolariteVersement, "VersementConsulter1", "Consulter",
            " - Gestion des versements de pension", "TFormListeVersement"),
        menu(C::MenuScolariteImprimer, C::MenuScolarite, "MenuImprimer", "Imprimer"),
        cmd(C::ImprimerListeProvisoire, C::MenuScolariteImprimer, "ListeProvisoire1", "Liste Provisoire des Elèves",
            " - Sélectionner une classe", "TFormCriteImpressionListeDesELeves"),
        cmd(C::ImprimerListeEnRegle, C::MenuScolariteImprimer, "ListeEnRegle1", "Liste des Elèves en règle",
            " - Sélectionner une classe", "TFormCriteImpressionListeDesELeves"),
        cmd(C::ImprimerListeInsolvables, C::MenuScolariteImprimer, "ListeInsolvables1", "Liste des Insolvales",
            " - Sélectionner une classe", "TFormCriteImpressionListeDesELeves"),
        cmd(C::ImprimerJournalVersements, C::MenuScolariteImprimer, "JournalVersements1", "Journal des Versements",
            " - Sélectionner une période", "TSelectDate"),
        cmd(C::ImprimerJournalParCategorie, C::MenuScolariteImprimer, "JournalParCategorie1",
            "Journal des versements par catégorie", " - Sélectionner une période (versements par catégorie)",
            "TFormSelectDateVersementsParCategorie"),
        cmd(C::ImprimerJournalResume, C::MenuScolariteImprimer, "JournalResume1", "Journal résumé des versements",
            " - Sélectionnez les paramètres d'impression", "TJournalResumeVersementsForm"),
        cmd(C::ImprimerJournalParEleve, C::MenuScolariteImprimer, "JournalParEleve1",
            "Journal des versements par élève", " - Liste de élèves inscrits", "TListInsc"),
        cmd(C::ImprimerListingParBanque, C::MenuScolariteImprimer, "ListingParBanque1", "Listing versement par banque",
            " - Sélectionner une période", "TSelectDate"),
        cmd(C::ImprimerBilanDetaille, C::MenuScolariteImprimer, "BilanDetaille1", "Billan détaillé des Versements",
            " - Critère d'impression", "TFormBilanVersement"),
        cmd(C::ImprimerBilanResume, C::MenuScolariteImprimer, "BilanResume1", "Billan résumé des Versements",
            " - Sélectionnez les paramètres d'impression", "TFormBilanVersementResume"),
        cmd(C::ImprimerBilanReductions, C::MenuScolariteImprimer, "BilanReductions1", "Billan des réductions",
            " - Critère d'impression", "TFormBilanReduction"),
        cmd(C::ImprimerCertificat, C::MenuScolariteImprimer, "CertificatScolarite1", "Certificat de scolarité",
            " - Liste de élèves inscrits", "TListInsc"),
        cmd(C::ImprimerListeNouveaux, C::MenuScolariteImprimer, "ListeNouveaux1", "Liste des nouveaux élèves",
            " - Sélectionner une classe", "TFormCriteImpressionListeDesELeves"),

        menu(C::MenuDepenses, C::None, "MenuDepenses", "Dépenses"),
        menu(C::MenuDepensesParametrer, C::MenuDepenses, "MenuDepensesParametrer", "Paramétrer"),
        cmd(C::DepensesCategoriesCharge, C::MenuDepensesParametrer, "CategoriesCharge1", "Catégories de charge",
            " -- Gestion des catégories de charges", "Tcategoriechrg"),
        cmd(C::DepensesCharges, C::MenuDepensesParametrer, "Charges1", "Charges", " -- Gestion des charges", "TCharge"),
        cmd(C::DepensesEnregistrer, C::MenuDepenses, "DepensesEnregistrer1", "Enregistrer",
            " -- Enregistrement des Dépenses", "Tenregdepense"),
        cmd(C::DepensesConsulter, C::MenuDepenses, "DepensesConsulter1", "Consulter", "  --  Gestion des dépenses.",
            "Tdepense"),
        cmd(C::DepensesParticuliere, C::MenuDepenses, "DepenseParticuliere1", "Dépense particulière", "", "no action"),
        menu(C::MenuDepensesImprimer, C::MenuDepenses, "MenuDepensesImprimer", "Imprimer"),
        cmd(C::DepensesImprimerCharges, C::MenuDepensesImprimer, "ImprimerCharges1", "Charges",
            " -- Impression de la liste des charges.", "list of charges"),
        cmd(C::DepensesImprimerDepenses, C::MenuDepensesImprimer, "ImprimerDepenses1", "Dépenses",
            " -- Sélectionner une période.", "Tidepense"),
        cmd(C::DepensesImprimerBilan, C::MenuDepensesImprimer, "ImprimerBilan1", "Bilan",
            " - Sélectionner une période", "TFormParamImpressionBIlanEntreesSorties"),

        menu(C::MenuAutresRecettes, C::None, "MenuAutresRecettes", "Autres Recettes"),
        cmd(C::RecettesCategories, C::MenuAutresRecettes, "CategoriesRecettes1", "Catégories de recettes",
            " -- Gestion des catégories de recettes", "TFormGestionOtherIncomesCategory"),
        cmd(C::Recettes, C::MenuAutresRecettes, "Recettes1", "Recettes", " -- Consultation des autres recettes",
            "TFormListeOtherIncomes"),

        menu(C::MenuParametres, C::None, "MenuParametres", "Paramètres"),
        cmd(C::ParametresModifier, C::MenuParametres, "ModifierParametres1", "Modifier les paramètres",
            " - Gestion des paramètres", "TFormListeParametres"),
        cmd(C::ParametresGlobaux, C::MenuParametres, "ParametresGlobaux1", "Paramètres globaux de l'établissement", "",
            "TParametresEtablissementF"),
        menu(C::MenuParametresExamensSeries, C::MenuParametres, "MenuExamensSeries",
             "Paramétrer les examens et les séries"),
        cmd(C::ParametresSeries, C::MenuParametresExamensSeries, "ParametrerSeries1", "Paramétrer les séries",
            " -- Serie d'examens", "TFormSerie"),
        cmd(C::ParametresExamens, C::MenuParametresExamensSeries, "ParametrerExamens1", "Paramétrer le examens",
            " - Gestion des examens", "TFormExamen"),
        cmd(C::ParametresFraisParNiveau, C::MenuParametres, "FraisParNiveau1", "Paramétrer les frais par niveau",
            " - Paramètrage des frais par niveau", "TFormParametrageFraisParNiveau"),
        cmd(C::ParametresFraisParEleve, C::MenuParametres, "FraisParEleve1", "Paramétrer les frais par élève",
            " - Liste de élèves inscrits", "TListInsc"),
        cmd(C::ParametresReduireFrais, C::MenuParametres, "ReduireFrais1", "Reduire les Frais d'inscription par élève",
            " - Liste de élèves inscrits", "TListInsc"),
        cmd(C::ParametresFormatMatricules, C::MenuParametres, "FormatMatricules1", "Paramètrer le format des matricules",
            " - Paramètres de génération des matricules", "TFormGenerationMatricule"),
        cmd(C::ParametresEtats, C::MenuParametres, "ParametreEtats1", "Paramètre des états", " -- Paramètres des états",
            "TFormParametreEtat"),
        cmd(C::ParametresLangues, C::MenuParametres, "ParametrerLangues1", "Paramétrer les différentes Langues",
            " - Gestion des Langues", "TFormLangue"),
        cmd(C::ParametresSections, C::MenuParametres, "ParametrerSections1", "Paramétrer les différentes Sections",
            " - Gestion des Sections", "TFormSection"),
        cmd(C::ParametresMotifsReduction, C::MenuParametres, "MotifsReduction1", "Paramétrer les motifs de réduction",
            " - Paramétrer les modtifs de réduction", "TFormGestionMotifReduction"),

        menu(C::MenuEtats, C::None, "MenuEtats", "Etats && Impressions"),
        cmd(C::EtatsListeClasses, C::MenuEtats, "ListeClasses1", "Liste des classes", "", "printed class list"),
        cmd(C::EtatsListeNiveaux, C::MenuEtats, "ListeNiveaux1", "Liste des niveaux", "", "printed level list"),
        menu(C::MenuEtatsCandidats, C::MenuEtats, "MenuCandidatsExamens", "Candidats aux examens"),
        cmd(C::EtatsTousCandidats, C::MenuEtatsCandidats, "TousCandidats1", "Tous les candidats",
            " - Sélectionner l'examen et la série", "TClasseSerie"),
        cmd(C::EtatsListeCandidats, C::MenuEtatsCandidats, "ListeCandidats1", "Liste de candidats",
            " - Sélectionner l'examen et la série", "TFormParamImprimeCandidatExamen"),
        cmd(C::EtatsListeFrais, C::MenuEtats, "ListeFrais1", "Liste des frais", "", "printed fee list"),
        cmd(C::EtatsRepartitionFrais, C::MenuEtats, "RepartitionFrais1", "Répartition des frais par niveau",
            " - Sélectionner un niveau", "TSelectNiv"),
        cmd(C::EtatsListeBanques, C::MenuEtats, "ListeBanques1", "Liste des banques", "", "printed bank list"),
        cmd(C::EtatsBilanFinancier, C::MenuEtats, "BilanFinancier1", "Bilan financier périodique",
            " - Sélectionnez les frais et catégorie concernées", "TFormBilanFinancier"),

        menu(C::MenuAdministration, C::None, "MenuAdministration", "Administration"),
        menu(C::MenuAdministrationUtilisateur, C::MenuAdministration, "MenuUtilisateur", "Utilisateur"),
        cmd(C::UtilisateurConsulter, C::MenuAdministrationUtilisateur, "UtilisateurConsulter1", "Consulter",
            " - Gestion des utilisateurs", "TListeUtilisateurs"),
        cmd(C::UtilisateurDroits, C::MenuAdministrationUtilisateur, "Droits1", "Droits",
            " - Gestion des droits des utilisateurs", "TAttributionDroitsForm"),
        cmd(C::UtilisateurAutorisationsVersement, C::MenuAdministrationUtilisateur, "AutorisationsVersement1",
            "Autorisations Versement", " -- Paramétrer les Frais pour chaque utilisateur", "TFormAuthVersement"),
        cmd(C::AdministrationJournal, C::MenuAdministration, "Journal1", "Journal",
            " - Journal des opérations sur la base de données.", "TJournal"),

        menu(C::MenuOutils, C::None, "MenuOutils", "Outils"),
        cmd(C::OutilsCalculatrice, C::MenuOutils, "Calculatrice1", "Calculatrice", "", "system calculator"),
        cmd(C::OutilsConfigImpression, C::MenuOutils, "ConfigurationImpression1", "Configuration de l'impression", "",
            "printer set-up dialog"),
        cmd(C::OutilsConvertisseur, C::MenuOutils, "ConvertisseurImages1", "Convertisseur d'images", "",
            "TConvertisseurImageForm"),
        cmd(C::OutilsDonneesPhoto, C::MenuOutils, "DonneesPhoto1", "Générer les données pour VELTOR Photo",
            " - Génération des données pour VELTOR Photo", "TFormGenerateDataForVELTORPhotoFrame"),

        menu(C::MenuAide, C::None, "MenuAide", "&Aide"),
        cmd(C::AideSommaire, C::MenuAide, "Sommaire1", "&Sommaire", "", "help file"),
        cmd(C::AideAPropos, C::MenuAide, "APropos1", "À &Propos", "", "TAboutBox"),

        cmd(C::ShortcutEleves, C::None, "BitBtnEleve", "Élèves", "", "runs Elève › Consulter"),
        cmd(C::ShortcutJournal, C::None, "BitBtnJournal", "Journal", "", "runs Administration › Journal"),
    };
}

} // namespace

const QList<TCommandInfo> &commandCatalogue()
{
    // The function-local static is built on the first call only, and C++ runs that start once even
    // when several threads call at the same time; later calls return the same list, so the
    // positions indexed by commandInfo stay correct.
    static const QList<TCommandInfo> catalogue = buildCatalogue();
    return catalogue;
}

const TCommandInfo &commandInfo(CommandId id)
{
    // Maps each id, as an int, to its position in the catalogue, built on first use. An id is
    // expected once in the list; were one listed twice, QHash::insert would keep the later
    // position. A lookup is then one hash probe instead of a scan of the whole list.
    static const QHash<int, int> index = [] {
        QHash<int, int> h;
        const auto &c = commandCatalogue();
        for (int i = 0; i < c.size(); ++i)
            h.insert(int(c[i].id), i);
        return h;
    }();
    // Returned for an id with no entry, CommandId::None among them: empty key and screen, null
    // caption and suffix, not a menu. Callers thus always get a reference and never an error.
    static const TCommandInfo none{CommandId::None, CommandId::None, "", QString(), QString(), "", false};
    const auto it = index.constFind(int(id));
    // at() on the static list hands back a reference into it; since the list is never changed,
    // that reference lives for the rest of the run.
    return it == index.constEnd() ? none : commandCatalogue().at(*it);
}

// For FichierNiveau this gives applicationTitle() followed by ' - Gestion des niveaux'. Commands
// with an empty suffix, menus and ids without an entry all yield the bare title.
QString commandCaption(CommandId id) { return applicationTitle() + commandInfo(id).captionSuffix; }


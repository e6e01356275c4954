/*
 * Tests the rights layer in four parts. First, how rights, write permission and the multiple-bank
 * setting decide which commands are visible. Second, how TDroitsSelection checks prerequisite
 * boxes, unchecks dependent ones, selects whole pages and keeps its catalogue consistent. Third,
 * how saveUserRights and readUserRights store rights and journal only real changes. Fourth, how
 * the rights assignment screen loads, edits, confirms and refuses saves. The visibility and
 * selection tests need no database; the storage and screen tests create a TestDatabase themselves,
 * log in through loginAsAdmin, and cleanup drops it after every test.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "security/AttributionDroitsU.h"
#include "security/UnitDroits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include "TestMain.h"

// Registers CommandId so it can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(CommandId)

namespace tst_droits {

namespace {

// One command that a single right shows; visibility_data builds three rows from each entry.
struct Gate {
    CommandId id;
    const char *code;
    // True when the command must also be hidden in a year without write permission, even if the
    // right is held.
    bool needsWrite;
    // Label used only in the generated row names.
    const char *name;
};

// Commands gated by one right (with or without write permission).
const Gate gates[] = {
    {CommandId::FichierNiveau, "GESTION_NIVEAUX", false, "Niveau"},
    {CommandId::FichierClasse, "GESTION_CLASSES", false, "Classe"},
    {CommandId::FichierSalle, "GESTION_SALLE_DE_CLASSE", false, "Salle"},
    {CommandId::MenuFichierExporter, "ELEVE_IMPRESSION", false, "Exporter"},
    {CommandId::FichierImporter, "ELEVE_AJOUT", true, "Importer"},
    {CommandId::MenuScolariteFrais, "CREATION_DES_FRAIS_EXIGIBLES", true, "Gestion des Frais"},
    {CommandId::EleveNouveau, "ELEVE_AJOUT", true, "Eleve Nouveau"},
    {CommandId::EleveConsulter, "ELEVE_CONSULTATION", false, "Eleve Consulter"},
    {CommandId::EleveChargerPhotos, "ELEVE_MODIFICATION_PHOTO", true, "Charger les photos"},
    {CommandId::EleveTransfert, "ELEVE_TRANSFERT", true, "Transfert"},
    {CommandId::EleveAncien, "AJOUT_ANCIEN_ELEVE", true, "Ancien eleve"},
    {CommandId::EleveCartesIdentite, "GESTION_DES_CARTES_DIDENTITES_SCOLAIRES", false, "Cartes identite"},
    {CommandId::EleveCartesAcces, "GESTION_DES_CARTES_DIDENTITES_SCOLAIRES", false, "Cartes acces"},
    {CommandId::EleveSuppressionGroupee, "ELEVE_SUPPRESSION", true, "Suppression groupee"},
    {CommandId::EleveCandidatures, "SAISIS_FICHE_CANDIDATS_EXAMEN", true, "Candidatures"},
    {CommandId::MenuScolariteEleve, "ELEVE_CONSULTATION", false, "menu Eleve by Consulter"},
    {CommandId::ScolariteGroupes, "ELEVE_CONSULTATION", false, "Groupes"},
    {CommandId::VersementNouveau, "VERSEMENT_AJOUT", true, "Versement Nouveau"},
    {CommandId::VersementParFrais, "VERSEMENT_AJOUT", true, "Versement par frais"},
    {CommandId::VersementGroupe, "VERSEMENT_AJOUT", true, "Versement groupe"},
    {CommandId::VersementConsulter, "VERSEMENT_CONSULTATION", false, "Versement Consulter"},
    {CommandId::MenuScolariteVersement, "VERSEMENT_CONSULTATION", false, "menu Versement by Consulter"},
    {CommandId::ImprimerListeProvisoire, "ELEVE_IMPRESSION", false, "Liste provisoire"},
    {CommandId::ImprimerListeEnRegle, "ELEVE_IMPRESSION", false, "Liste en regle"},
    {CommandId::ImprimerListeInsolvables, "ELEVE_IMPRESSION", false, "Insolvables"},
    {CommandId::ImprimerJournalVersements, "IMPRESSION_LISTE_DES_VERSEMENTS", false, "Journal versements"},
    {CommandId::ImprimerJournalParCategorie, "IMPRESSION_LISTE_DES_VERSEMENTS", false, "Journal par categorie"},
    {CommandId::ImprimerJournalResume, "IMPRESSION_LISTE_DES_VERSEMENTS", false, "Journal resume"},
    {CommandId::ImprimerJournalParEleve, "IMPRESSION_LISTE_DES_VERSEMENTS", false, "Journal par eleve"},
    {CommandId::ImprimerBilanDetaille, "IMPRESSION_BILAN_DES_VERSEMENTS", false, "Bilan detaille"},
    {CommandId::ImprimerBilanResume, "IMPRESSION_BILAN_DES_VERSEMENTS", false, "Bilan resume"},
    {CommandId::ImprimerBilanReductions, "IMPRESSION_BILAN_DES_VERSEMENTS", false, "Bilan reductions"},
    {CommandId::ImprimerCertificat, "IMPRESSION_CERIFICAT_SCOLARITE", false, "Certificat"},
    {CommandId::MenuScolariteImprimer, "IMPRESSION_LISTE_DES_VERSEMENTS", false, "menu Imprimer by journal"},
    {CommandId::MenuScolarite, "VERSEMENT_CONSULTATION", false, "menu Scolarite by Versement"},
    {CommandId::MenuDepenses, "NOTE_IMPRESSION", false, "Depenses"},
    {CommandId::DepensesEnregistrer, "NOTE_IMPRESSION", true, "Depenses Enregistrer"},
    {CommandId::DepensesParticuliere, "NOTE_IMPRESSION", true, "Depense particuliere"},
    {CommandId::RecettesCategories, "OTHER_INCOMES_CATEGORY_GESTION", false, "Categories recettes"},
    {CommandId::Recettes, "OTHER_INCOMES_CONSULTATION", false, "Recettes by consultation"},
    {CommandId::ParametresGlobaux, "PARAM_GLOBAUX", false, "Parametres globaux"},
    {CommandId::MenuParametresExamensSeries, "PARAM_EXAMENS_SERIES", false, "Examens et series"},
    {CommandId::ParametresFraisParNiveau, "PARAMETRE_FRAIS_PAR_NIVEAU", false, "Frais par niveau"},
    {CommandId::ParametresFraisParEleve, "PARAMETRE_FRAIS_PAR_ELEVE", false, "Frais par eleve"},
    {CommandId::ParametresReduireFrais, "REDUCTION_FRAIS_PAR_ELEVE", false, "Reduire frais"},
    {CommandId::ParametresFormatMatricules, "PARAMETRES_FORMAT_MATRICULE", true, "Format matricules"},
    {CommandId::MenuEtatsCandidats, "IMPRESSION_CANDIDATS_AUX_EXAMENS", false, "Candidats menu"},
    {CommandId::EtatsTousCandidats, "IMPRESSION_CANDIDATS_AUX_EXAMENS", false, "Tous les candidats"},
    {CommandId::EtatsListeCandidats, "IMPRESSION_CANDIDATS_AUX_EXAMENS", false, "Liste de candidats"},
    {CommandId::MenuAdministrationUtilisateur, "USR_CREATION", false, "menu Utilisateur"},
    {CommandId::UtilisateurConsulter, "USR_CREATION", false, "Utilisateur Consulter"},
    {CommandId::UtilisateurDroits, "USR_CREATION", false, "Droits"},
    {CommandId::AdministrationJournal, "JOURNAL_CONSULTATION", false, "Journal"},
    {CommandId::ShortcutEleves, "ELEVE_CONSULTATION", false, "shortcut Eleves"},
    {CommandId::ShortcutJournal, "JOURNAL_CONSULTATION", false, "shortcut Journal"},
};

// Sorted copy of the selection's codes, so comparisons do not depend on the order in which boxes
// were checked.
QStringList codesOn(const TDroitsSelection &s)
{
    QStringList c = s.codes();
    c.sort();
    return c;
}

} // namespace

class TestDroits : public QObject {
    Q_OBJECT
    TestServices services;
    // Stays null in the pure visibility and selection tests; the tests that touch storage or
    // screens create it.
    std::unique_ptr<TestDatabase> db;

    void addUser(const QString &login, const QString &nom, const QString &etat = QStringLiteral("1"))
    {
        // Every account gets the same password, hashed by the database; nom is the display name
        // the screen's user combo shows.
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES (:l, sha1('secret'), :e, :n)"),
                 {{QStringLiteral("l"), login}, {QStringLiteral("e"), etat}, {QStringLiteral("n"), nom}});
    }
    // One droits row per code; a code passed twice would be stored twice.
    void grant(const QString &login, const QStringList &codes)
    {
        for (const QString &c : codes)
            db->exec(QStringLiteral("INSERT INTO droits (utilisateur, droit) VALUES (:l, :d)"),
                     {{QStringLiteral("l"), login}, {QStringLiteral("d"), c}});
    }
    // canEdit is stored as CanEditArchive, the session flag these tests use for write permission;
    // the two rights are the ones saving requires.
    void loginAsAdmin(bool canEdit = true)
    {
        session().Login = QStringLiteral("admin");
        session().CanEditArchive = canEdit;
        session().Droits = {QStringLiteral("USR_CREATION"),
                            QStringLiteral("ADMINISTRATION_UTILISATEUR_MODIFICATION_PRIVILLEGES")};
    }
    int journalCount() { return db->count(QStringLiteral("journal")); }

private slots:
    // Clears recorded sounds, prompts and queued answers, so nothing carries over from the
    // previous test.
    void init() { services.reset(); }
    void cleanup() { db.reset(); }

    // --- visibility -------------------------------------------------------
    void visibility_data()
    {
        QTest::addColumn<CommandId>("id");
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("bank");
        QTest::addColumn<bool>("visible");
        // Three rows per gate: with the right and write permission it is visible; with only an
        // unrelated right it is hidden; in a read-only year it is visible unless needsWrite is
        // set, so Importer is hidden but Niveau stays shown.
        for (const Gate &g : gates) {
            const QStringList right{QString::fromLatin1(g.code)};
            QTest::addRow("%s: right and write", g.name) << g.id << right << true << false << true;
            QTest::addRow("%s: no right", g.name) << g.id << QStringList{QStringLiteral("OTHER")} << true << false << false;
            QTest::addRow("%s: right, read-only year", g.name) << g.id << right << false << false << !g.needsWrite;
        }
        const QStringList frais{QStringLiteral("CREATION_DES_FRAIS_EXIGIBLES")};
        // The banks entry needs the fee right, write permission and the several-banks flag; each
        // row below removes one of the three.
        QTest::newRow("banks: several banks") << CommandId::ScolariteBanques << frais << true << true << true;
        QTest::newRow("banks: one bank") << CommandId::ScolariteBanques << frais << true << false << false;
        QTest::newRow("banks: read-only year") << CommandId::ScolariteBanques << frais << false << true << false;
        QTest::newRow("banks: no fee right") << CommandId::ScolariteBanques << QStringList() << true << true << false;
        const QStringList listes{QStringLiteral("ELEVE_IMPRESSION")};
        // The listing by bank needs the list right and several banks, but not write permission:
        // the first row has write off and is still visible.
        QTest::newRow("by bank: several banks") << CommandId::ImprimerListingParBanque << listes << false << true << true;
        QTest::newRow("by bank: one bank") << CommandId::ImprimerListingParBanque << listes << false << false << false;
        QTest::newRow("by bank: no list right") << CommandId::ImprimerListingParBanque << QStringList() << true << true
                                                << false;
        // Recettes is also shown by the add right or the delete right, not only by the
        // consultation right from the table.
        QTest::newRow("recettes by ajout") << CommandId::Recettes << QStringList{QStringLiteral("OTHER_INCOMES_AJOUT")}
                                           << false << false << true;
        QTest::newRow("recettes by suppression")
            << CommandId::Recettes << QStringList{QStringLiteral("OTHER_INCOMES_SUPPRESSION")} << false << false << true;
        // The student menu also opens through the add right, but only in a year with write
        // permission.
        QTest::newRow("menu Eleve by Nouveau") << CommandId::MenuScolariteEleve << QStringList{QStringLiteral("ELEVE_AJOUT")}
                                               << true << false << true;
        QTest::newRow("menu Eleve, Nouveau read-only")
            << CommandId::MenuScolariteEleve << QStringList{QStringLiteral("ELEVE_AJOUT")} << false << false << false;
        QTest::newRow("menu Imprimer by lists") << CommandId::MenuScolariteImprimer << listes << false << false << true;
        // The bilan right alone does not open the print menu, even with write permission.
        QTest::newRow("menu Imprimer by bilan only")
            << CommandId::MenuScolariteImprimer << QStringList{QStringLiteral("IMPRESSION_BILAN_DES_VERSEMENTS")} << true
            << false << false;
        // The Scolarité menu opens through the fee right only with write permission, and through
        // student consultation even in a read-only year.
        QTest::newRow("Scolarite by fees") << CommandId::MenuScolarite << frais << true << false << true;
        QTest::newRow("Scolarite by fees read-only") << CommandId::MenuScolarite << frais << false << false << false;
        QTest::newRow("Scolarite by Eleve") << CommandId::MenuScolarite << QStringList{QStringLiteral("ELEVE_CONSULTATION")}
                                            << false << false << true;
        QTest::newRow("Scolarite: nothing") << CommandId::MenuScolarite << QStringList() << true << true << false;
        // Rights are matched case-sensitively: lower-case usr_creation does not show the rights
        // command.
        QTest::newRow("rights are case-sensitive")
            << CommandId::UtilisateurDroits << QStringList{QStringLiteral("usr_creation")} << true << false << false;
        // Commands outside every rule are visible with no rights and no write permission.
        QTest::newRow("unlisted: Doublons") << CommandId::EleveDoublons << QStringList() << false << false << true;
        QTest::newRow("unlisted: Modifier parametres") << CommandId::ParametresModifier << QStringList() << false
                                                       << false << true;
        QTest::newRow("unlisted: Autorisations Versement")
            << CommandId::UtilisateurAutorisationsVersement << QStringList() << false << false << true;
        QTest::newRow("unlisted: Quitter") << CommandId::FichierQuitter << QStringList() << false << false << true;
    }
    void visibility()
    {
        QFETCH(CommandId, id);
        QFETCH(QStringList, droits);
        QFETCH(bool, write);
        QFETCH(bool, bank);
        QFETCH(bool, visible);
        // The visibility is built from explicit arguments, so these rows need no session and no
        // database.
        QCOMPARE(commandVisibility(droits, write, bank).isVisible(id), visible);
    }

    // The session's parameter decides the bank entries.
    void sessionVisibilityReadsTheBankParameter()
    {
        // The database is seeded with the parameter not set to several banks, so the banks entry
        // starts hidden.
        db = std::make_unique<TestDatabase>();
        session().CanEditArchive = true;
        session().Droits = {QStringLiteral("CREATION_DES_FRAIS_EXIGIBLES")};
        QVERIFY(!sessionCommandVisibility().isVisible(CommandId::ScolariteBanques));
        // Setting the multiple-bank parameter to "1" is enough for a new session visibility to
        // show the entry.
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = '1' WHERE nom = :n"),
                 {{QStringLiteral("n"), ParamMultipleBank}});
        QVERIFY(sessionCommandVisibility().isVisible(CommandId::ScolariteBanques));
    }

    // --- box rules --------------------------------------------------------
    void boxRules_data()
    {
        // Rows: the starting codes, the box clicked, checked or not, and the exact codes expected
        // afterwards.
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QStringList>("expected");
        // A set of student codes used as the starting point for the unchecking rows.
        const QStringList eleves{"ELEVE_AJOUT", "ELEVE_CONSULTATION", "ELEVE_MODIFICATION", "ELEVE_SUPPRESSION",
                                 "ELEVE_MODIFICATION_NOM", "ELEVE_MODIFICATION_DATE_NAISSANCE",
                                 "ELEVE_MODIFICATION_PHOTO", "ELEVE_TRANSFERT", "AJOUT_ANCIEN_ELEVE",
                                 "ELEVE_IMPRESSION", "GESTION_DES_CARTES_DIDENTITES_SCOLAIRES",
                                 "IMPRESSION_CERIFICAT_SCOLARITE", "IMPRESSION_CANDIDATS_AUX_EXAMENS"};
        // Checking the photo box also checks its two prerequisites, Consultation and Modification.
        QTest::newRow("photo on empty set") << QStringList() << "ELEVE_MODIFICATION_PHOTO" << true
                                            << QStringList{"ELEVE_CONSULTATION", "ELEVE_MODIFICATION",
                                                           "ELEVE_MODIFICATION_PHOTO"};
        // From the 13 student codes, unchecking Consultation leaves only Suppression, Transfert
        // and Impression.
        QTest::newRow("unchecking Consultation keeps Suppression and Transfert")
            << eleves << "ELEVE_CONSULTATION" << false
            << QStringList{"ELEVE_SUPPRESSION", "ELEVE_TRANSFERT", "ELEVE_IMPRESSION"};
        // Unchecking Modification removes the name, birth date, photo and transfer codes along
        // with it, and keeps the other eight.
        QTest::newRow("unchecking Modification")
            << eleves << "ELEVE_MODIFICATION" << false
            << QStringList{"ELEVE_AJOUT", "ELEVE_CONSULTATION", "ELEVE_SUPPRESSION", "AJOUT_ANCIEN_ELEVE",
                           "ELEVE_IMPRESSION", "GESTION_DES_CARTES_DIDENTITES_SCOLAIRES",
                           "IMPRESSION_CERIFICAT_SCOLARITE", "IMPRESSION_CANDIDATS_AUX_EXAMENS"};
        QTest::newRow("Suppression checks Consultation") << QStringList() << "ELEVE_SUPPRESSION" << true
                                                         << QStringList{"ELEVE_CONSULTATION", "ELEVE_SUPPRESSION"};
        QTest::newRow("certificates check Consultation")
            << QStringList() << "IMPRESSION_CERIFICAT_SCOLARITE" << true
            << QStringList{"ELEVE_CONSULTATION", "IMPRESSION_CERIFICAT_SCOLARITE"};
        QTest::newRow("Ajout checks nothing") << QStringList() << "ELEVE_AJOUT" << true << QStringList{"ELEVE_AJOUT"};
        QTest::newRow("payment list checks consultation")
            << QStringList() << "IMPRESSION_LISTE_DES_VERSEMENTS" << true
            << QStringList{"IMPRESSION_LISTE_DES_VERSEMENTS", "VERSEMENT_CONSULTATION"};
        // Unchecking payment consultation removes everything that depends on it and keeps only the
        // add right.
        QTest::newRow("unchecking payment consultation")
            << QStringList{"VERSEMENT_CONSULTATION", "IMPRESSION_LISTE_DES_VERSEMENTS", "IMPRESSION_BILAN_DES_VERSEMENTS",
                           "VERSEMENT_REIMPRIMER", "VERSEMENT_ANNULE", "VERSEMENT_AJOUT"}
            << "VERSEMENT_CONSULTATION" << false << QStringList{"VERSEMENT_AJOUT"};
        // Modifying archives brings in consulting and printing them.
        QTest::newRow("Modifier les Archives") << QStringList() << "MODIFIER_LES_ARCHIVES" << true
                                               << QStringList{"CONSULTER_LES_ARCHIVES", "IMPRIMER_LES_ARCHIVES",
                                                              "MODIFIER_LES_ARCHIVES"};
        // Unchecking archive consultation removes printing but keeps modification.
        QTest::newRow("unchecking Consulter les Archives")
            << QStringList{"CONSULTER_LES_ARCHIVES", "IMPRIMER_LES_ARCHIVES", "MODIFIER_LES_ARCHIVES"}
            << "CONSULTER_LES_ARCHIVES" << false << QStringList{"MODIFIER_LES_ARCHIVES"};
        QTest::newRow("discipline box checks conduct")
            << QStringList() << "DISC_SAISIE_ELEVE" << true
            << QStringList{"DISCIPLINE_CONSULTER_CONDUITE", "DISC_SAISIE_ELEVE"};
        // "X" is not a box code and is still kept through a cascade.
        QTest::newRow("unchecking conduct")
            << QStringList{"DISCIPLINE_CONSULTER_CONDUITE", "DISC_SAISIE_ELEVE", "DISCIPLINE_IMPRESSION_BILAN", "X"}
            << "DISCIPLINE_CONSULTER_CONDUITE" << false << QStringList{"X"};
        QTest::newRow("Notes Saisie checks Consultation") << QStringList() << "NOTE_SAISIE" << true
                                                          << QStringList{"NOTE_CONSULTATION", "NOTE_SAISIE"};
        // Unchecking grade consultation drops entry and the transfer-request print, but keeps
        // Modification and Impression.
        QTest::newRow("unchecking Notes Consultation keeps Modification and Impression")
            << QStringList{"NOTE_CONSULTATION", "NOTE_SAISIE", "NOTE_MODIFICATION", "NOTE_IMPRESSION",
                           "NOTE_IMPRESSION_DEMANDE_DE_TRANSFERT"}
            << "NOTE_CONSULTATION" << false << QStringList{"NOTE_IMPRESSION", "NOTE_MODIFICATION"};
        QTest::newRow("deferred text book") << QStringList() << "TIME_TABLE_REMPLIR_CAHIER_DE_TEXTE_DIFFERE" << true
                                            << QStringList{"TIME_TABLE_REMPLIR_CAHIER_DE_TEXTE",
                                                           "TIME_TABLE_REMPLIR_CAHIER_DE_TEXTE_DIFFERE"};
        // Two boxes share the NOTE_IMPRESSION code: the expenses box sets it, and unchecking its
        // twin on the grades page removes it.
        QTest::newRow("expenses box sets the shared code")
            << QStringList() << "NOTE_IMPRESSION" << true << QStringList{"NOTE_IMPRESSION"};
        QTest::newRow("unchecking the grades twin drops the shared code")
            << QStringList{"NOTE_IMPRESSION", "GESTION_CLASSES"} << "NOTE_IMPRESSION_REPORT" << false
            << QStringList{"GESTION_CLASSES"};
    }
    void boxRules()
    {
        QFETCH(QStringList, initial);
        QFETCH(QString, box);
        QFETCH(bool, check);
        QFETCH(QStringList, expected);
        TDroitsSelection s;
        // The starting codes are loaded as they are, without applying the box rules.
        s.load(initial);
        s.setChecked(box, check);
        // Sorted so it can be compared with codesOn.
        expected.sort();
        QCOMPARE(codesOn(s), expected);
        // Every box shows exactly the codes of the working list.
        for (const TDroitBox &b : TDroitsSelection::catalogue())
            QCOMPARE(s.isChecked(b.id), expected.contains(b.code));
    }

    void selectAll_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QStringList>("expected");
        // Page select-all rows use the page path as the group name; on the Versements page,
        // checking sets only two codes, and unchecking leaves every code.
        QTest::newRow("Versements checks two boxes")
            << "VELTOR Tuitionix/Versements" << QStringList() << true
            << QStringList{"CREATION_DES_FRAIS_EXIGIBLES", "VERSEMENT_AJOUT"};
        QTest::newRow("Versements unchecking does nothing")
            << "VELTOR Tuitionix/Versements" << QStringList{"VERSEMENT_CONSULTATION", "VERSEMENT_AJOUT"} << false
            << QStringList{"VERSEMENT_AJOUT", "VERSEMENT_CONSULTATION"};
        QTest::newRow("Bases all") << "Bases" << QStringList() << true
                                   << QStringList{"GESTION_SECTIONS", "GESTION_NIVEAUX", "GESTION_SALLE_DE_CLASSE",
                                                  "GESTION_CLASSES", "GESTION_PERSONNEL", "GESTION_MATIERES_LECONS"};
        // Unchecking a page removes only that page's codes; GESTION_CLASSES from another page
        // stays.
        QTest::newRow("Elèves none keeps other pages")
            << "Elèves" << QStringList{"ELEVE_AJOUT", "ELEVE_TRANSFERT", "GESTION_CLASSES"} << false
            << QStringList{"GESTION_CLASSES"};
        QTest::newRow("Autres Recettes all")
            << "VELTOR Tuitionix/Autres Recettes" << QStringList() << true
            << QStringList{"OTHER_INCOMES_CATEGORY_GESTION", "OTHER_INCOMES_CONSULTATION", "OTHER_INCOMES_AJOUT",
                           "OTHER_INCOMES_MODIFICATION", "OTHER_INCOMES_SUPPRESSION"};
        QTest::newRow("Report Paramètres all")
            << "VELTOR Report/Paramètres" << QStringList() << true
            << QStringList{"PARAM_NIVEAU", "PARAM_CLASSE", "PARAM_PROPORTIONS_NOTES", "PARAMETRES_DEROGATION",
                           "PARAMETRES_REPPORT", "PARAMETRES_COMPETENCES"};
        QTest::newRow("Report Autres all")
            << "VELTOR Report/Autres" << QStringList() << true
            << QStringList{"NOTE_IMPRESSION_DEMANDE_DE_TRANSFERT", "NOTE_IMPRESSION_BULLETIN_AVEC_SIGNATURE"};
        // The other pages select nothing, either way.
        QTest::newRow("Administrateur selects nothing") << "Administrateur" << QStringList() << true << QStringList();
        QTest::newRow("Administrateur unselects nothing")
            << "Administrateur" << QStringList{"USR_CREATION", "JOURNAL_CONSULTATION"} << false
            << QStringList{"USR_CREATION", "JOURNAL_CONSULTATION"};
        QTest::newRow("Autres Privillèges selects nothing") << "Autres Privillèges" << QStringList() << true
                                                            << QStringList();
        QTest::newRow("Tuitionix Paramètres selects nothing") << "VELTOR Tuitionix/Paramètres" << QStringList() << true
                                                              << QStringList();
        QTest::newRow("Tuitionix Autres selects nothing") << "VELTOR Tuitionix/Autres" << QStringList() << true
                                                          << QStringList();
        QTest::newRow("Emplois de temps selects nothing") << "VELTOR TimeTable/Emplois de temps" << QStringList() << true
                                                          << QStringList();
        QTest::newRow("Cahier de texte unselects nothing")
            << "VELTOR TimeTable/Cahier de texte" << QStringList{"TIME_TABLE_REMPLIR_CAHIER_DE_TEXTE"} << false
            << QStringList{"TIME_TABLE_REMPLIR_CAHIER_DE_TEXTE"};
        // On the Discipline page unchecking removes both of its codes.
        QTest::newRow("Discipline none") << "VELTOR Report/Discipline"
                                         << QStringList{"DISCIPLINE_CONSULTER_CONDUITE", "DISC_SAISIE_ELEVE"} << false
                                         << QStringList();
    }
    void selectAll()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, initial);
        QFETCH(bool, check);
        QFETCH(QStringList, expected);
        TDroitsSelection s;
        s.load(initial);
        s.selectAll(group, check);
        expected.sort();
        // Only the stored codes are compared here; the per-box state is covered in boxRules.
        QCOMPARE(codesOn(s), expected);
    }

    // Checks the catalogue: box ids are unique, every box named by checksAlso or unchecksAlso
    // exists, exactly two boxes carry NOTE_IMPRESSION, and two captions are spelled as shown.
    void catalogueCodesAreCompleteAndUnique()
    {
        QSet<QString> ids;
        int noteImpression = 0;
        for (const TDroitBox &b : TDroitsSelection::catalogue()) {
            QVERIFY2(!ids.contains(b.id), qPrintable(b.id));
            ids.insert(b.id);
            // The comparison adds 1 for each box whose code is NOTE_IMPRESSION.
            noteImpression += b.code == QLatin1String("NOTE_IMPRESSION");
            for (const QString &t : TDroitsSelection::checksAlso(b.id) + TDroitsSelection::unchecksAlso(b.id))
                QVERIFY2(TDroitsSelection::box(t), qPrintable(b.id + QLatin1String(" -> ") + t));
        }
        QCOMPARE(noteImpression, 2);
        QCOMPARE(TDroitsSelection::box(QStringLiteral("ADMINISTRATION_UTILISATEUR_MODIFICATION_PRIVILLEGES"))->caption,
                 QStringLiteral("Modification des privillèges"));
        QCOMPARE(TDroitsSelection::box(QStringLiteral("ELEVE_TRANSFERT"))->caption,
                 QStringLiteral("Transfert d'élèves d'une classse vers une autre"));
    }

    // --- storing ----------------------------------------------------------
    void saveReplacesRowsAndJournalsOnlyChanges()
    {
        db = std::make_unique<TestDatabase>();
        loginAsAdmin();
        addUser(QStringLiteral("caisse"), QStringLiteral("Caissier"));
        grant(QStringLiteral("caisse"), {QStringLiteral("ELEVE_AJOUT"), QStringLiteral("VERSEMENT_AJOUT")});
        // Rights read back in the order shown, which the journal text then repeats.
        const QStringList loaded = readUserRights(QStringLiteral("caisse"));
        QCOMPARE(loaded, (QStringList{"ELEVE_AJOUT", "VERSEMENT_AJOUT"}));
        // The old rights as the screen would pass them, joined with ", " as the journal prints
        // them.
        const QString old = loaded.join(QStringLiteral(", "));

        // Unchanged: rows rewritten, no entry.
        QVERIFY(!saveUserRights(QStringLiteral("caisse"), loaded, old));
        QCOMPARE(journalCount(), 0);
        QCOMPARE(db->count(QStringLiteral("droits"), QStringLiteral("utilisateur = 'caisse'")), 2);

        const QStringList next{QStringLiteral("VERSEMENT_AJOUT"), QStringLiteral("VERSEMENT_CONSULTATION")};
        // A real change returns true, replaces the rows with the new set, and adds one journal
        // entry.
        QVERIFY(saveUserRights(QStringLiteral("caisse"), next, old));
        QCOMPARE(readUserRights(QStringLiteral("caisse")), next);
        QCOMPARE(journalCount(), 1);
        // The entry lists the old and new rights exactly, with a double space before the login and
        // \r\n between parts.
        QCOMPARE(db->scalar(QStringLiteral("SELECT libelle FROM journal")).toString(),
                 QStringLiteral("Modification des droits de l'utilisateur :  caisse\r\n Anciens Droits : ELEVE_AJOUT, "
                                "VERSEMENT_AJOUT\r\nNouveaux Droits : VERSEMENT_AJOUT, VERSEMENT_CONSULTATION"));
        // The author is the session login, and the domain is database administration.
        QCOMPARE(db->scalar(QStringLiteral("SELECT utilisateur FROM journal")).toString(), QStringLiteral("admin"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT domaine FROM journal")).toString(),
                 QStringLiteral("Administration de la Base de donnees"));
    }

    void saveNeedsThePrivilegeRightAndWritePermission_data()
    {
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("canEdit");
        // Rows: USR_CREATION alone lacks the privileges right; the privileges right in a read-only
        // year lacks write permission.
        QTest::newRow("USR_CREATION alone") << QStringList{QStringLiteral("USR_CREATION")} << true;
        QTest::newRow("privilege, read-only year")
            << QStringList{QStringLiteral("ADMINISTRATION_UTILISATEUR_MODIFICATION_PRIVILLEGES")} << false;
    }
    void saveNeedsThePrivilegeRightAndWritePermission()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, canEdit);
        db = std::make_unique<TestDatabase>();
        addUser(QStringLiteral("caisse"), QStringLiteral("Caissier"));
        grant(QStringLiteral("caisse"), {QStringLiteral("ELEVE_AJOUT")});
        // The session login "chef" has no account row; only its rights and write permission matter
        // here.
        session().Login = QStringLiteral("chef");
        session().Droits = droits;
        session().CanEditArchive = canEdit;
        // The save is refused with an exception, and the stored rights stay ELEVE_AJOUT.
        QVERIFY_THROWS_EXCEPTION(TAppException, saveUserRights(QStringLiteral("caisse"), {QStringLiteral("USR_CREATION")},
                                                               QStringLiteral("ELEVE_AJOUT")));
        QCOMPARE(readUserRights(QStringLiteral("caisse")), QStringList{QStringLiteral("ELEVE_AJOUT")});

        // The screen keeps its save buttons disabled and refuses a click.
        TAttributionDroitsForm form;
        form.show();
        auto *save = form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer"));
        // Both save buttons of the screen must be disabled for such a session.
        QVERIFY(save && !save->isEnabled());
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer2"))->isEnabled());
    }

    // --- the screen -------------------------------------------------------
    void screenLoadsClicksAndSaves()
    {
        db = std::make_unique<TestDatabase>();
        loginAsAdmin();
        addUser(QStringLiteral("bea"), QStringLiteral("Béatrice"));
        addUser(QStringLiteral("zed"), QStringLiteral("Zoé"));
        // "old" is suspended, so the screen must not offer it.
        addUser(QStringLiteral("old"), QStringLiteral("Ancien"), QStringLiteral("0"));
        grant(QStringLiteral("zed"), {QStringLiteral("NOTE_IMPRESSION")});

        TAttributionDroitsForm form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("VELTOR Tuitionix - Gestion des droits des utilisateurs"));
        auto *users = form.findChild<QComboBox *>(QStringLiteral("ComboBoxUtilisateur"));
        // Only the two active accounts are offered, and Béatrice is the one selected first.
        QCOMPARE(users->count(), 2); // suspended accounts are not offered
        QCOMPARE(users->currentText(), QStringLiteral("Béatrice"));

        // Finds a rights box on the screen by the object name the form derives from its id.
        auto box = [&form](const QString &id) {
            return form.findChild<QCheckBox *>(TAttributionDroitsForm::boxObjectName(id));
        };
        // Both boxes of the shared code reflect it.
        users->setCurrentIndex(1);
        QVERIFY(box(QStringLiteral("NOTE_IMPRESSION"))->isChecked());
        // Both boxes of the shared code show it.
        QVERIFY(box(QStringLiteral("NOTE_IMPRESSION_REPORT"))->isChecked());

        users->setCurrentIndex(0);
        QVERIFY(!box(QStringLiteral("NOTE_IMPRESSION"))->isChecked());
        auto *photo = box(QStringLiteral("ELEVE_MODIFICATION_PHOTO"));
        // A click on the screen runs the same box rules as setChecked: the photo box brings in its
        // two prerequisites.
        photo->click();
        QVERIFY(box(QStringLiteral("ELEVE_CONSULTATION"))->isChecked());
        QVERIFY(box(QStringLiteral("ELEVE_MODIFICATION"))->isChecked());
        auto *all = form.findChild<QCheckBox *>(TAttributionDroitsForm::selectAllObjectName(QStringLiteral("Elèves")));
        QVERIFY(all);
        // Some boxes of the student page are checked and some are not, so its select-all box shows
        // partly checked.
        QCOMPARE(all->checkState(), Qt::PartiallyChecked);

        // The second save button saves the same rights as the first and plays the success sound.
        form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer2"))->click();
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        QStringList stored = readUserRights(QStringLiteral("bea"));
        stored.sort();
        QCOMPARE(stored, (QStringList{"ELEVE_CONSULTATION", "ELEVE_MODIFICATION", "ELEVE_MODIFICATION_PHOTO"}));
        QCOMPARE(journalCount(), 1);
        // A second save without change writes no entry.
        form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer"))->click();
        QCOMPARE(journalCount(), 1);

        // "Tout sélectionner" of the Versements page.
        auto *versements = form.findChild<QCheckBox *>(
            TAttributionDroitsForm::selectAllObjectName(QStringLiteral("VELTOR Tuitionix/Versements")));
        // On the Versements page select-all checks only the add right and fee creation, not
        // consultation.
        versements->click();
        QVERIFY(box(QStringLiteral("VERSEMENT_AJOUT"))->isChecked());
        QVERIFY(box(QStringLiteral("CREATION_DES_FRAIS_EXIGIBLES"))->isChecked());
        QVERIFY(!box(QStringLiteral("VERSEMENT_CONSULTATION"))->isChecked());
    }

    // A click on a box shows its page's "Tout sélectionner" undetermined only on
    // the pages that select all their boxes.
    void undeterminedStateOnlyWhereItSelectsAll_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("undetermined");
        // Rows: a box to click, its page, and whether that page's select-all must then show partly
        // checked; only pages that select all their boxes do.
        QTest::newRow("Bases") << "GESTION_NIVEAUX" << "Bases" << true;
        QTest::newRow("Autres Recettes") << "OTHER_INCOMES_AJOUT" << "VELTOR Tuitionix/Autres Recettes" << true;
        QTest::newRow("Notes") << "NOTE_SAISIE" << "VELTOR Report/Notes" << true;
        QTest::newRow("Versements") << "VERSEMENT_AJOUT" << "VELTOR Tuitionix/Versements" << false;
        QTest::newRow("Tuitionix Paramètres") << "PARAMETRE_FRAIS_PAR_NIVEAU" << "VELTOR Tuitionix/Paramètres" << false;
        QTest::newRow("Administrateur") << "USR_CREATION" << "Administrateur" << false;
        QTest::newRow("Autres Privillèges") << "PARAM_GLOBAUX" << "Autres Privillèges" << false;
        QTest::newRow("Emplois de temps") << "PARAMETRES_HORAIRES" << "VELTOR TimeTable/Emplois de temps" << false;
    }
    void undeterminedStateOnlyWhereItSelectsAll()
    {
        QFETCH(QString, box);
        QFETCH(QString, group);
        QFETCH(bool, undetermined);
        db = std::make_unique<TestDatabase>();
        loginAsAdmin();
        addUser(QStringLiteral("bea"), QStringLiteral("Béatrice"));
        TAttributionDroitsForm form;
        form.show();
        auto *all = form.findChild<QCheckBox *>(TAttributionDroitsForm::selectAllObjectName(group));
        QVERIFY(all);
        form.findChild<QCheckBox *>(TAttributionDroitsForm::boxObjectName(box))->click();
        QCOMPARE(all->checkState(), undetermined ? Qt::PartiallyChecked : Qt::Unchecked);
        // And on a page that selects nothing, its own click changes no right.
        const QStringList before = form.selection().codes();
        all->click();
        // Only the pages listed here select nothing; for the others the click may change rights
        // and is not checked.
        if (group == QLatin1String("Administrateur") || group == QStringLiteral("Autres Privillèges")
            || group.startsWith(QLatin1String("VELTOR TimeTable")) || group == QStringLiteral("VELTOR Tuitionix/Paramètres"))
            QCOMPARE(form.selection().codes(), before);
    }

    // Rights that could not be read are never saved over the stored ones.
    void failedLoadIsNeverSaved()
    {
        db = std::make_unique<TestDatabase>();
        loginAsAdmin();
        addUser(QStringLiteral("bea"), QStringLiteral("Béatrice"));
        addUser(QStringLiteral("zed"), QStringLiteral("Zoé"));
        grant(QStringLiteral("zed"), {QStringLiteral("ELEVE_AJOUT"), QStringLiteral("VERSEMENT_AJOUT")});
        TAttributionDroitsForm form;
        form.show();
        auto *users = form.findChild<QComboBox *>(QStringLiteral("ComboBoxUtilisateur"));
        auto *save = form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer"));
        QVERIFY(save->isEnabled());
        // The rights table is renamed only while Zoé is chosen, so reading her rights fails while
        // every later read works.
        QVERIFY_THROWS_NO_EXCEPTION(db->exec(QStringLiteral("RENAME TABLE droits TO droits_absents")));
        users->setCurrentIndex(1); // Zoé: her rights cannot be read
        QVERIFY_THROWS_NO_EXCEPTION(db->exec(QStringLiteral("RENAME TABLE droits_absents TO droits")));
        // The failed load is recorded: one error prompt is shown and both save buttons are
        // disabled.
        QVERIFY(!form.rightsLoaded());
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error).size(), 1);
        QVERIFY(!save->isEnabled());
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer2"))->isEnabled());
        // Two "yes" answers are queued, so any confirmation the slot asked would be accepted; none
        // may be asked.
        services.prompts.answers = {true, true};
        // Even a click that reaches the slot saves nothing and asks nothing.
        QMetaObject::invokeMethod(&form, "BitBtnEnregistrerClick");
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Question), QStringList());
        // Zoé's stored rights and the journal are untouched.
        QCOMPARE(readUserRights(QStringLiteral("zed")), (QStringList{"ELEVE_AJOUT", "VERSEMENT_AJOUT"}));
        QCOMPARE(journalCount(), 0);
        // Choosing the user again reads the rights and allows saving.
        users->setCurrentIndex(0);
        users->setCurrentIndex(1);
        QVERIFY(form.rightsLoaded());
        QVERIFY(save->isEnabled());
    }

    void emptySetAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        // Rows: the answer to the confirmation shown before saving an empty set of rights.
        QTest::newRow("No restores the stored rights") << false;
        QTest::newRow("Yes removes every right") << true;
    }
    void emptySetAsksFirst()
    {
        QFETCH(bool, answer);
        db = std::make_unique<TestDatabase>();
        loginAsAdmin();
        addUser(QStringLiteral("bea"), QStringLiteral("Béatrice"));
        grant(QStringLiteral("bea"), {QStringLiteral("ELEVE_AJOUT")});
        TAttributionDroitsForm form;
        form.show();
        auto *ajout = form.findChild<QCheckBox *>(TAttributionDroitsForm::boxObjectName(QStringLiteral("ELEVE_AJOUT")));
        QVERIFY(ajout->isChecked());
        // Unchecking the only right leaves the selection empty, which triggers the question on
        // save.
        ajout->click();
        QVERIFY(!ajout->isChecked());
        services.prompts.answers = {answer};
        form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer"))->click();
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Question),
                 QStringList{QStringLiteral("L'utilisateur 'Béatrice' n'aura plus de droits, voulez-vous continuer?")});
        // "No" restores the loaded rights on screen; "yes" keeps the box unchecked.
        QCOMPARE(ajout->isChecked(), !answer);
        // "Yes" deletes Béatrice's rows and journals the change; "no" saves and journals nothing.
        QCOMPARE(db->count(QStringLiteral("droits"), QStringLiteral("utilisateur = 'bea'")), answer ? 0 : 1);
        QCOMPARE(journalCount(), answer ? 1 : 0);
    }

    void noUserNoScreen()
    {
        db = std::make_unique<TestDatabase>();
        loginAsAdmin();
        TAttributionDroitsForm form;
        // With no account in the database the form offers no user.
        QCOMPARE(form.userCount(), 0);
        TAttributionDroitsForm::open(nullptr); // returns at once: nothing to exec
        // Opening then shows only the message that no user is registered.
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Aucun utilisateur n'est enregistré.")});
    }
};

// Runs TestDroits as a plain test executable, with no second desk.
TUITIONIX_TEST_MAIN(TestDroits)
} // namespace tst_droits

#include "tst_droits.moc"

/*
 * Maps a user's right codes to the commands the main window may show, reads and saves a user's
 * rights in the year database, and holds the catalogue behind the rights screen. commandVisibility
 * depends only on its arguments; sessionCommandVisibility feeds it from the session and the
 * multiple-bank parameter. The catalogue lists every check box with its page, sub-page and code.
 * groups() derives the screen's sections from runs of boxes, and rules() pairs box ids with the
 * ids that checking or unchecking them also changes. TDroitsSelection keeps the checked box ids
 * and the ordered code list in step through change(), which applies those rules one level deep.
 */
#include "security/UnitDroits.h"
#include "core/ALDataModuleU.h"
#include "core/TransactionGuard.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "core/UnitJournal.h"
#include "core/UnitParametre.h"

TCommandVisibility commandVisibility(const QStringList &droits, bool canEditArchive, bool multipleBank)
{
    using C = CommandId;
    const auto has = [&droits](const QString &code) { return droits.contains(code); };
    // w gates every command that writes data, while consulting and printing depend on the right
    // alone. For example, droit::EleveAjout without the archive-edit flag hides both EleveNouveau
    // and FichierImporter.
    const bool w = canEditArchive;
    TCommandVisibility v;

    v.set(C::FichierNiveau, has(droit::GestionNiveaux));
    v.set(C::FichierClasse, has(droit::GestionClasses));
    v.set(C::FichierSalle, has(droit::GestionSalles));
    v.set(C::MenuFichierExporter, has(droit::EleveImpression));

    // Fee management needs write access and the right; the bank screen also needs the
    // multiple-bank setting.
    const bool gestionFrais = w && has(droit::CreationFraisExigibles);
    v.set(C::MenuScolariteFrais, gestionFrais);
    v.set(C::ScolariteBanques, gestionFrais && multipleBank);

    const bool eleveNouveau = w && has(droit::EleveAjout);
    const bool eleveConsulter = has(droit::EleveConsultation);
    v.set(C::EleveNouveau, eleveNouveau);
    v.set(C::FichierImporter, eleveNouveau);
    v.set(C::EleveConsulter, eleveConsulter);
    // The import writes photos: it needs write permission as well.
    v.set(C::EleveChargerPhotos, w && has(droit::EleveModificationPhoto));
    v.set(C::EleveTransfert, w && has(droit::EleveTransfert));
    v.set(C::EleveAncien, w && has(droit::AjoutAncienEleve));
    v.set(C::EleveCartesIdentite, has(droit::CartesScolaires));
    v.set(C::EleveCartesAcces, has(droit::CartesScolaires));
    v.set(C::EleveSuppressionGroupee, w && has(droit::EleveSuppression));
    v.set(C::EleveCandidatures, w && has(droit::SaisieFicheCandidats));
    // The student menu shows when either adding or consulting is visible.
    const bool menuEleve = eleveNouveau || eleveConsulter;
    v.set(C::MenuScolariteEleve, menuEleve);
    v.set(C::ScolariteGroupes, eleveConsulter);

    const bool versementNouveau = w && has(droit::VersementAjout);
    v.set(C::VersementNouveau, versementNouveau);
    // Payment by fee records payments too: same gate as the other payment entries.
    v.set(C::VersementParFrais, versementNouveau);
    v.set(C::VersementGroupe, versementNouveau);
    const bool versementConsulter = has(droit::VersementConsultation);
    v.set(C::VersementConsulter, versementConsulter);
    const bool menuVersement = versementNouveau || versementConsulter;
    v.set(C::MenuScolariteVersement, menuVersement);

    const bool listes = has(droit::EleveImpression);
    v.set(C::ImprimerListeProvisoire, listes);
    v.set(C::ImprimerListeEnRegle, listes);
    v.set(C::ImprimerListeInsolvables, listes);
    v.set(C::ImprimerListingParBanque, listes && multipleBank);
    const bool journaux = has(droit::ImpressionListeVersements);
    v.set(C::ImprimerJournalVersements, journaux);
    v.set(C::ImprimerJournalParCategorie, journaux);
    v.set(C::ImprimerJournalResume, journaux);
    v.set(C::ImprimerJournalParEleve, journaux);
    const bool bilans = has(droit::ImpressionBilanVersements);
    v.set(C::ImprimerBilanDetaille, bilans);
    v.set(C::ImprimerBilanResume, bilans);
    v.set(C::ImprimerBilanReductions, bilans);
    v.set(C::ImprimerCertificat, has(droit::ImpressionCertificat));
    // The print menu follows the list and journal rights only, not the bilan or certificate
    // rights.
    const bool menuImprimer = listes || journaux;
    v.set(C::MenuScolariteImprimer, menuImprimer);
    // The top-level menu shows if any of its submenus does, with fee management counted directly.
    v.set(C::MenuScolarite, menuEleve || menuVersement || menuImprimer || gestionFrais);

    const bool depenses = has(droit::GestionDepenses);
    v.set(C::MenuDepenses, depenses);
    v.set(C::DepensesEnregistrer, w && depenses);
    v.set(C::DepensesParticuliere, w && depenses);

    v.set(C::RecettesCategories, has(droit::OtherIncomesCategory));
    // Any one of the four other-income rights shows the command.
    v.set(C::Recettes, has(droit::OtherIncomesConsultation) || has(droit::OtherIncomesAjout)
                           || has(droit::OtherIncomesModification) || has(droit::OtherIncomesSuppression));

    v.set(C::ParametresGlobaux, has(droit::ParamGlobaux));
    v.set(C::MenuParametresExamensSeries, has(droit::ParamExamensSeries));
    v.set(C::ParametresFraisParNiveau, has(droit::FraisParNiveau));
    v.set(C::ParametresFraisParEleve, has(droit::FraisParEleve));
    v.set(C::ParametresReduireFrais, has(droit::ReductionFraisParEleve));
    // The matricule format also needs write access.
    v.set(C::ParametresFormatMatricules, has(droit::FormatMatricule) && w);

    const bool candidats = has(droit::ImpressionCandidats);
    v.set(C::MenuEtatsCandidats, candidats);
    v.set(C::EtatsTousCandidats, candidats);
    v.set(C::EtatsListeCandidats, candidats);

    // All three user-administration commands hang on the creation right.
    const bool usr = has(droit::UsrCreation);
    v.set(C::MenuAdministrationUtilisateur, usr);
    v.set(C::UtilisateurConsulter, usr);
    v.set(C::UtilisateurDroits, usr);
    v.set(C::AdministrationJournal, has(droit::JournalConsultation));

    v.set(C::ShortcutEleves, eleveConsulter);
    v.set(C::ShortcutJournal, has(droit::JournalConsultation));
    return v;
}

TCommandVisibility sessionCommandVisibility()
{
    const TSession &s = session();
    bool multipleBank = false;
    // A failed read is only logged and leaves multipleBank false, so the bank-specific commands
    // stay hidden.
    try {
        // The default is "0" when the parameter is unset; only the exact text "1" counts as
        // enabled.
        multipleBank = TParametre::GetParamValueText(s.Annee, ParamMultipleBank, QStringLiteral("0"))
                       == QLatin1String("1");
    } catch (const TAppException &e) {
        qWarning("Parameter %s not read: %s", qPrintable(ParamMultipleBank), e.what());
    }
    return commandVisibility(s.Droits, s.CanEditArchive, multipleBank);
}

bool canModifyPrivileges()
{
    // Both are needed: the session's archive-edit flag and the privilege-modification right.
    return session().CanEditArchive && session().hasRight(droit::ModificationPrivileges);
}

QString privilegesRefusedText()
{
    return QStringLiteral("Vous n'êtes pas autorisé à modifier les privilèges des utilisateurs pour cette année "
                          "scolaire.");
}

QStringList readUserRights(const QString &login)
{
    // Codes come back in insertion order (id ascending), which is the order saveUserRights inserts
    // them.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT droit FROM droits WHERE utilisateur = :login ORDER BY id ASC"),
        {{QStringLiteral("login"), login}});
    QStringList codes;
    while (q.next())
        codes.append(q.value(0).toString());
    return codes;
}

bool saveUserRights(const QString &login, const QStringList &codes, const QString &ancienneDroits)
{
    // Permission is checked before the login and before any write.
    if (!canModifyPrivileges())
        throw TAppException(privilegesRefusedText());
    if (login.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez sélectionner un utilisateur."));
    // Duplicates are dropped, keeping the first occurrence: [A, B, A] is saved and logged as "A,
    // B".
    QStringList unique;
    for (const QString &c : codes)
        if (!unique.contains(c))
            unique.append(c);
    // This text is compared with ancienneDroits, which must use the same ", " separator and order
    // to count as unchanged. For example, "A, B" against "B, A" counts as a change.
    const QString nouveaux = unique.join(QStringLiteral(", "));
    TALDataModule &dm = dataModule();
    // commit() is reached only after every statement has succeeded; an exception skips it and
    // leaves the transaction to the guard.
    TTransactionGuard guard(dm);
    {
        // The whole set is replaced: all rows are deleted, then each unique code is inserted, so
        // an empty list leaves the user with no rights.
        dm.execYear(QStringLiteral("DELETE FROM droits WHERE utilisateur = :login"), {{QStringLiteral("login"), login}});
        for (const QString &code : unique)
            dm.execYear(QStringLiteral("INSERT INTO droits (droit, utilisateur) VALUES (:droit, :login)"),
                        {{QStringLiteral("droit"), code}, {QStringLiteral("login"), login}});
        // Rights are rewritten even when unchanged, but the journal entry and the true result
        // happen only when the text differs.
        const bool changed = nouveaux != ancienneDroits;
        if (changed)
            UpdateJournal(session().Login,
                          QStringLiteral("Modification des droits de l'utilisateur :  ") + login
                              + QStringLiteral("\r\n") + QStringLiteral(" Anciens Droits : ") + ancienneDroits
                              + QStringLiteral("\r\n") + QStringLiteral("Nouveaux Droits : ") + nouveaux,
                          journal::DomaineAdministration, journal::OperationModification);
        guard.commit();
        return changed;
    }
}

// ---------------------------------------------------------------------------
// Catalogue of the rights screen

namespace {

// groups() compares boxes against these page names to choose each section's select-all behaviour.
const QString PBases = QStringLiteral("Bases");
const QString PEleves = QStringLiteral("Elèves");
const QString PTuitionix = QStringLiteral("VELTOR Tuitionix");
const QString PReport = QStringLiteral("VELTOR Report");
const QString PTimeTable = QStringLiteral("VELTOR TimeTable");
const QString PPrivileges = QStringLiteral("Autres Privillèges");
const QString PAdmin = QStringLiteral("Administrateur");

// The second box carrying NOTE_IMPRESSION (grades printing).
const QString NoteImpressionReport = QStringLiteral("NOTE_IMPRESSION_REPORT");

// Order matters: groups() starts a new section whenever the page or sub-page differs from the
// previous box, so the boxes of one section must stay contiguous.
QList<TDroitBox> buildCatalogue()
{
    QList<TDroitBox> c;
    // The id defaults to the code. Only a second box for a code already listed needs its own id,
    // because box() and the checked set are keyed by id.
    const auto add = [&c](const QString &page, const QString &sub, const char *caption, const char *code,
                          const QString &id = {}) {
        const QString k = QString::fromUtf8(code);
        c.append(TDroitBox{id.isEmpty() ? k : id, page, sub, QString::fromUtf8(caption), k});
    };
    const QString none;
    add(PBases, none, "Gestion des sections", "GESTION_SECTIONS");
    add(PBases, none, "Gestion des niveaux", "GESTION_NIVEAUX");
    add(PBases, none, "Gestion des salles de classe", "GESTION_SALLE_DE_CLASSE");
    add(PBases, none, "Gestion des classes", "GESTION_CLASSES");
    add(PBases, none, "Gestion du personnel", "GESTION_PERSONNEL");
    add(PBases, none, "Gestion des matières et des leçons", "GESTION_MATIERES_LECONS");

    add(PEleves, none, "Ajout", "ELEVE_AJOUT");
    add(PEleves, none, "Consultation", "ELEVE_CONSULTATION");
    add(PEleves, none, "Modification", "ELEVE_MODIFICATION");
    add(PEleves, none, "Suppression", "ELEVE_SUPPRESSION");
    add(PEleves, none, "Modification du nom", "ELEVE_MODIFICATION_NOM");
    add(PEleves, none, "Modification de la date de naissance", "ELEVE_MODIFICATION_DATE_NAISSANCE");
    add(PEleves, none, "Modification de la photo", "ELEVE_MODIFICATION_PHOTO");
    add(PEleves, none, "Transfert d'élèves d'une classse vers une autre", "ELEVE_TRANSFERT");
    add(PEleves, none, "Ajout d'un ancien élève", "AJOUT_ANCIEN_ELEVE");
    add(PEleves, none, "Impression", "ELEVE_IMPRESSION");
    add(PEleves, none, "Paramétrage du format des matricules", "PARAMETRES_FORMAT_MATRICULE");
    add(PEleves, none, "Impression des cartes scolaires", "GESTION_DES_CARTES_DIDENTITES_SCOLAIRES");

    const QString sVers = QStringLiteral("Versements");
    add(PTuitionix, sVers, "Impression Bilan des versements", "IMPRESSION_BILAN_DES_VERSEMENTS");
    add(PTuitionix, sVers, "Impression Liste des versements", "IMPRESSION_LISTE_DES_VERSEMENTS");
    add(PTuitionix, sVers, "Création des frais exigibles", "CREATION_DES_FRAIS_EXIGIBLES");
    add(PTuitionix, sVers, "Réimprimer un reçu de versement", "VERSEMENT_REIMPRIMER");
    add(PTuitionix, sVers, "Consultation des versements", "VERSEMENT_CONSULTATION");
    add(PTuitionix, sVers, "Annuler un versement", "VERSEMENT_ANNULE");
    add(PTuitionix, sVers, "Réaliser un versement", "VERSEMENT_AJOUT");
    const QString sParam = QStringLiteral("Paramètres");
    add(PTuitionix, sParam, "Paramètres des frais par niveau", "PARAMETRE_FRAIS_PAR_NIVEAU");
    add(PTuitionix, sParam, "Paramètres des frais par élève", "PARAMETRE_FRAIS_PAR_ELEVE");
    add(PTuitionix, sParam, "Réduction des frais", "REDUCTION_FRAIS_PAR_ELEVE");
    add(PTuitionix, sParam, "Définir la date limite des motifs de réduction", "MOTIF_REDUCTION_DATE_LIMITE");
    const QString sAutres = QStringLiteral("Autres");
    // This box carries NOTE_IMPRESSION, which the grades-printing box on the notes sub-page also
    // carries under its own id; change() keeps the two in step.
    add(PTuitionix, sAutres, "Gestion des dépenses", "NOTE_IMPRESSION");
    const QString sRecettes = QStringLiteral("Autres Recettes");
    add(PTuitionix, sRecettes, "Gestion des catégories de recettes", "OTHER_INCOMES_CATEGORY_GESTION");
    add(PTuitionix, sRecettes, "Consultation des recettes", "OTHER_INCOMES_CONSULTATION");
    add(PTuitionix, sRecettes, "Ajout des recettes", "OTHER_INCOMES_AJOUT");
    add(PTuitionix, sRecettes, "Modification des recettes", "OTHER_INCOMES_MODIFICATION");
    add(PTuitionix, sRecettes, "Suppression des recettes", "OTHER_INCOMES_SUPPRESSION");

    const QString sNotes = QStringLiteral("Notes");
    add(PReport, sNotes, "Calcul des notes et des moyennes", "NOTE_CALCUL");
    add(PReport, sNotes, "Modification", "NOTE_MODIFICATION");
    add(PReport, sNotes, "Annuler la saisie", "NOTE_ANNULATION");
    add(PReport, sNotes, "Consultation", "NOTE_CONSULTATION");
    add(PReport, sNotes, "Saisie", "NOTE_SAISIE");
    add(PReport, sNotes, "Impression", "NOTE_IMPRESSION", NoteImpressionReport);
    add(PReport, sNotes, "Dispense et annulation de la dispense", "NOTE_DISPENSE");
    add(PReport, sNotes, "Annuler un devoir", "DEVOIR_ANNULLATION");
    add(PReport, sNotes, "Imprimer les bulletins", "NOTE_IMPRESSION_BULLETIN");
    add(PReport, sNotes, "Imprimer les PV", "NOTE_IMPRESSION_PV");
    add(PReport, sNotes, "Imprimer les décisions des conseils", "NOTE_IMPRESSION_DECISIONS_CONSEILS_DE_CLASSE");
    add(PReport, sNotes, "Imprimer les statistiques", "NOTE_IMPRESSION_STATISTIQUES");
    add(PReport, sNotes, "Imprimer les documents de fin d'année", "NOTE_IMPRESSION_DOCUMENT_FIN_ANNEE");
    add(PReport, sNotes, "Consulter le journal des notes", "NOTE_CONSULTATION_DU_JOURNAL_DES_MODIFICATIONS");
    add(PReport, sNotes, "Reconduire une note", "NOTE_RECONDUCTION");
    add(PReport, sNotes, "Saisir les notes d'un élève particulier", "NOTE_MODIFIER_ELEVES_PARTICULIER");
    const QString sDisc = QStringLiteral("Discipline");
    add(PReport, sDisc, "Annulation de la discipline des élèves", "DISC_ANNULATION_ELEVE");
    add(PReport, sDisc, "Modification de la discipline des élèves", "DISC_MODIFICATION_ELEVE");
    add(PReport, sDisc, "Saisie de la discipline des élèves", "DISC_SAISIE_ELEVE");
    add(PReport, sDisc, "Impression de la discipline des élèves", "DISC_IMPRESSION_ELEVE");
    add(PReport, sDisc, "Impression du bilan disciplinaire", "DISCIPLINE_IMPRESSION_BILAN");
    add(PReport, sDisc, "Impression des élèves exclus (définitive ou temporaire)", "DISCIPLINE_IMPRESSION_EXCLUS");
    add(PReport, sDisc, "Impression des élèves traduits au conseil de discipline",
        "DISCIPLINE_IMPRESSION_ELEVE_TRADUITS_AU_CD");
    add(PReport, sDisc, "Consulter la conduite des élèves", "DISCIPLINE_CONSULTER_CONDUITE");
    add(PReport, sParam, "Paramètres par niveau", "PARAM_NIVEAU");
    add(PReport, sParam, "Paramètres par classe", "PARAM_CLASSE");
    add(PReport, sParam, "Paramètres des proportions des notes", "PARAM_PROPORTIONS_NOTES");
    add(PReport, sParam, "Effectuer les dérogations", "PARAMETRES_DEROGATION");
    add(PReport, sParam, "Effectuer le paramètrage de VELTOR report", "PARAMETRES_REPPORT");
    add(PReport, sParam, "Paramétrer les compétences", "PARAMETRES_COMPETENCES");
    add(PReport, sAutres, "Imprimer la demande de transfert", "NOTE_IMPRESSION_DEMANDE_DE_TRANSFERT");
    add(PReport, sAutres, "Imprimer les bulletins déjà signés par le responsable",
        "NOTE_IMPRESSION_BULLETIN_AVEC_SIGNATURE");

    const QString sEdt = QStringLiteral("Emplois de temps");
    add(PTimeTable, sEdt, "Programmer les cours", "TIME_TABLE_PROGRAMMER_COURS");
    add(PTimeTable, sEdt, "Modifier le responsable d'un cours", "TIME_TABLE_MODIFIER_RESPONSABLE_COURS");
    add(PTimeTable, sEdt, "Paramétrer la répartition des lecons par enseignant", "TIME_TABLE_PARAMETRER_LECON_COURS");
    add(PTimeTable, sEdt, "Imprimer les emplois de temps", "TIME_TABLE_IMPRIMER_EMPLOIS_TEMPS");
    add(PTimeTable, sEdt, "Parametrer les plages horaires", "PARAMETRES_HORAIRES");
    add(PTimeTable, sEdt, "Effectuer le paramétrage de VELTOR TimeTable", "PARAMETRES_TIMETABLE");
    const QString sCahier = QStringLiteral("Cahier de texte");
    add(PTimeTable, sCahier, "Modifier le cahier de texte", "TIME_TABLE_MODIFIER_CAHIER_DE_TEXTE");
    add(PTimeTable, sCahier, "Remplir le cahier de texte", "TIME_TABLE_REMPLIR_CAHIER_DE_TEXTE");
    add(PTimeTable, sCahier, "Valider le cahier de texte", "TIME_TABLE_VALIDER_CAHIER_DE_TEXTE");
    add(PTimeTable, sCahier, "Imprimer la progression", "TIME_TABLE_IMPRIMER_PROGRESSION");
    add(PTimeTable, sCahier, "Imprimer le détail des heures de cours faites", "TIME_TABLE_IMPRIMER_HORAIRES_COURS");
    add(PTimeTable, sCahier, "Supprimer une ligne non validée du cahier de texte",
        "TIME_TABLE_SUPPRIMER_CAHIER_DE_TEXTE");
    add(PTimeTable, sCahier, "Remplissage différer du cahier de texte", "TIME_TABLE_REMPLIR_CAHIER_DE_TEXTE_DIFFERE");

    add(PPrivileges, none, "Modifier les Archives", "MODIFIER_LES_ARCHIVES");
    add(PPrivileges, none, "Imprimer les Archives", "IMPRIMER_LES_ARCHIVES");
    add(PPrivileges, none, "Consulter les Archives", "CONSULTER_LES_ARCHIVES");
    add(PPrivileges, none, "Paramètres globaux", "PARAM_GLOBAUX");
    add(PPrivileges, none, "Paramètres des examens", "PARAM_EXAMENS_SERIES");
    add(PPrivileges, none, "Impression des candidats aux examens", "IMPRESSION_CANDIDATS_AUX_EXAMENS");
    add(PPrivileges, none, "Saisir la fiche des candidats aux examens", "SAISIS_FICHE_CANDIDATS_EXAMEN");
    add(PPrivileges, none, "Impression des certificats de scolarité", "IMPRESSION_CERIFICAT_SCOLARITE");

    add(PAdmin, none, "Activer une nouvelle année scolaire", "ACTIVER_ANNEE_SCOLAIRE");
    add(PAdmin, none, "Consultation du journal", "JOURNAL_CONSULTATION");
    add(PAdmin, none, "Sauvegarde et restauration de la base de données", "SAUVEGARDE_RESTAURATION");
    add(PAdmin, none, "Impression de la liste des utilisateurs", "USR_IMPRESSION");
    add(PAdmin, none, "Supression des utilisateurs", "USR_SUPPRESSION");
    add(PAdmin, none, "Suspension / Activation des utilisateurs", "USR_SUSPENSION_ACTIVATION");
    add(PAdmin, none, "Modification des utilisateurs", "USR_MODIFICATION");
    add(PAdmin, none, "Création des utilisateurs", "USR_CREATION");
    add(PAdmin, none, "Modification des privillèges", "ADMINISTRATION_UTILISATEUR_MODIFICATION_PRIVILLEGES");
    return c;
}

// For one box id, the ids also checked when it is checked and the ids also unchecked when it is
// unchecked.
struct TRule {
    QStringList checks;
    QStringList unchecks;
};

QHash<QString, TRule> buildRules()
{
    QHash<QString, TRule> r;
    const QStringList consult{QStringLiteral("ELEVE_CONSULTATION")};
    const QStringList consultModif{QStringLiteral("ELEVE_CONSULTATION"), QStringLiteral("ELEVE_MODIFICATION")};
    // Unchecking consultation unchecks these directly.
    r[QStringLiteral("ELEVE_CONSULTATION")].unchecks = {
        QStringLiteral("ELEVE_MODIFICATION"), QStringLiteral("ELEVE_AJOUT"), QStringLiteral("ELEVE_MODIFICATION_NOM"),
        QStringLiteral("ELEVE_MODIFICATION_DATE_NAISSANCE"), QStringLiteral("ELEVE_MODIFICATION_PHOTO"),
        QStringLiteral("IMPRESSION_CERIFICAT_SCOLARITE"), QStringLiteral("IMPRESSION_CANDIDATS_AUX_EXAMENS"),
        QStringLiteral("GESTION_DES_CARTES_DIDENTITES_SCOLAIRES"), QStringLiteral("AJOUT_ANCIEN_ELEVE")};
    r[QStringLiteral("ELEVE_MODIFICATION")].checks = consult;
    r[QStringLiteral("ELEVE_MODIFICATION")].unchecks = {
        QStringLiteral("ELEVE_MODIFICATION_NOM"), QStringLiteral("ELEVE_MODIFICATION_DATE_NAISSANCE"),
        QStringLiteral("ELEVE_MODIFICATION_PHOTO"), QStringLiteral("ELEVE_TRANSFERT")};
    // The fine-grained edits list both consultation and modification, because rules do not chain.
    // Checking ELEVE_MODIFICATION_PHOTO checks both of them at once.
    for (const char *id : {"ELEVE_MODIFICATION_NOM", "ELEVE_MODIFICATION_DATE_NAISSANCE", "ELEVE_MODIFICATION_PHOTO",
                           "ELEVE_TRANSFERT"})
        r[QString::fromLatin1(id)].checks = consultModif;
    for (const char *id : {"ELEVE_SUPPRESSION", "GESTION_DES_CARTES_DIDENTITES_SCOLAIRES",
                           "IMPRESSION_CERIFICAT_SCOLARITE", "IMPRESSION_CANDIDATS_AUX_EXAMENS"})
        r[QString::fromLatin1(id)].checks = consult;

    r[QStringLiteral("VERSEMENT_CONSULTATION")].unchecks = {
        QStringLiteral("IMPRESSION_LISTE_DES_VERSEMENTS"), QStringLiteral("IMPRESSION_BILAN_DES_VERSEMENTS"),
        QStringLiteral("VERSEMENT_REIMPRIMER"), QStringLiteral("VERSEMENT_ANNULE")};
    for (const char *id : {"IMPRESSION_LISTE_DES_VERSEMENTS", "IMPRESSION_BILAN_DES_VERSEMENTS"})
        r[QString::fromLatin1(id)].checks = {QStringLiteral("VERSEMENT_CONSULTATION")};

    r[QStringLiteral("CONSULTER_LES_ARCHIVES")].unchecks = {QStringLiteral("IMPRIMER_LES_ARCHIVES")};
    r[QStringLiteral("IMPRIMER_LES_ARCHIVES")].checks = {QStringLiteral("CONSULTER_LES_ARCHIVES")};
    // Modifying archives lists both reading rights, because checking IMPRIMER from this rule would
    // not go on to check CONSULTER.
    r[QStringLiteral("MODIFIER_LES_ARCHIVES")].checks = {QStringLiteral("CONSULTER_LES_ARCHIVES"),
                                                          QStringLiteral("IMPRIMER_LES_ARCHIVES")};

    const QString conduite = QStringLiteral("DISCIPLINE_CONSULTER_CONDUITE");
    QStringList discipline;
    // Taken from the catalogue's Discipline sub-page, so any box added there depends on the
    // conduct box both ways.
    for (const TDroitBox &b : TDroitsSelection::catalogue())
        if (b.subPage == QLatin1String("Discipline") && b.id != conduite)
            discipline.append(b.id);
    r[conduite].unchecks = discipline;
    for (const QString &id : discipline)
        r[id].checks = {conduite};

    const QString noteConsult = QStringLiteral("NOTE_CONSULTATION");
    r[noteConsult].unchecks = {
        QStringLiteral("NOTE_SAISIE"), QStringLiteral("NOTE_ANNULATION"), QStringLiteral("NOTE_RECONDUCTION"),
        QStringLiteral("NOTE_DISPENSE"), QStringLiteral("NOTE_CALCUL"), QStringLiteral("NOTE_IMPRESSION_BULLETIN"),
        QStringLiteral("NOTE_IMPRESSION_PV"), QStringLiteral("NOTE_IMPRESSION_DECISIONS_CONSEILS_DE_CLASSE"),
        QStringLiteral("NOTE_IMPRESSION_STATISTIQUES"), QStringLiteral("NOTE_IMPRESSION_DOCUMENT_FIN_ANNEE"),
        QStringLiteral("NOTE_IMPRESSION_DEMANDE_DE_TRANSFERT"), QStringLiteral("NOTE_MODIFIER_ELEVES_PARTICULIER")};
    for (const char *id : {"NOTE_SAISIE", "NOTE_IMPRESSION_PV", "NOTE_IMPRESSION_DECISIONS_CONSEILS_DE_CLASSE",
                           "NOTE_IMPRESSION_STATISTIQUES", "NOTE_IMPRESSION_DOCUMENT_FIN_ANNEE"})
        r[QString::fromLatin1(id)].checks = {noteConsult};

    // A one-way rule: unchecking the plain fill box does not uncheck the deferred one.
    r[QStringLiteral("TIME_TABLE_REMPLIR_CAHIER_DE_TEXTE_DIFFERE")].checks = {
        QStringLiteral("TIME_TABLE_REMPLIR_CAHIER_DE_TEXTE")};
    return r;
}

const QHash<QString, TRule> &rules()
{
    // A function-local static, built once on first use; C++ makes that initialisation thread-safe.
    static const QHash<QString, TRule> r = buildRules();
    return r;
}

} // namespace

const QList<TDroitBox> &TDroitsSelection::catalogue()
{
    static const QList<TDroitBox> c = buildCatalogue();
    return c;
}

const QList<TDroitGroup> &TDroitsSelection::groups()
{
    // Sections are runs of consecutive boxes with the same page and sub-page, kept in catalogue
    // order.
    static const QList<TDroitGroup> g = [] {
        QList<TDroitGroup> out;
        for (const TDroitBox &b : catalogue()) {
            if (out.isEmpty() || out.last().page != b.page || out.last().subPage != b.subPage) {
                // Only these pages select all their boxes and show the undetermined state.
                const bool all = (b.page == PBases || b.page == PEleves)
                                 || (b.page == PReport
                                     && (b.subPage == QLatin1String("Notes") || b.subPage == QLatin1String("Discipline")
                                         || b.subPage == QStringLiteral("Paramètres")
                                         || b.subPage == QLatin1String("Autres")))
                                 || (b.page == PTuitionix && b.subPage == QLatin1String("Autres Recettes"));
                // The Versements select-all only checks two boxes (see selectAll) and never
                // unchecks anything.
                const bool versements = b.page == PTuitionix && b.subPage == QLatin1String("Versements");
                out.append(TDroitGroup{b.page, b.subPage,
                                       all          ? TDroitGroup::SelectAll::AllBoxes
                                       : versements ? TDroitGroup::SelectAll::VersementsOnly
                                                    : TDroitGroup::SelectAll::Nothing,
                                       {}, all});
            }
            out.last().boxIds.append(b.id);
        }
        return out;
    }();
    return g;
}

// Linear search by id; returns nullptr for an unknown id.
const TDroitBox *TDroitsSelection::box(const QString &id)
{
    for (const TDroitBox &b : catalogue())
        if (b.id == id)
            return &b;
    return nullptr;
}

// value() yields an empty TRule for ids without rules, so these return empty lists.
QStringList TDroitsSelection::checksAlso(const QString &id) { return rules().value(id).checks; }
QStringList TDroitsSelection::unchecksAlso(const QString &id) { return rules().value(id).unchecks; }

void TDroitsSelection::load(const QStringList &codes)
{
    // Codes are deduplicated in their first-seen order. Codes with no box are kept in m_codes, so
    // they are not lost from the user's rights.
    m_codes.clear();
    for (const QString &c : codes)
        if (!m_codes.contains(c))
            m_codes.append(c);
    m_checked.clear();
    // A box is checked when its code is loaded, so both NOTE_IMPRESSION boxes come up checked
    // together.
    for (const TDroitBox &b : catalogue())
        if (m_codes.contains(b.code))
            m_checked.insert(b.id);
}

void TDroitsSelection::change(const QString &id, bool checked, bool runRule)
{
    const TDroitBox *b = box(id);
    // An unknown id or a box already in the target state does nothing; this is also what stops
    // repeated rule application.
    if (!b || isChecked(id) == checked)
        return;
    // Every box showing the same code follows.
    for (const TDroitBox &other : catalogue())
        if (other.code == b->code) {
            if (checked)
                m_checked.insert(other.id);
            else
                m_checked.remove(other.id);
        }
    // m_codes keeps its order: a new code goes to the end, and an unchecked one is removed
    // wherever it appears.
    if (checked) {
        if (!m_codes.contains(b->code))
            m_codes.append(b->code);
    } else {
        m_codes.removeAll(b->code);
    }
    // Rules apply only one level deep, because targets are changed with runRule false. Unchecking
    // ELEVE_CONSULTATION unchecks ELEVE_MODIFICATION but leaves ELEVE_TRANSFERT, which only
    // ELEVE_MODIFICATION's own rule lists.
    if (!runRule)
        return;
    // Rules are looked up by the box id acted on, not its code, so NOTE_IMPRESSION_REPORT, which
    // has no rule, changes nothing else.
    const QStringList targets = checked ? checksAlso(id) : unchecksAlso(id);
    for (const QString &t : targets)
        change(t, checked, false);
}

void TDroitsSelection::setChecked(const QString &id, bool checked) { change(id, checked, true); }

void TDroitsSelection::selectAll(const QString &groupKey, bool checked)
{
    // An unknown group key matches nothing and does nothing.
    for (const TDroitGroup &g : groups()) {
        if (g.key() != groupKey)
            continue;
        if (g.kind == TDroitGroup::SelectAll::Nothing)
            return;
        // Versements: checking selects just the fee-creation and payment boxes, with their rules;
        // unchecking leaves the section as it is.
        if (g.kind == TDroitGroup::SelectAll::VersementsOnly) {
            if (checked) {
                change(QStringLiteral("CREATION_DES_FRAIS_EXIGIBLES"), true, true);
                change(QStringLiteral("VERSEMENT_AJOUT"), true, true);
            }
            return;
        }
        // Each box changes with its rules, so a section's select-all can reach boxes on other
        // pages. Unchecking the student page unchecks consultation, which also unchecks
        // IMPRESSION_CERIFICAT_SCOLARITE on the privileges page.
        for (const QString &id : g.boxIds)
            change(id, checked, true);
        return;
    }
}

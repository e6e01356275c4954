#pragma once
#include "core/CommandCatalogue.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>

// Right codes checked by this application.
namespace droit {
inline const QString GestionNiveaux = QStringLiteral("GESTION_NIVEAUX");
inline const QString GestionClasses = QStringLiteral("GESTION_CLASSES");
inline const QString GestionSalles = QStringLiteral("GESTION_SALLE_DE_CLASSE");
inline const QString EleveAjout = QStringLiteral("ELEVE_AJOUT");
inline const QString EleveConsultation = QStringLiteral("ELEVE_CONSULTATION");
inline const QString EleveModification = QStringLiteral("ELEVE_MODIFICATION");
inline const QString EleveSuppression = QStringLiteral("ELEVE_SUPPRESSION");
inline const QString EleveModificationPhoto = QStringLiteral("ELEVE_MODIFICATION_PHOTO");
inline const QString EleveTransfert = QStringLiteral("ELEVE_TRANSFERT");
inline const QString AjoutAncienEleve = QStringLiteral("AJOUT_ANCIEN_ELEVE");
inline const QString EleveImpression = QStringLiteral("ELEVE_IMPRESSION");
inline const QString FormatMatricule = QStringLiteral("PARAMETRES_FORMAT_MATRICULE");
inline const QString CartesScolaires = QStringLiteral("GESTION_DES_CARTES_DIDENTITES_SCOLAIRES");
inline const QString ImpressionBilanVersements = QStringLiteral("IMPRESSION_BILAN_DES_VERSEMENTS");
inline const QString ImpressionListeVersements = QStringLiteral("IMPRESSION_LISTE_DES_VERSEMENTS");
inline const QString CreationFraisExigibles = QStringLiteral("CREATION_DES_FRAIS_EXIGIBLES");
inline const QString VersementReimprimer = QStringLiteral("VERSEMENT_REIMPRIMER");
inline const QString VersementConsultation = QStringLiteral("VERSEMENT_CONSULTATION");
inline const QString VersementAnnule = QStringLiteral("VERSEMENT_ANNULE");
inline const QString VersementAjout = QStringLiteral("VERSEMENT_AJOUT");
inline const QString FraisParNiveau = QStringLiteral("PARAMETRE_FRAIS_PAR_NIVEAU");
inline const QString FraisParEleve = QStringLiteral("PARAMETRE_FRAIS_PAR_ELEVE");
inline const QString ReductionFraisParEleve = QStringLiteral("REDUCTION_FRAIS_PAR_ELEVE");
inline const QString MotifReductionDateLimite = QStringLiteral("MOTIF_REDUCTION_DATE_LIMITE");
inline const QString GestionDepenses = QStringLiteral("NOTE_IMPRESSION");
inline const QString OtherIncomesCategory = QStringLiteral("OTHER_INCOMES_CATEGORY_GESTION");
inline const QString OtherIncomesConsultation = QStringLiteral("OTHER_INCOMES_CONSULTATION");
inline const QString OtherIncomesAjout = QStringLiteral("OTHER_INCOMES_AJOUT");
inline const QString OtherIncomesModification = QStringLiteral("OTHER_INCOMES_MODIFICATION");
inline const QString OtherIncomesSuppression = QStringLiteral("OTHER_INCOMES_SUPPRESSION");
inline const QString ModifierArchives = QStringLiteral("MODIFIER_LES_ARCHIVES");
inline const QString ImprimerArchives = QStringLiteral("IMPRIMER_LES_ARCHIVES");
inline const QString ConsulterArchives = QStringLiteral("CONSULTER_LES_ARCHIVES");
inline const QString ParamGlobaux = QStringLiteral("PARAM_GLOBAUX");
inline const QString ParamExamensSeries = QStringLiteral("PARAM_EXAMENS_SERIES");
inline const QString ImpressionCandidats = QStringLiteral("IMPRESSION_CANDIDATS_AUX_EXAMENS");
inline const QString SaisieFicheCandidats = QStringLiteral("SAISIS_FICHE_CANDIDATS_EXAMEN");
inline const QString ImpressionCertificat = QStringLiteral("IMPRESSION_CERIFICAT_SCOLARITE");
inline const QString JournalConsultation = QStringLiteral("JOURNAL_CONSULTATION");
inline const QString UsrCreation = QStringLiteral("USR_CREATION");
inline const QString ModificationPrivileges = QStringLiteral("ADMINISTRATION_UTILISATEUR_MODIFICATION_PRIVILLEGES");
} // namespace droit

// Parameter that makes payments go to several banks.
inline const QString ParamMultipleBank = QStringLiteral("TUITIONIX_SCHOOL_FEES_PAYED_IN_MULTIPLE_BANK");

// Which commands and menus of the main window are visible. Commands that no
// rule names are always visible.
class TCommandVisibility {
public:
    bool isVisible(CommandId id) const
    {
        const auto it = m_visible.find(id);
        return it == m_visible.end() || it->second;
    }
    void set(CommandId id, bool visible) { m_visible[id] = visible; }
    const std::map<CommandId, bool> &rules() const { return m_visible; }

private:
    std::map<CommandId, bool> m_visible;
};

// A pure function of the rights, the write permission of the year and the
// multiple-bank parameter ("1" or not).
TCommandVisibility commandVisibility(const QStringList &droits, bool canEditArchive, bool multipleBank);
// The same from the session and the parameter of its year.
TCommandVisibility sessionCommandVisibility();

// Saving rights and fee authorisations needs write permission and the
// privilege-modification right.
bool canModifyPrivileges();
QString privilegesRefusedText();

// Rights as stored (table droits), in insertion order.
QStringList readUserRights(const QString &login);
// Replaces the user's rows by `codes` in one transaction; the journal entry is
// written only when the joined text differs from `ancienneDroits`. Returns
// whether an entry was written. Throws TAppException (rolled back) on failure
// or when the session may not modify privileges.
bool saveUserRights(const QString &login, const QStringList &codes, const QString &ancienneDroits);

// One box of the rights screen.
struct TDroitBox {
    QString id;      // unique; the code, except for the second box of a shared code
    QString page;
    QString subPage; // empty for a page without sub-pages
    QString caption;
    QString code;
};

// A page (or sub-page) with its "Tout sélectionner" box.
struct TDroitGroup {
    // AllBoxes: every box of the page; VersementsOnly: checking sets the two
    // boxes of fee creation and payment, unchecking does nothing; Nothing: the
    // box selects nothing.
    enum class SelectAll { AllBoxes, VersementsOnly, Nothing };
    QString page;
    QString subPage;
    SelectAll kind;
    QStringList boxIds;
    // A click on one of its boxes shows "Tout sélectionner" undetermined.
    bool showsUndetermined = false;
    QString key() const { return subPage.isEmpty() ? page : page + QLatin1Char('/') + subPage; }
};

// The boxes of the rights screen and their dependency rules, without widgets:
// the screen mirrors this model.
class TDroitsSelection {
public:
    static const QList<TDroitBox> &catalogue();
    static const QList<TDroitGroup> &groups();
    static const TDroitBox *box(const QString &id);
    // Boxes that a box checks when it becomes checked / unchecks when it
    // becomes unchecked.
    static QStringList checksAlso(const QString &id);
    static QStringList unchecksAlso(const QString &id);

    // Working list and boxes from stored codes (unknown codes are kept).
    void load(const QStringList &codes);
    // A click on a box: its own rule is applied to the boxes it names.
    void setChecked(const QString &id, bool checked);
    // "Tout sélectionner" of a group.
    void selectAll(const QString &groupKey, bool checked);

    bool isChecked(const QString &id) const { return m_checked.contains(id); }
    const QStringList &codes() const { return m_codes; }
    QString codesText() const { return m_codes.join(QStringLiteral(", ")); }

private:
    void change(const QString &id, bool checked, bool runRule);

    QSet<QString> m_checked;
    QStringList m_codes;
};

/*
 * Edits and stores the rule that builds student matricules for one scope: the whole school, a
 * section, a level or a class. buildParamMatricule turns the three segments' input into a
 * TCParamMatricule or a refusal text, segmentSaisieOf maps a stored segment back to screen input,
 * and saveParamMatricule updates or inserts the rule with a journal entry in one transaction. In
 * the dialog, the scope combo drives a cascade section → levels → classes, and each change ends in
 * loadRule, which shows the stored rule of the current scope and entity. The example field and the
 * save button both validate through buildParamMatricule, so the preview and the save refuse the
 * same input.
 */
#include "students/UnitGenerationMatricule.h"

#include "core/ALDataModuleU.h"
#include "core/TransactionGuard.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "ui/Sounds.h"
#include "core/UnitJournal.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Object-name suffixes of the three group boxes, in segment index order 0 prefix, 1 infix, 2
// suffix, the same order used by m_segments and buildParamMatricule.
const char *const SegmentNames[3] = {"Prefixe", "Infixe", "Suffixe"};

// Refusal for a segment of type Valeur whose trimmed text is empty; index 0 is the prefix, 1 the
// infix and any other index the suffix.
QString valeurManquante(int segment)
{
    switch (segment) {
    case 0: return QStringLiteral("Vous devez saisir la valeur du prefixe.");
    case 1: return QStringLiteral("Vous devez saisir la valeur de l'infixe.");
    default: return QStringLiteral("Vous devez saisir la valeur du suffixe.");
    }
}

// Phrase inserted into refusal texts, e.g. "La longueur maximale " + "du préfixe" + " doit être…".
QString nomSegment(int segment)
{
    switch (segment) {
    case 0: return QStringLiteral("du préfixe");
    case 1: return QStringLiteral("de l'infixe");
    default: return QStringLiteral("du suffixe");
    }
}

// Scope word for the journal entry, keyed by the level string from currentLevel: "1" section, "2"
// niveau, "3" classe; "0" and any other value give "établissement".
QString porteeText(const QString &level)
{
    if (level == QLatin1String("1"))
        return QStringLiteral("section");
    if (level == QLatin1String("2"))
        return QStringLiteral("niveau");
    if (level == QLatin1String("3"))
        return QStringLiteral("classe");
    return QStringLiteral("établissement");
}

} // namespace

// Two passes over the segments. The first pass classifies each one: fixed values are trimmed,
// checked and counted by their length, generated ones get the generated marker plus class and
// lengths, and absent ones get the absent marker. The second pass checks generated lengths and
// adds each maximum. Example: prefix Valeur "ELV" (3), infix absent, suffix generated 4..6 gives
// total 3 + 6 = 9, which is accepted; a suffix max of 38 would give 41 > 40 and be refused. On
// refusal `out` is left untouched.
QString buildParamMatricule(const TSegmentSaisie &prefixe, const TSegmentSaisie &infixe,
                            const TSegmentSaisie &suffixe, const QString &level, const QString &codeEntite,
                            TCParamMatricule &out)
{
    // Pointers let one loop index the three segments in the order the rule's constructor takes
    // them.
    const TSegmentSaisie *segs[3] = {&prefixe, &infixe, &suffixe};
    QString values[3];
    int mins[3] = {0, 0, 0}, maxs[3] = {0, 0, 0};
    // Segments that are not generated keep an alphanumeric class and lengths 0/0 in the stored
    // rule.
    QString chars[3] = {TCParamMatricule::CharAlphanumerique, TCParamMatricule::CharAlphanumerique,
                        TCParamMatricule::CharAlphanumerique};
    bool anyGenerated = false;
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        const TSegmentSaisie &s = *segs[i];
        if (s.type == TSegmentSaisie::Valeur) {
            // The trimmed text is what gets stored, so surrounding spaces typed by the user never
            // reach the rule.
            values[i] = s.valeur.trimmed();
            if (values[i].isEmpty())
                return valeurManquante(i);
            // These two texts mean "absent" and "generated" in the table.
            if (values[i] == TCParamMatricule::Absent || values[i] == TCParamMatricule::Genere)
                return QStringLiteral("La valeur ") + nomSegment(i) + QStringLiteral(" ne peut pas être \"") +
                       values[i] + QStringLiteral("\".");
            // Fixed segments count their exact length, generated ones their maximum, so total is
            // the longest matricule the rule can produce.
            total += int(values[i].size());
        } else if (s.type == TSegmentSaisie::Generee) {
            values[i] = TCParamMatricule::Genere;
            // An out-of-range class index is clamped to 0 or 2 rather than refused, and it is
            // stored as the text "0", "1" or "2".
            chars[i] = QString::number(qBound(0, s.charClass, 2));
            mins[i] = s.min;
            maxs[i] = s.max;
            anyGenerated = true;
        } else {
            values[i] = TCParamMatricule::Absent;
        }
    }
    // A rule made only of fixed or absent segments is refused here, before any length check.
    if (!anyGenerated)
        return QStringLiteral("Au moins une composante (Préfixe, Infixe ou Suffixe) doit être générée. Veuillez que "
                              "c'est le cas");
    for (int i = 0; i < 3; ++i) {
        if (values[i] != TCParamMatricule::Genere)
            continue;
        // A generated segment with max 0, which is the spin box default, is refused; a negative
        // min is refused with the same text.
        if (mins[i] < 0 || maxs[i] < 1)
            return QStringLiteral("La longueur maximale ") + nomSegment(i) +
                   QStringLiteral(" doit être d'au moins 1 caractère.");
        // e.g. min 5 with max 3 is refused, while min equal to max (a fixed length) is accepted.
        if (mins[i] > maxs[i])
            return QStringLiteral("La longueur minimale ") + nomSegment(i) +
                   QStringLiteral(" ne peut pas dépasser sa longueur maximale.");
        // Only generated segments reach this line, so their max adds to the fixed lengths already
        // counted.
        total += maxs[i];
    }
    // MatriculeMaxLength is 40, the same bound the value fields and the spin boxes use.
    if (total > MatriculeMaxLength)
        return QStringLiteral("Un matricule ne peut pas dépasser ") + QString::number(MatriculeMaxLength) +
               QStringLiteral(" caractères : veuillez réduire les longueurs.");
    // Arguments go prefix, infix, suffix, each as value, min, max and class, then the level and
    // the entity code.
    out = TCParamMatricule(values[0], mins[0], maxs[0], chars[0], values[1], mins[1], maxs[1], chars[1], values[2],
                           mins[2], maxs[2], chars[2], QStringLiteral("0"), level, codeEntite);
    return {};
}

// Inverse of buildParamMatricule: the reserved marker texts decide the type. A class that does not
// parse, or lies outside 0..2, falls back to 0. Fixed and absent segments keep the default class
// and 0/0 lengths.
TSegmentSaisie segmentSaisieOf(const QString &value, int min, int max, const QString &charClass)
{
    TSegmentSaisie s;
    if (value == TCParamMatricule::Absent) {
        s.type = TSegmentSaisie::Absente;
    } else if (value == TCParamMatricule::Genere) {
        s.type = TSegmentSaisie::Generee;
        bool ok = false;
        const int c = charClass.toInt(&ok);
        s.charClass = ok && c >= 0 && c <= 2 ? c : 0;
        s.min = min;
        s.max = max;
    } else {
        s.type = TSegmentSaisie::Valeur;
        s.valeur = value;
    }
    return s;
}

// The right is checked before the transaction opens, so a refused user causes no database work.
void saveParamMatricule(const TCParamMatricule &rule, const QString &login)
{
    requireWriteRight(QStringLiteral("PARAMETRES_FORMAT_MATRICULE"));
    TALDataModule &dm = dataModule();
    // The same bind map serves both statements; "id" is added only for the UPDATE.
    QVariantMap binds{{QStringLiteral("prefixe"), rule.GetPrefixe()},
                      {QStringLiteral("prefixe_min"), rule.GetPrefixeMin()},
                      {QStringLiteral("prefixe_max"), rule.GetPrefixeMax()},
                      {QStringLiteral("prefixe_char"), rule.GetPrefixeChar()},
                      {QStringLiteral("infixe"), rule.GetInfixe()},
                      {QStringLiteral("infixe_min"), rule.GetInfixeMin()},
                      {QStringLiteral("infixe_max"), rule.GetInfixeMax()},
                      {QStringLiteral("infixe_char"), rule.GetInfixeChar()},
                      {QStringLiteral("suffixe"), rule.GetSuffixe()},
                      {QStringLiteral("suffixe_min"), rule.GetSuffixeMin()},
                      {QStringLiteral("suffixe_max"), rule.GetSuffixeMax()},
                      {QStringLiteral("suffixe_char"), rule.GetSuffixeChar()},
                      {QStringLiteral("level"), rule.GetLevel()},
                      {QStringLiteral("code_entite"), rule.GetCodeEntite()}};
    try {
        // The existence lookup runs inside the transaction, so the choice between update and
        // insert and the write itself are made together. A second save for the same level and
        // entity therefore rewrites that row instead of adding another.
        TTransactionGuard guard(dm);
        const auto existing = TCParamMatricule::FindByLevelCodeEntite(rule.GetLevel(), rule.GetCodeEntite());
        if (existing) {
            binds.insert(QStringLiteral("id"), existing->GetId());
            dm.execYear(QStringLiteral(
                            "UPDATE generation_matricule SET prefixe = :prefixe, prefixe_min = :prefixe_min, "
                            "prefixe_max = :prefixe_max, prefixe_char = :prefixe_char, infixe = :infixe, "
                            "infixe_min = :infixe_min, infixe_max = :infixe_max, infixe_char = :infixe_char, "
                            "suffixe = :suffixe, suffixe_min = :suffixe_min, suffixe_max = :suffixe_max, "
                            "suffixe_char = :suffixe_char, level = :level, code_entite = :code_entite WHERE id = :id"),
                        binds);
        } else {
            dm.execYear(QStringLiteral("INSERT INTO generation_matricule (prefixe, prefixe_min, prefixe_max, "
                                       "prefixe_char, infixe, infixe_min, infixe_max, infixe_char, suffixe, "
                                       "suffixe_min, suffixe_max, suffixe_char, level, code_entite) VALUES (:prefixe, "
                                       ":prefixe_min, :prefixe_max, :prefixe_char, :infixe, :infixe_min, :infixe_max, "
                                       ":infixe_char, :suffixe, :suffixe_min, :suffixe_max, :suffixe_char, :level, "
                                       ":code_entite)"),
                        binds);
        }
        // Message holds the scope word, the entity code (left out for the whole-school code) and
        // the rule's pattern. The operation is a modification when a row existed and an addition
        // otherwise. It is written before the commit.
        UpdateJournal(login,
                      QStringLiteral("Format des matricules (") + porteeText(rule.GetLevel()) +
                          (rule.GetCodeEntite() == TCParamMatricule::ToutEtablissement
                               ? QString()
                               : QLatin1Char(' ') + rule.GetCodeEntite()) +
                          QStringLiteral(") : ") + rule.pattern(),
                      journal::DomaineElementsDeBase,
                      existing ? journal::OperationModification : journal::OperationAjout);
        // Reached only when the write and the journal entry both succeeded.
        guard.commit();
    } catch (const TAppException &) {
        // Open datasets are closed before the same exception is rethrown to the caller.
        dm.CloseAllDataSet();
        throw;
    }
}

// Builds the scope combos, the three segment boxes, the read-only example and the buttons, then
// connects the signals. The section, level and class lists stay empty until the scope is changed
// to 1 or more.
TFormGenerationMatricule::TFormGenerationMatricule(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormGenerationMatricule"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Paramètres de génération des matricules"));

    auto *root = new QVBoxLayout(this);
    auto *titre = new QLabel(QStringLiteral("Paramètre de génération des matricules des élèves"), this);
    titre->setObjectName(QStringLiteral("LabelTitre"));
    QFont f = titre->font();
    f.setBold(true);
    titre->setFont(f);
    root->addWidget(titre);

    auto *scope = new QFormLayout;
    m_portee = new QComboBox(this);
    m_portee->setObjectName(QStringLiteral("ComboBoxPortee"));
    m_portee->addItems({QStringLiteral("Tout l'établissement"), QStringLiteral("Une section"),
                        QStringLiteral("Un niveau"), QStringLiteral("Une classe")});
    m_section = new QComboBox(this);
    m_section->setObjectName(QStringLiteral("ComboBoxSection"));
    m_niveau = new QComboBox(this);
    m_niveau->setObjectName(QStringLiteral("ComboBoxNiveau"));
    m_classe = new QComboBox(this);
    m_classe->setObjectName(QStringLiteral("ComboBoxClasse"));
    scope->addRow(QStringLiteral("Portée :"), m_portee);
    scope->addRow(QStringLiteral("Section :"), m_section);
    scope->addRow(QStringLiteral("Niveau :"), m_niveau);
    scope->addRow(QStringLiteral("Classe :"), m_classe);
    root->addLayout(scope);

    auto *groups = new QHBoxLayout;
    const QString titles[3] = {QStringLiteral("Préfixe"), QStringLiteral("Infixe"), QStringLiteral("Suffixe")};
    for (int i = 0; i < 3; ++i) {
        m_segments[i] = makeSegment(titles[i], QLatin1String(SegmentNames[i]));
        groups->addWidget(m_segments[i].box);
    }
    root->addLayout(groups);

    auto *exemple = new QFormLayout;
    m_exemple = new QLineEdit(this);
    m_exemple->setObjectName(QStringLiteral("EditExemple"));
    m_exemple->setReadOnly(true);
    exemple->addRow(QStringLiteral("Exemple :"), m_exemple);
    root->addLayout(exemple);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_enregistrer = new QPushButton(QStringLiteral("&Enregistrer"), this);
    m_enregistrer->setObjectName(QStringLiteral("BitBtnEnregistrer"));
    m_fermer = new QPushButton(QStringLiteral("&Fermer"), this);
    m_fermer->setObjectName(QStringLiteral("BitBtnFermer"));
    buttons->addWidget(m_enregistrer);
    buttons->addWidget(m_fermer);
    root->addLayout(buttons);

    // Set once here: saving needs both archive editing and the format right of the session.
    m_enregistrer->setEnabled(session().CanEditArchive &&
                              session().hasRight(QStringLiteral("PARAMETRES_FORMAT_MATRICULE")));

    connect(m_portee, &QComboBox::currentIndexChanged, this, &TFormGenerationMatricule::ComboBoxPorteeChange);
    connect(m_section, &QComboBox::currentIndexChanged, this, &TFormGenerationMatricule::ComboBoxSectionChange);
    connect(m_niveau, &QComboBox::currentIndexChanged, this, &TFormGenerationMatricule::ComboBoxNiveauChange);
    connect(m_classe, &QComboBox::currentIndexChanged, this, &TFormGenerationMatricule::ComboBoxClasseChange);
    connect(m_enregistrer, &QPushButton::clicked, this, &TFormGenerationMatricule::BitBtnEnregistrerClick);
    connect(m_fermer, &QPushButton::clicked, this, &QDialog::close);

    // The default scope is index 0, so the three entity combos start disabled and loadRule shows
    // the whole-school rule.
    applyScopeEnabling();
    loadRule();
}

// Item order in the type combo (Absente, Valeur, Générée) matches TSegmentSaisie's enum 0/1/2, and
// the class combo order matches 0 alphanumeric, 1 alphabetic, 2 numeric, so currentIndex is used
// directly as the value. The value field and the spin boxes are bounded by MatriculeMaxLength. Any
// edit refreshes the example, and a type change also re-applies enabling.
TFormGenerationMatricule::SegmentControls TFormGenerationMatricule::makeSegment(const QString &title,
                                                                                const QString &suffix)
{
    SegmentControls c;
    c.box = new QGroupBox(title, this);
    c.box->setObjectName(QStringLiteral("GroupBox") + suffix);
    auto *form = new QFormLayout(c.box);
    c.type = new QComboBox(c.box);
    c.type->setObjectName(QStringLiteral("ComboBoxType") + suffix);
    c.type->addItems({QStringLiteral("Absente"), QStringLiteral("Valeur"), QStringLiteral("Générée")});
    c.charClass = new QComboBox(c.box);
    c.charClass->setObjectName(QStringLiteral("ComboBoxCaractere") + suffix);
    c.charClass->addItems({QStringLiteral("Alphanumérique"), QStringLiteral("Alphabétique"), QStringLiteral("Numérique")});
    c.valeur = new QLineEdit(c.box);
    c.valeur->setObjectName(QStringLiteral("EditValeur") + suffix);
    c.valeur->setMaxLength(MatriculeMaxLength);
    c.min = new QSpinBox(c.box);
    c.min->setObjectName(QStringLiteral("SpinEditMin") + suffix);
    c.min->setRange(0, MatriculeMaxLength);
    c.max = new QSpinBox(c.box);
    c.max->setObjectName(QStringLiteral("SpinEditMax") + suffix);
    c.max->setRange(0, MatriculeMaxLength);
    form->addRow(QStringLiteral("Type :"), c.type);
    form->addRow(QStringLiteral("Caractères :"), c.charClass);
    form->addRow(QStringLiteral("Valeur :"), c.valeur);
    form->addRow(QStringLiteral("Longueur min :"), c.min);
    form->addRow(QStringLiteral("Longueur max :"), c.max);

    connect(c.type, &QComboBox::currentIndexChanged, this, &TFormGenerationMatricule::segmentTypeChanged);
    connect(c.charClass, &QComboBox::currentIndexChanged, this, &TFormGenerationMatricule::updateExemple);
    connect(c.valeur, &QLineEdit::textChanged, this, &TFormGenerationMatricule::updateExemple);
    connect(c.min, &QSpinBox::valueChanged, this, &TFormGenerationMatricule::updateExemple);
    connect(c.max, &QSpinBox::valueChanged, this, &TFormGenerationMatricule::updateExemple);
    // Controls start disabled to match the default type index 0 (Absente); segmentTypeChanged
    // adjusts them later.
    c.charClass->setEnabled(false);
    c.valeur->setEnabled(false);
    c.min->setEnabled(false);
    c.max->setEnabled(false);
    return c;
}

void TFormGenerationMatricule::open(QWidget *parent)
{
    auto *form = new TFormGenerationMatricule(parent);
    // The form frees itself when closed, so the caller keeps no pointer.
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

// The level is the scope index as text: "0" school, "1" section, "2" niveau, "3" classe.
QString TFormGenerationMatricule::currentLevel() const { return QString::number(m_portee->currentIndex()); }

QString TFormGenerationMatricule::currentCodeEntite() const
{
    switch (m_portee->currentIndex()) {
    // Sections keep their id as the item data and their code under UserRole + 1; the code is the
    // entity, while the id serves fillNiveaux. A -1 index (empty list) gives an empty code.
    case 1: return m_section->currentIndex() < 0 ? QString() : m_section->currentData(Qt::UserRole + 1).toString();
    case 2: return m_niveau->currentIndex() < 0 ? QString() : m_niveau->currentData().toString();
    case 3: return m_classe->currentIndex() < 0 ? QString() : m_classe->currentData().toString();
    default: return TCParamMatricule::ToutEtablissement;
    }
}

TSegmentSaisie TFormGenerationMatricule::saisie(int segment) const
{
    const SegmentControls &c = m_segments[segment];
    TSegmentSaisie s;
    // Raw values: trimming and range checks are left to buildParamMatricule.
    s.type = c.type->currentIndex();
    s.valeur = c.valeur->text();
    s.charClass = c.charClass->currentIndex();
    s.min = c.min->value();
    s.max = c.max->value();
    return s;
}

void TFormGenerationMatricule::fillSections()
{
    // Blocking stops ComboBoxSectionChange, and with it a rule reload, from firing on every clear
    // and add; the caller drives the cascade instead.
    const QSignalBlocker block(m_section);
    m_section->clear();
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT id, code, libelle FROM section ORDER BY libelle"));
    while (q.next()) {
        m_section->addItem(q.value(2).toString(), q.value(0));
        m_section->setItemData(m_section->count() - 1, q.value(1), Qt::UserRole + 1);
    }
    // The first section is selected, or none (-1) when the table has no rows.
    m_section->setCurrentIndex(m_section->count() > 0 ? 0 : -1);
}

void TFormGenerationMatricule::fillNiveaux()
{
    const QSignalBlocker block(m_niveau);
    m_niveau->clear();
    // Without a selected section the list stays empty, which also empties the classes in
    // fillClasses.
    if (m_section->currentIndex() >= 0) {
        QSqlQuery q = dataModule().execYear(
            QStringLiteral("SELECT code, nom FROM niveau WHERE id_section = :id_section ORDER BY ordre, nom"),
            {{QStringLiteral("id_section"), m_section->currentData()}});
        while (q.next())
            m_niveau->addItem(q.value(1).toString(), q.value(0));
    }
    m_niveau->setCurrentIndex(m_niveau->count() > 0 ? 0 : -1);
}

void TFormGenerationMatricule::fillClasses()
{
    const QSignalBlocker block(m_classe);
    m_classe->clear();
    if (m_niveau->currentIndex() >= 0) {
        // Classes are matched on the level code held as the niveau item's data.
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT code, lib FROM classe WHERE niv = :niv ORDER BY code"),
                                            {{QStringLiteral("niv"), m_niveau->currentData()}});
        while (q.next())
            m_classe->addItem(q.value(1).toString(), q.value(0));
    }
    m_classe->setCurrentIndex(m_classe->count() > 0 ? 0 : -1);
}

void TFormGenerationMatricule::applyScopeEnabling()
{
    const int scope = m_portee->currentIndex();
    // Each deeper combo is enabled from its own scope on; e.g. scope 2 enables section and niveau
    // but leaves classe disabled.
    m_section->setEnabled(scope >= 1);
    m_niveau->setEnabled(scope >= 2);
    m_classe->setEnabled(scope >= 3);
}

// Since the fill methods block signals, this handler refills the lists itself. Scope 0 leaves them
// untouched, and scope 1 refreshes only the sections. Query failures are shown as an error.
// loadRule still runs, so the segments always match the current scope and entity.
void TFormGenerationMatricule::ComboBoxPorteeChange()
{
    const int scope = m_portee->currentIndex();
    applyScopeEnabling();
    try {
        if (scope >= 1) {
            fillSections();
            if (m_section->count() == 0) {
                // With no section, these fills give empty lists so no stale level or class stays
                // selected.
                fillNiveaux();
                fillClasses();
                prompts().warning(scope == 3 ? QStringLiteral("Veuillez créer les Sections")
                                             : QStringLiteral("Veuillez créer les sections"));
            } else if (scope >= 2) {
                fillNiveaux();
                fillClasses();
                if (m_niveau->count() == 0)
                    prompts().warning(QStringLiteral("Veuillez créer les niveaux"));
                else if (scope == 3 && m_classe->count() == 0)
                    prompts().warning(QStringLiteral("Veuillez créer les Classes"));
            }
        }
    } catch (const TAppException &e) {
        prompts().error(QStringLiteral("Une erreur est survenue.\r\n") + e.message());
    }
    loadRule();
}

// Scope 1 needs only the section itself, so the lists below are refilled only from scope 2 upward.
void TFormGenerationMatricule::ComboBoxSectionChange()
{
    const int scope = m_portee->currentIndex();
    try {
        if (scope >= 2) {
            fillNiveaux();
            fillClasses();
            if (m_niveau->count() == 0)
                prompts().warning(QStringLiteral("Veuillez créer les niveaux"));
            else if (scope == 3 && m_classe->count() == 0)
                prompts().warning(QStringLiteral("Veuillez créer les Classes"));
        }
    } catch (const TAppException &e) {
        prompts().error(QStringLiteral("Une erreur est survenue.\r\n") + e.message());
    }
    loadRule();
}

void TFormGenerationMatricule::ComboBoxNiveauChange()
{
    try {
        // Only scope 3 depends on the class list.
        if (m_portee->currentIndex() == 3) {
            fillClasses();
            if (m_classe->count() == 0)
                prompts().warning(QStringLiteral("Veuillez créer les Classes"));
        }
    } catch (const TAppException &e) {
        prompts().error(QStringLiteral("Une erreur est survenue.\r\n") + e.message());
    }
    loadRule();
}

void TFormGenerationMatricule::ComboBoxClasseChange() { loadRule(); }

void TFormGenerationMatricule::showSegment(SegmentControls &c, const TSegmentSaisie &s)
{
    // Setting the type emits the type signal and the other setters emit updateExemple; inside
    // loadRule those updates return early because m_loading is set.
    c.type->setCurrentIndex(s.type);
    c.valeur->setText(s.valeur);
    c.charClass->setCurrentIndex(s.charClass);
    c.min->setValue(s.min);
    c.max->setValue(s.max);
}

void TFormGenerationMatricule::clearSegments()
{
    // A default TSegmentSaisie is Absente with an empty value and 0 for class, min and max.
    for (SegmentControls &c : m_segments)
        showSegment(c, TSegmentSaisie());
}

// Segments are cleared first, so a scope with no stored rule shows all three absent and the
// example stays empty (no generated segment). An empty entity code skips the lookup. m_loading
// keeps updateExemple from validating half-filled segments; the final segmentTypeChanged applies
// enabling and computes the example once.
void TFormGenerationMatricule::loadRule()
{
    m_loading = true;
    clearSegments();
    const QString code = currentCodeEntite();
    if (!code.isEmpty()) {
        try {
            if (const auto rule = TCParamMatricule::FindByLevelCodeEntite(currentLevel(), code)) {
                showSegment(m_segments[0], segmentSaisieOf(rule->GetPrefixe(), rule->GetPrefixeMin(),
                                                           rule->GetPrefixeMax(), rule->GetPrefixeChar()));
                showSegment(m_segments[1], segmentSaisieOf(rule->GetInfixe(), rule->GetInfixeMin(),
                                                           rule->GetInfixeMax(), rule->GetInfixeChar()));
                showSegment(m_segments[2], segmentSaisieOf(rule->GetSuffixe(), rule->GetSuffixeMin(),
                                                           rule->GetSuffixeMax(), rule->GetSuffixeChar()));
            }
        } catch (const TAppException &e) {
            prompts().error(QStringLiteral("Une erreur est survenue.\r\n") + e.message());
        }
    }
    m_loading = false;
    segmentTypeChanged();
}

void TFormGenerationMatricule::segmentTypeChanged()
{
    for (SegmentControls &c : m_segments) {
        const int type = c.type->currentIndex();
        // Valeur enables only the text field, Generee only the class and the two lengths, and
        // Absente none of them.
        c.valeur->setEnabled(type == TSegmentSaisie::Valeur);
        c.charClass->setEnabled(type == TSegmentSaisie::Generee);
        c.min->setEnabled(type == TSegmentSaisie::Generee);
        c.max->setEnabled(type == TSegmentSaisie::Generee);
    }
    updateExemple();
}

// Uses the same validation as saving, but a refusal or a generation failure only clears the field,
// with no message.
void TFormGenerationMatricule::updateExemple()
{
    if (m_loading)
        return;
    TCParamMatricule rule;
    const QString refusal = buildParamMatricule(saisie(0), saisie(1), saisie(2), currentLevel(), currentCodeEntite(), rule);
    if (!refusal.isEmpty()) {
        m_exemple->clear();
        return;
    }
    try {
        m_exemple->setText(TCParamMatricule::Generate(rule, true));
    } catch (const TAppException &) {
        m_exemple->clear();
    }
}

void TFormGenerationMatricule::BitBtnEnregistrerClick()
{
    // An empty code means the list of the current scope is empty.
    const QString code = currentCodeEntite();
    if (code.isEmpty()) {
        const int scope = m_portee->currentIndex();
        // The first missing level of the cascade is named: e.g. scope 3 with sections but no
        // levels gives "Veuillez créer les niveaux".
        prompts().warning(scope == 1 || m_section->count() == 0 ? QStringLiteral("Veuillez créer les sections")
                          : scope == 2 || m_niveau->count() == 0 ? QStringLiteral("Veuillez créer les niveaux")
                                                                 : QStringLiteral("Veuillez créer les Classes"));
        return;
    }
    TCParamMatricule rule;
    const QString refusal = buildParamMatricule(saisie(0), saisie(1), saisie(2), currentLevel(), code, rule);
    if (!refusal.isEmpty()) {
        prompts().warning(refusal);
        return;
    }
    try {
        // On success the example is recomputed; on failure a sound and the error are shown and the
        // screen keeps its input.
        saveParamMatricule(rule, session().Login);
        playSuccessSound();
        updateExemple();
    } catch (const TAppException &e) {
        playFailureSound();
        prompts().error(QStringLiteral("Une erreur est survenue.\r\n") + e.message());
    }
}

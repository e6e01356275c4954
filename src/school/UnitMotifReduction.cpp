/*
 * Provides the list screen for reduction reasons and the dialog that creates or edits one. The
 * list reads its rows through schoollists::MotifsReduction, filtered by the trimmed name. It hands
 * deletion to motifops with the id from column 0 and the name from column 1. The dialog is reset
 * by initialiser before every use, which also reads the date-limit right, and writeEntry sends its
 * fields to motifops::Enregistrer.
 */
#include "school/UnitMotifReduction.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "ui/Sounds.h"
#include "school/ReferenceLists.h"
#include "school/SchoolOps.h"
#include "ui/ScreenHelpers.h"
#include "school/UniteCMotifReduction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// Returns the server date when it can be read; on TAppException the local machine's date is used
// instead.
QDate today()
{
    try {
        return getServerDateTime().date();
    } catch (const TAppException &) {
        return QDate::currentDate();
    }
}
} // namespace

TFormGestionMotifReduction::TFormGestionMotifReduction(QWidget *parent)
    : TListScreenBase(parent, QStringLiteral("TFormGestionMotifReduction"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" - Paramétrer les modtifs de réduction"));
    EditNom = screenui::makeEdit(this, QStringLiteral("EditNom"), 100);
    filterRow()->addWidget(new QLabel(QStringLiteral("Nom :"), this));
    filterRow()->addWidget(EditNom);
    setupGrid(QStringLiteral("DBGridMotif"),
              {QStringLiteral("Id"), QStringLiteral("Motif"), QStringLiteral("Type"), QStringLiteral("Valeur"),
               QStringLiteral("Date limite")},
              {0});
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("Nouveau")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("Fermer")});
    // The name filter is trimmed before it reaches the query.
    setQuerySource([this] { return schoollists::MotifsReduction(EditNom->text().trimmed()); });
    // The search text applies at the next refresh; Enter refreshes.
    connect(EditNom, &QLineEdit::returnPressed, this, &TFormGestionMotifReduction::refresh);
    resize(700, 440);
    refresh();
}

// Writing is allowed only while the session's year is active, with no separate right check.
bool TFormGestionMotifReduction::writeAllowed() const { return session().AnneeActive; }

void TFormGestionMotifReduction::newEntry()
{
    auto *d = new TFormEditMotifReduction(this);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" -- Ajouter un motif de réduction"));
    // Id 0 resets the dialog to a blank new reason.
    d->initialiser(0);
    openEditor(d, RefreshAfterSave | RefreshOnClose);
}

void TFormGestionMotifReduction::modifyEntry()
{
    const QString aucun = QStringLiteral("Aucun motif sélectionné.");
    const int row = requireSelection(aucun);
    if (row < 0)
        return;
    auto *d = new TFormEditMotifReduction(this);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" -- Modifier un motif de réduction"));
    // initialiser throws when the reason is no longer found. The dialog was never shown, so it is
    // deleted here and nothing opens.
    if (!screenui::attempt([&] { d->initialiser(cell(row, 0).toInt()); })) {
        delete d;
        return;
    }
    openEditor(d, RefreshAfterSave | RefreshOnClose);
}

void TFormGestionMotifReduction::deleteEntry()
{
    TDeletion d;
    d.noSelection = QStringLiteral("Aucun motif sélectionné.");
    // Column 0 holds the id; column 1 holds the name used in the question and passed to Supprimer.
    d.check = [this](int row) { motifops::VerifierSuppression(cell(row, 0).toInt()); };
    d.confirmation = [this](int row) {
        return QStringLiteral("Êtes-vous sûr de vouloir supprimer le motif de réduction \"") + cell(row, 1).toString() +
               QStringLiteral("\" ?");
    };
    d.operation = [this](int row) { motifops::Supprimer(cell(row, 0).toInt(), cell(row, 1).toString()); };
    deleteSelected(d);
}

// ---------------------------------------------------------------- dialog

TFormEditMotifReduction::TFormEditMotifReduction(QWidget *parent)
    : TEditDialogBase(Mode::New, parent, QStringLiteral("TFormEditMotifReduction"))
{
    EditMotif = screenui::makeEdit(this, QStringLiteral("EditMotif"), 100);
    ComboBoxType = new QComboBox(this);
    ComboBoxType->setObjectName(QStringLiteral("ComboBoxType"));
    // Item order matters: index 0 is MontantVariable and index 1 is Pourcentage, as initialiser
    // and clearForm assume.
    ComboBoxType->addItems({TCMotifReduction::MontantVariable, TCMotifReduction::Pourcentage});
    EditValeur = screenui::makeEdit(this, QStringLiteral("EditValeur"), 20);
    LabelExplication = new QLabel(this);
    LabelExplication->setObjectName(QStringLiteral("LabelExplication"));
    CheckBoxAucuneDateLimite = new QCheckBox(QStringLiteral("Aucune date limite"), this);
    CheckBoxAucuneDateLimite->setObjectName(QStringLiteral("CheckBoxAucuneDateLimite"));
    DateTimePickerDateLimite = new QDateEdit(this);
    DateTimePickerDateLimite->setObjectName(QStringLiteral("DateTimePickerDateLimite"));
    DateTimePickerDateLimite->setCalendarPopup(true);
    DateTimePickerDateLimite->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    form()->addRow(QStringLiteral("Motif :"), EditMotif);
    form()->addRow(QStringLiteral("Type :"), ComboBoxType);
    form()->addRow(QStringLiteral("Valeur :"), EditValeur);
    form()->addRow(QString(), LabelExplication);
    form()->addRow(QString(), CheckBoxAucuneDateLimite);
    form()->addRow(QStringLiteral("Date limite :"), DateTimePickerDateLimite);
    setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("Enregistrer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("Fermer")});
    connect(ComboBoxType, &QComboBox::currentIndexChanged, this, &TFormEditMotifReduction::majExplication);
    connect(CheckBoxAucuneDateLimite, &QCheckBox::toggled, this, &TFormEditMotifReduction::majDate);
}

void TFormEditMotifReduction::initialiser(int id)
{
    // The right is read at each call, so a reused dialog follows the current session.
    m_dateUtilisable = session().hasRight(QStringLiteral("MOTIF_REDUCTION_DATE_LIMITE"));
    // Every field is reset before loading, so state from an earlier use does not carry over into
    // the next.
    Id = 0;
    setMode(Mode::New);
    AncienMotif.clear();
    EditMotif->clear();
    ComboBoxType->setCurrentIndex(0);
    EditValeur->setText(QStringLiteral("0"));
    CheckBoxAucuneDateLimite->setChecked(true);
    DateTimePickerDateLimite->setDate(today());
    if (id > 0) {
        const auto m = TCMotifReduction::FindByID(id, session().Annee);
        if (!m)
            throw TRefusal(QStringLiteral("Aucun motif sélectionné."), TRefusal::Kind::Warning);
        Id = m->GetId();
        setMode(Mode::Edit);
        AncienMotif = m->GetMotif();
        EditMotif->setText(m->GetMotif());
        // Any type other than MontantVariable maps to index 1.
        ComboBoxType->setCurrentIndex(m->GetTypeReduction() == TCMotifReduction::MontantVariable ? 0 : 1);
        // Shown in the current locale with up to 12 significant digits; for example, 0.15 becomes
        // "0,15" under a French locale.
        EditValeur->setText(QLocale().toString(m->GetValeurReduction(), 'g', 12));
        // When the reason has no limit, the picker keeps today's date.
        CheckBoxAucuneDateLimite->setChecked(!m->GetHasDateLimite());
        if (m->GetHasDateLimite())
            DateTimePickerDateLimite->setDate(m->GetDateLimite().date());
    }
    // Without the right, the checkbox is locked in its current state and majDate keeps the picker
    // disabled.
    CheckBoxAucuneDateLimite->setEnabled(m_dateUtilisable);
    majExplication();
    majDate();
}

void TFormEditMotifReduction::majExplication()
{
    LabelExplication->setText(ComboBoxType->currentText() == TCMotifReduction::Pourcentage
                                  ? QStringLiteral("Le pourcentage de réduction à appliquer au frais (> 0 et <=1)")
                                  : QStringLiteral("Le montant max à réduire du frais"));
}

void TFormEditMotifReduction::majDate()
{
    DateTimePickerDateLimite->setEnabled(m_dateUtilisable && !CheckBoxAucuneDateLimite->isChecked());
}

void TFormEditMotifReduction::writeEntry()
{
    motifops::Saisie s;
    s.id = Id;
    s.ancienMotif = AncienMotif;
    s.motif = EditMotif->text();
    // An empty type is sent when nothing is chosen.
    s.type = ComboBoxType->currentIndex() >= 0 ? ComboBoxType->currentText() : QString();
    s.valeur = EditValeur->text();
    // The date counts as usable only with the right and an enabled checkbox.
    s.dateUtilisable = m_dateUtilisable && CheckBoxAucuneDateLimite->isEnabled();
    s.aucuneDateLimite = CheckBoxAucuneDateLimite->isChecked();
    s.dateLimite = DateTimePickerDateLimite->date();
    motifops::Enregistrer(s);
}

void TFormEditMotifReduction::clearForm()
{
    EditMotif->clear();
    // The date settings are left as they were.
    ComboBoxType->setCurrentIndex(0);
    EditValeur->setText(QStringLiteral("0"));
    EditMotif->setFocus();
}

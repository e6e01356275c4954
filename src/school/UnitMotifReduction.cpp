#include "school/UnitMotifReduction.h"
#include "app/ALDataModuleU.h"
#include "app/Fonctions.h"
#include "app/Session.h"
#include "app/Sounds.h"
#include "app/SqlText.h"
#include "school/SchoolOps.h"
#include "school/SchoolUi.h"
#include "school/UniteCMotifReduction.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace schoolui;

namespace {
QDate today()
{
    try {
        return getServerDateTime().date();
    } catch (const TAppException &) {
        return QDate::currentDate();
    }
}
} // namespace

TFormGestionMotifReduction::TFormGestionMotifReduction(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormGestionMotifReduction"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Paramétrer les modtifs de réduction"));
    EditNom = makeEdit(this, QStringLiteral("EditNom"), 100);
    DBGridMotif = makeGrid(this, QStringLiteral("DBGridMotif"),
                           {QStringLiteral("Id"), QStringLiteral("Motif"), QStringLiteral("Type"),
                            QStringLiteral("Valeur"), QStringLiteral("Date limite")});
    DBGridMotif->setColumnHidden(0, true);
    BitBtnNouveau = makeButton(this, QStringLiteral("Nouveau"), QStringLiteral("BitBtnNouveau"));
    BitBtnModifier = makeButton(this, QStringLiteral("Modifier"), QStringLiteral("BitBtnModifier"));
    BitBtnSupprimer = makeButton(this, QStringLiteral("Supprimer"), QStringLiteral("BitBtnSupprimer"));
    BitBtnFermer = makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Nom :"), this));
    search->addWidget(EditNom);
    auto *buttons = new QHBoxLayout;
    for (auto *b : {BitBtnNouveau, BitBtnModifier, BitBtnSupprimer})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(search);
    lay->addWidget(DBGridMotif);
    lay->addLayout(buttons);
    connect(BitBtnNouveau, &QPushButton::clicked, this, &TFormGestionMotifReduction::BitBtnNouveauClick);
    connect(BitBtnModifier, &QPushButton::clicked, this, &TFormGestionMotifReduction::BitBtnModifierClick);
    connect(BitBtnSupprimer, &QPushButton::clicked, this, &TFormGestionMotifReduction::BitBtnSupprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    // The search text applies at the next refresh; Enter refreshes.
    connect(EditNom, &QLineEdit::returnPressed, this, &TFormGestionMotifReduction::Rafraichir);
    resize(700, 440);
    Rafraichir();
}

void TFormGestionMotifReduction::applySessionPresets()
{
    const bool on = session().AnneeActive;
    BitBtnNouveau->setEnabled(on);
    BitBtnModifier->setEnabled(on);
    BitBtnSupprimer->setEnabled(on);
}

void TFormGestionMotifReduction::open(QWidget *parent)
{
    auto *f = new TFormGestionMotifReduction(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->applySessionPresets();
    modal::run(f);
}

void TFormGestionMotifReduction::Rafraichir()
{
    const QString texte = EditNom->text().trimmed();
    attempt([&] {
        QString sql = QStringLiteral("SELECT M.id AS id_motifReduction, M.motif, M.typeReduction, M.valeurReduction, "
                                     "M.date_limite FROM motif_reduction M ");
        QVariantMap binds;
        if (!texte.isEmpty()) {
            sql += QStringLiteral("WHERE M.motif LIKE :motif") + sqltext::LikeEscape + QLatin1Char(' ');
            binds.insert(QStringLiteral("motif"), sqltext::likeContains(texte));
        }
        QSqlQuery q = dataModule().execYear(sql + QStringLiteral("ORDER BY M.typeReduction ASC, M.motif ASC"), binds);
        fillGrid(DBGridMotif, q);
    });
}

void TFormGestionMotifReduction::BitBtnNouveauClick()
{
    auto *d = new TFormEditMotifReduction(this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" -- Ajouter un motif de réduction"));
    d->initialiser(0);
    connect(d, &TFormEditMotifReduction::saved, this, &TFormGestionMotifReduction::Rafraichir);
    connect(d, &QDialog::finished, this, &TFormGestionMotifReduction::Rafraichir);
    modal::run(d);
}

void TFormGestionMotifReduction::BitBtnModifierClick()
{
    const int row = selectedRow(DBGridMotif);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucun motif sélectionné."));
        return;
    }
    auto *d = new TFormEditMotifReduction(this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" -- Modifier un motif de réduction"));
    if (!attempt([&] { d->initialiser(cell(DBGridMotif, row, 0).toInt()); })) {
        delete d;
        return;
    }
    connect(d, &TFormEditMotifReduction::saved, this, &TFormGestionMotifReduction::Rafraichir);
    connect(d, &QDialog::finished, this, &TFormGestionMotifReduction::Rafraichir);
    modal::run(d);
}

void TFormGestionMotifReduction::BitBtnSupprimerClick()
{
    const int row = selectedRow(DBGridMotif);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucun motif sélectionné."));
        return;
    }
    const int id = cell(DBGridMotif, row, 0).toInt();
    const QString motif = cell(DBGridMotif, row, 1).toString();
    if (!attempt([&] { motifops::VerifierSuppression(id); }))
        return;
    if (!prompts().question(QStringLiteral("Êtes-vous sûr de vouloir supprimer le motif de réduction \"") + motif +
                            QStringLiteral("\" ?")))
        return;
    if (attempt([&] { motifops::Supprimer(id, motif); }))
        playSuccessSound();
    Rafraichir();
}

// ---------------------------------------------------------------- dialog

TFormEditMotifReduction::TFormEditMotifReduction(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormEditMotifReduction"));
    EditMotif = makeEdit(this, QStringLiteral("EditMotif"), 100);
    ComboBoxType = new QComboBox(this);
    ComboBoxType->setObjectName(QStringLiteral("ComboBoxType"));
    ComboBoxType->addItems({TCMotifReduction::MontantVariable, TCMotifReduction::Pourcentage});
    EditValeur = makeEdit(this, QStringLiteral("EditValeur"), 20);
    LabelExplication = new QLabel(this);
    LabelExplication->setObjectName(QStringLiteral("LabelExplication"));
    CheckBoxAucuneDateLimite = new QCheckBox(QStringLiteral("Aucune date limite"), this);
    CheckBoxAucuneDateLimite->setObjectName(QStringLiteral("CheckBoxAucuneDateLimite"));
    DateTimePickerDateLimite = new QDateEdit(this);
    DateTimePickerDateLimite->setObjectName(QStringLiteral("DateTimePickerDateLimite"));
    DateTimePickerDateLimite->setCalendarPopup(true);
    DateTimePickerDateLimite->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    BitBtnEnregistrer = makeButton(this, QStringLiteral("Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    BitBtnFermer = makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Motif :"), EditMotif);
    form->addRow(QStringLiteral("Type :"), ComboBoxType);
    form->addRow(QStringLiteral("Valeur :"), EditValeur);
    form->addRow(QString(), LabelExplication);
    form->addRow(QString(), CheckBoxAucuneDateLimite);
    form->addRow(QStringLiteral("Date limite :"), DateTimePickerDateLimite);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnEnregistrer);
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(ComboBoxType, &QComboBox::currentIndexChanged, this, &TFormEditMotifReduction::majExplication);
    connect(CheckBoxAucuneDateLimite, &QCheckBox::toggled, this, &TFormEditMotifReduction::majDate);
    connect(BitBtnEnregistrer, &QPushButton::clicked, this, &TFormEditMotifReduction::BitBtnEnregistrerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
}

void TFormEditMotifReduction::initialiser(int id)
{
    m_dateUtilisable = session().hasRight(QStringLiteral("MOTIF_REDUCTION_DATE_LIMITE"));
    Id = 0;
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
        AncienMotif = m->GetMotif();
        EditMotif->setText(m->GetMotif());
        ComboBoxType->setCurrentIndex(m->GetTypeReduction() == TCMotifReduction::MontantVariable ? 0 : 1);
        EditValeur->setText(QLocale().toString(m->GetValeurReduction(), 'g', 12));
        CheckBoxAucuneDateLimite->setChecked(!m->GetHasDateLimite());
        if (m->GetHasDateLimite())
            DateTimePickerDateLimite->setDate(m->GetDateLimite().date());
    }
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

void TFormEditMotifReduction::BitBtnEnregistrerClick()
{
    motifops::Saisie s;
    s.id = Id;
    s.ancienMotif = AncienMotif;
    s.motif = EditMotif->text();
    s.type = ComboBoxType->currentIndex() >= 0 ? ComboBoxType->currentText() : QString();
    s.valeur = EditValeur->text();
    s.dateUtilisable = m_dateUtilisable && CheckBoxAucuneDateLimite->isEnabled();
    s.aucuneDateLimite = CheckBoxAucuneDateLimite->isChecked();
    s.dateLimite = DateTimePickerDateLimite->date();
    if (!attempt([&] { motifops::Enregistrer(s); }))
        return;
    playSuccessSound();
    emit saved();
    if (Id == 0) {
        EditMotif->clear();
        ComboBoxType->setCurrentIndex(0);
        EditValeur->setText(QStringLiteral("0"));
        EditMotif->setFocus();
    } else {
        close();
    }
}

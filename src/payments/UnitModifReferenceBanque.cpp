/*
 * A dialog that shows one receipt's student, class and number and lets the user correct the
 * receipt's bank reference and bank. The constructor builds the widgets, then reads the receipt
 * and fills the bank chooser inside a single screenui::attempt. The result of that load decides
 * whether Enregistrer is enabled. Saving sends the receipt number given at construction, the typed
 * reference and the chosen bank's id, and closes the dialog only when that write succeeds.
 */
#include "payments/UnitModifReferenceBanque.h"

#include "core/Fonctions.h"
#include "core/Session.h"
#include "payments/ListeVersement.h"
#include "school/SchoolUi.h"
#include "school/UniteCBanque.h"
#include "ui/ComboLoader.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// The receipt number is kept as given so that both the load and the save use it, rather than the
// text shown in LabelNumeroRecu.
TFormModifReferenceBanque::TFormModifReferenceBanque(const QString &numeroRecu, QWidget *parent)
    : QDialog(parent), m_numero(numeroRecu)
{
    setObjectName(QStringLiteral("TFormModifReferenceBanque"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Modifier la banque"));
    const auto label = [this](const QString &name) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        return l;
    };
    LabelMatricule = label(QStringLiteral("LabelMatricule"));
    LabelNoms = label(QStringLiteral("LabelNoms"));
    LabelClasse = label(QStringLiteral("LabelClasse"));
    LabelNumeroRecu = label(QStringLiteral("LabelNumeroRecu"));
    EditReference = screenui::makeEdit(this, QStringLiteral("EditReference"), 50);
    // Slip references are numbers: nothing else can be typed.
    EditReference->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditReference));
    ComboBoxBanque = new QComboBox(this);
    ComboBoxBanque->setObjectName(QStringLiteral("ComboBoxBanque"));
    BitBtnEnregistrer = screenui::makeButton(this, QStringLiteral("&Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    BitBtnAnnuler = screenui::makeButton(this, QStringLiteral("&Annuler"), QStringLiteral("BitBtnAnnuler"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Matricule :"), LabelMatricule);
    form->addRow(QStringLiteral("Noms et prénoms :"), LabelNoms);
    form->addRow(QStringLiteral("Classe :"), LabelClasse);
    form->addRow(QStringLiteral("Numéro reçu :"), LabelNumeroRecu);
    form->addRow(QStringLiteral("Numéro de reférence : "), EditReference);
    form->addRow(QStringLiteral("Banque : "), ComboBoxBanque);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(BitBtnEnregistrer);
    boutons->addWidget(BitBtnAnnuler);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(boutons);
    connect(BitBtnEnregistrer, &QPushButton::clicked, this, &TFormModifReferenceBanque::BitBtnEnregistrerClick);
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    // The whole load is one attempt. If the receipt read or the bank loading fails, labels filled
    // before the failure keep their text, m_loaded stays false and Enregistrer is disabled below,
    // so nothing can be saved against a half-loaded receipt.
    m_loaded = screenui::attempt([this] {
        const listeversement::TRecuInfo r = listeversement::lireRecu(m_numero);
        LabelMatricule->setText(r.matricule);
        LabelNoms->setText(r.nom);
        LabelClasse->setText(r.codeClasse + QStringLiteral(" -- ") + r.libClasse);
        LabelNumeroRecu->setText(r.numero);
        EditReference->setText(r.referenceBanque);
        // The banks come from the session's year. The chooser is filled after the receipt has been
        // read so that the receipt's bank can then be matched against its items.
        choosers::LoadComboboxBanque(ComboBoxBanque, session().Annee, false);
        // The receipt's bank is matched by its displayed text. When no item has exactly that text,
        // findText returns -1 and the chooser keeps whichever item the loader left selected.
        const int i = ComboBoxBanque->findText(r.banque);
        if (i >= 0)
            ComboBoxBanque->setCurrentIndex(i);
    });
    BitBtnEnregistrer->setEnabled(m_loaded);
}

void TFormModifReferenceBanque::BitBtnEnregistrerClick()
{
    // The chosen bank is read before the attempt. With no current bank item, 0 is passed as the
    // bank id.
    const TCBanque *banque = combo::current<TCBanque>(ComboBoxBanque);
    const bool ok = screenui::attempt([&] {
        listeversement::modifierReferenceBanque(m_numero, EditReference->text(), banque ? banque->GetID() : 0);
    });
    // On failure the dialog stays open with the user's input so it can be corrected and saved
    // again. Only a successful write plays the sound and closes the dialog with accept.
    if (!ok)
        return;
    playSuccessSound();
    accept();
}

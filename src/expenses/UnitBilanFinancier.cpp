/*
 * Builds the periodic financial statement dialog: a period, two check lists for categories of
 * charges and for fees, and a choice to ignore payments of suspended or excluded pupils. Three
 * helpers handle the lists: ajouter adds a ticked item that carries its id in Qt::UserRole, coches
 * reads back the ids of ticked items, and cocher sets every item at once. The constructor fills
 * both lists for the session's year and ties each "select all" box to its list.
 * BitBtnImprimerClick validates the period, gathers the ticked ids and previews the document that
 * bilanfin builds from the data.
 */
#include "expenses/UnitBilanFinancier.h"

#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/Session.h"
#include "expenses/BilanFinancier.h"
#include "expenses/UniteCCategorieCharge.h"
#include "fees/UniteCFrais.h"
#include "payments/UnitSelectDate.h"
#include "reports/Report.h"
#include "reports/ReportOutput.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Items start ticked, in line with the two "select all" boxes, which start checked. The id stored
// under Qt::UserRole is what coches returns; the text is only shown.
void ajouter(QListWidget *liste, const QString &texte, int id)
{
    auto *item = new QListWidgetItem(texte, liste);
    item->setData(Qt::UserRole, id);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
}

// Ids come in list order; the result is empty when nothing is ticked or the list holds no item.
QList<int> coches(const QListWidget *liste)
{
    QList<int> out;
    for (int i = 0; i < liste->count(); ++i)
        if (liste->item(i)->checkState() == Qt::Checked)
            out << liste->item(i)->data(Qt::UserRole).toInt();
    return out;
}

// Overrides every tick made by hand, so unticking "select all" also clears items that were ticked
// one by one.
void cocher(QListWidget *liste, bool on)
{
    for (int i = 0; i < liste->count(); ++i)
        liste->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

TFormBilanFinancier::TFormBilanFinancier(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormBilanFinancier"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Sélectionnez les frais et catégorie concernées"));

    GroupBoxPeriode = new QGroupBox(QStringLiteral("Période concernée"), this);
    GroupBoxPeriode->setObjectName(QStringLiteral("GroupBoxPeriode"));
    DateEditDu = screenui::makeDateEdit(GroupBoxPeriode, QStringLiteral("DateEditDu"));
    DateEditAu = screenui::makeDateEdit(GroupBoxPeriode, QStringLiteral("DateEditAu"));
    auto *periode = new QFormLayout(GroupBoxPeriode);
    periode->addRow(QStringLiteral("Du :"), DateEditDu);
    periode->addRow(QStringLiteral("Au :"), DateEditAu);
    periode->addRow(QString(), journalui::boutonAnneeScolaire(GroupBoxPeriode, DateEditDu, DateEditAu));

    GroupBoxCategories = new QGroupBox(QStringLiteral("Catégories de charges concernées"), this);
    GroupBoxCategories->setObjectName(QStringLiteral("GroupBoxCategories"));
    CheckListBoxCategories = new QListWidget(GroupBoxCategories);
    CheckListBoxCategories->setObjectName(QStringLiteral("CheckListBoxCategories"));
    CheckBoxToutesCategories = new QCheckBox(QStringLiteral("Sélectionner toutes les catégories"), GroupBoxCategories);
    CheckBoxToutesCategories->setObjectName(QStringLiteral("CheckBoxToutesCategories"));
    // Set before the toggled connection exists, so this call does not run cocher.
    CheckBoxToutesCategories->setChecked(true);
    auto *cat = new QVBoxLayout(GroupBoxCategories);
    cat->addWidget(CheckListBoxCategories);
    cat->addWidget(CheckBoxToutesCategories);

    GroupBoxFrais = new QGroupBox(QStringLiteral("Frais concernées"), this);
    GroupBoxFrais->setObjectName(QStringLiteral("GroupBoxFrais"));
    CheckListBoxFrais = new QListWidget(GroupBoxFrais);
    CheckListBoxFrais->setObjectName(QStringLiteral("CheckListBoxFrais"));
    CheckBoxTousFrais = new QCheckBox(QStringLiteral("Sélectionner tous les frais"), GroupBoxFrais);
    CheckBoxTousFrais->setObjectName(QStringLiteral("CheckBoxTousFrais"));
    CheckBoxTousFrais->setChecked(true);
    auto *fr = new QVBoxLayout(GroupBoxFrais);
    fr->addWidget(CheckListBoxFrais);
    fr->addWidget(CheckBoxTousFrais);

    CheckBoxIgnorerExclus = new QCheckBox(QStringLiteral("Ignorer versements des élèves suspendus/exclus"), this);
    CheckBoxIgnorerExclus->setObjectName(QStringLiteral("CheckBoxIgnorerExclus"));
    BitBtnImprimer = screenui::makeButton(this, QStringLiteral("&Imprimer"), QStringLiteral("BitBtnImprimer"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    auto *listes = new QHBoxLayout;
    listes->addWidget(GroupBoxCategories);
    listes->addWidget(GroupBoxFrais);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(BitBtnImprimer);
    boutons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(GroupBoxPeriode);
    lay->addLayout(listes);
    lay->addWidget(CheckBoxIgnorerExclus);
    lay->addLayout(boutons);

    journalui::periodeParDefaut(DateEditDu, DateEditAu);
    // Both lists are filled inside one attempt, so a failure while reading the categories leaves
    // the fees list empty.
    screenui::attempt([&] {
        for (const TCCategorieCharge &c : TCCategorieCharge::FindAll(session().Annee))
            ajouter(CheckListBoxCategories, c.GetLib(), c.GetId());
        for (const TCFrais &f : TCFrais::FindAll(session().Annee))
            ajouter(CheckListBoxFrais, f.GetLibelle(), f.GetId());
    });

    // Only the box drives the list; ticking items by hand does not change the box's state.
    connect(CheckBoxToutesCategories, &QCheckBox::toggled, this, [this](bool on) { cocher(CheckListBoxCategories, on); });
    connect(CheckBoxTousFrais, &QCheckBox::toggled, this, [this](bool on) { cocher(CheckListBoxFrais, on); });
    connect(BitBtnImprimer, &QPushButton::clicked, this, &TFormBilanFinancier::BitBtnImprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    resize(640, 520);
}

void TFormBilanFinancier::open(QWidget *parent)
{
    auto *f = new TFormBilanFinancier(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void TFormBilanFinancier::BitBtnImprimerClick()
{
    const QDate debut = DateEditDu->date();
    const QDate fin = DateEditAu->date();
    // The same period check as the other statement dialogs, done before any data is read.
    if (!debut.isValid() || !fin.isValid() || debut > fin) {
        prompts().error(QStringLiteral("La date de début de la période doit précéder sa date de fin."));
        return;
    }
    // An empty selection puts no restriction.
    const QList<int> frais = coches(CheckListBoxFrais);
    // Categories and fees are read separately, so an empty list on one side leaves the other
    // side's selection as it is.
    const QList<int> categories = coches(CheckListBoxCategories);
    const bool exclure = CheckBoxIgnorerExclus->isChecked();
    // The title is derived from the two dates alone and is used both inside the document and for
    // the preview.
    screenui::attempt([&] {
        const QString titre = bilanfin::titreBilanFinancier(debut, fin);
        previewReport(
            bilanfin::documentBilanFinancier(bilanfin::donneesBilanFinancier(debut, fin, frais, categories, exclure), titre),
            titre);
    });
}

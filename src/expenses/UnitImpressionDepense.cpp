/*
 * Builds the dialog that picks a period and an organisation for expense statements, plus a free
 * function that previews the list of charges. Printing builds the statement with
 * etatsdepenses::construire for the chosen organisation, dates and session year, then previews it
 * titled with the organisation's text. Export writes a workbook only for the charge-then-date
 * organisation; any other choice falls back to the preview.
 */
#include "expenses/UnitImpressionDepense.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "expenses/EtatsDepenses.h"
#include "expenses/ExpensesUi.h"
#include "reports/ReportOutput.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using etatsdepenses::Organisation;

Tidepense::Tidepense(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tidepense"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- ") + QStringLiteral("Sélectionner une période."));
    DateEditDu = screenui::makeDateEdit(this, QStringLiteral("DateEditDu"));
    DateEditAu = screenui::makeDateEdit(this, QStringLiteral("DateEditAu"));
    ComboBoxOrganisation = new QComboBox(this);
    ComboBoxOrganisation->setObjectName(QStringLiteral("ComboBoxOrganisation"));
    ComboBoxOrganisation->addItems(etatsdepenses::organisations());
    // Combo indices are read back as Organisation values, so the items from organisations() must
    // follow the enum's order.
    ComboBoxOrganisation->setCurrentIndex(int(Organisation::CategoriePuisCharge));
    BitBtnImprimer = screenui::makeButton(this, QStringLiteral("&Imprimer"), QStringLiteral("BitBtnImprimer"));
    BitBtnExporter =
        screenui::makeButton(this, QStringLiteral("&Exporter vers Excel"), QStringLiteral("BitBtnExporter"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Du :"), DateEditDu);
    form->addRow(QStringLiteral("Au :"), DateEditAu);
    form->addRow(QStringLiteral("Organisation"), ComboBoxOrganisation);
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(BitBtnImprimer);
    boutons->addWidget(BitBtnExporter);
    boutons->addStretch();
    boutons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(boutons);
    connect(BitBtnImprimer, &QPushButton::clicked, this, &Tidepense::BitBtnImprimerClick);
    connect(BitBtnExporter, &QPushButton::clicked, this, &Tidepense::BitBtnExporterClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    screenui::attempt([&] {
        const QDate today = getServerDateTime().date();
        // Defaults to the current week: dayOfWeek() is 1 on Monday, so on a Thursday (4) the start
        // is 3 days back, on Monday, and the end is today.
        DateEditDu->setDate(today.addDays(1 - today.dayOfWeek()));
        DateEditAu->setDate(today);
    });
    resize(460, 180);
}

void Tidepense::open(QWidget *parent)
{
    auto *f = new Tidepense(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void Tidepense::BitBtnImprimerClick()
{
    // The organisation comes from the combo index cast to the enum.
    const auto o = Organisation(ComboBoxOrganisation->currentIndex());
    screenui::attempt([&] {
        previewReport(etatsdepenses::construire(o, DateEditDu->date(), DateEditAu->date(), session().Annee),
                      ComboBoxOrganisation->currentText());
    });
}

void Tidepense::BitBtnExporterClick()
{
    // Only the organisation by charge and date has a workbook form.
    if (ComboBoxOrganisation->currentIndex() != int(Organisation::ChargePuisDate)) {
        BitBtnImprimerClick();
        return;
    }
    screenui::attempt([&] { etatsdepenses::exporterDepenses(DateEditDu->date(), DateEditAu->date()); });
}

void imprimerListeCharges()
{
    // Nothing is built unless the user confirms; the list uses the session year and the server
    // date.
    if (!prompts().question(QStringLiteral("Voulez-vous vraiment effectuer cette opération?")))
        return;
    screenui::attempt([] {
        previewReport(etatsdepenses::listeCharges(session().Annee, getServerDateTime().date()),
                      QStringLiteral("Liste des charges"));
    });
}

/*
 * Collects a period, an optional user, a choice to ignore suspended or excluded pupils and a
 * report title, then builds and previews the statement of entries and outgoings. The constructor
 * builds the widgets, sets the default period, fills the user combo for the session's year and
 * proposes a first title. Changes of date or user call proposerTitre, which keeps the last
 * proposal in m_titrePropose so that a title the user typed is not overwritten by a date change.
 * BitBtnValiderClick checks the period, fetches the rows through bilanfin and previews the
 * document only when there are rows.
 */
#include "expenses/UnitBilanEntreesSorties.h"

#include "core/Fonctions.h"
#include "core/Session.h"
#include "expenses/BilanFinancier.h"
#include "payments/UnitSelectDate.h"
#include "reports/Report.h"
#include "reports/ReportOutput.h"
#include "security/SecurityUi.h"
#include "security/UnitUtilisateur.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormParamImpressionBIlanEntreesSorties::TFormParamImpressionBIlanEntreesSorties(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormParamImpressionBIlanEntreesSorties"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Sélectionner une période"));

    DateEditDu = screenui::makeDateEdit(this, QStringLiteral("DateEditDu"));
    DateEditAu = screenui::makeDateEdit(this, QStringLiteral("DateEditAu"));
    ComboBoxUtilisateur = new QComboBox(this);
    ComboBoxUtilisateur->setObjectName(QStringLiteral("ComboBoxUtilisateur"));
    CheckBoxIgnorerExclus = new QCheckBox(QStringLiteral("Ignorer élèves suspendus/exclus"), this);
    CheckBoxIgnorerExclus->setObjectName(QStringLiteral("CheckBoxIgnorerExclus"));
    EditTitre = screenui::makeEdit(this, QStringLiteral("EditTitre"));
    BitBtnValider = screenui::makeButton(this, QStringLiteral("&Valider"), QStringLiteral("BitBtnValider"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Du :"), DateEditDu);
    form->addRow(QStringLiteral("Au :"), DateEditAu);
    form->addRow(QString(), journalui::boutonAnneeScolaire(this, DateEditDu, DateEditAu));
    form->addRow(QStringLiteral("Utilisateur :"), ComboBoxUtilisateur);
    form->addRow(QString(), CheckBoxIgnorerExclus);
    form->addRow(QStringLiteral("Titre du Rapport :"), EditTitre);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(BitBtnValider);
    boutons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(boutons);

    // The period every journal screen opens on.
    journalui::periodeParDefaut(DateEditDu, DateEditAu);
    // The combo is filled before any of its signals is connected, so this load does not call
    // proposerTitre; a loading failure is handled by screenui::attempt and the dialog is still
    // built.
    screenui::attempt([&] { choosers::LoadComboboxUtilisateur(ComboBoxUtilisateur, session().Annee, 0, true); });
    // Runs after the default dates and the user list are in place, so the first proposal already
    // names them; true fills the box even though it is still empty.
    proposerTitre(true);

    // A change of user passes true, so it replaces even a title the user typed.
    connect(ComboBoxUtilisateur, &QComboBox::currentIndexChanged, this, [this] { proposerTitre(true); });
    // The proposed title names the period: it follows the dates until the
    // user types his own.
    connect(DateEditDu, &QDateEdit::dateChanged, this, [this] { proposerTitre(false); });
    // Both date connections are made after periodeParDefaut, so setting the default period does
    // not trigger them.
    connect(DateEditAu, &QDateEdit::dateChanged, this, [this] { proposerTitre(false); });
    connect(BitBtnValider, &QPushButton::clicked, this, &TFormParamImpressionBIlanEntreesSorties::BitBtnValiderClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    resize(640, 240);
}

void TFormParamImpressionBIlanEntreesSorties::open(QWidget *parent)
{
    auto *f = new TFormParamImpressionBIlanEntreesSorties(parent);
    // With WA_DeleteOnClose the dialog frees itself when closed, so open keeps no pointer to it.
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void TFormParamImpressionBIlanEntreesSorties::proposerTitre(bool remplacer)
{
    // With no current user, an empty login and an empty name go into the proposed title.
    const TCUtilisateur *u = combo::current<TCUtilisateur>(ComboBoxUtilisateur);
    const QString propose = bilanfin::titreBilanEntreesSorties(u ? u->GetLogin() : QString(), u ? u->GetNom() : QString(),
                                                               DateEditDu->date(), DateEditAu->date());
    // A typed title differs from the last proposal and stays. Example: the proposal was "A" and
    // the user typed "B"; after a date change the new proposal "C" is not applied because "B" is
    // not "A".
    if (remplacer || EditTitre->text() == m_titrePropose)
        EditTitre->setText(propose);
    // Updated even when the box was not replaced, so the next comparison is made against the
    // newest proposal.
    m_titrePropose = propose;
}

void TFormParamImpressionBIlanEntreesSorties::BitBtnValiderClick()
{
    const QDate debut = DateEditDu->date();
    const QDate fin = DateEditAu->date();
    // Refused before any query when a date is invalid or the start comes after the end; equal
    // dates, a single day, are accepted.
    if (!debut.isValid() || !fin.isValid() || debut > fin) {
        prompts().error(QStringLiteral("La date de début de la période doit précéder sa date de fin."));
        return;
    }
    const TCUtilisateur *u = combo::current<TCUtilisateur>(ComboBoxUtilisateur);
    // With no user selected an empty login is passed to the data query as it is.
    const QString login = u ? u->GetLogin() : QString();
    const bool exclure = CheckBoxIgnorerExclus->isChecked();
    const QString titre = EditTitre->text().trimmed();
    screenui::attempt([&] {
        const TReportData rows = bilanfin::donneesBilanEntreesSorties(debut, fin, login, exclure);
        // An empty result gives an information message and no preview.
        if (rows.rowCount() == 0) {
            prompts().information(QStringLiteral("Aucune information à afficher dans cette période."));
            return;
        }
        previewReport(bilanfin::documentBilanEntreesSorties(rows, titre), titre);
    });
}

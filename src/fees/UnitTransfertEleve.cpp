/*
 * Moves ticked students from a departure class to a destination class. The departure class, the
 * name filter and the "en règle" box rebuild the checkable student list, where each item stores
 * its matricule under Qt::UserRole. Ticking by hand, "tout sélectionner" and the random draw all
 * feed updateCounters, which sets the selection label and the tristate box. m_updating silences
 * the per-item itemChanged handler during bulk changes. The subject lists of both classes are
 * refreshed whenever a combo changes. The transfer itself is one call with the ticked matricules
 * and both class codes, followed by a report and a reload.
 */
#include "fees/UnitTransfertEleve.h"

#include "core/Fonctions.h"
#include "core/Session.h"
#include "fees/TransfertEleve.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

TFormTransfertEleve::TFormTransfertEleve(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormTransfertEleve"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Transfert d'élèves"));

    m_de = new QComboBox(this);
    m_de->setObjectName(QStringLiteral("ComboBoxClasseDepart"));
    m_vers = new QComboBox(this);
    m_vers->setObjectName(QStringLiteral("ComboBoxClasseDestination"));
    m_liste = new QListWidget(this);
    m_liste->setObjectName(QStringLiteral("CheckListBoxEleves"));
    m_liste->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_nom = screenui::makeEdit(this, QStringLiteral("EditNom"), 100);
    m_enRegle = new QCheckBox(QStringLiteral("Elèves en règle uniquement"), this);
    m_enRegle->setObjectName(QStringLiteral("CheckBoxEnRegle"));
    m_tout = new QCheckBox(QStringLiteral("Tout sélectionner"), this);
    m_tout->setObjectName(QStringLiteral("CheckBoxToutSelectionner"));
    m_tout->setTristate(true);
    m_nombre = screenui::makeEdit(this, QStringLiteral("EditNombre"), 6);
    auto *hasard = screenui::makeButton(this, QStringLiteral("Sélctionner au &hasard"), QStringLiteral("BitBtnHasard"));
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("LabelTotal"));
    m_selection = new QLabel(this);
    m_selection->setObjectName(QStringLiteral("LabelSelection"));
    m_transferer = screenui::makeButton(this, QStringLiteral("&Transférer"), QStringLiteral("BitBtnTransferer"));
    // The transfer button needs both the archive-edit flag and the ELEVE_TRANSFERT right;
    // BitBtnTransfererClick checks this enabled state again.
    m_transferer->setEnabled(session().CanEditArchive && session().hasRight(QStringLiteral("ELEVE_TRANSFERT")));
    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    auto *classes = new QGridLayout;
    classes->addWidget(new QLabel(QStringLiteral("De la classe : "), this), 0, 0);
    classes->addWidget(m_de, 0, 1);
    classes->addWidget(new QLabel(QStringLiteral("Vers la classe : "), this), 0, 2);
    classes->addWidget(m_vers, 0, 3);
    classes->addWidget(new QLabel(QStringLiteral("Nom de l'élève :"), this), 1, 0);
    classes->addWidget(m_nom, 1, 1, 1, 3);
    auto *options = new QHBoxLayout;
    options->addWidget(m_enRegle);
    options->addWidget(m_tout);
    options->addStretch(1);
    options->addWidget(m_nombre);
    options->addWidget(hasard);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_total);
    bottom->addWidget(m_selection);
    bottom->addStretch(1);
    bottom->addWidget(m_transferer);
    bottom->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(classes);
    layout->addLayout(options);
    layout->addWidget(m_liste, 1);
    layout->addLayout(bottom);
    resize(760, 620);

    screenui::attempt([this] {
        // Both combos are filled with their signals blocked, and the subjects of whatever class
        // each combo ends up showing are read once here.
        const QSignalBlocker b1(m_de), b2(m_vers);
        choosers::LoadComboboxClasse(m_de, session().Annee, QString(), false);
        choosers::LoadComboboxClasse(m_vers, session().Annee, QString(), false);
        m_matieresDepart = transfert::matieresDeClasse(codeClasse(m_de));
        m_matieresArrivee = transfert::matieresDeClasse(codeClasse(m_vers));
    });

    connect(m_de, &QComboBox::currentIndexChanged, this, [this] {
        screenui::attempt([this] { m_matieresDepart = transfert::matieresDeClasse(codeClasse(m_de)); });
        reload();
    });
    connect(m_vers, &QComboBox::currentIndexChanged, this, [this] {
        // A new destination only refreshes its subject list; the student list depends on the
        // departure class alone, so it is not reloaded.
        screenui::attempt([this] { m_matieresArrivee = transfert::matieresDeClasse(codeClasse(m_vers)); });
    });
    connect(m_nom, &QLineEdit::textChanged, this, [this] { reload(); });
    connect(m_enRegle, &QCheckBox::toggled, this, [this] { reload(); });
    connect(m_tout, &QCheckBox::clicked, this, [this] { CheckBoxToutSelectionnerClick(); });
    connect(m_liste, &QListWidget::itemChanged, this, [this] {
        // Bulk updates set m_updating, so the counters are recomputed once at the end instead of
        // once per item.
        if (!m_updating)
            updateCounters();
    });
    connect(hasard, &QPushButton::clicked, this, [this] { BitBtnHasardClick(); });
    connect(m_transferer, &QPushButton::clicked, this, [this] { BitBtnTransfererClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);

    reload();
}

void TFormTransfertEleve::open(QWidget *parent)
{
    auto *form = new TFormTransfertEleve(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

QString TFormTransfertEleve::codeClasse(const QComboBox *box) const
{
    const TCClasse *c = combo::current<TCClasse>(box);
    return c ? c->GetCode() : QString();
}

void TFormTransfertEleve::reload()
{
    // clear() and each setCheckState emit itemChanged; m_updating keeps updateCounters from
    // running for every row.
    m_updating = true;
    m_liste->clear();
    const QString classe = codeClasse(m_de);
    // With no departure class the list stays empty, so the total shows 0 and nothing can be
    // ticked.
    if (!classe.isEmpty())
        screenui::attempt([&] {
            for (const transfert::TEleveTransfert &e :
                 transfert::elevesDeClasse(classe, m_enRegle->isChecked(), m_nom->text())) {
                auto *item = new QListWidgetItem(e.libelle(), m_liste);
                item->setData(Qt::UserRole, e.matricule);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
        });
    m_updating = false;
    m_total->setText(QStringLiteral("Total : ") + QString::number(m_liste->count()));
    updateCounters();
}

QStringList TFormTransfertEleve::ticked() const
{
    QStringList out;
    for (int i = 0; i < m_liste->count(); ++i)
        if (m_liste->item(i)->checkState() == Qt::Checked)
            out << m_liste->item(i)->data(Qt::UserRole).toString();
    return out;
}

void TFormTransfertEleve::updateCounters()
{
    const int n = int(ticked().size());
    m_selection->setText(QStringLiteral("Sélection : ") + QString::number(n));
    const QSignalBlocker block(m_tout);
    // The empty case is tested first, so an empty list shows Unchecked. For example, 3 of 5 ticked
    // gives PartiallyChecked, and 5 of 5 gives Checked. The blocker keeps the box's own state
    // signals quiet while the code sets it.
    m_tout->setCheckState(n == 0 ? Qt::Unchecked : (n == m_liste->count() ? Qt::Checked : Qt::PartiallyChecked));
}

void TFormTransfertEleve::CheckBoxToutSelectionnerClick()
{
    // A click goes from some or none to all, and from all to none.
    const bool tous = !ticked().isEmpty() && ticked().size() == m_liste->count();
    m_updating = true;
    for (int i = 0; i < m_liste->count(); ++i)
        m_liste->item(i)->setCheckState(tous ? Qt::Unchecked : Qt::Checked);
    m_updating = false;
    updateCounters();
}

void TFormTransfertEleve::BitBtnHasardClick()
{
    // The generator is seeded from the current time in milliseconds, cut to 32 bits, so each click
    // gives a new draw.
    QRandomGenerator generateur(quint32(QDateTime::currentMSecsSinceEpoch()));
    screenui::attempt([&] {
        // The draw gets the raw text of the number field and the list size; if it throws, attempt
        // reports the error and the ticks stay as they were.
        const QList<int> choisis = transfert::tirageAuHasard(m_nombre->text(), m_liste->count(), generateur);
        m_updating = true;
        for (int i = 0; i < m_liste->count(); ++i)
            m_liste->item(i)->setCheckState(Qt::Unchecked);
        for (int i : choisis)
            m_liste->item(i)->setCheckState(Qt::Checked);
        m_updating = false;
        updateCounters();
    });
}

void TFormTransfertEleve::BitBtnTransfererClick()
{
    // The method is public and can run without the button, so the rights reflected in the enabled
    // state are checked here too.
    if (!m_transferer->isEnabled())
        return;
    const QStringList eleves = ticked();
    const QString de = codeClasse(m_de);
    const QString vers = codeClasse(m_vers);
    auto refuse = [](const QString &text) {
        playFailureSound();
        prompts().error(text);
    };
    // The checks run in this order. With no departure class the list is empty, so the first check
    // already refuses that case before the classes are compared.
    if (eleves.isEmpty())
        return refuse(QStringLiteral("Vous devez sélectionner au moins un élève."));
    if (vers.isEmpty())
        return refuse(QStringLiteral("Vous devez sélectionner la classe de destination."));
    if (de == vers)
        return refuse(QStringLiteral("Vous devez sélectionner des classes différentes."));
    if (!prompts().question(QStringLiteral("Confirmez-vous ce tranfert?")))
        return;
    transfert::TResultat result;
    const bool ok = screenui::attempt([&] { result = transfert::transfererEleves(eleves, de, vers); },
                                      QStringLiteral("Une erreur est survenue : \r\n"));
    if (ok) {
        playSuccessSound();
        prompts().information(result.rapport());
    }
    // The list is reloaded whether the transfer succeeded or failed, so it always shows who is
    // still in the departure class.
    reload();
}

/*
 * Edits which fees each active user of the year may collect, stored as rows of auth_frais keyed by
 * login. The dialog fills a checkable list with all fees of the year and ticks those already
 * granted. It also keeps their joined labels as the old value. Saving reads the ticks back by
 * position into the same fee list. saveAuthFrais then deletes and reinserts that user's rows in
 * one transaction and journals the change when the labels differ. A save that would leave the
 * table with no row at all is confirmed first.
 */
#include "security/AuthVersementU.h"
#include "core/ALDataModuleU.h"
#include "core/TransactionGuard.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "security/SecurityUi.h"
#include "ui/FonctionsUi.h"
#include "core/Session.h"
#include "ui/Sounds.h"
#include "core/UnitJournal.h"
#include "security/ActiveUsers.h"
#include "security/UnitUtilisateur.h"
#include "security/UnitDroits.h"
#include "ui/ComboLoader.h"
#include "ui/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Joins the labels with ", " in list order, and an empty list gives an empty string. The same text
// is journalled and compared to detect a change, so the same fees in the same order always compare
// equal.
QString labels(const QList<TCFrais> &frais)
{
    QStringList l;
    for (const TCFrais &f : frais)
        l.append(f.GetLibelle());
    return l.join(QStringLiteral(", "));
}
} // namespace

// Counts only the rows of other logins, because the rows of `login` are about to be replaced. Zero
// means that an empty save leaves the table with no row.
bool savingNothingEmptiesAuthFrais(const QString &login)
{
    const QVariant others = dataModule().scalarYear(
        QStringLiteral("SELECT COUNT(*) FROM auth_frais WHERE login_utilisateur <> :login"),
        {{QStringLiteral("login"), login}});
    return others.toInt() == 0;
}

bool saveAuthFrais(const QString &login, const QList<TCFrais> &frais, const QString &ancienneFrais)
{
    // The right is checked here as well as in the dialog, so any caller is refused before anything
    // is deleted.
    if (!canModifyPrivileges())
        throw TAppException(privilegesRefusedText());
    if (login.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez sélectionner un utilisateur."));
    const QString nouveaux = labels(frais);
    TALDataModule &dm = dataModule();
    // The delete, the inserts and the journal entry all sit under this guard. A throw from any
    // statement skips the commit below.
    TTransactionGuard guard(dm);
    {
        // Delete then insert replaces the whole set: a fee unticked since the load disappears
        // simply because it is not inserted again.
        dm.execYear(QStringLiteral("DELETE FROM auth_frais WHERE login_utilisateur = :login_utilisateur"),
                    {{QStringLiteral("login_utilisateur"), login}});
        for (const TCFrais &f : frais)
            dm.execYear(QStringLiteral("INSERT INTO auth_frais (id_frais, login_utilisateur) "
                                       "VALUES(:id_frais, :login_utilisateur)"),
                        {{QStringLiteral("id_frais"), f.GetId()}, {QStringLiteral("login_utilisateur"), login}});
        // Compares text, not ids. For example, old "A, B" and new "A, B" write no journal entry
        // even though the rows were rewritten.
        const bool changed = nouveaux != ancienneFrais;
        if (changed)
            UpdateJournal(session().Login,
                          QStringLiteral("Modification des frais à encaisser par l'utilisateur :  ") + login
                              + QStringLiteral("\r\n") + QStringLiteral("Anciens Frais : ") + ancienneFrais
                              + QStringLiteral("\r\n") + QStringLiteral("Nouveaux Frais : ") + nouveaux,
                          journal::DomaineAdministration, journal::OperationModification);
        guard.commit();
        return changed;
    }
}

// Users are loaded before currentIndexChanged is connected, so filling the combo triggers no
// refresh per item. The single RefreshListBox call at the end loads the first selection.
TFormAuthVersement::TFormAuthVersement(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAuthVersement"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Paramétrer les Frais pour chaque utilisateur"));
    m_users = new QComboBox(this);
    m_users->setObjectName(QStringLiteral("ComboBoxUtilisateur"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CheckListBoxFrais"));
    m_all = new QCheckBox(QStringLiteral("Tout sélectionner"), this);
    m_all->setObjectName(QStringLiteral("CheckBoxToutSelectionner"));
    m_save = new QPushButton(QStringLiteral("&Enregistrer"), this);
    m_save->setObjectName(QStringLiteral("BitBtnEnregistrer"));
    auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
    close->setObjectName(QStringLiteral("BitBtnFermer"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Utilisateur :"), this));
    top->addWidget(m_users, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_all);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Frais que l'utilisateur peut encaisser :"), this));
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(520, 460);

    // Disabled without the right. The click handler checks the right again, because it can change
    // while the dialog is open.
    m_save->setEnabled(canModifyPrivileges());
    connect(m_save, &QPushButton::clicked, this, &TFormAuthVersement::BitBtnEnregistrerClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_all, &QCheckBox::clicked, this, &TFormAuthVersement::CheckBoxToutSelectionnerClick);

    // A failing user load is shown but does not stop the dialog. The combo may then be empty, and
    // RefreshListBox returns with nothing loaded.
    try {
        loadActiveUsers(m_users);
    } catch (const TAppException &e) {
        showOperationError(e.message());
    }
    connect(m_users, &QComboBox::currentIndexChanged, this, [this] { RefreshListBox(); });
    RefreshListBox();
}

TFormAuthVersement::~TFormAuthVersement() { combo::freeAll(m_users); }

// Resets all state first, so a failed or userless load leaves m_loaded false and m_frais empty,
// which the save path relies on. Items are added in the order of `all`, and m_frais is set to that
// same list, so item i and m_frais[i] name the same fee.
void TFormAuthVersement::RefreshListBox()
{
    m_list->clear();
    m_frais.clear();
    m_ancienneFrais.clear();
    m_loaded = false;
    const TCUtilisateur *user = currentActiveUser(m_users);
    if (!user)
        return;
    try {
        const QList<TCFrais> all = TCFrais::FindAll(session().Annee);
        const QList<TCFrais> mine = TCFrais::FindFraisUtilisateur(user->GetLogin(), session().Annee);
        QList<TCFrais> checked;
        for (const TCFrais &f : all) {
            auto *item = new QListWidgetItem(f.GetLibelle(), m_list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            const bool on = TCFrais::IsInList(mine, f);
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            if (on)
                checked.append(f);
        }
        m_frais = all;
        m_ancienneFrais = labels(checked);
        m_loaded = true;
    } catch (const TAppException &e) {
        // The partly built list is cleared, so no tick from it can be saved; m_loaded stays false.
        m_list->clear();
        showOperationError(e.message());
    }
}

// Only toggles the ticks of every item; nothing is written until Enregistrer.
void TFormAuthVersement::CheckBoxToutSelectionnerClick(bool checked)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Checks the selection, then the right, then the load state, before reading any tick.
void TFormAuthVersement::BitBtnEnregistrerClick()
{
    const TCUtilisateur *user = currentActiveUser(m_users);
    if (!user) {
        prompts().warning(QStringLiteral("Vous devez sélectionner un utilisateur."));
        return;
    }
    if (!canModifyPrivileges()) {
        playFailureSound();
        prompts().error(privilegesRefusedText());
        return;
    }
    // A list that failed to load must never be saved as "no fee".
    if (!m_loaded)
        return;
    QList<TCFrais> checked;
    // Both bounds are checked, so the index never runs past either list; items beyond m_frais are
    // ignored.
    for (int i = 0; i < m_list->count() && i < m_frais.size(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            checked.append(m_frais.at(i));
    try {
        // The question is asked only when no box is ticked and no other login has rows. For
        // example, user A unticks everything while only A had rows: the question appears, and
        // answering no saves nothing.
        if (checked.isEmpty() && savingNothingEmptiesAuthFrais(user->GetLogin())
            && !prompts().question(QStringLiteral(
                "Aucune autorisation ne restera enregistrée : tous les utilisateurs pourront alors encaisser tous "
                "les frais.\r\nVoulez-vous continuer?")))
            return;
        saveAuthFrais(user->GetLogin(), checked, m_ancienneFrais);
        // The saved labels become the old value, so a second save with no change writes no journal
        // entry.
        m_ancienneFrais = labels(checked);
        playSuccessSound();
    } catch (const TAppException &e) {
        playFailureSound();
        prompts().error(QStringLiteral("Une erreur est survenue. Opération annulée.\r") + e.message());
    }
}

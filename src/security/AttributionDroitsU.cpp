/*
 * Implements the dialog that shows and edits one user's rights. It builds one checkbox per
 * catalogue box from TDroitsSelection::groups, laid out on tabs and sub-tabs, plus a select-all
 * checkbox per group. Choosing a user in the combo calls UpdateRights, which reads the stored
 * codes into m_selection and redraws every box from it. Box and select-all clicks update
 * m_selection first, then syncBoxes redraws all boxes, between SwitchInitializedTo(false) and
 * (true), because the handlers ignore clicks while m_initialized is false. Saving requires both
 * m_canEdit and m_loaded, and sends the new codes together with the text loaded earlier.
 */
#include "security/AttributionDroitsU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "security/SecurityUi.h"
#include "ui/FonctionsUi.h"
#include "core/Session.h"
#include "ui/Sounds.h"
#include "security/ActiveUsers.h"
#include "security/UnitUtilisateur.h"
#include "ui/ComboLoader.h"
#include "ui/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Replaces every character other than an ASCII letter, digit or underscore; for example "Notes &
// bulletins" becomes "Notes___bulletins".
QString sanitized(const QString &s)
{
    QString out = s;
    static const QRegularExpression bad(QStringLiteral("[^A-Za-z0-9_]"));
    // Accented letters become '_' as well: object names stay ASCII.
    return out.replace(bad, QStringLiteral("_"));
}
} // namespace

// boxId is used as it is, without sanitized.
QString TAttributionDroitsForm::boxObjectName(const QString &boxId) { return QStringLiteral("CheckBox_") + boxId; }

QString TAttributionDroitsForm::selectAllObjectName(const QString &groupKey)
{
    return QStringLiteral("CheckBoxToutSelectionner_") + sanitized(groupKey);
}

TAttributionDroitsForm::TAttributionDroitsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AttributionDroitsForm"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des droits des utilisateurs"));

    m_users = new QComboBox(this);
    m_users->setObjectName(QStringLiteral("ComboBoxUtilisateur"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControlDroits"));

    // Pages and sub-pages in catalogue order.
    QHash<QString, QTabWidget *> subTabs;
    for (const TDroitGroup &g : TDroitsSelection::groups()) {
        auto *page = new QWidget;
        auto *grid = new QGridLayout(page);
        int row = 0;
        // Boxes fill two columns: box i goes to grid row i/2 and column i%2, so five boxes use
        // rows 0 to 2.
        for (const QString &id : g.boxIds) {
            const TDroitBox *b = TDroitsSelection::box(id);
            auto *cb = new QCheckBox(b->caption, page);
            cb->setObjectName(boxObjectName(id));
            cb->setToolTip(b->code);
            grid->addWidget(cb, row / 2, row % 2);
            ++row;
            m_boxes.insert(id, cb);
            m_groupOfBox.insert(id, g.key());
            connect(cb, &QCheckBox::clicked, this, [this, id](bool on) { boxClicked(id, on); });
        }
        auto *all = new QCheckBox(QStringLiteral("Tout sélectionner"), page);
        all->setObjectName(selectAllObjectName(g.key()));
        // With five boxes, select-all goes to row (5+1)/2+1 = 4, leaving row 3 empty as a gap, and
        // the stretch at row 5 keeps everything at the top.
        grid->addWidget(all, (row + 1) / 2 + 1, 0);
        grid->setRowStretch((row + 1) / 2 + 2, 1);
        m_selectAll.insert(g.key(), all);
        const QString key = g.key();
        connect(all, &QCheckBox::clicked, this, [this, key] { selectAllClicked(key); });

        if (g.subPage.isEmpty()) {
            m_pages->addTab(page, g.page);
        } else {
            // All groups with the same page share one inner tab widget, which is created and added
            // to m_pages when that page first appears.
            QTabWidget *sub = subTabs.value(g.page);
            if (!sub) {
                sub = new QTabWidget;
                sub->setObjectName(QStringLiteral("PageControl_") + sanitized(g.page));
                subTabs.insert(g.page, sub);
                m_pages->addTab(sub, g.page);
            }
            sub->addTab(page, g.subPage);
        }
    }

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Utilisateur :"), this));
    top->addWidget(m_users, 1);
    auto *save1 = new QPushButton(QStringLiteral("Enregistrer"), this);
    save1->setObjectName(QStringLiteral("BitBtnEnregistrer"));
    top->addWidget(save1);
    auto *save2 = new QPushButton(QStringLiteral("Enregistrer"), this);
    save2->setObjectName(QStringLiteral("BitBtnEnregistrer2"));
    auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
    close->setObjectName(QStringLiteral("BitBtnFermer"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(save2);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);
    resize(820, 560);

    m_saveButtons = {save1, save2};
    // Granting rights needs write permission and the privilege right.
    m_canEdit = canModifyPrivileges();
    for (QPushButton *b : m_saveButtons)
        connect(b, &QPushButton::clicked, this, &TAttributionDroitsForm::BitBtnEnregistrerClick);
    enableSaving();
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    try {
        m_userCount = loadActiveUsers(m_users);
    } catch (const TAppException &e) {
        showOperationError(e.message());
    }
    // Connected only after the combo is filled, so filling it does not trigger reloads; the
    // explicit call after it loads the first user.
    connect(m_users, &QComboBox::currentIndexChanged, this, [this] { reloadCurrentUser(); });
    reloadCurrentUser();
}

TAttributionDroitsForm::~TAttributionDroitsForm() { combo::freeAll(m_users); }

int TAttributionDroitsForm::userCount() const { return m_userCount; }

void TAttributionDroitsForm::open(QWidget *parent)
{
    TAttributionDroitsForm form(parent);
    // With no users the dialog is never shown; this also happens when loadActiveUsers threw and
    // m_userCount was never set.
    if (form.userCount() == 0) {
        prompts().warning(QStringLiteral("Aucun utilisateur n'est enregistré."));
        return;
    }
    form.exec();
}

void TAttributionDroitsForm::reloadCurrentUser()
{
    if (const TCUtilisateur *u = currentActiveUser(m_users))
        UpdateRights(u->GetLogin());
}

void TAttributionDroitsForm::enableSaving()
{
    // The pages are disabled together with the buttons, so the boxes cannot be changed when rights
    // could not be read or the user may not edit them.
    const bool on = m_canEdit && m_loaded;
    for (QPushButton *b : std::as_const(m_saveButtons))
        b->setEnabled(on);
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->widget(i)->setEnabled(on);
}

void TAttributionDroitsForm::UpdateRights(const QString &login)
{
    SwitchInitializedTo(false);
    QStringList codes;
    m_loaded = false;
    try {
        // If reading throws, codes stays empty and m_loaded stays false, so the boxes show no
        // rights and saving stays blocked.
        codes = readUserRights(login);
        m_loaded = true;
    } catch (const TAppException &e) {
        showOperationError(e.message());
    }
    enableSaving();
    m_selection.load(codes);
    // Snapshot of the rights as read, passed to saveUserRights as the previous state.
    m_ancienneDroits = m_selection.codesText();
    syncBoxes();
    for (QCheckBox *all : std::as_const(m_selectAll)) {
        // Each select-all goes back to a plain two-state unchecked box, whatever the loaded rights
        // are.
        all->setTristate(false);
        all->setCheckState(Qt::Unchecked);
    }
    SwitchInitializedTo(true);
}

void TAttributionDroitsForm::syncBoxes()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(m_selection.isChecked(it.key()));
}

void TAttributionDroitsForm::boxClicked(const QString &id, bool checked)
{
    if (!m_initialized)
        return;
    m_selection.setChecked(id, checked);
    SwitchInitializedTo(false);
    // All boxes are redrawn, not only the clicked one, so any change m_selection makes to other
    // boxes shows up.
    syncBoxes();
    const QString key = m_groupOfBox.value(id);
    // For groups with showsUndetermined, the group's select-all shows partially checked after any
    // box click in that group.
    for (const TDroitGroup &g : TDroitsSelection::groups())
        if (g.key() == key && g.showsUndetermined)
            if (QCheckBox *all = m_selectAll.value(key))
                all->setCheckState(Qt::PartiallyChecked);
    SwitchInitializedTo(true);
}

void TAttributionDroitsForm::selectAllClicked(const QString &groupKey)
{
    QCheckBox *all = m_selectAll.value(groupKey);
    if (!m_initialized || !all)
        return;
    // From the undetermined state a click means "select all".
    const bool on = all->checkState() != Qt::Unchecked;
    all->setTristate(false);
    all->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_selection.selectAll(groupKey, on);
    SwitchInitializedTo(false);
    syncBoxes();
    SwitchInitializedTo(true);
}

void TAttributionDroitsForm::BitBtnEnregistrerClick()
{
    const TCUtilisateur *u = currentActiveUser(m_users);
    if (!u) {
        prompts().warning(QStringLiteral("Vous devez sélectionner un utilisateur."));
        return;
    }
    // Checked again at click time instead of trusting m_canEdit from construction.
    if (!canModifyPrivileges()) {
        playFailureSound();
        prompts().error(privilegesRefusedText());
        return;
    }
    // A selection that does not come from the stored rights is never saved.
    if (!m_loaded)
        return;
    const QString login = u->GetLogin();
    const QStringList codes = m_selection.codes();
    if (codes.isEmpty()) {
        const QString nom = displayName(*u);
        if (!prompts().question(QStringLiteral("L'utilisateur '") + nom
                                + QStringLiteral("' n'aura plus de droits, voulez-vous continuer?"))) {
            // Declining reloads the stored rights, so the unchecked boxes are discarded.
            UpdateRights(login);
            return;
        }
    }
    try {
        saveUserRights(login, codes, m_ancienneDroits);
        // After a successful save the snapshot follows what was written; on failure the old
        // snapshot is kept for the next attempt.
        m_ancienneDroits = m_selection.codesText();
        playSuccessSound();
    } catch (const TAppException &e) {
        playFailureSound();
        prompts().error(QStringLiteral("Opération annulée. Une erreur s'est produite ") + e.message());
    }
}

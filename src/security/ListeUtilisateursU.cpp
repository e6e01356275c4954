/*
 * Lists the year's user accounts in a read-only grid, filtered by a login or name prefix and by
 * active state, and starts account creation, editing, activation switching and password reset from
 * it. Rafraichir is the hub: every filter change and every action ends by calling it. It rebuilds
 * the grid from the year database, reselects the previous login, enables buttons from the
 * session's archive-edit right, then calls rowChanged, which asks users::rowRules what the current
 * row allows. Each action rechecks those rules itself rather than relying on the buttons' enabled
 * state. Nested dialogs run through execDialog.
 */
#include "security/ListeUtilisateursU.h"
#include "core/SqlText.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "ui/FonctionsUi.h"
#include "core/Session.h"
#include "ui/Sounds.h"
#include "security/UnitUtilisateur.h"
#include "security/UserFormsU.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "core/ReferenceRules.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

TListeUtilisateurs::TListeUtilisateurs(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ListeUtilisateurs"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des utilisateurs"));
    // Must be set before any action runs, because the click handlers call it without checking it.
    execDialog = [](QDialog *d) { return d->exec(); };

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("EditRecherche"));
    auto *group = new QGroupBox(QStringLiteral("Recherche"), this);
    group->setObjectName(QStringLiteral("RadioGroupRecherche"));
    m_byLogin = new QRadioButton(QStringLiteral("Login"), group);
    m_byLogin->setObjectName(QStringLiteral("RadioButtonLogin"));
    // Login search is the default; Rafraichir reads this radio to choose which column the typed
    // text filters.
    m_byLogin->setChecked(true);
    m_byNom = new QRadioButton(QStringLiteral("Nom"), group);
    m_byNom->setObjectName(QStringLiteral("RadioButtonNom"));
    auto *gl = new QHBoxLayout(group);
    gl->addWidget(m_byLogin);
    gl->addWidget(m_byNom);
    m_actifs = new QCheckBox(QStringLiteral("Afficher les utilisateurs actif"), this);
    m_actifs->setObjectName(QStringLiteral("CheckBoxActif"));
    // Checked shows only active accounts (etat 1), unchecked only suspended ones (etat 0), never
    // both together.
    m_actifs->setChecked(true);

    // The four columns follow the SELECT's column order: login, name, active Oui/Non, teacher
    // Oui/Non. rowChanged and the actions read column 2's text to learn the active state.
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("DBGridUtilisateurs"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Login"), QStringLiteral("Nom"), QStringLiteral("Actif"), QStringLiteral("Enseignant")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Right-clicks open m_menu at the click point, mapped from viewport to screen coordinates in
    // the lambda below.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenuUtilisateur"));
    m_reset = m_menu->addAction(QStringLiteral("Réinitialiser le mot de passe"));
    m_reset->setObjectName(QStringLiteral("MenuReinitialiserMotDePasse"));

    m_nouveau = new QPushButton(QStringLiteral("Nouveau"), this);
    m_nouveau->setObjectName(QStringLiteral("BitBtnNouveau"));
    m_modifier = new QPushButton(QStringLiteral("Modifier"), this);
    m_modifier->setObjectName(QStringLiteral("BitBtnModifier"));
    m_activer = new QPushButton(QStringLiteral("Désactiver"), this);
    m_activer->setObjectName(QStringLiteral("BitBtnActiver"));
    auto *fermer = new QPushButton(QStringLiteral("&Fermer"), this);
    fermer->setObjectName(QStringLiteral("BitBtnFermer"));
    // None of these buttons becomes the Enter-key default of the dialog.
    for (QPushButton *b : {m_nouveau, m_modifier, m_activer, fermer})
        b->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(m_search, 1);
    top->addWidget(group);
    top->addWidget(m_actifs);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_nouveau);
    buttons->addWidget(m_modifier);
    buttons->addWidget(m_activer);
    buttons->addStretch();
    buttons->addWidget(fermer);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(m_grid, 1);
    v->addLayout(buttons);
    resize(640, 420);

    connect(m_search, &QLineEdit::textChanged, this, &TListeUtilisateurs::Rafraichir);
    connect(m_byLogin, &QRadioButton::toggled, this, [this](bool) {
        // Changing the choice clears the text, which refreshes; refresh anyway.
        const QSignalBlocker b(m_search);
        // The signal blocker stops clear() from triggering its own refresh, so exactly one
        // Rafraichir runs per toggle. Switching between the two radios toggles m_byLogin either
        // way, so this one connection covers both.
        m_search->clear();
        Rafraichir();
    });
    connect(m_actifs, &QCheckBox::toggled, this, &TListeUtilisateurs::Rafraichir);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &TListeUtilisateurs::rowChanged);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    connect(m_nouveau, &QPushButton::clicked, this, &TListeUtilisateurs::BitBtnNouveauClick);
    connect(m_modifier, &QPushButton::clicked, this, &TListeUtilisateurs::BitBtnModifierClick);
    connect(m_activer, &QPushButton::clicked, this, &TListeUtilisateurs::BitBtnActiverClick);
    connect(m_reset, &QAction::triggered, this, &TListeUtilisateurs::ReinitialiserMotDePasseClick);
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);

    // The grid is filled once at construction, so session() must already hold the year and the
    // rights.
    Rafraichir();
}

void TListeUtilisateurs::Rafraichir()
{
    const QString typed = m_search->text();
    const bool byLogin = m_byLogin->isChecked();
    // The column not searched gets '%' and so matches anything. The searched column gets
    // likePrefix of the typed text. For example, with Nom checked and "du" typed, the login filter
    // is '%' and only the name is constrained. etat is bound as the text "1" or "0".
    QVariantMap binds{{QStringLiteral("login"), byLogin ? users::likePrefix(typed) : QStringLiteral("%")},
                      {QStringLiteral("nom"), byLogin ? QStringLiteral("%") : users::likePrefix(typed)},
                      {QStringLiteral("etat"), m_actifs->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}};
    // Captured before the grid is cleared, so the same login can be reselected after the reload.
    const QString previous = currentLogin();
    {
        // Blocks currentCellChanged while rows are rebuilt; rowChanged is called once, explicitly,
        // after the block ends.
        const QSignalBlocker b(m_grid);
        m_grid->setRowCount(0);
        try {
            // IFNULL lets accounts with a NULL name pass the '%' name filter; without it, NULL
            // LIKE '%' would exclude them. Oui/Non are computed in SQL, and that exact text is
            // what rowChanged and the actions compare.
            QSqlQuery q = dataModule().execYear(
                QStringLiteral("SELECT login, nom, IF(etat = '0', 'Non', 'Oui') AS etat, "
                               "IF(is_enseignant = '0', 'Non', 'Oui') AS enseignant FROM utilisateur "
                               "WHERE login LIKE :login") + sqltext::LikeEscape +
                    QStringLiteral(" AND IFNULL(nom, '') LIKE :nom") + sqltext::LikeEscape +
                    QStringLiteral(" AND etat = :etat ORDER BY login ASC, nom ASC, etat ASC"),
                binds);
            while (q.next()) {
                const int r = m_grid->rowCount();
                m_grid->insertRow(r);
                for (int c = 0; c < 4; ++c)
                    m_grid->setItem(r, c, new QTableWidgetItem(q.value(c).toString()));
            }
        } catch (const TAppException &e) {
            // After a query error, the grid keeps whatever rows were read before the failure,
            // possibly none, and the rest of the refresh still runs.
            showOperationError(e.message());
        }
        // Falls back to row 0 when the previous login is gone or was empty. If several rows match,
        // the last one wins.
        int row = 0;
        for (int r = 0; r < m_grid->rowCount(); ++r)
            if (m_grid->item(r, 0)->text() == previous)
                row = r;
        // On an empty grid no cell is set, so currentRow stays -1, which rowChanged treats as no
        // selection.
        if (m_grid->rowCount() > 0)
            m_grid->setCurrentCell(row, 0);
    }
    // Without CanEditArchive every editing button is off. Modifier and the activation button also
    // need a row. rowChanged runs last and may override the activation button from the row's
    // rules.
    const bool canEdit = session().CanEditArchive;
    const bool rows = m_grid->rowCount() > 0;
    m_nouveau->setEnabled(canEdit);
    m_modifier->setEnabled(canEdit && rows);
    m_activer->setEnabled(canEdit && rows);
    rowChanged();
}

QString TListeUtilisateurs::currentLogin() const
{
    const int r = m_grid->currentRow();
    // Returns an empty string when nothing is selected or the login item is missing.
    return (r >= 0 && m_grid->item(r, 0)) ? m_grid->item(r, 0)->text() : QString();
}

void TListeUtilisateurs::rowChanged()
{
    const int r = m_grid->currentRow();
    // With no usable row, both row commands are disabled and the activation caption is left as it
    // was.
    if (r < 0 || !m_grid->item(r, 2)) {
        m_activer->setEnabled(false);
        m_reset->setEnabled(false);
        return;
    }
    // Only the exact text 'Oui' counts as active; any other text is treated as suspended.
    const bool active = m_grid->item(r, 2)->text() == QLatin1String("Oui");
    // rowRules decides from the row's login and state, the session's own login and its
    // archive-edit right. It also supplies the caption, so the button reads activate or deactivate
    // to match the row.
    const users::TRowRules rules =
        users::rowRules(currentLogin(), active, session().Login, session().CanEditArchive);
    m_activer->setEnabled(rules.activationEnabled);
    m_activer->setText(rules.activationCaption);
    m_reset->setEnabled(rules.resetEnabled);
}

void TListeUtilisateurs::BitBtnNouveauClick()
{
    // The right is rechecked here, independent of the button's enabled state.
    if (!session().CanEditArchive)
        return;
    // An empty login and name are passed here, whereas BitBtnModifierClick passes the selected
    // row's login and name.
    TEnregUser d(QString(), QString(), this);
    execDialog(&d);
    // Reloads whatever the dialog returned.
    Rafraichir();
}

void TListeUtilisateurs::BitBtnModifierClick()
{
    const int r = m_grid->currentRow();
    if (!session().CanEditArchive || r < 0)
        return;
    // Every row Rafraichir inserts has items in all four columns, so these lookups find an item
    // for any current row.
    TEnregUser d(m_grid->item(r, 0)->text(), m_grid->item(r, 1)->text(), this);
    execDialog(&d);
    Rafraichir();
}

void TListeUtilisateurs::BitBtnActiverClick()
{
    const int r = m_grid->currentRow();
    if (r < 0)
        return;
    const QString login = currentLogin();
    const bool active = m_grid->item(r, 2)->text() == QLatin1String("Oui");
    // The same gate as rowChanged, evaluated again at click time.
    if (!users::rowRules(login, active, session().Login, session().CanEditArchive).activationEnabled)
        return;
    if (active) {
        // Said before the question: the operation would refuse it.
        QString refus;
        try {
            // An empty result means suspension is allowed; any text is the refusal, shown instead
            // of the question.
            refus = users::suspensionRefusal(login);
        } catch (const TAppException &e) {
            playFailureSound();
            showOperationError(e.message());
            return;
        }
        if (!refus.isEmpty()) {
            playFailureSound();
            prompts().error(refus);
            return;
        }
    }
    const QString question = (active ? QStringLiteral("Voulez-vous désactiver l'utilisateur ")
                                     : QStringLiteral("Voulez-vous activer l'utilisateur "))
                             + login + QStringLiteral(" ?");
    if (!prompts().question(question))
        return;
    try {
        // Stores the opposite of the state shown in the grid.
        users::setUserActive(login, !active);
        playSuccessSound();
    } catch (const TRefusal &r) {
        // A TRefusal is shown through screenui::showRefusal, without the failure sound that other
        // errors get.
        screenui::showRefusal(r);
    } catch (const TAppException &e) {
        playFailureSound();
        prompts().information(QStringLiteral("Une erreur est survenue. Opération annulée.\r") + e.message());
    }
    // Reloads even after a refusal or an error, so the grid shows the stored state.
    Rafraichir();
}

void TListeUtilisateurs::ReinitialiserMotDePasseClick()
{
    const int r = m_grid->currentRow();
    if (r < 0)
        return;
    const bool active = m_grid->item(r, 2)->text() == QLatin1String("Oui");
    if (!users::rowRules(currentLogin(), active, session().Login, session().CanEditArchive).resetEnabled)
        return;
    // currentLogin is the selected row's login, the same one the reset rule was just checked for.
    TFormResetPwd d(currentLogin(), this);
    execDialog(&d);
}

/*
 * Builds three account dialogs: creating or renaming a user, resetting another user's password,
 * and changing one's own. Each lays out its fields with an OK/Cancel row through finishLayout and
 * disables OK when the session may not edit its year. On click it checks that permission again,
 * asks the matching users validation function and shows any refusal. Only then does it run the
 * write through runWrite. runWrite turns a TRefusal or TAppException into sound and message and
 * reports success, on which the dialog accepts.
 */
#include "security/UserFormsU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "ui/FonctionsUi.h"
#include "core/Session.h"
#include "ui/Sounds.h"
#include "security/DoubleAuthenticationU.h"
#include "security/UnitUtilisateur.h"
#include "ui/ScreenHelpers.h"
#include "core/ReferenceRules.h"
#include "ui/Prompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit *field(QWidget *parent, const char *name, bool masked)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(30);
    if (masked) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    return e;
}

QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, a focused button does not take Enter; only the button made default
    // responds.
    b->setAutoDefault(false);
    return b;
}

// OK / Cancel row under a form.
QPushButton *finishLayout(QDialog *d, QFormLayout *form, const QString &okText, const char *okName)
{
    auto *ok = button(d, okText, okName);
    ok->setDefault(true);
    auto *cancel = button(d, QStringLiteral("&Annuler"), "BitBtnAnnuler");
    // Cancel rejects directly, while OK's click is connected by each dialog.
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    auto *v = new QVBoxLayout(d);
    v->addLayout(form);
    v->addLayout(row);
    return ok;
}

// Runs a write; on failure plays the failure sound and shows the common error.
template <class F>
bool runWrite(F &&write)
{
    try {
        write();
        playSuccessSound();
        return true;
    } catch (const TRefusal &r) {
        screenui::showRefusal(r);
        return false;
    } catch (const TAppException &e) {
        playFailureSound();
        showOperationError(e.message());
        return false;
    }
}
} // namespace

TEnregUser::TEnregUser(const QString &login, const QString &nom, QWidget *parent)
    : QDialog(parent), m_creation(login.isEmpty())
{
    setObjectName(QStringLiteral("EnregUser"));
    setWindowTitle(applicationTitle() + (m_creation ? QStringLiteral(" - Nouvel utilisateur")
                                                    : QStringLiteral(" - Modification d'un utilisateur")));
    m_login = field(this, "EditLogin", false);
    m_pass = field(this, "EditMotDePasse", true);
    m_confirm = field(this, "EditConfirmation", true);
    m_nom = field(this, "EditNom", false);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Login :"), m_login);
    form->addRow(QStringLiteral("Mot de passe :"), m_pass);
    form->addRow(QStringLiteral("Confirmer mot de passe :"), m_confirm);
    form->addRow(QStringLiteral("Nom :"), m_nom);
    auto *ok = finishLayout(this, form, QStringLiteral("&Enregistrer"), "BitBtnEnregistrer");
    connect(ok, &QPushButton::clicked, this, &TEnregUser::BitBtnEnregistrerClick);
    // In rename mode the login cannot change and the password rows are hidden, since validateUser
    // skips them when not creating.
    if (!m_creation) {
        m_login->setText(login);
        m_login->setReadOnly(true);
        m_nom->setText(nom);
        form->setRowVisible(m_pass, false);
        form->setRowVisible(m_confirm, false);
    }
    // Set once at construction, which is why the click handler checks CanEditArchive again.
    ok->setEnabled(session().CanEditArchive);
}

void TEnregUser::BitBtnEnregistrerClick()
{
    if (!session().CanEditArchive) {
        prompts().warning(users::ArchivedYearText);
        return;
    }
    QString refusal;
    // validateUser may query the database, so its exceptions are caught here rather than escaping
    // the slot.
    try {
        refusal = users::validateUser(m_creation, m_login->text(), m_pass->text(), m_confirm->text());
    } catch (const TAppException &e) {
        playFailureSound();
        showOperationError(e.message());
        return;
    }
    if (!refusal.isEmpty()) {
        // A taken login, recognised by its text prefix, is shown as an error; other refusals are
        // shown as warnings.
        if (refusal.startsWith(QStringLiteral("Il existe déjà")))
            prompts().error(refusal);
        else
            prompts().warning(refusal);
        return;
    }
    const bool ok = runWrite([&] {
        if (m_creation)
            users::createUser(m_login->text(), m_pass->text(), m_nom->text());
        else
            users::renameUser(m_login->text(), m_nom->text());
    });
    if (ok)
        accept();
}

TFormResetPwd::TFormResetPwd(const QString &targetLogin, QWidget *parent) : QDialog(parent), m_target(targetLogin)
{
    setObjectName(QStringLiteral("FormResetPwd"));
    setWindowTitle(QStringLiteral("Réinitialisation du mot de passe"));
    m_pass = field(this, "EditMotDePasse", true);
    m_confirm = field(this, "EditConfirmation", true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Utilisateur :"), new QLabel(targetLogin, this));
    form->addRow(QStringLiteral("Nouveau mot de passe :"), m_pass);
    form->addRow(QStringLiteral("Confirmer mot de passe :"), m_confirm);
    auto *ok = finishLayout(this, form, QStringLiteral("&Valider"), "BitBtnValider");
    connect(ok, &QPushButton::clicked, this, &TFormResetPwd::BitBtnValiderClick);
    ok->setEnabled(session().CanEditArchive);
}

void TFormResetPwd::BitBtnValiderClick()
{
    if (!session().CanEditArchive) {
        prompts().warning(users::ArchivedYearText);
        return;
    }
    // Purely local checks of length and confirmation, with no database access.
    const QString refusal = users::validateReset(m_pass->text(), m_confirm->text());
    if (!refusal.isEmpty()) {
        prompts().warning(refusal);
        return;
    }
    std::optional<TDoubleAuthPasswords> passwords;
    bool needed = false;
    try {
        // Asked before the write so the two passwords can be collected. resetPassword checks the
        // designations again inside its transaction.
        needed = users::resetNeedsDoubleAuthentication(m_target);
    } catch (const TAppException &e) {
        playFailureSound();
        showOperationError(e.message());
        return;
    }
    if (needed) {
        passwords = TFormDoubleAuthentication::askPasswords(
            this, QStringLiteral("L'utilisateur ") + m_target
                      + QStringLiteral(" est désigné pour autoriser l'annulation des versements : les mots de passe des "
                                       "deux utilisateurs désignés sont nécessaires pour réinitialiser le sien."));
        // Cancelling the password dialog refuses the reset without writing.
        if (!passwords) {
            playFailureSound();
            prompts().error(doubleauth::resetRefusedText(m_target));
            return;
        }
    }
    // passwords stays empty when the target is not designated.
    if (runWrite([&] { users::resetPassword(m_target, m_pass->text(), passwords); }))
        accept();
}

TModifPassUser::TModifPassUser(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ModifPassUser"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Modifier le mot de passe"));
    m_ancien = field(this, "EditAncien", true);
    m_nouveau = field(this, "EditNouveau", true);
    m_confirm = field(this, "EditConfirmation", true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Ancien mot de passe :"), m_ancien);
    form->addRow(QStringLiteral("Nouveau mot de passe :"), m_nouveau);
    form->addRow(QStringLiteral("Confirmer mot de passe :"), m_confirm);
    auto *ok = finishLayout(this, form, QStringLiteral("&Modifier"), "BitBtnModifier");
    connect(ok, &QPushButton::clicked, this, &TModifPassUser::BitBtnModifierClick);
    // Enter acts only from the confirmation field.
    ok->setDefault(false);
    // Enter in the confirmation field triggers the same handler as the button.
    connect(m_confirm, &QLineEdit::returnPressed, this, &TModifPassUser::BitBtnModifierClick);
    ok->setEnabled(session().CanEditArchive);
}

void TModifPassUser::BitBtnModifierClick()
{
    if (!session().CanEditArchive) {
        prompts().warning(users::ArchivedYearText);
        return;
    }
    QString refusal;
    try {
        // The session's login is used, so this dialog only ever changes the logged-in user's
        // password.
        refusal = users::validateOwnPasswordChange(session().Login, m_ancien->text(), m_nouveau->text(),
                                                   m_confirm->text());
    } catch (const TAppException &e) {
        playFailureSound();
        showOperationError(e.message());
        return;
    }
    if (!refusal.isEmpty()) {
        prompts().warning(refusal);
        return;
    }
    // The write reuses the session's login, matching the validation above.
    if (runWrite([&] { users::changeOwnPassword(session().Login, m_nouveau->text()); }))
        accept();
}

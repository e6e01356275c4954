#include "security/DoubleAuthenticationU.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "ui/FonctionsUi.h"
#include "core/Session.h"
#include "core/UnitParametre.h"
#include "ui/Prompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The login of the active account that the password opens, as stored; empty
// when none. The server compares logins with its collation (case and accents
// ignored), so only the stored value tells which account was matched.
QString matchedLogin(const QString &login, const QString &password)
{
    const QVariant v = dataModule().scalarYear(
        QStringLiteral("SELECT U.login FROM utilisateur U WHERE U.login = :login AND U.pass = sha1(:pass) "
                       "AND U.etat = '1'"),
        {{QStringLiteral("login"), login}, {QStringLiteral("pass"), password}});
    return v.isValid() ? v.toString() : QString();
}

TFormDoubleAuthentication::Runner &runner()
{
    static TFormDoubleAuthentication::Runner r;
    return r;
}

TFormDoubleAuthentication::PasswordsRunner &passwordsRunner()
{
    static TFormDoubleAuthentication::PasswordsRunner r;
    return r;
}

} // namespace

bool checkDoubleAuthentication(const QString &password1, const QString &password2)
{
    const QString annee = session().Annee;
    const QString login1 = TParametre::GetParamValueText(annee, QString::fromLatin1(ParamCancelUser1), {}).trimmed();
    const QString login2 = TParametre::GetParamValueText(annee, QString::fromLatin1(ParamCancelUser2), {}).trimmed();
    if (login1.isEmpty() || login2.isEmpty() || password1.isEmpty() || password2.isEmpty())
        return false;
    // Two different accounts must have been opened: designations that the
    // server takes for one account ("Élise", "elise") never pass.
    const QString matched1 = matchedLogin(login1, password1);
    const QString matched2 = matchedLogin(login2, password2);
    return !matched1.isEmpty() && !matched2.isEmpty() && matched1 != matched2;
}

TFormDoubleAuthentication::TFormDoubleAuthentication(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDoubleAuthentication"));
    setWindowTitle(QStringLiteral("FormDoubleAuthentication"));
    m_pass1 = new QLineEdit(this);
    m_pass1->setObjectName(QStringLiteral("EditMotDePasse1"));
    m_pass1->setEchoMode(QLineEdit::Password);
    m_pass2 = new QLineEdit(this);
    m_pass2->setObjectName(QStringLiteral("EditMotDePasse2"));
    m_pass2->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Mot de passer utilisateur 1 :"), m_pass1);
    form->addRow(QStringLiteral("Mot de passer utilisateur 2 :"), m_pass2);
    auto *valider = new QPushButton(QStringLiteral("Valider"), this);
    valider->setObjectName(QStringLiteral("BitBtnValider"));
    valider->setDefault(true);
    auto *fermer = new QPushButton(QStringLiteral("Fermer"), this);
    fermer->setObjectName(QStringLiteral("BitBtnFermer"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(valider);
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(valider, &QPushButton::clicked, this, &TFormDoubleAuthentication::BitBtnValiderClick);
    connect(fermer, &QPushButton::clicked, this, [this] {
        m_authenticated = false;
        reject();
    });
}

void TFormDoubleAuthentication::clearPasswords()
{
    m_pass1->clear();
    m_pass2->clear();
    m_checked = {};
    m_authenticated = false;
}

void TFormDoubleAuthentication::BitBtnValiderClick()
{
    if (m_pass1->text().trimmed().isEmpty() || m_pass2->text().trimmed().isEmpty()) {
        prompts().error(QStringLiteral("Les deux mots de passe sont obligatoire"));
        return;
    }
    try {
        m_authenticated = checkDoubleAuthentication(m_pass1->text(), m_pass2->text());
    } catch (const TAppException &e) {
        m_authenticated = false;
        showOperationError(e.message());
    }
    if (m_authenticated)
        m_checked = {m_pass1->text(), m_pass2->text()};
    // The passwords do not outlive the check (nor the dialog, for askPasswords).
    m_pass1->clear();
    m_pass2->clear();
    if (m_authenticated)
        accept();
    else
        reject();
}

void TFormDoubleAuthentication::setRunner(Runner r) { runner() = std::move(r); }

bool TFormDoubleAuthentication::run(QWidget *parent)
{
    if (runner())
        return runner()(parent);
    TFormDoubleAuthentication dlg(parent);
    dlg.clearPasswords();
    dlg.exec();
    return dlg.authenticated();
}

void TFormDoubleAuthentication::setPasswordsRunner(PasswordsRunner r) { passwordsRunner() = std::move(r); }

std::optional<TDoubleAuthPasswords> TFormDoubleAuthentication::askPasswords(QWidget *parent)
{
    if (passwordsRunner())
        return passwordsRunner()(parent);
    TFormDoubleAuthentication dlg(parent);
    dlg.clearPasswords();
    dlg.exec();
    if (!dlg.authenticated())
        return std::nullopt;
    return dlg.m_checked;
}

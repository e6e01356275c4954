#include "security/DoubleAuthenticationU.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "ui/FonctionsUi.h"
#include "core/Session.h"
#include "core/UnitParametre.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"
#include "core/SqlLists.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"
#include "core/ReferenceRules.h"
#include "settings/ParametresOps.h"

#include <QSqlQuery>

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

// The check itself, on designated logins already read.
bool loginsOpen(const QString &login1, const QString &login2, const QString &password1, const QString &password2)
{
    if (login1.isEmpty() || login2.isEmpty() || password1.isEmpty() || password2.isEmpty())
        return false;
    // Two different accounts must have been opened: designations that the
    // server takes for one account ("Élise", "elise") never pass.
    const QString matched1 = matchedLogin(login1, password1);
    const QString matched2 = matchedLogin(login2, password2);
    return !matched1.isEmpty() && !matched2.isEmpty() && matched1 != matched2;
}

} // namespace

bool checkDoubleAuthentication(const QString &password1, const QString &password2)
{
    const QString annee = session().Annee;
    const QString login1 = TParametre::GetParamValueText(annee, QString::fromLatin1(ParamCancelUser1), {}).trimmed();
    const QString login2 = TParametre::GetParamValueText(annee, QString::fromLatin1(ParamCancelUser2), {}).trimmed();
    return loginsOpen(login1, login2, password1, password2);
}

// ---------------------------------------------------------------- switch and designated users

namespace {

struct TDoubleAuthState {
    QString active;
    QString user1;
    QString user2;
};

// Locks the three parameter rows of the double authentication (inside the
// caller's transaction) and reads them as they are now.
TDoubleAuthState lockDoubleAuthState()
{
    QVariantMap binds;
    const QString in = sqlbind::inList(
        QStringLiteral("n"),
        QStringList{QString::fromLatin1(ParamCancelDoubleAuth), QString::fromLatin1(ParamCancelUser1),
                    QString::fromLatin1(ParamCancelUser2)},
        binds);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT nom, valeur_text FROM parametres WHERE nom IN (") + in + QStringLiteral(") FOR UPDATE"),
        binds);
    TDoubleAuthState st;
    while (q.next()) {
        const QString nom = q.value(0).toString();
        const QString v = q.value(1).toString().trimmed();
        if (nom == QLatin1String(ParamCancelDoubleAuth))
            st.active = v;
        else if (nom == QLatin1String(ParamCancelUser1))
            st.user1 = v;
        else if (nom == QLatin1String(ParamCancelUser2))
            st.user2 = v;
    }
    return st;
}

void storeParam(const char *nom, const QString &valeur, const QString &type, const QString &description)
{
    TParametre::Update(session().Annee, QString::fromLatin1(nom), valeur, {}, type, description);
}

QString DesignationRefusedText()
{
    return QStringLiteral("Impossible de changer un utilisateur responsable de l'annulation d'un versement : la double "
                          "authentification a échoué.");
}

bool showSaveOutcome(const TDoubleAuthSave &r)
{
    if (!r.message.isEmpty()) {
        playFailureSound();
        prompts().error(r.message);
        return false;
    }
    playSuccessSound();
    return true;
}

} // namespace

TDoubleAuthSave designateCancelUser(const QString &nom, const QString &texte, const QString &description,
                                    const std::optional<TDoubleAuthPasswords> &passwords)
{
    requireWriteRight({});
    const bool user1 = nom == QLatin1String(ParamCancelUser1);
    if (!user1 && nom != QLatin1String(ParamCancelUser2))
        throw TAppException(QStringLiteral("Paramètre inconnu : ") + nom);
    const char *const param = user1 ? ParamCancelUser1 : ParamCancelUser2;
    const QString login = texte.trimmed();
    return inTransaction([&] {
        const TDoubleAuthState st = lockDoubleAuthState();
        const bool active = st.active == QLatin1String("1");
        const QString other = user1 ? st.user2 : st.user1;
        TDoubleAuthSave r;
        // The account as stored: the server matches logins without case or accents.
        const QString account =
            login.isEmpty() ? QString()
                            : dataModule()
                                  .scalarYear(QStringLiteral("SELECT login FROM utilisateur WHERE login = :login AND etat = '1'"),
                                              {{QStringLiteral("login"), login}})
                                  .toString();
        if (account.isEmpty()) {
            r.message = QStringLiteral("Cette utilisateur n'est pas un utilisateur actif reconnu par le systeme");
            if (active)
                return r;
            storeParam(param, QString(), QStringLiteral("CH"), description);
            r.saved = true;
            return r;
        }
        // While the switch is on, the two users of the moment agree to hand
        // their place over: one person alone could otherwise name himself.
        const QString current = user1 ? st.user1 : st.user2;
        if (active && account != current
            && !(passwords && loginsOpen(st.user1, st.user2, passwords->password1, passwords->password2))) {
            r.message = DesignationRefusedText();
            return r;
        }
        UpdateJournal(session().Login,
                      QStringLiteral("Changement/définition d'un utilisateur responsable de l'annulation d'un versement : [")
                          + QString::fromLatin1(param) + QStringLiteral(" =  ") + account + QLatin1Char(']'),
                      journal::DomaineAdministration, journal::OperationModification);
        bool same = false;
        if (!other.isEmpty()) {
            const QString otherAccount =
                dataModule()
                    .scalarYear(QStringLiteral("SELECT login FROM utilisateur WHERE login = :login"),
                                {{QStringLiteral("login"), other}})
                    .toString();
            same = QString::compare(account, otherAccount.isEmpty() ? other : otherAccount, Qt::CaseInsensitive) == 0;
        }
        if (same) {
            r.message = QStringLiteral("Login déjà utilisé");
            if (active) {
                // Nothing is kept, the journal entry included.
                throw TRefusal(r.message);
            }
            storeParam(param, QString(), QStringLiteral("CH"), description);
            r.saved = true;
            return r;
        }
        storeParam(param, account, QStringLiteral("CH"), description);
        r.saved = true;
        r.stored = account;
        return r;
    });
}

TDoubleAuthSave saveDoubleAuthSwitch(bool on, const std::optional<TDoubleAuthPasswords> &passwords,
                                     const QString &description)
{
    requireWriteRight({});
    return inTransaction([&] {
        const TDoubleAuthState st = lockDoubleAuthState();
        TDoubleAuthSave r;
        if (on && (st.user1.isEmpty() || st.user2.isEmpty())) {
            r.message = QStringLiteral("Impossible d'activer la double authentification pour l'anulation d'un reçu de "
                                       "versement\r\nVeuillez d'abord définir les utilisateurs");
            storeParam(ParamCancelDoubleAuth, QStringLiteral("0"), QStringLiteral("B"), description);
            r.saved = true;
            r.stored = QStringLiteral("0");
            return r;
        }
        if (!on && st.active == QLatin1String("1")
            && !(passwords && loginsOpen(st.user1, st.user2, passwords->password1, passwords->password2))) {
            r.message = QStringLiteral("Impossible de désactiver la double authentification.");
            return r;
        }
        r.stored = on ? QStringLiteral("1") : QStringLiteral("0");
        storeParam(ParamCancelDoubleAuth, r.stored, QStringLiteral("B"), description);
        if (st.active != r.stored)
            UpdateJournal(session().Login,
                          on ? QStringLiteral("Activation de la double authentification pour l'annulation d'un versement")
                             : QStringLiteral("Désactivation de la double authentification pour l'annulation d'un versement"),
                          journal::DomaineAdministration, journal::OperationModification);
        r.saved = true;
        return r;
    });
}

void installDoubleAuthParameterSavers()
{
    paramops::setSaverSpecial(QString::fromLatin1(ParamCancelDoubleAuth),
                              [](QWidget *parent, const TParametre &p, const QString &valeur) {
                                  const bool on = valeur == QLatin1String("1");
                                  std::optional<TDoubleAuthPasswords> passwords;
                                  // Asked when the switch is on now; the operation checks
                                  // again under its lock (another desk may switch it on).
                                  if (!on
                                      && TParametre::GetParamValueText(session().Annee,
                                                                       QString::fromLatin1(ParamCancelDoubleAuth), {})
                                             == QLatin1String("1")) {
                                      passwords = TFormDoubleAuthentication::askPasswords(parent);
                                      if (!passwords) {
                                          playFailureSound();
                                          prompts().error(QStringLiteral("Impossible de désactiver la double authentification."));
                                          return false;
                                      }
                                  }
                                  return showSaveOutcome(saveDoubleAuthSwitch(on, passwords, p.GetDescription()));
                              });
    for (const char *nom : {ParamCancelUser1, ParamCancelUser2})
        paramops::setSaverSpecial(QString::fromLatin1(nom), [](QWidget *parent, const TParametre &p, const QString &valeur) {
            const QString annee = session().Annee;
            std::optional<TDoubleAuthPasswords> passwords;
            // Asked when the switch is on and the designation changes; the
            // operation checks again under its lock.
            if (TParametre::GetParamValueText(annee, QString::fromLatin1(ParamCancelDoubleAuth), {}) == QLatin1String("1")
                && TParametre::GetParamValueText(annee, p.GetNom(), {}).trimmed().compare(valeur.trimmed(), Qt::CaseInsensitive)
                       != 0) {
                passwords = TFormDoubleAuthentication::askPasswords(parent);
                if (!passwords) {
                    playFailureSound();
                    prompts().error(DesignationRefusedText());
                    return false;
                }
            }
            return showSaveOutcome(designateCancelUser(p.GetNom(), valeur, p.GetDescription(), passwords));
        });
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

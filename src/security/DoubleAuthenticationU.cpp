/*
 * Provides the password dialog of the double authentication and connects the three
 * double-authentication parameters to the parameter editors. Each saver asks for the two passwords
 * only when an unlocked read shows they will be needed. It then hands them to saveDoubleAuthSwitch
 * or designateCancelUser, which check again under the lock. showSaveOutcome turns the result into
 * a sound, a message and whether the editor closes. The dialog keeps the passwords only after a
 * successful check, and installed runners replace it entirely.
 */
#include "security/DoubleAuthenticationU.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "settings/UnitParametres.h"
#include "ui/FonctionsUi.h"
#include "core/Session.h"
#include "core/UnitParametre.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"
#include "core/ReferenceRules.h"
#include "security/UnitDroits.h"
#include "settings/ParametresOps.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Function-local statics hold the installed runners; an empty function means the real dialog is
// shown.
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

// What an editor shows of a stored value.
QString storedLine(const QString &shown)
{
    return shown.isEmpty() ? QStringLiteral("La valeur enregistrée est vide.")
                           : QStringLiteral("La valeur enregistrée est « ") + shown + QStringLiteral(" ».");
}

// Plays and shows the outcome; true when the editor may close. A value
// stored with a message closes the editor as any save does, and the message
// says what was stored.
bool showSaveOutcome(const TDoubleAuthSave &r, const QString &shown)
{
    // With a message, the return is r.saved, so a refusal that wrote nothing keeps the editor
    // open. For example, switching on with an unusable pair stores "0", shows why followed by the
    // stored line with "Non/Faux", and closes the editor.
    if (r.message.isEmpty()) {
        playSuccessSound();
        return true;
    }
    playFailureSound();
    prompts().error(r.saved ? r.message + QStringLiteral("\r\n") + storedLine(shown) : r.message);
    return r.saved;
}

QString switchShown(const QString &stored)
{
    // Any stored value other than "1", the empty one included, is shown as false.
    return stored == QLatin1String("1") ? QStringLiteral("Oui/Vrai") : QStringLiteral("Non/Faux");
}

} // namespace

// Registers one special saver per parameter name. The two designation savers share one lambda that
// tells them apart through the name in `p`.
void installDoubleAuthParameterSavers()
{
    paramops::setSaverSpecial(QString::fromLatin1(ParamCancelDoubleAuth),
                              [](QWidget *parent, const TParametre &p, const QString &valeur) {
                                  // Refused before any password is asked.
                                  requireWriteRight(droit::ModificationPrivileges);
                                  // Only "1" means on; any other value is treated as switching
                                  // off.
                                  const bool on = valeur == QLatin1String("1");
                                  std::optional<TDoubleAuthPasswords> passwords;
                                  // Asked when the switch is on now; the operation checks
                                  // again under its lock (another desk may switch it on).
                                  if (!on && doubleauth::readCancelPair().active) {
                                      passwords = TFormDoubleAuthentication::askPasswords(
                                          parent, QStringLiteral("Les mots de passe des deux utilisateurs désignés sont "
                                                                 "nécessaires pour désactiver la double authentification."));
                                      // A closed dialog or wrong passwords give nullopt, and the
                                      // save is not attempted.
                                      if (!passwords) {
                                          playFailureSound();
                                          prompts().error(QStringLiteral("Impossible de désactiver la double authentification."));
                                          return false;
                                      }
                                  }
                                  const TDoubleAuthSave r = saveDoubleAuthSwitch(on, passwords, p.GetDescription());
                                  return showSaveOutcome(r, switchShown(r.stored));
                              });
    for (const char *nom : {ParamCancelUser1, ParamCancelUser2})
        paramops::setSaverSpecial(QString::fromLatin1(nom), [](QWidget *parent, const TParametre &p, const QString &valeur) {
            requireWriteRight(droit::ModificationPrivileges);
            const doubleauth::TCancelPair pair = doubleauth::readCancelPair();
            // The current designation of the edited parameter is read without a lock. The
            // comparison below ignores case only, and it decides whether passwords are asked.
            const QString current = p.GetNom() == QLatin1String(ParamCancelUser1) ? pair.user1 : pair.user2;
            std::optional<TDoubleAuthPasswords> passwords;
            // Asked when the switch is on and the designation changes; the
            // operation checks again under its lock.
            if (pair.active && current.compare(valeur.trimmed(), Qt::CaseInsensitive) != 0) {
                passwords = TFormDoubleAuthentication::askPasswords(
                    parent, QStringLiteral("Les mots de passe des deux utilisateurs désignés sont nécessaires pour "
                                           "changer un utilisateur responsable de l'annulation d'un versement."));
                if (!passwords) {
                    playFailureSound();
                    prompts().error(doubleauth::designationRefusedText());
                    return false;
                }
            }
            // The raw `valeur` is passed on; designateCancelUser trims it itself.
            const TDoubleAuthSave r = designateCancelUser(p.GetNom(), valeur, p.GetDescription(), passwords);
            return showSaveOutcome(r, r.stored);
        });
}

// The reason label stays hidden until setReason gives it text. Fermer clears m_authenticated
// before rejecting.
TFormDoubleAuthentication::TFormDoubleAuthentication(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDoubleAuthentication"));
    setWindowTitle(QStringLiteral("FormDoubleAuthentication"));
    m_reason = new QLabel(this);
    m_reason->setObjectName(QStringLiteral("LabelMotif"));
    m_reason->setWordWrap(true);
    m_reason->hide();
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
    layout->addWidget(m_reason);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(valider, &QPushButton::clicked, this, &TFormDoubleAuthentication::BitBtnValiderClick);
    connect(fermer, &QPushButton::clicked, this, [this] {
        m_authenticated = false;
        reject();
    });
}

// Resets the fields, the kept passwords and the result, so each use starts unauthenticated.
void TFormDoubleAuthentication::clearPasswords()
{
    m_pass1->clear();
    m_pass2->clear();
    m_checked = {};
    m_authenticated = false;
}

void TFormDoubleAuthentication::setReason(const QString &reason)
{
    m_reason->setText(reason);
    m_reason->setVisible(!reason.isEmpty());
}

void TFormDoubleAuthentication::BitBtnValiderClick()
{
    // Blank fields are refused without closing, so the user can type again. The check itself
    // receives the untrimmed text.
    if (m_pass1->text().trimmed().isEmpty() || m_pass2->text().trimmed().isEmpty()) {
        prompts().error(QStringLiteral("Les deux mots de passe sont obligatoire"));
        return;
    }
    try {
        // A database error is shown and counts as a failed check.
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
    // The dialog closes after a single check either way, so a wrong password ends the attempt
    // instead of allowing a retry.
    if (m_authenticated)
        accept();
    else
        reject();
}

void TFormDoubleAuthentication::setRunner(Runner r) { runner() = std::move(r); }

bool TFormDoubleAuthentication::run(QWidget *parent)
{
    // An installed runner replaces the dialog, and its result is returned unchanged.
    if (runner())
        return runner()(parent);
    TFormDoubleAuthentication dlg(parent);
    dlg.clearPasswords();
    dlg.exec();
    return dlg.authenticated();
}

void TFormDoubleAuthentication::setPasswordsRunner(PasswordsRunner r) { passwordsRunner() = std::move(r); }

std::optional<TDoubleAuthPasswords> TFormDoubleAuthentication::askPasswords(QWidget *parent, const QString &reason)
{
    if (passwordsRunner())
        return passwordsRunner()(parent);
    TFormDoubleAuthentication dlg(parent);
    dlg.clearPasswords();
    dlg.setReason(reason);
    dlg.exec();
    // m_checked is filled only on success, so returning it gives the two texts that the check
    // accepted.
    if (!dlg.authenticated())
        return std::nullopt;
    return dlg.m_checked;
}

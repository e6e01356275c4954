/*
 * Login dialog that starts a 10 ms single-shot timer at construction. The timer's handler runs the
 * optional start-up step, loads the school years and only then shows the dialog. Choosing a year
 * calls chooseSchoolYear and, if a message comes back, snaps the box back to the session's year.
 * Valider hands the credentials to m_attempts, whose outcome decides between retry and
 * termination; a successful login reads the school identity, hides the dialog and emits
 * loginSucceeded. PeutFermer gates closing: showEvent clears it, end and a successful login set
 * it, and closeEvent and reject refuse until it is set.
 */
#include "security/PasswordU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "ui/FonctionsUi.h"
#include "core/Session.h"
#include "ui/Sounds.h"
#include "ui/Prompts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TPassword::TPassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Password"));
    setWindowTitle(QStringLiteral("Connexion"));
    // By default this exits the event loop with the given code; end() calls it only when it is
    // set.
    terminate = [](int code) { QCoreApplication::exit(code); };

    m_annee = new QComboBox(this);
    m_annee->setObjectName(QStringLiteral("ComboBoxAnnee"));
    m_login = new QComboBox(this);
    m_login->setObjectName(QStringLiteral("ComboBoxLogin"));
    m_login->setEditable(true);
    m_login->setInsertPolicy(QComboBox::NoInsert);
    m_login->lineEdit()->setMaxLength(30);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("EditMotDePasse"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(30);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Année scolaire :"), m_annee);
    form->addRow(QStringLiteral("Login :"), m_login);
    form->addRow(QStringLiteral("Mot de passe :"), m_password);

    m_valider = new QPushButton(QStringLiteral("&Valider"), this);
    m_valider->setObjectName(QStringLiteral("BitBtnValider"));
    // Valider is the default button, so Enter submits; Annuler and Quitter opt out of
    // auto-default.
    m_valider->setDefault(true);
    auto *annuler = new QPushButton(QStringLiteral("&Annuler"), this);
    annuler->setObjectName(QStringLiteral("BitBtnAnnuler"));
    annuler->setAutoDefault(false);
    auto *quitter = new QPushButton(QStringLiteral("&Quitter"), this);
    quitter->setObjectName(QStringLiteral("BitBtnQuitter"));
    quitter->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_valider);
    buttons->addWidget(annuler);
    buttons->addWidget(quitter);

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(applicationTitle(), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_valider, &QPushButton::clicked, this, &TPassword::BitBtnValiderClick);
    connect(annuler, &QPushButton::clicked, this, &TPassword::BitBtnAnnulerClick);
    connect(quitter, &QPushButton::clicked, this, &TPassword::BitBtnQuitterClick);
    connect(m_annee, &QComboBox::currentIndexChanged, this, &TPassword::ComboBoxAnneeChange);

    // Deferring the start-up work until the event loop runs means the constructor returns first;
    // the dialog stays hidden until Timer1Timer calls show().
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &TPassword::Timer1Timer);
    m_timer->start();
}

void TPassword::end(int code)
{
    // Set before terminating, so a close that follows is accepted by closeEvent and reject.
    PeutFermer = true;
    if (terminate)
        terminate(code);
}

void TPassword::Timer1Timer()
{
    m_timer->stop();
    // An unset startupStep is skipped. A false result ends with code 1 before any year is loaded.
    if (startupStep && !startupStep()) {
        end(1);
        return;
    }
    try {
        loadYears();
    } catch (const TAppException &e) {
        prompts().error(QStringLiteral("Une erreur est survenue : \r\n") + e.message());
        end(1);
        return;
    }
    // After the configuration wizard, its administrator is offered.
    if (!session().Login.isEmpty()) {
        m_login->setEditText(session().Login);
        // The login is copied into the box before the session's user is cleared, so entry still
        // goes through Valider and m_attempts.
        session().clearUser();
    }
    show();
    m_login->setFocus();
}

void TPassword::loadYears()
{
    // Stays -1 if loadSchoolYears picks no year, which leaves the box with nothing selected unless
    // the session's year is listed.
    int selected = -1;
    const QList<TSchoolYearEntry> years = loadSchoolYears(&selected);
    // Without this flag, clear, addItem and setCurrentIndex would each fire ComboBoxAnneeChange
    // and call chooseSchoolYear.
    m_loadingYears = true;
    m_annee->clear();
    for (const TSchoolYearEntry &y : years)
        m_annee->addItem(y.code);
    // The session's year (set by the start-up step) wins when listed.
    const int sessionIndex = m_annee->findText(session().Annee);
    // For example, with years listed A, B, C and the session on B, index 1 is chosen whatever
    // loadSchoolYears selected.
    m_annee->setCurrentIndex(sessionIndex >= 0 ? sessionIndex : selected);
    m_loadingYears = false;
}

void TPassword::ComboBoxAnneeChange(int index)
{
    // Index -1 comes from clearing the box.
    if (m_loadingYears || index < 0)
        return;
    const QString code = m_annee->itemText(index);
    QString message;
    try {
        // A non-empty message means the switch did not happen. Exceptions are turned into
        // messages, so both failures take the same path.
        message = chooseSchoolYear(code, session());
    } catch (const TAppException &e) {
        message = QStringLiteral("Une erreur est survenue : \r\n") + e.message();
    }
    if (!message.isEmpty()) {
        prompts().error(message);
        // The box keeps showing the year the session still works on.
        m_loadingYears = true;
        // If the session's year is not listed, findText gives -1 and the box ends with no
        // selection.
        m_annee->setCurrentIndex(m_annee->findText(session().Annee));
        m_loadingYears = false;
    }
}

void TPassword::BitBtnValiderClick()
{
    TLoginOutcome out;
    try {
        // The attempt count persists across clicks inside m_attempts; only showAfterLogout resets
        // it.
        out = m_attempts.attempt(m_login->currentText(), m_password->text(), session());
    } catch (const TAppException &e) {
        playFailureSound();
        showOperationError(e.message());
        return;
    }
    if (out.failureSound)
        playFailureSound();
    // A terminating outcome ends the application with code 1 after showing its message, if it has
    // one.
    if (out.terminate) {
        if (!out.message.isEmpty())
            prompts().error(out.message);
        end(1);
        return;
    }
    if (out.kind != TLoginOutcome::Kind::Success) {
        if (out.clearPassword)
            m_password->clear();
        if (!out.message.isEmpty())
            prompts().error(out.message);
        m_password->setFocus();
        return;
    }
    Deconnexion = false;
    try {
        m_identity = readSchoolIdentity(session().Annee);
    } catch (const TAppException &e) {
        // The main window still opens; it only lacks the school's name.
        m_identity = TSchoolIdentity{};
        // The fallback identity keeps the base title and an empty school name.
        m_identity.title = baseApplicationTitle();
        qWarning("School identity not read: %s", e.what());
    }
    // Every screen's caption is built from the application title: it now names the school.
    setTitleSchoolName(m_identity.nomFr);
    playOpeningSound();
    // The dialog is closable until the next showEvent clears this again.
    PeutFermer = true;
    hide();
    emit loginSucceeded();
}

void TPassword::BitBtnAnnulerClick()
{
    // Resets the login to the first listed entry, or to empty text when the list is empty.
    if (m_login->count() > 0)
        m_login->setCurrentIndex(0);
    else
        m_login->clearEditText();
    m_password->clear();
    m_login->setFocus();
}

void TPassword::BitBtnQuitterClick()
{
    if (prompts().question(QStringLiteral("Êtes-vous sûr de vouloir fermer le logiciel?")))
        end(0);
}

void TPassword::showAfterLogout()
{
    Deconnexion = true;
    setTitleSchoolName({});
    m_password->clear();
    // A new showing after a logout starts a new count; hiding and showing the
    // dialog otherwise (minimising, restoring) does not.
    m_attempts.reset();
    show();
    m_password->setFocus();
}

void TPassword::showEvent(QShowEvent *e)
{
    // Every showing, including showAfterLogout's, makes the dialog unclosable again.
    PeutFermer = false;
    QDialog::showEvent(e);
}

void TPassword::closeEvent(QCloseEvent *e)
{
    // The window's close button is ignored until PeutFermer is set.
    if (PeutFermer)
        e->accept();
    else
        e->ignore();
}

void TPassword::reject()
{
    // Escape and other rejects are ignored while PeutFermer is false.
    if (PeutFermer)
        QDialog::reject();
}

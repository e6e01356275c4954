/*
 * Exports the year's classes and students, either as files written to a chosen folder or as a body
 * posted to a web service. The radio choice drives setChoix, which renames the action button and
 * enables the address, login and password fields only for sending. BitBtn1Click dispatches on
 * choix. enregistrer asks for a folder and calls photodata::saveToFolder. envoyer checks the
 * inputs, builds the body with photodata::pushBody and posts it through a client while a
 * cancellable progress dialog is shown. It then reports success, a failure message or the server's
 * answer with its status.
 */
#include "export/UnitGenerateDataForVeltorPhoto.h"

#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/ReferenceRules.h"
#include "export/PhotoData.h"
#include "export/UnitHttpRequestUtils.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

TFormGenerateDataForVELTORPhotoFrame::TFormGenerateDataForVELTORPhotoFrame(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormGenerateDataForVELTORPhotoFrame"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Génération des données pour VELTOR Photo"));
    RadioGroupChoix = new QGroupBox(QStringLiteral("Que voulez-vous faire?"), this);
    RadioGroupChoix->setObjectName(QStringLiteral("RadioGroupChoix"));
    RadioButtonEnregistrer = new QRadioButton(QStringLiteral("Enregistrer dans votre ordinateur"), RadioGroupChoix);
    RadioButtonEnregistrer->setObjectName(QStringLiteral("RadioButtonEnregistrer"));
    RadioButtonEnvoyer = new QRadioButton(QStringLiteral("Envoyer en ligne et télecharger directement dans votre "
                                                         "téléphone (votre ordinateur doit être connecté a Internet)"),
                                          RadioGroupChoix);
    RadioButtonEnvoyer->setObjectName(QStringLiteral("RadioButtonEnvoyer"));
    auto *radios = new QVBoxLayout(RadioGroupChoix);
    radios->addWidget(RadioButtonEnregistrer);
    radios->addWidget(RadioButtonEnvoyer);

    EditURL = screenui::makeEdit(this, QStringLiteral("EditURL"));
    EditLogin = screenui::makeEdit(this, QStringLiteral("EditLogin"));
    EditPassword = screenui::makeEdit(this, QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    BitBtn1 = screenui::makeButton(this, QStringLiteral("Envoyer"), QStringLiteral("BitBtn1"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Adresse :"), EditURL);
    form->addRow(QStringLiteral("Login :"), EditLogin);
    form->addRow(QStringLiteral("Mot de passe :"), EditPassword);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(RadioGroupChoix);
    lay->addLayout(form);
    lay->addLayout(buttons);

    // toggled fires both when the send button is checked and when it is unchecked, so this one
    // connection follows both radio buttons.
    connect(RadioButtonEnvoyer, &QRadioButton::toggled, this, [this](bool on) { setChoix(on ? 1 : 0); });
    connect(BitBtn1, &QPushButton::clicked, this, &TFormGenerateDataForVELTORPhotoFrame::BitBtn1Click);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);

    // The constructor goes on whatever attempt returns, leaving the address field empty if the
    // default could not be read.
    screenui::attempt([this] { EditURL->setText(photodata::defaultAddress()); });
    EditLogin->clear();
    EditPassword->clear();
    RadioButtonEnvoyer->setChecked(true);
    // setChoix checks a radio only when the state disagrees, so calling it again after the toggled
    // signal changes nothing but makes sure the label and fields match.
    setChoix(1);
    resize(620, 260);
}

void TFormGenerateDataForVELTORPhotoFrame::open(QWidget *parent)
{
    auto *form = new TFormGenerateDataForVELTORPhotoFrame(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

// Returns 1 only when the send button is checked, and 0 otherwise, including when neither button
// is checked.
int TFormGenerateDataForVELTORPhotoFrame::choix() const { return RadioButtonEnvoyer->isChecked() ? 1 : 0; }

void TFormGenerateDataForVELTORPhotoFrame::setChoix(int index)
{
    const bool envoyer = index == 1;
    // Checking only on disagreement keeps a call that comes from the toggled signal from checking
    // the radio again.
    if (RadioButtonEnvoyer->isChecked() != envoyer)
        (envoyer ? RadioButtonEnvoyer : RadioButtonEnregistrer)->setChecked(true);
    BitBtn1->setText(envoyer ? QStringLiteral("Envoyer") : QStringLiteral("Enregistrer"));
    EditURL->setEnabled(envoyer);
    EditLogin->setEnabled(envoyer);
    EditPassword->setEnabled(envoyer);
}

void TFormGenerateDataForVELTORPhotoFrame::BitBtn1Click()
{
    if (choix() == 1)
        envoyer();
    else
        enregistrer();
}

void TFormGenerateDataForVELTORPhotoFrame::enregistrer()
{
    const QString folder = prompts().existingDirectory(QStringLiteral("Enregistrer les données dans le répertoire"));
    // A cancelled folder dialog gives an empty path, and nothing else happens.
    if (folder.trimmed().isEmpty())
        return;
    QStringList written;
    bool saved = false;
    // The success sound plays only when run reports Done and saveToFolder returned true. Declining
    // the replace question returns silently.
    if (screenui::run([&] { saved = photodata::saveToFolder(folder, &written); },
                      QStringLiteral("Une erreur est survenue.\r\n")) != screenui::Outcome::Done ||
        !saved)
        return;
    playSuccessSound();
}

void TFormGenerateDataForVELTORPhotoFrame::envoyer()
{
    // The login is trimmed, while the password is used exactly as typed, spaces included.
    const QString login = EditLogin->text().trimmed();
    const QString url = photodata::serviceAddress(EditURL->text());
    const QString password = EditPassword->text();
    if (login.isEmpty() || url.isEmpty()) {
        playFailureSound();
        prompts().warning(QStringLiteral("Veuillez saisir le nom de l'utilisateur et l'adresse du servicess"));
        return;
    }
    // The address is checked before the body is built, so a bad or plain-http address is refused
    // without reading any data.
    if (const QString refus = TVeltorClient::checkAddress(url); !refus.isEmpty()) {
        playFailureSound();
        prompts().warning(refus);
        return;
    }
    QByteArray body;
    // Nothing is sent when building the body fails.
    if (!screenui::attempt([&] { body = photodata::pushBody(); }))
        return;

    TVeltorClientResponse response;
    QString failure;
    {
        // progress is declared after client, so it is destroyed first, taking with it the canceled
        // connection that refers to client.
        TVeltorClient client(login, password);
        client.setTimeout(timeoutMs);
        client.addCaCertificates(caCertificates);
        QProgressDialog progress(QStringLiteral("Envoi des données au serveur..."), QStringLiteral("Annuler"), 0, 0, this);
        progress.setObjectName(QStringLiteral("ProgressEnvoi"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        // The range is set only when the total is known. A zero total leaves the maximum at 0,
        // which shows a busy indicator. Returning false after Cancel tells the client to abort.
        client.setProgress([&progress](qint64 done, qint64 total) {
            if (total > 0 && done <= total) {
                // QProgressDialog takes int values, so byte counts are capped at INT_MAX.
                progress.setMaximum(int(std::min<qint64>(total, INT_MAX)));
                progress.setValue(int(std::min<qint64>(done, INT_MAX)));
            }
            return !progress.wasCanceled();
        });
        connect(&progress, &QProgressDialog::canceled, this, [&client] { client.abort(); });
        // The buttons stay disabled while Post runs its nested event loop, so the user cannot
        // start a second send or close the form meanwhile.
        BitBtn1->setEnabled(false);
        BitBtnFermer->setEnabled(false);
        // TRefusal is caught first, so its message is shown on its own, without the connection
        // advice.
        try {
            response = client.Post(url, body);
        } catch (const TRefusal &r) {
            failure = r.message();
        } catch (const TAppException &e) {
            failure = QStringLiteral("Une erreur est survenue.\r\nVeuillez vérifier votre connexion internet ou vos "
                                     "paramètres de connexion") +
                      e.message();
        } catch (const std::exception &e) {
            failure = QStringLiteral("Une erreur est survenue.\r\nVeuillez vérifier votre connexion internet ou vos "
                                     "paramètres de connexion") +
                      QString::fromUtf8(e.what());
        }
        // These lines run after any of the caught outcomes, restoring the buttons and hiding the
        // dialog before a message appears.
        BitBtn1->setEnabled(true);
        BitBtnFermer->setEnabled(true);
        progress.reset();
    }
    if (!failure.isEmpty()) {
        playFailureSound();
        prompts().error(failure);
        return;
    }
    // The client sets Success only for statuses 200 to 299.
    if (response.Success) {
        playSuccessSound();
        prompts().information(QStringLiteral("La liste des élèves et des classes à été transmise au serveur avec succès."));
        return;
    }
    QString shown = response.ResponseData;
    // The shown answer is cut to MaxShownReplyChars characters and marked with "[...]" when it is
    // longer, or when the client already cut the bytes.
    if (shown.size() > MaxShownReplyChars || response.Truncated)
        shown = shown.left(MaxShownReplyChars) + QStringLiteral("\r\n[...]");
    playFailureSound();
    prompts().error(QStringLiteral("Erreur de communication avec le serveur, les détails ci-dessous : \r\n") + shown);
    prompts().error(QStringLiteral("HTTP Status = ") + QString::number(response.StatusCode));
}

namespace photodata {

bool saveToFolder(const QString &folder, QStringList *written)
{
    const QString question = replaceQuestion(folder);
    // An empty question means the prompt is skipped and writing starts straight away.
    if (!question.isEmpty() && !prompts().question(question))
        return false;
    return writeToFolder(folder, true, written);
}

} // namespace photodata

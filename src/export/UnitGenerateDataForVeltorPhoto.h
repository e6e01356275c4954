#pragma once
#include <QDialog>
#include <QList>
#include <QSslCertificate>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Générer les données pour VELTOR Photo": the classes and students of the
// year as JSON, saved in a folder or sent to the photo application's service.
class TFormGenerateDataForVELTORPhotoFrame : public QDialog {
    Q_OBJECT
public:
    explicit TFormGenerateDataForVELTORPhotoFrame(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    // 0: save in the computer, 1: send.
    int choix() const;
    void setChoix(int index);
    void BitBtn1Click();

    // Longest wait of a push, and certificates trusted beyond the system's.
    int timeoutMs = 60000;
    QList<QSslCertificate> caCertificates;

    QGroupBox *RadioGroupChoix = nullptr;
    QRadioButton *RadioButtonEnregistrer = nullptr;
    QRadioButton *RadioButtonEnvoyer = nullptr;
    QLineEdit *EditURL = nullptr;
    QLineEdit *EditLogin = nullptr;
    QLineEdit *EditPassword = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtnFermer = nullptr;

private:
    void enregistrer();
    void envoyer();
};

// Longest part of the service's answer shown to the user.
inline constexpr int MaxShownReplyChars = 2000;

namespace photodata {

// Writes classes.json and students.json in the folder (writeToFolder). When
// either exists the user is asked once (replaceQuestion) before they are
// replaced; false when he declines (nothing written). Throws TAppException on
// a failure.
bool saveToFolder(const QString &folder, QStringList *written = nullptr);

} // namespace photodata

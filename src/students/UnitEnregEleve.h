#pragma once
#include <QByteArray>
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Registration of new students. Stays open after each save with the class
// kept, so a whole class can be entered in a row.
class TEnregElv : public QDialog {
    Q_OBJECT
public:
    explicit TEnregElv(QWidget *parent = nullptr);
    ~TEnregElv() override;
    static void open(QWidget *parent);

    void BitBtnEnregistrerClick();
    void BitBtnChargerPhotoClick();
    void BitBtnSupprimerPhotoClick();

private:
    void ComboBoxSectionChange();
    void ComboBoxNiveauChange();
    void ComboBoxClasseChange();
    void clearAll();
    void clearForNext();
    void showPlaceholderPhoto();

    QLineEdit *m_nom = nullptr;
    QLineEdit *m_prenom = nullptr;
    QDateEdit *m_dateNaissance = nullptr;
    QLineEdit *m_lieuNaissance = nullptr;
    QComboBox *m_sexe = nullptr;
    QLineEdit *m_nationalite = nullptr;
    QLineEdit *m_telephone = nullptr;
    QPlainTextEdit *m_adresse = nullptr;
    QLineEdit *m_pere = nullptr;
    QLineEdit *m_mere = nullptr;
    QLineEdit *m_tuteur = nullptr;
    QComboBox *m_section = nullptr;
    QComboBox *m_niveau = nullptr;
    QComboBox *m_classe = nullptr;
    QLineEdit *m_matricule = nullptr;
    QLineEdit *m_matriculeNationnal = nullptr;
    QCheckBox *m_redoublant = nullptr;
    QLabel *m_photo = nullptr;
    QPushButton *m_enregistrer = nullptr;
    QByteArray m_photoBytes; // only a valid photo is kept here
    QString m_initialDir;
};

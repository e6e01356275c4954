#pragma once
#include "students/ModifEleve.h"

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

// Modification of one student; each group of fields opens with its right.
class TModifElv : public QDialog {
    Q_OBJECT
public:
    TModifElv(const QString &matricule, QWidget *parent = nullptr);
    ~TModifElv() override;
    static void open(QWidget *parent, const QString &matricule);

    // False when the student could not be read (the screen is then useless).
    bool loaded() const { return m_stored.has_value(); }

    void BitBtnEnregistrerClick();
    void BitBtnAnnulerClick();
    void BitBtnChargerPhotoClick();
    void BitBtnSupprimerPhotoClick();

private:
    void showStored();
    void showPhoto(const QByteArray &bytes);

    QString m_matriculeDemande;
    std::optional<TFicheEleve> m_stored;
    QLineEdit *m_matricule = nullptr;
    QLineEdit *m_classe = nullptr;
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
    QLineEdit *m_matriculeNationnal = nullptr;
    QCheckBox *m_redoublant = nullptr;
    QLabel *m_photo = nullptr;
    QPushButton *m_enregistrer = nullptr;
    QByteArray m_nouvellePhoto; // a new valid photo, written on save
    QString m_initialDir;
};

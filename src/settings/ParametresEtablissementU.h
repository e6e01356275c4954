#pragma once
#include "settings/ParametresOps.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QPixmap>

class QComboBox;
class QLabel;
class QLineEdit;

// Global settings of the school: identity, head of school, address,
// delegations, admission ages, logo and signature.
class TParametresEtablissementF : public QDialog {
    Q_OBJECT
public:
    explicit TParametresEtablissementF(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void BitBtnEnregistrerClick();
    void BitBtnChargerLogoClick();
    void BitBtnSupprimerLogoClick();
    void BitBtnChargerSignatureClick();
    void BitBtnSupprimerSignatureClick();

    // What is stored on "Enregistrer" (empty: none, never the blank picture).
    const QByteArray &logo() const { return m_logo; }
    const QByteArray &signature() const { return m_signature; }
    // The picture shown where none is loaded.
    static QPixmap blankPicture();

private:
    QLineEdit *edit(const QString &name, int maxLength);
    QComboBox *combo(const QString &name, const QStringList &values);
    paramops::TEtablissement gather() const;
    void showPictures();
    bool loadPicture(QByteArray &target);

    QHash<QString, QLineEdit *> m_edits;
    QHash<QString, QComboBox *> m_combos;
    QLabel *m_logoView;
    QLabel *m_signatureView;
    QByteArray m_logo;
    QByteArray m_signature;
};

// Report settings: the title printed on receipts and the report-card format.
class TFormParametreEtat : public QDialog {
    Q_OBJECT
public:
    explicit TFormParametreEtat(QWidget *parent = nullptr);
    static void open(QWidget *parent);
    void BitBtnEnregistrerClick();

private:
    QLineEdit *m_titre;
    QComboBox *m_format;
};

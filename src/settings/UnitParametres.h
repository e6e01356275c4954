#pragma once
#include "core/UnitParametre.h"
#include "settings/ParametresOps.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

// The parameter list ("Modifier les paramètres") and the value editors of
// the four kinds of parameter.
class TFormListeParametres : public QDialog {
    Q_OBJECT
public:
    explicit TFormListeParametres(QWidget *parent = nullptr, const QString &prefixe = QStringLiteral("TUITIONIX_"));
    static void open(QWidget *parent);
    void refresh();
    // Opens the editor of the current row (modally, through the modal runner).
    void BitBtnModifierClick();

private:
    QString m_prefixe;
    QComboBox *m_type;
    QLineEdit *m_description;
    QTableWidget *m_grid;
    QList<paramops::TLigneParametre> m_lignes;
};

// Shared frame of the editors: name, description, "&Enregistrer", "&Fermer".
class TFormModifValeurParametre : public QDialog {
    Q_OBJECT
public:
    TFormModifValeurParametre(const TParametre &p, QWidget *parent);
    const TParametre &parametre() const { return m_param; }
    virtual void BitBtnEnregistrerClick() = 0;

protected:
    // Saves (through the special saver for the double authentication's
    // parameters); closes on success. False when the editor stays open.
    bool save(const QString &valeur, const QByteArray &image = {});
    QLayout *body() const { return m_body; }

private:
    TParametre m_param;
    QLayout *m_body;
};

class TFormModifValeurParametreBollean : public TFormModifValeurParametre {
    Q_OBJECT
public:
    TFormModifValeurParametreBollean(const TParametre &p, QWidget *parent = nullptr);
    void BitBtnEnregistrerClick() override;

private:
    QRadioButton *m_oui;
    QRadioButton *m_non;
};

class TFormModifValeurParametreTexte : public TFormModifValeurParametre {
    Q_OBJECT
public:
    TFormModifValeurParametreTexte(const TParametre &p, QWidget *parent = nullptr);
    void BitBtnEnregistrerClick() override;

private:
    QLineEdit *m_valeur;
};

class TFormModifValeurParametreImage : public TFormModifValeurParametre {
    Q_OBJECT
public:
    TFormModifValeurParametreImage(const TParametre &p, QWidget *parent = nullptr);
    void BitBtnEnregistrerClick() override;
    void BitBtnChargerClick();
    void BitBtnSupprimerClick();
    const QByteArray &image() const { return m_image; }

private:
    void showImage();
    QLabel *m_picture;
    QByteArray m_image;
};

class TFormModifValeurParametreLOV : public TFormModifValeurParametre {
    Q_OBJECT
public:
    TFormModifValeurParametreLOV(const TParametre &p, const QStringList &valeurs, QWidget *parent = nullptr);
    void BitBtnEnregistrerClick() override;

private:
    QComboBox *m_valeurs;
};

namespace paramops {

// Parameters whose saving belongs to a higher layer (the double
// authentication and its designated users): their editor hands the value to
// a saver installed by that layer. The saver stores the value and shows what
// it has to; it returns true when the editor may close.
using TSaverSpecial = std::function<bool(QWidget *parent, const TParametre &p, const QString &valeur)>;
void setSaverSpecial(const QString &nom, TSaverSpecial saver);
bool estSpecial(const QString &nom);
// The installed saver, or an empty function.
TSaverSpecial saverSpecial(const QString &nom);

} // namespace paramops

#pragma once
// Fees of a level (attach, remove), the chooser of fees to attach, and the
// level picker that prints the fees to pay in a level.
#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QTableWidget;

class TFormParametrageFraisParNiveau : public QDialog {
    Q_OBJECT
public:
    explicit TFormParametrageFraisParNiveau(QWidget *parent = nullptr);
    // Refuses to open without any section (warning).
    static void open(QWidget *parent);

private:
    void loadNiveaux();
    void loadGrid();
    void BitBtnAjouterClick();
    void BitBtnRetirerClick();
    QString niveauCourant() const;
    QComboBox *ComboBoxSection = nullptr;
    QComboBox *ComboBoxNiveau = nullptr;
    QTableWidget *DBGridFrais = nullptr;
};

class TFormAddFraisToNiveau : public QDialog {
    Q_OBJECT
public:
    TFormAddFraisToNiveau(const QString &codeNiveau, const QString &nomNiveau, QWidget *parent = nullptr);
    bool isEmpty() const;

private:
    void BitBtnValiderClick();
    QString m_code;
    QString m_nom;
    QList<int> m_ids;
    QList<double> m_montants;
    QListWidget *CheckListBoxFrais = nullptr;
    QCheckBox *CheckBoxOptionnel = nullptr;
};

class TSelectNiv : public QDialog {
    Q_OBJECT
public:
    explicit TSelectNiv(QWidget *parent = nullptr);
    static void open(QWidget *parent);

private:
    void DBGridNiveauDblClick();
    QTableWidget *DBGridNiveau = nullptr;
    QCheckBox *CheckBoxApercu = nullptr;
    QCheckBox *CheckBoxMontantTotal = nullptr;
};

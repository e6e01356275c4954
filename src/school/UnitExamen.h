#pragma once
#include <QDialog>

class QTableWidget;
class QPushButton;
class QLineEdit;
class QListWidget;

// National exams list.
class TFormExamen : public QDialog {
    Q_OBJECT
public:
    explicit TFormExamen(QWidget *parent = nullptr);
    // Edit buttons only with write permission.
    static void open(QWidget *parent);
    void applySessionPresets();

    void Rafraichir();
    void BitBtnCreerClick();
    void BitBtnModifierClick();
    void BitBtnSupprimerClick();

    QTableWidget *DBGridExamen = nullptr;
    QPushButton *BitBtnCreer = nullptr;
    QPushButton *BitBtnModifier = nullptr;
    QPushButton *BitBtnSupprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};

// Creation (Num 0) or change of an exam and its series.
class TFormEditExamen : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditExamen(int num, QWidget *parent = nullptr);
    void BitBtnInsererClick();
    void BitBtnRetirerClick();
    void BitBtnEnregistrerClick();

    int Num = 0;
    QLineEdit *EditNom = nullptr;
    QListWidget *ListBoxSeries = nullptr;
    QPushButton *BitBtnInserer = nullptr;
    QPushButton *BitBtnRetirer = nullptr;
    QPushButton *BitBtnEnregistrer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};

#pragma once
#include <QDialog>
#include <QPointer>

class QTableWidget;
class QPushButton;
class QLineEdit;
class QListWidget;

// Exam series list; in picking mode a double click adds the series to an
// exam's series list and closes the screen.
class TFormSerie : public QDialog {
    Q_OBJECT
public:
    explicit TFormSerie(QWidget *parent = nullptr);
    // Edit buttons only with write permission.
    static void open(QWidget *parent);
    void applySessionPresets();
    // Picking mode: series go into this list (no duplicates).
    void setListeCible(QListWidget *liste) { ListeCible = liste; }

    void Rafraichir();
    void BitBtnCreerClick();
    void BitBtnModifierClick();
    void BitBtnSupprimerClick();
    void DBGridSerieDblClick(int row);

    QTableWidget *DBGridSerie = nullptr;
    QPushButton *BitBtnCreer = nullptr;
    QPushButton *BitBtnModifier = nullptr;
    QPushButton *BitBtnSupprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
    QPointer<QListWidget> ListeCible;
};

// Creation (Num 0) or renaming of a series.
class TEditSerieEditSerie : public QDialog {
    Q_OBJECT
public:
    explicit TEditSerieEditSerie(int num, QWidget *parent = nullptr);
    void BitBtnEnregistrerClick();

    int Num = 0;
    QLineEdit *EditNom = nullptr;
    QPushButton *BitBtnEnregistrer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};

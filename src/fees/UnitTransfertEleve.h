/*
 * Declares the student transfer dialog. The public reload, ticked and click methods allow the
 * screen to be driven without its widgets' signals, and the two subject lists follow the selected
 * departure and destination classes.
 */
#pragma once
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Transfert d'élèves": ticks students of a departure class and moves them to
// a destination class with their fees and homework marks.
class TFormTransfertEleve : public QDialog {
    Q_OBJECT
public:
    explicit TFormTransfertEleve(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void reload();
    QStringList ticked() const;
    const QStringList &matieresDepart() const { return m_matieresDepart; }
    const QStringList &matieresArrivee() const { return m_matieresArrivee; }

    void CheckBoxToutSelectionnerClick();
    void BitBtnHasardClick();
    void BitBtnTransfererClick();

private:
    void updateCounters();
    QString codeClasse(const QComboBox *box) const;

    QComboBox *m_de = nullptr;
    QComboBox *m_vers = nullptr;
    QListWidget *m_liste = nullptr;
    QLineEdit *m_nom = nullptr;
    QCheckBox *m_enRegle = nullptr;
    QCheckBox *m_tout = nullptr;
    QLineEdit *m_nombre = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_selection = nullptr;
    QPushButton *m_transferer = nullptr;
    QStringList m_matieresDepart;
    QStringList m_matieresArrivee;
    // Set while code changes many item check states, so the itemChanged handler skips its per-item
    // counter update.
    bool m_updating = false;
};

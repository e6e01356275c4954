#pragma once
#include "reports/Report.h"
#include "ui/ScreenHelpers.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

// The printed list of duplicates: one line per grid row.
class TFormImprimeListeDoublons {
public:
    static TReportDocument build(const screenui::TGridRows &rows, const QString &annee);
    static void preview(const screenui::TGridRows &rows);
};

// Asks the irreversible-deletion question, then deletes the students in one
// transaction (deleteListEleves) under the session's login: success sound, or
// the students kept (valid receipts) in a warning, or the error's own text.
// False when nothing was asked to be deleted or the user said No.
bool supprimerElevesChoisis(const QStringList &matricules);

// "Recherche des doublons": students sharing a name key, with their
// modification, deletion and printing.
class TRechercheDesDoublons : public QDialog {
    Q_OBJECT
public:
    explicit TRechercheDesDoublons(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void reload();
    const screenui::TGridRows &rows() const { return m_rows; }
    // The grid rows the user selected, in grid order.
    QList<int> selectedRows() const;

    void MenuModifierClick();
    void MenuSupprimerClick();
    void BitBtnImprimerClick();

private:
    bool writeAllowed(const QString &droit) const;

    screenui::TGridRows m_rows;
    QComboBox *m_par = nullptr;
    QLineEdit *m_recherche = nullptr;
    QTableView *m_grid = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_modifier = nullptr;
    QAction *m_supprimer = nullptr;
};

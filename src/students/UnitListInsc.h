#pragma once
#include "students/ListInsc.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;
class QTimer;

// The student picker: lists active students for the mode it was opened in;
// a double click (or Enter) on a student opens the mode's screen.
class TListInsc : public QDialog {
    Q_OBJECT
public:
    // What a mode opens for the chosen student; screens of higher folders are
    // installed by the application.
    using TOpener = std::function<void(QWidget *parent, const QString &matricule)>;
    static void setOpener(int mode, TOpener opener);
    static bool hasOpener(int mode);

    TListInsc(int mode, const QString &caption, QWidget *parent = nullptr);
    static void open(QWidget *parent, int mode, const QString &caption);

    // What a double click does in this picker only, instead of the mode's
    // opener; with closeAfter the picker closes once the action went through.
    void setAction(TOpener action, bool closeAfter);

    int mode() const { return m_filtre.mode; }
    // Reloads now (a pending reload of the search field is dropped).
    void reload();
    // Number of queries the list ran so far (one per reload).
    int loads() const { return m_loads; }
    void DBGridDblClick();

    // Pause in typing before the list follows the search field.
    static constexpr int SearchDelayMs = 300;

private:
    void ComboBoxCritereChange();
    void titleClick(int column);

    listinsc::TFiltre m_filtre;
    QComboBox *m_critere = nullptr;
    QLineEdit *m_recherche = nullptr;
    QComboBox *m_classe = nullptr;
    QCheckBox *m_enRegle = nullptr;
    QTableView *m_grid = nullptr;
    QTimer *m_searchTimer = nullptr;
    int m_loads = 0;
    TOpener m_action;
    bool m_closeAfterAction = false;
};

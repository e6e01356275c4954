#pragma once
#include "ui/ScreenHelpers.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class TEditPanel;

// Base of the list screens: a grid over rows given by an operations function,
// a button row (New / Modify / Delete / Close, each optional, with the
// object names and texts the subclass gives), the session presets of the
// write buttons, the "no row selected" check and the deletion flow.
//
// How a subclass uses it (see src/school/UnitLangue.cpp for a dialog screen,
// src/school/UnitSalle.cpp for a screen with an inline edit panel):
//
//   TFormX::TFormX(QWidget *parent) : TListScreenBase(parent, "TFormX")
//   {
//       setWindowTitle(applicationTitle() + " - ...");
//       // optional: search/filter widgets above the grid
//       filterRow()->addWidget(new QLabel("Recherche", this));
//       filterRow()->addWidget(EditRecherche);
//       lockWhileEditing(EditRecherche);             // only with an edit panel
//       setupGrid("DBGridX", {"Id", "Nom"}, {0});   // hidden columns: 0
//       setupButtons({"BitBtnNouveau", "Nouveau"}, {"BitBtnModifier", "Modifier"},
//                    {"BitBtnSupprimer", "Supprimer"}, {"BitBtnFermer", "Fermer"});
//       setQuerySource([this] { return xops::Liste(EditRecherche->text()); });
//       refresh();
//   }
//   void TFormX::newEntry()    { ... openEditor(dialog, RefreshAfterSave); }
//   void TFormX::modifyEntry() { const int row = requireSelection(); if (row < 0) return; ... }
//   void TFormX::deleteEntry() { deleteSelected({...}); }
//
// Rows: setQuerySource (an operations function returning an executed
// QSqlQuery) or setRowSource (rows built in memory); one column per grid
// header, in order. Cell values stay in the items' Qt::UserRole data: read
// them with cell(row, column), never from the displayed text.
//
// Session presets: applySessionPresets() enables the write buttons (New,
// Modify, Delete) only when writeAllowed(): by default
// session().CanEditArchive plus the right given to setWriteRight(). A screen
// with another rule overrides writeAllowed(). The screen is opened with
// openScreen<T>(parent), which applies the presets before running it.
//
// Errors while loading the grid are shown through screenui::attempt with
// setFailurePrefix()'s text (default: the common error message); the same
// prefix serves the deletion flow.
class TListScreenBase : public QDialog {
    Q_OBJECT
public:
    // Deletion flow run by deleteSelected():
    //   no row -> warning noSelection, stop;
    //   check(row) (optional; a TRefusal/failure is shown and stops);
    //   confirmation(row) (optional; Yes/No question, No stops);
    //   operation(row) through screenui::attempt;
    //   success sound when successSound and the operation succeeded;
    //   refresh (also after a failed operation).
    struct TDeletion {
        QString noSelection = QStringLiteral("Aucune ligne sélectionnée.");
        std::function<void(int row)> check;
        std::function<QString(int row)> confirmation;
        std::function<void(int row)> operation;
        bool successSound = true;
    };

    // When an opened edit dialog refreshes the grid.
    enum RefreshWhen { RefreshAfterSave = 1, RefreshOnClose = 2 };

    // Creates the screen, frees it when closed, applies the session presets
    // and runs it modally through modal::run.
    template <class T>
    static void openScreen(QWidget *parent)
    {
        auto *f = new T(parent);
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->applySessionPresets();
        runScreen(f);
    }

    // Write buttons follow writeAllowed(); with an edit panel open they stay
    // disabled until it closes.
    virtual void applySessionPresets();
    // Reloads the grid from the source; row 0 becomes current.
    void refresh();

    QTableWidget *grid() const { return m_grid; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *modifyButton() const { return m_modify; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *closeButton() const { return m_close; }

protected:
    TListScreenBase(QWidget *parent, const QString &objectName);

    // ---- building (call in this order from the subclass constructor)
    // Row above the grid for search and filter widgets (empty by default).
    QHBoxLayout *filterRow() const { return m_filterRow; }
    QTableWidget *setupGrid(const QString &name, const QStringList &headers, const QList<int> &hiddenColumns = {});
    // The three write buttons on the left, Close on the right; clicks go to
    // newEntry(), modifyEntry(), deleteEntry() and close().
    void setupButtons(const TButtonSpec &nouveau, const TButtonSpec &modifier, const TButtonSpec &supprimer,
                      const TButtonSpec &fermer);
    // An extra button placed after the write buttons (e.g. printing); the
    // caller connects it. writeButton: it follows the session presets too.
    QPushButton *addButton(const TButtonSpec &spec, bool writeButton = false);
    // The inline edit panel shape: the panel goes under the button row,
    // hidden. While it is open the write buttons, Close, the grid and the
    // widgets given to lockWhileEditing are disabled.
    void setEditPanel(TEditPanel *panel);
    void lockWhileEditing(QWidget *w) { m_locked << w; }

    void setQuerySource(std::function<QSqlQuery()> source);
    void setRowSource(std::function<screenui::TGridRows()> source);
    void setFailurePrefix(const QString &prefix) { m_failurePrefix = prefix; }
    const QString &failurePrefix() const { return m_failurePrefix; }
    void setWriteRight(const QString &droit) { m_writeRight = droit; }

    // ---- behaviour
    virtual bool writeAllowed() const;
    virtual void newEntry() {}
    virtual void modifyEntry() {}
    virtual void deleteEntry() {}

    // The current row, or -1 after the warning message.
    int requireSelection(const QString &message = QStringLiteral("Aucune ligne sélectionnée.")) const;
    QVariant cell(int row, int column) const;
    bool deleteSelected(const TDeletion &d);

    // Runs an edit dialog modally (freed when closed); the grid is refreshed
    // after each save (the dialog's saved() signal) and/or when it closes.
    void openEditor(QDialog *dialog, int refreshWhen);

    // Opens or closes the edit panel and (un)locks the list around it.
    void setPanelOpen(bool open);
    bool panelOpen() const;
    TEditPanel *editPanel() const { return m_panel; }

private:
    static void runScreen(QDialog *d);
    void updateButtons();

    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_filterRow = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_modify = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_close = nullptr;
    QList<QPushButton *> m_extraWrite;
    QList<QPointer<QWidget>> m_locked;
    TEditPanel *m_panel = nullptr;
    int m_extraIndex = 0;
    bool m_writeAllowed = true;
    QString m_writeRight;
    QString m_failurePrefix;
    std::function<QSqlQuery()> m_query;
    std::function<screenui::TGridRows()> m_rows;
};

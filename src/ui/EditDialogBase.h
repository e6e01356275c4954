#pragma once
#include "ui/ScreenHelpers.h"

#include <QDialog>
#include <QGroupBox>
#include <QString>
#include <functional>

class QFormLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The save flow of an edit form, shared by the separate edit dialog
// (TEditDialogBase) and the inline edit panel of a list screen (TEditPanel).
//
// save():
//   writeEntry() runs through screenui::run with failurePrefix() (default:
//   the common error message). A TRefusal is shown and the form stays as it
//   is. A failure (TAppException, any std::exception, anything else) is shown
//   with the failure sound, the transaction having been rolled back by its
//   guard; the form stays, except an edit with closeEditOnFailure, which
//   then closes.
//   On success: the success sound (successSound), entrySaved() (the dialog
//   emits saved()), then a new entry calls clearForm() for the next one
//   (and finishEdit() too with closeAfterNew), an edit calls finishEdit()
//   (the dialog closes, the panel hides).
class TEditFlow {
public:
    enum class Mode { New, Edit };
    struct TOptions {
        bool successSound = true;
        bool closeEditOnFailure = false;
        bool closeAfterNew = false;
    };

    virtual ~TEditFlow() = default;
    Mode mode() const { return m_mode; }
    bool isNew() const { return m_mode == Mode::New; }
    // Returns true when the entry was written.
    bool save();

protected:
    explicit TEditFlow(Mode mode) : m_mode(mode) {}
    void setMode(Mode mode) { m_mode = mode; }
    TOptions &options() { return m_options; }
    void setFailurePrefix(const QString &prefix) { m_failurePrefix = prefix; }

    // Calls the operation with the form's input; throws TRefusal or a failure.
    virtual void writeEntry() = 0;
    // Empties the form for the next new entry.
    virtual void clearForm() = 0;
    // Ends an edit (and a new entry with closeAfterNew).
    virtual void finishEdit() = 0;
    virtual void entrySaved() {}
    virtual QString failurePrefix() const { return m_failurePrefix; }

private:
    Mode m_mode;
    TOptions m_options;
    QString m_failurePrefix;
};

// Base of the separate edit dialogs: a form, a button row with Save and
// Cancel (object names and texts given by the subclass), the save flow
// above. Cancel closes the dialog. finishEdit() closes it.
//
//   TFrmDlgX::TFrmDlgX(bool edit, QWidget *parent)
//       : TEditDialogBase(edit ? Mode::Edit : Mode::New, parent, "TFrmDlgX")
//   {
//       EditCode = screenui::makeEdit(this, "EditCode", 10, true);
//       form()->addRow("Code :", EditCode);
//       setupButtons({"BitBtnEnregistrer", "&Enregistrer"}, {"BitBtnAnnuler", "&Annuler"});
//   }
//   void writeEntry() override { xops::Enregistrer(!isNew(), EditCode->text()); }
//   void clearForm() override { EditCode->clear(); EditCode->setFocus(); }
//
// The list screen opens it with TListScreenBase::openEditor, which refreshes
// the grid on saved() and/or when the dialog closes.
class TEditDialogBase : public QDialog, public TEditFlow {
    Q_OBJECT
public:
    bool Edit() const { return !isNew(); }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    void saved();

protected:
    TEditDialogBase(Mode mode, QWidget *parent, const QString &objectName);
    QFormLayout *form() const { return m_form; }
    // Stretch, Save, Cancel. Save runs save(); Cancel closes.
    void setupButtons(const TButtonSpec &save, const TButtonSpec &cancel);
    void finishEdit() override { close(); }
    void entrySaved() override { emit saved(); }

private:
    QFormLayout *m_form = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};

// The inline edit panel of a list screen (a group box under the grid):
// a form, Save / Cancel / Close buttons with the names and texts given by
// the screen, and the save flow above driven by callbacks the screen sets,
// since the fields usually belong to the screen:
//   write    - the operation (required);
//   clear    - after a new entry, ready for the next one;
//   saved    - after every successful write (refresh the grid, ...);
//   finish   - after an edit: usually empty the fields, then
//              TListScreenBase::setPanelOpen(false) and refresh;
//   cancel   - the Cancel button (restore the row's values);
//   close    - the panel's Close button.
// The screen opens it with setMode(...) and TListScreenBase::setPanelOpen.
class TEditPanel : public QGroupBox, public TEditFlow {
    Q_OBJECT
public:
    struct THooks {
        std::function<void()> write;
        std::function<void()> clear;
        std::function<void()> saved;
        std::function<void()> finish;
        std::function<void()> cancel;
        std::function<void()> close;
    };

    explicit TEditPanel(QWidget *parent, const QString &objectName = QStringLiteral("PanelEdition"));
    QFormLayout *form() const { return m_form; }
    void setupButtons(const TButtonSpec &save, const TButtonSpec &cancel, const TButtonSpec &close);
    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }
    using TEditFlow::options;
    using TEditFlow::setFailurePrefix;
    using TEditFlow::setMode;

    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *closeButton() const { return m_close; }

protected:
    void writeEntry() override;
    void clearForm() override;
    void finishEdit() override;
    void entrySaved() override;

private:
    QFormLayout *m_form = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
    THooks m_hooks;
};

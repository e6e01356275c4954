/*
 * Implements the shared save sequence and the two widgets that use it. The dialog lays out its
 * form and a Save/Cancel row and closes itself to end an edit. The panel forwards every step to
 * the callbacks the screen sets. Both wire Save to TEditFlow::save, which calls writeEntry through
 * screenui::run, then the success or failure steps in a fixed order.
 */
#include "ui/EditDialogBase.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

bool TEditFlow::save()
{
    // The lambda captures by reference and runs at once, so nothing outlives this call.
    const screenui::Outcome outcome = screenui::run([&] { writeEntry(); }, failurePrefix());
    if (outcome == screenui::Outcome::Refused)
        return false;
    if (outcome == screenui::Outcome::Failed) {
        // A new entry that fails never closes, whatever the options, so the typed input stays for
        // correction.
        if (!isNew() && m_options.closeEditOnFailure)
            finishEdit();
        return false;
    }
    if (m_options.successSound)
        playSuccessSound();
    entrySaved();
    // isNew is read again after entrySaved, so a mode change made in that step decides what
    // follows. With closeAfterNew, a new entry is first cleared, then finished.
    if (isNew())
        clearForm();
    if (!isNew() || m_options.closeAfterNew)
        finishEdit();
    return true;
}

// ---------------------------------------------------------------- dialog

TEditDialogBase::TEditDialogBase(Mode mode, QWidget *parent, const QString &objectName)
    : QDialog(parent), TEditFlow(mode)
{
    setObjectName(objectName);
    m_form = new QFormLayout;
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(m_form);
}

void TEditDialogBase::setupButtons(const TButtonSpec &save, const TButtonSpec &cancel)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = screenui::makeButton(this, save.text, save.name);
    buttons->addWidget(m_save);
    // The parameter named save hides the member function, so the call needs this->.
    connect(m_save, &QPushButton::clicked, this, [this] { this->save(); });
    if (!cancel.name.isEmpty()) {
        m_cancel = screenui::makeButton(this, cancel.text, cancel.name);
        buttons->addWidget(m_cancel);
        connect(m_cancel, &QPushButton::clicked, this, &QDialog::close);
    }
    // layout() is the QVBoxLayout created in the constructor, which is what makes this cast hold.
    static_cast<QVBoxLayout *>(layout())->addLayout(buttons);
}

// ---------------------------------------------------------------- panel

TEditPanel::TEditPanel(QWidget *parent, const QString &objectName) : QGroupBox(parent), TEditFlow(Mode::New)
{
    setObjectName(objectName);
    m_form = new QFormLayout;
    m_buttons = new QHBoxLayout;
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(m_form);
    lay->addLayout(m_buttons);
}

void TEditPanel::setupButtons(const TButtonSpec &save, const TButtonSpec &cancel, const TButtonSpec &close)
{
    m_buttons->addStretch();
    m_save = screenui::makeButton(this, save.text, save.name);
    m_buttons->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { this->save(); });
    if (!cancel.name.isEmpty()) {
        m_cancel = screenui::makeButton(this, cancel.text, cancel.name);
        m_buttons->addWidget(m_cancel);
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            // An unset hook is skipped, so the button then does nothing.
            if (m_hooks.cancel)
                m_hooks.cancel();
        });
    }
    if (!close.name.isEmpty()) {
        m_close = screenui::makeButton(this, close.text, close.name);
        m_buttons->addWidget(m_close);
        connect(m_close, &QPushButton::clicked, this, [this] {
            if (m_hooks.close)
                m_hooks.close();
        });
    }
}

void TEditPanel::writeEntry()
{
    // With no write hook set, nothing is thrown, so save takes the success path.
    if (m_hooks.write)
        m_hooks.write();
}

void TEditPanel::clearForm()
{
    if (m_hooks.clear)
        m_hooks.clear();
}

void TEditPanel::finishEdit()
{
    if (m_hooks.finish)
        m_hooks.finish();
}

void TEditPanel::entrySaved()
{
    if (m_hooks.saved)
        m_hooks.saved();
}

/*
 * Implements the prompt service switch and its two services. prompts() returns the installed
 * service, or the file-static real one when none is installed. The real service opens modal
 * QMessageBox and QFileDialog boxes over the active window. The scripted service records each
 * prompt in `shown` and answers from the front of `answers`. A reference taken from prompts()
 * stays bound to the service that was current when it was taken, so a later setPromptService does
 * not redirect it.
 */
#include "ui/Prompts.h"
#include "core/Fonctions.h"
#include "ui/PictureFilter.h"

#include <QApplication>
#include <QFileDialog>

namespace {
// Built once and kept for the whole program; it is the fallback whenever no service is installed.
TRealPromptService g_real;
// Only the pointer is stored. An installed service must stay alive until it is replaced, or until
// nullptr is passed back.
TPromptService *g_currentPrompts = nullptr;

QString display(const QString &text)
{
    QString t = text;
    // "\r\n" is replaced before the lone '\r'. In the other order each "\r\n" would become two
    // breaks. For example, "A\r\nB\rC" becomes "A\nB\nC".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// An empty title falls back to applicationTitle(), so callers can leave the title out.
QString titleOr(const QString &title) { return title.isEmpty() ? applicationTitle() : title; }

QMessageBox::StandardButton box(QMessageBox::Icon icon, const QString &text, const QString &title,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def)
{
    // With no active window the parent is null, and the box opens as a top-level window.
    QMessageBox mb(icon, titleOr(title), display(text), buttons, QApplication::activeWindow());
    mb.setDefaultButton(def);
    // exec() returns the clicked standard button as an int, which is cast back to the enum.
    return QMessageBox::StandardButton(mb.exec());
}
} // namespace

// The cast gives both branches of the conditional the same base type.
TPromptService &prompts() { return g_currentPrompts ? *g_currentPrompts : static_cast<TPromptService &>(g_real); }

void setPromptService(TPromptService *service) { g_currentPrompts = service; }

void TRealPromptService::information(const QString &text, const QString &title)
{
    box(QMessageBox::Information, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

void TRealPromptService::warning(const QString &text, const QString &title)
{
    box(QMessageBox::Warning, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

void TRealPromptService::error(const QString &text, const QString &title)
{
    box(QMessageBox::Critical, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

bool TRealPromptService::question(const QString &text, const QString &title)
{
    // No is the default button, so pressing Enter without choosing answers false.
    return box(QMessageBox::Question, text, title, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

QMessageBox::StandardButton TRealPromptService::choice(const QString &text, QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton,
                                                       QMessageBox::Icon icon, const QString &title)
{
    return box(icon, text, title, buttons, defaultButton);
}

QString TRealPromptService::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString TRealPromptService::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString TRealPromptService::existingDirectory(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}

QString TRealPromptService::pictureFileName(const QString &caption, const QString &dir)
{
    // Same as openFileName, but the filter is always pictureFileFilter() and callers cannot pass
    // another one.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, pictureFileFilter());
}

QStringList TScriptedPromptService::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}

QStringList TScriptedPromptService::texts(Kind kind) const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

// Matches a whole shown text exactly, not a part of one.
bool TScriptedPromptService::contains(const QString &text) const { return texts().contains(text); }

// Answers are consumed in call order across all prompt kinds. A QString queued where a question
// comes next is read as that question's bool. An empty queue returns an invalid QVariant and
// increments unplanned.
QVariant TScriptedPromptService::next()
{
    if (answers.isEmpty()) {
        ++unplanned;
        return {};
    }
    return answers.takeFirst();
}

void TScriptedPromptService::information(const QString &text, const QString &title)
{
    shown.append({Kind::Information, text, title});
}

void TScriptedPromptService::warning(const QString &text, const QString &title)
{
    shown.append({Kind::Warning, text, title});
}

void TScriptedPromptService::error(const QString &text, const QString &title)
{
    shown.append({Kind::Error, text, title});
}

bool TScriptedPromptService::question(const QString &text, const QString &title)
{
    shown.append({Kind::Question, text, title});
    const QVariant a = next();
    // An unplanned (invalid) answer gives false, the same as No.
    return a.isValid() && a.toBool();
}

QMessageBox::StandardButton TScriptedPromptService::choice(const QString &text, QMessageBox::StandardButtons,
                                                           QMessageBox::StandardButton defaultButton,
                                                           QMessageBox::Icon, const QString &title)
{
    shown.append({Kind::Choice, text, title});
    const QVariant a = next();
    // The queued value is read as the int of a StandardButton, for example int(QMessageBox::Yes).
    // The offered buttons are ignored, so the answer need not be one of them. With no answer,
    // defaultButton is returned.
    return a.isValid() ? QMessageBox::StandardButton(a.toInt()) : defaultButton;
}

QString TScriptedPromptService::openFileName(const QString &caption, const QString &, const QString &)
{
    // The caption is recorded as the text, with no title; dir and filter are dropped. An invalid
    // answer converts to an empty string, the same as a cancelled dialog.
    shown.append({Kind::OpenFile, caption, {}});
    return next().toString();
}

QString TScriptedPromptService::saveFileName(const QString &caption, const QString &, const QString &)
{
    shown.append({Kind::SaveFile, caption, {}});
    return next().toString();
}

QString TScriptedPromptService::existingDirectory(const QString &caption, const QString &)
{
    shown.append({Kind::Directory, caption, {}});
    return next().toString();
}

QString TScriptedPromptService::pictureFileName(const QString &caption, const QString &)
{
    shown.append({Kind::Picture, caption, {}});
    return next().toString();
}

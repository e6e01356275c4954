#pragma once
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

// Every dialog that tells or asks the user goes through this service, so
// tests can answer prompts without a modal box. Texts are passed exactly as
// the system words them ("\r\n" included); the real service shows "\r\n" as a
// line break.
class TPromptService {
public:
    enum class Kind { Information, Warning, Error, Question, Choice, OpenFile, SaveFile, Directory, Picture };

    virtual ~TPromptService() = default;
    virtual void information(const QString &text, const QString &title = {}) = 0;
    virtual void warning(const QString &text, const QString &title = {}) = 0;
    virtual void error(const QString &text, const QString &title = {}) = 0;
    // Yes/No question; true for Yes.
    virtual bool question(const QString &text, const QString &title = {}) = 0;
    // A message box with the given buttons and icon; returns the button chosen.
    virtual QMessageBox::StandardButton choice(const QString &text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton,
                                               QMessageBox::Icon icon = QMessageBox::Question,
                                               const QString &title = {}) = 0;
    // File and folder choosers; empty text when cancelled.
    virtual QString openFileName(const QString &caption, const QString &dir = {}, const QString &filter = {}) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir = {}, const QString &filter = {}) = 0;
    virtual QString existingDirectory(const QString &caption, const QString &dir = {}) = 0;
    virtual QString pictureFileName(const QString &caption, const QString &dir = {}) = 0;
};

// The service in use: the real one unless a test installed another.
TPromptService &prompts();
// Installs a service (not owned); nullptr restores the real one.
void setPromptService(TPromptService *service);

class TRealPromptService : public TPromptService {
public:
    void information(const QString &text, const QString &title = {}) override;
    void warning(const QString &text, const QString &title = {}) override;
    void error(const QString &text, const QString &title = {}) override;
    bool question(const QString &text, const QString &title = {}) override;
    QMessageBox::StandardButton choice(const QString &text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon,
                                       const QString &title = {}) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString existingDirectory(const QString &caption, const QString &dir) override;
    QString pictureFileName(const QString &caption, const QString &dir) override;
};

// For tests: records every prompt and answers from a planned queue.
// An unplanned question is answered "No" (or the default button, or an empty
// path) and counted in unplanned so a test can fail on it.
class TScriptedPromptService : public TPromptService {
public:
    struct Shown {
        Kind kind;
        QString text;
        QString title;
    };

    QList<Shown> shown;
    QList<QVariant> answers; // bool for question, StandardButton (int) for choice, QString for paths
    int unplanned = 0;

    void clear() { shown.clear(); answers.clear(); unplanned = 0; }
    // Texts shown, in order, optionally of one kind only.
    QStringList texts() const;
    QStringList texts(Kind kind) const;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    bool contains(const QString &text) const;

    void information(const QString &text, const QString &title = {}) override;
    void warning(const QString &text, const QString &title = {}) override;
    void error(const QString &text, const QString &title = {}) override;
    bool question(const QString &text, const QString &title = {}) override;
    QMessageBox::StandardButton choice(const QString &text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon,
                                       const QString &title = {}) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString existingDirectory(const QString &caption, const QString &dir) override;
    QString pictureFileName(const QString &caption, const QString &dir) override;

private:
    QVariant next();
};

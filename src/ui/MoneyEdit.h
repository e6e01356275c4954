#pragma once
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

class QMenu;

// Validator of amounts in the French way: digits with optional spaces between
// thousands, a comma (or a dot) and at most two decimals, never negative and
// never above the maximum. Typing that would break a rule is refused.
class TMoneyValidator : public QValidator {
    Q_OBJECT
public:
    // Why the last text judged Invalid was refused: a letter or a sign is only
    // dropped, but a dropped digit or separator changes what the amount means.
    enum class Refusal { Dropped, Separator, Limit };

    explicit TMoneyValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
    void setMaximumCentimes(qint64 centimes) { m_max = centimes; }
    qint64 maximumCentimes() const { return m_max; }
    Refusal lastRefusal() const { return m_lastRefusal; }

private:
    State refuse(Refusal why) const;
    qint64 m_max;
    mutable Refusal m_lastRefusal = Refusal::Dropped;
};

// Amount field: "1 500 000" or "1 500 000,50"; read in centimes so the
// screens compare amounts exactly.
// A key or paste that would make a third decimal or a second separator
// ("150.000", "12,345") or go above the maximum is not dropped silently: the
// field warns, and stays refused until the user changes its text, so a screen
// never reads 150 or 12,34 where the user meant something else.
class TMoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMoneyEdit(QWidget *parent = nullptr);

    // Upper limit (0 and above). A value already shown above it is lowered.
    void setMaximum(double maximum);
    double maximum() const;

    // Shows the amount, rounded to the centime and kept within 0..maximum.
    void setValue(double amount);
    // The amount shown; 0 for an empty field.
    double value() const;
    qint64 centimes() const;
    // The text reads as an amount (an empty field counts as 0), whatever the
    // limit: text set from outside the keyboard may exceed it.
    bool isValid() const;
    bool exceedsMaximum() const { return centimes() > m_validator->maximumCentimes(); }

    // A key or paste was refused as above since the user last changed the
    // text (setValue() lifts it too: the screen shows a new amount).
    bool refused() const { return m_refused; }
    // The warning shown for that refusal.
    QString refusalText() const { return m_refused ? m_refusalText : QString(); }
    // For a screen that puts a new amount in the field with setText().
    void clearRefusal() { m_refused = false; }
    // The amount shown, when the field reads as one and nothing was refused
    // since; an empty field reads as 0 only when emptyAccepted.
    bool read(double &amount, bool emptyAccepted = false) const;

    // The warnings shown on a refusal.
    static QString separatorRefusalText();
    QString limitRefusalText() const;

protected:
    // Only the user's own typing, pasting or dropping is warned about: a text
    // put by the screen is judged when read, never taken for a refused key.
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void reformat();
    void onInputRejected();
    bool m_userInput = false;
    QPointer<QMenu> m_menu; // its paste runs after contextMenuEvent returned
    TMoneyValidator *m_validator = nullptr;
    bool m_refused = false;
    QString m_refusalText;
};

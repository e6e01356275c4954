#pragma once
#include <QLineEdit>
#include <QValidator>

// Validator of amounts in the French way: digits with optional spaces between
// thousands, a comma (or a dot) and at most two decimals, never negative and
// never above the maximum. Typing that would break a rule is refused.
class TMoneyValidator : public QValidator {
    Q_OBJECT
public:
    explicit TMoneyValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
    void setMaximumCentimes(qint64 centimes) { m_max = centimes; }
    qint64 maximumCentimes() const { return m_max; }

private:
    qint64 m_max;
};

// Amount field: "1 500 000" or "1 500 000,50"; read in centimes so the
// screens compare amounts exactly.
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

private:
    void reformat();
    TMoneyValidator *m_validator = nullptr;
};

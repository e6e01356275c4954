#include "ui/MoneyEdit.h"

#include "core/Money.h"

#include <QRegularExpression>

namespace {

// Spaces users type or paste between thousands (ordinary, no-break, narrow no-break).
QString sansEspaces(QString s)
{
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    s.remove(QChar(0x202F));
    return s;
}

// Whole francs stay far below money::MaxAmount so every centime count is exact.
constexpr int MaxIntegerDigits = 12;

} // namespace

TMoneyValidator::TMoneyValidator(QObject *parent)
    : QValidator(parent), m_max(money::toCentimes(money::MaxAmount))
{
}

QValidator::State TMoneyValidator::validate(QString &input, int &) const
{
    const QString s = sansEspaces(input);
    if (s.isEmpty())
        return Intermediate;
    static const QRegularExpression forme(QStringLiteral("^([0-9]*)([.,]([0-9]{0,2}))?$"));
    const QRegularExpressionMatch m = forme.match(s);
    if (!m.hasMatch() || m.captured(1).size() > MaxIntegerDigits)
        return Invalid;
    // Spaces only between digits of the whole part.
    const int sep = input.indexOf(QRegularExpression(QStringLiteral("[.,]")));
    if (sep >= 0 && sansEspaces(input.mid(sep)) != input.mid(sep))
        return Invalid;
    if (m.captured(3).isEmpty() && !m.captured(2).isEmpty())
        return Intermediate; // "12," on the way to "12,5"
    double montant = 0;
    if (!money::parse(s, montant))
        return Invalid;
    if (money::toCentimes(montant) > m_max)
        return Invalid;
    return Acceptable;
}

TMoneyEdit::TMoneyEdit(QWidget *parent) : QLineEdit(parent)
{
    m_validator = new TMoneyValidator(this);
    setValidator(m_validator);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, &TMoneyEdit::reformat);
}

void TMoneyEdit::setMaximum(double maximum)
{
    m_validator->setMaximumCentimes(qMax<qint64>(0, money::toCentimes(maximum)));
    if (centimes() > m_validator->maximumCentimes())
        setValue(maximum);
}

double TMoneyEdit::maximum() const { return money::fromCentimes(m_validator->maximumCentimes()); }

void TMoneyEdit::setValue(double amount)
{
    const qint64 c = qBound<qint64>(0, money::toCentimes(amount), m_validator->maximumCentimes());
    setText(money::format(money::fromCentimes(c), c % 100 ? 2 : 0));
}

qint64 TMoneyEdit::centimes() const
{
    QString s = sansEspaces(text());
    if (s.endsWith(QLatin1Char(',')) || s.endsWith(QLatin1Char('.')))
        s.chop(1);
    double montant = 0;
    if (s.isEmpty() || !money::parse(s, montant))
        return 0;
    return money::toCentimes(montant);
}

double TMoneyEdit::value() const { return money::fromCentimes(centimes()); }

bool TMoneyEdit::isValid() const
{
    QString t = sansEspaces(text());
    if (t.endsWith(QLatin1Char(',')) || t.endsWith(QLatin1Char('.')))
        t.chop(1); // "12," reads as 12
    if (t.isEmpty())
        return true;
    TMoneyValidator sansLimite;
    int pos = 0;
    return sansLimite.validate(t, pos) == QValidator::Acceptable;
}

void TMoneyEdit::reformat()
{
    if (sansEspaces(text()).isEmpty() || !isValid())
        return;
    setValue(value());
}

/*
 * Amount entry. TMoneyValidator judges each edit: digits, one separator, at most two decimals and
 * a maximum in centimes. It records why it refused. TMoneyEdit installs it; on QLineEdit's
 * inputRejected it uses that reason, and whether a key, input method, drop or context-menu paste
 * made the edit, to decide whether to warn. A warning sets m_refused, which read() honours until
 * textEdited or setValue clears it. Leaving the field reformats valid text, and isValid() rechecks
 * the form without the limit.
 */
#include "ui/MoneyEdit.h"

#include "core/Money.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScopedValueRollback>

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

QValidator::State TMoneyValidator::refuse(Refusal why) const
{
    m_lastRefusal = why;
    return Invalid;
}

QValidator::State TMoneyValidator::validate(QString &input, int &) const
{
    const QString s = sansEspaces(input);
    // Empty or spaces-only text is Intermediate, so the field can be cleared.
    if (s.isEmpty())
        return Intermediate;
    // Group 1 is the whole part (it may be empty, as in ",5"); group 3 is up to two decimals:
    // "12,5" gives "12" and "5", while "12,345" fails to match.
    static const QRegularExpression forme(QStringLiteral("^([0-9]*)([.,]([0-9]{0,2}))?$"));
    const QRegularExpressionMatch m = forme.match(s);
    if (!m.hasMatch()) {
        // Only digits and separators, yet no amount: a third decimal or a
        // second separator, whose loss would change the amount read.
        static const QRegularExpression chiffres(QStringLiteral("^[0-9.,]*[.,][0-9.,]*$"));
        // "150.000" or "12,345" are Separator refusals, which warn; "12a" is only Dropped.
        return refuse(chiffres.match(s).hasMatch() ? Refusal::Separator : Refusal::Dropped);
    }
    // More than twelve whole digits is refused silently, as Dropped.
    if (m.captured(1).size() > MaxIntegerDigits)
        return refuse(Refusal::Dropped);
    // Spaces only between digits of the whole part.
    const int sep = input.indexOf(QRegularExpression(QStringLiteral("[.,]")));
    if (sep >= 0 && sansEspaces(input.mid(sep)) != input.mid(sep))
        return refuse(Refusal::Dropped);
    if (m.captured(3).isEmpty() && !m.captured(2).isEmpty())
        return Intermediate; // "12," on the way to "12,5"
    double montant = 0;
    // A form that still fails money::parse is refused silently.
    if (!money::parse(s, montant))
        return refuse(Refusal::Dropped);
    // Limit compares against m_max, which setMaximumCentimes may lower below money::MaxAmount.
    if (money::toCentimes(montant) > m_max)
        return refuse(Refusal::Limit);
    return Acceptable;
}

TMoneyEdit::TMoneyEdit(QWidget *parent) : QLineEdit(parent)
{
    m_validator = new TMoneyValidator(this);
    setValidator(m_validator);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Leaving the field rewrites valid text in the money::format layout.
    connect(this, &QLineEdit::editingFinished, this, &TMoneyEdit::reformat);
    // Only the user's own change lifts a refusal: the reformatting when the
    // field is left must not.
    connect(this, &QLineEdit::textEdited, this, [this] { m_refused = false; });
    connect(this, &QLineEdit::inputRejected, this, &TMoneyEdit::onInputRejected);
}

QString TMoneyEdit::separatorRefusalText()
{
    return QStringLiteral("Montant refusé : un montant a au plus deux chiffres après la virgule, et ses milliers "
                          "se séparent par des espaces, jamais par un point ni une virgule (par exemple 150 000 "
                          "ou 12,50). Corrigez le montant saisi.");
}

QString TMoneyEdit::limitRefusalText() const
{
    const qint64 max = m_validator->maximumCentimes();
    // Two decimals when the limit has centimes (15 000 050 centimes), none for whole francs (15
    // 000 000).
    return QStringLiteral("Montant refusé : le montant ne peut dépasser %1. Corrigez le montant saisi.")
        .arg(money::format(money::fromCentimes(max), max % 100 ? 2 : 0));
}

void TMoneyEdit::keyPressEvent(QKeyEvent *event)
{
    // inputRejected fires while the base handler runs, so onInputRejected sees m_userInput true;
    // the rollback restores it afterwards.
    const QScopedValueRollback<bool> user(m_userInput, true);
    QLineEdit::keyPressEvent(event);
}

void TMoneyEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QScopedValueRollback<bool> user(m_userInput, true);
    QLineEdit::inputMethodEvent(event);
}

void TMoneyEdit::dropEvent(QDropEvent *event)
{
    const QScopedValueRollback<bool> user(m_userInput, true);
    QLineEdit::dropEvent(event);
}

void TMoneyEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // As QLineEdit does, keeping the menu to know its paste is the user's.
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    // popup() does not block, so the paste runs after this returns; m_menu stays set until the
    // menu deletes itself on close.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    menu->popup(event->globalPos());
}

void TMoneyEdit::onInputRejected()
{
    const TMoneyValidator::Refusal why = m_validator->lastRefusal();
    // Silent when the refusal was only Dropped, when a warning is already pending, or when neither
    // the user nor an open context menu made the edit.
    if (why == TMoneyValidator::Refusal::Dropped || m_refused || (!m_userInput && !m_menu))
        return;
    // Set before the warning: a modal box lets other events reach the field.
    m_refused = true;
    m_refusalText = why == TMoneyValidator::Refusal::Limit ? limitRefusalText() : separatorRefusalText();
    playFailureSound();
    prompts().warning(m_refusalText);
}

bool TMoneyEdit::read(double &amount, bool emptyAccepted) const
{
    // A pending refusal makes the field unreadable even if its text parses.
    if (m_refused || !isValid())
        return false;
    if (sansEspaces(text()).isEmpty() && !emptyAccepted)
        return false;
    amount = value();
    return true;
}

void TMoneyEdit::setMaximum(double maximum)
{
    // A negative maximum becomes 0.
    m_validator->setMaximumCentimes(qMax<qint64>(0, money::toCentimes(maximum)));
    // A shown amount above the new limit is replaced by the limit, which also clears a refusal.
    if (centimes() > m_validator->maximumCentimes())
        setValue(maximum);
}

double TMoneyEdit::maximum() const { return money::fromCentimes(m_validator->maximumCentimes()); }

void TMoneyEdit::setValue(double amount)
{
    // Clamped to 0..maximum: -5 shows 0, and an amount above the limit shows the limit.
    const qint64 c = qBound<qint64>(0, money::toCentimes(amount), m_validator->maximumCentimes());
    m_refused = false;
    // 150050 centimes shows two decimals; 150000 shows none.
    setText(money::format(money::fromCentimes(c), c % 100 ? 2 : 0));
}

qint64 TMoneyEdit::centimes() const
{
    QString s = sansEspaces(text());
    // A trailing separator is dropped, so "12," gives 1200 centimes.
    if (s.endsWith(QLatin1Char(',')) || s.endsWith(QLatin1Char('.')))
        s.chop(1);
    double montant = 0;
    // Unparsable text reads as 0, the same as an empty field.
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
    // A fresh validator carries the default maximum, so only the form is checked, and the field's
    // own validator keeps its last refusal.
    TMoneyValidator sansLimite;
    int pos = 0;
    return sansLimite.validate(t, pos) == QValidator::Acceptable;
}

void TMoneyEdit::reformat()
{
    // Invalid text is left as typed so the user sees what to correct.
    if (sansEspaces(text()).isEmpty() || !isValid())
        return;
    const qint64 c = centimes();
    setText(money::format(money::fromCentimes(c), c % 100 ? 2 : 0)); // keeps a refusal
}

/*
 * Holds the guards and wording shared by the fee operations. requireWrite refuses with a
 * warning-kind TRefusal when the session's year is read-only or the named right is missing.
 * wrapFailure relabels the failures of a callback, and plainAmount formats amounts for journal
 * text.
 */
#include "fees/FeesSql.h"
#include "core/ALDataModuleU.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/TransactionOutcome.h"

namespace feesql {

void requireWrite(const QString &right)
{
    // The session's rule and texts, shown as warnings on the fee screens.
    if (!session().CanEditArchive)
        throw TRefusal(readOnlyYearText(), TRefusal::Kind::Warning);
    if (!right.isEmpty() && !session().hasRight(right))
        throw TRefusal(missingRightText(), TRefusal::Kind::Warning);
}

void wrapFailure(const QString &prefix, const std::function<void()> &f)
{
    try {
        f();
    } catch (const TRefusal &) {
        throw;
    } catch (const TUncertainOutcome &) {
        // Its own words say the change may be stored: no prefix may call it
        // cancelled.
        throw;
    } catch (const TTransactionAborted &e) {
        // Text that already starts with this phrase is passed on as it is, so nested wrappers do
        // not stack prefixes. Otherwise the cause is kept and only the text gains the prefix.
        if (e.message().startsWith(QStringLiteral("Une erreur est survenue")))
            throw;
        throw TTransactionAborted(e.cause(), prefix + e.message());
    } catch (const TAppException &e) {
        // Text that the outcome module recognises as uncertain is rethrown as TUncertainOutcome
        // before any prefix is added, so callers can still tell it apart.
        if (outcome::isUncertainText(e.message()))
            throw TUncertainOutcome(e.message());
        if (e.message().startsWith(QStringLiteral("Une erreur est survenue"))
            || e.message().startsWith(QStringLiteral("Operation annul")))
            throw;
        throw TAppException(prefix + e.message());
    }
}

QString plainAmount(double amount)
{
    const qint64 c = money::toCentimes(amount);
    // Whole amounts print without decimals and others print with two. For example, 50000 is
    // 5000000 centimes and prints as "50000"; 12500.5 is 1250050 centimes and prints as
    // "12500.50".
    if (c % 100 == 0)
        return QString::number(c / 100);
    return QString::number(money::fromCentimes(c), 'f', 2);
}

} // namespace feesql

#pragma once
#include "core/ALDataModuleU.h"
#include "core/AppException.h"

#include <functional>

// A write whose answer from the server was lost (a COMMIT on its way, or a
// write outside a transaction): it may or may not be recorded. Screens show
// its message as it is, never after "Opération annulée".
class TUncertainOutcome : public TAppException {
public:
    using TAppException::TAppException;
};

// The server ended the transaction (or the statement) on its own: a deadlock
// victim, a lock wait that timed out, a lost connection before COMMIT. Nothing
// of the transaction remains; the message asks to try again.
class TTransactionAborted : public TAppException {
public:
    using Cause = TAbortCause;
    TTransactionAborted(Cause cause, QString message) : TAppException(std::move(message)), m_cause(cause) {}
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

namespace outcome {

// Every uncertain-outcome message starts with this text (the common error
// display recognises it and leaves out its "Opération annulée" prefix).
QString uncertainLead();
bool isUncertainText(const QString &message);

// "Unknown whether it was recorded" for a commit whose answer was lost.
QString uncertainCommitText();

// The French texts of the server's own endings of a transaction.
QString abortedText(TTransactionAborted::Cause cause);

enum class TCheck { Recorded, NotRecorded, Unknown };

// After a commit whose answer was lost: reconnects the year connection and
// runs `isRecorded` in a short transaction of its own (it should use a locking
// read, which waits until the lost transaction has really ended on the
// server). Any failure of the check gives Unknown. Must not be called inside
// a transaction.
TCheck checkAfterLostCommit(const std::function<bool()> &isRecorded);

} // namespace outcome

namespace outcome {
// A change refused for a conflict is run again at most this many times in all.
inline constexpr int MaxConflictAttempts = 25;
// Of which at most this many after losing the cluster node it ran on.
inline constexpr int MaxNodeLosses = 3;
// Waits a short, growing and random time before another attempt, so two
// desks that met do not meet again at once.
void pauseBeforeRetry(int attempt);
// Why a change refused for conflicts every time is given up.
QString repeatedConflictText(int attempts);
} // namespace outcome

// Runs one whole change (f opens its own outermost transaction) and runs it
// again when the server refused a transaction of that very attempt for a
// conflict with another desk (a deadlock victim, or a cluster's certification
// refusing it at commit) and nothing was committed meanwhile, up to
// MaxConflictAttempts in all. On a cluster, a change whose node was lost
// before its COMMIT left is run again too, on the node the desks move to
// (MaxNodeLosses times at most); with a single server, a lost connection is
// told to the caller. Inside someone else's transaction f runs once: the
// conflict ended that transaction too, so only its owner may start again.
template <typename F>
auto retryOnDeadlock(F &&f) -> decltype(f())
{
    TALDataModule &dm = dataModule();
    if (dm.InTransaction())
        return f();
    int nodeLosses = 0;
    for (int attempt = 1;; ++attempt) {
        const quint64 commits = dm.commitCount();
        const quint64 transactions = dm.transactionCount();
        try {
            return f();
        } catch (const TUncertainOutcome &) {
            throw;
        } catch (const TAppException &) {
            // The data module remembers why the server ended the transaction,
            // even when a caller rewrapped the error on its way up; a conflict
            // counts only when that transaction is one this attempt started.
            if (dm.InTransaction() || dm.commitCount() != commits || dm.transactionCount() == transactions)
                throw;
            if (dm.lastTransactionLostItsNode()) {
                if (++nodeLosses > outcome::MaxNodeLosses)
                    throw;
            } else if (!dm.lastTransactionEndedBy(TTransactionAborted::Cause::Deadlock)) {
                throw;
            }
            if (attempt >= outcome::MaxConflictAttempts)
                throw TTransactionAborted(TTransactionAborted::Cause::Deadlock,
                                          outcome::repeatedConflictText(attempt));
        }
        outcome::pauseBeforeRetry(attempt);
    }
}

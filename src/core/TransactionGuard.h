#pragma once
#include <type_traits>

class TALDataModule;

// Scope of one change on the year connection. The outermost guard starts the
// transaction; a guard created while one is open joins it. Only the outermost
// commit() commits; an outermost guard destroyed without commit() rolls back,
// so an exception thrown anywhere inside leaves nothing half-written. A
// joined guard never ends the transaction it joined: its owner decides.
class TTransactionGuard {
public:
    TTransactionGuard();
    explicit TTransactionGuard(TALDataModule &dm);
    ~TTransactionGuard();

    TTransactionGuard(const TTransactionGuard &) = delete;
    TTransactionGuard &operator=(const TTransactionGuard &) = delete;

    // Commits when outermost (throws TAppException when the server refuses);
    // a joined guard only records that its part is done.
    void commit();
    // Rolls back now when outermost; a joined guard leaves it to its owner.
    void rollback();

    bool isOutermost() const { return m_outermost; }

private:
    TALDataModule &m_dm;
    bool m_outermost = false;
    bool m_done = false;
};

// Runs f inside a guard and commits; any exception rolls back (when the guard
// is outermost) and propagates.
template <typename F>
auto inTransaction(F &&f) -> decltype(f())
{
    TTransactionGuard guard;
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        guard.commit();
    } else {
        auto result = f();
        guard.commit();
        return result;
    }
}

/*
 * Ties a transaction on the data module to a scope: only the guard that found no transaction open
 * starts it, commits it or rolls it back.
 */
#include "core/TransactionGuard.h"
#include "core/ALDataModuleU.h"

TTransactionGuard::TTransactionGuard() : TTransactionGuard(dataModule()) {}

TTransactionGuard::TTransactionGuard(TALDataModule &dm) : m_dm(dm)
{
    if (!m_dm.InTransaction()) {
        m_dm.StartTransaction();
        m_outermost = true;
    }
}

TTransactionGuard::~TTransactionGuard()
{
    if (m_outermost && !m_done) {
        try {
            m_dm.RollbackTransaction();
        } catch (...) {
            // A destructor must not throw; the server drops the transaction with the connection.
        }
    }
}

void TTransactionGuard::commit()
{
    if (m_done)
        return;
    // Set before committing, so a commit that throws is not rolled back again by the destructor.
    m_done = true;
    if (m_outermost)
        m_dm.CommitTransaction();
}

void TTransactionGuard::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (m_outermost)
        m_dm.RollbackTransaction();
}

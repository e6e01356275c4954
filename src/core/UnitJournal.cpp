/*
 * Writes one audit row into the journal table of the year connection, stamped with the server's
 * date and time and with this machine's name and local IP. When the caller has a transaction open,
 * the insert runs inside a savepoint so that its own failure can be undone without touching the
 * caller's work; otherwise it runs on its own. Failures are logged as warnings and swallowed,
 * except a TTransactionAborted raised while a transaction is still reported open, which is
 * rethrown.
 */
#include "core/UnitJournal.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Formats.h"
#include "core/TransactionOutcome.h"

#include <QSqlDatabase>

void UpdateJournal(const QString &login, const QString &libelle, const QString &domaine, const QString &operation)
{
    // No login means no entry and no database access at all.
    if (login.isEmpty())
        return;
    try {
        TALDataModule &dm = dataModule();
        // The entry is stamped by the server's clock, not this machine's.
        const QDateTime now = getServerDateTime();
        const QString sql = QStringLiteral(
            "INSERT INTO journal (utilisateur,libelle,poste,operation,domaine,date,heure) "
            "VALUES (:utilisateur, :libelle, :machine, :operation, :domaine, :date, :heure)");
        const QVariantMap binds{{QStringLiteral("utilisateur"), login},
                                {QStringLiteral("libelle"), libelle},
                                {QStringLiteral("machine"), getComputerName() + QLatin1Char('-') + getLocalIPAddress()},
                                {QStringLiteral("operation"), operation},
                                {QStringLiteral("domaine"), domaine},
                                {QStringLiteral("date"), fmt::sqlDate(now.date())},
                                {QStringLiteral("heure"), fmt::sqlTime(now.time())}};
        // Inside a transaction, a plain failed insert could leave the caller's transaction
        // unusable, hence the savepoint around it.
        if (dm.InTransaction()) {
            // A failed statement must not poison the caller's transaction.
            dm.execYear(QStringLiteral("SAVEPOINT journal_entry"));
            try {
                dm.execYear(sql, binds);
                dm.execYear(QStringLiteral("RELEASE SAVEPOINT journal_entry"));
            } catch (const TTransactionAborted &) {
                // A transaction the server has ended has no savepoint left to roll back to, so
                // this goes to the outer handler instead of the rollback below.
                throw;
            } catch (const TAppException &) {
                // Undoes only the failed insert; the caller's earlier changes stay and the error
                // is dropped.
                dm.execYear(QStringLiteral("ROLLBACK TO SAVEPOINT journal_entry"));
            }
        } else {
            dm.execYear(sql, binds);
        }
    } catch (const TTransactionAborted &e) {
        // The server ended the caller's transaction (deadlock, lock wait,
        // lost connection): its change is gone, so the caller must fail.
        const TALDataModule *dm = TALDataModule::instance();
        // Rethrown only while a transaction is still open, so that the caller's change fails with
        // it; outside one, the lost entry is only logged.
        if (dm && dm->InTransaction())
            throw;
        qWarning("Journal entry not written: %s", e.what());
    } catch (const TAppException &e) {
        qWarning("Journal entry not written: %s", e.what());
    }
}

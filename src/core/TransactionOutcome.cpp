#include "core/TransactionOutcome.h"
#include "core/TransactionGuard.h"

#include <QRandomGenerator>
#include <QThread>

namespace outcome {

QString uncertainLead() { return QStringLiteral("La connexion au serveur de base de données a été perdue"); }

bool isUncertainText(const QString &message) { return message.startsWith(uncertainLead()); }

QString uncertainCommitText()
{
    return uncertainLead()
           + QStringLiteral(" pendant la validation : on ne sait pas si l'opération a été enregistrée. "
                            "Vérifiez-le avant de la recommencer.");
}

QString abortedText(TTransactionAborted::Cause cause)
{
    switch (cause) {
    case TTransactionAborted::Cause::Deadlock:
        return QStringLiteral("Un autre poste modifiait les mêmes données au même moment : l'opération n'a pas été "
                              "enregistrée. Veuillez réessayer.");
    case TTransactionAborted::Cause::LockWait:
        return QStringLiteral("Les données concernées sont en cours de modification sur un autre poste et n'ont pas "
                              "pu être réservées à temps : l'opération n'a pas été enregistrée. Veuillez réessayer "
                              "dans un instant.");
    case TTransactionAborted::Cause::ConnectionLost:
        break;
    }
    return QStringLiteral("L'opération n'a pas été enregistrée : la liaison avec le serveur de base de données a été "
                          "interrompue. Veuillez réessayer.");
}

void pauseBeforeRetry(int attempt)
{
    // Growing with the attempts: a desk that keeps meeting others on a busy
    // cluster waits longer, up to most of a second.
    const int ceiling = qMin(20 + 40 * attempt, 800);
    QThread::msleep(quint64(QRandomGenerator::global()->bounded(5, ceiling)));
}

QString repeatedConflictText(int attempts)
{
    return QStringLiteral("D'autres postes modifiaient les mêmes données : l'opération a été refusée %1 fois de suite "
                          "et n'a pas été enregistrée. Veuillez réessayer dans un instant.")
        .arg(attempts);
}

TCheck checkAfterLostCommit(const std::function<bool()> &isRecorded)
{
    try {
        TALDataModule &dm = dataModule();
        if (dm.InTransaction())
            return TCheck::Unknown;
        dm.dropYearConnection();
        // On a cluster the new connection may reach another node: its reads
        // wait until it has applied what the cluster committed before them.
        // A server without the setting has nothing to wait for.
        try {
            dm.execYear(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        } catch (const TAppException &) {
        }
        // Committed reads, so the locking read sees what the lost transaction
        // committed, and no gap lock held against other desks meanwhile.
        dm.execYear(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
        TTransactionGuard guard(dm);
        const bool recorded = isRecorded();
        guard.commit();
        return recorded ? TCheck::Recorded : TCheck::NotRecorded;
    } catch (const std::exception &e) {
        qWarning("Outcome of a lost commit not checked: %s", e.what());
        return TCheck::Unknown;
    }
}

} // namespace outcome

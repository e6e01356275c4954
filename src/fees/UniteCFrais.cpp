/*
 * Loads fees from a year's frais table and filters them by level, by a student's held instalments,
 * by receipts and by per-user collection rights. Every query selects the same five columns, so
 * readFees can turn each one into TCFrais values. Database and column names are spliced into the
 * SQL text and checked first, while values are passed as binds. authorisationCondition is the
 * shared rule for which fees a login may collect.
 */
#include "fees/UniteCFrais.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"

#include <QRegularExpression>

namespace {

QList<TCFrais> readFees(QSqlQuery &q)
{
    QList<TCFrais> out;
    while (q.next()) {
        // The columns are read in feeColumns order: id, label, amount, priority, category. Note
        // that priority (3) and amount (2) are passed in that order to the constructor.
        TCFrais f(q.value(0).toInt(), q.value(3).toInt(), q.value(2).toDouble(), q.value(1).toString());
        // A NULL category is stored as 0.
        f.SetCategoryId(q.value(4).isNull() ? 0 : q.value(4).toInt());
        out.append(f);
    }
    return out;
}

QString feeColumns(const QString &db)
{
    return QStringLiteral("SELECT F.id, F.libelle, F.montant, F.priorite, F.category_id FROM ") + db
           + QStringLiteral(".frais F ");
}

} // namespace

QList<TCFrais> TCFrais::FindAll(const QString &annee)
{
    const QString db = checkedYearDatabaseName(annee);
    QSqlQuery q = dataModule().execYear(feeColumns(db) + QStringLiteral("ORDER BY F.libelle ASC"));
    return readFees(q);
}

QString TCFrais::authorisationCondition(const QString &feeIdColumn, const QString &loginBind,
                                        const QString &database)
{
    // These names go into the SQL text rather than being bound, so each one must match its
    // pattern: a column with an optional alias prefix, a bind name, or a database named bd_
    // followed by two four-digit years.
    static const QRegularExpression column(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    static const QRegularExpression bind(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression dbName(QStringLiteral("^bd_[0-9]{4}_[0-9]{4}$"));
    if (!column.match(feeIdColumn).hasMatch() || !bind.match(loginBind).hasMatch()
        || (!database.isEmpty() && !dbName.match(database).hasMatch()))
        throw TAppException(QStringLiteral("Condition d'autorisation des frais invalide."));
    // An empty database leaves the table name unqualified, so it is resolved against the
    // connection's default database.
    const QString table = database.isEmpty() ? QStringLiteral("auth_frais") : database + QStringLiteral(".auth_frais");
    // If auth_frais holds no rows at all, every fee is allowed; otherwise only the fees listed for
    // the bound login are. For example, with rows only for login A on fee 3, login B may collect
    // nothing, and login A may collect fee 3.
    return QStringLiteral("(NOT EXISTS (SELECT 1 FROM ") + table + QStringLiteral(") OR ") + feeIdColumn
           + QStringLiteral(" IN (SELECT AF.id_frais FROM ") + table
           + QStringLiteral(" AF WHERE AF.login_utilisateur = :") + loginBind + QStringLiteral("))");
}

QList<TCFrais> TCFrais::FindFraisUtilisateur(const QString &loginUtilisateur, const QString &annee)
{
    const QString db = checkedYearDatabaseName(annee);
    QSqlQuery q = dataModule().execYear(
        feeColumns(db) + QStringLiteral("WHERE ") + authorisationCondition(QStringLiteral("F.id"),
                                                                          QStringLiteral("login"), db)
            + QStringLiteral(" ORDER BY F.libelle ASC"),
        {{QStringLiteral("login"), loginUtilisateur}});
    return readFees(q);
}

bool TCFrais::MayCollect(const QString &loginUtilisateur, int idFrais, const QString &annee)
{
    const QString db = checkedYearDatabaseName(annee);
    const QVariant v = dataModule().scalarYear(
        QStringLiteral("SELECT COUNT(*) FROM ") + db + QStringLiteral(".frais F WHERE F.id = :id AND ")
            + authorisationCondition(QStringLiteral("F.id"), QStringLiteral("login"), db),
        {{QStringLiteral("id"), idFrais}, {QStringLiteral("login"), loginUtilisateur}});
    return v.toInt() > 0;
}

bool TCFrais::IsInList(const QList<TCFrais> &liste, const TCFrais &frais)
{
    for (const TCFrais &f : liste)
        if (f.Equals(frais))
            return true;
    return false;
}

QString TCFrais::ListeFraisToListeStringId(const QList<TCFrais> &liste)
{
    QStringList ids;
    // For example, fees with ids 3 and 7 give "3, 7"; an empty list gives an empty string.
    for (const TCFrais &f : liste)
        ids.append(QString::number(f.GetId()));
    return ids.join(QStringLiteral(", "));
}

namespace {

QList<TCFrais> byNiveau(const QString &codeNiveau, const QString &annee, const QString &user, const QString &mat,
                        bool sansVersement)
{
    const QString db = checkedYearDatabaseName(annee);
    QVariantMap binds{{QStringLiteral("niveau"), codeNiveau}};
    QString sql = feeColumns(db) + QStringLiteral("INNER JOIN ") + db
                  + QStringLiteral(".frais_niveau FN ON FN.id_frais = F.id AND FN.etat = 'V' "
                                   "AND FN.code_niveau = :niveau WHERE 1 = 1");
    if (!user.isEmpty()) {
        sql += QStringLiteral(" AND ") + TCFrais::authorisationCondition(QStringLiteral("F.id"), QStringLiteral("login"), db);
        binds.insert(QStringLiteral("login"), user);
    }
    // The held-instalment filter is applied when a matricule is given and also whenever receipts
    // are excluded, because the receipt test below uses the same :mat bind.
    if (!mat.isEmpty() || sansVersement) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM ") + db + QStringLiteral(".tranche_eleve TE INNER JOIN ") + db
               + QStringLiteral(".tranche T ON T.id = TE.id_tranche WHERE T.id_frais = F.id "
                                "AND TE.mat_eleve = :mat AND TE.etat = 'V')");
        binds.insert(QStringLiteral("mat"), mat);
    }
    // Excludes any fee for which the student has a receipt in state 'V' on one of that fee's level
    // attachments that is itself in state 'V'.
    if (sansVersement)
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ") + db + QStringLiteral(".recu R INNER JOIN ") + db
               + QStringLiteral(".recu_frais RF ON RF.numero_recu = R.numero INNER JOIN ") + db
               + QStringLiteral(".frais_niveau FX ON FX.id = RF.id_frais_niveau AND FX.etat = 'V' "
                                "WHERE R.etat = 'V' AND R.mat_eleve = :mat AND FX.id_frais = F.id)");
    sql += QStringLiteral(" ORDER BY F.libelle ASC");
    QSqlQuery q = dataModule().execYear(sql, binds);
    return readFees(q);
}

} // namespace

QList<TCFrais> TCFrais::ListeFrais()
{
    // This query names no database, so the frais table is read from the connection's default
    // database, whatever the year.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT F.id, F.libelle, F.montant, F.priorite, F.category_id FROM frais F ORDER BY F.libelle ASC"));
    return readFees(q);
}

QList<TCFrais> TCFrais::ListeFraisByNiveau(const QString &codeNiveau, const QString &annee, const QString &connectedUser,
                                           const QString &matriculeEleve)
{
    return byNiveau(codeNiveau, annee, connectedUser, matriculeEleve, false);
}

QList<TCFrais> TCFrais::ListeFraisByNiveauSansVersement(const QString &codeNiveau, const QString &annee,
                                                        const QString &connectedUser, const QString &matriculeEleve)
{
    return byNiveau(codeNiveau, annee, connectedUser, matriculeEleve, true);
}

QList<TCFrais> TCFrais::FindFraisNotInNiveau(const QString &codeNiveau, const QString &annee)
{
    const QString db = checkedYearDatabaseName(annee);
    QSqlQuery q = dataModule().execYear(
        feeColumns(db) + QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM ") + db
            + QStringLiteral(".frais_niveau FN WHERE FN.id_frais = F.id AND FN.code_niveau = :niveau "
                             "AND FN.etat = 'V') ORDER BY F.priorite ASC, F.libelle ASC"),
        {{QStringLiteral("niveau"), codeNiveau}});
    return readFees(q);
}

std::optional<TCFrais> TCFrais::FindById(int id)
{
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT F.id, F.libelle, F.montant, F.priorite, F.category_id FROM frais F WHERE F.id = :id"),
        {{QStringLiteral("id"), id}});
    const QList<TCFrais> l = readFees(q);
    if (l.isEmpty())
        return std::nullopt;
    return l.first();
}

QList<TCFrais> TCFrais::GetFraisToPay(const QString &loginUtilisateur, const QString &matriculeEleve)
{
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT F.id, F.libelle, F.montant, F.priorite, F.category_id FROM frais F "
                       "WHERE EXISTS (SELECT 1 FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                       "WHERE T.id_frais = F.id AND TE.mat_eleve = :mat AND TE.etat = 'V') AND ")
            + authorisationCondition(QStringLiteral("F.id"), QStringLiteral("login"))
            + QStringLiteral(" ORDER BY F.priorite ASC, F.libelle ASC"),
        {{QStringLiteral("mat"), matriculeEleve}, {QStringLiteral("login"), loginUtilisateur}});
    return readFees(q);
}

bool TCFrais::PaymentAlreadyRegistered(int idFrais, const QString &annee)
{
    const QString db = checkedYearDatabaseName(annee);
    // Inside a transaction, FOR UPDATE keeps the matching rows locked until the commit, so the
    // caller can act on the answer before anyone else changes them. Outside a transaction, no lock
    // is taken.
    const QString lock = dataModule().InTransaction() ? QStringLiteral(" FOR UPDATE") : QString();
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT R.numero FROM ") + db + QStringLiteral(".recu_frais RF INNER JOIN ") + db
            + QStringLiteral(".recu R ON R.numero = RF.numero_recu INNER JOIN ") + db
            + QStringLiteral(".frais_niveau FN ON FN.id = RF.id_frais_niveau AND FN.etat = 'V' "
                             "WHERE FN.id_frais = :id AND R.etat = 'V' LIMIT 1")
            + lock,
        {{QStringLiteral("id"), idFrais}});
    // LIMIT 1 is enough, because the question is only whether one valid receipt exists.
    return q.next();
}

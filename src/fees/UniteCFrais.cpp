#include "fees/UniteCFrais.h"
#include "app/ALDataModuleU.h"
#include "app/AppException.h"
#include "app/Fonctions.h"

#include <QRegularExpression>

namespace {

QList<TCFrais> readFees(QSqlQuery &q)
{
    QList<TCFrais> out;
    while (q.next()) {
        TCFrais f(q.value(0).toInt(), q.value(3).toInt(), q.value(2).toDouble(), q.value(1).toString());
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
    static const QRegularExpression column(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    static const QRegularExpression bind(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression dbName(QStringLiteral("^bd_[0-9]{4}_[0-9]{4}$"));
    if (!column.match(feeIdColumn).hasMatch() || !bind.match(loginBind).hasMatch()
        || (!database.isEmpty() && !dbName.match(database).hasMatch()))
        throw TAppException(QStringLiteral("Condition d'autorisation des frais invalide."));
    const QString table = database.isEmpty() ? QStringLiteral("auth_frais") : database + QStringLiteral(".auth_frais");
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
    for (const TCFrais &f : liste)
        ids.append(QString::number(f.GetId()));
    return ids.join(QStringLiteral(", "));
}

/*
 * Writes expense categories, charges, expenses and expense lines straight into the year database
 * and returns each new row's id, so a test can chain them. A category id feeds charge, and an
 * expense id with a charge id feeds ligne. econome sets the session to a bursar, horloge moves the
 * server clock that dates rows, and dernierJournal reads back the latest journal entry.
 */
#pragma once
#include "TestDatabase.h"
#include "core/Session.h"
#include "security/UnitDroits.h"

#include <QDate>
#include <QSqlQuery>

// Rows of the chart of charges and of expenses, written straight to the year
// database.
namespace xfix {

// plafond_depense is written as 0 unless the test gives a ceiling.
inline int categorie(TestDatabase &db, const QString &lib, double plafond = 0)
{
    return db.exec(QStringLiteral("INSERT INTO catcharge (lib, plafond_depense) VALUES (:l, :p)"),
                   {{QStringLiteral("l"), lib}, {QStringLiteral("p"), plafond}})
        .lastInsertId()
        .toInt();
}

// reguliere is written as "O" unless the test passes another value.
inline int charge(TestDatabase &db, const QString &lib, int idCategorie, const QString &reguliere = QStringLiteral("O"))
{
    return db.exec(QStringLiteral("INSERT INTO charge (lib, id_categorie, reguliere) VALUES (:l, :c, :r)"),
                   {{QStringLiteral("l"), lib}, {QStringLiteral("c"), idCategorie}, {QStringLiteral("r"), reguliere}})
        .lastInsertId()
        .toInt();
}

inline int depense(TestDatabase &db, const QString &numero, const QDate &date)
{
    // The expense is always recorded under login admin, the same login econome puts in the
    // session.
    return db.exec(QStringLiteral("INSERT INTO depense (numero_depense, date_depense, login_utilisateur) "
                                  "VALUES (:n, :d, 'admin')"),
                   {{QStringLiteral("n"), numero}, {QStringLiteral("d"), date}})
        .lastInsertId()
        .toInt();
}

inline int ligne(TestDatabase &db, int idDepense, int idCharge, double mtant)
{
    return db.exec(QStringLiteral("INSERT INTO lignedepense (id_charge, id_depense, mtant) VALUES (:c, :d, :m)"),
                   {{QStringLiteral("c"), idCharge}, {QStringLiteral("d"), idDepense}, {QStringLiteral("m"), mtant}})
        .lastInsertId()
        .toInt();
}

// The bursar: write permission and the expense and income rights.
inline void econome()
{
    session().Login = QStringLiteral("admin");
    session().Name = QStringLiteral("Econome Principal");
    session().CanEditArchive = true;
    session().Droits = QStringList{droit::GestionDepenses,        droit::OtherIncomesCategory,
                                   droit::OtherIncomesConsultation, droit::OtherIncomesAjout,
                                   droit::OtherIncomesModification, droit::OtherIncomesSuppression};
}

// Moves the server clock (the date numbers are taken from).
inline void horloge(TestDatabase &db, const QDate &jour)
{
    // The day is taken at 10:00 local time and sent as seconds since the epoch.
    db.execGlobal(QStringLiteral("SET TIMESTAMP = :t"),
                  {{QStringLiteral("t"), QDateTime(jour, QTime(10, 0)).toSecsSinceEpoch()}});
}

inline QString dernierJournal(TestDatabase &db)
{
    // Newest entry by numero, joined as "libelle | domaine | operation" so one comparison checks
    // all three.
    return db.scalar(QStringLiteral("SELECT CONCAT(libelle, ' | ', domaine, ' | ', operation) FROM journal "
                                    "ORDER BY numero DESC LIMIT 1"))
        .toString();
}

} // namespace xfix

/*
 * Inline helpers that write rows of the school structure into the year database through
 * TestDatabase::exec. langue and section return the new row's auto-increment id, so a test chains
 * them: the id from langue goes into section's id_langue, and the id from section goes into
 * niveau's id_section. niveau returns nothing, insertNom fills any table with a single nom column,
 * and ordreDe reads back a level's ordre by its code.
 */
#pragma once
#include "ScreenTest.h"
#include "TestDatabase.h"

#include <QSqlQuery>
#include <QVariant>

// Rows of the school structure for tests, written straight to the year database.
namespace fixture {

inline int langue(TestDatabase &db, const QString &code, const QString &libelle)
{
    return db.exec(QStringLiteral("INSERT INTO langue (code, libelle) VALUES (:c, :l)"),
                   {{QStringLiteral("c"), code}, {QStringLiteral("l"), libelle}})
        .lastInsertId()
        .toInt();
}

inline int section(TestDatabase &db, const QString &code, const QString &libelle, int idLangue)
{
    return db.exec(QStringLiteral("INSERT INTO section (code, libelle, id_langue) VALUES (:c, :l, :i)"),
                   {{QStringLiteral("c"), code}, {QStringLiteral("l"), libelle}, {QStringLiteral("i"), idLangue}})
        .lastInsertId()
        .toInt();
}

inline void niveau(TestDatabase &db, const QString &code, const QString &nom, int ordre, int idSection,
                   const QVariant &examen = QVariant(), const QString &exReqPro = QStringLiteral("0"))
{
    // When no examen is given, a null of int type is bound, so the column receives NULL rather
    // than some value.
    db.exec(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section, examen, ex_req_pro) "
                           "VALUES (:c, :n, :o, :s, :e, :x)"),
            {{QStringLiteral("c"), code},
             {QStringLiteral("n"), nom},
             {QStringLiteral("o"), ordre},
             {QStringLiteral("s"), idSection},
             {QStringLiteral("e"), examen.isValid() ? examen : QVariant(QMetaType::fromType<int>())},
             {QStringLiteral("x"), exReqPro}});
}

// The table name is spliced into the statement text with arg, because only values can be bound;
// only nom is bound.
inline int insertNom(TestDatabase &db, const QString &table, const QString &nom)
{
    // table from the test's fixed literals only
    return db.exec(QStringLiteral("INSERT INTO %1 (nom) VALUES (:n)").arg(table), {{QStringLiteral("n"), nom}})
        .lastInsertId()
        .toInt();
}

inline int ordreDe(TestDatabase &db, const QString &code)
{
    // A code that matches no level gives 0, since toInt turns a null or invalid value into 0.
    return db.scalar(QStringLiteral("SELECT ordre FROM niveau WHERE code = :c"), {{QStringLiteral("c"), code}}).toInt();
}

using ModalCatcher = testsupport::ModalCatcher;

} // namespace fixture

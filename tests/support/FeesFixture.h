#pragma once
#include "TestDatabase.h"
#include "StudentFixture.h"

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>

// Fees written straight into the year database, so each test builds only
// what it needs: fees with instalments, attachments, student rows, receipts.
namespace feesfixture {

// A fee with instalments of the given amounts (ordre 1, 2, …), due a month
// apart from today. Returns its id.
inline int fee(TestDatabase &db, const QString &libelle, const QList<double> &tranches, int priorite = 1)
{
    double total = 0;
    for (double t : tranches)
        total += t;
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO frais (libelle, montant, priorite) VALUES (:l, :m, :p)"),
                          {{QStringLiteral("l"), libelle}, {QStringLiteral("m"), total}, {QStringLiteral("p"), priorite}});
    const int id = q.lastInsertId().toInt();
    for (int i = 0; i < tranches.size(); ++i)
        db.exec(QStringLiteral("INSERT INTO tranche (id_frais, ordre, montant, date_limite_payement) "
                               "VALUES (:f, :o, :m, :d)"),
                {{QStringLiteral("f"), id}, {QStringLiteral("o"), i + 1}, {QStringLiteral("m"), tranches[i]},
                 {QStringLiteral("d"), QDate::currentDate().addMonths(i + 1)}});
    return id;
}

inline int attach(TestDatabase &db, int idFrais, const QString &niveau, const QString &optionnel = QStringLiteral("0"),
                  const QString &etat = QStringLiteral("V"))
{
    return db
        .exec(QStringLiteral("INSERT INTO frais_niveau (id_frais, code_niveau, optionnel, etat) VALUES (:f, :n, :o, :e)"),
              {{QStringLiteral("f"), idFrais}, {QStringLiteral("n"), niveau}, {QStringLiteral("o"), optionnel},
               {QStringLiteral("e"), etat}})
        .lastInsertId()
        .toInt();
}

inline int fraisNiveau(TestDatabase &db, int idFrais, const QString &niveau)
{
    return db.scalar(QStringLiteral("SELECT id FROM frais_niveau WHERE id_frais = :f AND code_niveau = :n"),
                     {{QStringLiteral("f"), idFrais}, {QStringLiteral("n"), niveau}})
        .toInt();
}

// Gives the student one row per instalment of the fee at the standard amount.
inline void give(TestDatabase &db, const QString &mat, int idFrais, const QString &etat = QStringLiteral("V"))
{
    db.exec(QStringLiteral("INSERT INTO tranche_eleve (id_tranche, mat_eleve, montant, etat) "
                           "SELECT T.id, :m, T.montant, :e FROM tranche T WHERE T.id_frais = :f ORDER BY T.ordre"),
            {{QStringLiteral("m"), mat}, {QStringLiteral("f"), idFrais}, {QStringLiteral("e"), etat}});
}

// The student's row of one instalment (ordre) of a fee.
inline int rowId(TestDatabase &db, const QString &mat, int idFrais, int ordre)
{
    return db.scalar(QStringLiteral("SELECT TE.id FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                                    "WHERE TE.mat_eleve = :m AND T.id_frais = :f AND T.ordre = :o ORDER BY TE.id LIMIT 1"),
                     {{QStringLiteral("m"), mat}, {QStringLiteral("f"), idFrais}, {QStringLiteral("o"), ordre}})
        .toInt();
}

// Amounts of the student's rows of a fee, by instalment order (all states).
inline QList<double> amounts(TestDatabase &db, const QString &mat, int idFrais, const QString &etat = QStringLiteral("V"))
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT TE.montant FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                                         "WHERE TE.mat_eleve = :m AND T.id_frais = :f AND TE.etat = :e ORDER BY T.ordre"),
                          {{QStringLiteral("m"), mat}, {QStringLiteral("f"), idFrais}, {QStringLiteral("e"), etat}});
    QList<double> out;
    while (q.next())
        out << q.value(0).toDouble();
    return out;
}

// A receipt with one line on the attachment and one payment line per
// (row id, amount).
inline void receipt(TestDatabase &db, const QString &numero, const QString &mat, const QString &etat, int idFraisNiveau,
                    const QList<QPair<int, double>> &lignes)
{
    double total = 0;
    for (const auto &l : lignes)
        total += l.second;
    db.exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat, montant_du_versement, date) "
                           "VALUES (:n, :m, :e, :t, CURDATE())"),
            {{QStringLiteral("n"), numero}, {QStringLiteral("m"), mat}, {QStringLiteral("e"), etat},
             {QStringLiteral("t"), total}});
    db.exec(QStringLiteral("INSERT INTO recu_frais (numero_recu, id_frais_niveau, montant_du_versement) VALUES (:n, :f, :t)"),
            {{QStringLiteral("n"), numero}, {QStringLiteral("f"), idFraisNiveau}, {QStringLiteral("t"), total}});
    for (const auto &l : lignes)
        db.exec(QStringLiteral("INSERT INTO versement (numero_recu, montant, id_tranche_eleve) VALUES (:n, :m, :te)"),
                {{QStringLiteral("n"), numero}, {QStringLiteral("m"), l.second}, {QStringLiteral("te"), l.first}});
}

inline QString enRegle(TestDatabase &db, const QString &mat)
{
    return db.scalar(QStringLiteral("SELECT en_regle FROM eleve WHERE mat = :m"), {{QStringLiteral("m"), mat}}).toString();
}

} // namespace feesfixture

/*
 * Builds a small payment setup directly in the year database and reads receipts back as text.
 * ecole must run first: it writes the languages, section, level 6E, classes 6EA and 6EB, a bank
 * and the user caisse that the other helpers and caissier rely on. frais creates a fee with its
 * instalments and attaches it to a level, eleve adds a student, and donner then gives that student
 * one row per instalment. motifReduction, parametre and horloge adjust the surroundings.
 * lignesVersement and lignesRecu turn a receipt's payment lines and fee lines into strings a test
 * compares as lists.
 */
#pragma once
#include "TestDatabase.h"
#include "core/Session.h"

#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// A small school for payments, written straight to the year database: a
// French class 6EA and an English class 6EB of level 6E, fees with their
// instalments attached to 6E, students holding instalment rows.
namespace payfix {

inline void ecole(TestDatabase &db)
{
    // Fixed ids 1 and 2 so the section and classes below can name their language directly.
    db.exec(QStringLiteral("INSERT INTO langue (id, code, libelle) VALUES (1, 'FR', 'Français'), (2, 'EN', 'Anglais')"));
    db.exec(QStringLiteral("INSERT INTO section (id, code, libelle, id_langue) VALUES (1, 'ESG', 'Général', 1)"));
    db.exec(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) VALUES ('6E', 'Sixième', 1, 1)"));
    // 6EA is taught in language 1 (FR) and 6EB in language 2 (EN), both at level 6E.
    db.exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES "
                           "('6EA', '6ème A', '6E', 1), ('6EB', 'Form 1 B', '6E', 2)"));
    // The cash desk of id 1 comes with the schema.
    db.exec(QStringLiteral("INSERT INTO banque (id, nom, numero_compte) VALUES (2, 'Banque Centrale', 'CB-001')"));
    // Stored with SHA1 of the password; its login matches the default login of caissier.
    db.exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES "
                           "('caisse', SHA1('secret1'), '1', 'Awa Caissière')"));
}

// A fee of level 6E with its instalments (the fee's amount is their sum).
inline int frais(TestDatabase &db, const QString &libelle, int priorite, const QList<double> &tranches,
                 const QString &niveau = QStringLiteral("6E"))
{
    // The fee's montant is the sum of its instalments: tranches {30000, 20000} give 50000, written
    // as ordre 1 and 2.
    double total = 0;
    for (double t : tranches)
        total += t;
    const int id = db.exec(QStringLiteral("INSERT INTO frais (libelle, montant, priorite) VALUES (:l, :m, :p)"),
                           {{QStringLiteral("l"), libelle}, {QStringLiteral("m"), total}, {QStringLiteral("p"), priorite}})
                       .lastInsertId()
                       .toInt();
    for (int i = 0; i < tranches.size(); ++i)
        db.exec(QStringLiteral("INSERT INTO tranche (id_frais, ordre, montant) VALUES (:f, :o, :m)"),
                {{QStringLiteral("f"), id}, {QStringLiteral("o"), i + 1}, {QStringLiteral("m"), tranches.at(i)}});
    // Attaches the fee to the given level, 6E unless told otherwise.
    db.exec(QStringLiteral("INSERT INTO frais_niveau (id_frais, code_niveau) VALUES (:f, :n)"),
            {{QStringLiteral("f"), id}, {QStringLiteral("n"), niveau}});
    return id;
}

inline void eleve(TestDatabase &db, const QString &mat, const QString &nom, const QString &prenom,
                  const QString &classe = QStringLiteral("6EA"), const QVariant &groupe = QVariant(QMetaType::fromType<int>()))
{
    // The person row comes first, then the student row on the same mat, in class 6EA unless told
    // otherwise.
    db.exec(QStringLiteral("INSERT INTO personne (mat, nom, pnom, typ) VALUES (:m, :n, :p, 'élève')"),
            {{QStringLiteral("m"), mat}, {QStringLiteral("n"), nom}, {QStringLiteral("p"), prenom}});
    // groupe defaults to a null int QVariant, so id_groupeeleve is written as NULL unless a group
    // id is given.
    db.exec(QStringLiteral("INSERT INTO eleve (mat, sexe, dnais, lnais, idclasse, id_groupeeleve) "
                           "VALUES (:m, 'M', '2012/05/17', 'Douala', :c, :g)"),
            {{QStringLiteral("m"), mat}, {QStringLiteral("c"), classe}, {QStringLiteral("g"), groupe}});
}

inline int groupe(TestDatabase &db, const QString &nom)
{
    // Returns the new group's id, to pass as eleve's groupe.
    return db.exec(QStringLiteral("INSERT INTO groupeeleve (nom_groupeeleve) VALUES (:n)"), {{QStringLiteral("n"), nom}})
        .lastInsertId()
        .toInt();
}

// The student's active rows of the fee at the standard amounts, or at the
// amounts given (a reduction lowers them).
inline void donner(TestDatabase &db, const QString &mat, int idFrais, const QList<double> &montants = {})
{
    // Instalments are read in ordre so montants lines up with them by position.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, montant FROM tranche WHERE id_frais = :f ORDER BY ordre"),
                          {{QStringLiteral("f"), idFrais}});
    QList<std::pair<int, double>> tranches;
    while (q.next())
        tranches << std::make_pair(q.value(0).toInt(), q.value(1).toDouble());
    // A missing amount falls back to the standard one: instalments 30000 and 20000 with montants
    // {25000} give rows of 25000 and 20000.
    for (int i = 0; i < tranches.size(); ++i)
        db.exec(QStringLiteral("INSERT INTO tranche_eleve (id_tranche, mat_eleve, montant) VALUES (:t, :m, :x)"),
                {{QStringLiteral("t"), tranches.at(i).first},
                 {QStringLiteral("m"), mat},
                 {QStringLiteral("x"), i < montants.size() ? montants.at(i) : tranches.at(i).second}});
}

inline void motifReduction(TestDatabase &db, const QString &mat, int idFrais, double montant, const QString &motif)
{
    // Records only the reduction and its reason; the student's instalment rows keep the amounts
    // donner wrote.
    db.exec(QStringLiteral("INSERT INTO reduction_frais (id_frais, mat_eleve, montant, motif) VALUES (:f, :m, :x, :t)"),
            {{QStringLiteral("f"), idFrais}, {QStringLiteral("m"), mat}, {QStringLiteral("x"), montant},
             {QStringLiteral("t"), motif}});
}

inline void parametre(TestDatabase &db, const QString &nom, const QString &valeur)
{
    // Inserts the parameter, or overwrites its value if the name exists; the value is bound twice,
    // under v and v2, one for each clause.
    db.exec(QStringLiteral("INSERT INTO parametres (nom, valeur_text) VALUES (:n, :v) "
                           "ON DUPLICATE KEY UPDATE valeur_text = :v2"),
            {{QStringLiteral("n"), nom}, {QStringLiteral("v"), valeur}, {QStringLiteral("v2"), valeur}});
}

// Moves the database server's clock (global connection, which dates receipts).
inline void horloge(TestDatabase &db, const QDateTime &when)
{
    db.execGlobal(QStringLiteral("SET TIMESTAMP = :ts"), {{QStringLiteral("ts"), when.toSecsSinceEpoch()}});
}

// A cashier allowed to take payments in a writable year.
inline void caissier(const QString &login = QStringLiteral("caisse"))
{
    session().Login = login;
    session().Name = QStringLiteral("Awa Caissière");
    session().CanEditArchive = true;
    // Holds VERSEMENT_AJOUT and no other right.
    session().Droits = QStringList{QStringLiteral("VERSEMENT_AJOUT")};
}

// Payment lines of a receipt as "id_tranche_eleve:montant", in id order.
inline QStringList lignesVersement(TestDatabase &db, const QString &numero)
{
    // Each line reads as fee label, '#', instalment ordre, '=', amount with two decimals, e.g.
    // "Scolarité#1=15000.00", in payment line id order.
    QSqlQuery q = db.exec(QStringLiteral("SELECT T.ordre, F.libelle, V.montant FROM versement V "
                                         "INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve "
                                         "INNER JOIN tranche T ON T.id = TE.id_tranche "
                                         "INNER JOIN frais F ON F.id = T.id_frais "
                                         "WHERE V.numero_recu = :n ORDER BY V.id"),
                          {{QStringLiteral("n"), numero}});
    QStringList out;
    while (q.next())
        out << q.value(1).toString() + QLatin1Char('#') + q.value(0).toString() + QLatin1Char('=')
                   + QString::number(q.value(2).toDouble(), 'f', 2);
    return out;
}

// Receipt lines as "fee=share (already paid, reduction, balance)".
inline QStringList lignesRecu(TestDatabase &db, const QString &numero)
{
    // Amounts are rounded to whole numbers. A line such as "Scolarité=15000 (5000, 0, 10000)"
    // gives the share, already paid, reduction and balance, in recu_frais id order.
    QSqlQuery q = db.exec(QStringLiteral("SELECT F.libelle, RF.montant_du_versement, RF.montant_deja_verse, RF.reduction, "
                                         "RF.solde FROM recu_frais RF "
                                         "INNER JOIN frais_niveau FN ON FN.id = RF.id_frais_niveau "
                                         "INNER JOIN frais F ON F.id = FN.id_frais "
                                         "WHERE RF.numero_recu = :n ORDER BY RF.id"),
                          {{QStringLiteral("n"), numero}});
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1=%2 (%3, %4, %5)")
                   .arg(q.value(0).toString())
                   .arg(q.value(1).toDouble(), 0, 'f', 0)
                   .arg(q.value(2).toDouble(), 0, 'f', 0)
                   .arg(q.value(3).toDouble(), 0, 'f', 0)
                   .arg(q.value(4).toDouble(), 0, 'f', 0);
    return out;
}

} // namespace payfix

#pragma once
#include "TestDatabase.h"

#include <QDate>
#include <QString>

// A small school: one language, one section (ESG) with levels 6E and 5E,
// classes 6EA and 6EB (level 6E) and 5EA (level 5E), and a second section
// (TECH) with level 1T and class 1TA.
inline void createSchool(TestDatabase &db)
{
    db.exec(QStringLiteral("INSERT INTO langue (id, code, libelle) VALUES (1, 'FR', 'Français')"));
    db.exec(QStringLiteral("INSERT INTO section (id, code, libelle, id_langue) VALUES "
                           "(1, 'ESG', 'Enseignement général', 1), (2, 'TECH', 'Enseignement technique', 1)"));
    db.exec(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) VALUES "
                           "('6E', 'Sixième', 1, 1), ('5E', 'Cinquième', 2, 1), ('1T', 'Première année', 1, 2)"));
    db.exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES "
                           "('6EA', '6ème A', '6E', 1), ('6EB', '6ème B', '6E', 1), ('5EA', '5ème A', '5E', 1), "
                           "('1TA', '1ère année A', '1T', 1)"));
}

// A student row with its person row (exclu "0" active, "2" suspended).
inline void insertEleve(TestDatabase &db, const QString &mat, const QString &nom, const QVariant &prenom,
                        const QString &classe, const QString &exclu = QStringLiteral("0"),
                        const QString &matNationnal = {}, const QString &enRegle = QStringLiteral("0"))
{
    db.exec(QStringLiteral("INSERT INTO personne (mat, nom, pnom, nat, tel, adr, typ) "
                           "VALUES (:mat, :nom, :pnom, 'Camerounaise', '699000000', 'Yaoundé', 'élève')"),
            {{QStringLiteral("mat"), mat}, {QStringLiteral("nom"), nom}, {QStringLiteral("pnom"), prenom}});
    db.exec(QStringLiteral("INSERT INTO eleve (mat, sexe, pere, mere, tuteur, dnais, lnais, idclasse, enregistre_par, "
                           "redoublant, en_regle, montant_verse, mat_nationnal, exclu) VALUES (:mat, 'F', 'Père', "
                           "'Mère', 'Tuteur', '2012/05/17', 'Douala', :classe, 'admin', '0', :en_regle, 0, :nat, "
                           ":exclu)"),
            {{QStringLiteral("mat"), mat},
             {QStringLiteral("classe"), classe},
             {QStringLiteral("en_regle"), enRegle},
             {QStringLiteral("nat"), matNationnal},
             {QStringLiteral("exclu"), exclu}});
}

// A person who is not a student (staff share the table).
inline void insertPersonne(TestDatabase &db, const QString &mat)
{
    db.exec(QStringLiteral("INSERT INTO personne (mat, nom, typ) VALUES (:mat, 'Agent', 'personnel')"),
            {{QStringLiteral("mat"), mat}});
}

// Moves the database server's clock (global connection).
inline void setServerDate(TestDatabase &db, const QDateTime &when)
{
    db.execGlobal(QStringLiteral("SET TIMESTAMP = :ts"), {{QStringLiteral("ts"), when.toSecsSinceEpoch()}});
}

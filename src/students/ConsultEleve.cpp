/*
 * Builds the student consultation list and its figures as bound SQL, and deletes one student.
 * requete assembles the select from the filter: the state condition through ajouterEtat, then the
 * class or level, the name and matricule patterns, and an ORDER BY taken from a fixed list.
 * charger runs that statement and copies each row by position. statistiques reuses ajouterEtat for
 * one aggregate over eleve alone. supprimerEleve locks the student, checks him, cascades the
 * deletion and journals it under one transaction guard.
 */
#include "students/ConsultEleve.h"

#include "core/ALDataModuleU.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlText.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"
#include "students/EleveCascade.h"

#include <QLocale>
#include <QSqlQuery>

namespace consultelv {

namespace {

// The state condition; values bound.
void ajouterEtat(Etat etat, QString &sql, QVariantMap &binds)
{
    // Tous binds both flags instead of dropping the condition, so a row whose en_regle is neither
    // '1' nor '0' is still left out. The last three states test exclu rather than en_regle:
    // Suspendus '2', Exclus '1', Actifs '0'.
    switch (etat) {
    case Etat::Tous:
        sql += QStringLiteral(" AND E.en_regle IN (:etat_oui, :etat_non)");
        binds.insert(QStringLiteral("etat_oui"), QStringLiteral("1"));
        binds.insert(QStringLiteral("etat_non"), QStringLiteral("0"));
        return;
    case Etat::Reguliers:
    case Etat::Irreguliers:
        sql += QStringLiteral(" AND E.en_regle = :etat");
        binds.insert(QStringLiteral("etat"), etat == Etat::Reguliers ? QStringLiteral("1") : QStringLiteral("0"));
        return;
    case Etat::Suspendus:
    case Etat::Exclus:
    case Etat::Actifs:
        sql += QStringLiteral(" AND E.exclu = :etat");
        binds.insert(QStringLiteral("etat"), etat == Etat::Suspendus ? QStringLiteral("2")
                                             : etat == Etat::Exclus  ? QStringLiteral("1")
                                                                     : QStringLiteral("0"));
        return;
    }
}

// Sort keys by column (fixed list: nothing from outside reaches ORDER BY).
QString cleTri(int colonne)
{
    // Any other value, ColNom and ColCount included, sorts by family name; requete handles ColNom
    // itself so it can use a different tie-break.
    switch (colonne) {
    case ColMat: return QStringLiteral("P.mat");
    case ColNomPrenom: return QStringLiteral("nomp");
    case ColPrenom: return QStringLiteral("P.pnom");
    case ColDateNaissance: return QStringLiteral("E.dnais");
    case ColLieuNaissance: return QStringLiteral("E.lnais");
    case ColSexe: return QStringLiteral("E.sexe");
    case ColExclu: return QStringLiteral("E.exclu");
    case ColClasse: return QStringLiteral("C.code");
    case ColNiveau: return QStringLiteral("N.code");
    case ColEnRegle: return QStringLiteral("E.en_regle");
    case ColRedoublant: return QStringLiteral("E.redoublant");
    default: return QStringLiteral("P.nom");
    }
}

// Upper-cased so that the name filter, which requete also upper-cases, matches whatever case is
// stored; a missing given name adds nothing, and TRIM drops the trailing space this leaves.
const QString NomComplet = QStringLiteral("UPPER(TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom))))");

} // namespace

QStringList etatLibelles()
{
    return {QStringLiteral("Tous les élèves"),     QStringLiteral("Elèves réguliers uniquement"),
            QStringLiteral("Elèves irréguliers uniquement"), QStringLiteral("Elèves suspendus"),
            QStringLiteral("Elèves exclus"),       QStringLiteral("Elèves actifs")};
}

TSql requete(const TFiltre &f)
{
    TSql out;
    // The select list must follow the Colonne enum, because charger reads the twelve values by
    // position and ColCount equals that number; en_regle and redoublant come back as the texts
    // 'Oui'/'Non', not as flags.
    out.sql = QStringLiteral(
        "SELECT P.mat, TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom))) AS nomp, P.nom, P.pnom, E.dnais, "
        "E.lnais, E.sexe, E.exclu, C.code AS classe, N.code AS code_niveau, "
        "IF(E.en_regle = '1', 'Oui', 'Non') AS en_regle, IF(E.redoublant = '1', 'Oui', 'Non') AS redoublant "
        "FROM eleve E INNER JOIN personne P ON P.mat = E.mat "
        "INNER JOIN classe C ON C.code = E.idclasse "
        "INNER JOIN niveau N ON N.code = C.niv WHERE 1 = 1");
    ajouterEtat(f.etat, out.sql, out.binds);
    // A class wins over a level: when both are set, only C.code is tested, since the class already
    // fixes its level.
    if (!f.codeClasse.trimmed().isEmpty()) {
        out.sql += QStringLiteral(" AND C.code = :code_classe");
        out.binds.insert(QStringLiteral("code_classe"), f.codeClasse.trimmed());
    } else if (!f.codeNiveau.trimmed().isEmpty()) {
        out.sql += QStringLiteral(" AND N.code = :code_niveau");
        out.binds.insert(QStringLiteral("code_niveau"), f.codeNiveau.trimmed());
    }
    const QString nom = f.nom.trimmed().toUpper();
    if (!nom.isEmpty()) {
        // The pattern is compared with the upper-cased full name, so typing "ont je" finds "Dupont
        // Jean".
        out.sql += QStringLiteral(" AND ") + NomComplet + QStringLiteral(" LIKE :nom") + sqltext::LikeEscape;
        out.binds.insert(QStringLiteral("nom"), sqltext::likeContains(nom));
    }
    const QString mat = f.matricule.trimmed().toUpper();
    if (!mat.isEmpty()) {
        out.sql += QStringLiteral(" AND UPPER(P.mat) LIKE :matricule") + sqltext::LikeEscape;
        out.binds.insert(QStringLiteral("matricule"), sqltext::likeContains(mat));
    }
    const QString sens = f.croissant ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    // Every order ends on the matricule, so rows with equal keys keep the same order from one load
    // to the next; ties on the other columns first fall back to the family name.
    if (f.tri == ColNom)
        out.sql += QStringLiteral(" ORDER BY P.nom") + sens + QStringLiteral(", P.mat ASC");
    else
        out.sql += QStringLiteral(" ORDER BY ") + cleTri(f.tri) + sens + QStringLiteral(", P.nom ASC, P.mat ASC");
    return out;
}

QList<QVariantList> charger(const TFiltre &filtre)
{
    const TSql r = requete(filtre);
    QSqlQuery q = dataModule().execYear(r.sql, r.binds);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(ColCount);
        for (int c = 0; c < ColCount; ++c)
            row << q.value(c);
        rows << row;
    }
    return rows;
}

QString TStatistiques::ligneEffectif() const
{
    if (effectif == 0)
        return QStringLiteral("Effectif : 0");
    return QStringLiteral("Effectif : ") + QString::number(effectif) + QStringLiteral(" Soit ") +
           QString::number(filles) + QStringLiteral(" Fille(s) et ") + QString::number(garcons) +
           QStringLiteral(" Garçon(s)");
}

QString TStatistiques::ligneEnRegle() const
{
    // Guards the division below: with no student, the line shows a bare zero instead of a
    // percentage.
    if (effectif == 0)
        return QStringLiteral("En Règle : 0");
    // "00.00" with the process's decimal comma: 5.5 % shows as 05,50.
    const double pourcentage = 100.0 * enRegle / effectif;
    QString p = QString::number(pourcentage, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    // Only values below ten get the extra digit: 3 of 8 gives 37.5, shown as 37,50, and 100 %
    // shows as 100,00.
    if (pourcentage < 10.0)
        p.prepend(QLatin1Char('0'));
    return QStringLiteral("En Règle(") + p + QStringLiteral("%) : ") + QString::number(enRegle) +
           QStringLiteral(" Soit ") + QString::number(fillesEnRegle) + QStringLiteral(" Fille(s) et ") +
           QString::number(garconsEnRegle) + QStringLiteral(" Garçon(s)");
}

TStatistiques statistiques(const TFiltre &f)
{
    // The aggregate always returns one row, and COALESCE turns the sums' NULL into 0 when no
    // student matches, so an empty selection reads as all zeros.
    QString sql = QStringLiteral(
        "SELECT COUNT(E.mat) AS effectif, COALESCE(SUM(IF(E.sexe = 'F', 1, 0)), 0) AS nb_fille, "
        "COALESCE(SUM(IF(E.sexe = 'M', 1, 0)), 0) AS nb_garcon, "
        "COALESCE(SUM(IF(E.en_regle = '1', 1, 0)), 0) AS tEnRegle, "
        "COALESCE(SUM(IF(E.en_regle = '1' AND E.sexe = 'F', 1, 0)), 0) AS tFEnRegle, "
        "COALESCE(SUM(IF(E.en_regle = '1' AND E.sexe = 'M', 1, 0)), 0) AS tGEnRegle "
        "FROM eleve E WHERE 1 = 1");
    QVariantMap binds;
    ajouterEtat(f.etat, sql, binds);
    if (!f.codeClasse.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND E.idclasse = :code_classe");
        binds.insert(QStringLiteral("code_classe"), f.codeClasse.trimmed());
    }
    QSqlQuery q = dataModule().execYear(sql, binds);
    TStatistiques s;
    if (q.next()) {
        s.effectif = q.value(0).toInt();
        s.filles = q.value(1).toInt();
        s.garcons = q.value(2).toInt();
        s.enRegle = q.value(3).toInt();
        s.fillesEnRegle = q.value(4).toInt();
        s.garconsEnRegle = q.value(5).toInt();
    }
    return s;
}

void supprimerEleve(const QString &matricule)
{
    requireWriteRight(QStringLiteral("ELEVE_SUPPRESSION"));
    const QString mat = matricule.trimmed();
    // The lock, the check, the cascade and the journal line all run under this guard and are kept
    // only once commit() is reached.
    TTransactionGuard guard;
    // FOR UPDATE holds the row as read until the transaction ends; name and class are read now
    // because the cascade deletes the personne and eleve rows that the journal line quotes.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT P.nom, P.pnom, E.idclasse FROM eleve E INNER JOIN personne P ON P.mat = E.mat "
                       "WHERE E.mat = :mat FOR UPDATE"),
        {{QStringLiteral("mat"), mat}});
    if (!q.next())
        throw TRefusal(QStringLiteral("Aucun élève ne porte le matricule ") + mat + QLatin1Char('.'),
                       TRefusal::Kind::Warning);
    const QString nom = q.value(0).toString();
    const QString prenom = q.value(1).toString();
    const QString classe = q.value(2).toString();
    // Checked here so that a refusal comes out as a TRefusal warning; deleteEleveCascade checks
    // again, but it would throw a TAppException instead.
    const QString refus = eleveDeletionRefusal(mat, true);
    if (!refus.isEmpty())
        throw TRefusal(refus, TRefusal::Kind::Warning);
    // Recounts the class too, so a suspended student is not taken off twice.
    deleteEleveCascade(mat);
    // Written before commit, so the journal line and the deletion are kept or lost together.
    UpdateJournal(session().Login,
                  QStringLiteral("Suppression de l'élève : ") + mat + QStringLiteral(" - ") + nom +
                      QLatin1Char(' ') + prenom + QStringLiteral(" - ") + classe,
                  journal::DomaineEleves, journal::OperationSuppression);
    guard.commit();
}

} // namespace consultelv

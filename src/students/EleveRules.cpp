/*
 * Holds the checks made before a student is saved: age against the configured bounds, the parent's
 * phone when a parameter requires it, uniqueness of the national matricule, and other students
 * with the same name. A check passes as true or an empty text and fails as a French message for
 * the screen to show. verifierMatriculeNationnalLibre instead throws, and it locks what it reads
 * so the check holds inside the writing transaction.
 */
#include "students/EleveRules.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/ReferenceRules.h"
#include "core/UnitParametre.h"

#include <QSqlQuery>

// Only the years are subtracted: a student born in December of year Y counts as 14 on 1 January of
// Y+14, months before his birthday.
int computeAge(const QDate &dateNaissance, const QDate &today) { return today.year() - dateNaissance.year(); }

bool ageDansLesLimites(const QDate &dateNaissance, QString &message)
{
    message.clear();
    // The age is taken at the server's date, not the desk's clock.
    const int age = computeAge(dateNaissance, getServerDateTime().date());
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT age_min, age_max FROM configuration"));
    // No configuration row means no limits, and only the first row is read.
    if (!q.next())
        return true;
    // A missing bound limits nothing.
    if (!q.value(0).isNull() && age < q.value(0).toInt()) {
        message = QStringLiteral("Elève trop jeune");
        return false;
    }
    if (!q.value(1).isNull() && age > q.value(1).toInt()) {
        message = QStringLiteral("Elève trop vieux");
        return false;
    }
    return true;
}

bool checkAgeEleve(const QDate &dateNaissance, QString &message)
{
    message.clear();
    try {
        return ageDansLesLimites(dateNaissance, message);
    } catch (const TAppException &) {
        dataModule().CloseAllDataSet();
        throw TAppException(QStringLiteral("Une erreur est survenue. Opération annulée."));
    }
}

QString ageRefusalText(const QString &message) { return QStringLiteral("Opération annulée, Age incorrect.\r\n") + message; }

bool phoneNumberRequired(const QString &anneeScolaire)
{
    // Only the exact text "1" requires the number; an absent parameter reads as "0".
    return TParametre::GetParamValueText(anneeScolaire, QStringLiteral("TUITIONIX_PHONE_NUMBER_REQUIRED"),
                                         QStringLiteral("0")) == QLatin1String("1");
}

QString checkTelephoneParent(const QString &anneeScolaire, const QString &telephone)
{
    // A phone of only spaces counts as missing, and the parameter is read only when the phone is
    // blank. An empty return means accepted.
    if (!telephone.trimmed().isEmpty() || !phoneNumberRequired(anneeScolaire))
        return {};
    return QStringLiteral("Opération annulée. Veuillez saisir le numéro de téléphone du parent de cet élève");
}

bool matriculeNationnalAlreadyUsed(const QString &matricule, const QString &matriculeNationnal, bool verrou)
{
    // Blank is no national matricule (screens store it as ''): never taken.
    const QString nat = matriculeNationnal.trimmed();
    if (nat.isEmpty())
        return false;
    // The stored value's trimmed form, the one its unique key holds.
    QVariantMap binds{{QStringLiteral("mat_nationnal"), nat}};
    QString sql = QStringLiteral("SELECT mat FROM eleve WHERE mat_nationnal_unique = :mat_nationnal");
    // An empty matricule, as for a student not yet saved, checks against every student. Otherwise
    // the student's own row is left out, so saving him again does not clash with himself.
    if (!matricule.isEmpty()) {
        sql += QStringLiteral(" AND mat != :matricule");
        binds.insert(QStringLiteral("matricule"), matricule);
    }
    // Under lock the index range of the value stays as read until the writing
    // transaction ends: another desk writing the same value waits or fails.
    sql += verrou ? QStringLiteral(" FOR UPDATE") : QStringLiteral(" LIMIT 1");
    // Only whether a row exists matters. Under FOR UPDATE every matching row is read and locked,
    // with no LIMIT.
    return dataModule().execYear(sql, binds).next();
}

void verifierMatriculeNationnalLibre(const QString &matricule, const QString &matriculeNationnal)
{
    const QString nat = matriculeNationnal.trimmed();
    // Locked read: a clash throws a warning TRefusal instead of returning a text.
    if (!nat.isEmpty() && matriculeNationnalAlreadyUsed(matricule, nat, true))
        throw TRefusal(matriculeNationnalPrisText(), TRefusal::Kind::Warning);
}

bool estDoublonMatriculeNationnal(const TAppException &e)
{
    // Recognises a violation of the national matricule's unique key by the key's name in the
    // driver's message, for a write that fails after an earlier check found the value free.
    return e.message().contains(QLatin1String("uk_eleve_mat_nationnal"));
}

QString matriculeNationnalPrisText()
{
    return QStringLiteral("Opération annulée, Le matricule nationnal que vous avez saisi est déjà attribué à un "
                          "autre élève.\r\n");
}

QString checkMatriculeNationnal(const QString &matricule, const QString &matriculeNationnal)
{
    const QString nat = matriculeNationnal.trimmed();
    // Unlocked check for the screen, so a value found free here can still clash when written.
    if (nat.isEmpty() || !matriculeNationnalAlreadyUsed(matricule, nat))
        return {};
    return matriculeNationnalPrisText();
}

QString sameNameKey(const QString &nom, const QString &prenom)
{
    // Spaces anywhere are dropped after joining: "AB C" with "D E" gives "ABCDE", the same key as
    // "ABC" with "DE". The query strips spaces from the stored names the same way.
    QString key = nom + prenom;
    return key.remove(QLatin1Char(' '));
}

QList<TSameNameEleve> findElevesSameName(const QString &nom, const QString &prenom, const QString &exceptMatricule)
{
    QString sql = QStringLiteral("SELECT P.mat, P.nom, P.pnom, E.idclasse FROM personne P, eleve E "
                                 "WHERE REPLACE(CONCAT(P.nom, IF(P.pnom IS NULL, '', P.pnom)), ' ', '') = :param "
                                 "AND P.mat = E.mat");
    QVariantMap binds{{QStringLiteral("param"), sameNameKey(nom, prenom)}};
    if (!exceptMatricule.isEmpty()) {
        sql += QStringLiteral(" AND E.mat <> :param2");
        binds.insert(QStringLiteral("param2"), exceptMatricule);
    }
    sql += QStringLiteral(" ORDER BY P.mat");
    QSqlQuery q = dataModule().execYear(sql, binds);
    QList<TSameNameEleve> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return rows;
}

QString sameNameQuestionText(const QList<TSameNameEleve> &rows)
{
    QString text = QStringLiteral("Il esiste un ou plusieurs élèves ayant le même nom:\r\n");
    for (const TSameNameEleve &r : rows)
        text += r.matricule + QStringLiteral(" - ") + r.nom + QLatin1Char(' ') + r.prenom +
                QStringLiteral(" classe de ") + r.classe + QStringLiteral("\r\n");
    text += QStringLiteral("\r\nVoulez-vous quand même enregistrer cet élève?");
    return text;
}

QString sameNameQuestion(const QString &nom, const QString &prenom, const QString &exceptMatricule)
{
    const QList<TSameNameEleve> rows = findElevesSameName(nom, prenom, exceptMatricule);
    // Empty when no other student shares the key, so the caller asks only when there is someone to
    // show.
    return rows.isEmpty() ? QString() : sameNameQuestionText(rows);
}

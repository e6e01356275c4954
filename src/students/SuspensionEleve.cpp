/*
 * Moves a student's exclu state between suspended ("2") and active ("0") through one shared
 * routine. changerEtat checks the right and locks the student row joined with his name. It refuses
 * a missing student or an unchanged state, then writes the new state, recounts his class and
 * journals the change, all before the one commit at the end.
 */
#include "students/SuspensionEleve.h"
#include "core/ALDataModuleU.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"
#include "students/Effectif.h"

namespace suspension {

namespace {

const QString Suspendu = QStringLiteral("2");
const QString Actif = QStringLiteral("0");

void changerEtat(const QString &matricule, const QString &nouvelEtat)
{
    requireWriteRight(QStringLiteral("ELEVE_SUPPRESSION"));
    // The trimmed matricule is used for the query, the refusal text and the journal alike.
    const QString mat = matricule.trimmed();
    TTransactionGuard guard;
    // The lock orders this change against another desk deleting or moving him.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT E.exclu, E.idclasse, TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom))) "
                       "FROM eleve E INNER JOIN personne P ON P.mat = E.mat WHERE E.mat = :mat FOR UPDATE"),
        {{QStringLiteral("mat"), mat}});
    if (!q.next())
        throw TRefusal(QStringLiteral("L'élève ") + mat + QStringLiteral(" n'existe plus."), TRefusal::Kind::Warning);
    // Column 2 is the family name followed by the first name, trimmed, or the family name alone
    // when pnom is NULL.
    const QString etat = q.value(0).toString();
    const QString classe = q.value(1).toString();
    const QString nom = q.value(2).toString();
    // Comparing with the target state makes a repeated click a warning instead of a second update
    // and journal entry.
    if (etat == nouvelEtat)
        throw TRefusal(nouvelEtat == Suspendu ? QStringLiteral("Cet élève est déjà suspendu.")
                                              : QStringLiteral("Cet élève est déjà actif."),
                       TRefusal::Kind::Warning);
    dataModule().execYear(QStringLiteral("UPDATE eleve SET exclu = :exclu WHERE mat = :mat"),
                          {{QStringLiteral("exclu"), nouvelEtat}, {QStringLiteral("mat"), mat}});
    // The recount runs after the update so the class count sees the new state; the class comes
    // from the locked row.
    effectif::recount(classe);
    UpdateJournal(session().Login,
                  (nouvelEtat == Suspendu ? QStringLiteral("Suspension de l'élève : ")
                                          : QStringLiteral("Réactivation de l'élève : "))
                      + mat + QStringLiteral(" - ") + nom + QStringLiteral(" (classe ") + classe
                      + QStringLiteral("), nouvel état : ")
                      + (nouvelEtat == Suspendu ? QStringLiteral("suspendu") : QStringLiteral("actif")),
                  journal::DomaineEleves, journal::OperationModification);
    guard.commit();
}

} // namespace

QString libelleBouton(const QString &exclu)
{
    // Any value other than "0" counts as not active and offers "Réactiver".
    return exclu == Actif ? QStringLiteral("Suspendre") : QStringLiteral("Réactiver");
}

void suspendreEleve(const QString &matricule) { changerEtat(matricule, Suspendu); }

void reactiverEleve(const QString &matricule) { changerEtat(matricule, Actif); }

} // namespace suspension

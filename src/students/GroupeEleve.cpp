/*
 * Manages student groups: lookups for the screens, plus the writes that create, rename or delete a
 * group or change its membership. Each write checks the right, opens a TTransactionGuard and takes
 * row locks in a set order: all group names, then the group's own row, then the student row, then
 * the members' payments. It then checks, updates, journals and commits last. Membership freezes
 * once any member has paid on a validated receipt. centimesVersesGroupe and adhesionModifiable
 * read the payment total without a lock, as screen hints, and exigerAdhesionModifiable re-reads it
 * under lock inside the write. Rows go to the screens as QVariantList in SELECT column order.
 */
#include "students/GroupeEleve.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlLists.h"
#include "core/SqlText.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"

#include <QSqlQuery>

namespace {

// Copies the first `columns` values of each remaining row, so the caller's count must match the
// SELECT.
QList<QVariantList> rows(QSqlQuery &q, int columns)
{
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList r;
        r.reserve(columns);
        for (int c = 0; c < columns; ++c)
            r << q.value(c);
        out << r;
    }
    return out;
}

} // namespace

std::unique_ptr<TCGroupeEleve> TCGroupeEleve::FindByID(int id, const QString &annee)
{
    // -1 is refused with an exception, whereas an id with no row gives nullptr.
    if (id == -1)
        throw TAppException(QStringLiteral("Vous devez indiquer l'ID du groupe d'lélève."));
    // ref::yearDatabase(annee) is called before the read.
    ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT G.id_groupeeleve, G.nom_groupeeleve FROM groupeeleve G WHERE G.id_groupeeleve = :id"),
        {{QStringLiteral("id"), id}});
    if (!q.next())
        return nullptr;
    return std::make_unique<TCGroupeEleve>(q.value(0).toInt(), q.value(1).toString());
}

// Ordered by name, and empty when there is no group.
std::vector<std::unique_ptr<TCGroupeEleve>> TCGroupeEleve::ListeGroupesEleve(const QString &annee)
{
    ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT id_groupeeleve, nom_groupeeleve FROM groupeeleve ORDER BY nom_groupeeleve"));
    std::vector<std::unique_ptr<TCGroupeEleve>> rows;
    while (q.next())
        rows.push_back(std::make_unique<TCGroupeEleve>(q.value(0).toInt(), q.value(1).toString()));
    return rows;
}

namespace groupes {

QString texteNomVide() { return QStringLiteral("Veuillez saisir le nom du groupe"); }
QString texteNomExistant() { return QStringLiteral("Il existe un groupe portant ce Nom."); }
QString texteGroupeNonVide()
{
    return QStringLiteral("Impossible de supprimer ce groupe d'elève, il  y a encore des élèves dans ce groupe.");
}

namespace {

// The exclu value of an active student. membres, ajouterMembre and membresPourVersement filter on
// it.
const QString Actif = QStringLiteral("0");

QString texteGele()
{
    return QStringLiteral("Les membres de ce groupe ont déjà effectué des versements : "
                          "la composition du groupe ne peut plus changer.");
}

// The group's row, locked: every change of a group or of its membership
// takes it first, so two desks work on one group in turn.
QString nomVerrouille(int idGroupe)
{
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT nom_groupeeleve FROM groupeeleve WHERE id_groupeeleve = :id FOR UPDATE"),
        {{QStringLiteral("id"), idGroupe}});
    // A group another desk has deleted gives a warning rather than an empty name.
    if (!q.next())
        throw TRefusal(QStringLiteral("Ce groupe d'élève n'existe plus."), TRefusal::Kind::Warning);
    return q.value(0).toString();
}

// Name checks, under a lock on every group so two desks cannot both add the
// same name in two spellings.
QString nomValide(const QString &nom, int idGroupe)
{
    // Returns the trimmed name, which is what gets stored.
    const QString n = nom.trimmed();
    if (n.isEmpty())
        throw TRefusal(texteNomVide(), TRefusal::Kind::Warning);
    // Locks every group row, not just a matching one, so a concurrent create or rename waits here
    // until commit.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT id_groupeeleve, nom_groupeeleve FROM groupeeleve FOR UPDATE"));
    while (q.next())
        if (q.value(0).toInt() != idGroupe && ref::sameReference(q.value(1).toString(), n))
            throw TRefusal(texteNomExistant(), TRefusal::Kind::Warning);
    return n;
}

qint64 centimesVerses(int idGroupe, bool verrou)
{
    // Row by row under lock: the members' receipt index range stays as read
    // until the membership change commits.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT V.montant FROM eleve E INNER JOIN recu R ON R.mat_eleve = E.mat AND R.etat = 'V' "
                       "INNER JOIN versement V ON V.numero_recu = R.numero WHERE E.id_groupeeleve = :id") +
            (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
        {{QStringLiteral("id"), idGroupe}});
    qint64 total = 0;
    while (q.next())
        total += money::toCentimes(q.value(0).toDouble());
    return total;
}

void exigerAdhesionModifiable(int idGroupe)
{
    // Any non-zero total freezes the group.
    if (centimesVerses(idGroupe, true) != 0)
        throw TRefusal(texteGele(), TRefusal::Kind::Warning);
}

} // namespace

QList<QVariantList> listeGroupes(const QString &nom)
{
    QString sql = QStringLiteral("SELECT G.id_groupeeleve, G.nom_groupeeleve FROM groupeeleve G");
    QVariantMap binds;
    // The name filter matches anywhere in the name, and blank text lists every group.
    if (!nom.trimmed().isEmpty()) {
        sql += QStringLiteral(" WHERE G.nom_groupeeleve LIKE :nom") + sqltext::LikeEscape;
        binds.insert(QStringLiteral("nom"), sqltext::likeContains(nom.trimmed()));
    }
    sql += QStringLiteral(" ORDER BY G.nom_groupeeleve ASC");
    QSqlQuery q = dataModule().execYear(sql, binds);
    return rows(q, 2);
}

QList<QVariantList> membres(int idGroupe)
{
    // Columns are matricule, nom, pnom, class code and the upper-cased full name, for active
    // members only.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT E.mat, P.nom, P.pnom, E.idclasse, "
                       "UPPER(TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom)))) AS nomprenom "
                       "FROM eleve E INNER JOIN personne P ON P.mat = E.mat "
                       "WHERE E.exclu = :actif AND E.id_groupeeleve = :id ORDER BY P.nom ASC, P.pnom ASC, E.mat ASC"),
        {{QStringLiteral("actif"), Actif}, {QStringLiteral("id"), idGroupe}});
    return rows(q, 5);
}

qint64 centimesVersesGroupe(int idGroupe) { return centimesVerses(idGroupe, false); }

// Unlike membres, this counts any student, whatever exclu holds.
bool aDesMembres(int idGroupe)
{
    return dataModule()
        .execYear(QStringLiteral("SELECT mat FROM eleve WHERE id_groupeeleve = :id LIMIT 1"),
                  {{QStringLiteral("id"), idGroupe}})
        .next();
}

// Read without a lock for display; the writes re-check under lock.
bool adhesionModifiable(int idGroupe) { return centimesVersesGroupe(idGroupe) == 0; }

int creerGroupe(const QString &nom)
{
    requireWriteRight(QStringLiteral("ELEVE_AJOUT"));
    TALDataModule &dm = dataModule();
    TTransactionGuard guard(dm);
    // The name check and its lock on every group come after the guard opens, so the lock lasts
    // until commit.
    const QString n = nomValide(nom, -1);
    QSqlQuery q = dm.execYear(QStringLiteral("INSERT INTO groupeeleve (nom_groupeeleve) VALUES (:nom_groupeeleve)"),
                              {{QStringLiteral("nom_groupeeleve"), n}});
    // The id is the key generated by the insert.
    const int id = q.lastInsertId().toInt();
    UpdateJournal(session().Login, QStringLiteral("Ajout du Groupe d'élève: ") + n, journal::DomaineEleves,
                  journal::OperationAjout);
    guard.commit();
    return id;
}

void renommerGroupe(int idGroupe, const QString &nom)
{
    requireWriteRight(QStringLiteral("ELEVE_MODIFICATION"));
    TALDataModule &dm = dataModule();
    TTransactionGuard guard(dm);
    // Every group first, then this one (already held): two renames never
    // wait on each other's row.
    const QString n = nomValide(nom, idGroupe);
    // The old name is read before the update so the journal can show both the old and the new
    // name.
    const QString ancien = nomVerrouille(idGroupe);
    dm.execYear(QStringLiteral("UPDATE groupeeleve SET nom_groupeeleve = :nom_groupeeleve "
                               "WHERE id_groupeeleve = :id_groupeeleve"),
                {{QStringLiteral("nom_groupeeleve"), n}, {QStringLiteral("id_groupeeleve"), idGroupe}});
    UpdateJournal(session().Login,
                  QStringLiteral("Modification du Groupe d'élève. Ancien Nom : ") + ancien +
                      QStringLiteral("-- Nouveau nom :") + n,
                  journal::DomaineEleves, journal::OperationModification);
    guard.commit();
}

void supprimerGroupe(int idGroupe)
{
    requireWriteRight(QStringLiteral("ELEVE_MODIFICATION"));
    TALDataModule &dm = dataModule();
    TTransactionGuard guard(dm);
    // The group row is taken first, so membership changes on this group wait until the delete
    // commits or fails.
    const QString nom = nomVerrouille(idGroupe);
    // Any member counts, suspended or excluded ones too.
    if (dm.execYear(QStringLiteral("SELECT mat FROM eleve WHERE id_groupeeleve = :id LIMIT 1 FOR UPDATE"),
                    {{QStringLiteral("id"), idGroupe}})
            .next())
        throw TRefusal(texteGroupeNonVide(), TRefusal::Kind::Warning);
    // The delete runs only after the locked member check, so no student is left in a removed
    // group.
    dm.execYear(QStringLiteral("DELETE FROM groupeeleve WHERE id_groupeeleve = :id"), {{QStringLiteral("id"), idGroupe}});
    UpdateJournal(session().Login, QStringLiteral("Suppression du groupe d'élève : ") + nom, journal::DomaineEleves,
                  journal::OperationSuppression);
    guard.commit();
}

void ajouterMembre(int idGroupe, const QString &matricule)
{
    requireWriteRight(QStringLiteral("ELEVE_MODIFICATION"));
    TALDataModule &dm = dataModule();
    TTransactionGuard guard(dm);
    const QString groupe = nomVerrouille(idGroupe);
    // Locking the student row makes a concurrent move of the same student wait. The typed
    // matricule is trimmed before lookup.
    QSqlQuery q = dm.execYear(QStringLiteral("SELECT E.mat, P.nom, P.pnom, E.exclu, E.id_groupeeleve FROM eleve E "
                                             "INNER JOIN personne P ON P.mat = E.mat WHERE E.mat = :mat FOR UPDATE"),
                              {{QStringLiteral("mat"), matricule.trimmed()}});
    if (!q.next())
        throw TRefusal(QStringLiteral("Aucun élève ne porte le matricule ") + matricule.trimmed() + QLatin1Char('.'),
                       TRefusal::Kind::Warning);
    // The stored matricule, not the typed text, is used for the update and the journal.
    const QString mat = q.value(0).toString();
    // The checks run in order: student found, active, not already in a group, then payments. The
    // first failure gives its message.
    if (q.value(3).toString() != Actif)
        throw TRefusal(QStringLiteral("Seul un élève actif peut entrer dans un groupe."), TRefusal::Kind::Warning);
    if (!q.value(4).isNull())
        throw TRefusal(QStringLiteral("Cet élève appartient déjà à un groupe."), TRefusal::Kind::Warning);
    exigerAdhesionModifiable(idGroupe);
    dm.execYear(QStringLiteral("UPDATE eleve SET id_groupeeleve = :id_groupeeleve WHERE mat = :mat"),
                {{QStringLiteral("id_groupeeleve"), idGroupe}, {QStringLiteral("mat"), mat}});
    UpdateJournal(session().Login,
                  QStringLiteral("Ajout de l'élève ##") + mat + QStringLiteral(" -- ") + q.value(1).toString() +
                      QLatin1Char(' ') + q.value(2).toString() + QStringLiteral("## dans le groupe ##") + groupe +
                      QStringLiteral("##"),
                  journal::DomaineEleves, journal::OperationModification);
    guard.commit();
}

void retirerMembre(int idGroupe, const QString &matricule)
{
    requireWriteRight(QStringLiteral("ELEVE_MODIFICATION"));
    TALDataModule &dm = dataModule();
    TTransactionGuard guard(dm);
    const QString groupe = nomVerrouille(idGroupe);
    QSqlQuery q = dm.execYear(
        QStringLiteral("SELECT E.mat, UPPER(TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom)))), "
                       "E.id_groupeeleve FROM eleve E INNER JOIN personne P ON P.mat = E.mat "
                       "WHERE E.mat = :mat FOR UPDATE"),
        {{QStringLiteral("mat"), matricule.trimmed()}});
    // A missing student, a student without a group and a student in another group all get the same
    // refusal.
    if (!q.next() || q.value(2).isNull() || q.value(2).toInt() != idGroupe)
        throw TRefusal(QStringLiteral("Cet élève n'est pas membre de ce groupe."), TRefusal::Kind::Warning);
    const QString mat = q.value(0).toString();
    // The payment check comes after the student row is locked, under its own lock.
    exigerAdhesionModifiable(idGroupe);
    dm.execYear(QStringLiteral("UPDATE eleve SET id_groupeeleve = NULL WHERE mat = :mat"),
                {{QStringLiteral("mat"), mat}});
    UpdateJournal(session().Login,
                  QStringLiteral("Retrait de l'élève ##") + mat + QStringLiteral(" -- ") + q.value(1).toString() +
                      QStringLiteral("## du groupe ##") + groupe + QStringLiteral("##"),
                  journal::DomaineEleves, journal::OperationModification);
    guard.commit();
}

QList<QVariantList> listeGroupesAPayer(const QList<int> &ids, const QString &nom)
{
    // Returns at once on an empty list, since an empty IN () is not valid SQL.
    if (ids.isEmpty())
        return {};
    QVariantMap binds;
    // WHERE 1 = 1 lets each later condition start with AND.
    QString sql = QStringLiteral("SELECT G.id_groupeeleve, G.nom_groupeeleve FROM groupeeleve G WHERE 1 = 1");
    if (!nom.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND G.nom_groupeeleve LIKE :nom") + sqltext::LikeEscape;
        binds.insert(QStringLiteral("nom"), sqltext::likeContains(nom.trimmed()));
    }
    // The placeholder text comes from sqlbind::inList, which is given binds, and it restricts the
    // result to the ids the caller passes.
    sql += QStringLiteral(" AND G.id_groupeeleve IN (") + sqlbind::inList(QStringLiteral("g"), ids, binds) +
           QStringLiteral(") ORDER BY G.nom_groupeeleve ASC");
    QSqlQuery q = dataModule().execYear(sql, binds);
    return rows(q, 2);
}

QList<QVariantList> membresPourVersement(int idGroupe)
{
    // The inner joins with classe and niveau leave out any student whose class or level row is
    // missing. Only active members are returned, with their class and level codes.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT E.mat, P.nom, P.pnom, C.code AS code_classe, N.code AS code_niv FROM eleve E "
                       "INNER JOIN personne P ON P.mat = E.mat AND E.exclu = :actif "
                       "INNER JOIN classe C ON C.code = E.idclasse INNER JOIN niveau N ON N.code = C.niv "
                       "WHERE E.id_groupeeleve = :id ORDER BY P.nom ASC, P.pnom ASC"),
        {{QStringLiteral("actif"), Actif}, {QStringLiteral("id"), idGroupe}});
    return rows(q, 5);
}

} // namespace groupes

#include "fees/TransfertEleve.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlLists.h"
#include "core/SqlText.h"
#include "core/TransactionGuard.h"
#include "core/TransactionOutcome.h"
#include "core/UnitJournal.h"
#include "fees/FraisParEleve.h"
#include "fees/Standing.h"
#include "students/Effectif.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace transfert {

namespace {

TALDataModule &dm() { return dataModule(); }

QString niveauDe(const QString &codeClasse)
{
    const QVariant v = dm().scalarYear(QStringLiteral("SELECT niv FROM classe WHERE code = :code FOR UPDATE"),
                                       {{QStringLiteral("code"), codeClasse}});
    if (!v.isValid())
        throw TRefusal(QStringLiteral("La classe ") + codeClasse + QStringLiteral(" n'existe pas."));
    return v.toString();
}

// What becomes of the marks of one homework component of the departure class.
struct TComposante {
    int id = 0;
    int destination = 0; // the component of the same title there; 0 when none
    bool enseignee = false; // the destination teaches its subject
    bool configuree = false; // the destination has components of that subject and sequence
};

// Homework components of the departure class (subjects it teaches, sequences
// 1 to 6) with what the destination class has for them.
QList<TComposante> composantesDepart(const QString &depart, const QString &arrivee)
{
    QSqlQuery q = dm().execYear(
        QStringLiteral(
            "SELECT PD.id, COALESCE((SELECT MIN(PD2.id) FROM proportion_devoirs PD2 "
            "INNER JOIN config_nb_devoir_seq CN2 ON CN2.id = PD2.idconfig "
            "WHERE CN2.classe = :arrivee AND CN2.matiere = CN.matiere AND CN2.sequence = CN.sequence "
            "AND PD2.intitule = PD.intitule), 0), "
            "EXISTS (SELECT 1 FROM classe_matiere CM2 WHERE CM2.classe = :arrivee_matieres "
            "AND CM2.matiere = CN.matiere), "
            "EXISTS (SELECT 1 FROM proportion_devoirs PD3 INNER JOIN config_nb_devoir_seq CN3 ON CN3.id = PD3.idconfig "
            "WHERE CN3.classe = :arrivee_configuree AND CN3.matiere = CN.matiere AND CN3.sequence = CN.sequence) "
            "FROM proportion_devoirs PD INNER JOIN config_nb_devoir_seq CN ON CN.id = PD.idconfig "
            "WHERE CN.classe = :depart AND CN.sequence BETWEEN 1 AND 6 "
            "AND CN.matiere IN (SELECT CM.matiere FROM classe_matiere CM WHERE CM.classe = :depart_matieres) "
            "ORDER BY PD.id"),
        {{QStringLiteral("arrivee"), arrivee},
         {QStringLiteral("arrivee_matieres"), arrivee},
         {QStringLiteral("arrivee_configuree"), arrivee},
         {QStringLiteral("depart"), depart},
         {QStringLiteral("depart_matieres"), depart}});
    QList<TComposante> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt() != 0, q.value(3).toInt() != 0});
    return out;
}

// Marks follow the students into the destination class. A subject it teaches
// keeps them all: homework marks move to the component of the same subject,
// sequence and title, and stay on their own while its components of that
// subject and sequence are not set up (they would otherwise be lost for a
// missing setting); those set up without that title drop them. A subject it
// does not teach loses its marks. A class whose subjects are not set up at
// all keeps everything: nothing says what it does not teach.
void deplacerNotes(const QStringList &eleves, const QString &depart, const QString &arrivee)
{
    if (matieresDeClasse(arrivee).isEmpty())
        return;
    QList<int> abandonnees;
    for (const TComposante &c : composantesDepart(depart, arrivee)) {
        if (c.enseignee && c.destination != 0) {
            QVariantMap b{{QStringLiteral("nouvelle"), c.destination}, {QStringLiteral("ancienne"), c.id}};
            dm().execYear(QStringLiteral("UPDATE note SET id_proportion = :nouvelle WHERE id_proportion = :ancienne "
                                         "AND eleve IN (")
                              + sqlbind::inList(QStringLiteral("e"), eleves, b) + QLatin1Char(')'),
                          b);
        } else if (!c.enseignee || c.configuree) {
            abandonnees << c.id;
        }
    }
    if (abandonnees.isEmpty())
        return;
    QVariantMap b{{QStringLiteral("arrivee"), arrivee}};
    const QString liste = sqlbind::inList(QStringLiteral("e"), eleves, b);
    dm().execYear(QStringLiteral("DELETE FROM notes_sequentielles WHERE eleve IN (") + liste
                      + QStringLiteral(") AND matiere NOT IN (SELECT cm.matiere FROM classe_matiere cm "
                                       "WHERE cm.classe = :arrivee AND cm.matiere IS NOT NULL)"),
                  b);
    QVariantMap d;
    const QString notes = QStringLiteral("SELECT id FROM note WHERE id_proportion IN (")
                          + sqlbind::inList(QStringLiteral("p"), abandonnees, d) + QStringLiteral(") AND eleve IN (")
                          + sqlbind::inList(QStringLiteral("e"), eleves, d) + QLatin1Char(')');
    dm().execYear(QStringLiteral("DELETE FROM modifications_notes WHERE id_note IN (") + notes + QLatin1Char(')'), d);
    dm().execYear(QStringLiteral("DELETE FROM note WHERE id_proportion IN (")
                      + sqlbind::inList(QStringLiteral("p"), abandonnees, d) + QStringLiteral(") AND eleve IN (")
                      + sqlbind::inList(QStringLiteral("e"), eleves, d) + QLatin1Char(')'),
                  d);
}

QString listeJournal(const QStringList &mats)
{
    QStringList quoted;
    for (const QString &m : mats)
        quoted << QLatin1Char('\'') + m + QLatin1Char('\'');
    return QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString nomComplet(const QString &nom, const QString &prenom) { return (nom + QLatin1Char(' ') + prenom).trimmed(); }

} // namespace

QString TEleveTransfert::libelle() const
{
    // Padded in characters, not bytes: accented names line up too.
    return matricule.leftJustified(7) + QStringLiteral(" - ") + nomComplet(nom, prenom).leftJustified(60);
}

QList<TEleveTransfert> elevesDeClasse(const QString &codeClasse, bool enRegleSeulement, const QString &nom)
{
    QVariantMap b{{QStringLiteral("classe"), codeClasse}, {QStringLiteral("exclu"), QStringLiteral("0")}};
    QString sql = QStringLiteral("SELECT P.mat, P.nom, P.pnom, E.redoublant, E.en_regle, E.sexe "
                                 "FROM personne P INNER JOIN eleve E ON E.mat = P.mat "
                                 "WHERE E.idclasse = :classe AND E.exclu = :exclu");
    if (enRegleSeulement)
        sql += QStringLiteral(" AND E.en_regle = '1'");
    if (!nom.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND UPPER(TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom)))) LIKE UPPER(:nom)")
               + sqltext::LikeEscape;
        b.insert(QStringLiteral("nom"), sqltext::likeContains(nom.trimmed()));
    }
    QSqlQuery q = dm().execYear(sql + QStringLiteral(" ORDER BY P.nom ASC, P.pnom ASC"), b);
    QList<TEleveTransfert> out;
    while (q.next()) {
        TEleveTransfert e;
        e.matricule = q.value(0).toString();
        e.nom = q.value(1).toString();
        e.prenom = q.value(2).toString();
        e.redoublant = q.value(3).toString() == QLatin1String("1");
        e.enRegle = q.value(4).toString() == QLatin1String("1");
        e.sexe = q.value(5).toString();
        out << e;
    }
    return out;
}

QStringList matieresDeClasse(const QString &codeClasse)
{
    QSqlQuery q = dm().execYear(QStringLiteral("SELECT matiere FROM classe_matiere WHERE classe = :classe ORDER BY matiere"),
                                {{QStringLiteral("classe"), codeClasse}});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString nombreIncorrectText(int taille)
{
    return QStringLiteral("Le nombre d'élèves à sélectionner est incorrecte.\r\nIl doit être compris entre 1 et ")
           + QString::number(taille);
}

QList<int> tirageAuHasard(const QString &texte, int taille, QRandomGenerator &generateur)
{
    bool ok = false;
    const int n = texte.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > taille)
        throw TRefusal(nombreIncorrectText(taille), TRefusal::Kind::Warning);
    // A partial Fisher-Yates shuffle: every subset of n entries is equally likely.
    QList<int> indexes(taille);
    for (int i = 0; i < taille; ++i)
        indexes[i] = i;
    for (int i = 0; i < n; ++i) {
        const int j = i + int(generateur.bounded(quint32(taille - i)));
        std::swap(indexes[i], indexes[j]);
    }
    QList<int> out = indexes.mid(0, n);
    std::sort(out.begin(), out.end());
    return out;
}

QString TResultat::rapport() const
{
    QString t = QStringLiteral("Nombre d'élèves à transférer : ") + QString::number(demandes) + QStringLiteral("\r\n")
                + QStringLiteral("Nombre d'élèves transférés : ") + QString::number(transferes.size())
                + QStringLiteral("\r\n") + QStringLiteral("Nombre d'élèves non transférés : ")
                + QString::number(refuses.size() + partis.size()) + QStringLiteral("\r\n");
    for (const auto &r : refuses)
        t += QStringLiteral("  +++ ") + r.first + QStringLiteral(" --- ") + r.second + QStringLiteral("\r\n");
    if (!refuses.isEmpty())
        t += QStringLiteral("  ---> Veuillez annuler tous les versements efectués par ces élèves avant de les transférer");
    if (partis.isEmpty())
        return t;
    // Cancelling payments would not help those: they are no longer there.
    if (!refuses.isEmpty())
        t += QStringLiteral("\r\n");
    for (const auto &r : partis)
        t += QStringLiteral("  +++ ") + r.first + QStringLiteral(" --- ") + r.second + QStringLiteral("\r\n");
    return t + QStringLiteral("  ---> Ces élèves ne sont plus dans la classe de ") + classeDepart
           + QStringLiteral(" : ils ont été changés de classe ou supprimés entre-temps sur un autre poste.");
}

namespace {

// Takes both classes (every transfer takes them in the order of their codes,
// so two transfers between the same classes wait for each other instead of
// meeting crosswise) and says whether their levels differ.
bool verrouillerClasses(const QString &depart, const QString &arrivee)
{
    QHash<QString, QString> niveaux;
    for (const QString &code : depart < arrivee ? QStringList{depart, arrivee} : QStringList{arrivee, depart})
        niveaux.insert(code, niveauDe(code));
    return niveaux.value(depart) != niveaux.value(arrivee);
}

TResultat transfererUneFois(const QStringList &demandes, const QString &classeDepart, const QString &classeArrivee)
{
    TResultat result;
    result.demandes = int(demandes.size());
    result.classeDepart = classeDepart;
    // Reads see what other desks committed while this one waited on a lock.
    standing::lecturesValidees();
    TTransactionGuard guard;
    const bool changeNiveau = verrouillerClasses(classeDepart, classeArrivee);
    // Students first (the order payments take them in), then their receipts:
    // a payment committed meanwhile is seen, one still to come waits for us.
    standing::verrouillerEleves(demandes);
    // Locking reads: the class each student is in now, and the valid receipts
    // as committed now (none can be added or cancelled until we end).
    QSet<QString> payeurs;
    if (changeNiveau) {
        QVariantMap rb;
        QSqlQuery r = dm().execYear(QStringLiteral("SELECT mat_eleve FROM recu WHERE etat = 'V' AND mat_eleve IN (")
                                        + sqlbind::inList(QStringLiteral("e"), demandes, rb)
                                        + QStringLiteral(") FOR UPDATE"),
                                    rb);
        while (r.next())
            payeurs.insert(r.value(0).toString());
    }
    QVariantMap b;
    QSqlQuery q = dm().execYear(QStringLiteral("SELECT mat, idclasse FROM eleve WHERE mat IN (")
                                    + sqlbind::inList(QStringLiteral("e"), demandes, b) + QStringLiteral(") FOR UPDATE"),
                                b);
    // Students another desk moved (or deleted) since the list was shown.
    QSet<QString> presents;
    while (q.next())
        if (q.value(1).toString() == classeDepart)
            presents.insert(q.value(0).toString());
    QHash<QString, QString> noms;
    QVariantMap nb;
    QSqlQuery n = dm().execYear(QStringLiteral("SELECT mat, nom, pnom FROM personne WHERE mat IN (")
                                    + sqlbind::inList(QStringLiteral("e"), demandes, nb) + QLatin1Char(')'),
                                nb);
    while (n.next())
        noms.insert(n.value(0).toString(), nomComplet(n.value(1).toString(), n.value(2).toString()));
    QStringList eleves;
    for (const QString &m : demandes) {
        if (!presents.contains(m))
            result.partis.append({m, noms.value(m)});
        else if (payeurs.contains(m))
            result.refuses.append({m, noms.value(m)});
        else
            eleves << m;
    }
    if (eleves.isEmpty()) {
        if (result.partis.isEmpty())
            throw TRefusal(QStringLiteral("Veuillez annuler tous les versements effectués par ces élèves avant de les "
                                          "transférer"),
                           TRefusal::Kind::Warning);
        throw TRefusal(result.rapport(), TRefusal::Kind::Warning);
    }

    QVariantMap ub{{QStringLiteral("arrivee"), classeArrivee}};
    dm().execYear(QStringLiteral("UPDATE eleve SET idclasse = :arrivee WHERE mat IN (")
                      + sqlbind::inList(QStringLiteral("e"), eleves, ub) + QLatin1Char(')'),
                  ub);
    deplacerNotes(eleves, classeDepart, classeArrivee);
    QStringList acceptes, refusesFrais;
    transferFeesOnClassChange(eleves, classeDepart, classeArrivee, acceptes, refusesFrais);
    if (!refusesFrais.isEmpty())
        throw TAppException(QStringLiteral("Les frais de l'élève ") + refusesFrais.first()
                            + QStringLiteral(" n'ont pas pu être transférés."));
    effectif::recount({classeDepart, classeArrivee});
    UpdateJournal(session().Login,
                  QStringLiteral("Transfert des élèves ") + listeJournal(eleves) + QStringLiteral(" de la classe de ")
                      + classeDepart + QStringLiteral(" vers la classe de ") + classeArrivee,
                  journal::DomaineEleves, journal::OperationModification);
    guard.commit();
    result.transferes = eleves;
    return result;
}

} // namespace

TResultat transfererEleves(const QStringList &matricules, const QString &classeDepart, const QString &classeArrivee)
{
    requireWriteRight(QStringLiteral("ELEVE_TRANSFERT"));
    QStringList demandes;
    for (const QString &m : matricules)
        if (!m.trimmed().isEmpty() && !demandes.contains(m.trimmed()))
            demandes << m.trimmed();
    if (demandes.isEmpty())
        throw TRefusal(QStringLiteral("Vous devez sélectionner au moins un élève."));
    if (classeArrivee.trimmed().isEmpty())
        throw TRefusal(QStringLiteral("Vous devez sélectionner la classe de destination."));
    if (classeDepart == classeArrivee)
        throw TRefusal(QStringLiteral("Vous devez sélectionner des classes différentes."));
    // A transfer ended by the server for a conflict with another desk is
    // taken again from the start, as payments are.
    return retryOnDeadlock([&] { return transfererUneFois(demandes, classeDepart, classeArrivee); });
}

} // namespace transfert

/*
 * Lists the receipts of the year's database under a screen filter, totals their payment lines, and
 * cancels a receipt or changes its bank reference. conditions() turns one filter into receipt
 * clauses, line clauses and their binds. requeteListe and requeteTotal both build on it, so the
 * list and its total see the same receipts; charger and total run them. verifierAnnulable is a
 * check made before any lock. annulerVersement repeats that check inside a transaction, after
 * taking the cancel-pair lock and the student's locks, then marks the receipt 'A', lowers the
 * student's paid amount, refreshes the standing and journals the change. modifierReferenceBanque
 * locks the receipt before reading its old reference for the journal.
 */
#include "payments/ListeVersement.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Formats.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/SqlText.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"
#include "core/UnitParametre.h"
#include "fees/Standing.h"
#include "fees/UniteCFrais.h"
#include "fees/UniteCTranche.h"
#include "payments/UnitRecu.h"
#include "security/DoubleAuthRules.h"
#include "security/UnitDroits.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTime>

namespace listeversement {

namespace {

TALDataModule &dm() { return dataModule(); }

// Gives a trailing space when pnom is null. That is why charger and recuInfo trim the name and the
// Nom criterion compares TRIM of it.
const QString kNomComplet = QStringLiteral("CONCAT(P.nom, ' ', IFNULL(P.pnom, ''))");
// Receipt numbers compare by their counter ("100000/24" comes after "99999/24").
const QString kCompteur = QStringLiteral("CAST(SUBSTRING_INDEX(R.numero, '/', 1) AS UNSIGNED)");

// The conditions of a filter, split between those on the receipt (and its
// student) and those on its payment lines. The list keeps a receipt when one
// of its lines meets the line conditions; the total sums those lines.
struct TConditions {
    // Clauses on R, E and P. Each starts with " AND ", so it can be appended after "WHERE 1 = 1".
    QString recu;
    // Clauses on the instalment T reached through a payment line. They need kJointuresLignes.
    QString lignes;
    // Values for the placeholders of both strings. Every query built from a TConditions binds all
    // of them.
    QVariantMap binds;
};

// Any state other than Valides or Annules adds no clause, so receipts of both states are kept. The
// Nom search upper-cases both the trimmed full name and the text, so it ignores case. The other
// criteria match the column as stored, inside a LIKE using sqltext's escape clause. The period
// includes both ends through BETWEEN. An instalment is only filtered when a fee is also chosen:
// idTranche alone is ignored.
TConditions conditions(const TFiltre &f)
{
    TConditions c;
    if (!f.codeClasse.isEmpty()) {
        c.recu += QStringLiteral(" AND E.idclasse = :classe");
        c.binds.insert(QStringLiteral("classe"), f.codeClasse);
    }
    if (f.etat == EtatFiltre::Valides)
        c.recu += QStringLiteral(" AND R.etat = 'V'");
    else if (f.etat == EtatFiltre::Annules)
        c.recu += QStringLiteral(" AND R.etat = 'A'");
    const QString texte = f.texte.trimmed();
    if (!texte.isEmpty()) {
        QString colonne;
        switch (f.critere) {
        case Critere::Nom: colonne = QStringLiteral("UPPER(TRIM(") + kNomComplet + QStringLiteral("))"); break;
        case Critere::Matricule: colonne = QStringLiteral("E.mat"); break;
        case Critere::NumeroRecu: colonne = QStringLiteral("R.numero"); break;
        case Critere::ReferenceBanque: colonne = QStringLiteral("R.numero_quitancier"); break;
        }
        c.recu += QStringLiteral(" AND ") + colonne + QStringLiteral(" LIKE :recherche") + sqltext::LikeEscape;
        c.binds.insert(QStringLiteral("recherche"),
                       sqltext::likeContains(f.critere == Critere::Nom ? texte.toUpper() : texte));
    }
    if (f.periode) {
        c.recu += QStringLiteral(" AND R.date BETWEEN :debut AND :fin");
        c.binds.insert(QStringLiteral("debut"), fmt::sqlDate(f.debut));
        c.binds.insert(QStringLiteral("fin"), fmt::sqlDate(f.fin));
    }
    if (f.idFrais > 0) {
        c.lignes += QStringLiteral(" AND T.id_frais = :frais");
        c.binds.insert(QStringLiteral("frais"), f.idFrais);
        if (f.idTranche > 0) {
            c.lignes += QStringLiteral(" AND T.id = :tranche");
            c.binds.insert(QStringLiteral("tranche"), f.idTranche);
        }
    }
    return c;
}

// Links a payment line V to the student's instalment row and to the instalment, whose id and
// id_frais the line clauses test.
const QString kJointuresLignes = QStringLiteral(" INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve"
                                                " INNER JOIN tranche T ON T.id = TE.id_tranche");

// Only the first key follows the chosen direction; the tie-breakers are always ascending. Any
// column without a case of its own sorts by amount.
QString ordre(const TFiltre &f)
{
    const QString d = f.descendant ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    switch (f.tri) {
    case ColDate:
        return QStringLiteral(" ORDER BY R.date") + d + QStringLiteral(", R.heure ASC, nomp ASC, E.mat ASC, ") + kCompteur
               + QStringLiteral(" ASC");
    case ColHeure:
        return QStringLiteral(" ORDER BY R.heure") + d + QStringLiteral(", R.date ASC, nomp ASC, E.mat ASC, ") + kCompteur
               + QStringLiteral(" ASC");
    case ColMatricule:
        return QStringLiteral(" ORDER BY E.mat") + d + QStringLiteral(", nomp ASC, ") + kCompteur + QStringLiteral(" ASC");
    case ColNom:
        return QStringLiteral(" ORDER BY nomp") + d + QStringLiteral(", E.mat ASC, ") + kCompteur + QStringLiteral(" ASC");
    // Receipts with the same counter, such as "5/23" and "5/24", are then ordered by the full
    // number in the same direction.
    case ColNumero:
        return QStringLiteral(" ORDER BY ") + kCompteur + d + QStringLiteral(", R.numero") + d
               + QStringLiteral(", nomp ASC, E.mat ASC");
    default:
        return QStringLiteral(" ORDER BY R.montant_du_versement") + d + QStringLiteral(", P.nom ASC, E.mat ASC, ")
               + kCompteur + QStringLiteral(" ASC");
    }
}

// The time may come back as a QTime or as text. Text keeps its first five characters, so
// "08:15:30" shows as "08:15".
QString heureTexte(const QVariant &v)
{
    const QTime t = v.toTime();
    return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : v.toString().left(5);
}

} // namespace

// The direction flips on every call, even when the column changes. A descending sort followed by a
// click on another column therefore gives an ascending sort.
void trierPar(TFiltre &f, Colonne colonne)
{
    f.tri = colonne;
    f.descendant = !f.descendant;
}

// One row per receipt. The line clauses sit inside EXISTS, so a receipt with several matching
// lines still appears once. The LEFT JOIN keeps receipts with no bank. charger reads the columns
// by position, so their order here must not change.
TRequete requeteListe(const TFiltre &f)
{
    const TConditions c = conditions(f);
    TRequete r;
    r.binds = c.binds;
    r.sql = QStringLiteral("SELECT R.date, R.heure, R.numero, R.montant_du_versement, R.login_utilisateur, R.etat, "
                           "R.reduction, E.mat, ")
            + kNomComplet
            + QStringLiteral(" AS nomp, E.idclasse, B.nom AS nom_banque, R.numero_quitancier "
                             "FROM recu R INNER JOIN eleve E ON E.mat = R.mat_eleve "
                             "INNER JOIN personne P ON P.mat = E.mat "
                             "LEFT JOIN banque B ON B.id = R.id_banque WHERE 1 = 1")
            + c.recu;
    if (!c.lignes.isEmpty())
        r.sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM versement V") + kJointuresLignes
                 + QStringLiteral(" WHERE V.numero_recu = R.numero") + c.lignes + QStringLiteral(")");
    r.sql += ordre(f);
    return r;
}

// Sums payment lines, not receipt amounts. With a fee chosen, only the lines paid to that fee (or
// instalment) count, so the total can be lower than the sum of the listed receipts. The instalment
// joins are added only when line clauses need them. COALESCE makes an empty selection total 0.
TRequete requeteTotal(const TFiltre &f)
{
    const TConditions c = conditions(f);
    TRequete r;
    r.binds = c.binds;
    r.sql = QStringLiteral("SELECT COALESCE(SUM(V.montant), 0) AS totalVersement FROM versement V")
            + (c.lignes.isEmpty() ? QString() : kJointuresLignes)
            + QStringLiteral(" INNER JOIN recu R ON R.numero = V.numero_recu "
                             "INNER JOIN eleve E ON E.mat = R.mat_eleve "
                             "INNER JOIN personne P ON P.mat = E.mat WHERE 1 = 1")
            + c.recu + c.lignes;
    return r;
}

// Column 6 is skipped. The indexes follow the SELECT of requeteListe.
QList<TLigne> charger(const TFiltre &f)
{
    const TRequete r = requeteListe(f);
    QSqlQuery q = dm().execYear(r.sql, r.binds);
    QList<TLigne> out;
    while (q.next()) {
        TLigne l;
        l.date = q.value(0).toDate();
        l.heure = heureTexte(q.value(1));
        l.numero = q.value(2).toString();
        l.montant = q.value(3).toDouble();
        l.login = q.value(4).toString();
        l.etat = q.value(5).toString();
        l.matricule = q.value(7).toString();
        l.nom = q.value(8).toString().trimmed();
        l.codeClasse = q.value(9).toString();
        l.banque = q.value(10).toString();
        l.referenceBanque = q.value(11).toString();
        out << l;
    }
    return out;
}

double total(const TFiltre &f)
{
    const TRequete r = requeteTotal(f);
    // Rounded with money::round, so the displayed total does not carry floating-point residue from
    // SUM.
    return money::round(dm().scalarYear(r.sql, r.binds).toDouble());
}

// Fees with at least one valid ('V') link to a level: any level when the class code is empty, else
// the level of that class. EXISTS keeps a fee linked to several levels to a single row.
QList<TCFrais> fraisAttaches(const QString &codeClasse)
{
    QString sql = QStringLiteral("SELECT F.id, F.priorite, F.montant, F.libelle FROM frais F WHERE EXISTS "
                                 "(SELECT 1 FROM frais_niveau FN");
    QVariantMap binds;
    if (codeClasse.isEmpty()) {
        sql += QStringLiteral(" WHERE FN.id_frais = F.id AND FN.etat = 'V')");
    } else {
        sql += QStringLiteral(" INNER JOIN classe C ON C.niv = FN.code_niveau "
                              "WHERE FN.id_frais = F.id AND FN.etat = 'V' AND C.code = :classe)");
        binds.insert(QStringLiteral("classe"), codeClasse);
    }
    sql += QStringLiteral(" ORDER BY F.libelle ASC");
    QSqlQuery q = dm().execYear(sql, binds);
    QList<TCFrais> out;
    while (q.next())
        out.append(TCFrais(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), q.value(3).toString()));
    return out;
}

QList<TCTranche> tranchesDuFrais(int idFrais)
{
    // An id of 0 or less gives an empty list without querying.
    return idFrais > 0 ? TCTranche::FindByFrais(idFrais) : QList<TCTranche>();
}

// ---------------------------------------------------------------- cancellation

namespace {

const QString kPasLeDernier = QStringLiteral("Veuillez annulez les versements effectués avant celui sélectionné.");
const QString kInvalide = QStringLiteral("Numéro de reçu invalide.");

const QString kRecuInfo = QStringLiteral(
    "SELECT R.numero, R.mat_eleve, ") + kNomComplet + QStringLiteral(" AS nomp, E.idclasse, C.lib, "
    "R.montant_du_versement, R.etat, R.numero_quitancier, R.id_banque, B.nom "
    "FROM recu R INNER JOIN eleve E ON E.mat = R.mat_eleve INNER JOIN personne P ON P.mat = E.mat "
    "LEFT JOIN classe C ON C.code = E.idclasse LEFT JOIN banque B ON B.id = R.id_banque "
    "WHERE R.numero = :numero");

// Reads the columns of kRecuInfo by position. Class and bank come through LEFT JOINs, so a receipt
// without them gives empty labels and an idBanque of 0.
TRecuInfo recuInfo(QSqlQuery &q)
{
    TRecuInfo i;
    i.numero = q.value(0).toString();
    i.matricule = q.value(1).toString();
    i.nom = q.value(2).toString().trimmed();
    i.codeClasse = q.value(3).toString();
    i.libClasse = q.value(4).toString();
    i.montant = q.value(5).toDouble();
    i.etat = q.value(6).toString();
    i.referenceBanque = q.value(7).toString();
    i.idBanque = q.value(8).toInt();
    i.banque = q.value(9).toString();
    return i;
}

// Newest first; same minute: the higher receipt number is the later one.
QString derniersRecusSql(bool verrou)
{
    // With verrou, FOR UPDATE locks every valid receipt of the student that the query reads. The
    // caller takes only the first row, the latest.
    return QStringLiteral("SELECT R.numero FROM recu R WHERE R.etat = 'V' AND R.mat_eleve = :mat "
                          "ORDER BY R.date DESC, R.heure DESC, ")
           + kCompteur + QStringLiteral(" DESC, R.numero DESC") + (verrou ? QStringLiteral(" FOR UPDATE") : QString());
}

} // namespace

// An unknown number throws TAppException with kInvalide rather than returning an empty TRecuInfo.
TRecuInfo lireRecu(const QString &numero)
{
    QSqlQuery q = dm().execYear(kRecuInfo, {{QStringLiteral("numero"), numero}});
    if (!q.next())
        throw TAppException(kInvalide);
    return recuInfo(q);
}

QString dernierRecuValide(const QString &matricule)
{
    return dm().scalarYear(derniersRecusSql(false), {{QStringLiteral("mat"), matricule}}).toString();
}

// Refuses a cancelled receipt with the same message as a valid one that is not the student's
// latest. This check holds no lock, so annulerVersement repeats it.
void verifierAnnulable(const QString &numero)
{
    const TRecuInfo r = lireRecu(numero);
    if (r.etat != QLatin1String("V") || dernierRecuValide(r.matricule) != r.numero)
        throw TRefusal(kPasLeDernier, TRefusal::Kind::Error);
}

// The parameter is text. Only "1", after trimming, switches it on; a missing value reads as "0".
bool doubleAuthentificationRequise()
{
    return TParametre::GetParamValueText(session().Annee, QString::fromLatin1(ParamCancelDoubleAuth), QStringLiteral("0"))
               .trimmed()
           == QLatin1String("1");
}

// Refusals are checked in this order: write right, active year, known receipt, double
// authentication, latest valid receipt, then state still 'V'. Any throw after the guard is created
// happens before guard.commit().
TRecuInfo annulerVersement(const QString &numero, const QString &motDePasse1, const QString &motDePasse2)
{
    requireWriteRight(droit::VersementAnnule);
    if (!session().AnneeActive)
        throw TRefusal(QStringLiteral("Seuls les versements de l'année scolaire active peuvent être annulés."),
                       TRefusal::Kind::Error);
    // A receipt never changes student: read before the transaction, so no
    // read inside it comes before the locks.
    const QString matricule =
        dm().scalarYear(QStringLiteral("SELECT mat_eleve FROM recu WHERE numero = :numero"), {{QStringLiteral("numero"), numero}})
            .toString();
    if (matricule.isEmpty())
        throw TAppException(kInvalide);
    // Committed reads: the standing recomputed below counts what another desk
    // committed while this one waited on the student's lock.
    standing::lecturesValidees();
    TTransactionGuard guard;
    // The passwords are checked here, whoever the caller is, against the
    // switch and the designated users as they stand under their lock: a
    // change of who may cancel either ends before or waits for this one.
    const doubleauth::TCancelPair pair = doubleauth::lockCancelPair();
    if (pair.active && !doubleauth::pairAgrees(pair, TDoubleAuthPasswords{motDePasse1, motDePasse2}))
        throw TRefusal(QStringLiteral("Impossible d'annuler ce versement.\r\nLa double authentification activée a échoué."),
                       TRefusal::Kind::Error);
    // The student's row, then his instalment rows, then his receipts: the
    // order of payments, so desks serving him take turns.
    standing::verrouillerEleves({matricule});
    // Re-read under lock. A receipt another desk issued for the student in the meantime makes this
    // one no longer the latest, and the call is refused.
    const QString dernier = dm().scalarYear(derniersRecusSql(true), {{QStringLiteral("mat"), matricule}}).toString();
    if (dernier != numero)
        throw TRefusal(kPasLeDernier, TRefusal::Kind::Error);
    // The receipt itself is locked with the student's valid receipts above.
    QSqlQuery q = dm().execYear(kRecuInfo, {{QStringLiteral("numero"), numero}});
    if (!q.next())
        throw TAppException(kInvalide);
    const TRecuInfo r = recuInfo(q);

    // The etat = 'V' condition means a cancellation committed elsewhere leaves zero rows changed,
    // which is refused here instead of lowering the paid amount twice.
    QSqlQuery u = dm().execYear(QStringLiteral("UPDATE recu SET etat = 'A' WHERE numero = :numero AND etat = 'V'"),
                                {{QStringLiteral("numero"), numero}});
    if (u.numRowsAffected() != 1)
        throw TRefusal(kPasLeDernier, TRefusal::Kind::Error);
    // Subtracts the same rounded amount that the receipt added. For example, a 25000 receipt
    // lowers montant_verse by 25000.
    dm().execYear(QStringLiteral("UPDATE eleve SET montant_verse = montant_verse - :montant WHERE mat = :mat"),
                  {{QStringLiteral("montant"), money::round(r.montant)}, {QStringLiteral("mat"), matricule}});
    standing::refresh(matricule);
    UpdateJournal(session().Login,
                  QStringLiteral("Annulation du versement N° : ") + numero + QStringLiteral(" de l'élève [") + matricule
                      + QStringLiteral("->") + r.nom + QStringLiteral("] -- Montant  ") + montantTexte(r.montant),
                  journal::DomaineVersements, journal::OperationModification);
    guard.commit();
    // Returns the receipt as read, with its state set to 'A', so the caller can show the result
    // without reading it again.
    TRecuInfo fait = r;
    fait.etat = QStringLiteral("A");
    return fait;
}

int nombreBanques() { return dm().scalarYear(QStringLiteral("SELECT COUNT(*) FROM banque")).toInt(); }

bool plusieursBanques()
{
    // The same rule as the double-authentication switch: only "1", after trimming, turns on the
    // multi-bank mode.
    return TParametre::GetParamValueText(session().Annee, ParamMultipleBank, QStringLiteral("0")).trimmed()
           == QLatin1String("1");
}

// The reference is trimmed and must be all digits, so " 00123 " is stored as "00123", keeping its
// leading zeros. Both reference checks happen before the transaction starts.
void modifierReferenceBanque(const QString &numero, const QString &reference, int idBanque)
{
    requireWriteRight(droit::VersementAjout);
    const QString ref = reference.trimmed();
    if (ref.isEmpty())
        throw TRefusal(QStringLiteral("Veuillez saisir le numéro de quitancier."), TRefusal::Kind::Warning);
    static const QRegularExpression chiffres(QStringLiteral("^[0-9]+$"));
    if (!chiffres.match(ref).hasMatch())
        throw TRefusal(QStringLiteral("Le numéro de quitancier ne doit contenir que des chiffres."),
                       TRefusal::Kind::Warning);
    TTransactionGuard guard;
    // The old reference is journaled: read it under the receipt's lock.
    dm().execYear(QStringLiteral("SELECT numero FROM recu WHERE numero = :numero FOR UPDATE"),
                  {{QStringLiteral("numero"), numero}});
    // An unknown receipt is refused here, after the lock statement has matched no row.
    QSqlQuery q = dm().execYear(kRecuInfo, {{QStringLiteral("numero"), numero}});
    if (!q.next())
        throw TAppException(kInvalide);
    const TRecuInfo r = recuInfo(q);
    // An id of 0 or less is refused without a query. Any other id must exist in banque.
    if (idBanque <= 0
        || !dm().scalarYear(QStringLiteral("SELECT id FROM banque WHERE id = :id"), {{QStringLiteral("id"), idBanque}})
                .isValid())
        throw TRefusal(QStringLiteral("Veuillez sélectionner une banque."), TRefusal::Kind::Warning);
    updateReferenceBanqueInRecu(numero, ref, idBanque);
    UpdateJournal(session().Login,
                  QStringLiteral("Modification du numéro de quitancier du recu de versement N° : ") + numero
                      + QStringLiteral(", Ancien N° de quitancier : ") + r.referenceBanque
                      + QStringLiteral(", Nouveau N° de quitancier : ") + ref + QStringLiteral(" de l'élève [")
                      + r.matricule + QStringLiteral("->") + r.nom + QStringLiteral("] -- Montant  ")
                      + montantTexte(r.montant),
                  journal::DomaineVersements, journal::OperationModification);
    guard.commit();
}

} // namespace listeversement

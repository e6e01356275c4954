/*
 * Reads a student's or a group's balance on the fees the user may collect, and checks a payment
 * before it is recorded. Fee helpers return amounts as doubles. Every subtraction or sum turns
 * them into whole centimes with money::toCentimes and back with fromCentimes, so totals are exact
 * to the centime. School parameters read through parametre turn on reductions after payment and
 * multiple banks when they equal "1". The verifier functions throw TRefusal at the first rule that
 * fails: warnings for amount problems, errors through erreur for a missing bank, reference or fee,
 * and a warning for the group bank check.
 */
#include "payments/SituationVersement.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/UnitParametre.h"
#include "fees/FraisParEleve.h"
#include "fees/UniteCFrais.h"
#include "payments/UnitRecu.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>

namespace {

QString parametre(const QString &nom)
{
    // The value is trimmed, so a parameter stored with surrounding spaces still matches the "1"
    // comparisons below.
    return TParametre::GetParamValueText(session().Annee, nom, QStringLiteral("0")).trimmed();
}

// Builds a refusal of Kind::Error, as opposed to TRefusal::warning used for the amount checks.
TRefusal erreur(const QString &texte) { return TRefusal(texte, TRefusal::Kind::Error); }

// A - B - C in centimes, as the screens show it.
double reste(double aVerser, double dejaVerse, double reduction)
{
    // Each term is rounded to centimes before subtracting, so no float error is left over.
    // Example: 150000.50 - 50000.25 - 10000 becomes 15000050 - 5000025 - 1000000 = 9000025
    // centimes, returned as 90000.25.
    return money::fromCentimes(money::toCentimes(aVerser) - money::toCentimes(dejaVerse)
                               - money::toCentimes(reduction));
}

} // namespace

QString TSituationEleve::eleveTexte() const
{
    return matricule + QStringLiteral(" -- ") + nom + QStringLiteral(" ") + prenom;
}

QString TSituationEleve::classeTexte() const { return codeClasse + QStringLiteral(" -- ") + libClasse; }

TSituationEleve situationVersementEleve(const QString &matricule, const QString &login)
{
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT E.mat, P.nom, P.pnom, E.idclasse, C.lib, C.niv "
                                                       "FROM eleve E INNER JOIN personne P ON P.mat = E.mat "
                                                       "LEFT JOIN classe C ON C.code = E.idclasse WHERE E.mat = :mat"),
                                        {{QStringLiteral("mat"), matricule}});
    // The query returns one row per matricule; no row means an unknown student, reported as
    // TAppException rather than a refusal.
    if (!q.next())
        throw TAppException(QStringLiteral("Elève introuvable : ") + matricule);
    TSituationEleve s;
    s.matricule = q.value(0).toString();
    s.nom = q.value(1).toString();
    s.prenom = q.value(2).toString();
    s.codeClasse = q.value(3).toString();
    s.libClasse = q.value(4).toString();
    s.niveau = q.value(5).toString();
    // With no collectable fee the student is returned with only identity fields filled, and all
    // four amounts left at 0.
    s.idsFrais = getFraisAPayerEleve(matricule, login);
    if (s.idsFrais.isEmpty())
        return s;
    // The amount due is looked up by the class level, while the reduction and the paid amount are
    // looked up by student; all three are limited to the same fee ids.
    s.aVerser = getTotalAVerser(s.niveau, s.idsFrais);
    s.reduction = getTotalReduction(matricule, s.idsFrais);
    s.dejaVerse = getTotalDejaVerse(matricule, s.idsFrais);
    s.reste = reste(s.aVerser, s.dejaVerse, s.reduction);
    return s;
}

QList<TFraisAPayer> fraisRestantsAPayer(const QString &matricule, const QString &login)
{
    QList<TCFrais> frais = TCFrais::GetFraisToPay(login, matricule);
    // A stable sort keeps GetFraisToPay's order for fees with equal priority and labels that
    // compare equal in the current locale.
    std::stable_sort(frais.begin(), frais.end(), [](const TCFrais &a, const TCFrais &b) {
        if (a.GetPriorite() != b.GetPriorite())
            return a.GetPriorite() < b.GetPriorite();
        return QString::localeAwareCompare(a.GetLibelle(), b.GetLibelle()) < 0;
    });
    QList<TFraisAPayer> out;
    for (const TCFrais &f : frais) {
        // A fee is kept only if an active ('V') frais_niveau row ties it to the level of the
        // student's class; otherwise it is skipped, and its id becomes idFraisNiveau.
        QSqlQuery q = dataModule().execYear(
            QStringLiteral("SELECT FN.id FROM frais_niveau FN INNER JOIN eleve E ON E.mat = :mat "
                           "INNER JOIN classe C ON C.code = E.idclasse "
                           "WHERE FN.id_frais = :frais AND FN.code_niveau = C.niv AND FN.etat = 'V'"),
            {{QStringLiteral("mat"), matricule}, {QStringLiteral("frais"), f.GetId()}});
        if (!q.next())
            continue;
        const int idFraisNiveau = q.value(0).toInt();
        // du sums the student's active instalment rows for every instalment of this fee; 0 when he
        // has none.
        const double du = dataModule()
                              .scalarYear(QStringLiteral("SELECT COALESCE(SUM(TE.montant), 0) FROM tranche_eleve TE "
                                                         "INNER JOIN tranche T ON T.id = TE.id_tranche "
                                                         "WHERE TE.mat_eleve = :mat AND TE.etat = 'V' "
                                                         "AND T.id_frais = :frais"),
                                          {{QStringLiteral("mat"), matricule}, {QStringLiteral("frais"), f.GetId()}})
                              .toDouble();
        // The fee stays only when du is strictly above what valid receipts paid on it. Example: du
        // 30000 with 30000 already paid drops the fee. Reductions are not subtracted here.
        if (!money::greater(du, getTotalDejaVerseFrais(matricule, f.GetId())))
            continue;
        out << TFraisAPayer{f.GetId(), idFraisNiveau, f.GetLibelle()};
    }
    return out;
}

TSituationFrais situationFrais(const QString &matricule, int idFrais)
{
    TSituationFrais s;
    // montantFrais is the fee's own amount, not the sum of the student's instalment rows used in
    // fraisRestantsAPayer.
    const std::optional<TCFrais> f = TCFrais::FindById(idFrais);
    if (!f)
        throw TAppException(QStringLiteral("Frais introuvable pour cet élève."));
    s.montantFrais = f->GetMontant();
    s.dejaVerse = getTotalDejaVerseFrais(matricule, idFrais);
    s.reduction = getReductionForFee(matricule, idFrais).montant;
    s.reste = reste(s.montantFrais, s.dejaVerse, s.reduction);
    return s;
}

bool reductionApresVersementAutorisee()
{
    // Only the exact text "1" enables it; a missing parameter reads through the "0" fallback and
    // disables it.
    return parametre(QStringLiteral("TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT"))
           == QLatin1String("1");
}

bool reductionOfferte(double dejaVerse)
{
    // Three conditions must all hold: the archive is editable, the user holds
    // REDUCTION_FRAIS_PAR_ELEVE, and either nothing has been paid or the school allows reductions
    // after a payment. Example: with 5000 already paid and the parameter at "0", the box is not
    // offered.
    return session().CanEditArchive && session().hasRight(QStringLiteral("REDUCTION_FRAIS_PAR_ELEVE"))
           && (money::isZero(dejaVerse) || reductionApresVersementAutorisee());
}

bool premierVersementAConfirmer(double dejaVerse)
{
    // Asked only for a first payment, and only when that payment will close reductions; with the
    // parameter at "1" no confirmation is ever asked.
    return money::isZero(dejaVerse) && !reductionApresVersementAutorisee();
}

bool banquesMultiples() { return parametre(QStringLiteral("TUITIONIX_SCHOOL_FEES_PAYED_IN_MULTIPLE_BANK")) == QLatin1String("1"); }

TBanqueVersement TChoixBanque::versement() const
{
    TBanqueVersement b;
    // Without the bank choice on screen, the result keeps TBanqueVersement's default values; the
    // reference is trimmed, so spaces alone count as empty.
    if (actif) {
        b.idBanque = idBanque;
        b.reference = reference.trimmed();
    }
    return b;
}

void verifierVersementArbitraire(qint64 montant, qint64 reste, const TChoixBanque &banque)
{
    // The order of the checks decides the message shown. Example: amount 0, balance 0, bank 2 with
    // no reference passes the first check and is refused for the reference before the zero check.
    if (montant > reste)
        throw TRefusal::warning(QStringLiteral("Le montant du versement doit être inférieur ou égale au reste à payer."));
    if (banque.actif) {
        if (banque.idBanque <= 0)
            throw erreur(QStringLiteral("Aucune banque configurée."));
        // Bank id 1 is exempt from the reference; any other chosen bank needs one.
        if (banque.idBanque != 1 && banque.reference.trimmed().isEmpty())
            throw erreur(QStringLiteral("Pour un versement effectué dans la banque ") + banque.nomBanque
                         + QStringLiteral(",") + QStringLiteral("\r\n")
                         + QStringLiteral("vous devez saisir le numéro de reférence du reçu fourni par la banque."));
    }
    if (montant <= 0)
        throw TRefusal::warning(QStringLiteral("Operation annullée.\r\nImpossible d'enregistrer un versement nul."));
}

void verifierVersementParFrais(bool fraisChoisi, qint64 montant, qint64 reste, bool fraisConnu)
{
    // The fee choice is checked first. fraisConnu is checked last, so a zero amount on an unknown
    // fee gets the zero warning.
    if (!fraisChoisi)
        throw TRefusal::warning(QStringLiteral("Veuillez sélectionner un frais."));
    if (montant > reste)
        throw TRefusal::warning(QStringLiteral("Le montant du versement doit être inférieur ou égale au reste à payer."));
    if (montant <= 0)
        throw TRefusal::warning(QStringLiteral("Opération annullée.\r\nImpossible d'enregistrer un versement nul."));
    if (!fraisConnu)
        throw erreur(QStringLiteral("Frais introuvable pour cet élève."));
}

void verifierMontantGroupe(qint64 montant, qint64 reste)
{
    if (montant > reste)
        throw TRefusal::warning(QStringLiteral("Le montant du versement doit être inférieur ou égale au reste à payer."));
    // A payment of nothing would still give the first student a receipt.
    if (montant <= 0)
        throw TRefusal::warning(QStringLiteral("Operation annullée.\r\nImpossible d'enregistrer un versement nul."));
}

void verifierBanqueGroupe(const TChoixBanque &banque)
{
    // Unlike verifierVersementArbitraire, bank 1 is not exempt here: any active choice needs both
    // a bank and a reference, and the refusal is a warning.
    if (banque.actif && (banque.idBanque <= 0 || banque.reference.trimmed().isEmpty()))
        throw TRefusal::warning(QStringLiteral("Vous n'avez pas sélectionné une banque ou saisi le numéro de référence "
                                           "du reçu de la banque."));
}

QList<int> TSituationGroupe::idsFrais() const
{
    QList<int> out;
    // The result lists each fee id once, in order of first appearance across the students.
    for (const TEleveGroupe &e : eleves)
        for (int id : e.idsFrais)
            if (!out.contains(id))
                out << id;
    return out;
}

TSituationGroupe situationVersementGroupe(int idGroupe, const QString &login)
{
    TSituationGroupe g;
    g.id = idGroupe;
    const QVariant nom = dataModule().scalarYear(
        QStringLiteral("SELECT nom_groupeeleve FROM groupeeleve WHERE id_groupeeleve = :id"),
        {{QStringLiteral("id"), idGroupe}});
    // An invalid result from scalarYear is taken as no such group.
    if (!nom.isValid())
        throw TAppException(QStringLiteral("Groupe d'élèves introuvable."));
    g.nom = nom.toString();
    // Only students with exclu = '0' count as active, sorted by name, then first name, then
    // matricule.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT E.mat FROM eleve E INNER JOIN personne P ON P.mat = E.mat "
                                                       "WHERE E.id_groupeeleve = :id AND E.exclu = '0' "
                                                       "ORDER BY P.nom ASC, P.pnom ASC, E.mat ASC"),
                                        {{QStringLiteral("id"), idGroupe}});
    while (q.next())
        g.elevesActifs << q.value(0).toString();
    // A group with no active student returns at once with empty eleves and zero amounts, and
    // getSituationGroupe is not called.
    if (g.elevesActifs.isEmpty())
        return g;
    qint64 aVerser = 0, reduction = 0, deja = 0;
    for (const TEleveGroupe &e : getSituationGroupe(idGroupe, login)) {
        // Rows for students who are not active are dropped, so the totals cover active students
        // only.
        if (!g.elevesActifs.contains(e.matricule))
            continue;
        g.eleves << e;
        // The sums are kept in centimes. Example: net amounts 100.10 and 200.20 add up to 10010 +
        // 20020 = 30030 centimes, or 300.30.
        aVerser += money::toCentimes(e.netAPayer);
        reduction += money::toCentimes(e.reduction);
        deja += money::toCentimes(e.dejaVerse);
    }
    g.aVerser = money::fromCentimes(aVerser);
    g.reduction = money::fromCentimes(reduction);
    g.dejaVerse = money::fromCentimes(deja);
    // The balance is computed from the summed centimes, not by adding up each student's own
    // balance.
    g.reste = money::fromCentimes(aVerser - deja - reduction);
    return g;
}

QString titreBilanGroupe(const QString &nomGroupe)
{
    // The date comes from getServerDateTime, not from the workstation clock.
    return QStringLiteral("Bilan des versements du groupe ") + nomGroupe + QStringLiteral(" au ")
           + getServerDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

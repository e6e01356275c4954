/*
 * Loads and updates one student's record across the personne, eleve and photos tables.
 * modifierEleve takes the edited record, reloads the stored one with a row lock inside a
 * transaction, and puts back every field the user's rights do not allow to change. It then
 * validates the result, writes the three tables and journals the change before committing.
 * checkModificationEleve and libelleModificationEleve are the validation and journal-text steps it
 * uses, and chargerFicheEleve gives the screen its starting record.
 */
#include "students/ModifEleve.h"

#include "core/ALDataModuleU.h"
#include "core/Formats.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"
#include "students/EleveRules.h"

#include <QSqlQuery>

namespace {

// With verrou, FOR UPDATE locks the rows read, which only lasts inside the caller's transaction.
// An unknown matricule gives nullopt.
std::optional<TFicheEleve> lire(const QString &matricule, bool verrou)
{
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT E.mat AS mat, P.nom, P.pnom, E.dnais, E.lnais, E.sexe, P.nat, P.tel, "
                       "E.idclasse AS classe, E.tuteur, E.pere, E.redoublant, E.mere, P.adr, PP.photo, "
                       "E.mat_nationnal FROM eleve E INNER JOIN personne P ON P.mat = E.mat "
                       "LEFT JOIN photos PP ON PP.matricule = P.mat WHERE E.mat = :mat") +
            (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
        {{QStringLiteral("mat"), matricule.trimmed()}});
    if (!q.next())
        return std::nullopt;
    TFicheEleve e;
    // Fields are read by position, so this mapping must follow the SELECT order: index 0 is mat
    // and index 15 is mat_nationnal.
    e.matricule = q.value(0).toString();
    e.nom = q.value(1).toString();
    e.prenom = q.value(2).toString();
    e.dateNaissance = q.value(3).toDate();
    e.lieuNaissance = q.value(4).toString();
    e.sexe = q.value(5).toString();
    e.nationalite = q.value(6).toString();
    e.telephone = q.value(7).toString();
    e.classe = q.value(8).toString();
    e.tuteur = q.value(9).toString();
    e.pere = q.value(10).toString();
    // Only "1" means repeating; NULL or any other value reads as false.
    e.redoublant = q.value(11).toString() == QLatin1String("1");
    e.mere = q.value(12).toString();
    e.adresse = q.value(13).toString();
    e.photo = q.value(14).toByteArray();
    e.matriculeNationnal = q.value(15).toString();
    return e;
}

} // namespace

std::optional<TFicheEleve> chargerFicheEleve(const QString &matricule) { return lire(matricule, false); }

// Anything other than "M", including empty, is shown as Féminin.
QString libelleSexe(const QString &sexe)
{
    return sexe == QLatin1String("M") ? QStringLiteral("Masculin") : QStringLiteral("Féminin");
}

QString photoFormatTextModif()
{
    return QStringLiteral("Format de l'image incorrect.\r\nVeuillez entrer une image ayant l'extension .bmp");
}

// Checks run in order (name, then age, then parent telephone, then national matricule), and the
// first failure is returned. The last check is the only one whose third field is false.
std::optional<TEnregRefus> checkModificationEleve(const TFicheEleve &e)
{
    if (e.nom.trimmed().isEmpty())
        return TEnregRefus{QStringLiteral("Opération annulée. Veuillez saisir le nom de l'élève"),
                           TRefusal::Kind::Warning, true};
    QString message;
    // A student brought in without a birth date has no age to check.
    if (e.dateNaissance.isValid() && !checkAgeEleve(e.dateNaissance, message))
        return TEnregRefus{ageRefusalText(message), TRefusal::Kind::Warning, true};
    const QString tel = checkTelephoneParent(session().Annee, e.telephone);
    if (!tel.isEmpty())
        return TEnregRefus{tel, TRefusal::Kind::Warning, true};
    const QString nat = checkMatriculeNationnal(e.matricule, e.matriculeNationnal);
    if (!nat.isEmpty())
        return TEnregRefus{nat, TRefusal::Kind::Warning, false};
    return std::nullopt;
}

// The matricule and class are taken from the old record on both sides because modifierEleve never
// changes them. The new values are trimmed as they will be stored.
QString libelleModificationEleve(const TFicheEleve &a, const TFicheEleve &n)
{
    const QChar sp(QLatin1Char(' '));
    return QStringLiteral("Modification d'un élève: ") + a.matricule + sp + a.nom + sp + a.prenom + sp +
           fmt::shortDate(a.dateNaissance) + sp + a.lieuNaissance + sp + a.classe + QStringLiteral(" - ") +
           QStringLiteral(">>") + QStringLiteral(" - ") + a.matricule + sp + n.nom.trimmed() + sp +
           n.prenom.trimmed() + sp + fmt::shortDate(n.dateNaissance) + sp + n.lieuNaissance.trimmed() + sp +
           a.classe;
}

// The right check happens before the transaction opens. commit is reached only after every write
// and the journal entry, so a throw at any step leaves the transaction uncommitted.
void modifierEleve(const TFicheEleve &saisi, const QByteArray &nouvellePhoto)
{
    requireWriteRight(QStringLiteral("ELEVE_MODIFICATION"));
    TALDataModule &dm = dataModule();
    TTransactionGuard guard(dm);
    // The re-read under lock makes the old values and the existence check reflect the database at
    // write time, not what the screen loaded earlier.
    const std::optional<TFicheEleve> ancien = lire(saisi.matricule, true);
    if (!ancien)
        throw TRefusal(QStringLiteral("L'élève ") + saisi.matricule.trimmed() + QStringLiteral(" n'existe plus."),
                       TRefusal::Kind::Warning);
    // What the user may not change stays as stored, whatever the screen sent.
    TFicheEleve n = saisi;
    n.matricule = ancien->matricule;
    n.classe = ancien->classe;
    if (!session().hasRight(QStringLiteral("ELEVE_MODIFICATION_NOM"))) {
        n.nom = ancien->nom;
        n.prenom = ancien->prenom;
    }
    const bool dateModifiable = session().hasRight(QStringLiteral("ELEVE_MODIFICATION_DATE_NAISSANCE"));
    if (!dateModifiable)
        n.dateNaissance = ancien->dateNaissance;
    const bool photoModifiable = session().hasRight(QStringLiteral("ELEVE_MODIFICATION_PHOTO"));
    // Validation runs on the record after rights were applied, so a name or date the user could
    // not change is checked as stored.
    if (const auto refus = checkModificationEleve(n))
        throw TRefusal(refus->message, refus->kind);
    // Any sex other than "F", including empty, is stored as "M".
    if (n.sexe != QLatin1String("F"))
        n.sexe = QStringLiteral("M");
    const QString libelle = libelleModificationEleve(*ancien, n);
    const QString mat = n.matricule;

    // The address is bound untrimmed, unlike the other personne fields.
    dm.execYear(QStringLiteral("UPDATE personne SET nom = :nom, pnom = :pnom, nat = :nat, tel = :tel, adr = :adr "
                               "WHERE mat = :matricule"),
                {{QStringLiteral("nom"), n.nom.trimmed()},
                 {QStringLiteral("pnom"), n.prenom.trimmed()},
                 {QStringLiteral("nat"), n.nationalite.trimmed()},
                 {QStringLiteral("tel"), n.telephone.trimmed()},
                 {QStringLiteral("adr"), n.adresse},
                 {QStringLiteral("matricule"), mat}});
    // Without the photo right, or with no new image bytes, the photos table is left untouched.
    if (photoModifiable && !nouvellePhoto.isEmpty()) {
        const QVariantMap binds{{QStringLiteral("photo"), nouvellePhoto}, {QStringLiteral("matricule"), mat}};
        // A student brought in without a photo row gets one rather than losing the picture.
        if (dm.scalarYear(QStringLiteral("SELECT matricule FROM photos WHERE matricule = :matricule FOR UPDATE"),
                          {{QStringLiteral("matricule"), mat}})
                .isValid())
            dm.execYear(QStringLiteral("UPDATE photos SET photo = :photo WHERE matricule = :matricule"), binds);
        else
            dm.execYear(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES (:matricule, :photo)"), binds);
    }
    QVariantMap binds{{QStringLiteral("pere"), n.pere.trimmed()},
                      {QStringLiteral("mere"), n.mere.trimmed()},
                      {QStringLiteral("tuteur"), n.tuteur.trimmed()},
                      {QStringLiteral("mat_nationnal"), n.matriculeNationnal.trimmed()},
                      {QStringLiteral("lnais"), n.lieuNaissance.trimmed()},
                      {QStringLiteral("redoublant"), n.redoublant ? QStringLiteral("1") : QStringLiteral("0")},
                      {QStringLiteral("sexe"), n.sexe},
                      {QStringLiteral("matricule"), mat}};
    QString sql = QStringLiteral("UPDATE eleve SET pere = :pere, mere = :mere, tuteur = :tuteur, "
                                 "mat_nationnal = :mat_nationnal, lnais = :lnais, redoublant = :redoublant, ");
    // Without the date right, dnais is left out of the SET list entirely. An invalid date is bound
    // as a null string, clearing the stored date.
    if (dateModifiable) {
        sql += QStringLiteral("dnais = :dnais, ");
        binds.insert(QStringLiteral("dnais"), n.dateNaissance.isValid() ? QVariant(fmt::sqlDate(n.dateNaissance))
                                                                         : QVariant(QMetaType::fromType<QString>()));
    }
    sql += QStringLiteral("sexe = :sexe WHERE mat = :matricule");
    // The national matricule is checked before the update. A duplicate-key error from the update
    // itself is also turned into the same refusal.
    verifierMatriculeNationnalLibre(mat, n.matriculeNationnal);
    try {
        dm.execYear(sql, binds);
    } catch (const TAppException &ex) {
        if (estDoublonMatriculeNationnal(ex))
            throw TRefusal(matriculeNationnalPrisText(), TRefusal::Kind::Warning);
        throw;
    }
    // The journal entry is written inside the same transaction, so it is committed together with
    // the changes.
    UpdateJournal(session().Login, libelle, journal::DomaineEleves, journal::OperationModification);
    guard.commit();
}

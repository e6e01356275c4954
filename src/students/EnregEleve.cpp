/*
 * Registers a new student. checkNouvelEleve refuses bad input before anything is written, then
 * enregistrerEleve runs enregistrerUneFois under retryOnDeadlock. Inside one transaction the class
 * row is locked and a matricule is generated, with insertRows writing the person, photo and
 * student rows under it. The class count, the fee hook, the grade placeholders and the journal
 * entry follow, and the commit comes last. readStudentPhotoFile is a separate helper that screens
 * use to load a .bmp photo within the size limit.
 */
#include "students/EnregEleve.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "core/TransactionOutcome.h"
#include "core/UnitJournal.h"
#include "students/Effectif.h"
#include "students/EleveCascade.h"
#include "students/EleveRules.h"
#include "students/EnrolmentHooks.h"
#include "students/UniteCParamMatricule.h"

#include <QFile>
#include <QFileInfo>

// The checks run in a fixed order and the first failure wins, so a student with neither a name nor
// a class gets only the name message.
std::optional<TEnregRefus> checkNouvelEleve(const TNouvelEleve &e)
{
    if (e.nom.trimmed().isEmpty())
        return TEnregRefus{QStringLiteral("Opération annulée. Veuillez saisir le nom de l'élève")};
    if (e.classe.trimmed().isEmpty())
        return TEnregRefus{QStringLiteral("Opération annulée. Veuillez sélctionner la classe de l'élève")};
    if (const QString t = checkTelephoneParent(session().Annee, e.telephone); !t.isEmpty())
        return TEnregRefus{t};
    // An empty matricule is passed because the student has none yet. This refusal is the only one
    // here built with the sound turned off.
    if (const QString t = checkMatriculeNationnal(QString(), e.matriculeNationnal); !t.isEmpty())
        return TEnregRefus{t, TRefusal::Kind::Warning, false};
    // An invalid date is refused here, so checkAgeEleve is reached only with a valid date.
    if (!e.dateNaissance.isValid())
        return TEnregRefus{ageRefusalText(QStringLiteral("Date de naissance invalide"))};
    QString ageMessage;
    if (!checkAgeEleve(e.dateNaissance, ageMessage))
        return TEnregRefus{ageRefusalText(ageMessage)};
    return std::nullopt;
}

namespace {

// Writes personne, then photos, then eleve for one candidate matricule given by the generator, and
// every row carries that same key.
void insertRows(const TNouvelEleve &e, const QString &matricule)
{
    TALDataModule &dm = dataModule();
    const QString mat = QStringLiteral("matricule");
    dm.execYear(QStringLiteral("INSERT INTO personne (mat, nom, pnom, nat, tel, adr, typ) "
                               "VALUES(:matricule, :nom, :prenom, :nationalite, :telephone, :adresse, :type)"),
                {{mat, matricule},
                 {QStringLiteral("nom"), e.nom.trimmed()},
                 {QStringLiteral("prenom"), e.prenom.trimmed()},
                 {QStringLiteral("nationalite"), e.nationalite.trimmed()},
                 {QStringLiteral("telephone"), e.telephone.trimmed()},
                 {QStringLiteral("adresse"), e.adresse.trimmed()},
                 {QStringLiteral("type"), QStringLiteral("élève")}});
    // Without a photo the row is still inserted, holding NULL, so each student registered here has
    // a photos row.
    if (e.photo.isEmpty())
        dm.execYear(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES (:matricule, NULL)"), {{mat, matricule}});
    else
        dm.execYear(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES (:matricule, :PHOTO)"),
                    {{mat, matricule}, {QStringLiteral("PHOTO"), e.photo}});
    // Repeats the national matricule check under lock inside the transaction, since the check in
    // checkNouvelEleve ran without one.
    verifierMatriculeNationnalLibre(QString(), e.matriculeNationnal);
    try {
        // Any sexe other than exactly "F" is stored as "M". The birth date is bound as text, e.g.
        // 5 March 2012 becomes "2012/03/05", and a new student starts not en règle with 0 paid.
        dm.execYear(QStringLiteral("INSERT INTO eleve (mat, sexe, pere, mere, tuteur, dnais, lnais, idClasse, enregistre_par, "
                                   "redoublant, en_regle, montant_verse, mat_nationnal) VALUES(:matricule, :sexe, :pere, "
                                   ":mere, :tuteur, :dnais, :lnais, :classe, :enregistre_par, :redoublant, :en_regle, "
                                   ":montant_verse, :mat_nationnal)"),
                    {{mat, matricule},
                     {QStringLiteral("sexe"), e.sexe == QLatin1String("F") ? QStringLiteral("F") : QStringLiteral("M")},
                     {QStringLiteral("pere"), e.pere.trimmed()},
                     {QStringLiteral("mere"), e.mere.trimmed()},
                     {QStringLiteral("tuteur"), e.tuteur.trimmed()},
                     {QStringLiteral("dnais"), e.dateNaissance.toString(QStringLiteral("yyyy/MM/dd"))},
                     {QStringLiteral("lnais"), e.lieuNaissance.trimmed()},
                     {QStringLiteral("classe"), e.classe.trimmed()},
                     {QStringLiteral("enregistre_par"), session().Login},
                     {QStringLiteral("redoublant"), e.redoublant ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("en_regle"), QStringLiteral("0")},
                     {QStringLiteral("montant_verse"), 0.0},
                     {QStringLiteral("mat_nationnal"), e.matriculeNationnal.trimmed()}});
    } catch (const TAppException &ex) {
        // Two desks registering the same national matricule at once: the key decides.
        if (estDoublonMatriculeNationnal(ex))
            throw TRefusal(matriculeNationnalPrisText(), TRefusal::Kind::Warning);
        // Any other database error is passed on unchanged.
        throw;
    }
}

QString enregistrerUneFois(const TNouvelEleve &e)
{
    const QString classe = e.classe.trimmed();
    // The commit is the last step, so every write below belongs to this one transaction.
    TTransactionGuard guard;
    // The class must still exist when the student is written into it.
    if (!dataModule()
             .execYear(QStringLiteral("SELECT code FROM classe WHERE code = :code FOR UPDATE"),
                       {{QStringLiteral("code"), classe}})
             .next())
        throw TRefusal(QStringLiteral("Opération annulée. Veuillez sélctionner la classe de l'élève"),
                       TRefusal::Kind::Warning);
    // The screen's proposed matricule is passed along. The lambda writes the rows for each
    // candidate the generator tries, and the returned value is the matricule kept.
    const QString matricule = TCParamMatricule::GenerateAndInsert(
        classe, session().Annee, [&](const QString &candidate) { insertRows(e, candidate); }, e.matriculePropose);
    // Runs after the insert so the recount includes the new student. The fee hook then sees an
    // existing student row, and it throws when no hook is installed, which stops the registration.
    effectif::recount(classe);
    enrolment::studentPlaced(matricule, classe);
    addEleveToNotes(matricule);
    UpdateJournal(session().Login,
                  QStringLiteral("Ajout de l'élève : ") + matricule + QStringLiteral(" - ") +
                      (e.nom.trimmed() + QLatin1Char(' ') + e.prenom.trimmed()).trimmed() +
                      QStringLiteral(" en classe de ") + classe,
                  journal::DomaineEleves, journal::OperationAjout);
    guard.commit();
    return matricule;
}

} // namespace

QString enregistrerEleve(const TNouvelEleve &e)
{
    // The right and the input checks come before the retry loop, so a refusal is never retried.
    requireWriteRight(QStringLiteral("ELEVE_AJOUT"));
    if (const auto refus = checkNouvelEleve(e))
        throw TRefusal(refus->message, refus->kind);
    // On a cluster two desks may take the same matricule on two nodes: the
    // key refuses one at commit, and the registration is run again.
    return retryOnDeadlock([&] { return enregistrerUneFois(e); });
}

QString photoFormatTextEnreg()
{
    return QStringLiteral("Format de l'image incorrect.\r\nVeuillez entrer une image ayant l'extension .BMP");
}

QString photoSizeText() { return QStringLiteral("La taille de l'image ne doit pas dépasser 512 Ko."); }

// The extension is checked first, then the size the file system reports, so a non-bmp or oversized
// file is refused without being read. "photo.BMP" passes, while "photo.bmp.jpg" fails because only
// the last suffix counts.
QString readStudentPhotoFile(const QString &path, QByteArray *bytes, const QString &formatText)
{
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) != 0)
        return formatText;
    if (info.size() > MaxStudentPhotoBytes)
        return photoSizeText();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Impossible de lire le fichier ") + path;
    const QByteArray data = f.readAll();
    // The file may have grown since it was measured.
    if (data.size() > MaxStudentPhotoBytes)
        return photoSizeText();
    // A null bytes pointer lets a caller only validate the file.
    if (bytes)
        *bytes = data;
    return {};
}

/*
 * Imports the students of one class from a one-sheet workbook. lire turns the sheet into Ligne
 * rows, and ouvrir adds the refusals that come first. verifierClasseur refuses a foreign sheet
 * name and runs verifier, which checks every row outside any transaction, normalises some fields
 * and gathers the same-name questions. Once the screen has marked the declined rows as ignoree,
 * ecrire writes the rest in one transaction. Faults found in the rows are TRefusal warnings that
 * name the class and row, while database failures met during checking are rethrown as
 * TAppException with the row's header in front.
 */
#include "students/ImportEleve.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"
#include "reports/WorkbookReader.h"
#include "reports/WorkbookWriter.h"
#include "students/Effectif.h"
#include "students/EleveRules.h"
#include "students/EnrolmentHooks.h"
#include "students/UniteCParamMatricule.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace importeleve {

namespace {

// Every check in this file refuses through here, always as a Warning, so the screen can tell a bad
// row from a failing database.
[[noreturn]] void refuser(const QString &message) { throw TRefusal(message, TRefusal::Kind::Warning); }

// Column letters of each field in the two layouts.
struct Colonnes {
    QString matricule, matNationnal, nom, sexe, date, redoublant;
};
// The letters are used only in messages; without matricules every field moves one letter left,
// e.g. the birth date goes from F to E.
Colonnes colonnes(bool avecMatricule)
{
    if (avecMatricule)
        return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("F"),
                QStringLiteral("H")};
    return {QString(), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("E"),
            QStringLiteral("G")};
}

// Widths of the columns written (personne, eleve), checked before writing so
// a long cell is named instead of failing the whole transaction.
struct Limite {
    // Pointer to member that picks the Ligne field whose length is checked.
    QString Ligne::*champ;
    // Example: the name is column 3 (C) with matricules and 2 (B) without; the matricule has 0 in
    // the second layout, so it is skipped there.
    int avec, sans; // column numbers in each layout (0: not in it)
    int max;
    const char *libelle;
};
// A cell longer than its max is refused by verifier, e.g. a 101-character name, naming the column
// letter built from avec or sans.
const Limite kLimites[] = {
    {&Ligne::matricule, 1, 0, 40, "le matricule"},
    {&Ligne::matriculeNationnal, 2, 1, 50, "le matricule national"},
    {&Ligne::nom, 3, 2, 100, "le nom"},
    {&Ligne::prenom, 4, 3, 100, "le prénom"},
    {&Ligne::lieuNaissance, 7, 6, 100, "le lieu de naissance"},
    {&Ligne::telephone, 9, 8, 50, "le téléphone"},
    {&Ligne::pere, 11, 10, 150, "le nom du père"},
    {&Ligne::mere, 12, 11, 150, "le nom de la mère"},
    {&Ligne::tuteur, 13, 12, 150, "le nom du tuteur"},
    {&Ligne::nationalite, 14, 13, 50, "la nationalité"},
};

// A database error while the rows are checked names the row; the screen
// puts the common error message in front.
[[noreturn]] void echecLigne(const QString &entete, const TAppException &e)
{
    // The data module's open datasets are closed before the row-named error is thrown.
    dataModule().CloseAllDataSet();
    throw TAppException(entete + QStringLiteral("\r\n") + e.message());
}

// Runs f and returns its result. A TRefusal passes through with its own text; any other
// TAppException is rethrown by echecLigne with the row header and a line break in front.
template <class F>
auto ligneNommee(const QString &entete, F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const TRefusal &) {
        throw;
    } catch (const TAppException &e) {
        echecLigne(entete, e);
    }
}

QString question(const Ligne &l)
{
    return QStringLiteral("L'élève ayant pour nom et prénom ") + l.nom + QLatin1Char(' ') + l.prenom +
           QStringLiteral(" existe déjà, voulez-vous quand-même ajouter?");
}

// With verrou set, FOR UPDATE locks the found row in the current transaction; ecrire uses this
// after a duplicate-key failure to confirm that the matricule is really held.
bool personneExiste(const QString &matricule, bool verrou = false)
{
    return dataModule()
        .execYear(QStringLiteral("SELECT mat FROM personne WHERE mat = :mat") +
                      (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
                  {{QStringLiteral("mat"), matricule}})
        .next();
}

QString matriculePrisText(const QString &prefixe, const QString &matricule)
{
    return prefixe + QStringLiteral(", colonne A, le matricule ") + matricule +
           QStringLiteral(" est déjà attribué à une personne enregistrée.");
}

// Writes one student as three rows (personne typed "élève", an empty photo, eleve). It opens no
// transaction, so the caller's transaction covers all three. The national matricule is checked
// after the photo row and before the eleve row.
void insererLigne(const Ligne &l, const QString &matricule, const QString &codeClasse)
{
    TALDataModule &dm = dataModule();
    const QString mat = QStringLiteral("mat");
    dm.execYear(QStringLiteral("INSERT INTO personne (mat, nom, pnom, nat, tel, adr, typ) "
                               "VALUES(:mat, :nom, :pnom, :nat, :tel, :adr, :typ)"),
                {{mat, matricule},
                 {QStringLiteral("nom"), l.nom},
                 {QStringLiteral("pnom"), l.prenom},
                 {QStringLiteral("nat"), l.nationalite},
                 {QStringLiteral("tel"), l.telephone},
                 {QStringLiteral("adr"), l.adresse},
                 {QStringLiteral("typ"), QStringLiteral("élève")}});
    dm.execYear(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES(:matricule, NULL)"),
                {{QStringLiteral("matricule"), matricule}});
    verifierMatriculeNationnalLibre(QString(), l.matriculeNationnal);
    // An empty birth date stays empty rather than taking an invented one.
    const QVariant dnais =
        l.date.isValid() ? QVariant(l.date.toString(QStringLiteral("yyyy/MM/dd"))) : QVariant(QMetaType::fromType<QString>());
    // The birth date is stored as yyyy/MM/dd, e.g. 05/03/2010 becomes "2010/03/05". Redoublant "O"
    // becomes "1" and anything else, empty included, becomes "0"; each new student starts not en
    // règle with nothing paid.
    dm.execYear(QStringLiteral("INSERT INTO eleve (mat, mat_nationnal, sexe, pere, mere, tuteur, dnais, lnais, idclasse, "
                               "enregistre_par, redoublant, en_regle, montant_verse) VALUES(:mat, :mat_nationnal, "
                               ":sexe, :pere, :mere, :tuteur, :dnais, :lnais, :idclasse, :enregistre_par, :redoublant, "
                               ":en_regle, :montant_verse)"),
                {{mat, matricule},
                 {QStringLiteral("mat_nationnal"), l.matriculeNationnal},
                 {QStringLiteral("sexe"), l.sexe},
                 {QStringLiteral("pere"), l.pere},
                 {QStringLiteral("mere"), l.mere},
                 {QStringLiteral("tuteur"), l.tuteur},
                 {QStringLiteral("dnais"), dnais},
                 {QStringLiteral("lnais"), l.lieuNaissance},
                 {QStringLiteral("idclasse"), codeClasse},
                 {QStringLiteral("enregistre_par"), session().Login},
                 {QStringLiteral("redoublant"), l.redoublant == QLatin1String("O") ? QStringLiteral("1") : QStringLiteral("0")},
                 {QStringLiteral("en_regle"), QStringLiteral("0")},
                 {QStringLiteral("montant_verse"), 0.0}});
}

QString texteFeuille(const Classeur &c, const QString &code)
{
    return QStringLiteral("La feuille du classeur ") + c.fichier + QStringLiteral(" porte le nom ") + c.feuille +
           QStringLiteral(" et non le code de la classe ") + code;
}

} // namespace

// Accepts exactly 10 characters once spaces are removed, with slashes at positions 2 and 5. The
// other positions must be ASCII digits, because isDigit alone also accepts other Unicode digits.
// fromString then rejects impossible days, e.g. "31/02/2010"; "5/03/2010" is 9 long and is
// refused.
QDate parseDate(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char(' '));
    if (s.size() != 10 || s.at(2) != QLatin1Char('/') || s.at(5) != QLatin1Char('/'))
        return {};
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!s.at(i).isDigit() || s.at(i).unicode() > 127)
            return {};
    return QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
}

Classeur lire(const QString &path, const Options &o)
{
    if (path.trimmed().isEmpty())
        refuser(QStringLiteral("Aucun fichier sélectionné."));
    if (!QFileInfo::exists(path))
        refuser(QStringLiteral("Le fichier sélectionné est introuvable."));
    const std::unique_ptr<TWorkbookReader> wb = TWorkbookReader::open(path);
    if (wb->sheetCount() != 1)
        refuser(QStringLiteral("Le classeur ") + path +
                (o.avecMatricule ? QStringLiteral(" doit avoir une seule feuille.")
                                 : QStringLiteral(" doit avoir une seule feuille qui porte le nom de la classe.")));
    Classeur out;
    out.fichier = path;
    // Sheets are counted from 1 by the reader.
    out.feuille = wb->sheetName(1);
    const int shift = o.avecMatricule ? 0 : -1; // the layout without matricules starts one column earlier
    // Row 1 is read as data, so the sheet has no header row. Reading has no fixed end: it stops at
    // the first row whose key cell is empty, so rows after a blank row are never read.
    for (int row = 1;; ++row) {
        // Takes the column number of the layout with matricules; e.g. text(3) reads C with
        // matricules and B without, and text(1) gives col 0 without them, hence an empty string.
        auto text = [&](int colAvec) {
            const int col = colAvec + shift;
            return col >= 1 ? wb->cellText(row, col).trimmed() : QString();
        };
        Ligne l;
        l.row = row;
        l.matricule = o.avecMatricule ? text(1) : QString();
        l.matriculeNationnal = text(2);
        l.nom = text(3);
        if ((o.avecMatricule ? l.matricule : l.nom).isEmpty())
            break;
        l.prenom = text(4);
        l.sexe = text(5);
        l.dateNaissance = text(6);
        l.lieuNaissance = text(7);
        l.redoublant = text(8);
        l.telephone = text(9);
        l.adresse = text(10);
        l.pere = text(11);
        l.mere = text(12);
        l.tuteur = text(13);
        l.nationalite = text(14);
        out.lignes << l;
    }
    return out;
}

// The first pass refuses the first faulty row, in sheet order. It also rewrites the rows in place
// (date, sexe, redoublant, nationalite, ignoree), so the caller must write the list it passed
// here.
QList<QuestionDoublon> verifier(QList<Ligne> &lignes, const QString &codeClasse, const Options &o)
{
    const Colonnes c = colonnes(o.avecMatricule);
    QHash<QString, int> matricules, nationaux;
    for (Ligne &l : lignes) {
        const QString P = QStringLiteral("Classe de ") + codeClasse + QStringLiteral(", Ligne ") + QString::number(l.row);
        // The date message names the student by matricule when there are matricules, otherwise by
        // name.
        const QString qui = o.avecMatricule ? l.matricule : l.nom;
        // Only needed with matricules: without them an empty name already ended reading in lire.
        if (o.avecMatricule && l.nom.isEmpty())
            refuser(P + QStringLiteral(", colonne C, nom de l'élève de matricule ") + l.matricule +
                    QStringLiteral(" manquant"));

        const QString dateText = P + QStringLiteral(",colonne ") + c.date +
                                 QStringLiteral(", date de naissance de l'élève de matricule ") + qui +
                                 QStringLiteral(" incorrecte.");
        QString dateSansEspace = l.dateNaissance;
        dateSansEspace.remove(QLatin1Char(' '));
        // Reset first so a row checked a second time keeps no date from an earlier pass.
        l.date = QDate();
        // An empty date is allowed and is not held against the age limits.
        if (!dateSansEspace.isEmpty()) {
            l.date = parseDate(dateSansEspace);
            if (!l.date.isValid())
                refuser(dateText);
            QString ageMessage;
            bool ageValide = true;
            // The age check may fail on the database; that failure is rethrown with the date
            // message as its header, not as a refusal.
            try {
                ageValide = ageDansLesLimites(l.date, ageMessage);
            } catch (const TAppException &e) {
                echecLigne(dateText, e);
            }
            if (!ageValide)
                refuser(dateText + QStringLiteral("\r\n") + ageMessage);
        }

        // Upper-cased in the row itself, so "f" is accepted and then written as "F".
        l.sexe = l.sexe.toUpper();
        if (l.sexe != QLatin1String("M") && l.sexe != QLatin1String("F"))
            refuser(P +
                    (o.avecMatricule ? QStringLiteral(", colonne E, sexe de l'élève de matricule ") + l.matricule
                                     : QStringLiteral(",colonne D, sexe de l'élève ") + l.nom) +
                    QStringLiteral(" incorrect") + QStringLiteral("\r\n") +
                    QStringLiteral("M pour masculin et F pour féminin"));

        l.redoublant = l.redoublant.toUpper();
        // An empty cell is allowed and counts as not repeating when written.
        if (!l.redoublant.isEmpty() && l.redoublant != QLatin1String("O") && l.redoublant != QLatin1String("N"))
            refuser(P +
                    (o.avecMatricule ? QStringLiteral(", colonne H, valeur incorrecte (Elève en redoublant ou pas)")
                                     : QStringLiteral(", colonne G, valeur incorrecte (Elève redoublant ou pas)")) +
                    QStringLiteral("\r\n") + QStringLiteral("O pour OUI et (N ou rien) pour NON"));

        for (const Limite &lim : kLimites) {
            const int col = o.avecMatricule ? lim.avec : lim.sans;
            // size() counts UTF-16 units, and a column of 0 skips a field the layout lacks.
            if (col > 0 && (l.*lim.champ).size() > lim.max)
                refuser(P + QStringLiteral(", colonne ") + workbookColumnLetters(col) + QStringLiteral(", ") +
                        QString::fromUtf8(lim.libelle) + QStringLiteral(" dépasse ") + QString::number(lim.max) +
                        QStringLiteral(" caractères."));
        }

        // A matricule given twice, or already held, would otherwise fail the
        // whole transaction with the server's text.
        if (o.avecMatricule) {
            // Keys are upper-cased, so "ab12" on row 4 and "AB12" on row 9 clash, and the message
            // names row 4.
            if (matricules.contains(l.matricule.toUpper()))
                refuser(P + QStringLiteral(", colonne A, le matricule ") + l.matricule +
                        QStringLiteral(" figure déjà à la ligne ") + QString::number(matricules.value(l.matricule.toUpper())) +
                        QStringLiteral(" du classeur."));
            matricules.insert(l.matricule.toUpper(), l.row);
            // Checked without a lock; a matricule taken later by another desk is caught in ecrire.
            if (ligneNommee(P, [&] { return personneExiste(l.matricule); }))
                refuser(matriculePrisText(P, l.matricule));
        }
        if (!l.matriculeNationnal.isEmpty()) {
            const QString cle = l.matriculeNationnal.toUpper();
            if (nationaux.contains(cle))
                refuser(P + QStringLiteral(", colonne ") + c.matNationnal + QStringLiteral(", le matricule national ") +
                        l.matriculeNationnal + QStringLiteral(" figure déjà à la ligne ") +
                        QString::number(nationaux.value(cle)) + QStringLiteral(" du classeur."));
            nationaux.insert(cle, l.row);
            // A non-empty text from checkMatriculeNationnal refuses the row, with that text under
            // the column name.
            if (const QString t =
                    ligneNommee(P, [&] { return checkMatriculeNationnal(QString(), l.matriculeNationnal); });
                !t.isEmpty())
                refuser(P + QStringLiteral(", colonne ") + c.matNationnal + QStringLiteral("\r\n") + t);
        }

        // The default nationality is upper-case with matricules and capitalised without.
        if (l.nationalite.isEmpty())
            l.nationalite = o.avecMatricule ? QStringLiteral("CAMEROUNAISE") : QStringLiteral("Camerounaise");
        // Every checked row starts as one to import; only the screen marks declined rows.
        l.ignoree = false;
    }

    // Every question is known here, before the writing transaction opens, so
    // no lock is held while the user thinks. A name met on an earlier row is
    // asked about whatever was answered there: the first row of a name no
    // student holds is never asked about, so it is always imported.
    QList<QuestionDoublon> questions;
    // With same-name questions switched off the second pass is skipped and no question is
    // returned.
    if (o.ignorerDoublons)
        return questions;
    QSet<QString> vues;
    for (int i = 0; i < lignes.size(); ++i) {
        const Ligne &l = lignes.at(i);
        // The || stops at vues, so once an earlier row had this key the database is not asked
        // again. Example: rows 3 and 7 are both "ABA Paul" and no student holds that name: row 3
        // gets no question and row 7 does.
        const QString cle = sameNameKey(l.nom, l.prenom);
        const QString P = QStringLiteral("Classe de ") + codeClasse + QStringLiteral(", Ligne ") + QString::number(l.row);
        const bool existe =
            vues.contains(cle) || ligneNommee(P, [&] { return !findElevesSameName(l.nom, l.prenom).isEmpty(); });
        if (existe)
            questions.append({i, question(l)});
        vues.insert(cle);
    }
    return questions;
}

Resultat ecrire(const QList<Ligne> &lignes, const QString &codeClasse, const Options &o, const QString &nomFichier)
{
    // The right is checked before the transaction opens.
    requireWriteRight(QStringLiteral("ELEVE_AJOUT"));
    Resultat r;
    // commit is reached only after the journal entry, so a throw at any earlier step leaves the
    // guard uncommitted.
    TTransactionGuard guard;
    TALDataModule &dm = dataModule();
    // The class must still exist when its students are written.
    if (!dm.execYear(QStringLiteral("SELECT code FROM classe WHERE code = :code FOR UPDATE"),
                     {{QStringLiteral("code"), codeClasse}})
             .next())
        refuser(QStringLiteral("Aucune classe sélectionnée."));
    for (const Ligne &l : lignes) {
        // Declined rows are counted but never written, and their matricules are not reported.
        if (l.ignoree) {
            ++r.ignores;
            continue;
        }
        const QString P = QStringLiteral("Classe de ") + codeClasse + QStringLiteral(", Ligne ") + QString::number(l.row);
        QString matricule;
        try {
            if (o.avecMatricule) {
                insererLigne(l, l.matricule, codeClasse);
                matricule = l.matricule;
            } else {
                // The generator calls the callback with each matricule it tries, and returns the
                // one under which the rows were written.
                matricule = TCParamMatricule::GenerateAndInsert(
                    codeClasse, session().Annee, [&](const QString &m) { insererLigne(l, m, codeClasse); });
            }
        } catch (const TRefusal &ref) {
            // The row header is added only when the message does not already start with it, so it
            // never appears twice.
            throw TRefusal(ref.message().startsWith(P) ? ref.message() : P + QStringLiteral("\r\n") + ref.message(),
                           ref.kind());
        } catch (const TAppException &e) {
            // Two desks writing the same national matricule at once: the key decides.
            if (estDoublonMatriculeNationnal(e))
                refuser(P + QStringLiteral("\r\n") + matriculeNationnalPrisText());
            // Another desk took the workbook's matricule since the check.
            if (o.avecMatricule && e.message().contains(QLatin1String("Duplicate entry")) &&
                personneExiste(l.matricule, true))
                refuser(matriculePrisText(P, l.matricule));
            // Any other database error propagates unchanged and aborts the whole import.
            throw;
        }
        // Only after the three inserts succeeded, and still within the same transaction.
        enrolment::studentPlaced(matricule, codeClasse);
        r.matricules << matricule;
        ++r.importes;
    }
    // The head count is redone once, after every row, inside the transaction.
    effectif::recount(codeClasse);
    // Only the file's name goes into the journal, never its folder, followed by both counts.
    UpdateJournal(session().Login,
                  QStringLiteral("Importation de la liste des élèves") +
                      (nomFichier.isEmpty() ? QString() : QStringLiteral(" depuis ") + QFileInfo(nomFichier).fileName()) +
                      QStringLiteral(" en classe de ") + codeClasse + QStringLiteral(" : ") + QString::number(r.importes) +
                      QStringLiteral(" importé(s), ") + QString::number(r.ignores) + QStringLiteral(" ignoré(s)"),
                  journal::DomaineEleves, journal::OperationAjout);
    guard.commit();
    return r;
}

// Checks run in order: file, class, right, then reading, then at least one data row. The right is
// checked before the workbook is opened.
Classeur ouvrir(const QString &path, const QString &codeClasse, const Options &o)
{
    if (path.trimmed().isEmpty())
        refuser(QStringLiteral("Aucun fichier sélectionné."));
    if (codeClasse.trimmed().isEmpty())
        refuser(QStringLiteral("Aucune classe sélectionnée."));
    requireWriteRight(QStringLiteral("ELEVE_AJOUT"));
    Classeur c = lire(path, o);
    if (c.lignes.isEmpty())
        refuser(QStringLiteral("Aucun élève à importer n'a été trouvé dans le classeur ") + path + QLatin1Char('.'));
    return c;
}

QString questionFeuille(const Classeur &c, const QString &codeClasse)
{
    // Both sides are trimmed, so stray spaces in the sheet name or the code do not count as a
    // mismatch.
    const QString feuille = c.feuille.trimmed();
    const QString code = codeClasse.trimmed();
    // Codes are compared as the database does (case aside), and also as a
    // sheet can hold them (a "/" becomes "_" in a sheet's name).
    if (feuille.compare(code, Qt::CaseInsensitive) == 0 ||
        feuille.compare(TWorksheetWriter(code).name(), Qt::CaseInsensitive) == 0)
        return {};
    return texteFeuille(c, code) + QStringLiteral(".\r\nVoulez-vous quand même importer ses élèves en classe de ") + code +
           QStringLiteral(" ?");
}

Verification verifierClasseur(const Classeur &classeur, const QString &codeClasse, const Options &o)
{
    // A workbook of one class never goes into another without the user's word.
    if (!o.autreFeuilleAcceptee && !questionFeuille(classeur, codeClasse).isEmpty())
        refuser(texteFeuille(classeur, codeClasse.trimmed()) + QStringLiteral(" : aucun élève n'a été importé."));
    Verification v;
    v.lignes = classeur.lignes;
    // verifier works on the copy, so the Classeur is left as read and the question indexes refer
    // to v.lignes, the list to pass to ecrire.
    v.questions = verifier(v.lignes, codeClasse, o);
    return v;
}

QString texteResultat(const Resultat &r)
{
    // The total counts both written and declined rows, e.g. 30 written and 2 declined give "Total:
    // 32".
    return QStringLiteral("Total: ") + QString::number(r.importes + r.ignores) + QStringLiteral("\r\n") +
           QStringLiteral("Importés: ") + QString::number(r.importes) + QStringLiteral("\r\n") + QStringLiteral("Ignoré: ") +
           QString::number(r.ignores);
}

} // namespace importeleve

/*
 * Implements the writes and lists behind the expense screens: categories of charges with an
 * optional spending ceiling, charges filed under a category, and expenses made of one line per
 * charge with a per-month number. Each write first checks the expense right, refuses bad input by
 * throwing TRefusal through refuse(), then does its reads, locks, changes and journal entry inside
 * one transaction on the year database. Rows that a change depends on are read with FOR UPDATE or
 * LOCK IN SHARE MODE, so a concurrent delete or insert waits or is seen. Expense numbering adds a
 * connection-wide named lock that is held from before the number is chosen until after the commit,
 * and the whole save is rerun on deadlock. The list functions build SQL text from fixed fragments
 * and bind every user value.
 */
#include "expenses/DepenseOps.h"
#include "fees/MontantTexte.h"
#include "core/NamedLock.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlText.h"
#include "core/TransactionGuard.h"
#include "core/TransactionOutcome.h"
#include "core/UnitJournal.h"
#include "expenses/UniteCCategorieCharge.h"
#include "security/UnitDroits.h"

#include <QSet>
#include <cmath>
#include <QSqlQuery>
#include <QStringList>

namespace depenseops {

namespace {
// Shorthand for the shared data module; every query below goes through it, mostly on the session's
// year connection.
TALDataModule &dm() { return dataModule(); }

// Declared [[noreturn]], so callers rely on it to leave the function; the validation branches
// below never fall through after calling it.
[[noreturn]] void refuse(const QString &text, TRefusal::Kind kind = TRefusal::Kind::Error) { throw TRefusal(text, kind); }

// Every journal entry of this file is stamped with the session login and filed under the
// Versements domain, whatever it records.
void journalise(const QString &libelle, const QString &operation)
{
    UpdateJournal(session().Login, libelle, journal::DomaineVersements, operation);
}

// Amounts that are whole francs print with no decimals, others with two: 1500 has 150000 centimes,
// a multiple of 100, so 0 decimals; 1500.5 gives 150050 centimes, so 2 decimals.
QString francs(double montant) { return money::format(montant, money::toCentimes(montant) % 100 == 0 ? 0 : 2) + QStringLiteral(" F CFA"); }

// True when the query yields a value; callers pass SQL with LIMIT 1, so one row is enough.
bool existe(const QString &sql, const QVariantMap &binds) { return dm().scalarYear(sql, binds).isValid(); }

// Another row of `table` whose label is the same up to blanks and case.
bool libelleExiste(const QString &table, const QString &lib, int sauf)
{
    // table from this file's fixed names only
    QSqlQuery q = dm().execYear(QStringLiteral("SELECT id, lib FROM %1").arg(table));
    // Every row of the table is read and compared in C++, because the match uses
    // ref::sameReference rather than SQL equality. The row whose id equals `sauf` is skipped, so
    // an edited record does not clash with its own label.
    while (q.next())
        if (q.value(0).toInt() != sauf && ref::sameReference(q.value(1).toString(), lib))
            return true;
    // No row matched, including the case of an empty table.
    return false;
}

// The amount of a grid cell; an empty cell counts as 0.
double montantDe(const QString &texte, const QString &refusText)
{
    // Blank or whitespace-only text means the line was left empty; it gives 0, which the caller
    // then drops.
    if (texte.trimmed().isEmpty())
        return 0;
    double v = 0;
    // Text that does not parse, a negative value or an infinite or NaN result is refused with the
    // caller's message; an accepted value is rounded by money::round.
    if (!saisiemontant::lireTexte(texte, v) || v < 0 || !std::isfinite(v))
        refuse(refusText);
    return money::round(v);
}

// Snapshot of one expense line as read by ligneVerrouillee, used to word journal entries after the
// line is changed or deleted.
struct Ligne {
    int id = 0;
    double montant = 0;
    QString numero;
    QString charge;
    QString categorie;
};

// The line with its expense and charge, locked for the change.
Ligne ligneVerrouillee(int idLigne)
{
    // The LEFT JOIN on catcharge keeps the line when its charge has no category, and `categorie`
    // is then empty. FOR UPDATE locks the line and the joined rows until the transaction ends.
    QSqlQuery q = dm().execYear(QStringLiteral("SELECT LD.id, LD.mtant, D.numero_depense, C.lib, CC.lib "
                                               "FROM lignedepense LD INNER JOIN depense D ON D.id = LD.id_depense "
                                               "INNER JOIN charge C ON C.id = LD.id_charge "
                                               "LEFT JOIN catcharge CC ON CC.id = C.id_categorie "
                                               "WHERE LD.id = :id FOR UPDATE"),
                                {{QStringLiteral("id"), idLigne}});
    // The line was deleted since the screen was filled; the caller's transaction stops here before
    // any write.
    if (!q.next())
        refuse(QStringLiteral("Cette ligne de dépense n'existe plus."));
    return {q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString()};
}
} // namespace

// ---------------------------------------------------------------- categories

QString categorieDoublonText(Libelle forme)
{
    // The Gestion wording breaks the line with \r alone, the other form with \r\n; the text is
    // otherwise the same.
    return forme == Libelle::Gestion
               ? QStringLiteral("Opération annulée.\rIl existe déjà une catégorie de charge avec ce libellé.")
               : QStringLiteral("Opération annulée.\r\nIl existe déjà une catégorie de charge avec ce libellé.");
}

int EnregistrerCategorie(int id, const QString &libSaisi, double plafondSaisi, Libelle forme)
{
    // The right and every input check come before the transaction, so refused input opens no
    // transaction.
    requireWriteRight(droit::GestionDepenses);
    const QString lib = libSaisi.trimmed();
    if (lib.isEmpty())
        refuse(QStringLiteral("Veuillez saisir un libellé pour la catégorie de charge."));
    // The ceiling is rounded first; the finiteness test uses the raw input, because NaN or
    // infinity would not compare as negative.
    const double plafond = money::round(plafondSaisi);
    const QString plafondRefuse = QStringLiteral("Le plafond des dépenses pour cette categorie de charge n'est pas valide.");
    if (money::less(plafond, 0) || !std::isfinite(plafondSaisi))
        refuse(plafondRefuse);
    // Duplicate labels are checked against all categories, ignoring blanks and case; the
    // category's own id is excluded when editing.
    if (libelleExiste(QStringLiteral("catcharge"), lib, id))
        refuse(categorieDoublonText(forme));
    return inTransaction([&] {
        // id 0 means a new category, which has no spending yet, so no ceiling check is needed.
        if (id == 0) {
            QSqlQuery q = dm().execYear(QStringLiteral("INSERT INTO catcharge (lib, plafond_depense) VALUES (:lib, :plafond_depense)"),
                                        {{QStringLiteral("lib"), lib}, {QStringLiteral("plafond_depense"), plafond}});
            const int nouveau = q.lastInsertId().toInt();
            journalise(QStringLiteral("Ajout de la catégorie de charge : ") + lib + QStringLiteral(" (plafond : ") +
                           francs(plafond) + QLatin1Char(')'),
                       journal::OperationAjout);
            return nouveau;
        }
        // The old label and ceiling are read under lock, both to confirm the row still exists and
        // to journal the before and after values.
        QSqlQuery old = dm().execYear(QStringLiteral("SELECT lib, plafond_depense FROM catcharge WHERE id = :id FOR UPDATE"),
                                      {{QStringLiteral("id"), id}});
        if (!old.next())
            refuse(QStringLiteral("Cette catégorie de charge n'existe plus."));
        // Lines of the category are locked so the spending compared stays true.
        dm().execYear(QStringLiteral("SELECT LD.id FROM lignedepense LD INNER JOIN charge C ON C.id = LD.id_charge "
                                     "WHERE C.id_categorie = :id FOR UPDATE"),
                      {{QStringLiteral("id"), id}});
        // What the category already spent is the lowest ceiling it may get,
        // 0 ("no ceiling") included.
        if (money::less(plafond, getDepensePerCategorie(id)))
            refuse(plafondRefuse);
        // Reached only when the new ceiling is at least the amount spent: with 50000 already
        // spent, 40000 is refused, while 50000 and 60000 pass.
        dm().execYear(QStringLiteral("UPDATE catcharge SET lib = :lib, plafond_depense = :plafond_depense WHERE id = :id"),
                      {{QStringLiteral("lib"), lib}, {QStringLiteral("plafond_depense"), plafond}, {QStringLiteral("id"), id}});
        journalise(QStringLiteral("Modification de la catégorie de charge : ") + old.value(0).toString() +
                       QStringLiteral(" -> ") + lib + QStringLiteral(" (plafond : ") + francs(old.value(1).toDouble()) +
                       QStringLiteral(" -> ") + francs(plafond) + QLatin1Char(')'),
                   journal::OperationModification);
        return id;
    });
}

// Refuses while any charge still points at the category; it does not check expense lines directly.
void VerifierSuppressionCategorie(int id)
{
    if (existe(QStringLiteral("SELECT id FROM charge WHERE id_categorie = :id LIMIT 1"), {{QStringLiteral("id"), id}}))
        refuse(QStringLiteral("Impossible d'éffectuer cette opération. Des informations archivées concernent la "
                              "catégorie de charge sélectionné."));
}

// The lookup and the deletion share one transaction, so the journal records the label as it was at
// the moment of the delete.
void SupprimerCategorie(int id)
{
    requireWriteRight(droit::GestionDepenses);
    inTransaction([&] {
        QSqlQuery q = dm().execYear(QStringLiteral("SELECT lib FROM catcharge WHERE id = :id FOR UPDATE"),
                                    {{QStringLiteral("id"), id}});
        // A category deleted by another desk gives a refusal instead of a silent no-op.
        if (!q.next())
            refuse(QStringLiteral("Cette catégorie de charge n'existe plus."));
        const QString lib = q.value(0).toString();
        // Locking read: a charge being created in the category waits or is seen.
        if (existe(QStringLiteral("SELECT id FROM charge WHERE id_categorie = :id LIMIT 1 FOR UPDATE"),
                   {{QStringLiteral("id"), id}}))
            VerifierSuppressionCategorie(id);
        // Reached only when no charge refers to the category; when the locking read finds one, the
        // check in VerifierSuppressionCategorie refuses first.
        dm().execYear(QStringLiteral("DELETE FROM catcharge WHERE id = :id"), {{QStringLiteral("id"), id}});
        journalise(QStringLiteral("Suppression de la catégorie de charge : ") + lib, journal::OperationSuppression);
    });
}

// ---------------------------------------------------------------- charges

int EnregistrerCharge(int id, const QString &libSaisi, int idCategorie, bool reguliere)
{
    // Label and category are checked before the transaction; only the duplicate test reads the
    // database at this stage.
    requireWriteRight(droit::GestionDepenses);
    const QString lib = libSaisi.trimmed();
    if (lib.isEmpty())
        refuse(QStringLiteral("Veuillez saisir l'intitulé de la charge."));
    // Zero or a negative id means no category was picked in the screen.
    if (idCategorie <= 0)
        refuse(QStringLiteral("Veuillez sélectionner la catégorie de la charge."));
    // The refusal text differs only between creation and modification.
    if (libelleExiste(QStringLiteral("charge"), lib, id))
        refuse(id == 0 ? QStringLiteral("Il existe une charge portant ce nom.")
                       : QStringLiteral("Il existe une charge portant ce libellé."));
    // Regularity is stored as 'O' or 'N'; ChargesDeCategorie filters on 'O'.
    const QString flag = reguliere ? QStringLiteral("O") : QStringLiteral("N");
    return inTransaction([&] {
        // The category is locked so that it cannot be deleted under the new charge.
        QSqlQuery cat = dm().execYear(QStringLiteral("SELECT lib FROM catcharge WHERE id = :id LOCK IN SHARE MODE"),
                                      {{QStringLiteral("id"), idCategorie}});
        // A category deleted meanwhile gets the same message as one never selected.
        if (!cat.next())
            refuse(QStringLiteral("Veuillez sélectionner la catégorie de la charge."));
        const QString categorie = cat.value(0).toString();
        // The same binds serve the insert and, with :id added, the update.
        const QVariantMap binds{{QStringLiteral("lib"), lib},
                                {QStringLiteral("id_categorie"), idCategorie},
                                {QStringLiteral("reguliere"), flag}};
        if (id == 0) {
            QSqlQuery q = dm().execYear(QStringLiteral("INSERT INTO charge (lib, id_categorie, reguliere) "
                                                       "VALUES (:lib, :id_categorie, :reguliere)"),
                                        binds);
            journalise(QStringLiteral("Ajout de la charge : ") + lib + QStringLiteral(" (catégorie : ") + categorie +
                           QLatin1Char(')'),
                       journal::OperationAjout);
            return q.lastInsertId().toInt();
        }
        // Locks the charge and keeps its old label for the journal entry.
        QSqlQuery old = dm().execYear(QStringLiteral("SELECT lib FROM charge WHERE id = :id FOR UPDATE"),
                                      {{QStringLiteral("id"), id}});
        if (!old.next())
            refuse(QStringLiteral("Cette charge n'existe plus."));
        QVariantMap b = binds;
        b.insert(QStringLiteral("id"), id);
        dm().execYear(QStringLiteral("UPDATE charge SET lib = :lib, id_categorie = :id_categorie, reguliere = :reguliere "
                                     "WHERE id = :id"),
                      b);
        journalise(QStringLiteral("Modification de la charge : ") + old.value(0).toString() + QStringLiteral(" -> ") +
                       lib + QStringLiteral(" (catégorie : ") + categorie + QLatin1Char(')'),
                   journal::OperationModification);
        return id;
    });
}

// Refuses while any expense line uses the charge, whatever its amount.
void VerifierSuppressionCharge(int id)
{
    if (existe(QStringLiteral("SELECT id FROM lignedepense WHERE id_charge = :id LIMIT 1"), {{QStringLiteral("id"), id}}))
        refuse(QStringLiteral("Impossible d'éffectuer cette opération. Veuillez annuler toutes les dépenses "
                              "concernant cette charge."));
}

// The charge row is locked first, then its expense lines are probed with a locking read, so a line
// being inserted for it either waits or is counted.
void SupprimerCharge(int id)
{
    requireWriteRight(droit::GestionDepenses);
    inTransaction([&] {
        QSqlQuery q = dm().execYear(QStringLiteral("SELECT lib FROM charge WHERE id = :id FOR UPDATE"),
                                    {{QStringLiteral("id"), id}});
        if (!q.next())
            refuse(QStringLiteral("Cette charge n'existe plus."));
        const QString lib = q.value(0).toString();
        if (existe(QStringLiteral("SELECT id FROM lignedepense WHERE id_charge = :id LIMIT 1 FOR UPDATE"),
                   {{QStringLiteral("id"), id}}))
            VerifierSuppressionCharge(id);
        dm().execYear(QStringLiteral("DELETE FROM charge WHERE id = :id"), {{QStringLiteral("id"), id}});
        journalise(QStringLiteral("Suppression de la charge : ") + lib, journal::OperationSuppression);
    });
}

// ---------------------------------------------------------------- numbers

QString prefixeNumeroDepense(const QDate &jour)
{
    // The month has no leading zero, so year Y and month 3 give "Y.3." and month 11 gives "Y.11.".
    return QString::number(jour.year()) + QLatin1Char('.') + QString::number(jour.month()) + QLatin1Char('.');
}

namespace {
// Numbers of the month already given. The trailing dot of the prefix keeps
// October-December out of January's count.
int compter(QSqlDatabase db, const QString &prefixe, bool verrou)
{
    // The prefix is escaped for LIKE, with the matching ESCAPE clause appended, so its dots match
    // literally. With verrou the matching rows are also locked.
    QSqlQuery q = TALDataModule::exec(db,
                                      QStringLiteral("SELECT COUNT(*) FROM depense WHERE numero_depense LIKE :p") +
                                          sqltext::LikeEscape + (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
                                      {{QStringLiteral("p"), sqltext::likePrefix(prefixe)}});
    // An empty result counts as zero numbers given.
    return q.next() ? q.value(0).toInt() : 0;
}

// Exact match on the whole number; with verrou the found row is locked, as is the gap when none
// exists.
bool numeroPris(QSqlDatabase db, const QString &numero, bool verrou)
{
    QSqlQuery q = TALDataModule::exec(db,
                                      QStringLiteral("SELECT id FROM depense WHERE numero_depense = :n") +
                                          (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
                                      {{QStringLiteral("n"), numero}});
    return q.next();
}

// The count is a starting guess, and numbers typed by hand can already occupy it. With three
// numbers this month the guess is prefix+"4"; if "4" was typed earlier, the loop moves on to "5",
// and so on until a free one.
QString premierLibre(QSqlDatabase db, const QDate &jour, bool verrou)
{
    const QString prefixe = prefixeNumeroDepense(jour);
    int sequence = compter(db, prefixe, verrou) + 1;
    while (numeroPris(db, prefixe + QString::number(sequence), verrou))
        ++sequence;
    return prefixe + QString::number(sequence);
}
} // namespace

// Proposal only: no locks, on the data module's year connection, so another desk may take the same
// number before saving.
QString GetNextNumeroDepense(const QDate &jour) { return premierLibre(dm().yearConnection(), jour, false); }

// The proposal follows the server's date, not the workstation clock.
QString GetNextNumeroDepense() { return GetNextNumeroDepense(getServerDateTime().date()); }

// Failure to get the lock is raised as TAppException, not TRefusal, since no input is at fault.
void verrouillerNumerotation(QSqlDatabase db)
{
    // A named lock of the year database: held by the connection, so it spans
    // the whole saving transaction whatever the rows involved.
    if (!namedlock::acquire(db, QStringLiteral("numero_depense"), 60))
        throw TAppException(QStringLiteral("Le numéro de la dépense n'a pas pu être attribué : un autre poste "
                                           "enregistre une dépense. Veuillez réessayer."));
}

// Must run on the same connection that took the lock, since the named lock belongs to that
// connection.
void libererNumerotation(QSqlDatabase db)
{
    namedlock::release(db, QStringLiteral("numero_depense"));
}

// Locking variant used while saving; call it only while the numbering lock is held on the same db.
QString numeroLibre(QSqlDatabase db, const QDate &jour) { return premierLibre(db, jour, true); }

// ---------------------------------------------------------------- expenses

namespace {
// A line that passed the checks inside the transaction, with the charge label kept for the
// journal.
struct LigneValide {
    int idCharge;
    double montant;
    QString charge;
};

// Scope guard for the numbering lock. If the constructor throws, no object exists and the
// destructor's release does not run; once built, leaving the scope releases the lock, whether by
// return or by exception.
class VerrouNumerotation {
public:
    explicit VerrouNumerotation(QSqlDatabase db) : m_db(db) { verrouillerNumerotation(m_db); }
    ~VerrouNumerotation() { libererNumerotation(m_db); }

private:
    QSqlDatabase m_db;
};
} // namespace

DepenseEnregistree EnregistrerDepense(const QString &numeroSaisi, bool numeroAutomatique, const QDate &date,
                                      const QList<LigneSaisie> &lignes)
{
    // The order of checks decides which refusal a user sees first: right, typed number, date, then
    // the lines.
    requireWriteRight(droit::GestionDepenses);
    const QString numeroTape = numeroSaisi.trimmed();
    if (!numeroAutomatique && numeroTape.isEmpty())
        refuse(QStringLiteral("Le numéro de la dépense est obligatoire et doit être unique"));
    // The number's checks come before the lines'; it is checked again under
    // the numbering lock below.
    const QString numeroDejaPris = QStringLiteral("Il existe déjà une dépense portant ce même numéro");
    // Early, unlocked check so the user learns of a taken number before the lines are examined.
    if (!numeroAutomatique && numeroPris(dm().yearConnection(), numeroTape, false))
        refuse(numeroDejaPris);
    if (!date.isValid())
        refuse(QStringLiteral("La date de la dépense n'est pas valide."));
    QList<std::pair<int, double>> saisies;
    QSet<int> vues;
    // A charge listed twice is refused even when one of its amounts is empty or zero, because the
    // duplicate test comes before the amount is read.
    for (const LigneSaisie &l : lignes) {
        if (vues.contains(l.idCharge))
            refuse(QStringLiteral("Charge déjà présente dans la liste"));
        vues.insert(l.idCharge);
        const double m = montantDe(l.montant, QStringLiteral("Le montant saisi (") + l.montant.trimmed() +
                                                  QStringLiteral(") n'est pas correct."));
        // Zero lines are dropped, not stored; at least one non-zero line must remain.
        if (!money::isZero(m))
            saisies.append({l.idCharge, m});
    }
    if (saisies.isEmpty())
        refuse(QStringLiteral("Aucune dépense saisie"));
    // The number's year and month come from the server's date at save time, not from `date`, the
    // expense date typed by the user.
    const QDate jour = getServerDateTime().date();

    // On a cluster two desks on two nodes may take the same number: the key
    // refuses one at commit, and it is run again from the start.
    return retryOnDeadlock([&]() -> DepenseEnregistree {
        // A fresh guard and result for each attempt, so a rerun after deadlock starts from an
        // empty transaction.
        TTransactionGuard guard;
        DepenseEnregistree out;
        {
            QSqlDatabase db = dm().yearConnection();
            // Taken before the number is chosen and released at the closing brace, after
            // guard.commit(), so no other desk can pick a number between this choice and this
            // commit.
            VerrouNumerotation verrou(db);
            if (numeroAutomatique) {
                out.numero = numeroLibre(db, jour);
            } else {
                out.numero = numeroTape;
                // Checked again under the lock with a locking read, since the early check could be
                // outdated.
                if (numeroPris(db, out.numero, true))
                    refuse(numeroDejaPris);
            }
            QList<LigneValide> valides;
            // Each charge is re-read in share mode so none can be deleted before its line is
            // inserted; a charge deleted since the entry aborts the whole expense.
            for (const auto &[idCharge, montant] : saisies) {
                QSqlQuery c = dm().execYear(QStringLiteral("SELECT lib FROM charge WHERE id = :id LOCK IN SHARE MODE"),
                                            {{QStringLiteral("id"), idCharge}});
                if (!c.next())
                    refuse(QStringLiteral("Une des charges saisies n'existe plus."));
                valides.append({idCharge, montant, c.value(0).toString()});
            }
            QSqlQuery ins = dm().execYear(QStringLiteral("INSERT INTO `depense` (`numero_depense`, `date_depense`, `login_utilisateur`) "
                                                         "VALUES (:numero_depense, :date_depense, :login_utilisateur)"),
                                          {{QStringLiteral("numero_depense"), out.numero},
                                           {QStringLiteral("date_depense"), date},
                                           {QStringLiteral("login_utilisateur"), session().Login}});
            // The new expense's key links each line inserted below; without a positive key no line
            // is written.
            const QVariant key = ins.lastInsertId();
            if (!key.isValid() || key.toInt() <= 0)
                throw TAppException(QStringLiteral("Fatal Errorrrrrrrrrrrrrrrr"));
            out.id = key.toInt();
            QStringList details;
            double total = 0;
            for (const LigneValide &l : valides) {
                dm().execYear(QStringLiteral("INSERT INTO `lignedepense` (`id_charge`, `id_depense`, `mtant`) "
                                             "VALUES (:id_charge, :id_depense, :mtant)"),
                              {{QStringLiteral("id_charge"), l.idCharge},
                               {QStringLiteral("id_depense"), out.id},
                               {QStringLiteral("mtant"), l.montant}});
                details << l.charge + QStringLiteral(" : ") + francs(l.montant);
                // The journal total uses money::add rather than plain addition.
                total = money::add(total, l.montant);
            }
            journalise(QStringLiteral("Enregistrement de la dépense N° ") + out.numero + QStringLiteral(" du ") +
                           date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" : ") +
                           details.join(QStringLiteral(", ")) + QStringLiteral(" ; total : ") + francs(total),
                       journal::OperationAjout);
            // Commit happens inside the block, so the numbering lock is still held at commit time.
            guard.commit();
        } // the numbering lock goes only now, after the commit
        return out;
    });
}

// Unlike grid cells in EnregistrerDepense, a zero or negative amount is refused here; removing a
// line goes through AnnulerLigne.
void ModifierMontantLigne(int idLigne, const QString &montantSaisi)
{
    requireWriteRight(droit::GestionDepenses);
    double montant = 0;
    if (!saisiemontant::lireTexte(montantSaisi, montant) || !std::isfinite(montant) || money::lessOrEqual(montant, 0))
        refuse(QStringLiteral("La valeur saisie est incorrecte."));
    // Validation uses the raw value, and the stored amount is the rounded one.
    montant = money::round(montant);
    inTransaction([&] {
        // Locks the line and reads its old amount and labels before the update, for the
        // before/after journal entry.
        const Ligne l = ligneVerrouillee(idLigne);
        dm().execYear(QStringLiteral("UPDATE lignedepense SET mtant = :mtant WHERE id = :id"),
                      {{QStringLiteral("mtant"), montant}, {QStringLiteral("id"), idLigne}});
        journalise(QStringLiteral("Modification du montant de la dépense N° ") + l.numero + QStringLiteral(" (charge : ") +
                       l.charge + QStringLiteral(") : ") + francs(l.montant) + QStringLiteral(" -> ") + francs(montant),
                   journal::OperationModification);
    });
}

// Only the line is removed; the depense row and its number remain even when it was the last line.
void AnnulerLigne(int idLigne)
{
    requireWriteRight(droit::GestionDepenses);
    inTransaction([&] {
        const Ligne l = ligneVerrouillee(idLigne);
        dm().execYear(QStringLiteral("DELETE FROM lignedepense WHERE id = :id"), {{QStringLiteral("id"), idLigne}});
        journalise(QStringLiteral("Annulation d'une ligne de la dépense N° ") + l.numero + QStringLiteral(" (charge : ") +
                       l.charge + QStringLiteral(", montant : ") + francs(l.montant) + QLatin1Char(')'),
                   journal::OperationSuppression);
    });
}

// ---------------------------------------------------------------- amounts as text

QString remplace(const QString &text)
{
    // Expects the "#,##0.00" shape: one separator character before each group of three digits,
    // then a decimal separator and two decimals.
    const int n = int(text.size());
    // Short texts, and texts whose seventh character from the end is a
    // digit, carry no thousands separator to remove.
    if (n <= 6 || text.at(n - 7).isDigit())
        return text;
    // For "1,234.56" this keeps ".56", then the loop moves "234" in front and drops the ',' before
    // it, leaving "1"; the result is "1234.56".
    QString result = text.right(3); // decimal separator and two decimals
    QString rest = text.left(n - 3);
    // Stops once three characters or fewer remain, so the leading group of one to three digits is
    // kept as is.
    while (rest.size() > 3) {
        result.prepend(rest.right(3));
        rest.chop(3);
        rest.chop(1); // the separator before that group
    }
    return rest + result;
}

} // namespace depenseops

// ---------------------------------------------------------------- lists

namespace depenseops {

namespace {
// "= text" for a long search text, "LIKE pattern" otherwise; binds :recherche.
QString critere(const QString &colonne, const QString &texte, bool debutSeulement, QVariantMap &binds)
{
    // At 128 characters or more the text is compared whole with '=' instead of LIKE.
    if (texte.size() >= 128) {
        binds.insert(QStringLiteral("recherche"), texte);
        return colonne + QStringLiteral(" = :recherche");
    }
    // The text is escaped for LIKE; debutSeulement anchors it at the start, otherwise it may match
    // anywhere. Only one :recherche bind exists, so a query can use a single criterion.
    binds.insert(QStringLiteral("recherche"),
                 debutSeulement ? sqltext::likePrefix(texte) : sqltext::likeContains(texte));
    return colonne + QStringLiteral(" LIKE :recherche") + sqltext::LikeEscape;
}
// Only these two fixed words reach the ORDER BY text, never caller input.
QString sens(bool ascendant) { return ascendant ? QStringLiteral("asc") : QStringLiteral("desc"); }
} // namespace

QSqlQuery ListeCategories(const QString &recherche, bool ascendant)
{
    // The rate is spending divided by ceiling times 100, rounded to 2 decimals, and 0 when the
    // ceiling is 0: 25000 spent of 100000 gives 25.00. COALESCE turns a NULL spending into 0.
    QString sql = QStringLiteral("SELECT lib, plafond_depense, COALESCE(GET_DEPENSE_CATEGORIE(id), 0) AS total_depense, "
                                 "ROUND(IF(plafond_depense != 0, (COALESCE(GET_DEPENSE_CATEGORIE(id), 0) / plafond_depense) * 100.0, 0), 2) "
                                 "AS consommation, id FROM catcharge ");
    QVariantMap binds;
    const QString texte = recherche.trimmed();
    if (!texte.isEmpty())
        sql += QStringLiteral("WHERE ") + critere(QStringLiteral("lib"), texte, false, binds) + QLatin1Char(' ');
    sql += QStringLiteral("ORDER BY lib ") + sens(ascendant);
    return dm().execYear(sql, binds);
}

QSqlQuery ListeCharges(const QString &recherche, TriCharge tri, bool ascendant)
{
    // The inner join through the WHERE clause leaves out charges whose category row does not
    // exist.
    QString sql = QStringLiteral("SELECT C.id AS id_charge, C.lib AS nom_charge, T.lib AS nom_categorie, "
                                 "T.id AS id_categorie, C.reguliere FROM charge C, catcharge T WHERE C.id_categorie = T.id ");
    QVariantMap binds;
    const QString texte = recherche.trimmed();
    if (!texte.isEmpty())
        sql += QStringLiteral("AND ") + critere(QStringLiteral("C.lib"), texte, false, binds) + QLatin1Char(' ');
    // The chosen column sorts in the requested direction and the other column always ascending, to
    // break ties.
    sql += tri == TriCharge::Charge ? QStringLiteral("ORDER BY C.lib ") + sens(ascendant) + QStringLiteral(", T.lib asc")
                                    : QStringLiteral("ORDER BY T.lib ") + sens(ascendant) + QStringLiteral(", C.lib asc");
    return dm().execYear(sql, binds);
}

QSqlQuery ChargesDeCategorie(int idCategorie, bool regulieresSeulement)
{
    // The filter adds only fixed SQL; the category id is bound.
    return dm().execYear(QStringLiteral("SELECT id, lib FROM charge C WHERE id_categorie = :id") +
                             (regulieresSeulement ? QStringLiteral(" AND C.reguliere = 'O'") : QString()) +
                             QStringLiteral(" ORDER BY lib ASC"),
                         {{QStringLiteral("id"), idCategorie}});
}

QSqlQuery ListeDepenses(const FiltreDepenses &f)
{
    // "WHERE 1" lets each optional filter below start with AND; the inner join on catcharge drops
    // lines whose charge has no category.
    QString sql = QStringLiteral("SELECT LD.id AS id_lignedepense, LD.mtant, C.lib AS nom_charge, CC.lib AS nom_categorie, "
                                 "D.date_depense, LD.id_charge, LD.id_depense, D.numero_depense "
                                 "FROM lignedepense LD INNER JOIN charge C ON C.id = LD.id_charge "
                                 "INNER JOIN depense D ON D.id = LD.id_depense "
                                 "INNER JOIN catcharge CC ON CC.id = C.id_categorie WHERE 1 ");
    QVariantMap binds;
    const QString nom = f.nom.trimmed();
    if (!nom.isEmpty())
        sql += QStringLiteral("AND ") + critere(QStringLiteral("C.lib"), nom, true, binds) + QLatin1Char(' ');
    if (f.idCategorie > 0) {
        sql += QStringLiteral("AND CC.id = :id_categorie ");
        binds.insert(QStringLiteral("id_categorie"), f.idCategorie);
    }
    // BETWEEN includes both ends; debut and fin are bound as given, without checking their order.
    if (f.periode) {
        sql += QStringLiteral("AND D.date_depense BETWEEN :debut AND :fin ");
        binds.insert(QStringLiteral("debut"), f.debut);
        binds.insert(QStringLiteral("fin"), f.fin);
    }
    const QString s = sens(f.ascendant);
    // Any tri value other than the three names below, including the default "mtant", falls back to
    // sorting by amount.
    if (f.tri == QLatin1String("nom_charge"))
        sql += QStringLiteral("ORDER BY nom_charge ") + s + QStringLiteral(", LD.mtant asc, nom_categorie asc, date_depense asc");
    else if (f.tri == QLatin1String("nom_categorie"))
        sql += QStringLiteral("ORDER BY nom_categorie ") + s + QStringLiteral(", LD.mtant asc, nom_charge asc, date_depense asc");
    else if (f.tri == QLatin1String("date_depense"))
        sql += QStringLiteral("ORDER BY date_depense ") + s + QStringLiteral(", nom_charge asc, nom_categorie asc, LD.mtant asc");
    else
        sql += QStringLiteral("ORDER BY LD.mtant ") + s + QStringLiteral(", nom_charge asc, nom_categorie asc, date_depense asc");
    return dm().execYear(sql, binds);
}

} // namespace depenseops

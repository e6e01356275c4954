/*
 * Supplies the journal browser's fixed choice lists and turns a TJournalFilter into one
 * parameterised SELECT over the journal table. buildJournalQuery adds an AND clause for each
 * filter that is set and binds every user value. Only names from sortableColumns or literal names
 * enter the statement text. The browser reads the selected columns by position, so the SELECT's
 * column order must stay in step with its Col enum.
 */
#include "journal/JournalFilter.h"
#include "core/SqlText.h"
#include "core/Formats.h"

namespace journal {
// Entry 0 is a placeholder for every operation. The browser passes on only the text of later
// entries, and the query compares that text lowercased.
QStringList operationChoices()
{
    return {QStringLiteral("(Toutes les opérations)"), QStringLiteral("Ajout"), QStringLiteral("Consultation"),
            QStringLiteral("Modification"), QStringLiteral("Suppression"), QStringLiteral("Impression"),
            QStringLiteral("Connexion")};
}

QStringList domaineChoices()
{
    return {QStringLiteral("(Tous les domaines)"),
            QStringLiteral("Gestion des elements de base"),
            QStringLiteral("Gestion des eleves"),
            QStringLiteral("Gestion des versements"),
            QStringLiteral("Gestion des notes"),
            QStringLiteral("Gestion de la discipline des eleves"),
            QStringLiteral("Gestion du personnel"),
            QStringLiteral("Gestion des emplois de temps"),
            QStringLiteral("Gestion du cahier de texte"),
            QStringLiteral("Administration de la Base de donnees"),
            QStringLiteral("Gestion des SMS")};
}

// The order matches the grid's column order, so headerClicked can map a clicked header section
// index straight to an entry here.
QStringList sortableColumns()
{
    return {QStringLiteral("utilisateur"), QStringLiteral("date"), QStringLiteral("heure"),
            QStringLiteral("poste"), QStringLiteral("domaine"), QStringLiteral("operation")};
}
} // namespace journal


TJournalQuery buildJournalQuery(const TJournalFilter &f)
{
    TJournalQuery q;
    // "WHERE 1" lets each later condition begin with AND, whichever filters are set. date_heure
    // joins date and heure into one value for the printed report.
    q.sql = QStringLiteral("SELECT numero, poste, utilisateur, date, heure, ADDTIME(`date`, `heure`) AS date_heure, "
                           "operation, domaine, libelle FROM journal WHERE 1 ");
    const QString login = f.login.trimmed();
    if (!login.isEmpty()) {
        q.sql += QStringLiteral("AND LOWER(utilisateur) = :utilisateur");
        // Both sides are lowercased, so "Admin" and "admin" select the same rows.
        q.binds.insert(QStringLiteral("utilisateur"), login.toLower());
    }
    const QString operation = f.operation.trimmed();
    if (!operation.isEmpty()) {
        q.sql += QStringLiteral(" AND LOWER(operation) = :operation");
        q.binds.insert(QStringLiteral("operation"), operation.toLower());
    }
    const QString domaine = f.domaine.trimmed();
    if (!domaine.isEmpty()) {
        q.sql += QStringLiteral(" AND LOWER(domaine) = :domaine");
        q.binds.insert(QStringLiteral("domaine"), domaine.toLower());
    }
    // The date range always applies and includes both ends; a debut later than fin matches no row.
    q.sql += QStringLiteral(" AND (date BETWEEN :debut AND :fin)");
    q.binds.insert(QStringLiteral("debut"), fmt::sqlDate(f.debut));
    q.binds.insert(QStringLiteral("fin"), fmt::sqlDate(f.fin));
    // The hour window applies to each day separately. For example, 08:00 to 12:00 over a week
    // keeps only the mornings, not one continuous span.
    if (f.filtreHeure) {
        q.sql += QStringLiteral(" AND (heure BETWEEN :hdebut AND :hfin)");
        q.binds.insert(QStringLiteral("hdebut"), fmt::sqlTime(f.hdebut));
        q.binds.insert(QStringLiteral("hfin"), fmt::sqlTime(f.hfin));
    }
    const QString texte = f.texte.trimmed();
    // Two patterns are bound: a lowercased one against LOWER(libelle) and the as-typed one against
    // libelle. LikeEscape follows each pattern so its escaping applies.
    q.sql += QStringLiteral(" AND (LOWER(libelle) LIKE :texte_min") + sqltext::LikeEscape
             + QStringLiteral(" OR libelle LIKE :texte") + sqltext::LikeEscape + QLatin1Char(')');
    q.binds.insert(QStringLiteral("texte_min"), sqltext::likeContains(texte.toLower()));
    q.binds.insert(QStringLiteral("texte"), sqltext::likeContains(texte));

    const QString column = f.sortColumn.toLower();
    // Any text other than "ASC", in any case, becomes DESC, so the direction placed in the SQL is
    // always one of two literals.
    const QString direction = f.sortDirection.toUpper() == QLatin1String("ASC") ? QStringLiteral("ASC")
                                                                                 : QStringLiteral("DESC");
    // The default column numero is not in sortableColumns, so it falls through to the last branch,
    // which puts the newest date and time first. Each column also gets fixed secondary keys so
    // that ties keep a stable order.
    if (column == QLatin1String("utilisateur"))
        q.sql += QStringLiteral(" ORDER BY utilisateur ") + direction + QStringLiteral(", date ASC, heure ASC");
    else if (column == QLatin1String("date"))
        q.sql += QStringLiteral(" ORDER BY date ") + direction + QStringLiteral(", heure ASC, utilisateur ASC");
    else if (journal::sortableColumns().contains(column))
        q.sql += QStringLiteral(" ORDER BY ") + column + QLatin1Char(' ') + direction
                 + QStringLiteral(", date ASC, utilisateur ASC");
    else
        q.sql += QStringLiteral(" ORDER BY date DESC, heure DESC, utilisateur ASC");
    return q;
}

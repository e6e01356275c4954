/*
 * Writes and lists other incomes and their categories for the current school year. Every write
 * first checks the user's right, validates its input and then runs inside inTransaction. Inside,
 * it locks the rows it depends on, changes them and logs a line in the journal under the session's
 * login. A refusal aborts with TRefusal. The two list functions build SQL from a filter, adding
 * each condition only when the filter sets it and binding every user value.
 */
#include "expenses/OtherIncomesOps.h"
#include "core/ALDataModuleU.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlText.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"
#include "security/UnitDroits.h"

#include <QSqlQuery>
#include <cmath>

namespace recetteops {

namespace {
TALDataModule &dm() { return dataModule(); }
// Marked noreturn because it always throws, so nothing after a call to refuse runs.
[[noreturn]] void refuse(const QString &text) { throw TRefusal(text, TRefusal::Kind::Error); }
// Every entry goes to the Versements domain under the logged-in user.
void journalise(const QString &libelle, const QString &operation)
{
    UpdateJournal(session().Login, libelle, journal::DomaineVersements, operation);
}
} // namespace

// An id of 0 inserts a new category; any other id updates that category. It returns the category's
// id.
int EnregistrerCategorie(int id, const QString &labelSaisi, const QString &descriptionSaisie)
{
    requireWriteRight(droit::OtherIncomesCategory);
    const QString label = labelSaisi.trimmed();
    const QString description = descriptionSaisie.trimmed();
    if (label.isEmpty())
        refuse(QStringLiteral("Veuillez saisir le libellé de la catégorie"));
    // Duplicate labels are checked before the transaction, against every category except the one
    // being edited, using ref::sameReference rather than plain string equality.
    QSqlQuery all = dm().execYear(QStringLiteral("SELECT id, label FROM other_incomes_category"));
    while (all.next())
        if (all.value(0).toInt() != id && ref::sameReference(all.value(1).toString(), label))
            refuse(QStringLiteral("Il existe déjà une catégorie portant ce libellé."));
    // inTransaction returns the lambda's result, which gives either the new id or the edited one.
    return inTransaction([&] {
        if (id == 0) {
            QSqlQuery q = dm().execYear(QStringLiteral("INSERT INTO other_incomes_category (label, description) "
                                                       "VALUES (:label, :description)"),
                                        {{QStringLiteral("label"), label}, {QStringLiteral("description"), description}});
            journalise(QStringLiteral("Ajout de la catégorie de recette : ") + label, journal::OperationAjout);
            return q.lastInsertId().toInt();
        }
        // Locks the row being edited and refuses if it has been deleted meanwhile.
        if (!dm().scalarYear(QStringLiteral("SELECT id FROM other_incomes_category WHERE id = :id FOR UPDATE"),
                             {{QStringLiteral("id"), id}})
                 .isValid())
            refuse(QStringLiteral("Cette catégorie de recette n'existe plus."));
        dm().execYear(QStringLiteral("UPDATE other_incomes_category SET label = :label, description = :description "
                                     "WHERE id = :id"),
                      {{QStringLiteral("label"), label}, {QStringLiteral("description"), description}, {QStringLiteral("id"), id}});
        journalise(QStringLiteral("Modification de la catégorie de recette : ") + label, journal::OperationModification);
        return id;
    });
}

void SupprimerCategorie(int id)
{
    requireWriteRight(droit::OtherIncomesCategory);
    inTransaction([&] {
        // The label is read under lock both to prove the row still exists and to name it in the
        // journal.
        const QVariant label = dm().scalarYear(QStringLiteral("SELECT label FROM other_incomes_category WHERE id = :id FOR UPDATE"),
                                               {{QStringLiteral("id"), id}});
        if (!label.isValid())
            refuse(QStringLiteral("Cette catégorie de recette n'existe plus."));
        // Locking read: an income being recorded in the category is seen or waits.
        if (dm().scalarYear(QStringLiteral("SELECT id FROM other_incomes WHERE category_id = :id LIMIT 1 FOR UPDATE"),
                            {{QStringLiteral("id"), id}})
                .isValid())
            refuse(QStringLiteral("Impossible de supprimer cette catégorie, elle a déjà des recettes enregistrées."));
        dm().execYear(QStringLiteral("DELETE FROM other_incomes_category WHERE id = :id"), {{QStringLiteral("id"), id}});
        journalise(QStringLiteral("Suppression de la catégorie de recette : ") + label.toString(),
                   journal::OperationSuppression);
    });
}

// Records one income and returns its new id.
int AjouterRecette(int categoryId, const QDate &date, double amount, const QString &commentSaisi)
{
    requireWriteRight(droit::OtherIncomesAjout);
    if (categoryId <= 0)
        refuse(QStringLiteral("Veuillez sélectionner une catégorie de recette."));
    // The amount must be a finite, positive whole number. 2500 passes, while 2500.5, 0 and NaN are
    // refused.
    if (!std::isfinite(amount) || amount <= 0 || amount != std::floor(amount))
        refuse(QStringLiteral("Le montant saisi n'est pas correct."));
    if (!date.isValid())
        refuse(QStringLiteral("La date de la recette n'est pas valide."));
    const QString comment = commentSaisi.trimmed();
    return inTransaction([&] {
        // The shared lock makes a concurrent SupprimerCategorie, which locks the category FOR
        // UPDATE, wait until this insert commits, so it then sees the new income.
        if (!dm().scalarYear(QStringLiteral("SELECT id FROM other_incomes_category WHERE id = :id LOCK IN SHARE MODE"),
                             {{QStringLiteral("id"), categoryId}})
                 .isValid())
            refuse(QStringLiteral("Veuillez sélectionner une catégorie de recette."));
        QSqlQuery q = dm().execYear(QStringLiteral("INSERT INTO other_incomes (category_id, income_date, amount, comment) "
                                                   "VALUES (:category_id, :income_date, :amount, :comment)"),
                                    {{QStringLiteral("category_id"), categoryId},
                                     {QStringLiteral("income_date"), date},
                                     {QStringLiteral("amount"), amount},
                                     {QStringLiteral("comment"), comment}});
        journalise(QStringLiteral("Ajout d'une autre recette : ") + money::format(amount) + QStringLiteral(" F CFA"),
                   journal::OperationAjout);
        // The id generated by the insert.
        return q.lastInsertId().toInt();
    });
}

void ModifierCommentaire(int id, const QString &commentSaisi)
{
    requireWriteRight(droit::OtherIncomesModification);
    const QString comment = commentSaisi.trimmed();
    inTransaction([&] {
        // Locks the income and refuses if it no longer exists.
        if (!dm().scalarYear(QStringLiteral("SELECT id FROM other_incomes WHERE id = :id FOR UPDATE"), {{QStringLiteral("id"), id}})
                 .isValid())
            refuse(QStringLiteral("Cette recette n'existe plus."));
        dm().execYear(QStringLiteral("UPDATE other_incomes SET comment = :comment WHERE id = :id"),
                      {{QStringLiteral("comment"), comment}, {QStringLiteral("id"), id}});
        // The journal line records the income's id, not the new comment text.
        journalise(QStringLiteral("Modification du commentaire d'une autre recette (id ") + QString::number(id) +
                       QLatin1Char(')'),
                   journal::OperationModification);
    });
}

void SupprimerRecette(int id)
{
    requireWriteRight(droit::OtherIncomesSuppression);
    inTransaction([&] {
        // The LEFT JOIN lets an income whose category row is missing still be read; its category
        // then prints empty.
        QSqlQuery q = dm().execYear(QStringLiteral("SELECT C.label, R.income_date, R.amount FROM other_incomes R "
                                                   "LEFT JOIN other_incomes_category C ON C.id = R.category_id "
                                                   "WHERE R.id = :id FOR UPDATE"),
                                    {{QStringLiteral("id"), id}});
        if (!q.next())
            refuse(QStringLiteral("Cette recette n'existe plus."));
        // The details are read before the delete so the journal keeps the category, date and
        // amount of what was removed.
        const QString libelle = QStringLiteral("Suppression d'une autre recette (id ") + QString::number(id) +
                                QStringLiteral(") : catégorie ") + q.value(0).toString() + QStringLiteral(", date ") +
                                q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(", montant ") +
                                money::format(q.value(2).toDouble()) + QStringLiteral(" F CFA");
        dm().execYear(QStringLiteral("DELETE FROM other_incomes WHERE id = :id"), {{QStringLiteral("id"), id}});
        journalise(libelle, journal::OperationSuppression);
    });
}

} // namespace recetteops


namespace recetteops {

QSqlQuery ListeCategories(const QString &recherche)
{
    // "WHERE 1" lets each optional condition start with AND.
    QString sql = QStringLiteral("SELECT C.id AS id_category, C.label, C.description FROM other_incomes_category C WHERE 1 ");
    QVariantMap binds;
    const QString texte = recherche.trimmed();
    if (!texte.isEmpty()) {
        // The same pattern is bound under two names, one for each placeholder.
        sql += QStringLiteral("AND (C.label LIKE :r1") + sqltext::LikeEscape + QStringLiteral(" OR C.description LIKE :r2") +
               sqltext::LikeEscape + QStringLiteral(") ");
        binds.insert(QStringLiteral("r1"), sqltext::likeContains(texte));
        binds.insert(QStringLiteral("r2"), sqltext::likeContains(texte));
    }
    sql += QStringLiteral("ORDER BY C.label ASC");
    return dm().execYear(sql, binds);
}

QSqlQuery ListeRecettes(const FiltreRecettes &f)
{
    QString sql = QStringLiteral("SELECT R.id AS id_income, R.income_date, R.amount, R.comment, R.category_id, "
                                 "C.label AS category_label FROM other_incomes R "
                                 "INNER JOIN other_incomes_category C ON C.id = R.category_id WHERE 1 ");
    QVariantMap binds;
    // A category id of 0 or less applies no category filter.
    if (f.categoryId > 0) {
        sql += QStringLiteral("AND R.category_id = :category_id ");
        binds.insert(QStringLiteral("category_id"), f.categoryId);
    }
    const QString commentaire = f.commentaire.trimmed();
    if (!commentaire.isEmpty()) {
        sql += QStringLiteral("AND R.comment LIKE :comment") + sqltext::LikeEscape + QLatin1Char(' ');
        binds.insert(QStringLiteral("comment"), sqltext::likeContains(commentaire));
    }
    // Both ends of the period are included.
    if (f.periode) {
        sql += QStringLiteral("AND R.income_date BETWEEN :debut AND :fin ");
        binds.insert(QStringLiteral("debut"), f.debut);
        binds.insert(QStringLiteral("fin"), f.fin);
    }
    // Only fixed text reaches ORDER BY. An unknown tri sorts by date, and each choice adds fixed
    // ascending tie-breakers so the order is stable.
    const QString s = f.ascendant ? QStringLiteral("asc") : QStringLiteral("desc");
    if (f.tri == QLatin1String("category_label"))
        sql += QStringLiteral("ORDER BY category_label ") + s + QStringLiteral(", income_date asc, amount asc");
    else if (f.tri == QLatin1String("amount"))
        sql += QStringLiteral("ORDER BY amount ") + s + QStringLiteral(", income_date asc, category_label asc");
    else
        sql += QStringLiteral("ORDER BY income_date ") + s + QStringLiteral(", category_label asc, amount asc");
    return dm().execYear(sql, binds);
}

} // namespace recetteops

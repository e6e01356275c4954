/*
 * Fills user choosers from TCUtilisateur lists. Each user object's ownership passes to its combo
 * item through combo::addItem, after the box's previous objects are freed.
 */
#include "security/SecurityUi.h"

#include "core/Session.h"
#include "security/UnitUtilisateur.h"
#include "ui/ComboLoader.h"

#include <QComboBox>

namespace choosers {

namespace {
void remplirUtilisateurs(QComboBox *box, std::vector<std::unique_ptr<TCUtilisateur>> users)
{
    combo::freeAll(box);
    for (auto &u : users) {
        const QString nom = u->GetNom();
        combo::addItem(box, nom, std::move(u));
    }
}
} // namespace

void LoadComboboxUtilisateur(QComboBox *box, const QString &annee, int onlyActif, bool withAllOption)
{
    combo::requireBox(box);
    // The list is read before freeAll, so a query that throws leaves the box's previous items in
    // place; remplirUtilisateurs gets the same order because its argument is built first.
    auto users = TCUtilisateur::ListeUtilisateurs(annee, onlyActif);
    combo::freeAll(box);
    if (withAllOption)
        combo::addItem(box, users::AllLogin,
                       std::make_unique<TCUtilisateur>(users::AllLogin, QString(), QStringLiteral("0"), users::AllLogin,
                                                       QStringLiteral("0")));
    for (auto &u : users) {
        const QString nom = u->GetNom();
        combo::addItem(box, nom, std::move(u));
    }
    // Selects -1 on an empty box.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

void LoadComboboxEnseignantByClasse(QComboBox *box, const QString &annee, const QString &codeClasse)
{
    combo::requireBox(box);
    remplirUtilisateurs(box, TCUtilisateur::ListeEnseignantsByClasse(annee, codeClasse));
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

} // namespace choosers

int loadActiveUsers(QComboBox *box)
{
    choosers::LoadComboboxUtilisateur(box, session().Annee, 1, false);
    return box->count();
}

const TCUtilisateur *currentActiveUser(const QComboBox *box) { return combo::current<TCUtilisateur>(box); }

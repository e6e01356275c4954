#include "school/UniteCBanque.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "ui/ComboLoader.h"
#include "ui/ReferenceLoad.h"

#include <QSqlQuery>
#include <QStringList>

void TCBanque::LoadComboboxBanque(QComboBox *combobox, const QString &annee, bool withAllOption, Etat etat)
{
    const QString db = ref::beginLoad(combobox, annee);
    if (withAllOption)
        combo::addItem(combobox, QStringLiteral("Toutes les banques"),
                       std::make_unique<TCBanque>(-1, QStringLiteral("Toutes les banques")));
    const QString where = etat == Etat::Actifs ? QStringLiteral("WHERE `B`.`etat` = 'V' ") : QString();
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `B`.`nom`, `B`.`id` FROM `%1`.`banque` `B` %2ORDER BY `B`.`nom` ASC").arg(db, where));
    while (q.next())
        combo::addItem(combobox, q.value(0).toString(),
                       std::make_unique<TCBanque>(q.value(1).toInt(), q.value(0).toString()));
    combo::endLoad(combobox, combo::Selection::First);
}

void TCBanque::FreeComboboxBanque(QComboBox *combobox) { combo::freeAll(combobox); }

std::unique_ptr<TCBanque> TCBanque::FindByField(const QString &nomChamp, const QString &valeurChamp,
                                                const QString &annee)
{
    if (nomChamp.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez indiquer le nom du champ."));
    if (valeurChamp.isEmpty())
        throw TAppException(QStringLiteral("Vous devez indiquer la valeur du champ."));
    static const QStringList champs{QStringLiteral("id"), QStringLiteral("nom"), QStringLiteral("numero_compte"),
                                    QStringLiteral("etat")};
    const QString champ = nomChamp.trimmed().toLower();
    if (!champs.contains(champ))
        throw TAppException(QStringLiteral("Le champ \"%1\" n'existe pas.").arg(nomChamp));
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `B`.`id`, `B`.`nom` FROM `%1`.`banque` `B` WHERE `B`.`%2` = :valeur "
                       "ORDER BY `B`.`nom` ASC LIMIT 1")
            .arg(db, champ),
        {{QStringLiteral("valeur"), valeurChamp}});
    return q.next() ? std::make_unique<TCBanque>(q.value(0).toInt(), q.value(1).toString()) : nullptr;
}

#include "school/UniteCSalle.h"
#include "core/ALDataModuleU.h"
#include "ui/ComboLoader.h"
#include "ui/ReferenceLoad.h"

#include <QSqlQuery>

void TCSalle::LoadComboboxSalle(QComboBox *combobox, const QString &annee, bool withAllOption)
{
    const QString db = ref::beginLoad(combobox, annee);
    if (withAllOption)
        combo::addItem(combobox, QStringLiteral("(Toute les Salles)"),
                       std::make_unique<TCSalle>(-1, QStringLiteral("(Toute les Salles)"), QString(), 0));
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `S`.`id`, `S`.`nom`, `S`.`description`, `S`.`capacite` FROM `%1`.`salle` `S` "
                       "ORDER BY `S`.`nom` ASC")
            .arg(db));
    while (q.next()) {
        auto s = std::make_unique<TCSalle>(q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                                           q.value(3).toInt());
        const QString text = s->GetNom();
        combo::addItem(combobox, text, std::move(s));
    }
    combo::endLoad(combobox, withAllOption ? combo::Selection::First : combo::Selection::None);
}

void TCSalle::FreeComboboxSalle(QComboBox *combobox) { combo::freeAll(combobox); }

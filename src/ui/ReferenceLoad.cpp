/*
 * Resolves the year before freeing the box, so a throw from yearDatabase leaves the items in
 * place; an empty nullText uses combo::NullBoxText.
 */
#include "ui/ReferenceLoad.h"
#include "ui/ComboLoader.h"

namespace ref {

QString beginLoad(QComboBox *box, const QString &annee, YearText yearText, const QString &nullText)
{
    combo::requireBox(box, nullText.isEmpty() ? combo::NullBoxText : nullText);
    const QString db = yearDatabase(annee, yearText);
    combo::freeAll(box);
    return db;
}

} // namespace ref

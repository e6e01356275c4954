/*
 * Keeps each combo box's entity objects alive in a hidden child holder keyed by object address.
 * adopt stores an object and the item data carries its address; objectAt turns that address back
 * into a pointer only if the holder still owns it. freeAll empties the box and releases every
 * object.
 */
#include "ui/ComboLoader.h"

#include "core/AppException.h"

#include <QObject>
#include <unordered_map>

namespace combo::detail {

class Owner : public QObject {
public:
    explicit Owner(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("__comboOwner")); }
    std::unordered_map<const void *, std::shared_ptr<void>> objects;
};

Owner *ownerOf(QComboBox *box, bool create)
{
    if (!box)
        return nullptr;
    auto *o = box->findChild<Owner *>(QStringLiteral("__comboOwner"), Qt::FindDirectChildrenOnly);
    // Read-only callers pass create=false, so querying a box never adds a holder.
    if (!o && create)
        o = new Owner(box);
    return o;
}

void adopt(QComboBox *box, const void *object, std::shared_ptr<void> keep)
{
    // A null object is not stored; an item added with it then maps back to nullptr.
    if (object)
        ownerOf(box, true)->objects[object] = std::move(keep);
}

const void *objectAt(const QComboBox *box, int index)
{
    if (!box || index < 0 || index >= box->count())
        return nullptr;
    const QVariant v = box->itemData(index);
    if (!v.isValid())
        return nullptr;
    const void *p = reinterpret_cast<const void *>(v.value<quintptr>());
    // Only objects the box owns are handed out.
    auto *o = ownerOf(const_cast<QComboBox *>(box), false);
    return (o && o->objects.count(p)) ? p : nullptr;
}

} // namespace combo::detail

namespace combo {

void freeAll(QComboBox *box)
{
    if (!box)
        return;
    // Items are removed before the objects are released, so no item is left pointing at a released
    // object.
    box->clear();
    if (auto *o = detail::ownerOf(box, false))
        o->objects.clear();
}

void requireBox(QComboBox *box, const QString &nullText)
{
    if (!box)
        throw TAppException(nullText);
}

void endLoad(QComboBox *box, Selection selection)
{
    // First selects index 0 only when the box has items; an empty box, or Selection::None, leaves
    // no selection (-1).
    box->setCurrentIndex(selection == Selection::First && box->count() > 0 ? 0 : -1);
}

int ownedCount(QComboBox *box)
{
    auto *o = detail::ownerOf(box, false);
    return o ? int(o->objects.size()) : 0;
}

} // namespace combo

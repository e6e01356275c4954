#pragma once
#include <QComboBox>
#include <QString>
#include <memory>

// The list-loading contract of entity classes: a combo box item carries its
// entity object, the box owns it, and freeing the box (or its items) frees
// the objects. Every LoadCombobox... / FreeCombobox... goes through here.
namespace combo {

namespace detail {
// Holder parented to the box, so the objects die with the box at the latest.
class Owner;
Owner *ownerOf(QComboBox *box, bool create);
void adopt(QComboBox *box, const void *object, std::shared_ptr<void> keep);
const void *objectAt(const QComboBox *box, int index);
} // namespace detail

// Appends an item showing `text` and owning `object`.
template <class T>
void addItem(QComboBox *box, const QString &text, std::unique_ptr<T> object)
{
    T *raw = object.get();
    detail::adopt(box, raw, std::shared_ptr<void>(std::move(object)));
    box->addItem(text, QVariant::fromValue(quintptr(raw)));
}

// The object of an item, or nullptr (no item, or an item without object).
template <class T>
T *objectAt(const QComboBox *box, int index)
{
    return static_cast<T *>(const_cast<void *>(detail::objectAt(box, index)));
}
template <class T>
T *current(const QComboBox *box)
{
    return box ? objectAt<T>(box, box->currentIndex()) : nullptr;
}

// Frees every attached object and empties the box.
void freeAll(QComboBox *box);

// Texts of a missing box: most loaders end with a full stop, the section
// loader does not.
inline const QString NullBoxText = QStringLiteral("Impossible de charger un composant null.");
inline const QString NullBoxTextNoStop = QStringLiteral("Impossible de charger un composant null");

// Fails with nullText when there is no box.
void requireBox(QComboBox *box, const QString &nullText = NullBoxText);

// Selection a loader leaves behind.
enum class Selection { None, First };
void endLoad(QComboBox *box, Selection selection);
// Number of objects the box currently owns (for tests of the freeing rule).
int ownedCount(QComboBox *box);

} // namespace combo

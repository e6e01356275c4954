#pragma once
#include "core/ReferenceRules.h"

class QComboBox;

namespace ref {

// Start of every reference loader, in the contract's order: the box must be
// given (nullText), the year must be given (yearText); then the box's items
// and objects are freed. Returns the year's database name.
QString beginLoad(QComboBox *box, const QString &annee, YearText yearText = YearText::Passer,
                  const QString &nullText = {});

} // namespace ref

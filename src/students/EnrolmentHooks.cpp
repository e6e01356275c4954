/*
 * Keeps the single fee-side callback for a newly placed student in a function-local static and
 * runs it on demand, refusing when none is installed.
 */
#include "students/EnrolmentHooks.h"

#include "core/AppException.h"

namespace enrolment {

namespace {
TPlacedHook &placedHook()
{
    // Starts empty on first use, so hasStudentPlacedHook is false until setStudentPlacedHook runs.
    static TPlacedHook hook;
    return hook;
}
} // namespace

void setStudentPlacedHook(TPlacedHook hook) { placedHook() = std::move(hook); }

bool hasStudentPlacedHook() { return bool(placedHook()); }

void studentPlaced(const QString &matricule, const QString &codeClasse)
{
    if (!placedHook())
        throw TAppException(QStringLiteral("Les frais obligatoires ne peuvent pas être attribués aux élèves : "
                                           "module des frais non chargé."));
    placedHook()(matricule, codeClasse);
}

} // namespace enrolment

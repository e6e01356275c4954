#pragma once
#include <QString>
#include <functional>

// Work that the fee side does when a student is placed in a class (his
// compulsory instalment rows, his standing). The fee folder sits above this
// one, so the application installs the hook at start-up.
namespace enrolment {

using TPlacedHook = std::function<void(const QString &matricule, const QString &codeClasse)>;

// Replaces the hook (an empty one removes it).
void setStudentPlacedHook(TPlacedHook hook);
bool hasStudentPlacedHook();

// Runs the hook inside the caller's transaction, once the student row is
// written. Throws TAppException when no hook is installed: a student
// without his compulsory fees must not be registered silently.
void studentPlaced(const QString &matricule, const QString &codeClasse);

} // namespace enrolment

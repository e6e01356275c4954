#pragma once
#include <QString>


// Rules shared by the reference-data screens and entity classes.
namespace ref {

// The duplicate test of reference screens: two names are the same when they
// are equal after removing every blank and ignoring the case of a-z (accented
// letters are compared as typed).
QString duplicateKey(const QString &text);
bool sameReference(const QString &a, const QString &b);

// Messages of a missing school year.
enum class YearText { Passer, Indiquer };
QString yearMissingText(YearText t);

// The database of a school year, checked; throws the missing-year message for
// an empty (after trimming) code.
QString yearDatabase(const QString &annee, YearText t = YearText::Passer);


// "Impossible de renvoyer un résultat unique."
QString notUniqueText();

} // namespace ref

#include "core/AppException.h"

// An input refused by a rule: the screen shows it as a warning or an error,
// plays the failure sound and writes nothing.
class TRefusal : public TAppException {
public:
    enum class Kind { Warning, Error, Information };
    explicit TRefusal(QString message, Kind kind = Kind::Error) : TAppException(std::move(message)), m_kind(kind) {}
    static TRefusal warning(QString message) { return TRefusal(std::move(message), Kind::Warning); }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

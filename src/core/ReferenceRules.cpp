/*
 * Builds the comparison key that reference screens use to detect duplicate names, the missing
 * school-year messages and the not-unique text. yearDatabase rejects a blank code before
 * checkedYearDatabaseName sees it.
 */
#include "core/ReferenceRules.h"
#include "core/AppException.h"
#include "core/Fonctions.h"

namespace ref {

QString duplicateKey(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        const char16_t u = c.unicode();
        // Only ASCII A–Z is lowered, by adding 32 ('A' becomes 'a'), and every QChar::isSpace
        // character is dropped, so " Ab c" and "abc" both give "abc".
        out += (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 32)) : c;
    }
    return out;
}

bool sameReference(const QString &a, const QString &b) { return duplicateKey(a) == duplicateKey(b); }

QString yearMissingText(YearText t)
{
    return t == YearText::Passer ? QStringLiteral("Vous devez passer l'annéée scolaire.")
                                 : QStringLiteral("Vous devez indiquer l'année scolaire.");
}

QString yearDatabase(const QString &annee, YearText t)
{
    const QString year = annee.trimmed();
    if (year.isEmpty())
        throw TAppException(yearMissingText(t));
    return checkedYearDatabaseName(year);
}


QString notUniqueText() { return QStringLiteral("Impossible de renvoyer un résultat unique."); }

} // namespace ref

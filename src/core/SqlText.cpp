/*
 * Builds LIKE patterns in which user text matches literally, by putting '!' before each '!', '%'
 * and '_'; '!' is the escape the statements declare.
 */
#include "core/SqlText.h"

namespace sqltext {

QString escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // For example, "10%" becomes "10!%".
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('!');
        out += c;
    }
    return out;
}

QString likeContains(const QString &text) { return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%'); }

QString likePrefix(const QString &text) { return escapeLike(text) + QLatin1Char('%'); }

} // namespace sqltext

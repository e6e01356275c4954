#pragma once
#include <QString>

// Helpers for text that reaches SQL as a bound value.
namespace sqltext {

// The escape character of every LIKE pattern built here; the statement must
// say so with LikeEscape right after the pattern placeholder:
//   "WHERE nom LIKE :nom" + sqltext::LikeEscape
inline const QString LikeEscape = QStringLiteral(" ESCAPE '!'");

// Escapes '!', '%' and '_' so the text matches itself only.
QString escapeLike(const QString &text);
// Bound patterns: text anywhere / text at the start.
QString likeContains(const QString &text);
QString likePrefix(const QString &text);

} // namespace sqltext

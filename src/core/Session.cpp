/*
 * Holds the process's one session and the write gate. requireWriteRight checks the year's write
 * permission before the named right, so a read-only year gets its own message even when the user
 * holds the right.
 */
#include "core/Session.h"
#include "core/ReferenceRules.h"

void TSession::clearUser()
{
    Login.clear();
    Name.clear();
    IsEnseignant = false;
    Droits.clear();
    CanEditArchive = false;
}

TSession &session()
{
    // Created on the first call; every later call returns the same instance.
    static TSession s;
    return s;
}

QString missingRightText() { return QStringLiteral("Vous n'avez pas le droit d'effectuer cette opération."); }

QString readOnlyYearText() { return QStringLiteral("Vous ne pouvez pas modifier les données de cette année scolaire."); }

void requireWriteRight(const QString &droit)
{
    const TSession &s = session();
    if (!s.CanEditArchive)
        throw TRefusal(readOnlyYearText(), TRefusal::Kind::Error);
    if (!droit.isEmpty() && !s.hasRight(droit))
        throw TRefusal(missingRightText(), TRefusal::Kind::Error);
}

QString passwordTooShortText() { return QStringLiteral("Le mot de passe doit contenir au moin six (06) caractères."); }

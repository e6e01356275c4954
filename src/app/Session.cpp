/*
 * Clears the logged-in user's fields and provides the single process-wide session.
 */
#include "app/Session.h"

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
    static TSession s;
    return s;
}

/*
 * Returns GetNom unless it is empty, and GetLogin in that case; a name made only of spaces is
 * kept.
 */
#include "security/ActiveUsers.h"
#include "security/UnitUtilisateur.h"

QString displayName(const TCUtilisateur &user) { return user.GetNom().isEmpty() ? user.GetLogin() : user.GetNom(); }

#pragma once
#include <QString>

class QComboBox;
class TCUtilisateur;

// Fills the box with the active accounts of the session's year (by name, no
// "Tout" entry, the box owning the TCUtilisateur objects) and selects the
// first. Returns the number of users. Throws TAppException.
int loadActiveUsers(QComboBox *box);
const TCUtilisateur *currentActiveUser(const QComboBox *box);
// The name shown for a user (its login when it has none).
QString displayName(const TCUtilisateur &user);

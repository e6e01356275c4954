#pragma once
#include <QString>

class TCUtilisateur;

// The name shown for a user (its login when it has none).
QString displayName(const TCUtilisateur &user);

#include "security/ActiveUsers.h"
#include "core/Session.h"
#include "security/UnitUtilisateur.h"
#include "ui/ComboLoader.h"

#include <QComboBox>

int loadActiveUsers(QComboBox *box)
{
    TCUtilisateur::LoadCombobox(box, session().Annee, 1, false);
    return box->count();
}

const TCUtilisateur *currentActiveUser(const QComboBox *box) { return combo::current<TCUtilisateur>(box); }

QString displayName(const TCUtilisateur &user) { return user.GetNom().isEmpty() ? user.GetLogin() : user.GetNom(); }

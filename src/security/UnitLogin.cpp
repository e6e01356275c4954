/*
 * Drives the login dialog's decisions without widgets: the school-year list and switch, the server
 * clock check, a user's rights and the school identity shown after login. loadSchoolYears fills
 * the year chooser, and chooseSchoolYear points the shared year connection and then the session at
 * another year. TLoginAttempts::attempt checks an account against the session's current year and
 * counts attempts across calls on one object. It calls checkServerClock and loadUserRights itself
 * and writes the session's user fields only on success. Global queries go through execGlobal and
 * year queries through execYear, so the year connection must already point at the intended year.
 */
#include "security/UnitLogin.h"
#include "core/SchemaUpgrade.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Formats.h"
#include "core/Session.h"
#include "core/UnitJournal.h"
#include "security/UnitUtilisateur.h"
#include "core/UnitParametre.h"

#include <QSqlQuery>

QList<TSchoolYearEntry> loadSchoolYears(int *selected)
{
    QList<TSchoolYearEntry> years;
    QSqlQuery q = dataModule().execGlobal(
        QStringLiteral("SELECT code, active FROM annee_scolaire ORDER BY code ASC, active DESC"));
    // sel stays -1 until the first active row is met. With codes A, B, C in order and only B
    // active, it becomes 1.
    int sel = -1;
    while (q.next()) {
        TSchoolYearEntry e{q.value(0).toString(), q.value(1).toString() == QLatin1String("1")};
        if (e.active && sel < 0)
            sel = int(years.size());
        years.append(e);
    }
    // With no active year the first entry is selected, and an empty table leaves -1.
    if (sel < 0 && !years.isEmpty())
        sel = 0;
    if (selected)
        *selected = sel;
    return years;
}

QString chooseSchoolYear(const QString &code, TSession &s)
{
    TALDataModule &dm = dataModule();
    QSqlQuery q = dm.execGlobal(QStringLiteral("SELECT code, active FROM annee_scolaire WHERE code = :code"),
                                {{QStringLiteral("code"), code}});
    // An unknown code, and one matched by more than one row, return the empty text without
    // touching the connection or the session.
    if (!q.next())
        return {};
    const QString found = q.value(0).toString().trimmed();
    const bool active = q.value(1).toString() == QLatin1String("1");
    if (q.next())
        return {};

    const QString invalid = QStringLiteral("Impossible de se connecter au serveur de base de données.\r\n"
                                           "L'année scolaire sélectionnée n'est pas valide.");
    // The code is checked before it becomes a database name. The server connection is tried with
    // the session's credentials before the shared year connection is changed.
    if (!isValidSchoolYearCode(found))
        return invalid;
    const QString database = yearDatabaseName(found);
    if (!testDatabaseConnection(database, s.Utilisateur, s.MotDePasse, s.Port, s.Serveur))
        return invalid;
    // Only here is the shared year connection moved. Every later failure points it back at
    // s.BaseDeDonnees, which still names the previous year because the session is updated last.
    try {
        dm.configureYearConnection(s, database);
    } catch (const TAppException &) {
        // Back to the year the session still names.
        try {
            // A failure to restore is swallowed, and the connection message below is returned
            // either way.
            dm.configureYearConnection(s, s.BaseDeDonnees);
        } catch (const TAppException &) {
        }
        return QStringLiteral("Impossible de se connecter au serveur de base de données.\r\n"
                              "Veuillez vérifier les paramètres de connexion.");
    }
    // A year left behind by an earlier version is refused as at start-up.
    const QString problem = schema::versionProblem(dm.yearConnection(), schema::Kind::Year);
    // A non-empty text from the schema check is the message returned, after restoring the previous
    // year.
    if (!problem.isEmpty()) {
        try {
            dm.configureYearConnection(s, s.BaseDeDonnees);
        } catch (const TAppException &) {
        }
        return problem;
    }
    // Session fields change only once the connection and the schema are accepted, so a refused
    // year leaves the session as it was.
    s.AnneeActive = active;
    s.Annee = found;
    s.BaseDeDonnees = database;
    return {};
}

bool checkServerClock()
{
    TALDataModule &dm = dataModule();
    QSqlQuery q = dm.execGlobal(QStringLiteral(
        "SELECT `id`, `remote_date_time`, `server_date_time`, `remote_address`, `remote_name`, `remote_user`, `is_ok` "
        "FROM `logger` WHERE is_ok = '1' ORDER BY `id` DESC LIMIT 1"));
    const QDateTime now = getServerDateTime();
    // last defaults to today's server date. With no accepted row, or one without a valid date, the
    // check therefore passes.
    QDate last = now.date();
    if (q.next() && q.value(2).toDate().isValid())
        last = q.value(2).toDate();
    // Dates are kept without time of day: only a whole day back fails.
    const bool ok = !(now.date() < last);
    // The row is written whatever the result. Its is_ok decides whether it becomes the reference
    // for the next check, since the query above reads only is_ok = '1' rows.
    dm.execGlobal(QStringLiteral("INSERT INTO `logger`(`remote_date_time`, `server_date_time`, `remote_address`, "
                                 "`remote_name`, `remote_user`, `is_ok`) VALUES (:remote_date_time, "
                                 ":server_date_time, :remote_address, :remote_name, :remote_user, :is_ok)"),
                  {{QStringLiteral("remote_date_time"), fmt::sqlDate(QDate::currentDate())},
                   {QStringLiteral("server_date_time"), fmt::sqlDate(now.date())},
                   {QStringLiteral("remote_address"), getLocalIPAddress()},
                   {QStringLiteral("remote_name"), getComputerName()},
                   {QStringLiteral("remote_user"), getSystemUserName()},
                   {QStringLiteral("is_ok"), ok ? QStringLiteral("1") : QStringLiteral("0")}});
    return ok;
}

QStringList loadUserRights(const QString &login)
{
    QStringList rights;
    // Uses the year connection, so the rights come from the year the session points at. ORDER BY
    // id keeps them in granted order.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT droit FROM droits WHERE utilisateur = :login ORDER BY id"),
                                        {{QStringLiteral("login"), login}});
    while (q.next())
        rights << q.value(0).toString();
    return rights;
}

TSchoolIdentity readSchoolIdentity(const QString &annee)
{
    TSchoolIdentity id;
    // Only the first configuration row by id is used. With none, nomFr stays empty and the title
    // ends with " - ".
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT nom_fr FROM configuration ORDER BY id LIMIT 1"));
    if (q.next())
        id.nomFr = q.value(0).toString();
    id.logo = TParametre::GetParamValueBlob(annee, QStringLiteral("VELTOR_LOGO_ETABLISSEMENT"));
    id.title = baseApplicationTitle() + QStringLiteral(" - ") + id.nomFr;
    // An absent parameter gives the empty default, leaving the " -- " separator beside the other
    // part.
    id.banner1 = id.nomFr + QStringLiteral(" -- ")
                 + TParametre::GetParamValueText(annee, QStringLiteral("VELTOR_SCHOOL_NAME_EN"), QString());
    id.banner2 = TParametre::GetParamValueText(annee, QStringLiteral("VELTOR_SCHOOL_DEVISE_FR"), QString())
                 + QStringLiteral(" -- ")
                 + TParametre::GetParamValueText(annee, QStringLiteral("VELTOR_SCHOOL_DEVISE_EN"), QString());
    return id;
}

QString TLoginAttempts::archiveRefusedText(const QString &annee)
{
    return QStringLiteral("Vous n'êtes pas autorisé à vous connecter pour  l'année scolaire ") + annee;
}

TLoginOutcome TLoginAttempts::attempt(const QString &login, const QString &password, TSession &s)
{
    using Kind = TLoginOutcome::Kind;
    // out starts as WrongCredentials with every flag false. Each branch sets its kind and flags
    // and returns.
    TLoginOutcome out;
    const QString tag = QStringLiteral("[") + login + QStringLiteral("] - Tuitionix - Tentative de connexion, ");

    // The server applies sha1 to the bound password and compares it with the stored value, so a
    // returned row means login and password agree.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT nom, login, etat, is_enseignant FROM utilisateur WHERE login = :login AND pass = sha1(:pas)"),
        {{QStringLiteral("login"), login}, {QStringLiteral("pas"), password}});
    // The counter rises on every call, success included, and only reset() clears it. essai names
    // this attempt's number in the journal texts.
    ++m_counter;
    const QString essai = QStringLiteral("Essai ") + QString::number(m_counter);

    if (!q.next()) {
        out.kind = Kind::WrongCredentials;
        // The journal entry is written only for a login that exists in the session's year.
        if (TCUtilisateur::Exists(login, s.Annee))
            UpdateJournal(login, tag + essai + QStringLiteral(". Login ou mot de passe incorrect."), QStringLiteral("8"),
                          QStringLiteral("5"));
        out.failureSound = true;
        // On the fifth failure (MaxAttempts) no message is set and terminate ends the application.
        // On the third failure the message says two remain, which are attempts 4 and 5.
        if (limitReached()) {
            out.terminate = true;
            return out;
        }
        // Only wrong credentials clear the password field.
        out.clearPassword = true;
        out.message = m_counter == 3 ? QStringLiteral("Nom d'utilisateur ou mot de passe incorrect.\r\nIl vous reste 2 "
                                                      "tentatives.")
                                     : QStringLiteral("Nom d'utilisateur ou mot de passe incorrect.");
        return out;
    }

    const QString nom = q.value(0).toString();
    const QString accountLogin = q.value(1).toString();
    const QString etat = q.value(2).toString();
    const QString enseignant = q.value(3).toString();

    if (etat == QLatin1String("0")) {
        out.kind = Kind::Suspended;
        UpdateJournal(login, tag + essai + QStringLiteral(". Compte suspendu."), journal::DomaineAdministration,
                      journal::OperationConnexion);
        out.failureSound = true;
        if (limitReached()) {
            out.terminate = true;
            return out;
        }
        out.message = m_counter == 3
                          ? QStringLiteral("Votre compte a été suspendu.\r\nVeuillez contacter votre administrateur.")
                          : QStringLiteral("Votre compte a été suspendu.\r\nVeuillez contacter votre administrateur. ");
        return out;
    }

    // The clock is checked only after the credentials and account state are accepted. A refused
    // clock ends the application whatever the counter is.
    if (!checkServerClock()) {
        out.kind = Kind::ClockRefused;
        out.terminate = true;
        out.message = QStringLiteral("Veuillez vouz assurer que la date du serveur est correcte.\r\nL'application va "
                                     "maintenant se terminer.");
        return out;
    }
    // A teacher account ends the application even with correct credentials.
    if (enseignant == QLatin1String("1")) {
        out.kind = Kind::TeacherRefused;
        out.terminate = true;
        out.message = QStringLiteral(
            "Vous n'avez pas le droit de vous connecter à VELTOR Tuitionix avec un compte enseignant.");
        return out;
    }

    // Rights are read with the login as stored in the account, not as typed.
    const QStringList rights = loadUserRights(accountLogin);
    // An archived year needs CONSULTER_LES_ARCHIVES to be entered at all.
    if (!s.AnneeActive && !rights.contains(QStringLiteral("CONSULTER_LES_ARCHIVES"))) {
        out.kind = Kind::ArchiveRefused;
        UpdateJournal(login,
                      tag + QStringLiteral("Nombre d'essais: ") + QString::number(m_counter)
                          + QStringLiteral(". Accès refusé à l'année scolaire archivée ") + s.Annee + QLatin1Char('.'),
                      journal::DomaineAdministration, journal::OperationConnexion);
        // A refused year is a failed attempt like the others.
        if (limitReached()) {
            out.failureSound = true;
            out.terminate = true;
            return out;
        }
        out.message = archiveRefusedText(s.Annee);
        return out;
    }

    // The account's own spelling of the login, whatever case was typed.
    const QString tagOk = QStringLiteral("[") + accountLogin + QStringLiteral("] - Tuitionix - Tentative de connexion, ");
    UpdateJournal(accountLogin,
                  tagOk + QStringLiteral("Nombre d'essais: ") + QString::number(m_counter)
                      + QStringLiteral(". Connexion réussie."),
                  journal::DomaineAdministration, journal::OperationConnexion);
    // Session user fields are written only here, after every check has passed. IsEnseignant is
    // false because teacher accounts were refused above.
    s.Login = accountLogin;
    s.Name = nom;
    s.IsEnseignant = false;
    s.Droits = rights;
    // In the active year any user may write, and in an archived year only with
    // MODIFIER_LES_ARCHIVES. For example, an archived year with CONSULTER_LES_ARCHIVES alone logs
    // in with CanEditArchive false.
    s.CanEditArchive = s.AnneeActive || rights.contains(QStringLiteral("MODIFIER_LES_ARCHIVES"));
    out.kind = Kind::Success;
    return out;
}

/*
 * Runs the first-time set-up of a school year. A five-page dialog collects the year code, the
 * school's details and a first administrator, while TConfigWizard holds every check and database
 * write, so the pages only read fields and move between steps. checkYear must succeed first: it
 * connects both databases, stores the trimmed code and sets three Creer flags that decide which
 * pages appear and what finish() inserts. finish() writes the year database's rows in one
 * transaction, then the global annee_scolaire row in a second one, and only then fills the
 * session. Etape mirrors the visible page index, and Num records whether pages 2 and 3 were
 * passed, so Back from the last page knows where to return.
 */
#include "settings/AssistantConfigU.h"
#include "core/ALDataModuleU.h"
#include "core/TransactionGuard.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Formats.h"
#include "core/Session.h"
#include "ui/Prompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QVBoxLayout>

// Rights granted to the administrator that finish() creates, one droits row per entry, eight rows
// in all.
const QStringList TConfigWizard::AdministratorRights{
    QStringLiteral("USR_CREATION"),           QStringLiteral("USR_MODIFICATION"),
    QStringLiteral("USR_IMPRESSION"),         QStringLiteral("USR_SUPPRESSION"),
    QStringLiteral("SAUVEGARDE_RESTAURATION"), QStringLiteral("ADMINISTRATION_UTILISATEUR_MODIFICATION_PRIVILLEGES"),
    QStringLiteral("ACTIVER_ANNEE_SCOLAIRE"), QStringLiteral("JOURNAL_CONSULTATION")};

// Runs its checks in a fixed order, cheapest first: the code's format, a connection to the global
// database, a connection to the year's database, then three queries. The first failure returns its
// message and leaves code unchanged.
QString TConfigWizard::checkYear(const QString &typedCode)
{
    const QString c = typedCode.trimmed();
    // The check gets the trimmed text, so " 2024/2025 " is tested as "2024/2025".
    if (!isValidSchoolYearCode(c))
        return QStringLiteral("L'année scolaire doit être écrite sous la forme AAAA/AAAA (par exemple 2024/2025).");
    TSession &s = session();
    if (!testDatabaseConnection(s.BaseDeDonneesAL, s.Utilisateur, s.MotDePasse, s.Port, s.Serveur))
        return QStringLiteral("LA BASE DE DONNEE N'EXISTE PAS");
    // The year database's name is derived from the trimmed code; finish() derives the session's
    // BaseDeDonnees with the same call, so both point at one database.
    const QString yearDb = yearDatabaseName(c);
    if (!testDatabaseConnection(yearDb, s.Utilisateur, s.MotDePasse, s.Port, s.Serveur))
        return QStringLiteral("LA BASE DE DONNEE POUR L'ANNEE ") + c + QStringLiteral(" N'EXISTE PAS");
    try {
        TALDataModule &dm = dataModule();
        // Both connections are configured before any query, and the execYear and execGlobal calls
        // in this file, in checkAdministrator and finish() too, rely on them.
        dm.configureGlobalConnection(s, s.BaseDeDonneesAL);
        dm.configureYearConnection(s, yearDb);
        // An empty configuration table means the school details were never saved, so page 2 must
        // be shown and finish() must insert them.
        CreerEtablissement = !dm.execYear(QStringLiteral("SELECT nom_fr FROM configuration")).next();
        // A year whose earlier set-up stopped half-way may have no usable account.
        CreerAdministrateur =
            dm.scalarYear(QStringLiteral("SELECT COUNT(*) FROM utilisateur WHERE etat = :etat"),
                          {{QStringLiteral("etat"), QStringLiteral("1")}})
                .toInt()
            == 0;
        // No annee_scolaire row for this code in the global database means the year is new;
        // finish() then closes the active year and inserts this one.
        CreerAnnee = !dm.execGlobal(QStringLiteral("SELECT code, active, date_debut, date_fin FROM annee_scolaire "
                                                   "WHERE code = :code"),
                                    {{QStringLiteral("code"), c}})
                          .next();
    } catch (const TAppException &e) {
        // The "Une erreur" prefix is what BitBtnSuivantClick uses to show this message as an error
        // rather than as information.
        return QStringLiteral("Une erreur est survenue. \r\n") + e.message();
    }
    // code is set only after every check has passed; finish() refuses to run while it is empty.
    code = c;
    return {};
}

QString TConfigWizard::checkSchool(const TConfigWizardData &d)
{
    // Only the name is required, and a name made of spaces counts as empty. The other school
    // fields may stay blank.
    if (d.nom.trimmed().isEmpty())
        return QStringLiteral("Veuillez entrer le nom de l'établissement scolaire.");
    return {};
}

QString TConfigWizard::checkAdministrator(const TConfigWizardData &d) const
{
    // The trimmed login needs at least four characters: "adm" (3) is refused and "admin" (5)
    // passes. This check and the confirmation check apply even when no administrator will be
    // created.
    if (d.login.trimmed().size() <= 3)
        return QStringLiteral("Veuillez entrer un login d'au moins quatre caractères.");
    if (d.motDePasse != d.confirmation)
        return QStringLiteral("La confirmation du mot de passe est incorrecte.");
    // The length rule and the duplicate check apply only when an administrator will be inserted;
    // otherwise finish() never writes the typed password.
    if (CreerAdministrateur && d.motDePasse.size() < MinPasswordLength)
        return passwordTooShortText();
    if (CreerAdministrateur) {
        try {
            // Looks up the trimmed login, the same value finish() inserts, so a login that differs
            // only by surrounding spaces is still caught.
            if (dataModule().execYear(QStringLiteral("SELECT login FROM utilisateur WHERE login = :login"),
                                      {{QStringLiteral("login"), d.login.trimmed()}})
                    .next())
                return QStringLiteral("Il existe déjà un utilisateur ayant ce login. Veuillez le modifier.");
        } catch (const TAppException &e) {
            return QStringLiteral("Une erreur est survenue. \r\n") + e.message();
        }
    }
    return {};
}

void TConfigWizard::finish(const TConfigWizardData &d)
{
    // Enforces the call order: checkYear must have succeeded on this object before finish() may
    // write anything.
    if (code.isEmpty())
        throw TAppException(QStringLiteral("L'année scolaire n'a pas été vérifiée."));
    TALDataModule &dm = dataModule();
    const QString login = d.login.trimmed();

    // The year database first, all or nothing.
    if (CreerEtablissement || CreerAdministrateur) {
        // Both year-database inserts share this guard. An exception from any insert skips commit()
        // and leaves the transaction to the guard, which keeps the school row and the
        // administrator together.
        TTransactionGuard guard(dm);
        {
            if (CreerEtablissement)
                dm.execYear(QStringLiteral("INSERT INTO configuration(nom_fr, devise_fr, localisation, telephone, fax, "
                                           "adresse) VALUES(:nom, :devise, :localisation, :telephone, :fax, :adresse)"),
                            {{QStringLiteral("nom"), d.nom.trimmed()},
                             {QStringLiteral("devise"), d.devise},
                             {QStringLiteral("localisation"), d.localisation},
                             {QStringLiteral("telephone"), d.telephone},
                             {QStringLiteral("fax"), d.fax},
                             {QStringLiteral("adresse"), d.adresse}});
            if (CreerAdministrateur) {
                // Repeats the length rule from checkAdministrator so finish() holds it on its own;
                // throwing here also skips commit().
                if (d.motDePasse.size() < MinPasswordLength)
                    throw TAppException(passwordTooShortText());
                // The password is sent as typed and hashed by the database's sha1() inside the
                // INSERT. etat '1' is the state checkYear counts when it looks for a usable
                // account.
                dm.execYear(QStringLiteral("INSERT INTO utilisateur(login, pass, etat, nom) "
                                           "VALUES(:login, sha1(:pass), :etat, :nom)"),
                            {{QStringLiteral("login"), login},
                             {QStringLiteral("pass"), d.motDePasse},
                             {QStringLiteral("etat"), QStringLiteral("1")},
                             {QStringLiteral("nom"), d.nomAdmin}});
                // Rights are keyed by login, so the same trimmed login used for the user row is
                // reused here.
                for (const QString &right : AdministratorRights)
                    dm.execYear(QStringLiteral("INSERT INTO droits(utilisateur, droit) VALUES (:utilisateur, :droit)"),
                                {{QStringLiteral("utilisateur"), login}, {QStringLiteral("droit"), right}});
            }
        }
        guard.commit();
    }

    // The global year row last: while it is missing, the wizard runs again.
    if (CreerAnnee) {
        // The date comes from the server, not the local clock. It serves both as the old year's
        // end and as the new year's start.
        const QString today = fmt::sqlDate(getServerDateTime().date());
        QSqlDatabase g = dm.globalConnection();
        // This part has its own transaction on the global connection, begun after the year rows
        // are committed. If it fails, the next checkYear finds the configuration row and the
        // active user, so only CreerAnnee is set and only this part runs again.
        if (!g.transaction())
            throw TAppException(g.lastError().text());
        try {
            // Every year still marked active is closed first, so after the commit the new code is
            // the only active row.
            dm.execGlobal(QStringLiteral("UPDATE annee_scolaire SET active = '0', date_fin = :date_fin WHERE active = '1'"),
                          {{QStringLiteral("date_fin"), today}});
            dm.execGlobal(QStringLiteral("INSERT INTO annee_scolaire(code, active, date_debut, nom_etablissement) "
                                         "VALUES(:code, :active, :date_debut, :nom_etablissement)"),
                          {{QStringLiteral("code"), code},
                           {QStringLiteral("active"), QStringLiteral("1")},
                           {QStringLiteral("date_debut"), today},
                           {QStringLiteral("nom_etablissement"), d.nom.trimmed()}});
            if (!g.commit())
                throw TAppException(g.lastError().text());
        } catch (...) {
            // Any exception, including a failed commit, rolls back both statements and is rethrown
            // to BitBtnSuivantClick.
            g.rollback();
            throw;
        }
    }

    // Reached only when every needed write has succeeded; the session then points at the new
    // year's database and login.
    TSession &s = session();
    s.AnneeActive = true;
    s.Annee = code;
    s.BaseDeDonnees = yearDatabaseName(code);
    s.Login = login;
    s.Name = d.nomAdmin;
}

// ---------------------------------------------------------------------------

namespace {
// Makes a wrapping label. Big headings are bold at 1.3 times the default point size; for example,
// 9 pt becomes 11.7 pt.
QLabel *heading(const QString &text, QWidget *parent, bool big = true)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (big) {
        QFont f = l->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.3);
        l->setFont(f);
    }
    return l;
}

// Makes a named line edit limited to maxLength characters; masked edits hide the typed text in the
// two password fields.
QLineEdit *edit(QWidget *parent, const char *name, int maxLength, const QString &preset = {}, bool masked = false)
{
    auto *e = new QLineEdit(preset, parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    if (masked) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    return e;
}
} // namespace

TAssistantConfig::TAssistantConfig(const QString &presetYear, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AssistantConfig"));
    setWindowTitle(QStringLiteral("AcademyLedger Version 1.0 -- Assistant de Configuration"));
    // Pages are added in the order 0 to 4 below, so a stack index equals the step number kept in
    // Etape.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));

    // 0: welcome
    auto *p0 = new QWidget(m_pages);
    auto *v0 = new QVBoxLayout(p0);
    v0->addWidget(heading(QStringLiteral("Bienvenue dans l'Assistant de configuration de AcademyLedger"), p0));
    v0->addWidget(heading(QStringLiteral("Cet Assistant vous aide à :"), p0, false));
    v0->addWidget(heading(QStringLiteral("- Initialiser la première session scolaire "), p0, false));
    v0->addWidget(heading(QStringLiteral("- Enregistrer toutes les informations à propos de              votre "
                                         "établissement scolaire"),
                          p0, false));
    v0->addWidget(heading(QStringLiteral("- Créer le compte administrateur"), p0, false));
    v0->addWidget(heading(QStringLiteral("Etablir une connexion avec la base de donnée"), p0, false));
    v0->addStretch();

    // 1: school year
    auto *p1 = new QWidget(m_pages);
    auto *v1 = new QVBoxLayout(p1);
    v1->addWidget(heading(QStringLiteral("Paramètres de connexion de VELTOR Report"), p1));
    // The year field starts with the caller's presetYear; the other pages start with sample values
    // the user can overwrite.
    m_annee = edit(p1, "EditAnnee", 20, presetYear);
    auto *f1 = new QFormLayout;
    f1->addRow(QStringLiteral("Année scolaire :"), m_annee);
    v1->addLayout(f1);
    v1->addStretch();

    // 2: school
    auto *p2 = new QWidget(m_pages);
    auto *v2 = new QVBoxLayout(p2);
    v2->addWidget(heading(QStringLiteral("Informations sur votre établissement scolaire"), p2));
    v2->addWidget(heading(QStringLiteral("Entrer toutes les informations demandées sur votre établissement scolaire"),
                          p2, false));
    m_nom = edit(p2, "EditNom", 100, QStringLiteral("ETABLISSEMENT DU SUCCES"));
    m_devise = edit(p2, "EditDevise", 100);
    m_localisation = edit(p2, "EditLocalisation", 200, QStringLiteral("Quartier du succès"));
    m_telephone = edit(p2, "EditTelephone", 50, QStringLiteral("22000000"));
    m_adresse = edit(p2, "EditAdresse", 50);
    m_fax = edit(p2, "EditFax", 40);
    auto *f2 = new QFormLayout;
    f2->addRow(QStringLiteral("Nom :"), m_nom);
    f2->addRow(QStringLiteral("Devise :"), m_devise);
    f2->addRow(QStringLiteral("Localisation :"), m_localisation);
    f2->addRow(QStringLiteral("Téléphone :"), m_telephone);
    f2->addRow(QStringLiteral("Adresse :"), m_adresse);
    f2->addRow(QStringLiteral("Fax :"), m_fax);
    v2->addLayout(f2);
    v2->addStretch();

    // 3: administrator
    auto *p3 = new QWidget(m_pages);
    auto *v3 = new QVBoxLayout(p3);
    v3->addWidget(heading(QStringLiteral("Créer et activer le compte administrateur"), p3));
    v3->addWidget(heading(QStringLiteral("Administration et sécurite des informations"), p3, false));
    m_login = edit(p3, "EditLogin", 30, QStringLiteral("admin"));
    m_pass = edit(p3, "EditMotDePasse", 30, {}, true);
    m_confirm = edit(p3, "EditConfirmation", 30, {}, true);
    m_nomAdmin = edit(p3, "EditNomAdministrateur", 30, QStringLiteral("Administrateur"));
    auto *f3 = new QFormLayout;
    f3->addRow(QStringLiteral("Login :"), m_login);
    f3->addRow(QStringLiteral("Mot de passe :"), m_pass);
    f3->addRow(QStringLiteral("Confirmer mot de passe :"), m_confirm);
    f3->addRow(QStringLiteral("Nom :"), m_nomAdmin);
    v3->addLayout(f3);
    v3->addStretch();

    // 4: end
    auto *p4 = new QWidget(m_pages);
    auto *v4 = new QVBoxLayout(p4);
    v4->addWidget(heading(QStringLiteral("L'Assistant a terminé la configuration de AcademyLedger"), p4));
    v4->addStretch();

    // The order of this list fixes the page indexes that goTo and the switch in BitBtnSuivantClick
    // rely on.
    for (QWidget *p : {p0, p1, p2, p3, p4})
        m_pages->addWidget(p);

    m_precedent = new QPushButton(QStringLiteral("&Précédent"), this);
    m_precedent->setObjectName(QStringLiteral("BitBtnPrecedent"));
    m_suivant = new QPushButton(QStringLiteral("&Suivant"), this);
    m_suivant->setObjectName(QStringLiteral("BitBtnSuivant"));
    // Enter triggers Suivant. Précédent and Quitter have autoDefault turned off so that they don't
    // take Enter over when they have focus.
    m_suivant->setDefault(true);
    m_quitter = new QPushButton(QStringLiteral("&Quitter"), this);
    m_quitter->setObjectName(QStringLiteral("BitBtnQuitter"));
    m_precedent->setAutoDefault(false);
    m_quitter->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_precedent);
    buttons->addWidget(m_suivant);
    buttons->addWidget(m_quitter);
    auto *v = new QVBoxLayout(this);
    v->addWidget(m_pages, 1);
    v->addLayout(buttons);
    resize(560, 360);

    connect(m_suivant, &QPushButton::clicked, this, &TAssistantConfig::BitBtnSuivantClick);
    connect(m_precedent, &QPushButton::clicked, this, &TAssistantConfig::BitBtnPrecedentClick);
    connect(m_quitter, &QPushButton::clicked, this, &TAssistantConfig::BitBtnQuitterClick);
    // Starts on the welcome page with Précédent hidden.
    goTo(0);
}

void TAssistantConfig::goTo(int step)
{
    // Etape and the visible page are always set together here; the click handlers read Etape to
    // know which page is shown.
    Etape = step;
    m_pages->setCurrentIndex(step);
    m_precedent->setVisible(step > 0);
    // On the last page the forward button becomes Terminer, which runs finish().
    m_suivant->setText(step == 4 ? QStringLiteral("&Terminer") : QStringLiteral("&Suivant"));
}

// Takes a snapshot of every field on each click, so TConfigWizard never touches the widgets.
TConfigWizardData TAssistantConfig::data() const
{
    TConfigWizardData d;
    d.annee = m_annee->text();
    d.nom = m_nom->text();
    d.devise = m_devise->text();
    d.localisation = m_localisation->text();
    d.telephone = m_telephone->text();
    d.adresse = m_adresse->text();
    d.fax = m_fax->text();
    d.login = m_login->text();
    d.motDePasse = m_pass->text();
    d.confirmation = m_confirm->text();
    d.nomAdmin = m_nomAdmin->text();
    return d;
}

void TAssistantConfig::BitBtnSuivantClick()
{
    const TConfigWizardData d = data();
    switch (Etape) {
    case 0:
        goTo(1);
        return;
    case 1: {
        // checkYear fills the Creer flags. nextStep() then goes to the school page if anything
        // must be created, or straight to the end page when the year, the school and an active
        // user all exist.
        const QString message = m_wizard.checkYear(d.annee);
        if (!message.isEmpty()) {
            if (message.startsWith(QStringLiteral("Une erreur")))
                prompts().error(message);
            else
                prompts().information(message);
            return;
        }
        // Num set to false records that pages 2 and 3 may be skipped, so Back from the end page
        // returns to the year page.
        Num = false;
        goTo(m_wizard.nextStep());
        return;
    }
    case 2: {
        const QString message = TConfigWizard::checkSchool(d);
        if (!message.isEmpty()) {
            prompts().error(message);
            return;
        }
        goTo(3);
        return;
    }
    case 3: {
        const QString message = m_wizard.checkAdministrator(d);
        if (!message.isEmpty()) {
            prompts().error(message);
            return;
        }
        // Num set to true records that the administrator page was passed, so Back from the end
        // page returns to it.
        Num = true;
        goTo(4);
        return;
    }
    case 4:
        try {
            // On failure the dialog stays on the last page so the user can retry or go back; OK
            // and m_closing stay false.
            m_wizard.finish(d);
        } catch (const TAppException &e) {
            prompts().error(QStringLiteral("Une erreur est survenue. \r\n") + e.message());
            return;
        }
        prompts().information(QStringLiteral("PARAMETRES ENREGISTRES AVEC SUCCES"));
        OK = true;
        // m_closing lets any later reject() pass through without asking whether to quit.
        m_closing = true;
        accept();
        return;
    }
}

void TAssistantConfig::BitBtnPrecedentClick()
{
    switch (Etape) {
    case 1: goTo(0); break;
    case 2: goTo(1); break;
    case 3: goTo(2); break;
    // From the end page, Back goes to page 3 when the school and administrator pages were used,
    // and to page 1 otherwise. On page 0 Back does nothing.
    case 4: goTo(Num ? 3 : 1); break;
    default: break;
    }
}

void TAssistantConfig::BitBtnQuitterClick()
{
    // Declining leaves the wizard on its current page.
    if (!prompts().question(QStringLiteral("Voulez-vous quitter le logiciel et le paramètrer plus tard?")))
        return;
    QuitterDemande = true;
    // m_closing is set and QDialog::reject is called directly, so the reject() override doesn't
    // ask a second time.
    m_closing = true;
    QDialog::reject();
}

void TAssistantConfig::reject()
{
    // Escape or the window's close box asks like "&Quitter".
    if (m_closing)
        QDialog::reject();
    else
        BitBtnQuitterClick();
}

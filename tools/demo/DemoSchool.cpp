/*
 * Builds a complete demonstration school year in an empty database from one seed: structure, fees,
 * students and families, reductions, payments, expenses and other incomes, exam candidacies,
 * identity and photos. construire runs a fixed sequence of steps through etape, and most of them
 * read back by name or code the ids they need; later steps use the classes, fees, families and
 * matricules gathered by earlier ones. Before the writes, reglerHorloge stages the database
 * session clock so that records carry plausible dates inside the year, and a guard puts the real
 * clock back when construire leaves, even by an exception. Every draw comes from Tirage on
 * std::mt19937, so the same seed and options give the same school; expenses and exams use streams
 * of their own, derived from the same seed.
 */
#include "DemoSchool.h"
#include "DemoIdentite.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/Session.h"
#include "expenses/DepenseOps.h"
#include "expenses/OtherIncomesOps.h"
#include "fees/FraisOps.h"
#include "fees/FraisParEleve.h"
#include "fees/Standing.h"
#include "fees/UniteCFrais.h"
#include "payments/ListeVersement.h"
#include "payments/UnitVersement.h"
#include "school/ClasseOps.h"
#include "school/SchoolOps.h"
#include "school/UniteCMotifReduction.h"
#include "security/UnitDroits.h"
#include "settings/AssistantConfigU.h"
#include "students/EnregEleve.h"
#include "students/EleveExamen.h"
#include "students/EnrolmentHooks.h"
#include "students/GroupeEleve.h"
#include "students/UnitGenerationMatricule.h"
#include "students/UniteCParamMatricule.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <random>
#include <vector>

namespace demo {

namespace {

// std::mt19937's sequence is fixed by the standard; the distributions of the
// standard library are not, so the draws are made here.
class Tirage {
public:
    // Each draw of a build comes from one engine in a fixed order, so adding, removing or
    // reordering a draw changes everything drawn after it for the same seed. entier does not use
    // the engine at all when n is at most 1, so such a call consumes nothing.
    explicit Tirage(quint32 graine) : m_gen(graine) {}
    // 0 .. n-1
    int entier(int n) { return n <= 1 ? 0 : int(m_gen() % quint32(n)); }
    // Inclusive on both ends: entre(2, 6) gives 2 to 6, five values. min equal to max, or a
    // reversed range, gives min without a draw, because entier then returns 0.
    int entre(int min, int max) { return min + entier(max - min + 1); }
    // True for p values out of a hundred, since entier(100) gives 0 to 99: p = 16 accepts 16 of
    // them, p = 0 never does and p = 100 always does.
    bool pourcent(int p) { return entier(100) < p; }
    // Picks one element uniformly. The list must not be empty, because entier(0) returns 0 and
    // at(0) is then read.
    template <typename T> const T &parmi(const QList<T> &l) { return l.at(entier(int(l.size()))); }

private:
    // Only raw engine outputs are used, and the standard fixes their sequence for a given seed, so
    // every platform draws the same values.
    std::mt19937 m_gen;
};

// One year of a section. rang sets the students' age (10 + rang, sometimes one more), and examen
// marks the years that may sit an exam and receive exam-only fees.
struct Niveau {
    QString code, nom, prefixeClasse;
    int rang = 0;   // 1 = first year
    bool examen = false;
};

// A language section. langue is a code looked up in the langue table and also selects the name
// lists; niveaux are in year order, which niveauxDesClasses relies on.
struct Section {
    QString code, libelle, langue;
    QList<Niveau> niveaux;
};

// Built once and never modified, so ClasseDemo can keep pointers into it for the whole run. Index
// 0 is the French section, which gets the odd class. Its exam years are 3E, 1ERE and TLE; the
// English section's are F5 and US.
const QList<Section> &sections()
{
    static const QList<Section> s{
        {QStringLiteral("ESG"), QStringLiteral("Enseignement secondaire général"), QStringLiteral("FR"),
         {{QStringLiteral("6E"), QStringLiteral("Sixième"), QStringLiteral("6ème"), 1, false},
          {QStringLiteral("5E"), QStringLiteral("Cinquième"), QStringLiteral("5ème"), 2, false},
          {QStringLiteral("4E"), QStringLiteral("Quatrième"), QStringLiteral("4ème"), 3, false},
          {QStringLiteral("3E"), QStringLiteral("Troisième"), QStringLiteral("3ème"), 4, true},
          {QStringLiteral("2NDE"), QStringLiteral("Seconde"), QStringLiteral("2nde"), 5, false},
          {QStringLiteral("1ERE"), QStringLiteral("Première"), QStringLiteral("1ère"), 6, true},
          {QStringLiteral("TLE"), QStringLiteral("Terminale"), QStringLiteral("Tle"), 7, true}}},
        {QStringLiteral("GSE"), QStringLiteral("General secondary education"), QStringLiteral("EN"),
         {{QStringLiteral("F1"), QStringLiteral("Form 1"), QStringLiteral("Form 1"), 1, false},
          {QStringLiteral("F2"), QStringLiteral("Form 2"), QStringLiteral("Form 2"), 2, false},
          {QStringLiteral("F3"), QStringLiteral("Form 3"), QStringLiteral("Form 3"), 3, false},
          {QStringLiteral("F4"), QStringLiteral("Form 4"), QStringLiteral("Form 4"), 4, false},
          {QStringLiteral("F5"), QStringLiteral("Form 5"), QStringLiteral("Form 5"), 5, true},
          {QStringLiteral("LS"), QStringLiteral("Lower Sixth"), QStringLiteral("Lower Sixth"), 6, false},
          {QStringLiteral("US"), QStringLiteral("Upper Sixth"), QStringLiteral("Upper Sixth"), 7, true}}}};
    return s;
}

// Family names and given names per sex, drawn with Tirage::parmi. A mother's family name is drawn
// separately from the same family list.
struct Noms {
    QList<QString> familles, garcons, filles;
};

const Noms &noms(const QString &langue)
{
    static const Noms fr{
        {QStringLiteral("Mbarga"), QStringLiteral("Nkoulou"), QStringLiteral("Ateba"), QStringLiteral("Essomba"),
         QStringLiteral("Fouda"), QStringLiteral("Ngono"), QStringLiteral("Owona"), QStringLiteral("Tchoupo"),
         QStringLiteral("Kamga"), QStringLiteral("Fotso"), QStringLiteral("Nguemo"), QStringLiteral("Djoko"),
         QStringLiteral("Tagne"), QStringLiteral("Mvondo"), QStringLiteral("Abena"), QStringLiteral("Onana"),
         QStringLiteral("Eyenga"), QStringLiteral("Bella"), QStringLiteral("Manga"), QStringLiteral("Ndzana"),
         QStringLiteral("Tsala"), QStringLiteral("Mballa"), QStringLiteral("Etoundi"), QStringLiteral("Nana"),
         QStringLiteral("Kengne"), QStringLiteral("Simo"), QStringLiteral("Wamba"), QStringLiteral("Noubissi"),
         QStringLiteral("Tchinda"), QStringLiteral("Bidias"), QStringLiteral("Ekotto"), QStringLiteral("Moukoko"),
         QStringLiteral("Ndjock"), QStringLiteral("Ebongue"), QStringLiteral("Lemaire"), QStringLiteral("Girard")},
        {QStringLiteral("Jean"), QStringLiteral("Paul"), QStringLiteral("Serge"), QStringLiteral("Franck"),
         QStringLiteral("Arnaud"), QStringLiteral("Cédric"), QStringLiteral("Hervé"), QStringLiteral("Joël"),
         QStringLiteral("Landry"), QStringLiteral("Boris"), QStringLiteral("Yannick"), QStringLiteral("Éric"),
         QStringLiteral("Stéphane"), QStringLiteral("Olivier"), QStringLiteral("Thierry"), QStringLiteral("Brice"),
         QStringLiteral("Rodrigue"), QStringLiteral("Christian"), QStringLiteral("Patrick"), QStringLiteral("Ulrich")},
        {QStringLiteral("Marie"), QStringLiteral("Christelle"), QStringLiteral("Nadège"), QStringLiteral("Sandrine"),
         QStringLiteral("Josiane"), QStringLiteral("Carine"), QStringLiteral("Aurélie"), QStringLiteral("Laure"),
         QStringLiteral("Mireille"), QStringLiteral("Estelle"), QStringLiteral("Pélagie"), QStringLiteral("Murielle"),
         QStringLiteral("Ange"), QStringLiteral("Grâce"), QStringLiteral("Hélène"), QStringLiteral("Brigitte"),
         QStringLiteral("Chantal"), QStringLiteral("Flore"), QStringLiteral("Inès"), QStringLiteral("Léa")}};
    static const Noms en{
        {QStringLiteral("Ndive"), QStringLiteral("Tabi"), QStringLiteral("Ashu"), QStringLiteral("Ayuk"),
         QStringLiteral("Nkwenti"), QStringLiteral("Fru"), QStringLiteral("Ngwa"), QStringLiteral("Tanyi"),
         QStringLiteral("Mbah"), QStringLiteral("Nfor"), QStringLiteral("Che"), QStringLiteral("Neba"),
         QStringLiteral("Akwo"), QStringLiteral("Enow"), QStringLiteral("Fon"), QStringLiteral("Ngu"),
         QStringLiteral("Agbor"), QStringLiteral("Ebai"), QStringLiteral("Tambe"), QStringLiteral("Bate"),
         QStringLiteral("Johnson"), QStringLiteral("Walker"), QStringLiteral("Brown"), QStringLiteral("Taylor"),
         QStringLiteral("Morgan"), QStringLiteral("Atanga"), QStringLiteral("Nji"), QStringLiteral("Forbah")},
        {QStringLiteral("John"), QStringLiteral("Peter"), QStringLiteral("James"), QStringLiteral("Emmanuel"),
         QStringLiteral("Samuel"), QStringLiteral("Godwill"), QStringLiteral("Clinton"), QStringLiteral("Desmond"),
         QStringLiteral("Kelvin"), QStringLiteral("Bryan"), QStringLiteral("Elvis"), QStringLiteral("Collins"),
         QStringLiteral("Derick"), QStringLiteral("Wilfred"), QStringLiteral("Divine"), QStringLiteral("Michael")},
        {QStringLiteral("Mary"), QStringLiteral("Grace"), QStringLiteral("Blessing"), QStringLiteral("Gladys"),
         QStringLiteral("Joy"), QStringLiteral("Faith"), QStringLiteral("Mercy"), QStringLiteral("Vanessa"),
         QStringLiteral("Brenda"), QStringLiteral("Sharon"), QStringLiteral("Linda"), QStringLiteral("Comfort"),
         QStringLiteral("Precious"), QStringLiteral("Stella"), QStringLiteral("Ruth"), QStringLiteral("Esther")}};
    // Any code other than EN, including an empty one, gets the French lists.
    return langue == QLatin1String("EN") ? en : fr;
}

// Drawn both for birthplaces and for the town part of a family's address.
const QList<QString> &villes()
{
    static const QList<QString> v{
        QStringLiteral("Yaoundé"), QStringLiteral("Douala"),   QStringLiteral("Bafoussam"), QStringLiteral("Bamenda"),
        QStringLiteral("Buea"),    QStringLiteral("Limbé"),    QStringLiteral("Garoua"),    QStringLiteral("Maroua"),
        QStringLiteral("Bertoua"), QStringLiteral("Ebolowa"),  QStringLiteral("Kribi"),     QStringLiteral("Dschang"),
        QStringLiteral("Kumba"),   QStringLiteral("Nkongsamba"), QStringLiteral("Ngaoundéré")};
    return v;
}

// Paired with a town from villes to form a family's address.
const QList<QString> &quartiers()
{
    static const QList<QString> q{QStringLiteral("Bastos"),      QStringLiteral("Mvog-Ada"), QStringLiteral("Essos"),
                                  QStringLiteral("Biyem-Assi"),  QStringLiteral("Mendong"),  QStringLiteral("Nkolbisson"),
                                  QStringLiteral("Ekounou"),     QStringLiteral("Odza"),     QStringLiteral("Emana"),
                                  QStringLiteral("Nlongkak")};
    return q;
}

// montant is in whole francs. categorie names a fee category that is created the first time it is
// met. examensSeulement keeps the fee off levels without an exam.
struct ModeleFrais {
    QString libelle;
    int montant;
    QString categorie;
    bool examensSeulement;
};

// The first o.frais models are used in order: index 0 is always paid in one instalment, and index
// 1 is the fee that reductions are computed on.
const QList<ModeleFrais> &modelesFrais()
{
    static const QList<ModeleFrais> f{
        {QStringLiteral("Frais d'inscription"), 10000, QStringLiteral("Scolarité"), false},
        {QStringLiteral("Pension"), 120000, QStringLiteral("Scolarité"), false},
        {QStringLiteral("APEE"), 25000, QStringLiteral("Associations"), false},
        {QStringLiteral("Frais d'examen"), 15000, QStringLiteral("Examens"), true},
        {QStringLiteral("Tenue scolaire"), 12500, QStringLiteral("Fournitures"), false},
        {QStringLiteral("Informatique"), 10000, QStringLiteral("Activités"), false},
        {QStringLiteral("Bibliothèque"), 5000, QStringLiteral("Activités"), false},
        {QStringLiteral("Sport"), 6000, QStringLiteral("Activités"), false},
        {QStringLiteral("Santé scolaire"), 3000, QStringLiteral("Associations"), false},
        {QStringLiteral("Carte scolaire"), 2500, QStringLiteral("Fournitures"), false}};
    return f;
}

// Progress is reported only when a callback is set; otherwise the line is dropped.
void dire(const TDemoOptions &o, const QString &ligne)
{
    if (o.progres)
        o.progres(ligne);
}

// Runs one step; a failure names it.
template <typename F> auto etape(const QString &nom, F &&f) -> decltype(f())
{
    // Only TAppException is reworded, with the step's name in front; any other exception passes
    // through unchanged. The step's return value, if any, is passed back as is.
    try {
        return f();
    } catch (const TAppException &e) {
        throw TAppException(QStringLiteral("École de démonstration, étape « ") + nom + QStringLiteral(" » : ")
                            + e.message());
    }
}

// Looks up a row by its code in the year database. The table name is concatenated into the query
// text, hence the assertion that limits it to two names. A code with no row gives 0 through
// QVariant::toInt.
int idParCode(const QString &table, const QString &code)
{
    // Fixed table names only.
    Q_ASSERT(table == QLatin1String("langue") || table == QLatin1String("section"));
    return dataModule()
        .scalarYear(QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE code = :c"),
                    {{QStringLiteral("c"), code}})
        .toInt();
}

// Makes one draw per digit, so n digits always consume n values of the stream; '0' plus 0 to 9
// stays within the digit characters.
QString chiffres(Tirage &t, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(QLatin1Char('0' + t.entier(10)));
    return s;
}

// Siblings share one record: each child copies its name, parents, phone and address. enfants lists
// matricules in registration order, and the reduction step uses the position in that list.
struct Famille {
    QString nom, pere, mere, telephone, adresse, langue;
    QStringList enfants;
};

// niveau points into the static sections() list and stays valid for the whole run. langue selects
// the name lists for the students placed in the class.
struct ClasseDemo {
    QString code;
    const Niveau *niveau;
    QString langue;
};

// The level of each of a section's k classes, in level order. With fewer
// classes than levels, the first and the final year come first, then the
// years that end with an exam (so that candidates exist), then the others
// spread evenly.
QList<int> niveauxDesClasses(const QList<Niveau> &niveaux, int k)
{
    // Precondition: k is at least 1. construire guarantees this, since it requires two classes and
    // splits them so that each section gets one or more.
    const int nbNiv = int(niveaux.size());
    QList<int> out;
    // With at least as many classes as levels, classes are spread by j * nbNiv / k. Seven levels
    // and nine classes give levels 0, 0, 1, 2, 3, 3, 4, 5, 6, already in order.
    if (k >= nbNiv) {
        for (int j = 0; j < k; ++j)
            out << j * nbNiv / k;
        return out;
    }
    // Priorities are the first and last year, then each exam year in level order. For the French
    // section (exams at indices 3, 5 and 6) this gives 0, 6, 3, 5.
    QList<int> prioritaires{0, nbNiv - 1};
    for (int i = 0; i < nbNiv; ++i)
        if (niveaux.at(i).examen && !prioritaires.contains(i))
            prioritaires << i;
    // Stops once k levels are taken: with k = 1 only the first year gets a class, and with k = 2
    // the first and final years do.
    for (int i = 0; i < prioritaires.size() && out.size() < k; ++i)
        if (!out.contains(prioritaires.at(i)))
            out << prioritaires.at(i);
    QList<int> autres;
    for (int i = 0; i < nbNiv; ++i)
        if (!out.contains(i))
            autres << i;
    const int reste = k - int(out.size());
    const int m = int(autres.size());
    // The remaining classes take evenly spaced entries of autres, the first and last included; a
    // single remaining class takes the middle entry. Example, French section with k = 6: out holds
    // 0, 6, 3, 5; autres is 1, 2, 4; reste is 2. Indices 0 and 2 give levels 1 and 4, and the
    // sorted result is 0, 1, 3, 4, 5, 6. Because k < nbNiv, autres always has at least reste
    // entries.
    for (int i = 0; i < reste; ++i)
        out << autres.at(reste == 1 ? m / 2 : (i * (m - 1) + (reste - 1) / 2) / (reste - 1));
    // Level order matters to the caller, which assigns the letters A, B, … to successive classes
    // of the same level.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Mixing the seed with a fixed constant gives the password its own stream, separate from the
// school's draws. The same seed always gives the same password: "Demo-" followed by six digits.
QString motDePasseParDefaut(quint32 graine)
{
    Tirage t(graine ^ 0x5eed1234u);
    return QStringLiteral("Demo-") + chiffres(t, 6);
}

QString anneeDe(const QDate &date)
{
    // August already belongs to the new year: 15 September 2024 and 1 March 2025 both give
    // 2024/2025, while 31 July 2024 gives 2023/2024.
    const int debut = date.month() >= 8 ? date.year() : date.year() - 1;
    return QString::number(debut) + QLatin1Char('/') + QString::number(debut + 1);
}

// SET TIMESTAMP is the MySQL/MariaDB statement that fixes a session's current time, so rows that
// the server stamps during the following writes carry the staged moment. Both the global and the
// year connection are set, so both clocks agree.
void reglerHorloge(const QDateTime &moment)
{
    TALDataModule &dm = dataModule();
    // An invalid moment, such as a default QDateTime, returns both sessions to the real clock.
    if (!moment.isValid()) {
        dm.execGlobal(QStringLiteral("SET TIMESTAMP = DEFAULT"));
        dm.execYear(QStringLiteral("SET TIMESTAMP = DEFAULT"));
        return;
    }
    // Seconds since the epoch, the unit SET TIMESTAMP takes.
    const QVariantMap b{{QStringLiteral("t"), moment.toSecsSinceEpoch()}};
    dm.execGlobal(QStringLiteral("SET TIMESTAMP = :t"), b);
    dm.execYear(QStringLiteral("SET TIMESTAMP = :t"), b);
}

TDemoResult construire(const TDemoOptions &o)
{
    // Checked before anything is written. Students and payments may be zero. Two classes are the
    // minimum so that each section gets one, and one to three instalments match the three due
    // dates used for fees.
    if (o.eleves < 0 || o.classes < 2 || o.frais < 1 || o.tranchesMax < 1 || o.tranchesMax > 3 || o.versements < 0)
        throw TAppException(QStringLiteral("Paramètres de l'école de démonstration invalides : il faut au moins deux "
                                           "classes, un frais, de une à trois tranches."));
    Tirage t(o.graine);
    TDemoResult r;
    // With no year given, the school year containing today is built.
    r.annee = o.annee.isEmpty() ? anneeDe(QDate::currentDate()) : o.annee;
    if (!isValidSchoolYearCode(r.annee))
        throw TAppException(QStringLiteral("Année scolaire invalide : ") + r.annee);
    // The first four characters are the starting year, 2024 for 2024/2025; every date below is
    // built from it.
    const int an = r.annee.left(4).toInt();
    r.login = o.login;
    // With no password given, the one derived from the seed is used, so the caller can rebuild it
    // from the seed alone.
    r.motDePasse = o.motDePasse.isEmpty() ? motDePasseParDefaut(o.graine) : o.motDePasse;

    // The school opens on 1 September; payments, expenses and incomes are dated between this day
    // and fin.
    const QDate rentree(an, 9, 1);
    QDate fin = o.finVersements;
    if (!fin.isValid())
        fin = std::min(QDate(an + 1, 6, 30), QDate::currentDate().addDays(-1));
    // A span shorter than two weeks is stretched to 30 September. Built on 10 September of the
    // starting year, yesterday (9 September) is before 15 September, so fin becomes 30 September.
    // The payment calendar therefore always holds at least one weekday.
    if (fin < rentree.addDays(14))
        fin = rentree.addDays(29);
    // minutes counts from midnight: 7 * 60 + 30 is 07:30.
    auto moment = [](const QDate &d, int minutes) { return QDateTime(d, QTime(minutes / 60, minutes % 60)); };

    // Destroyed when construire returns or unwinds, this guard puts both sessions back on the real
    // clock. Its errors are swallowed because a destructor that throws during unwinding would
    // terminate the program.
    struct HorlogeReelle {
        ~HorlogeReelle()
        {
            try {
                reglerHorloge({});
            } catch (...) {
            }
        }
    } horlogeReelle;

    // ---- Year, school identity and administrator, as the wizard does ----
    etape(QStringLiteral("année et administrateur"), [&] {
        // Set to 20 August, before the other records, so the school and its administrator are
        // dated first.
        reglerHorloge(moment(QDate(an, 8, 20), 8 * 60));
        TConfigWizard w;
        // A non-empty message is the wizard's reason to refuse the year.
        const QString e = w.checkYear(r.annee);
        if (!e.isEmpty())
            throw TAppException(e);
        // The wizard must be about to create both the school and its administrator; otherwise the
        // year's database already holds data, and nothing is written.
        if (!w.CreerEtablissement || !w.CreerAdministrateur)
            throw TAppException(QStringLiteral("La base de l'année ") + r.annee
                                + QStringLiteral(" n'est pas vide : l'école de démonstration se construit dans une "
                                                 "base neuve."));
        TConfigWizardData d;
        d.annee = r.annee;
        d.nom = QStringLiteral("Collège bilingue Les Collines");
        d.devise = QStringLiteral("Travail - Discipline - Réussite");
        d.localisation = QStringLiteral("Yaoundé");
        d.telephone = QStringLiteral("222 20 30 40");
        d.adresse = QStringLiteral("BP 1450 Yaoundé");
        d.login = r.login;
        d.motDePasse = r.motDePasse;
        d.confirmation = r.motDePasse;
        d.nomAdmin = QStringLiteral("Administrateur de démonstration");
        // Both checks run before finish, so invalid identity or credentials stop the step without
        // a partial write.
        if (const QString c = TConfigWizard::checkSchool(d); !c.isEmpty())
            throw TAppException(c);
        if (const QString c = w.checkAdministrator(d); !c.isEmpty())
            throw TAppException(c);
        w.finish(d);
        // The session now runs as the new administrator, with archive editing and an active year,
        // so the operations of the following steps are allowed.
        TSession &s = session();
        s.CanEditArchive = true;
        s.AnneeActive = true;
        s.Droits = readUserRights(r.login);
        // Every right, so that every screen of the demonstration opens.
        QStringList tous;
        // The union of the catalogue's non-empty codes and the rights already granted, each kept
        // once. The list is saved, then read back so that the session holds what was stored.
        for (const TDroitBox &b : TDroitsSelection::catalogue())
            if (!b.code.isEmpty() && !tous.contains(b.code))
                tous << b.code;
        for (const QString &c : s.Droits)
            if (!tous.contains(c))
                tous << c;
        saveUserRights(r.login, tous, s.Droits.join(QStringLiteral(", ")));
        s.Droits = readUserRights(r.login);
    });

    // ---- Structure ----
    dire(o, QStringLiteral("Structure de l'école…"));
    QList<ClasseDemo> classes;
    etape(QStringLiteral("structure"), [&] {
        reglerHorloge(moment(QDate(an, 8, 21), 9 * 60));
        langueops::Enregistrer(false, QStringLiteral("FR"), QStringLiteral("Français"));
        langueops::Enregistrer(false, QStringLiteral("EN"), QStringLiteral("Anglais"));
        // The French section takes the odd class: five classes give three French and two English.
        const int parSection[2] = {(o.classes + 1) / 2, o.classes / 2};
        for (int si = 0; si < sections().size(); ++si) {
            const Section &sec = sections().at(si);
            // The language id is read back by its code, and the section id likewise after the
            // section is saved.
            const int idLangue = idParCode(QStringLiteral("langue"), sec.langue);
            sectionops::Enregistrer(false, sec.code, sec.libelle, idLangue);
            const int idSection = idParCode(QStringLiteral("section"), sec.code);
            // A counted matricule per section ("31F0001"): the built-in rule
            // draws a letter at random, which no seed would repeat.
            TCParamMatricule regle;
            // Segments: the last two digits of the closing year ("2024/2025".mid(7, 2) is "25"),
            // then the first letter of the section's language (F or E), then a generated part. A
            // non-empty refusal stops the step.
            const QString refus = buildParamMatricule(
                {TSegmentSaisie::Valeur, r.annee.mid(7, 2), 0, 0, 0}, {TSegmentSaisie::Valeur, sec.langue.left(1), 0, 0, 0},
                {TSegmentSaisie::Generee, QString(), 2, 4, 4}, QStringLiteral("1"), sec.code, regle);
            if (!refus.isEmpty())
                throw TAppException(refus);
            saveParamMatricule(regle, r.login);
            // Every level of the section is created, including levels that get no class.
            for (const Niveau &n : sec.niveaux)
                niveauops::Creer(n.code, n.nom, idSection);
            // Classes spread over the levels so that the first and the final
            // year always have one, and the exam years next.
            QHash<int, int> lettres;
            // lettres counts the classes already made per level, so a second class of 6E becomes
            // 6EB, labelled "6ème B".
            for (int niv : niveauxDesClasses(sec.niveaux, parSection[si])) {
                const Niveau &n = sec.niveaux.at(niv);
                const QChar lettre(QLatin1Char(char('A' + lettres[niv]++)));
                classeops::Saisie c;
                c.code = n.code + lettre;
                c.libelle = n.prefixeClasse + QLatin1Char(' ') + lettre;
                c.codeNiveau = n.code;
                c.idLangue = idLangue;
                classeops::Creer(c);
                // &n refers into sections(), which lives for the whole run, so the pointer remains
                // valid.
                classes.append({c.code, &n, sec.langue});
            }
        }
        r.classes = int(classes.size());
    });

    // ---- Banks and reduction reasons ----
    QList<int> banques;
    QList<int> motifs;
    etape(QStringLiteral("banques et motifs de réduction"), [&] {
        // The local cash box exists before the banks, so payments without a bank have somewhere to
        // go.
        banqueops::CreerCaisseLocaleSiAbsente();
        const QList<std::pair<QString, QString>> b{
            {QStringLiteral("Banque des Hauts-Plateaux"), QStringLiteral("10005-00001-04512345601-17")},
            {QStringLiteral("Crédit coopératif du Wouri"), QStringLiteral("10033-05207-00011223344-56")},
            {QStringLiteral("Caisse d'épargne des enseignants"), QStringLiteral("CEE-2024-000871")}};
        for (const auto &x : b) {
            // Each id is read back by name, so every name must be unique in the table for the
            // lookup to find this row.
            banqueops::Enregistrer(0, x.first, x.second);
            banques << dataModule()
                           .scalarYear(QStringLiteral("SELECT id FROM banque WHERE nom = :n"), {{QStringLiteral("n"), x.first}})
                           .toInt();
        }
        // Percentages are written as fractions with a decimal comma (0,5 is half, 0,1 a tenth);
        // fixed amounts are in francs. The ids are kept in this order, and the reduction step
        // indexes it: 0 staff child, 1 siblings, 2 and 3 fixed amounts.
        const QList<std::tuple<QString, QString, QString>> m{
            {QStringLiteral("Enfant du personnel"), TCMotifReduction::Pourcentage, QStringLiteral("0,5")},
            {QStringLiteral("Fratrie"), TCMotifReduction::Pourcentage, QStringLiteral("0,1")},
            {QStringLiteral("Bourse d'excellence"), TCMotifReduction::MontantVariable, QStringLiteral("30000")},
            {QStringLiteral("Cas social"), TCMotifReduction::MontantVariable, QStringLiteral("20000")}};
        for (const auto &x : m) {
            motifops::Saisie s;
            s.motif = std::get<0>(x);
            s.type = std::get<1>(x);
            s.valeur = std::get<2>(x);
            motifops::Enregistrer(s);
            motifs << dataModule()
                          .scalarYear(QStringLiteral("SELECT id FROM motif_reduction WHERE motif = :m"),
                                      {{QStringLiteral("m"), s.motif}})
                          .toInt();
        }
    });

    // ---- Fees, attached to the levels ----
    dire(o, QStringLiteral("Frais et tranches…"));
    QList<TCFrais> frais;
    QList<bool> fraisExamen;
    etape(QStringLiteral("frais"), [&] {
        QHash<QString, int> categories;
        // Fees are dated 22 August, both by the session clock and by the creation date passed to
        // creerFrais.
        const QDate creation(an, 8, 22);
        reglerHorloge(moment(creation, 10 * 60));
        // One due date per instalment, which is why tranchesMax is limited to three.
        const QList<QDate> echeances{QDate(an, 10, 15), QDate(an + 1, 1, 15), QDate(an + 1, 3, 15)};
        for (int i = 0; i < o.frais; ++i) {
            // Past the ten models, fees are generated: i = 10 gives "Frais divers 11" at 5000 +
            // 500 * 3 = 6500 francs, in the category Divers.
            const ModeleFrais m = i < modelesFrais().size()
                                      ? modelesFrais().at(i)
                                      : ModeleFrais{QStringLiteral("Frais divers %1").arg(i + 1), 5000 + 500 * (i % 7),
                                                    QStringLiteral("Divers"), false};
            if (!categories.contains(m.categorie)) {
                fraisops::enregistrerCategorie(0, m.categorie);
                categories.insert(m.categorie, dataModule()
                                                   .scalarYear(QStringLiteral("SELECT id FROM fees_category WHERE label = :l"),
                                                               {{QStringLiteral("l"), m.categorie}})
                                                   .toInt());
            }
            // The registration fee is paid at once; the others in 1..max instalments.
            const int n = o.tranchesFixes ? o.tranchesMax
                          : i == 0        ? 1
                                          : t.entre(std::min(2, o.tranchesMax), o.tranchesMax);
            // The instalment count comes from the main stream only for fees after the first and
            // only when counts are not fixed. Switching tranchesFixes therefore changes every
            // later draw for the same seed. With tranchesMax = 1 the draw is entre(1, 1), which
            // consumes nothing.
            fraisops::TFraisSaisie s;
            s.libelle = m.libelle;
            s.priorite = QString::number(i + 1);
            s.montant = QString::number(m.montant);
            s.idCategorie = categories.value(m.categorie);
            s.plusieursTranches = n > 1;
            if (n == 1) {
                s.dateLimite = echeances.first();
            } else {
                int reste = m.montant;
                for (int k = 0; k < n; ++k) {
                    // Every instalment but the last is rounded down to 500 francs, and the last
                    // takes the remainder. APEE 25000 in three parts gives 8000, 8000 and 9000;
                    // Tenue 12500 in two gives 6000 and 6500.
                    const int part = k == n - 1 ? reste : (m.montant / n) / 500 * 500;
                    reste -= part;
                    s.tranches.append({double(part), echeances.at(k)});
                }
            }
            // The TCFrais kept here carries the database id, the priority and the amount; later
            // steps use its id and amount.
            const int id = fraisops::creerFrais(s, creation);
            frais.append(TCFrais(id, i + 1, m.montant, m.libelle));
            fraisExamen.append(m.examensSeulement);
        }
        // Fees are attached to every level of both sections, including levels without a class;
        // exam-only fees go only to exam levels.
        for (const Section &sec : sections())
            for (const Niveau &n : sec.niveaux) {
                QList<int> ids;
                for (int i = 0; i < frais.size(); ++i)
                    if (!fraisExamen.at(i) || n.examen)
                        ids << frais.at(i).GetId();
                fraisops::ajouterFraisAuNiveau(ids, n.code, false);
            }
        r.frais = int(frais.size());
    });

    // ---- Registration ----
    dire(o, QStringLiteral("Inscription de %1 élèves…").arg(o.eleves));
    // Installed only when no hook is set. When a student is placed in a class, the callback gives
    // them the class's compulsory fees and refreshes their standing.
    if (!enrolment::hasStudentPlacedHook())
        enrolment::setStudentPlacedHook([](const QString &matricule, const QString &codeClasse) {
            assignCompulsoryFees({matricule}, codeClasse);
            standing::refresh(matricule);
        });
    QList<Famille> familles;
    QHash<QString, int> familleDe; // matricule -> family
    QStringList matricules;
    etape(QStringLiteral("inscriptions"), [&] {
        for (int i = 0; i < o.eleves; ++i) {
            // Registrations run over the last week of August, in order.
            const QDate jour = QDate(an, 8, 24).addDays(o.eleves ? i * 7 / std::max(1, o.eleves) : 0);
            // Student i of e registers on day i * 7 / e after 24 August, so student 350 of 700
            // registers on 27 August. Adding i modulo 480 minutes to 07:30 keeps the times between
            // 07:30 and 15:29.
            reglerHorloge(moment(jour, 7 * 60 + 30 + (i % 480)));
            // The class is drawn uniformly, so class sizes vary from one class to another.
            const ClasseDemo &c = classes.at(t.entier(int(classes.size())));
            const Noms &liste = noms(c.langue);
            // About one student in six is the brother or sister of a student
            // already registered in the same section's language.
            int fam = -1;
            // The draws are made even when the family drawn is refused (another language, or four
            // children already); in that case a new family is created.
            if (!familles.isEmpty() && t.pourcent(16)) {
                const int f = t.entier(int(familles.size()));
                if (familles.at(f).langue == c.langue && familles.at(f).enfants.size() < 4)
                    fam = f;
            }
            if (fam < 0) {
                Famille f;
                f.langue = c.langue;
                f.nom = t.parmi(liste.familles);
                f.pere = t.parmi(liste.garcons) + QLatin1Char(' ') + f.nom;
                f.mere = t.parmi(liste.filles) + QLatin1Char(' ') + t.parmi(liste.familles);
                // Mobile-style number: "6", then a digit from 5 to 9, then seven digits.
                f.telephone = QStringLiteral("6") + QString::number(t.entre(5, 9)) + chiffres(t, 7);
                f.adresse = t.parmi(quartiers()) + QStringLiteral(", ") + t.parmi(villes());
                familles.append(f);
                fam = int(familles.size()) - 1;
            }
            const Famille &f = familles.at(fam);
            TNouvelEleve e;
            e.sexe = t.pourcent(50) ? QStringLiteral("F") : QStringLiteral("M");
            e.nom = f.nom.toUpper();
            e.prenom = e.sexe == QLatin1String("F") ? t.parmi(liste.filles) : t.parmi(liste.garcons);
            // Four students in ten get a second given name, drawn from the same list, so it may
            // repeat the first.
            if (t.pourcent(40))
                e.prenom += QLatin1Char(' ')
                            + (e.sexe == QLatin1String("F") ? t.parmi(liste.filles) : t.parmi(liste.garcons));
            // A 6ème student (rang 1) is 11, or 12 with 25 %, and is born in an - age on a day
            // drawn among the first 365 of that year.
            const int age = 10 + c.niveau->rang + (t.pourcent(25) ? 1 : 0);
            e.dateNaissance = QDate(an - age, 1, 1).addDays(t.entier(365));
            e.lieuNaissance = t.parmi(villes());
            e.nationalite = QStringLiteral("Camerounaise");
            e.telephone = f.telephone;
            e.adresse = f.adresse;
            e.pere = f.pere;
            e.mere = f.mere;
            e.classe = c.code;
            e.redoublant = t.pourcent(8);
            // A refusal from the same check the entry screen uses stops the step with its message.
            if (const auto refus = checkNouvelEleve(e))
                throw TAppException(refus->message);
            // The matricule comes from the section's counted rule, so students' matricules follow
            // registration order.
            const QString mat = enregistrerEleve(e);
            familles[fam].enfants << mat;
            familleDe.insert(mat, fam);
            matricules << mat;
            // Progress is reported every hundred students.
            if ((i + 1) % 100 == 0)
                dire(o, QStringLiteral("  %1 élèves inscrits").arg(i + 1));
        }
        r.eleves = int(matricules.size());
    });
    // Brothers and sisters form a group, so that their fees can be paid together.
    etape(QStringLiteral("groupes"), [&] {
        // Group names are compared in upper case; a second family of the same name gets "Famille
        // Fouda (2)", a third "(3)".
        QSet<QString> pris;
        for (const Famille &f : familles) {
            // Only families with two children or more form a group.
            if (f.enfants.size() < 2)
                continue;
            QString nom = QStringLiteral("Famille ") + f.nom;
            for (int n = 2; pris.contains(nom.toUpper()); ++n)
                nom = QStringLiteral("Famille %1 (%2)").arg(f.nom).arg(n);
            pris.insert(nom.toUpper());
            const int id = groupes::creerGroupe(nom);
            for (const QString &mat : f.enfants)
                groupes::ajouterMembre(id, mat);
            ++r.groupes;
        }
    });

    // ---- Reductions, before any payment ----
    etape(QStringLiteral("réductions"), [&] {
        // Dated 31 August, before the first payment day, so every payment sees the reduced amount.
        reglerHorloge(moment(QDate(an, 8, 31), 11 * 60));
        // The second fee when there is one (the pension in the models), otherwise the only fee.
        const TCFrais &pension = frais.size() > 1 ? frais.at(1) : frais.at(0);
        // An id whose motif is not found leaves an empty entry, and the students drawn for it get
        // no reduction.
        std::vector<std::unique_ptr<TCMotifReduction>> m;
        for (int id : motifs)
            m.push_back(TCMotifReduction::FindByID(id, r.annee));
        for (const QString &mat : matricules) {
            const Famille &f = familles.at(familleDe.value(mat));
            int choix = -1;
            // Only a student who is not the family's first registered child can get the sibling
            // reduction, with 60 %; any other student has 5 % to receive one of the other three
            // reasons.
            if (f.enfants.size() > 1 && f.enfants.indexOf(mat) > 0 && t.pourcent(60))
                choix = 1; // a younger brother or sister
            else if (t.pourcent(5))
                choix = t.parmi(QList<int>{0, 2, 3});
            if (choix < 0 || !m.at(choix))
                continue;
            const TCMotifReduction &motif = *m.at(choix);
            // Percentages apply to the pension: 0,1 of 120000 is 12000. A fixed-amount reason
            // draws 10000 to 30000 in steps of 5000.
            double montant = motif.GetTypeReduction() == TCMotifReduction::Pourcentage
                                 ? money::round(pension.GetMontant() * motif.GetValeurReduction())
                                 : double(t.entre(2, 6) * 5000);
            // A reduction never exceeds the fee it applies to.
            montant = std::min(montant, pension.GetMontant());
            applyReduction(pension, mat, motif, montant);
            ++r.reductions;
        }
    });

    // ---- Payments over the school year ----
    dire(o, QStringLiteral("Versements…"));
    etape(QStringLiteral("versements"), [&] {
        QList<int> idsFrais;
        for (const TCFrais &f : frais)
            idsFrais << f.GetId();
        // What each student owes, kept here so that no payment is drawn above it.
        QList<std::pair<QString, qint64>> doivent;
        for (const QString &mat : matricules) {
            // Converted to centimes and then divided by 100, the amount owed is kept in whole
            // francs, with any fraction dropped. Students who owe nothing get no payments.
            const qint64 reste = money::toCentimes(getResteAVerser(mat, idsFrais)) / 100;
            if (reste > 0)
                doivent.append({mat, reste});
        }
        // The more payments per student, the smaller each one, so that most
        // students still owe something at the end of the year.
        const double parEleve = matricules.isEmpty() ? 1.0 : double(o.versements) / matricules.size();
        // Example: 2000 payments for 1000 students is 2 per student, giving partial payments of 16
        // % to 50 % of what remains, and a 15 % chance (clamped to 3 to 15) of paying everything
        // at once.
        const int pourcentMin = std::max(2, int(50 / (parEleve + 1)));
        const int pourcentMax = std::max(pourcentMin + 1, int(150 / (parEleve + 1)));
        const int pourcentSolde = std::clamp(int(60 / std::max(1.0, parEleve)), 3, 15);
        // School days and minutes, strictly increasing: one desk, one payment a minute at most.
        QList<QDate> jours;
        // Weekdays only. The list is never empty, because fin is at least two weeks after the
        // opening day.
        for (QDate d = rentree; d <= fin; d = d.addDays(1))
            if (d.dayOfWeek() <= 5)
                jours << d;
        QList<qint64> instants;
        const int minutesParJour = 9 * 60;
        for (int i = 0; i < o.versements; ++i) {
            // More payments in the first weeks and before the due dates.
            int j = t.entier(int(jours.size()));
            // With 30 % the day is the earlier of two draws, which tilts payments toward the first
            // weeks.
            if (t.pourcent(30))
                j = std::min(j, t.entier(int(jours.size())));
            // An instant is a day index times 540 (nine hours) plus a minute within that day.
            instants << qint64(j) * minutesParJour + t.entier(minutesParJour);
        }
        std::sort(instants.begin(), instants.end());
        // Sorted, then pushed forward to stay strictly increasing: 10, 10, 11 become 10, 11, 12.
        for (int i = 1; i < instants.size(); ++i)
            instants[i] = std::max(instants[i], instants[i - 1] + 1);
        // A few receipts are cancelled (a wrong amount, a cheque returned),
        // spread evenly over the year, right after they were written.
        QSet<int> aAnnuler;
        // With no count given, one payment in a hundred is cancelled, and never more than there
        // are payments.
        const int nbAnnulations =
            std::min(o.versements, o.annulations < 0 ? o.versements / 100 : o.annulations);
        for (int k = 0; k < nbAnnulations; ++k)
            aAnnuler.insert(int((qint64(2 * k + 1) * o.versements) / (2 * nbAnnulations)));
        for (int i = 0; i < o.versements; ++i) {
            // Once every student has paid in full, the remaining payments are dropped and a remark
            // says so.
            if (doivent.isEmpty()) {
                r.remarques << QStringLiteral("Tous les élèves ont soldé leurs frais après %1 versements.").arg(i);
                break;
            }
            // Instants pushed past the calendar stay on the last school day's last minute. The day
            // is x / 540, and the time is 07:30 plus x % 540, at most 16:29.
            const qint64 x = std::min<qint64>(instants.at(i), qint64(jours.size()) * minutesParJour - 1);
            reglerHorloge(moment(jours.at(int(x / minutesParJour)), 7 * 60 + 30 + int(x % minutesParJour)));
            const int k = t.entier(int(doivent.size()));
            const qint64 reste = doivent.at(k).second;
            qint64 montant = reste;
            // What remains is paid in full when it is at most 5000 francs, or by the pourcentSolde
            // chance. Otherwise a share is rounded down to 5000: 187000 at 30 % is 56100, giving
            // 55000, and the result is clamped between 5000 and what remains.
            if (reste > 5000 && !t.pourcent(pourcentSolde)) {
                montant = reste * t.entre(pourcentMin, pourcentMax) / 100 / 5000 * 5000;
                montant = std::clamp<qint64>(montant, 5000, reste);
            }
            TBanqueVersement banque;
            // One payment in four goes through a bank, with a "BV" reference of seven digits.
            if (!banques.isEmpty() && t.pourcent(25)) {
                banque.idBanque = t.parmi(banques);
                banque.reference = QStringLiteral("BV") + chiffres(t, 7);
            }
            // The payment is spread over all the year's fees; an empty receipt number means it was
            // not recorded, and the step stops.
            const TResultatVersement v = enregistrerVersement(doivent.at(k).first, double(montant), idsFrais, banque);
            if (v.numeroRecu.isEmpty())
                throw TAppException(QStringLiteral("Le versement de ") + doivent.at(k).first
                                    + QStringLiteral(" n'a pas été enregistré."));
            ++r.versements;
            // A cancelled payment leaves the student's debt unchanged here, and it counts in both
            // versements and annulations.
            if (aAnnuler.contains(i)) {
                listeversement::annulerVersement(v.numeroRecu);
                ++r.annulations;
            } else if (montant >= reste) {
                doivent.removeAt(k);
            } else {
                doivent[k].second = reste - montant;
            }
            if ((i + 1) % 250 == 0)
                dire(o, QStringLiteral("  %1 versements").arg(i + 1));
        }
    });

    // ---- Chart of charges, expenses and other incomes ----
    // Drawn from a stream of their own, so the school above stays what the
    // same seed always gave.
    dire(o, QStringLiteral("Dépenses et autres recettes…"));
    etape(QStringLiteral("dépenses et autres recettes"), [&] {
        // Changing the expenses or incomes drawn here cannot change the students or payments
        // above, which come from the main stream.
        Tirage td(o.graine ^ 0x0de9e115u);
        reglerHorloge(moment(QDate(an, 8, 20), 15 * 60));
        struct Categorie {
            QString lib;
            double plafond;
        };
        // plafond is passed with each category; Personnel gets 0.
        const QList<Categorie> categories{{QStringLiteral("Fonctionnement"), 6000000},
                                          {QStringLiteral("Entretien et réparations"), 2500000},
                                          {QStringLiteral("Pédagogie"), 3000000},
                                          {QStringLiteral("Personnel"), 0},
                                          {QStringLiteral("Équipement"), 4000000}};
        QList<int> idsCategories;
        for (const Categorie &c : categories)
            idsCategories << depenseops::EnregistrerCategorie(0, c.lib, c.plafond);
        struct Charge {
            QString lib;
            int categorie;
            bool reguliere; // paid every month
            int min, max;   // thousands of francs
        };
        // min and max are thousands of francs; categorie indexes the list above.
        const QList<Charge> charges{{QStringLiteral("Électricité"), 0, true, 80, 180},
                                    {QStringLiteral("Eau"), 0, true, 30, 70},
                                    {QStringLiteral("Téléphone et Internet"), 0, true, 40, 60},
                                    {QStringLiteral("Fournitures de bureau"), 0, false, 10, 60},
                                    {QStringLiteral("Carburant"), 0, false, 20, 50},
                                    {QStringLiteral("Réparations"), 1, false, 15, 150},
                                    {QStringLiteral("Produits d'entretien"), 1, false, 10, 40},
                                    {QStringLiteral("Craies et marqueurs"), 2, false, 10, 35},
                                    {QStringLiteral("Tirage des épreuves"), 2, false, 20, 120},
                                    {QStringLiteral("Primes des vacataires"), 3, true, 150, 400},
                                    {QStringLiteral("Gardiennage"), 3, true, 60, 90},
                                    {QStringLiteral("Mobilier scolaire"), 4, false, 100, 600}};
        QList<int> idsCharges;
        for (const Charge &c : charges)
            idsCharges << depenseops::EnregistrerCharge(0, c.lib, idsCategories.at(c.categorie), c.reguliere);
        const auto montant = [&td](const Charge &c) {
            // min * 2 to max * 2 times 500 gives multiples of 500 within the range: water, 30 to
            // 70, gives 30000 to 70000.
            return QString::number(qint64(td.entre(c.min * 2, c.max * 2)) * 500);
        };
        // One expense record per call, dated at 15:00 plus minute, with one amount drawn per
        // charge line.
        const auto depense = [&](const QDate &jour, int minute, const QList<int> &lignes) {
            reglerHorloge(moment(jour, 15 * 60 + minute));
            QList<depenseops::LigneSaisie> saisies;
            for (int k : lignes)
                saisies.append({idsCharges.at(k), montant(charges.at(k))});
            depenseops::EnregistrerDepense(QString(), true, jour, saisies);
            ++r.depenses;
        };
        QList<int> regulieres, occasionnelles;
        for (int k = 0; k < charges.size(); ++k)
            (charges.at(k).reguliere ? regulieres : occasionnelles) << k;
        // The monthly bills on the fifth school day of each month, a few
        // purchases on other days.
        int joursOuvres = 0;
        int mois = 0;
        // mois starts at 0, so the first day always resets the weekday count.
        for (QDate d = rentree; d <= fin; d = d.addDays(1)) {
            if (d.month() != mois) {
                mois = d.month();
                joursOuvres = 0;
            }
            if (d.dayOfWeek() > 5)
                continue;
            ++joursOuvres;
            // Monthly bills fall on the fifth weekday; a month with fewer than five weekdays
            // before fin gets none.
            if (joursOuvres == 5)
                depense(d, 0, regulieres);
            // On 12 % of weekdays there is a purchase at 15:30. With 30 % a second line is drawn,
            // and it is kept only if it differs from the first.
            if (td.pourcent(12)) {
                QList<int> lignes{td.parmi(occasionnelles)};
                if (td.pourcent(30)) {
                    const int autre = td.parmi(occasionnelles);
                    if (autre != lignes.first())
                        lignes << autre;
                }
                depense(d, 30, lignes);
            }
        }

        const QList<std::pair<QString, QString>> recettes{
            {QStringLiteral("Location de la salle polyvalente"), QStringLiteral("Mariages, réunions et cultes du week-end")},
            {QStringLiteral("Cantine scolaire"), QStringLiteral("Reversement mensuel du gérant")},
            {QStringLiteral("Dons et subventions"), QStringLiteral("Association des parents, anciens élèves, mairie")},
            {QStringLiteral("Photocopies et impressions"), QStringLiteral("Service aux élèves et aux parents")}};
        QList<int> idsRecettes;
        for (const auto &c : recettes)
            idsRecettes << recetteops::EnregistrerCategorie(0, c.first, c.second);
        const QList<QString> commentaires{QStringLiteral("Location du samedi"), QStringLiteral("Reversement du mois"),
                                          QStringLiteral("Don de l'association des parents"),
                                          QStringLiteral("Photocopies du trimestre")};
        // One to three incomes per calendar month, from the first of the opening month until fin.
        for (QDate d = QDate(rentree.year(), rentree.month(), 1); d <= fin; d = d.addMonths(1)) {
            const int n = td.entre(1, 3);
            for (int k = 0; k < n; ++k) {
                // A day drawn within the month is clamped between the opening day and fin.
                const QDate jour = std::min(fin, std::max(rentree, d.addDays(td.entier(d.daysInMonth()))));
                const int c = td.entier(int(idsRecettes.size()));
                reglerHorloge(moment(jour, 16 * 60 + k));
                // Amounts range from 10000 to 250000 in steps of 5000. The comment shares the
                // category's index, so the two lists must stay in the same order.
                recetteops::AjouterRecette(idsRecettes.at(c), jour, double(td.entre(2, 50) * 5000), commentaires.at(c));
                ++r.autresRecettes;
            }
        }
    });

    // ---- Exams: the BEPC and the baccalaureate, with their candidates ----
    // From a stream of their own as well.
    dire(o, QStringLiteral("Examens et candidatures…"));
    etape(QStringLiteral("examens et candidatures"), [&] {
        // Changing the candidacies drawn here leaves everything above unchanged for the same seed.
        Tirage tx(o.graine ^ 0xe8a3e115u);
        // Candidacies are entered in the second term, or on the last day of
        // a year built shorter.
        reglerHorloge(moment(std::max(rentree, std::min(fin, QDate(an + 1, 1, 20))), 14 * 60));
        struct Examen {
            QString nom;
            QStringList series;
            QString niveau;   // the French section's year that sits it
            QList<int> parts; // share of the candidates in each series, in percent
        };
        // Each exam's shares add up to 100, which the series draw below relies on.
        const QList<Examen> examensDemo{
            {QStringLiteral("BEPC"), {QStringLiteral("GENERALE")}, QStringLiteral("3E"), {100}},
            {QStringLiteral("BACCALAUREAT"), {QStringLiteral("A4"), QStringLiteral("C"), QStringLiteral("D")},
             QStringLiteral("TLE"), {45, 20, 35}}};
        // Every series is registered before the exams that name them.
        for (const Examen &x : examensDemo)
            for (const QString &serie : x.series)
                serieops::Enregistrer(0, serie);
        for (const Examen &x : examensDemo) {
            const int numExamen = examenops::Enregistrer(0, x.nom, x.series);
            const bool bepc = examens::estBEPC(x.nom);
            // Series numbers are read back by name, in the same order as x.series, so index s
            // matches in both lists.
            QList<int> numSeries;
            for (const QString &serie : x.series)
                numSeries << dataModule()
                                 .scalarYear(QStringLiteral("SELECT num FROM series WHERE nom = :n"),
                                             {{QStringLiteral("n"), serie}})
                                 .toInt();
            // The year's students without a candidacy, as the entry screen lists them.
            examens::TFiltreSaisie f;
            // The filter uses the first series and the French year code, listing the students who
            // can still be entered.
            f.numExamen = numExamen;
            f.nomExamen = x.nom;
            f.numSerie = numSeries.first();
            f.nomSerie = x.series.first();
            f.codeNiveau = x.niveau;
            TListeCandidats liste = examens::listeSaisie(f);
            // In matricule order: two students of the same name draw the same way on every build.
            std::sort(liste.begin(), liste.end(), [](const auto &a, const auto &b) {
                return a->GetEleve()->GetMatricule() < b->GetEleve()->GetMatricule();
            });
            for (const auto &c : liste) {
                // Students already entered are skipped without a draw; the others are entered with
                // 92 %.
                if (c->estCandidat() || !tx.pourcent(92))
                    continue;
                int s = 0;
                // The draw of 0 to 99 is walked through the shares. With 45, 20, 35: 70 passes A4
                // (25 left) and C (5 left), giving D; 50 leaves 5 after A4, giving C. The last
                // series takes whatever remains.
                for (int tirage = tx.entier(100); s + 1 < x.parts.size() && tirage >= x.parts.at(s); ++s)
                    tirage -= x.parts.at(s);
                c->SetSerie(std::make_unique<TCSerie>(numSeries.at(s), x.series.at(s)));
                // One candidate in about seventeen (6 %) gets EPS choice 1, the others choice 0.
                const int eps = tx.pourcent(6) ? 1 : 0;
                // Drawing, music, home economics or none; the second test by series.
                const int p1 = bepc ? (tx.pourcent(50) ? tx.entier(2) : 3)
                                    : (tx.pourcent(35) ? tx.entier(3) : 3);
                int p2 = 4;
                // p2 stays 4 for the BEPC, whose second optional test is left empty. In C, index 1
                // appears twice, so it comes twice as often as 0 or 3; D doubles 2 instead.
                if (!bepc) {
                    if (x.series.at(s) == QLatin1String("A4"))
                        p2 = tx.pourcent(40) ? 3 : 4;
                    else
                        p2 = tx.pourcent(90) ? tx.parmi(x.series.at(s) == QLatin1String("C") ? QList<int>{0, 1, 1, 3}
                                                                                              : QList<int>{0, 1, 2, 2})
                                             : 4;
                }
                // The same indices pick the codes here and the choice lists' entries below, so
                // each must lie within those lists.
                c->SetEPS(examens::codeEPS(eps));
                c->SetEpreuveFacultative1(examens::codeEpreuve1(p1, bepc));
                c->SetEpreuveFacultative2(bepc ? QString() : examens::codeEpreuve2(p2));
                examens::enregistrerFiche(*c, examens::choixEPS().at(eps), examens::choixEpreuve1().at(p1),
                                          examens::choixEpreuve2().at(p2));
                ++r.candidats;
            }
            // Counted per exam, even when no student was entered.
            ++r.examens;
        }
    });

    // ---- The school's identity, logo and signature; the students' photos ----
    dire(o, QStringLiteral("Identité de l'établissement et photos…"));
    etape(QStringLiteral("identité et photos"), [&] {
        // Dated at the end of the period, after every other record.
        reglerHorloge(moment(fin, 18 * 60));
        completerIdentite();
        // Photos use the main seed, so the same students get the same portraits on every build.
        r.photos = ajouterPhotos(matricules, o.graine);
    });
    // The guard resets both session clocks as construire returns the totals.
    return r;
}

} // namespace demo

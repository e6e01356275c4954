/*
 * Checks and writes the classes of the current school year, and builds the query behind the class
 * grid. Creer, Modifier and Supprimer first require the GESTION_CLASSES right. They then run their
 * checks without locks, so a refusal comes quickly. Duplicate tests pair a ref::sameReference scan
 * over every stored class with an exact SQL count, and a hit in either refuses. Modifier and
 * Supprimer repeat the student-placement test with locking reads inside inTransaction before
 * writing and journaling. Rechercher builds its WHERE and ORDER BY from fixed fragments only, and
 * user text reaches the query through bound parameters.
 */
#include "school/ClasseOps.h"
#include "core/ALDataModuleU.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlText.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"

namespace {

// Journals a class operation under the base-elements domain, with the session's login. Callers
// invoke it inside their transaction lambda, after the write.
void noterJournal(const QString &libelle, const QString &operation)
{
    UpdateJournal(session().Login, libelle, journal::DomaineElementsDeBase, operation);
}

// The checks run in a fixed order and the first failure wins: code, label, language, then level. A
// code or label made only of spaces counts as empty.
void verifierSaisie(const classeops::Saisie &s)
{
    if (s.code.trimmed().isEmpty())
        throw TRefusal(QStringLiteral("Veuillez saisir le code de la classe."), TRefusal::Kind::Warning);
    if (s.libelle.trimmed().isEmpty())
        throw TRefusal(QStringLiteral("Veuillez saisir le nom de la classe."), TRefusal::Kind::Warning);
    if (s.idLangue <= 0)
        throw TRefusal(QStringLiteral("Veuillez indiquer la langue."), TRefusal::Kind::Warning);
    if (s.codeNiveau.trimmed().isEmpty())
        throw TRefusal(QStringLiteral("Veuillez indiquer le niveau de la classe."), TRefusal::Kind::Warning);
}

// A series number of 0 or less binds as a null int, so the class is stored with no series rather
// than series 0. A value of 3 binds as 3.
QVariant serieValue(int numSerie) { return numSerie > 0 ? QVariant(numSerie) : QVariant(QMetaType::fromType<int>()); }

// Inside a transaction the locking read sees what other desks committed and
// keeps them from placing a student in the class until this one ends.
bool elevesPlaces(const QString &code, bool verrou = false)
{
    // eleve.idclasse is compared with the class code. LIMIT 1 makes this an existence test: any
    // matching student row makes q.next() true.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT idclasse FROM eleve WHERE idclasse=:code LIMIT 1") +
                                            (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
                                        {{QStringLiteral("code"), code}});
    return q.next();
}

const QString kSuppressionRefusee =
    QStringLiteral("Impossible d'effectuer cette opération\rDes élèves sont inscrits dans cette classe.");
} // namespace

namespace classeops {

QString niveauBloqueText()
{
    return QStringLiteral("Impossible de changer le niveau de cette classe :\r\ndes élèves y sont inscrits.");
}

bool changementNiveauBloque(const QString &code, const QString &nouveauNiveau, bool verrou)
{
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT niv FROM classe WHERE code = :code") +
                                            (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
                                        {{QStringLiteral("code"), code}});
    // A missing class row, or a stored level equal to the new one when case is ignored (stored
    // "6E", asked "6e"), gives false. Only a real change of level goes on to the student test,
    // with the same locking choice.
    if (!q.next() || q.value(0).toString().compare(nouveauNiveau, Qt::CaseInsensitive) == 0)
        return false;
    return elevesPlaces(code, verrou);
}

bool ExisteDoublon(const QString &code, const QString &libelle)
{
    // Reads every class of the year and compares them in C++ with ref::sameReference. The first
    // row that matches on either the code or the label ends the scan.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT code, lib FROM classe"));
    while (q.next())
        if (ref::sameReference(q.value(0).toString(), code) || ref::sameReference(q.value(1).toString(), libelle))
            return true;
    return false;
}

void Creer(const Saisie &s)
{
    requireWriteRight(QStringLiteral("GESTION_CLASSES"));
    verifierSaisie(s);
    // The trimmed values are both checked and stored, so " 6A " and "6A" name the same class.
    const QString code = s.code.trimmed();
    const QString lib = s.libelle.trimmed();
    // The server's keys also ignore accents: refuse what it would refuse.
    if (ExisteDoublon(code, lib) ||
        dataModule().scalarYear(QStringLiteral("SELECT COUNT(*) FROM classe WHERE lib = :lib OR code = :code"),
                                {{QStringLiteral("lib"), lib}, {QStringLiteral("code"), code}}).toInt() > 0)
        throw TRefusal(QStringLiteral("Il existe une classe portant ce Nom ou ce Code."), TRefusal::Kind::Warning);
    inTransaction([&] {
        dataModule().execYear(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue, serie) "
                                             "VALUES(:code, :lib, :niv, :id_langue, :serie)"),
                              {{QStringLiteral("code"), code},
                               {QStringLiteral("lib"), lib},
                               {QStringLiteral("niv"), s.codeNiveau},
                               {QStringLiteral("id_langue"), s.idLangue},
                               {QStringLiteral("serie"), serieValue(s.numSerie)}});
        noterJournal(QStringLiteral("Ajout de la classe ") + code, journal::OperationAjout);
    });
}

void Modifier(const Saisie &s)
{
    requireWriteRight(QStringLiteral("GESTION_CLASSES"));
    verifierSaisie(s);
    const QString code = s.code.trimmed();
    const QString lib = s.libelle.trimmed();
    // One pass does two jobs. The exact code match finds the edited row and its current level. Any
    // other row whose label is the same reference refuses the change. The edited row is never
    // tested against its own label.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT code, lib, niv FROM classe"));
    QString ancienNiveau;
    bool existe = false;
    while (q.next()) {
        if (q.value(0).toString() == code) {
            existe = true;
            ancienNiveau = q.value(2).toString();
        } else if (ref::sameReference(q.value(1).toString(), lib)) {
            throw TRefusal(QStringLiteral("Il existe une classe portant ce nom."), TRefusal::Kind::Warning);
        }
    }
    // This exact count adds the server's own equality to the C++ scan. Excluding the edited code
    // lets a class keep its current label.
    if (dataModule().scalarYear(QStringLiteral("SELECT COUNT(*) FROM classe WHERE lib = :lib AND code <> :code"),
                                {{QStringLiteral("lib"), lib}, {QStringLiteral("code"), code}}).toInt() > 0)
        throw TRefusal(QStringLiteral("Il existe une classe portant ce nom."), TRefusal::Kind::Warning);
    // This runs after the label tests, so a class that has vanished but whose label clashes
    // reports the clash first.
    if (!existe)
        throw TRefusal(QStringLiteral("La classe ") + code + QStringLiteral(" n'existe plus."), TRefusal::Kind::Warning);
    // Placed students keep the instalments of their level: no level change under
    // them. Checked first for a quick answer, then again under lock.
    if (ancienNiveau.compare(s.codeNiveau, Qt::CaseInsensitive) != 0 && elevesPlaces(code))
        throw TRefusal(niveauBloqueText(), TRefusal::Kind::Warning);
    // The locked recheck reads the level stored at this moment, not the ancienNiveau read earlier.
    // A level changed meanwhile by another desk is therefore judged again.
    inTransaction([&] {
        if (changementNiveauBloque(code, s.codeNiveau, true))
            throw TRefusal(niveauBloqueText(), TRefusal::Kind::Warning);
        dataModule().execYear(QStringLiteral("UPDATE classe SET lib = :lib, niv = :niv, id_langue = :id_langue, "
                                             "serie = :serie WHERE code = :code"),
                              {{QStringLiteral("code"), code},
                               {QStringLiteral("lib"), lib},
                               {QStringLiteral("niv"), s.codeNiveau},
                               {QStringLiteral("id_langue"), s.idLangue},
                               {QStringLiteral("serie"), serieValue(s.numSerie)}});
        noterJournal(QStringLiteral("Modification de la classe ") + code, journal::OperationModification);
    });
}

void VerifierSuppression(const QString &code)
{
    if (elevesPlaces(code))
        throw TRefusal(kSuppressionRefusee, TRefusal::Kind::Warning);
}

void Supprimer(const QString &code)
{
    requireWriteRight(QStringLiteral("GESTION_CLASSES"));
    // The unlocked check gives an early refusal; the same student test is repeated below under
    // lock.
    VerifierSuppression(code);
    inTransaction([&] {
        TALDataModule &dm = dataModule();
        // Locking the class row makes a concurrent Modifier wait here, because its locking read of
        // the same row blocks until this transaction ends.
        dm.execYear(QStringLiteral("SELECT code FROM classe WHERE code = :code FOR UPDATE"), {{QStringLiteral("code"), code}});
        if (elevesPlaces(code, true))
            throw TRefusal(kSuppressionRefusee, TRefusal::Kind::Warning);
        const QVariantMap c{{QStringLiteral("code"), code}};
        const QVariantMap cc{{QStringLiteral("code_classe"), code}};
        // The class row and the rows keyed by its code go in one transaction: classe_lecon,
        // classe_matiere, config_nb_devoir_seq, and the generation_matricule entries at level '3'.
        dm.execYear(QStringLiteral("DELETE FROM classe WHERE code = :code"), c);
        dm.execYear(QStringLiteral("DELETE FROM classe_lecon WHERE code_classe = :code_classe"), cc);
        dm.execYear(QStringLiteral("DELETE FROM classe_matiere WHERE classe = :code_classe"), cc);
        dm.execYear(QStringLiteral("DELETE FROM config_nb_devoir_seq WHERE classe = :code_classe"), cc);
        dm.execYear(QStringLiteral("DELETE FROM generation_matricule WHERE level = '3' AND code_entite = :code_classe"), cc);
        noterJournal(QStringLiteral("Suppression de la classe ") + code, journal::OperationSuppression);
    });
}

QSqlQuery Rechercher(int critere, const QString &texte, const QString &codeNiveau, const QString &tri,
                     const QString &sens_)
{
    // The teacher column is empty when prof_titulaire is NULL. Otherwise it is that value, " -- ",
    // then the person's nom and pnom. Inner joins drop classes with no matching level or language.
    // Left joins keep classes that lack a room, exam or series, with NULL names.
    QString sql = QStringLiteral(
        "SELECT C.code, C.lib, N.nom AS nom_niveau, L.libelle AS libelle_langue, "
        "IF(C.prof_titulaire IS NULL, '', CONCAT(C.prof_titulaire, ' -- ', "
        "(SELECT PP.nom FROM personne PP WHERE PP.mat = C.prof_titulaire), ' ', "
        "(SELECT PP.pnom FROM personne PP WHERE PP.mat = C.prof_titulaire))) AS enseignant, "
        "S.nom AS nom_serie, X.nom AS nom_examen, SS.nom AS nom_salle, C.niv, N.ordre "
        "FROM classe C INNER JOIN niveau N ON N.code = C.niv INNER JOIN langue L ON L.id = C.id_langue "
        "LEFT JOIN salle SS ON SS.id = C.id_salle LEFT JOIN examens X ON X.num = N.examen "
        "LEFT JOIN series S ON S.num = C.serie ");
    QVariantMap binds;
    // Criteria 0 and 1 with empty text add no WHERE, so every class comes back. Any value other
    // than 0 or 1 filters by level code.
    switch (critere) {
    case 0:
        if (!texte.isEmpty()) {
            sql += QStringLiteral("WHERE UPPER(C.code) LIKE UPPER(:texte)") + sqltext::LikeEscape + QLatin1Char(' ');
            binds.insert(QStringLiteral("texte"), sqltext::likePrefix(texte));
        }
        break;
    case 1:
        if (!texte.isEmpty()) {
            // Labels of 140 characters or more are matched by case-insensitive equality instead of
            // a prefix LIKE.
            if (texte.size() < 140) {
                sql += QStringLiteral("WHERE UPPER(C.lib) LIKE UPPER(:texte)") + sqltext::LikeEscape + QLatin1Char(' ');
                binds.insert(QStringLiteral("texte"), sqltext::likePrefix(texte));
            } else {
                sql += QStringLiteral("WHERE UPPER(C.lib) = UPPER(:texte) ");
                binds.insert(QStringLiteral("texte"), texte);
            }
        }
        break;
    default: {
        sql += QStringLiteral("WHERE N.code = :code_niveau ");
        binds.insert(QStringLiteral("code_niveau"), codeNiveau);
        break;
    }
    }
    // Sort columns come from this fixed list only.
    static const QStringList kTri{QStringLiteral("code"), QStringLiteral("lib"), QStringLiteral("nom_niveau"),
                                  QStringLiteral("libelle_langue"), QStringLiteral("enseignant"),
                                  QStringLiteral("nom_serie"), QStringLiteral("nom_examen"), QStringLiteral("nom_salle"),
                                  QStringLiteral("niv")};
    // Only names from kTri reach the SQL text. An empty or unknown tri falls back to level rank,
    // then code, then label.
    if (tri.isEmpty() || !kTri.contains(tri)) {
        sql += QStringLiteral("ORDER BY ordre ASC, code ASC, lib ASC");
    } else {
        // Anything other than "desc", in any case, sorts ascending; this includes an empty sens.
        const QString sens = sens_.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DESC")
                                                                                              : QStringLiteral("ASC");
        // code, lib and niv get the C alias; the other list entries are used as their select-list
        // aliases. For example, tri "lib" with sens "DESC" gives "ORDER BY C.lib DESC, C.code ASC,
        // ordre ASC", and tri "nom_salle" gives "ORDER BY nom_salle ASC, ordre ASC".
        const QString col = tri == QLatin1String("code") || tri == QLatin1String("lib") || tri == QLatin1String("niv")
                                ? QStringLiteral("C.") + tri
                                : tri;
        sql += QStringLiteral("ORDER BY %1 %2").arg(col, sens);
        sql += (tri == QLatin1String("lib") || tri == QLatin1String("niv")) ? QStringLiteral(", C.code ASC, ordre ASC ")
                                                                                : QStringLiteral(", ordre ASC");
    }
    return dataModule().execYear(sql, binds);
}

} // namespace classeops

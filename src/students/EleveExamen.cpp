/*
 * Handles exam candidacies: it maps stored test codes to the form's choices and back, builds the
 * entry and print lists, and writes or removes one candidacy row. Both lists come from one query
 * each, whose rows candidatDe turns into TCEleveExamen objects owning their student, exam and
 * series; a row with id -1 is a student not yet a candidate. enregistrerFiche inserts or rewrites
 * the row and retirerCandidat deletes it, each inside a TTransactionGuard with a journal entry.
 * Both turn a change made meanwhile from another desk into a warning TRefusal instead of
 * overwriting it.
 */
#include "students/EleveExamen.h"

#include "core/ALDataModuleU.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlText.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"

#include <QSqlQuery>

TCEleveExamen::TCEleveExamen(int id, std::unique_ptr<TCEleve> eleve, std::unique_ptr<TCExamen> examen,
                             std::unique_ptr<TCSerie> serie, QString eps, QString epreuveFacultative1,
                             QString epreuveFacultative2)
    : m_id(id), m_eleve(std::move(eleve)), m_examen(std::move(examen)), m_serie(std::move(serie)),
      m_eps(std::move(eps)), m_epreuveFacultative1(std::move(epreuveFacultative1)),
      m_epreuveFacultative2(std::move(epreuveFacultative2))
{
}

std::unique_ptr<TCEleveExamen> TCEleveExamen::copie() const
{
    // A missing student, exam or series stays null in the copy. The others are copy-constructed,
    // so the copy shares no object with the original.
    return std::make_unique<TCEleveExamen>(m_id, m_eleve ? std::make_unique<TCEleve>(*m_eleve) : nullptr,
                                           m_examen ? std::make_unique<TCExamen>(*m_examen) : nullptr,
                                           m_serie ? std::make_unique<TCSerie>(*m_serie) : nullptr, m_eps,
                                           m_epreuveFacultative1, m_epreuveFacultative2);
}

namespace examens {

namespace {
const QString DroitSaisie = QStringLiteral("SAISIS_FICHE_CANDIDATS_EXAMEN");
const QString CleUnique = QStringLiteral("uk_eleve_examen_eleve");

const QString Colonnes = QStringLiteral(
    "P.mat, P.nom, P.pnom, E.redoublant, E.en_regle, E.sexe, E.lnais, E.dnais, E.mat_nationnal");

// Reads columns 0 to 8 in the order of Colonnes, then 9 to 12 as id, EPS and the two test codes;
// both queries below select them in that order. The exam and series are built from the caller's
// numbers and names, not from the row.
std::unique_ptr<TCEleveExamen> candidatDe(const QSqlQuery &q, int numExamen, const QString &nomExamen, int numSerie,
                                          const QString &nomSerie)
{
    // A NULL birth date gives an invalid QDateTime, which naissance prints as an empty date.
    const QDate dnais = q.value(7).isNull() ? QDate() : q.value(7).toDate();
    auto eleve = std::make_unique<TCEleve>(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                           q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                           q.value(6).toString(), dnais.isValid() ? dnais.startOfDay() : QDateTime(),
                                           q.value(8).toString());
    return std::make_unique<TCEleveExamen>(q.value(9).toInt(), std::move(eleve),
                                           std::make_unique<TCExamen>(numExamen, nomExamen),
                                           std::make_unique<TCSerie>(numSerie, nomSerie), q.value(10).toString(),
                                           q.value(11).toString(), q.value(12).toString());
}

QString nomComplet(const TCEleveExamen &c)
{
    return c.GetEleve()->GetNom() + QLatin1Char(' ') + c.GetEleve()->GetPrenom();
}

QString naissance(const TCEleveExamen &c)
{
    const QDateTime d = c.GetEleve()->GetDateNaissance();
    return QStringLiteral("Né(e) le ") + (d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString()) +
           QStringLiteral(" à ") + c.GetEleve()->GetLieuNaissance();
}

// leftJustified pads with spaces to n characters but does not cut a longer text, so a 9-character
// matricule keeps all 9 characters in a 7-wide column.
QString gauche(const QString &s, int n) { return s.leftJustified(n, QLatin1Char(' ')); }
} // namespace

// Case-sensitive exact match: "Bepc" is not taken as the BEPC.
bool estBEPC(const QString &nomExamen) { return nomExamen == QLatin1String("BEPC"); }

const QStringList &choixEPS()
{
    static const QStringList l{QStringLiteral("Apte"), QStringLiteral("Inapte")};
    return l;
}

const QStringList &choixEpreuve1()
{
    static const QStringList l{QStringLiteral("Dessin"), QStringLiteral("Musique"), QStringLiteral("ESF"),
                               QStringLiteral("Aucune")};
    return l;
}

const QStringList &choixEpreuve2()
{
    static const QStringList l{QStringLiteral("TP de Chimie"), QStringLiteral("TP de Physique"), QStringLiteral("TP de SVT"),
                               QStringLiteral("Informatique"), QStringLiteral("Aucune")};
    return l;
}

// Only "I" maps to Inapte (index 1). "A", an empty code or any other text shows as Apte.
int indexEPS(const QString &code) { return code == QLatin1String("I") ? 1 : 0; }

int indexEpreuve1(const QString &code, bool bepc)
{
    // The codes differ by exam: the BEPC stores DES and MUS, the others D, M and E. An unknown or
    // empty code gives 3, "Aucune". Under the BEPC index 2 (ESF) is never returned, so "E" there
    // gives 3.
    const QStringList codes = bepc ? QStringList{QStringLiteral("DES"), QStringLiteral("MUS")}
                                   : QStringList{QStringLiteral("D"), QStringLiteral("M"), QStringLiteral("E")};
    const int i = int(codes.indexOf(code));
    return i >= 0 ? i : 3;
}

int indexEpreuve2(const QString &code)
{
    const int i = int(QStringList{QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("I")}.indexOf(code));
    return i >= 0 ? i : 4;
}

// Any index but 1 stores "A", including -1 when nothing is selected.
QString codeEPS(int index) { return index == 1 ? QStringLiteral("I") : QStringLiteral("A"); }

QString codeEpreuve1(int index, bool bepc)
{
    // The BEPC has no home economics test: "ESF" stores no test.
    if (bepc)
        return index == 0 ? QStringLiteral("DES") : index == 1 ? QStringLiteral("MUS") : QString();
    // Index 3 ("Aucune") or an out-of-range index stores no code; enregistrerFiche turns that null
    // string into an empty text.
    switch (index) {
    case 0: return QStringLiteral("D");
    case 1: return QStringLiteral("M");
    case 2: return QStringLiteral("E");
    default: return {};
    }
}

QString codeEpreuve2(int index)
{
    // Inverse of indexEpreuve2. Index 4 or any other index gives a null code.
    switch (index) {
    case 0: return QStringLiteral("P");
    case 1: return QStringLiteral("T");
    case 2: return QStringLiteral("S");
    case 3: return QStringLiteral("I");
    default: return {};
    }
}

// Two selections are joined by UNION, both limited to not-excluded students of the level. The
// first takes holders of a candidacy for this exam and series. The second takes students with no
// row at all in eleve_examen and gives them id -1 and empty codes. A student who is a candidate
// for another exam or series therefore appears in neither part.
TListeCandidats listeSaisie(const TFiltreSaisie &f)
{
    // niveau and exclu get a second name for the second selection, like the narrowing conditions.
    QVariantMap binds{{QStringLiteral("num_examen"), f.numExamen},
                      {QStringLiteral("num_serie"), f.numSerie},
                      {QStringLiteral("exclu"), QStringLiteral("0")},
                      {QStringLiteral("exclu2"), QStringLiteral("0")},
                      {QStringLiteral("niveau"), f.codeNiveau},
                      {QStringLiteral("niveau2"), f.codeNiveau}};
    // The narrowing conditions, once per selection under its own names.
    const auto conditions = [&](const QString &suffixe) {
        QString sql;
        if (!f.codeClasse.isEmpty()) {
            sql += QStringLiteral(" AND E.idclasse = :classe") + suffixe;
            binds.insert(QStringLiteral("classe") + suffixe, f.codeClasse);
        }
        if (f.enRegleSeulement) {
            sql += QStringLiteral(" AND E.en_regle = :en_regle") + suffixe;
            binds.insert(QStringLiteral("en_regle") + suffixe, QStringLiteral("1"));
        }
        const QString mat = f.matricule.trimmed();
        if (!mat.isEmpty()) {
            // The matricule filter is a prefix match, while the name filter below is a contains
            // match; both patterns are built by the sqltext helpers.
            sql += QStringLiteral(" AND P.mat LIKE :matricule") + suffixe + sqltext::LikeEscape;
            binds.insert(QStringLiteral("matricule") + suffixe, sqltext::likePrefix(mat));
        }
        const QString nom = f.nom.trimmed();
        if (!nom.isEmpty()) {
            // The name is compared upper-cased as "family given", with a NULL given name taken as
            // empty. A filter "mba" is upper-cased to MBA and found anywhere in the full name.
            sql += QStringLiteral(" AND UPPER(TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom)))) LIKE :nom") +
                   suffixe + sqltext::LikeEscape;
            binds.insert(QStringLiteral("nom") + suffixe, sqltext::likeContains(nom.toUpper()));
        }
        return sql;
    };
    const QString sql =
        QStringLiteral("(SELECT ") + Colonnes +
        QStringLiteral(", EE.id, EE.eps, EE.epreuve_facultative1, EE.epreuve_facultative2 "
                       "FROM personne P INNER JOIN eleve E ON E.mat = P.mat "
                       "INNER JOIN classe C ON C.code = E.idclasse "
                       "INNER JOIN eleve_examen EE ON (EE.mat_eleve = E.mat AND EE.num_examen = :num_examen "
                       "AND EE.num_serie = :num_serie) "
                       "WHERE C.niv = :niveau AND E.exclu = :exclu") +
        conditions(QString()) + QStringLiteral(") UNION (SELECT ") + Colonnes +
        QStringLiteral(", -1 AS id, '' AS eps, '' AS epreuve_facultative1, '' AS epreuve_facultative2 "
                       "FROM personne P INNER JOIN eleve E ON E.mat = P.mat "
                       "INNER JOIN classe C ON C.code = E.idclasse "
                       "WHERE C.niv = :niveau2 AND E.exclu = :exclu2 "
                       "AND E.mat NOT IN (SELECT mat_eleve FROM eleve_examen)") +
        conditions(QStringLiteral("2")) + QStringLiteral(") ORDER BY nom ASC, pnom ASC, mat ASC");
    // ORDER BY applies to the whole union through the selected column names nom, pnom and mat, so
    // candidates and non-candidates are interleaved alphabetically.
    QSqlQuery q = dataModule().execYear(sql, binds);
    TListeCandidats out;
    while (q.next())
        out.push_back(candidatDe(q, f.numExamen, f.nomExamen, f.numSerie, f.nomSerie));
    return out;
}

int nombreCandidats(const TListeCandidats &liste)
{
    // Counts only rows with an id above zero, leaving out the id -1 students of the entry list.
    int n = 0;
    for (const auto &c : liste)
        if (c->estCandidat())
            ++n;
    return n;
}

QString texteNombreCandidats(int n)
{
    // Singular below two: 0 gives "0 Candidat", 1 gives "1 Candidat" and 2 gives "2 Candidats".
    return QString::number(n) + (n < 2 ? QStringLiteral(" Candidat") : QStringLiteral(" Candidats"));
}

QString texteLigneSaisie(const TCEleveExamen &c)
{
    // Fixed columns of 7, 50 and 30, then three 1-wide codes. The BEPC codes DES and MUS have 3
    // characters and widen their column, since gauche does not cut.
    return gauche(c.GetEleve()->GetMatricule(), 7) + QStringLiteral(" - ") + gauche(nomComplet(c), 50) +
           QStringLiteral(" - ") + gauche(naissance(c), 30) + QStringLiteral(" - ") + gauche(c.GetEPS(), 1) +
           QStringLiteral(" - ") + gauche(c.GetEpreuveFacultative1(), 1) + QStringLiteral(" - ") +
           gauche(c.GetEpreuveFacultative2(), 1);
}

QString texteLigneImpression(const TCEleveExamen &c)
{
    return gauche(c.GetEleve()->GetMatricule(), 7) + QStringLiteral(" - ") + gauche(nomComplet(c), 50) +
           QStringLiteral(" - ") + gauche(naissance(c), 30);
}

QString texteInscritEntreTemps()
{
    return QStringLiteral("Cet élève vient d'être inscrit comme candidat depuis un autre poste.\r\n"
                          "La liste des candidats est actualisée : vérifiez sa fiche avant de la modifier.");
}

QString texteRetireEntreTemps()
{
    return QStringLiteral("Cette candidature vient d'être retirée depuis un autre poste : rien n'a été modifié.\r\n"
                          "La liste des candidats est actualisée.");
}

void enregistrerFiche(TCEleveExamen &c, const QString &libelleEPS, const QString &libelle1, const QString &libelle2)
{
    // The permission is checked before any statement, so a refusal writes nothing.
    requireWriteRight(DroitSaisie);
    const bool bepc = estBEPC(c.GetExamen()->GetNom());
    // No test is stored as an empty text, never as NULL.
    const auto texte = [](const QString &v) { return v.isNull() ? QStringLiteral("") : v; };
    // For the BEPC the second optional test is always stored empty, whatever the object holds.
    const QString epreuve2 = bepc ? QStringLiteral("") : texte(c.GetEpreuveFacultative2());
    QVariantMap binds{{QStringLiteral("mat_eleve"), c.GetEleve()->GetMatricule()},
                      {QStringLiteral("num_examen"), c.GetExamen()->GetId()},
                      {QStringLiteral("num_serie"), c.GetSerie()->GetNum()},
                      {QStringLiteral("eps"), texte(c.GetEPS())},
                      {QStringLiteral("epreuve_facultative1"), texte(c.GetEpreuveFacultative1())},
                      {QStringLiteral("epreuve_facultative2"), epreuve2}};
    // Built from the form's captions, not the codes. The second test's line is added only outside
    // the BEPC.
    QString libelle = QStringLiteral("Edition de la fiche de candidature l'élève ") + c.GetEleve()->GetMatricule() +
                      QStringLiteral(" -- ") + nomComplet(c) + QStringLiteral("\r\n") + QStringLiteral("A l'Examen ") +
                      c.GetExamen()->GetNom() + QStringLiteral("\r\n") + QStringLiteral("Série ") +
                      c.GetSerie()->GetNom() + QStringLiteral("\r\n") + QStringLiteral("EPS : ") + libelleEPS +
                      QStringLiteral("\r\n") + QStringLiteral("Epreuve Facultative 1 : ") + libelle1;
    if (!bepc)
        libelle += QStringLiteral("\r\n") + QStringLiteral("Epreuve Facultative 2 : ") + libelle2;

    // Stays -1 on the update path; only the insert path sets it, from the new row.
    int nouvelId = -1;
    TTransactionGuard guard;
    if (!c.estCandidat()) {
        QSqlQuery q;
        try {
            q = dataModule().execYear(
                QStringLiteral("INSERT INTO eleve_examen(`mat_eleve`,`num_examen`,`num_serie`,`eps`,"
                               "`epreuve_facultative1`,`epreuve_facultative2`) "
                               "VALUES(:mat_eleve, :num_examen, :num_serie, :eps, :epreuve_facultative1, "
                               ":epreuve_facultative2)"),
                binds);
        } catch (const TAppException &e) {
            // The unique key: a student holds one candidacy, and another desk
            // has just given him his.
            if (e.message().contains(CleUnique))
                throw TRefusal(texteInscritEntreTemps(), TRefusal::Kind::Warning);
            // Any other failure, other key violations included, goes up unchanged.
            throw;
        }
        // Read before commit, but given to the object only after the commit succeeds.
        nouvelId = q.lastInsertId().toInt();
    } else {
        // Locked, so that a withdrawal from another desk waits for this change.
        if (!dataModule()
                 .scalarYear(QStringLiteral("SELECT id FROM eleve_examen WHERE id = :id FOR UPDATE"),
                             {{QStringLiteral("id"), c.GetId()}})
                 .isValid())
            throw TRefusal(texteRetireEntreTemps(), TRefusal::Kind::Warning);
        // The update also rewrites the student, exam and series columns from the object, not only
        // the test codes.
        binds.insert(QStringLiteral("id"), c.GetId());
        dataModule().execYear(
            QStringLiteral("UPDATE eleve_examen SET `mat_eleve` = :mat_eleve, `num_examen` = :num_examen, "
                           "`num_serie` = :num_serie, `eps` = :eps, `epreuve_facultative1` = :epreuve_facultative1, "
                           "`epreuve_facultative2` = :epreuve_facultative2 WHERE id = :id"),
            binds);
    }
    // The journal entry is written after the row and before commit, between the guard's creation
    // and its commit.
    UpdateJournal(session().Login, libelle, journal::DomaineEleves, journal::OperationModification);
    guard.commit();
    // Setting the id only after commit keeps the object a non-candidate when the commit throws, so
    // a new save tries the insert again.
    if (nouvelId > 0)
        c.SetId(nouvelId);
}

void retirerCandidat(const TCEleveExamen &c)
{
    // Checked before the permission and before any statement: an entry-list row with id -1 has
    // nothing to delete.
    if (!c.estCandidat())
        throw TRefusal(QStringLiteral("Aucun candidat sélectionné"));
    requireWriteRight(DroitSaisie);
    TTransactionGuard guard;
    QSqlQuery q = dataModule().execYear(QStringLiteral("DELETE FROM eleve_examen WHERE id = :id"),
                                        {{QStringLiteral("id"), c.GetId()}});
    // Zero rows means the id no longer exists, which is taken as a withdrawal from another desk.
    // The refusal is thrown before commit, and no journal entry is written.
    if (q.numRowsAffected() < 1)
        throw TRefusal(texteRetireEntreTemps(), TRefusal::Kind::Warning);
    UpdateJournal(session().Login,
                  QStringLiteral("Retrait de l'élève ") + c.GetEleve()->GetMatricule() + QStringLiteral(" -- ") +
                      nomComplet(c) + QStringLiteral(" de la liste des candidats à l'examen ") + c.GetExamen()->GetNom() +
                      QStringLiteral(" Série ") + c.GetSerie()->GetNom(),
                  journal::DomaineEleves, journal::OperationModification);
    guard.commit();
}

TListeCandidats candidatsAImprimer(int numExamen, const QString &nomExamen, int numSerie, const QString &nomSerie,
                                   bool enRegleSeulement, bool ordreNomComplet)
{
    // Unlike listeSaisie, neither the level nor exclusion is filtered, and only candidates of this
    // exam and series are returned.
    QVariantMap binds{{QStringLiteral("num_examen"), numExamen}, {QStringLiteral("num_serie"), numSerie}};
    // The id column's alias is never read: candidatDe reads columns by position.
    QString sql = QStringLiteral("SELECT ") + Colonnes +
                  QStringLiteral(", EE.id AS id_eleve_examen, EE.eps, EE.epreuve_facultative1, EE.epreuve_facultative2 "
                                 "FROM personne P INNER JOIN eleve E ON E.mat = P.mat "
                                 "INNER JOIN eleve_examen EE ON (EE.mat_eleve = E.mat AND EE.num_examen = :num_examen "
                                 "AND EE.num_serie = :num_serie)");
    if (enRegleSeulement) {
        sql += QStringLiteral(" WHERE E.en_regle = :en_regle");
        binds.insert(QStringLiteral("en_regle"), QStringLiteral("1"));
    }
    // The two orders can differ. Take family "AB" given "Z" and family "AB C" given "A": by
    // columns "AB" sorts first, but by full text "AB C A" sorts before "AB Z".
    sql += ordreNomComplet ? QStringLiteral(" ORDER BY TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom))) ASC, P.mat ASC")
                           : QStringLiteral(" ORDER BY P.nom ASC, P.pnom ASC, P.mat ASC");
    QSqlQuery q = dataModule().execYear(sql, binds);
    TListeCandidats out;
    while (q.next())
        out.push_back(candidatDe(q, numExamen, nomExamen, numSerie, nomSerie));
    return out;
}

} // namespace examens

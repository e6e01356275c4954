/*
 * Validates and writes the school year's reference tables, one namespace per table: languages,
 * sections, levels, rooms, series, exams, banks and reduction reasons. A save trims the entry and
 * refuses empty or malformed fields by throwing TRefusal through refuse. It then scans the
 * existing rows with ref::sameReference to refuse duplicates, skipping the edited row on a change,
 * and only then writes inside inTransaction. A deletion first probes dependent tables with LIMIT 1
 * reads and refuses while any row refers to the item. Level writes that take a rank run under
 * locks and through retryOnDeadlock, so ranks within a section stay 1..n.
 */
#include "school/SchoolOps.h"
#include "core/ALDataModuleU.h"
#include "core/TransactionGuard.h"
#include "core/TransactionOutcome.h"
#include "core/AppException.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/UnitJournal.h"
#include "school/UniteCMotifReduction.h"
#include "core/ReferenceRules.h"

#include <QSqlQuery>
#include <QVector>


namespace {

// An item exists when scalarYear returns a valid QVariant. Callers add LIMIT 1, so at most one row
// is read.
bool exists(const QString &sql, const QVariantMap &binds) { return dataModule().scalarYear(sql, binds).isValid(); }

// Holds the first three columns of a query, read by position. A caller that needs one text twice
// selects it twice, as in "SELECT num, nom, nom".
struct Row {
    QVariant id;
    QString a; // code / nom
    QString b; // libelle / numero de compte
};

// Loads the whole result into memory before any comparison; an empty table gives an empty vector.
QVector<Row> rows(const QString &sql)
{
    QVector<Row> out;
    QSqlQuery q = dataModule().execYear(sql);
    while (q.next())
        out.append({q.value(0), q.value(1).toString(), q.value(2).toString()});
    return out;
}

// The default kind is Error; the warnings in this file pass Kind::Warning explicitly.
[[noreturn]] void refuse(const QString &text, TRefusal::Kind kind = TRefusal::Kind::Error)
{
    throw TRefusal(text, kind);
}

// Unlike the class helper, the domain is chosen per call: base elements for levels and banks,
// payments for reduction reasons.
void journalise(const QString &libelle, const QString &domaine, const QString &operation)
{
    UpdateJournal(session().Login, libelle, domaine, operation);
}
} // namespace

// ---------------------------------------------------------------- languages

namespace langueops {

// The code is upper-cased before it is checked and stored, so "fr " becomes "FR".
void Enregistrer(bool edit, const QString &codeSaisi, const QString &libelleSaisi)
{
    const QString code = codeSaisi.trimmed().toUpper();
    const QString libelle = libelleSaisi.trimmed();
    if (code.isEmpty())
        refuse(QStringLiteral("Vous devez indiquer le code de la langue."));
    if (libelle.isEmpty())
        refuse(QStringLiteral("Vous devez indiquer le libellé de la langue."));
    const auto all = rows(QStringLiteral("SELECT id, code, libelle FROM langue"));
    // On a change the code is the lookup key and cannot itself be edited; only the label is
    // updated.
    if (edit) {
        const Row *self = nullptr;
        // Stored codes are upper-cased for the match. When several rows match, the last one
        // becomes self.
        for (const Row &r : all)
            if (r.a.toUpper() == code)
                self = &r;
        if (!self)
            refuse(QStringLiteral("Il n'existe aucune langue avec pour code ") + code);
        // Rows are told apart by id, so the edited language may keep its own label.
        for (const Row &r : all)
            if (r.id != self->id && ref::sameReference(r.b, libelle))
                refuse(QStringLiteral("Il existe une autre langue avec ce libellé."));
        inTransaction([&] {
            // self->a binds the code as stored, in whatever case, so the WHERE finds the row the
            // scan found.
            dataModule().execYear(QStringLiteral("UPDATE `langue` SET libelle = :libelle WHERE code = :code"),
                          {{QStringLiteral("libelle"), libelle}, {QStringLiteral("code"), self->a}});
        });
    } else {
        // A new language is refused when any row has the same code or the same label by
        // ref::sameReference. The code is tested first for each row.
        for (const Row &r : all) {
            if (ref::sameReference(r.a, code))
                refuse(QStringLiteral("Il existe une langue avec ce code."));
            if (ref::sameReference(r.b, libelle))
                refuse(QStringLiteral("Il existe une langue avec ce libellé."));
        }
        inTransaction([&] {
            dataModule().execYear(QStringLiteral("INSERT INTO `langue` (`code`, `libelle`) VALUES (:code, :libelle)"),
                          {{QStringLiteral("code"), code}, {QStringLiteral("libelle"), libelle}});
        });
    }
}

void Supprimer(int id)
{
    const QVariantMap b{{QStringLiteral("id"), id}};
    // Sections and classes that use the language each block its deletion; each probe stops at its
    // first hit.
    if (exists(QStringLiteral("SELECT id FROM section WHERE id_langue = :id LIMIT 1"), b) ||
        exists(QStringLiteral("SELECT code FROM classe WHERE id_langue = :id LIMIT 1"), b))
        refuse(QStringLiteral("Impossible de supprimer cette langue.\r\n"
                              "Il existe des sections ou des classes liées à cette langue."));
    inTransaction([&] { dataModule().execYear(QStringLiteral("DELETE FROM langue WHERE id = :id"), b); });
}

} // namespace langueops

// ---------------------------------------------------------------- sections

namespace sectionops {

void Enregistrer(bool edit, const QString &codeSaisi, const QString &libelleSaisi, int idLangue)
{
    const QString code = codeSaisi.trimmed().toUpper();
    const QString libelle = libelleSaisi.trimmed();
    if (code.isEmpty())
        refuse(QStringLiteral("Vous devez indiquer le code de la section."));
    if (libelle.isEmpty())
        refuse(QStringLiteral("Vous devez indiquer le libellé de la section."));
    // An idLangue below 1 means no language was chosen.
    if (idLangue < 1)
        refuse(QStringLiteral("Vous devez choisir la langue de la section."));
    const auto all = rows(QStringLiteral("SELECT id, code, libelle FROM section"));
    const QVariantMap binds{{QStringLiteral("code"), code},
                            {QStringLiteral("libelle"), libelle},
                            {QStringLiteral("id_langue"), idLangue}};
    if (edit) {
        const Row *self = nullptr;
        for (const Row &r : all)
            if (r.a.toUpper() == code)
                self = &r;
        if (!self)
            refuse(QStringLiteral("Il n'existe aucune section avec pour code \"") + code + QLatin1Char('"'));
        for (const Row &r : all)
            if (r.id != self->id && ref::sameReference(r.b, libelle))
                refuse(QStringLiteral("Il existe une autre section avec ce libellé."));
        // The update is keyed by the stored spelling of the code. That spelling replaces the
        // entered one in a copy of the shared binds.
        QVariantMap u = binds;
        u[QStringLiteral("code")] = self->a;
        inTransaction([&] {
            dataModule().execYear(QStringLiteral("UPDATE `section` SET libelle = :libelle, id_langue = :id_langue "
                                         "WHERE code = :code"),
                          u);
        });
    } else {
        for (const Row &r : all) {
            if (ref::sameReference(r.a, code))
                refuse(QStringLiteral("Il existe une section avec ce code."));
            if (ref::sameReference(r.b, libelle))
                refuse(QStringLiteral("Il existe une section avec ce libellé."));
        }
        inTransaction([&] {
            dataModule().execYear(QStringLiteral("INSERT INTO `section` (`code`, `libelle`, `id_langue`) "
                                         "VALUES (:code, :libelle, :id_langue)"),
                          binds);
        });
    }
}

void Supprimer(int id)
{
    const QVariantMap b{{QStringLiteral("id_section"), id}};
    // A section with levels under it cannot be removed; its levels must be deleted first.
    if (exists(QStringLiteral("SELECT N.code FROM niveau N WHERE id_section = :id_section LIMIT 1"), b))
        refuse(QStringLiteral("Impossible de supprimer cette section.\r\nIl existe des niveaux liés à cette section"));
    inTransaction([&] { dataModule().execYear(QStringLiteral("DELETE FROM section WHERE id = :id_section"), b); });
}

} // namespace sectionops

// ---------------------------------------------------------------- levels

namespace niveauops {

namespace {
const QString kDomaine = journal::DomaineElementsDeBase;

// Highest rank of a section (0 when empty), ignoring one level.
int rangMax(int idSection, const QString &sauf = {})
{
    // For example, with ranks 1, 2, 3 in the section, no sauf gives 3 and a sauf naming the rank-3
    // level gives 2. MAX over no rows is NULL, which is returned as 0.
    const QVariant v = dataModule().scalarYear(
        QStringLiteral("SELECT MAX(ordre) FROM niveau WHERE id_section = :id_section AND code <> :sauf"),
        {{QStringLiteral("id_section"), idSection},
         // A null QString would bind as NULL and match nothing.
         {QStringLiteral("sauf"), sauf.isNull() ? QStringLiteral("") : sauf}});
    return v.isNull() ? 0 : v.toInt();
}

// The highest rank under lock, inside the writing transaction: the section's
// row serialises the desks that take a rank in it, and the locking read sees
// the ranks they committed.
int rangMaxVerrouille(int idSection, const QString &sauf = {})
{
    // Locking the section row first makes a second desk wait here, before its own MAX read, until
    // this transaction ends.
    dataModule().execYear(QStringLiteral("SELECT id FROM section WHERE id = :id_section FOR UPDATE"),
                  {{QStringLiteral("id_section"), idSection}});
    const QVariant v = dataModule().scalarYear(
        QStringLiteral("SELECT MAX(ordre) FROM niveau WHERE id_section = :id_section AND code <> :sauf FOR UPDATE"),
        {{QStringLiteral("id_section"), idSection}, {QStringLiteral("sauf"), sauf.isNull() ? QStringLiteral("") : sauf}});
    return v.isNull() ? 0 : v.toInt();
}

// A change that takes a level's rank: two desks on two nodes of a cluster
// may take the same one, the key refuses one of them at commit, and that one
// is run again from the start.
template <typename F>
void changementRejouable(F &&f)
{
    // The whole change is passed in, so each run opens a new transaction and computes the rank
    // again from scratch.
    retryOnDeadlock([&] { inTransaction(f); });
}

struct Place {
    int idSection = 0;
    int ordre = 0;
};

// Refuses with an Error when the code is unknown; otherwise returns the level's section and rank.
Place placeDe(const QString &code)
{
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT id_section, ordre FROM niveau WHERE code = :code"),
                                {{QStringLiteral("code"), code}});
    if (!q.next())
        refuse(QStringLiteral("Il n'existe aucun niveau avec pour code ") + code);
    return {q.value(0).toInt(), q.value(1).toInt()};
}

void verifierSaisie(const QString &code, const QString &nom, int idSection)
{
    if (code.isEmpty())
        refuse(QStringLiteral("Veuillez saisir le code du niveau"));
    if (nom.isEmpty())
        refuse(QStringLiteral("Veuillez saisir le libellé du niveau"));
    if (idSection < 1)
        refuse(QStringLiteral("Veuillez sélectionner une section"));
}
} // namespace

// With no section chosen this returns ("Aucun", 0). Otherwise it returns the top level's name and
// its rank plus one: ranks 1..4 give the rank-4 name and 5, and an empty section gives ("Aucun",
// 1).
Precedent PrecedentPourCreation(int idSection)
{
    if (idSection < 1)
        return {QStringLiteral("Aucun"), 0};
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT code, nom, ordre FROM niveau WHERE id_section = :id_section ORDER BY ordre DESC LIMIT 1"),
        {{QStringLiteral("id_section"), idSection}});
    if (q.next())
        return {q.value(1).toString(), q.value(2).toInt() + 1};
    return {QStringLiteral("Aucun"), 1};
}

QString PrecedentPourModification(const QString &code, int ordre, int idSectionActuelle, int idSectionChoisie)
{
    if (idSectionChoisie < 1)
        return QStringLiteral("Aucun");
    if (idSectionChoisie != idSectionActuelle) {
        // Moved, the level becomes the top of the chosen section.
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT nom FROM niveau WHERE id_section = :id_section AND code <> :code "
                                                   "ORDER BY ordre DESC LIMIT 1"),
                                    {{QStringLiteral("id_section"), idSectionChoisie}, {QStringLiteral("code"), code}});
        return q.next() ? q.value(0).toString() : QStringLiteral("Aucun");
    }
    // In the same section the predecessor is the level at rank minus one. Rank 3 shows the rank-2
    // name, rank 1 or less shows "Aucun", and a rank with no level shows "Non renseigné".
    if (ordre <= 1)
        return QStringLiteral("Aucun");
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT nom FROM niveau where ordre = :ordre AND id_section = :id_section"),
                                {{QStringLiteral("ordre"), ordre - 1}, {QStringLiteral("id_section"), idSectionChoisie}});
    return q.next() ? q.value(0).toString() : QStringLiteral("Non renseigné");
}

bool ExisteDoublon(const QString &code, const QString &nom)
{
    // The first column fills id, so a and b hold the code and the name; a match on either means a
    // duplicate.
    for (const Row &r : rows(QStringLiteral("SELECT code, code, nom FROM niveau")))
        if (ref::sameReference(r.a, code) || ref::sameReference(r.b, nom))
            return true;
    return false;
}

// Returns the rank given to the new level. It is assigned inside the transaction, and each run of
// the change computes it again.
int Creer(const QString &codeSaisi, const QString &nomSaisi, int idSection)
{
    const QString code = codeSaisi.trimmed();
    const QString nom = nomSaisi.trimmed();
    requireWriteRight(QStringLiteral("GESTION_NIVEAUX"));
    verifierSaisie(code, nom, idSection);
    // The duplicate scan runs once, before the transaction; the rank is taken under lock.
    if (ExisteDoublon(code, nom))
        refuse(QStringLiteral("Il existe un niveau portant ce Nom ou ce Code."));
    int ordre = 0;
    changementRejouable([&] {
        // For example, with section ranks 1..3 the new level gets 4; an empty section gives 1.
        ordre = rangMaxVerrouille(idSection) + 1;
        dataModule().execYear(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) "
                                     "VALUES(:code, :nom, :ordre, :id_section)"),
                      {{QStringLiteral("code"), code},
                       {QStringLiteral("nom"), nom},
                       {QStringLiteral("ordre"), ordre},
                       {QStringLiteral("id_section"), idSection}});
        journalise(QStringLiteral("Ajout du niveau d'étude: ") + code + QStringLiteral("--") + nom +
                       QStringLiteral("-- Ordre : ") + QString::number(ordre),
                   kDomaine, journal::OperationAjout);
    });
    return ordre;
}

void Modifier(const QString &codeSaisi, const QString &nomSaisi, int idSection)
{
    const QString code = codeSaisi.trimmed();
    const QString nom = nomSaisi.trimmed();
    requireWriteRight(QStringLiteral("GESTION_NIVEAUX"));
    verifierSaisie(code, nom, idSection);
    // Another level with the same name blocks the change; the edited level is excluded by exact
    // code comparison.
    for (const Row &r : rows(QStringLiteral("SELECT code, code, nom FROM niveau")))
        if (r.a != code && ref::sameReference(r.b, nom))
            refuse(QStringLiteral("Il existe un niveau portant ce nom."));
    const Place p = placeDe(code);
    int ordre = p.ordre;
    // Only the top level of a section may move. With ranks 1, 2, 3, moving rank 3 is allowed
    // because the others' maximum is 2. Moving rank 2 is refused because 3 > 2.
    if (p.idSection != idSection) {
        // Ranks run 1..n without gaps: only the top level may leave its section.
        if (rangMax(p.idSection, code) > p.ordre)
            refuse(QStringLiteral("Impossible de changer la section de ce niveau.\r\n"
                                  "Vous devez d'abord supprimer les niveaux supérieurs."));
    }
    // A level that stays in its section keeps its rank. A moved level is checked again under lock
    // and becomes the top of its new section: a section with ranks 1..5 gives it 6.
    changementRejouable([&] {
        if (p.idSection != idSection) {
            if (rangMaxVerrouille(p.idSection, code) > p.ordre)
                refuse(QStringLiteral("Impossible de changer la section de ce niveau.\r\n"
                                      "Vous devez d'abord supprimer les niveaux supérieurs."));
            ordre = rangMaxVerrouille(idSection, code) + 1;
        }
        dataModule().execYear(QStringLiteral("UPDATE niveau SET nom = :nom, id_section = :id_section, ordre = :ordre "
                                     "WHERE code = :code"),
                      {{QStringLiteral("nom"), nom},
                       {QStringLiteral("id_section"), idSection},
                       {QStringLiteral("ordre"), ordre},
                       {QStringLiteral("code"), code}});
        journalise(QStringLiteral("Modification du niveau d'étude: ") + code + QStringLiteral("--") + nom, kDomaine,
                   journal::OperationModification);
    });
}

void VerifierSuppression(const QString &code)
{
    // Only the top level of its section may be deleted: with ranks 1..3, rank 3 passes and ranks 1
    // and 2 are refused.
    const Place p = placeDe(code);
    if (rangMax(p.idSection) != p.ordre)
        refuse(QStringLiteral("Impossible de supprimer ce niveau.\r\nVous devez d'abord supprimer les niveaux supérieurs."));
    // A level still used by a class is refused as a warning rather than as an error.
    if (exists(QStringLiteral("SELECT code FROM classe  WHERE niv = :niv LIMIT 1"), {{QStringLiteral("niv"), code}}))
        refuse(QStringLiteral("Impossible d'effectuer cette opération\r\n"
                              "Il y a des classes appartenant à ce niveau d'étude."),
               TRefusal::Kind::Warning);
}

void Supprimer(const QString &code)
{
    requireWriteRight(QStringLiteral("GESTION_NIVEAUX"));
    VerifierSuppression(code);
    inTransaction([&] {
        // Again under lock: a level added above it or a class placed in it meanwhile.
        const Place p = placeDe(code);
        // rangMaxVerrouille locks the section row, so a level being added to the section either
        // waits or is already counted.
        if (rangMaxVerrouille(p.idSection) != p.ordre)
            refuse(QStringLiteral("Impossible de supprimer ce niveau.\r\nVous devez d'abord supprimer les niveaux supérieurs."));
        if (exists(QStringLiteral("SELECT code FROM classe WHERE niv = :niv LIMIT 1 FOR UPDATE"),
                   {{QStringLiteral("niv"), code}}))
            refuse(QStringLiteral("Impossible d'effectuer cette opération\r\n"
                                  "Il y a des classes appartenant à ce niveau d'étude."),
                   TRefusal::Kind::Warning);
        dataModule().execYear(QStringLiteral("DELETE FROM niveau WHERE code = :code"), {{QStringLiteral("code"), code}});
        journalise(QStringLiteral("Suppression du niveau d'étude: ") + code, kDomaine, journal::OperationSuppression);
    });
}

} // namespace niveauops

// ---------------------------------------------------------------- rooms

namespace salleops {

// An id of 0 creates a room; any other id updates that room.
void Enregistrer(int id, const QString &nomSaisi, const QString &capaciteSaisie)
{
    const QString nom = nomSaisi.trimmed();
    if (nom.isEmpty())
        refuse(QStringLiteral("Veuillez saisir le nom de la salle."));
    bool ok = false;
    // The capacity must parse as a whole number after trimming. " 30 " gives 30 and 0 is allowed,
    // while "-3" and "3.5" are refused.
    const int capacite = capaciteSaisie.trimmed().toInt(&ok);
    if (!ok || capacite < 0)
        refuse(QStringLiteral("Veuillez saisir une capcité de la classe correcte."));
    // Rooms are compared by name only, and the row with the edited id is skipped.
    for (const Row &r : rows(QStringLiteral("SELECT id, nom, capacite FROM salle")))
        if (r.id.toInt() != id && ref::sameReference(r.a, nom))
            refuse(QStringLiteral("Il existe une salle portant ce nom."));
    inTransaction([&] {
        if (id == 0)
            dataModule().execYear(QStringLiteral("INSERT INTO salle (nom, capacite) VALUES(:nom, :capacite)"),
                          {{QStringLiteral("nom"), nom}, {QStringLiteral("capacite"), capacite}});
        else
            dataModule().execYear(QStringLiteral("UPDATE salle SET nom = :nom, capacite = :capacite WHERE id = :id"),
                          {{QStringLiteral("nom"), nom}, {QStringLiteral("capacite"), capacite}, {QStringLiteral("id"), id}});
    });
}

void VerifierSuppression(int id)
{
    // Classes lodged in the room and lessons planned there each block the deletion, both as
    // warnings.
    const QVariantMap b{{QStringLiteral("salle"), id}};
    if (exists(QStringLiteral("SELECT C.id_salle FROM classe C WHERE C.id_salle = :salle LIMIT 1"), b))
        refuse(QStringLiteral("Impossible d'effectuer cette opération.\r\nIl existe des classes logées dans cette salle."),
               TRefusal::Kind::Warning);
    if (exists(QStringLiteral("SELECT CL.id_salle FROM classe_lecon CL WHERE CL.id_salle = :salle LIMIT 1"), b))
        refuse(QStringLiteral("Impossible d'effectuer cette opération.\r\n"
                              "Il existe des Lecons prévues pour être enseignées dans cette salle."),
               TRefusal::Kind::Warning);
}

void Supprimer(int id)
{
    VerifierSuppression(id);
    inTransaction([&] { dataModule().execYear(QStringLiteral("DELETE FROM salle WHERE id = :id"), {{QStringLiteral("id"), id}}); });
}

} // namespace salleops

// ---------------------------------------------------------------- series

namespace serieops {

void Enregistrer(int num, const QString &nomSaisi)
{
    // Series names are stored in upper case: "tle c" becomes "TLE C".
    const QString nom = nomSaisi.trimmed().toUpper();
    if (nom.isEmpty())
        refuse(QStringLiteral("Veuillez saisir le nom de la série."));
    // A num of 0 is a creation, so no stored row is skipped. On a change the row with that num is
    // skipped, and the message says "autre".
    for (const Row &r : rows(QStringLiteral("SELECT num, nom, nom FROM series")))
        if (r.id.toInt() != num && ref::sameReference(r.a, nom))
            refuse(num == 0 ? QStringLiteral("Il existe une série avec ce nom.")
                            : QStringLiteral("Il existe une autre série avec ce nom."));
    inTransaction([&] {
        if (num == 0)
            dataModule().execYear(QStringLiteral("INSERT INTO series (nom) VALUES (:nom)"), {{QStringLiteral("nom"), nom}});
        else
            dataModule().execYear(QStringLiteral("UPDATE series SET nom = :nom WHERE num = :num"),
                          {{QStringLiteral("nom"), nom}, {QStringLiteral("num"), num}});
    });
}

void Supprimer(int num)
{
    const QVariantMap b{{QStringLiteral("num"), num}};
    // Exams listing the series, classes using it and candidates registered in it each block the
    // deletion.
    if (exists(QStringLiteral("SELECT num_serie FROM examens_series WHERE num_serie = :num LIMIT 1"), b))
        refuse(QStringLiteral("Impossible de supprimer cette série.\rIl existe des examens liés à cette série"));
    if (exists(QStringLiteral("SELECT code FROM classe WHERE serie = :num LIMIT 1"), b) ||
        exists(QStringLiteral("SELECT id FROM eleve_examen WHERE num_serie = :num LIMIT 1"), b))
        refuse(QStringLiteral("Impossible de supprimer cette série.\rIl existe des classes ou des candidats liés à cette série"));
    inTransaction([&] { dataModule().execYear(QStringLiteral("DELETE FROM series WHERE num = :num"), b); });
}

} // namespace serieops

// ---------------------------------------------------------------- exams

namespace examenops {

int Enregistrer(int num, const QString &nomSaisi, const QStringList &seriesSaisies)
{
    const QString nom = nomSaisi.trimmed().toUpper();
    if (nom.isEmpty())
        refuse(QStringLiteral("Veuillez saisir le nom de l'examen."));
    // Duplicates are dropped in first-seen order: ["C", "D", "C"] becomes ["C", "D"].
    QStringList series;
    for (const QString &s : seriesSaisies)
        if (!series.contains(s))
            series << s;
    if (series.isEmpty())
        refuse(QStringLiteral("Aucune série sélectionnée."));
    for (const Row &r : rows(QStringLiteral("SELECT num, nom, nom FROM examens")))
        if (r.id.toInt() != num && ref::sameReference(r.a, nom))
            refuse(num == 0 ? QStringLiteral("Il existe un examen avec ce nom.")
                            : QStringLiteral("Il existe un autre examen avec ce nom."));
    // After an insert this holds the new exam's number, read from lastInsertId; it is the value
    // returned.
    int numExamen = num;
    inTransaction([&] {
        if (num == 0) {
            QSqlQuery q = dataModule().execYear(QStringLiteral("INSERT INTO examens (nom) VALUES (:nom)"),
                                        {{QStringLiteral("nom"), nom}});
            numExamen = q.lastInsertId().toInt();
        } else {
            dataModule().execYear(QStringLiteral("UPDATE examens SET nom = :nom WHERE num = :num"),
                          {{QStringLiteral("nom"), nom}, {QStringLiteral("num"), num}});
            // On a change every link to a series is removed and then rebuilt from the list below,
            // so the stored set equals the entry.
            dataModule().execYear(QStringLiteral("DELETE FROM examens_series WHERE num_examen = :num"),
                          {{QStringLiteral("num"), num}});
        }
        QStringList values;
        QVariantMap binds{{QStringLiteral("examen"), numExamen}};
        for (int i = 0; i < series.size(); ++i) {
            // Each series is looked up by its exact stored name. An unknown name throws
            // TAppException from inside the transaction lambda.
            const QVariant s = dataModule().scalarYear(QStringLiteral("SELECT num FROM series WHERE nom = :nom"),
                                               {{QStringLiteral("nom"), series.at(i)}});
            if (!s.isValid())
                throw TAppException(QStringLiteral("La série \"%1\" n'existe pas.").arg(series.at(i)));
            // There is one placeholder pair per series, all sharing :examen. Two series give
            // "(:examen, :serie0),(:examen, :serie1)", inserted in a single statement.
            const QString key = QStringLiteral("serie%1").arg(i);
            values << QStringLiteral("(:examen, :%1)").arg(key);
            binds.insert(key, s);
        }
        dataModule().execYear(QStringLiteral("INSERT INTO examens_series (num_examen, num_serie) VALUES ") +
                          values.join(QLatin1Char(',')),
                      binds);
    });
    return numExamen;
}

QStringList SeriesDe(int num)
{
    QStringList out;
    // The names come back in the E.id order of the link rows.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT S.nom FROM examens_series E INNER JOIN series S ON E.num_serie = S.num "
                                               "WHERE E.num_examen = :num ORDER BY E.id"),
                                {{QStringLiteral("num"), num}});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void Supprimer(int num)
{
    const QVariantMap b{{QStringLiteral("num"), num}};
    // Levels tied to the exam and registered candidates block the deletion. The links to series
    // are removed before the exam row.
    if (exists(QStringLiteral("SELECT code FROM niveau WHERE examen = :num LIMIT 1"), b))
        refuse(QStringLiteral("Impossible de supprimer cet examen.\rIl existe des niveaux liés à cet examen"));
    if (exists(QStringLiteral("SELECT id FROM eleve_examen WHERE num_examen = :num LIMIT 1"), b))
        refuse(QStringLiteral("Impossible de supprimer cet examen.\rIl existe des candidats inscrits à cet examen"));
    inTransaction([&] {
        dataModule().execYear(QStringLiteral("DELETE FROM examens_series WHERE num_examen = :num"), b);
        dataModule().execYear(QStringLiteral("DELETE FROM examens WHERE num = :num"), b);
    });
}

} // namespace examenops

// ---------------------------------------------------------------- banks

namespace banqueops {

namespace {
// Bank changes need CanEditArchive on the session; without it they are refused as an Error.
void exigerEcriture()
{
    if (!session().CanEditArchive)
        refuse(QStringLiteral("Vous ne pouvez pas modifier les données de cette année scolaire."));
}
} // namespace

// Returns true only when it wrote. It returns false without CanEditArchive, or while any bank has
// etat 'V'. Otherwise row 1 is reactivated if present, or inserted as 'CAISSE LOCALE'.
bool CreerCaisseLocaleSiAbsente()
{
    if (!session().CanEditArchive)
        return false;
    if (exists(QStringLiteral("SELECT id FROM banque WHERE etat = 'V' LIMIT 1"), {}))
        return false;
    inTransaction([&] {
        if (exists(QStringLiteral("SELECT id FROM banque WHERE id = 1"), {}))
            dataModule().execYear(QStringLiteral("UPDATE banque SET etat = 'V' WHERE id = 1"));
        else
            dataModule().execYear(QStringLiteral("INSERT INTO banque (`id`, `nom`) VALUES (1, 'CAISSE LOCALE')"));
        journalise(QStringLiteral("Insertion de la caisse locale"), journal::DomaineElementsDeBase, journal::OperationAjout);
    });
    return true;
}

void Enregistrer(int id, const QString &nomSaisi, const QString &numeroSaisi)
{
    exigerEcriture();
    const QString nom = nomSaisi.trimmed();
    const QString numero = numeroSaisi.trimmed();
    if (nom.isEmpty())
        refuse(QStringLiteral("Veuillez saisir le nom de la banque"));
    // A clash with any other bank on the name or the account number refuses the save; the edited
    // id is skipped.
    for (const Row &r : rows(QStringLiteral("SELECT id, nom, numero_compte FROM banque")))
        if (r.id.toInt() != id && (ref::sameReference(r.a, nom) || ref::sameReference(r.b, numero)))
            refuse(id == 0 ? QStringLiteral("Il existe une banque portant ce Nom ou ayant ce numéro de compte.")
                           : QStringLiteral("Il existe une banque portant ce nom ou ayant ce numéro de compte."));
    // No account number is stored as NULL so the till and banks never collide on ''.
    const QVariant compte = numero.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(numero);
    inTransaction([&] {
        if (id == 0) {
            dataModule().execYear(QStringLiteral("INSERT INTO banque (nom, numero_compte) VALUES(:nom, :numero_compte)"),
                          {{QStringLiteral("nom"), nom}, {QStringLiteral("numero_compte"), compte}});
            journalise(QStringLiteral("Ajout de la banque: ") + nom, journal::DomaineElementsDeBase, journal::OperationAjout);
        } else {
            dataModule().execYear(QStringLiteral("UPDATE banque SET nom = :nom, numero_compte = :numero_compte WHERE id = :id_banque"),
                          {{QStringLiteral("nom"), nom},
                           {QStringLiteral("numero_compte"), compte},
                           {QStringLiteral("id_banque"), id}});
            journalise(QStringLiteral("Modification de la banque: ") + nom, journal::DomaineElementsDeBase,
                       journal::OperationModification);
        }
    });
}

// Bank 1 can never be removed. A valid receipt ('V') refuses the deletion. Cancelled receipts
// ('A') alone turn it into a deactivation that keeps the row, and a bank with no receipts is
// deleted.
Suppression Verifier(int id, const QString &nom)
{
    exigerEcriture();
    if (id == 1)
        refuse(QStringLiteral("La Banque/Caisse <<") + nom + QStringLiteral(">> ne peut être supprimée."));
    const QVariantMap b{{QStringLiteral("id_banque"), id}};
    if (exists(QStringLiteral("SELECT id_banque FROM recu R WHERE R.etat = 'V' AND id_banque = :id_banque LIMIT 1"), b))
        refuse(QStringLiteral("Impossible de supprimer cette banque.\r\nIl y a des reçus valides provenant de cette banque."));
    if (exists(QStringLiteral("SELECT id_banque FROM recu R WHERE R.etat = 'A' AND id_banque = :id_banque LIMIT 1"), b))
        return Suppression::Desactivation;
    return Suppression::Effacement;
}

void Supprimer(int id, const QString &nom)
{
    // Verifier runs here again, so its write-right test and its refusals also apply when this is
    // called directly.
    const Suppression s = Verifier(id, nom);
    const QVariantMap b{{QStringLiteral("id_banque"), id}};
    inTransaction([&] {
        // Deactivation sets etat 'A', which Banques lists among the inactive banks.
        if (s == Suppression::Desactivation)
            dataModule().execYear(QStringLiteral("UPDATE banque SET etat = 'A' WHERE id = :id_banque"), b);
        else
            dataModule().execYear(QStringLiteral("DELETE FROM banque WHERE id = :id_banque"), b);
        journalise(QStringLiteral("Suppression de la banque : ") + nom, journal::DomaineElementsDeBase,
                   journal::OperationSuppression);
    });
}

} // namespace banqueops

// ---------------------------------------------------------------- reduction reasons

namespace motifops {

void Enregistrer(const Saisie &s)
{
    const QString motif = s.motif.trimmed();
    if (motif.isEmpty())
        refuse(QStringLiteral("Veuillez saisir un motif pour la réduction"));
    // Only the two known reduction types are accepted; any other value is refused before the
    // amount is parsed.
    if (s.type != TCMotifReduction::MontantVariable && s.type != TCMotifReduction::Pourcentage)
        refuse(QStringLiteral("Le typde de motif sélectionné n'est pas correct"));
    double valeur = 0;
    // money::parse must succeed and the value must be above 0. A percentage is a fraction: 0.25
    // passes, while 25 and 0 are refused.
    if (!money::parse(s.valeur, valeur) || valeur <= 0)
        refuse(QStringLiteral("La valeur de la réduction n'est pas correcte."));
    if (s.type == TCMotifReduction::Pourcentage && valeur > 1)
        refuse(QStringLiteral("Réduction de type Pourcentage.\r\nLa valeur de la réduction doit être > 0 et <= 1"));
    // Reasons are compared by text only. The row with s.id is skipped, and an s.id of 0 skips
    // none.
    for (const Row &r : rows(QStringLiteral("SELECT id, motif, motif FROM motif_reduction")))
        if (r.id.toInt() != s.id && ref::sameReference(r.a, motif))
            refuse(QStringLiteral("Il existe un motif portant ce Nom."));

    // Without the right, a change keeps the stored limit and a new reason has none.
    const bool ecrireDate = s.dateUtilisable;
    // The date is NULL when dates cannot be used or no limit is wanted; otherwise it is the
    // entered date.
    const QVariant date = (s.dateUtilisable && !s.aucuneDateLimite) ? QVariant(s.dateLimite)
                                                                    : QVariant(QMetaType::fromType<QDate>());
    QVariantMap binds{{QStringLiteral("motif"), motif},
                      {QStringLiteral("typeReduction"), s.type},
                      {QStringLiteral("valeurReduction"), valeur}};
    inTransaction([&] {
        // A new reason always writes date_limite, which is NULL without the right.
        if (s.id == 0) {
            binds.insert(QStringLiteral("date_limite"), date);
            dataModule().execYear(QStringLiteral("INSERT INTO motif_reduction (motif, typeReduction, valeurReduction, date_limite) "
                                         "VALUES(:motif, :typeReduction, :valeurReduction, :date_limite)"),
                          binds);
            journalise(QStringLiteral("Ajout du Motif de réduction : ") + motif, journal::DomaineVersements,
                       journal::OperationAjout);
        } else {
            binds.insert(QStringLiteral("id"), s.id);
            QString sql = QStringLiteral("UPDATE motif_reduction SET motif = :motif, typeReduction = :typeReduction, "
                                         "valeurReduction = :valeurReduction");
            // The column and its bind are added together, so the statement never names an unbound
            // :date_limite.
            if (ecrireDate) {
                sql += QStringLiteral(", date_limite = :date_limite");
                binds.insert(QStringLiteral("date_limite"), date);
            }
            dataModule().execYear(sql + QStringLiteral(" WHERE id = :id"), binds);
            // The journal line records s.ancienMotif, supplied by the caller, next to the new
            // text.
            journalise(QStringLiteral("Modification du Motif de réduction. Ancien Motif : ") + s.ancienMotif +
                           QStringLiteral("-- Nouveau motif :") + motif,
                       journal::DomaineVersements, journal::OperationModification);
        }
    });
}

void VerifierSuppression(int id)
{
    // A reason already applied to any fee reduction row cannot be deleted.
    if (exists(QStringLiteral("SELECT id_motif FROM reduction_frais WHERE id_motif = :id LIMIT 1"),
               {{QStringLiteral("id"), id}}))
        refuse(QStringLiteral("Impossible de supprimer ce motif de réduction, il a déjé appliqué a certains frais."));
}

void Supprimer(int id, const QString &motif)
{
    VerifierSuppression(id);
    inTransaction([&] {
        dataModule().execYear(QStringLiteral("DELETE FROM motif_reduction WHERE id = :id"), {{QStringLiteral("id"), id}});
        journalise(QStringLiteral("Suppression du motif de réduction : ") + motif, journal::DomaineVersements,
                   journal::OperationSuppression);
    });
}

} // namespace motifops

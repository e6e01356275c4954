/*
 * Implements the student record and its static lookups. The constructors fill the inherited person
 * part and the eleve fields, and the photo-field constructor decodes stored bytes through
 * SetPhoto. The static readers query the session's year database through dataModule(): matricule
 * lists and counts for a class, one student by matricule, and fee totals. IsEnRegle compares two
 * of those totals to decide good standing. Each amount passes through money::round, so callers
 * compare rounded values.
 */
#include "students/UniteCEleve.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Money.h"

#include <QSqlQuery>

TCEleve::TCEleve(const TCPersonne &personne, QString idUnique, QString pere, QString mere, QString tuteur,
                 QString enRegle, QString redoublant, QString enregistrePar, QString lieuNaissance, QString classe,
                 QString sexe, double montantVerse, QDateTime dateNaissance)
    : TCPersonne(personne), m_idUnique(std::move(idUnique)), m_pere(std::move(pere)), m_mere(std::move(mere)),
      m_tuteur(std::move(tuteur)), m_enRegle(std::move(enRegle)), m_redoublant(std::move(redoublant)),
      m_enregistrePar(std::move(enregistrePar)), m_lieuNaissance(std::move(lieuNaissance)),
      m_classe(std::move(classe)), m_sexe(std::move(sexe)), m_montantVerse(montantVerse),
      m_dateNaissance(std::move(dateNaissance))
{
}

// Short record: the person part gets empty nationality, phone and address; father, mother,
// guardian, enregistrePar and class keep their empty defaults and the amount paid stays 0.
TCEleve::TCEleve(const QString &matricule, const QString &nom, const QString &prenom, QString redoublant,
                 QString enRegle, QString sexe, QString lieuNaissance, QDateTime dateNaissance, QString idUnique)
    : TCPersonne(matricule, nom, prenom, QString(), QString(), QString()), m_idUnique(std::move(idUnique)),
      m_enRegle(std::move(enRegle)), m_redoublant(std::move(redoublant)), m_lieuNaissance(std::move(lieuNaissance)),
      m_sexe(std::move(sexe)), m_dateNaissance(std::move(dateNaissance))
{
}

TCEleve::TCEleve(const TCPersonne &personne, QString idUnique, QString pere, QString mere, QString lieuNaissance,
                 QString classe, QString sexe, QDateTime dateNaissance, const QVariant &photoField)
    : TCPersonne(personne), m_idUnique(std::move(idUnique)), m_pere(std::move(pere)), m_mere(std::move(mere)),
      m_lieuNaissance(std::move(lieuNaissance)), m_classe(std::move(classe)), m_sexe(std::move(sexe)),
      m_dateNaissance(std::move(dateNaissance))
{
    // The photo is decoded during construction, so a record read with a photo field already owns
    // its picture.
    SetPhoto(photoField);
}

void TCEleve::SetPhoto(const QImage *image)
{
    if (!image || image->isNull()) {
        m_photo.reset();
        return;
    }
    // QImage::copy makes a deep copy, so later changes to the caller's image do not reach this
    // record.
    m_photo = image->copy();
}

void TCEleve::SetPhoto(const QVariant &photoField)
{
    // A NULL database value becomes empty bytes and clears the photo, just like an empty field.
    const QByteArray bytes = photoField.isNull() ? QByteArray() : photoField.toByteArray();
    if (bytes.isEmpty()) {
        m_photo.reset();
        return;
    }
    // fromData gives a null image for bytes it cannot decode, and the pointer overload then clears
    // the photo.
    const QImage image = QImage::fromData(bytes);
    SetPhoto(&image);
}

QStringList TCEleve::getListMatriculeByCodeClasse(const QString &codeClasse, bool onlyEnRegle,
                                                  const QString &anneeScolaire)
{
    // Both checks use the trimmed value, so a code or year made of spaces is rejected before any
    // query. The year is only checked here; the query runs through execYear.
    if (codeClasse.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez passer le code de la classe."));
    if (anneeScolaire.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez passer l'annéée scolaire."));
    QString sql = QStringLiteral("SELECT E.mat\n"
                                 "FROM eleve E INNER JOIN personne P ON P.mat = E.mat\n"
                                 "WHERE E.idclasse = :code_classe AND E.exclu = '0'\n");
    if (onlyEnRegle)
        sql += QStringLiteral("AND E.en_regle = '1'\n");
    sql += QStringLiteral("ORDER BY P.nom ASC, P.pnom ASC");
    QSqlQuery q = dataModule().execYear(sql, {{QStringLiteral("code_classe"), codeClasse}});
    QStringList list;
    while (q.next())
        list << q.value(0).toString();
    return list;
}

std::unique_ptr<TCEleve> TCEleve::findByMatricule(const QString &matricule)
{
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT P.mat, P.nom, P.pnom, P.nat, P.tel, P.adr, E.mat_nationnal, E.pere, E.mere, "
                       "E.tuteur, E.en_regle, E.montant_verse, E.redoublant, E.enregistre_par, E.lnais, E.sexe, "
                       "E.idclasse, E.dnais "
                       "FROM personne P INNER JOIN eleve E ON E.mat = P.mat WHERE P.mat = :matricule"),
        {{QStringLiteral("matricule"), matricule}});
    // An unknown matricule gives nullptr.
    if (!q.next())
        return nullptr;
    auto s = [&q](int i) { return q.value(i).toString(); };
    const TCPersonne personne(s(0), s(1), s(2), s(3), s(4), s(5));
    // The constructor order differs from the column order: redoublant is column 12, enregistrePar
    // 13, lieuNaissance 14, classe comes from idclasse (16) and sexe from 15, and montant_verse
    // (11) is read as a double. The birth date (17) is set to midnight.
    auto eleve = std::make_unique<TCEleve>(personne, s(6), s(7), s(8), s(9), s(10), s(12), s(13), s(14), s(16),
                                           s(15), q.value(11).toDouble(),
                                           QDateTime(q.value(17).toDate(), QTime(0, 0)));
    // A second row makes the matricule ambiguous, so nullptr is returned instead of the first
    // match.
    if (q.next())
        return nullptr;
    return eleve;
}

int TCEleve::CountByClasse(const QString &anneeScolaire, const QString &codeClasse)
{
    // The year's database name is joined into the SQL text after checkedYearDatabaseName; only the
    // class code and the exclusion flag are bound.
    const QString db = checkedYearDatabaseName(anneeScolaire.trimmed());
    const QVariant n = dataModule().scalarYear(
        QStringLiteral("SELECT COUNT(*) AS nb FROM ") + db +
            QStringLiteral(".eleve WHERE idclasse = :code_classe AND exclu = :exclu"),
        {{QStringLiteral("code_classe"), codeClasse}, {QStringLiteral("exclu"), QStringLiteral("0")}});
    // An invalid result counts as 0 students.
    return n.isValid() ? n.toInt() : 0;
}

double TCEleve::GetMontantAVerser(const QString &matricule, const QString &)
{
    // Only instalment rows with etat 'V' count; COALESCE makes the sum 0 for a student who has
    // none.
    return money::round(dataModule()
                            .scalarYear(QStringLiteral("SELECT COALESCE(SUM(montant), 0) AS montant_a_verser "
                                                       "FROM tranche_eleve WHERE mat_eleve = :matricule AND etat = 'V'"),
                                        {{QStringLiteral("matricule"), matricule}})
                            .toDouble());
}

double TCEleve::GetMontantTotalVerse(const QString &matricule, const QString &)
{
    // Payments count only when their receipt has etat 'V'; the join through tranche_eleve ties
    // each payment to the student.
    return money::round(
        dataModule()
            .scalarYear(QStringLiteral("SELECT COALESCE(SUM(V.montant), 0) AS montant_total_verse "
                                       "FROM versement V "
                                       "INNER JOIN recu R ON R.numero = V.numero_recu AND R.etat = 'V' "
                                       "INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve "
                                       "WHERE TE.mat_eleve = :matricule"),
                        {{QStringLiteral("matricule"), matricule}})
            .toDouble());
}

double TCEleve::GetMontantTotalReduction(const QString &matricule, const QString &)
{
    // Sums every reduction of the student, 0 when there are none.
    return money::round(dataModule()
                            .scalarYear(QStringLiteral("SELECT COALESCE(SUM(montant), 0) AS montant_total_reduction "
                                                       "FROM reduction_frais WHERE mat_eleve = :matricule"),
                                        {{QStringLiteral("matricule"), matricule}})
                            .toDouble());
}

bool TCEleve::IsEnRegle(const QString &matricule, const QString &anneeScolaire)
{
    // The owed amounts already carry the reductions: they are not subtracted
    // again, and paying more than owed keeps the student in good standing.
    const double owed = GetMontantAVerser(matricule, anneeScolaire);
    const double paid = GetMontantTotalVerse(matricule, anneeScolaire);
    // Paid equal to owed passes the >= 0 test. A student with no instalment rows owes 0, pays 0
    // and is in good standing.
    return money::compare(paid, owed) >= 0;
}

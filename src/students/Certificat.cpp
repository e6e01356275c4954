/*
 * Builds the school certificate of one student, or an attestation when the session's year is not
 * the active one, as a report document. construire first settles the years with
 * anneesDuCertificat, reads the student with lireEleve and refuses with every line verifier
 * collected. It then reads the school name and the head's parameters from the active year's
 * database and picks English or French wording from the record's anglais(). It lays out one title
 * band: the header, a boxed title, a photo frame at the right and labels stacked downward. Every
 * refusal is thrown as TRefusal.
 */
#include "students/Certificat.h"

#include "core/ALDataModuleU.h"
#include "core/Fonctions.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/UnitParametre.h"
#include "reports/Report.h"
#include "reports/ReportHeader.h"
#include "reports/ReportLayout.h"
#include "students/EleveRules.h"

#include <QPainter>
#include <QSqlQuery>

namespace certificat {

namespace {

// Refuses when the server has no schema named after the year's checked database name; an invalid
// scalar result is taken as no such schema.
void exigerBase(const QString &annee)
{
    const QString base = checkedYearDatabaseName(annee);
    const QVariant existe = dataModule().scalarYear(
        QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :base"),
        {{QStringLiteral("base"), base}});
    if (!existe.isValid())
        throw TRefusal(QStringLiteral("La base de données de l'année scolaire ") + annee + QStringLiteral(" (") + base +
                       QStringLiteral(") est introuvable sur le serveur."));
}

// Joins two printed pieces with one blank unless the first already ends with one.
QString joindre(const QString &a, const QString &b)
{
    // E.g. ("at", "Paris") gives "at Paris", ("Mother's Name  :", "") gives the label alone, and
    // ("Father's Name : ", "X") adds no second blank.
    if (a.isEmpty() || a.endsWith(QLatin1Char(' ')) || b.isEmpty())
        return a + b;
    return a + QLatin1Char(' ') + b;
}

} // namespace

// annee is always the session's year; when the session says that year is active, the result is
// returned without touching the global list.
TAnnees anneesDuCertificat()
{
    TAnnees a;
    a.annee = session().Annee;
    a.anneeActive = a.annee;
    a.active = session().AnneeActive;
    if (a.active)
        return a;
    // The global list of years, on the global connection whatever its name.
    QSqlQuery q = dataModule().execGlobal(QStringLiteral("SELECT code, active FROM annee_scolaire WHERE active = :active"),
                                          {{QStringLiteral("active"), QStringLiteral("1")}});
    QStringList actives;
    while (q.next())
        actives << q.value(0).toString();
    // Zero active years and several active years are both refused, so a single year is always
    // chosen.
    if (actives.size() != 1)
        throw TRefusal(QStringLiteral("Aucune année acive n'a été trouvée."));
    a.anneeActive = actives.first();
    // active is true only when the one active year is the session's year, which picks the
    // past-tense wording otherwise.
    a.active = a.anneeActive == a.annee;
    // The active year's database must exist, since construire reads the parameters and the school
    // name from it.
    exigerBase(a.anneeActive);
    return a;
}

// The LEFT JOINs keep a student who has no class, language or photo; a student without a personne
// row yields no row and is refused.
TEleve lireEleve(const QString &matricule)
{
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT E.mat_nationnal AS IdUnique, P.nom, P.pnom, E.sexe, E.pere, E.mere, E.lnais, E.dnais, "
                       "E.idclasse, PP.photo, L.code AS code_langue FROM eleve E "
                       "INNER JOIN personne P ON P.mat = E.mat "
                       "LEFT JOIN classe C ON C.code = E.idclasse "
                       "LEFT JOIN langue L ON L.id = C.id_langue "
                       "LEFT JOIN photos PP ON PP.matricule = E.mat "
                       "WHERE E.mat = :matricule"),
        {{QStringLiteral("matricule"), matricule}});
    if (!q.next())
        throw TRefusal(QStringLiteral("Aucun élève n'a pour matricule ") + matricule + QLatin1Char('.'));
    TEleve e;
    e.matricule = matricule;
    e.idUnique = q.value(0).toString().trimmed();
    e.nom = q.value(1).toString();
    e.prenom = q.value(2).toString();
    e.sexe = q.value(3).toString();
    e.pere = q.value(4).toString();
    e.mere = q.value(5).toString();
    e.lieuNaissance = q.value(6).toString();
    // A null date stays an invalid QDate so that verifier reports it instead of an age check on a
    // bogus date.
    e.dateNaissance = q.value(7).isNull() ? QDate() : q.value(7).toDate();
    e.classe = q.value(8).toString();
    const QVariant photo = q.value(9);
    // The image stays null when the column is null or the bytes fail to decode; construire then
    // draws photoParDefaut().
    if (!photo.isNull())
        e.photo = QImage::fromData(photo.toByteArray());
    // Normalized so a padded or lower-case code compares the same.
    e.codeLangue = q.value(10).toString().trimmed().toUpper();
    return e;
}

QString verifier(const TEleve &eleve)
{
    // Each check after the age's adds its line with its own leading break,
    // so the text is shown as collected.
    QString erreurs;
    if (!eleve.dateNaissance.isValid()) {
        // Without a birth date there is no age to check and nothing to certify.
        erreurs += QStringLiteral("- Veuillez saisir la date de naissance de cet élève");
    } else {
        QString message;
        if (!checkAgeEleve(eleve.dateNaissance, message))
            erreurs += QStringLiteral("- Age invalide - ") + message;
    }
    // Only the mother's name is tested for the parents line; an empty father's name passes.
    if (eleve.lieuNaissance.trimmed().isEmpty())
        erreurs += QStringLiteral("\r\n- Veuillez saisir le lieu de naissance de cet élève");
    if (eleve.mere.trimmed().isEmpty())
        erreurs += QStringLiteral("\r\n- Veuillez saisir les noms des parents de cet élève");
    return erreurs;
}

// A grey silhouette at 300 x 375, the same 4:5 shape as the 34 x 42 mm frame: the head is centred
// (0.32 + 0.36 / 2 = 0.5) and the body runs to 106% of the height, so its lower rounded corners
// are cut by the edge.
QImage photoParDefaut()
{
    QImage img(300, 375, QImage::Format_RGB32);
    img.fill(QColor(225, 230, 238));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 160, 175));
    const qreal w = img.width(), h = img.height();
    p.drawEllipse(QRectF(w * 0.32, h * 0.14, w * 0.36, h * 0.36));
    p.drawRoundedRect(QRectF(w * 0.16, h * 0.56, w * 0.68, h * 0.50), w * 0.2, w * 0.2);
    return img;
}

TReportDocument construire(const QString &matricule)
{
    const TAnnees annees = anneesDuCertificat();
    const TEleve e = lireEleve(matricule);
    const QString erreurs = verifier(e);
    // All collected lines are refused at once, so the user sees every missing field in one
    // message.
    if (!erreurs.isEmpty())
        throw TRefusal(erreurs);

    // Parameters, school name and header come from the active year, while the text names the
    // session's year annees.annee.
    const QString &ya = annees.anneeActive;
    const auto param = [&ya](const char *nom) {
        return TParametre::GetParamValueText(ya, QString::fromLatin1(nom), QString());
    };
    QString ecole;
    {
        // The database name cannot be bound as a parameter, so it goes through
        // checkedYearDatabaseName before being pasted into the SQL; only the first configuration
        // row is used, and the name stays empty without one.
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT nom_fr FROM `") + checkedYearDatabaseName(ya) +
                                            QStringLiteral("`.configuration"));
        if (q.next())
            ecole = q.value(0).toString();
    }
    const QString civilite = param("VELTOR_CHIEF_CIVILITY");
    const QString chef = param("VELTOR_CHIEF_NAME");
    const QString qualite = param("VELTOR_CHIEF_QUALITY");
    const QString prefixe = param("VELTOR_CHIEF_QUALITY_PREFIX");
    const QString lieu = param("VELTOR_SCHOOL_LOCATION");
    // Only the exact text "1" turns the national matricule on.
    const bool national = param("VELTOR_DISPLAY_NATIONAL_MATRICULE_ON_DOCUMENTS") == QLatin1String("1");
    // E.g. with the option on but no national matricule stored, the school's own matricule is
    // printed.
    const QString numero = national && !e.idUnique.isEmpty() ? e.idUnique : e.matricule;
    const QString aujourdhui = getServerDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString naissance = e.dateNaissance.toString(QStringLiteral("dd/MM/yyyy"));
    const QString nomComplet = (e.nom + QLatin1Char(' ') + e.prenom).trimmed();
    // Only "F" gives Miss/Mlle; any other value, empty included, gives Mr/M.
    const bool fille = e.sexe == QLatin1String("F");
    // "L'" takes no blank before the title that follows.
    const QString signataire =
        prefixe.endsWith(QLatin1Char('\'')) || prefixe.endsWith(QChar(0x2019)) ? prefixe + qualite : joindre(prefixe, qualite);

    // The brace lists below fill the fields in order, so a line that stops early keeps the
    // defaults: left aligned, 3 mm above, beside the photo.
    struct Ligne {
        QString nom;
        QString texte;
        QFont police;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        double avant = 3; // space above, mm
        bool prochePhoto = true;
    };
    QString titre;
    QList<Ligne> lignes;
    const QFont normal = reportFont(11);
    const QFont gras = reportFont(11, true);
    const Qt::Alignment droite = Qt::AlignRight | Qt::AlignVCenter;
    if (e.anglais()) {
        // active chooses both the title and the present or past tense of the "is a student" line.
        titre = annees.active ? QStringLiteral("SCHOOL CERTIFICATE") : QStringLiteral("CERTIFICATE OF ATTENDANCE");
        lignes = {
            {QStringLiteral("QRLabelJeSoussigne"), joindre(QStringLiteral("I, the undersigned,"), joindre(civilite, chef)), normal},
            {QStringLiteral("QRLabelQualite"), qualite + QStringLiteral(" of ") + ecole, normal},
            {QStringLiteral("QRLabelCertifie"), QStringLiteral("Certify that:"), gras, Qt::AlignLeft | Qt::AlignVCenter, 6},
            {QStringLiteral("QRLabelNomEleve"), (fille ? QStringLiteral("Miss ") : QStringLiteral("Mr ")) + nomComplet,
             reportFont(12, true), Qt::AlignLeft | Qt::AlignVCenter, 6},
            {QStringLiteral("QRLabelNaissance"),
             QStringLiteral("Born on ") + naissance + QStringLiteral("  ") + joindre(QStringLiteral("at"), e.lieuNaissance), normal},
            {QStringLiteral("QRLabelMere"), joindre(QStringLiteral("Mother's Name  :"), e.mere), normal},
            {QStringLiteral("QRLabelPere"), joindre(QStringLiteral("Father's Name : "), e.pere), normal},
            {QStringLiteral("QRLabelEstEleve"),
             (annees.active ? QStringLiteral("Is a student registered in my institution in class of ")
                            : QStringLiteral("Was a student registered in my institution in class of ")) +
                 e.classe + QStringLiteral(" for the academic year ") + annees.annee +
                 QStringLiteral(", under registration number ") + numero,
             normal, Qt::AlignLeft | Qt::AlignVCenter, 6, false},
            {QStringLiteral("QRLabelEnFoi"),
             QStringLiteral("In witness whereof this certificate is issued to serve and avail as it may be required by law."),
             normal, Qt::AlignLeft | Qt::AlignVCenter, 6, false},
            {QStringLiteral("QRLabelFaitA"), QStringLiteral("Done at ") + lieu + QStringLiteral(", on ") + aujourdhui, normal,
             droite, 10, false},
            {QStringLiteral("QRLabelSignataire"), signataire, gras, droite, 4, false},
        };
    } else {
        titre = annees.active ? QStringLiteral("CERTIFICAT DE SCOLARITE") : QStringLiteral("ATTESTATION DE SCOLARITE");
        lignes = {
            {QStringLiteral("QRLabelJeSoussigne"), QStringLiteral("Je soussigné ") + joindre(civilite, chef), normal},
            {QStringLiteral("QRLabelQualite"), qualite + QStringLiteral(" du ") + ecole, normal},
            {QStringLiteral("QRLabelCertifie"), QStringLiteral("Certifie que :"), gras, Qt::AlignLeft | Qt::AlignVCenter, 6},
            {QStringLiteral("QRLabelNomEleve"), (fille ? QStringLiteral("Mlle ") : QStringLiteral("M ")) + nomComplet,
             reportFont(12, true), Qt::AlignLeft | Qt::AlignVCenter, 6},
            {QStringLiteral("QRLabelNaissance"),
             QStringLiteral("Né(e) le ") + naissance + QStringLiteral("  ") + joindre(QStringLiteral("A"), e.lieuNaissance), normal},
            {QStringLiteral("QRLabelMere"), joindre(QStringLiteral("Noms et Prénoms de la mère  :"), e.mere), normal},
            {QStringLiteral("QRLabelPere"), joindre(QStringLiteral("Noms et Prénoms du père : "), e.pere), normal},
            {QStringLiteral("QRLabelEstEleve"),
             (annees.active ? QStringLiteral("Est élève, inscrit(e) dans mon établissement en classe de ")
                            : QStringLiteral("A été élève, inscrit(e) dans mon établissement en classe de ")) +
                 e.classe + QStringLiteral(" pour le compte de l'année scolaire ") + annees.annee +
                 QStringLiteral(", sous le matricule ") + numero,
             normal, Qt::AlignLeft | Qt::AlignVCenter, 6, false},
            {QStringLiteral("QRLabelEnFoi"),
             QStringLiteral("En foi de quoi le présent certificat de scolarité lui est délivré, pour servir et valoir ce "
                            "que de droit."),
             normal, Qt::AlignLeft | Qt::AlignVCenter, 6, false},
            {QStringLiteral("QRLabelFaitA"), QStringLiteral("Fait à ") + lieu + QStringLiteral(", le ") + aujourdhui, normal,
             droite, 10, false},
            {QStringLiteral("QRLabelSignataire"), signataire, gras, droite, 4, false},
        };
    }

    TReport report(QStringLiteral("CertificatScolarite"));
    rapport::pageA4(report);
    const double w = report.contentWidth();
    TReportBand *band = report.addBand(TBandKind::Title, 0, QStringLiteral("TitleBand"));
    // The title starts 8 mm below whatever height the standard header used.
    double y = addStandardHeader(band, w) + 8;
    const double tw = 130;
    // A 130 mm box, 12 mm high, centred across the content width.
    band->addLabel(QStringLiteral("QRLabelTitre"), titre, QRectF((w - tw) / 2, y, tw, 12), reportFont(16, true),
                   Qt::AlignCenter)
        ->setBorders(TReportElement::AllBorders)
        .setPenWidth(0.5);
    // 12 mm of title plus a 10 mm gap.
    y += 22;

    // The photo stands at the right of the first lines.
    const QRectF cadrePhoto(w - 38, y, 34, 42);
    // The frame is drawn in both cases, so the default picture gets the same border.
    band->addImage(QStringLiteral("QRImagePhoto"), e.photo.isNull() ? photoParDefaut() : e.photo, cadrePhoto);
    band->addFrame(QStringLiteral("QRShapePhoto"), cadrePhoto);
    const double marge = 8;
    for (const Ligne &l : lignes) {
        // Lines of the full width start under the photo.
        if (!l.prochePhoto)
            y = std::max(y, cadrePhoto.bottom());
        y += l.avant;
        // Beside the photo the width is its left edge less a 4 mm gap and the margin, e.g. with w
        // = 190: 152 - 4 - 8 = 140 mm; full-width lines get 182 mm.
        const double largeur = (l.prochePhoto ? cadrePhoto.left() - 4 : w) - marge;
        // The height is measured for the wrapped text in the label width less 1.6 mm, plus 1.5 mm,
        // and never below 6.5 mm, so an empty line still takes room.
        const double h = std::max(6.5, reportTextHeightMm(l.texte, l.police, largeur - 1.6, true) + 1.5);
        band->addLabel(l.nom, l.texte, QRectF(marge, y, largeur, h), l.police, l.align)->setWordWrap(true);
        y += h;
    }
    // The band ends 30 mm below the lower of the last line and the photo, so short text cannot cut
    // the photo off.
    band->setHeight(std::max(y, cadrePhoto.bottom()) + 30);

    // The header is filled for the active year ya, the same year the parameters came from.
    initReportHeader(report, ya);
    return report.build();
}

} // namespace certificat

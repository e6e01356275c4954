/*
 * Prints student ID cards and access cards, two cards per detail row. elevesDisponibles() lists
 * the students that can be picked, and chargerEleves() loads the chosen ones with their photos
 * shrunk to card size. construire() lays out one pair of cards as template elements and fills one
 * data row per pair, with columns prefixed G_ or D_. After building the document, it pastes each
 * student's photo and QR code into the laid-out image items by position. Header texts and images
 * come from the year's parameters through lireEntete(). The fees on access cards come from a
 * provider installed with setFraisProvider(), and construire() refuses access cards while none is
 * set.
 */
#include "students/CarteEleve.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "core/SqlLists.h"
#include "core/SqlText.h"
#include "core/UnitParametre.h"
#include "reports/ProductLogo.h"
#include "reports/QrCode.h"
#include "reports/Report.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QSqlQuery>
#include <unordered_map>

namespace carte {

namespace {

// Keeps the provider across calls, so setFraisProvider() can install it once before any
// construire(). It starts empty.
TFraisProvider &fraisProvider()
{
    static TFraisProvider p;
    return p;
}

// Card geometry (mm): ten ID-1 cards per A4 page, two per detail row.
constexpr double CardW = 85.6;
constexpr double CardH = 54.0;
constexpr double RowGap = 1.4;
constexpr double ColGap = 8.0;
constexpr double PhotoW = 20.0;
constexpr double PhotoH = 25.0;
constexpr double QrSide = 20.0;
// Name of the detail band; after build() it also picks the card images out of the laid-out items.
const QString DetailBand = QStringLiteral("DetailBandCartes");
// G marks the left card and D the right one. The letter prefixes the data columns ("G_nom") and
// suffixes the element names ("QRImagePhotoG"), so either can be traced back to its side.
const QStringList Sides{QStringLiteral("G"), QStringLiteral("D")};

struct TEntete {
    QString nomFr, nomEn, annee;
    // Indexes 0 to 2 hold the French header lines and 3 to 5 the matching English ones.
    QString titres[6];
    QString qualite, responsable;
    QString bp, tel, localisation;
    QImage logo, signature, cachet;
};

QImage imageParam(const QString &annee, const char *nom)
{
    // A parameter with no bytes, or bytes that do not decode, gives a null image.
    const QByteArray b = TParametre::GetParamValueBlob(annee, QString::fromLatin1(nom), {});
    return b.isEmpty() ? QImage() : QImage::fromData(b);
}

TEntete lireEntete()
{
    TEntete h;
    const QString annee = session().Annee;
    h.annee = annee;
    const auto p = [&annee](const char *nom, const char *defaut = "") {
        return TParametre::GetParamValueText(annee, QString::fromLatin1(nom), QString::fromUtf8(defaut));
    };
    // The French school name comes from the configuration row with the lowest id. Every other text
    // is a parameter of the session's year, with a default where one is given.
    h.nomFr = dataModule().scalarYear(QStringLiteral("SELECT nom_fr FROM configuration ORDER BY id LIMIT 1")).toString();
    h.nomEn = p("VELTOR_SCHOOL_NAME_EN");
    h.titres[0] = p("VELTOR_HEADER_TILTE_1_FR", "REPUBLIQUE DU CAMEROUN");
    h.titres[1] = p("VELTOR_HEADER_TILTE_2_FR", "Paix-Travail-Patrie");
    h.titres[2] = p("VELTOR_HEADER_TILTE_3_FR", "MINISTERE DES ENSEIGNEMENTS SECONDAIRES");
    h.titres[3] = p("VELTOR_HEADER_TILTE_1_EN", "REPUBLIC OF CAMEROON");
    h.titres[4] = p("VELTOR_HEADER_TILTE_2_EN", "Peace-Work-Fatherland");
    h.titres[5] = p("VELTOR_HEADER_TILTE_3_EN", "MINISTRY OF SECONDARY EDUCATION");
    h.qualite = qualiteResponsable(p("VELTOR_CHIEF_QUALITY_PREFIX"), p("VELTOR_CHIEF_QUALITY"));
    // The result is trimmed so a missing civility or name leaves no stray space.
    h.responsable = (p("VELTOR_CHIEF_CIVILITY") + QLatin1Char(' ') + p("VELTOR_CHIEF_NAME")).trimmed();
    h.bp = p("VELTOR_SCHOOL_POBOX");
    h.tel = p("VELTOR_SCHOOL_PHONE_NUMBER");
    h.localisation = p("VELTOR_SCHOOL_LOCATION");
    h.logo = imageParam(annee, "VELTOR_LOGO_ETABLISSEMENT");
    // No picture of the school's own: the application's logo, as the main window shows.
    if (h.logo.isNull())
        h.logo = productLogoImage(256);
    h.signature = imageParam(annee, "VELTOR_SIGNATURE_RESPONSABLE");
    h.cachet = imageParam(annee, "VELTOR_STAMP_SCHOOL");
    return h;
}

// Decodes the photo bytes straight to card size: a whole school's photos
// never sit in memory at full size.
QImage photoCarte(const QByteArray &bytes)
{
    // No bytes, or bytes no reader can decode, give a null image, which chargerEleves() passes on
    // as no photo.
    if (bytes.isEmpty())
        return {};
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    const QSize target = taillePhoto();
    // When the full size is known, the reader decodes straight to the scaled size. A 1580 × 1970
    // photo comes out as 158 × 197, and a 3000 × 2000 one as 158 × 105.
    if (full.isValid())
        reader.setScaledSize(full.scaled(target, Qt::KeepAspectRatio));
    QImage img = reader.read();
    if (img.isNull())
        return {};
    // A second pass catches images whose size was unknown before reading, so no photo kept is
    // larger than taillePhoto().
    if (img.width() > target.width() || img.height() > target.height())
        img = img.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888);
}

QFont LongFont() { return reportFont(4.8, true); }
// Width (mm) of the value cells that take two lines; on the model with a QR
// code the parents line runs below the code, to the card's edge.
double largeurDeuxLignes(TModele modele, bool parents)
{
    // These widths must stay equal to the value cells ajouterCarte() computes: values start at 23
    // mm, after a 15 mm label column on Primaire or 17 mm otherwise. Primaire gives 84.6 − 23 − 15
    // = 46.6 mm for parents and 64.1 − 23 − 15 = 26.1 mm for the name beside the QR code. Standard
    // gives 84.6 − 23 − 17 = 44.6 mm.
    const double lx = 1.5 + PhotoW + 1.5;
    if (modele == TModele::Primaire)
        return (parents ? CardW - 1 : CardW - QrSide - 1.5) - lx - 15;
    return (CardW - 1) - lx - 17;
}

// The text over two lines of the cell's width: breaks after a "/" or at a
// space; what does not fit on the second line is cut there.
std::pair<QString, QString> enDeuxLignes(const QString &text, const QFont &font, double widthMm)
{
    const double w = widthMm - 1.8; // the painter's margins
    // One line's height is measured with a single character in the same font and width, plus 0.01
    // mm against rounding. A text fits when its wrapped height is no more than that.
    const double uneLigne = reportTextHeightMm(QStringLiteral("X"), font, w, true) + 0.01;
    const auto tient = [&](const QString &t) { return reportTextHeightMm(t, font, w, true) <= uneLigne; };
    if (tient(text))
        return {text, QString()};
    // Break opportunities, each piece keeping its separator.
    QStringList pieces;
    QString cur;
    // Each piece keeps its trailing separator, so "A/B C" splits into "A/", "B " and "C".
    for (const QChar ch : text) {
        cur += ch;
        if (ch == QLatin1Char('/') || ch == QLatin1Char(' ')) {
            pieces << cur;
            cur.clear();
        }
    }
    if (!cur.isEmpty())
        pieces << cur;
    QString premiere;
    int i = 0;
    // Pieces go onto the first line while the trimmed result still fits. The rest becomes the
    // second line whatever its length: with "P1/P2/P3" where only "P1/P2" fits, the result is
    // "P1/P2/" and "P3".
    while (i < pieces.size() && tient((premiere + pieces.at(i)).trimmed())) {
        premiere += pieces.at(i);
        ++i;
    }
    if (premiere.trimmed().isEmpty())
        return {text, QString()}; // one unbreakable word: cut by the cell
    QString reste;
    for (; i < pieces.size(); ++i)
        reste += pieces.at(i);
    return {premiere.trimmed(), reste.trimmed()};
}

// Any code other than F or M prints an empty sex line.
QString sexeLibelle(const QString &s)
{
    if (s == QLatin1String("F"))
        return QStringLiteral("Féminin");
    if (s == QLatin1String("M"))
        return QStringLiteral("Masculin");
    return {};
}

QString dateCarte(const QDateTime &d) { return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Builds one card's elements on the band from x0; fields read the columns
// "<side>_<name>". Returns the names of the elements (to hide an empty card).
QStringList ajouterCarte(TReportBand *band, double x0, const QString &side, TTypeCarte type, TModele modele,
                         const TEntete &h)
{
    QStringList names;
    // Element names get the side suffix and fields read side-prefixed columns, so one builder
    // serves both cards of a row. Every element created is recorded in names.
    const auto nm = [&side](const QString &n) { return n + side; };
    const auto col = [&side](const QString &c) { return side + QLatin1Char('_') + c; };
    const auto label = [&](const QString &n, const QString &text, QRectF r, const QFont &f,
                           Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
        r.translate(x0, 0);
        TReportElement *e = band->addLabel(nm(n), text, r, f, a);
        names << e->name();
        return e;
    };
    const auto field = [&](const QString &n, const QString &c, QRectF r, const QFont &f) {
        r.translate(x0, 0);
        TReportElement *e = band->addField(nm(n), col(c), r, {}, f);
        names << e->name();
        return e;
    };
    const auto image = [&](const QString &n, const QImage &img, QRectF r) {
        r.translate(x0, 0);
        TReportElement *e = band->addImage(nm(n), img, r);
        names << e->name();
        return e;
    };
    // The caption "Année/Year" and the year beside it: the caption ends where
    // the year starts, at the middle of r (or 15 mm into it).
    const auto annee = [&](const QRectF &r, const QFont &f, bool centre) {
        // A 0.6 mm gap is left on each side of split. For r from 13 to 84.6 mm, centred, split is
        // 48.8: the caption is right-aligned from 13 to 48.2 and the year runs from 49.4 to 84.6.
        const double split = centre ? r.center().x() : r.left() + 15;
        label(QStringLiteral("QRLabelAnnee"), QStringLiteral("Année/Year"),
              QRectF(r.left(), r.top(), split - 0.6 - r.left(), r.height()), f, Qt::AlignRight | Qt::AlignVCenter);
        label(QStringLiteral("QRLabelAnneeValeur"), h.annee, QRectF(split + 0.6, r.top(), r.right() - split - 0.6, r.height()),
              f);
    };
    // A 0.3 border frames the whole 85.6 × 54 mm card from x0.
    TReportElement *frame = band->addFrame(nm(QStringLiteral("QRShapeCarte")), QRectF(x0, 0, CardW, CardH), 0.3);
    names << frame->name();

    const QFont tiny = reportFont(4.2);
    const QFont tinyBold = reportFont(4.2, true);
    const QFont small = reportFont(5.2);
    const QFont smallBold = reportFont(5.2, true);
    const QColor bandColor(0x1f, 0x4e, 0x79);
    double y = 1.0;

    // ---- Header ----
    if (type == TTypeCarte::Identite && modele == TModele::Standard) {
        // Standard identity card: French titles fill a 38 mm column at the left and English ones
        // the mirrored column at the right, in three rows of 2.3 mm. The logo is centred between
        // them and the school name sits on one unwrapped line at 8.2 mm.
        const double colW = 38;
        for (int i = 0; i < 3; ++i) {
            const QFont f = i == 1 ? reportFont(3.8, false, true) : reportFont(i == 2 ? 3.5 : 4.2, true);
            label(QStringLiteral("QRLabelTitre%1FR").arg(i + 1), h.titres[i], QRectF(0.4, y + i * 2.3, colW, 2.3), f,
                  Qt::AlignCenter);
            label(QStringLiteral("QRLabelTitre%1EN").arg(i + 1), h.titres[3 + i],
                  QRectF(CardW - colW - 0.4, y + i * 2.3, colW, 2.3), f, Qt::AlignCenter);
        }
        image(QStringLiteral("QRImageLogo"), h.logo, QRectF((CardW - 7.4) / 2, 0.5, 7.4, 7.4));
        y = 8.2;
        label(QStringLiteral("QRLabelNomEtablissement"), h.nomFr + QLatin1Char('/') + h.nomEn, QRectF(1, y, CardW - 2, 3),
              smallBold, Qt::AlignCenter)
            ->setWordWrap(false);
        y += 3.2;
    } else if (type == TTypeCarte::Identite) {
        // Identity card on any model but Standard: logo at the left, with name, address and year
        // to its right. The title strip starts at 11.4 mm.
        image(QStringLiteral("QRImageLogo"), h.logo, QRectF(1.5, 1, 11, 11));
        label(QStringLiteral("QRLabelNomEtablissement"), h.nomFr + QLatin1Char('/') + h.nomEn,
              QRectF(13, 1, CardW - 14, 3.4), smallBold, Qt::AlignCenter);
        label(QStringLiteral("QRLabelAdresse"), QStringLiteral("BP ") + h.bp + QStringLiteral(" / Tel : ") + h.tel,
              QRectF(13, 4.6, CardW - 14, 2.8), small, Qt::AlignCenter);
        annee(QRectF(13, 7.6, CardW - 14, 2.8), smallBold, true);
        y = 11.4;
    } else {
        // Access card on any model: the header spreads the French name, English name, address,
        // phone and year over five narrow rows, down to 12.6 mm.
        image(QStringLiteral("QRImageLogo"), h.logo, QRectF(1.5, 1, 11, 11));
        label(QStringLiteral("QRLabelNomEtablissementFr"), h.nomFr, QRectF(13, 0.8, CardW - 14, 2.8), smallBold,
              Qt::AlignCenter);
        label(QStringLiteral("QRLabelNomEtablissementEn"), h.nomEn, QRectF(13, 3.4, CardW - 14, 2.6), small,
              Qt::AlignCenter);
        label(QStringLiteral("QRLabelAdresse"),
              QStringLiteral("B.P/PO Box ") + h.bp + QLatin1Char(' ') + h.localisation, QRectF(13, 5.9, CardW - 14, 2.4),
              tiny, Qt::AlignCenter);
        label(QStringLiteral("QRLabelTelephone"), QStringLiteral("Tel. ") + h.tel, QRectF(13, 8.1, CardW - 14, 2.4),
              tiny, Qt::AlignCenter);
        annee(QRectF(13, 10.2, CardW - 14, 2.2), tinyBold, true);
        y = 12.6;
    }
    const QString titreCarte = type == TTypeCarte::Acces ? QStringLiteral("CARTE D'ACCES/ACCESS CARD")
                                                         : QStringLiteral("CARTE D'IDENTITE SCOLAIRE/STUDENT ID CARD");
    TReportElement *t = label(QStringLiteral("QRLabelTitreCarte"), titreCarte, QRectF(0.3, y, CardW - 0.6, 3.4),
                              reportFont(5.6, true), Qt::AlignCenter);
    // The card title is a dark blue strip with white text, 3.4 mm high, and the student block
    // starts 0.8 mm below it.
    t->setBackground(bandColor).setColor(Qt::white);
    y += 4.2;

    // ---- Student ----
    image(QStringLiteral("QRImagePhoto"), QImage(), QRectF(1.5, y, PhotoW, PhotoH))->setBorders(TReportElement::AllBorders);
    const double lx = 1.5 + PhotoW + 1.5;
    // On Primaire identity cards the value cells stop before the 20 mm QR code. The parents line
    // ignores this limit in the loop below and runs under the code to the card edge.
    const double rightEdge = modele == TModele::Primaire && type == TTypeCarte::Identite ? CardW - QrSide - 1.5 : CardW - 1;
    const double labelW = type == TTypeCarte::Acces ? 19 : modele == TModele::Primaire ? 15 : 17;
    // Access cards stack seven lines here plus four fee lines under the photo, so their lines are
    // 2.55 mm high instead of 3.
    const double lineH = type == TTypeCarte::Acces ? 2.55 : 3.0;
    // Each caption is paired with the data column its value reads; construire() fills these same
    // names for each side.
    QList<std::pair<QString, QString>> lignes; // caption, column
    if (type == TTypeCarte::Acces) {
        lignes = {{QStringLiteral("Matricule/ID number"), QStringLiteral("mat")},
                  {QStringLiteral("Nom(s)/Name(s)"), QStringLiteral("nom")},
                  {QStringLiteral("Prénom(s)/Surname(s)"), QStringLiteral("prenom")},
                  {QStringLiteral("Classe/Class"), QStringLiteral("classe")},
                  {QStringLiteral("Né(e) Le/Born On"), QStringLiteral("dnais")},
                  {QStringLiteral("A/At"), QStringLiteral("lnais")},
                  {QStringLiteral("Contact/Contact"), QStringLiteral("tel")}};
    } else if (modele == TModele::Standard) {
        lignes = {{QStringLiteral("Mat./R. Number"), QStringLiteral("numero")},
                  {QStringLiteral("Nom/Name"), QStringLiteral("nom")},
                  {QStringLiteral("Prénoms/G. Name"), QStringLiteral("prenom")},
                  {QStringLiteral("Classe/Class"), QStringLiteral("classe")},
                  {QStringLiteral("Sexe/Sex"), QStringLiteral("sexe")},
                  {QStringLiteral("Né(e) Le/Born On"), QStringLiteral("dnais")},
                  {QStringLiteral("A/At"), QStringLiteral("lnais")},
                  {QStringLiteral("Parents"), QStringLiteral("parents")}};
    } else {
        lignes = {{QStringLiteral("Matricule"), QStringLiteral("mat")},
                  {QStringLiteral("Nom/Name"), QStringLiteral("nomcomplet")},
                  {QStringLiteral("Classe/Class"), QStringLiteral("classe")},
                  {QStringLiteral("Sexe/Sex"), QStringLiteral("sexe")},
                  {QStringLiteral("Né(e) Le/Born On"), QStringLiteral("dnais")},
                  {QStringLiteral("A/At"), QStringLiteral("lnais")},
                  {QStringLiteral("Parents"), QStringLiteral("parents")}};
    }
    double ly = y;
    for (const auto &l : lignes) {
        const QString c = l.second;
        const double droite = c == QLatin1String("parents") ? CardW - 1 : rightEdge;
        const QRectF cell(lx + labelW, ly, droite - lx - labelW, lineH);
        label(QStringLiteral("QRLabelLib_") + c, l.first, QRectF(lx, ly, labelW, lineH), tiny);
        if (type == TTypeCarte::Identite && (c == QLatin1String("nomcomplet") || c == QLatin1String("parents"))) {
            // Long names and the parents line go over two lines, cut by
            // construire() to the cell: a wrapped field would make the card grow.
            field(QStringLiteral("QRDBText_") + c, c, cell, LongFont());
            // The second line sits 0.8 line-height below the first and the cursor moves on by 1.8
            // lines. The two lines overlap slightly instead of making the card grow.
            field(QStringLiteral("QRDBText_") + c + QLatin1Char('2'), c + QLatin1Char('2'), cell.translated(0, lineH * 0.8),
                  LongFont());
            ly += lineH * 1.8;
        } else {
            field(QStringLiteral("QRDBText_") + c, c, cell, smallBold);
            ly += lineH;
        }
    }
    // The QR element also starts empty and is filled after build(). It is the 20 mm square that
    // rightEdge keeps free, under the same condition as the qr flag in construire().
    if (type == TTypeCarte::Identite && modele == TModele::Primaire)
        image(QStringLiteral("QRImageQR"), QImage(), QRectF(CardW - QrSide - 1, y, QrSide, QrSide));

    // ---- Foot ----
    if (type == TTypeCarte::Acces) {
        // Below the photo, across the card.
        const double fy = y + PhotoH + 0.6;
        for (int i = 0; i < 4; ++i)
            field(QStringLiteral("QRDBText_frais%1").arg(i + 1), QStringLiteral("frais%1").arg(i + 1),
                  QRectF(1.5, fy + i * 2.5, CardW - 3, 2.5), tinyBold);
    } else {
        // Identity cards end with a signature block 36 mm from the right edge: the quality, the
        // stamp and signature side by side, then the officer's name on the bottom line. The
        // Standard model's header has no year, so it prints the year at the bottom left.
        const double fy = CardH - 9.5;
        if (modele == TModele::Standard)
            annee(QRectF(1.5, CardH - 3.6, 32, 3), smallBold, false);
        const double sx = CardW - 36;
        label(QStringLiteral("QRLabelQualiteResponsable"), h.qualite, QRectF(sx, fy - 0.2, 34, 2.6), tinyBold,
              Qt::AlignCenter);
        image(QStringLiteral("QRImageCachet"), h.cachet, QRectF(sx, fy + 2.3, 12, 4.6));
        image(QStringLiteral("QRImageSignature"), h.signature, QRectF(sx + 11, fy + 2.3, 18, 4.6));
        label(QStringLiteral("QRLabelResponsable"), h.responsable, QRectF(sx, CardH - 2.7, 34, 2.5), tiny, Qt::AlignCenter);
    }
    return names;
}

} // namespace

QList<TEleveDisponible> elevesDisponibles(const TFiltre &f)
{
    // The inner joins keep only students whose exclu flag is '0', who have a class, and who have a
    // row in photos. avecPhotoSeulement also requires that row's photo to be non-empty.
    QString sql = QStringLiteral(
        "SELECT P.mat, P.nom, P.pnom FROM personne P "
        "INNER JOIN eleve E ON (E.mat = P.mat AND E.exclu = '0') "
        "INNER JOIN classe C ON C.code = E.idclasse "
        "INNER JOIN photos PP ON PP.matricule = P.mat ");
    QVariantMap binds;
    // A class code, when given, takes precedence over the level.
    if (f.codeClasse.isEmpty()) {
        sql += QStringLiteral("WHERE C.niv = :code_niveau ");
        binds.insert(QStringLiteral("code_niveau"), f.codeNiveau);
    } else {
        sql += QStringLiteral("WHERE C.code = :code_classe ");
        binds.insert(QStringLiteral("code_classe"), f.codeClasse);
    }
    if (f.enRegleSeulement)
        sql += QStringLiteral("AND E.en_regle = '1' ");
    // Both text filters are LIKE prefix matches built by sqltext::likePrefix with its escape
    // clause. The name is tried against both family and given names.
    if (!f.matricule.trimmed().isEmpty()) {
        sql += QStringLiteral("AND P.mat LIKE :matricule") + sqltext::LikeEscape + QLatin1Char(' ');
        binds.insert(QStringLiteral("matricule"), sqltext::likePrefix(f.matricule.trimmed()));
    }
    if (!f.nom.trimmed().isEmpty()) {
        sql += QStringLiteral("AND (P.nom LIKE :nom") + sqltext::LikeEscape + QStringLiteral(" OR P.pnom LIKE :nom")
               + sqltext::LikeEscape + QStringLiteral(") ");
        binds.insert(QStringLiteral("nom"), sqltext::likePrefix(f.nom.trimmed()));
    }
    if (f.avecPhotoSeulement)
        sql += QStringLiteral("AND PP.photo IS NOT NULL AND LENGTH(PP.photo) > 0 ");
    // Students with the same names still come out in a fixed order, by matricule.
    sql += QStringLiteral("ORDER BY P.nom ASC, P.pnom ASC, P.mat ASC");
    QSqlQuery q = dataModule().execYear(sql, binds);
    QList<TEleveDisponible> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

QString libelleEntree(const TEleveDisponible &e)
{
    // Negative field widths left-align and pad: the matricule to 7 characters and the full name to
    // 60, so entries line up in a fixed-width list. Longer values are not cut.
    return QStringLiteral("%1 - %2").arg(e.matricule, -7).arg(e.nom + QLatin1Char(' ') + e.prenom, -60);
}

QString ligneParents(const QString &pere, const QString &mere, const QString &telephone)
{
    QStringList parts;
    // Blank parts are dropped, so father "A", no mother and phone "6" give "A/6". These slashes
    // are where enDeuxLignes() may break the line.
    for (const QString &s : {pere, mere, telephone})
        if (!s.trimmed().isEmpty())
            parts << s.trimmed();
    return parts.join(QLatin1Char('/'));
}

QString qualiteResponsable(const QString &prefixe, const QString &qualite)
{
    const QString p = prefixe.trimmed();
    if (p.isEmpty())
        return qualite.trimmed();
    // A prefix ending in a straight or typographic apostrophe is glued to the quality ("d'" and
    // "X" give "d'X"); any other prefix gets a space.
    if (p.endsWith(QLatin1Char('\'')) || p.endsWith(QChar(0x2019)))
        return p + qualite.trimmed();
    return p + QLatin1Char(' ') + qualite.trimmed();
}

QString texteQr(const TCEleve &e)
{
    return e.GetNom() + QStringLiteral("\r\n") + e.GetPrenom() + QStringLiteral("\r\n") + e.GetMatricule()
           + QStringLiteral("\r\n") + e.GetClasse();
}

QSize taillePhoto()
{
    // 20 x 25 mm at 200 dpi.
    return QSize(158, 197);
}

std::vector<std::unique_ptr<TCEleve>> chargerEleves(const QStringList &matricules)
{
    std::vector<std::unique_ptr<TCEleve>> out;
    // An empty list returns early, before an empty IN clause could be built.
    if (matricules.isEmpty())
        return out;
    std::unordered_map<QString, std::unique_ptr<TCEleve>> byMat;
    // Matricules are queried in batches of 500 bound values, so no single statement carries the
    // whole list.
    for (int start = 0; start < matricules.size(); start += 500) {
        QVariantMap binds;
        const QString in = sqlbind::inList(QStringLiteral("m"), matricules.mid(start, 500), binds);
        QSqlQuery q = dataModule().execYear(
            QStringLiteral("SELECT P.mat, P.nom, P.pnom, P.nat, P.tel, P.adr, E.mat_nationnal, E.pere, E.mere, E.lnais, "
                           "E.dnais, E.sexe, E.idclasse FROM personne P INNER JOIN eleve E ON E.mat = P.mat "
                           "WHERE P.mat IN (")
                + in + QLatin1Char(')'),
            binds);
        while (q.next()) {
            const TCPersonne p(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                               q.value(4).toString(), q.value(5).toString());
            byMat[p.GetMatricule()] = std::make_unique<TCEleve>(p, q.value(6).toString(), q.value(7).toString(), q.value(8).toString(),
                                                   q.value(9).toString(), q.value(12).toString(), q.value(11).toString(),
                                                   q.value(10).toDateTime(), QVariant());
        }
    }
    // Results follow the order of the matricules given, not of the query. A matricule with no
    // student row is skipped, and a repeated one yields a single card because its entry is moved
    // out the first time.
    for (const QString &m : matricules) {
        auto it = byMat.find(m);
        if (it == byMat.end() || !it->second)
            continue;
        std::unique_ptr<TCEleve> e = std::move(it->second);
        // One photo at a time, scaled as it is read.
        const QVariant bytes = dataModule().scalarYear(QStringLiteral("SELECT photo FROM photos WHERE matricule = :matricule"),
                                                       {{QStringLiteral("matricule"), m}});
        const QImage img = photoCarte(bytes.isNull() ? QByteArray() : bytes.toByteArray());
        e->SetPhoto(img.isNull() ? nullptr : &img);
        out.push_back(std::move(e));
    }
    return out;
}

void setFraisProvider(TFraisProvider provider) { fraisProvider() = std::move(provider); }

QString titre(TTypeCarte type)
{
    return type == TTypeCarte::Acces ? QStringLiteral("Cartes d'accès") : QStringLiteral("Cartes d'identité scolaires");
}

TReportDocument construire(TTypeCarte type, TModele modele, const std::vector<std::unique_ptr<TCEleve>> &eleves,
                           bool matriculeNational)
{
    // Checked before any database read: access cards print fees on every card, so an empty
    // provider stops the whole build with a message.
    if (type == TTypeCarte::Acces && !fraisProvider())
        throw TAppException(QStringLiteral("Les frais des élèves ne sont pas disponibles pour les cartes d'accès."));
    const TEntete h = lireEntete();

    TReport report(QStringLiteral("QuickRepCartes"));
    report.setMargins(QMarginsF(10, 8, 10, 8));
    TReportBand *band = report.addBand(TBandKind::Detail, CardH + RowGap, DetailBand);
    // Centres the pair: two 85.6 mm cards and an 8 mm gap take 179.2 mm, and x0 is half the
    // remaining width.
    const double x0 = (report.contentWidth() - (2 * CardW + ColGap)) / 2;
    ajouterCarte(band, x0, Sides.at(0), type, modele, h);
    const QStringList rightNames = ajouterCarte(band, x0 + CardW + ColGap, Sides.at(1), type, modele, h);
    // When the row's D_mat is empty, the right card is hidden element by element; this is why
    // ajouterCarte() returns the names.
    band->setBeforePrint([rightNames](TBandPrint &bp) {
        if (bp.ctx.value(QStringLiteral("D_mat")).toString().isEmpty())
            for (const QString &n : rightNames)
                bp.setElementVisible(n, false);
    });

    TReportData data;
    QVariantMap row;
    for (size_t i = 0; i < eleves.size(); ++i) {
        const TCEleve &e = *eleves[i];
        // Even indexes fill the left card and odd ones the right. With five students the rows hold
        // 0–1, 2–3 and 4 alone.
        const QString s = Sides.at(int(i % 2)) + QLatin1Char('_');
        row.insert(s + QStringLiteral("mat"), e.GetMatricule());
        // With matriculeNational, the national id replaces the matricule when it is not blank.
        // Only the Standard layout's cards print this column.
        row.insert(s + QStringLiteral("numero"),
                   matriculeNational && !e.GetIdUnique().trimmed().isEmpty() ? e.GetIdUnique() : e.GetMatricule());
        row.insert(s + QStringLiteral("nom"), e.GetNom());
        row.insert(s + QStringLiteral("prenom"), e.GetPrenom());
        // Both two-line texts are split here at the widths the card cells use, so the fields never
        // need to wrap.
        const auto nomComplet = enDeuxLignes(e.GetNom() + QLatin1Char(' ') + e.GetPrenom(), LongFont(), largeurDeuxLignes(modele, false));
        row.insert(s + QStringLiteral("nomcomplet"), nomComplet.first);
        row.insert(s + QStringLiteral("nomcomplet2"), nomComplet.second);
        row.insert(s + QStringLiteral("classe"), e.GetClasse());
        row.insert(s + QStringLiteral("sexe"), sexeLibelle(e.GetSexe()));
        row.insert(s + QStringLiteral("dnais"), dateCarte(e.GetDateNaissance()));
        row.insert(s + QStringLiteral("lnais"), e.GetLieuNaissance());
        row.insert(s + QStringLiteral("tel"), e.GetTelephone());
        const auto parents =
            enDeuxLignes(ligneParents(e.GetPere(), e.GetMere(), e.GetTelephone()), LongFont(), largeurDeuxLignes(modele, true));
        row.insert(s + QStringLiteral("parents"), parents.first);
        row.insert(s + QStringLiteral("parents2"), parents.second);
        if (type == TTypeCarte::Acces) {
            // The provider is called once per student. Fewer than four strings leave the remaining
            // fee lines empty, and extra strings are ignored.
            const QStringList frais = fraisProvider()(e.GetMatricule());
            for (int k = 0; k < 4; ++k)
                row.insert(s + QStringLiteral("frais%1").arg(k + 1), k < frais.size() ? frais.at(k) : QString());
        }
        // A row is added after each right card, or after the last student. When that last student
        // is on the left, D_mat is set empty so the right card is hidden.
        if (i % 2 == 1 || i + 1 == eleves.size()) {
            if (i % 2 == 0)
                row.insert(QStringLiteral("D_mat"), QString());
            data.addRow(row);
            row.clear();
        }
    }
    report.setData(data);
    TReportDocument doc = report.build();

    // Pictures of each student, placed in the laid-out cards in row order.
    QHash<QString, int> seen;
    const bool qr = type == TTypeCarte::Identite && modele == TModele::Primaire;
    for (TLaidPage &page : doc.pages()) {
        for (TLaidItem &item : page.items) {
            if (item.band != DetailBand || item.kind != TLaidItem::Image)
                continue;
            // Element names end with the side letter, so the last character is the side and the
            // rest is the base name.
            const QString side = item.element.right(1);
            const QString base = item.element.chopped(1);
            if (base != QLatin1String("QRImagePhoto") && base != QLatin1String("QRImageQR"))
                continue;
            const int k = seen[item.element]++;
            const size_t index = size_t(2 * k + (side == QLatin1String("D") ? 1 : 0));
            // An index past the list, as for the right card of an odd last row, is skipped.
            if (index >= eleves.size())
                continue;
            const TCEleve &e = *eleves[index];
            // A student without a photo gets an empty image. QR codes encode texteQr() and are
            // drawn only on Primaire identity cards.
            if (base == QLatin1String("QRImagePhoto"))
                item.image = e.GetPhoto() ? *e.GetPhoto() : QImage();
            else if (qr)
                item.image = qrcode::image(texteQr(e));
        }
    }
    return doc;
}

} // namespace carte

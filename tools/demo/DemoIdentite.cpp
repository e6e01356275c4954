/*
 * Fills a demo school's identity with generated artwork and adds generated portraits for its
 * students. Each image is drawn with QPainter and encoded by encoder: JPEG for portraits, PNG for
 * the transparent logo, signature and stamp. completerIdentite saves the establishment record
 * first and then writes the same values into the year's named parameters. ajouterPhotos looks up
 * each student's sex, then imports one portrait per photographed student inside a single
 * transaction. All randomness goes through Des seeded by the caller, so a given seed always draws
 * the same values.
 */
#include "DemoIdentite.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "core/SqlLists.h"
#include "core/TransactionGuard.h"
#include "core/UnitParametre.h"
#include "settings/ParametresOps.h"
#include "students/PhotoImport.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSqlQuery>
#include <cmath>
#include <random>

namespace demo {

namespace {

// Draws of its own, so the school's other rows stay what they were.
class Des {
public:
    explicit Des(quint32 graine) : m_gen(graine) {}
    // Reduces one draw modulo n. An n of 0 or 1 returns 0 without drawing, so the sequence does
    // not advance.
    int entier(int n) { return n <= 1 ? 0 : int(m_gen() % quint32(n)); }
    // Inclusive at both ends: entre(-8, 8) is -8 + entier(17), which gives a value from -8 to 8.
    int entre(int min, int max) { return min + entier(max - min + 1); }
    // True for p of the 100 possible draws; for example, pourcent(90) is false only when the draw
    // is 90 to 99.
    bool pourcent(int p) { return entier(100) < p; }
    template <typename T> const T &parmi(const QList<T> &l) { return l.at(entier(int(l.size()))); }

private:
    std::mt19937 m_gen;
};

// Encodes img into memory in the given format. A qualite below 0 leaves the writer's default
// quality. The PNG fallback rewrites the same buffer from its start, and only a failure of that
// second write throws.
QByteArray encoder(const QImage &img, const char *format, int qualite = -1)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, format);
    if (qualite >= 0)
        w.setQuality(qualite);
    if (!w.write(img)) {
        // Without the JPEG plug-in the photo is stored as PNG.
        bytes.clear();
        buf.seek(0);
        QImageWriter png(&buf, "png");
        if (!png.write(img))
            throw TAppException(QStringLiteral("Impossible d'encoder une image de démonstration."));
    }
    return bytes;
}

// Saves a text parameter under nom for the session's year, keeping the type and description of an
// existing one. A new parameter gets type 'CH' and its own name as its description.
void parametreTexte(const QString &nom, const QString &valeur)
{
    const auto p = TParametre::GetByNom(session().Annee, nom);
    const TParametre t(nom, p ? p->GetTypeParam() : QStringLiteral("CH"), p ? p->GetDescription() : nom, valeur);
    paramops::enregistrer(t, valeur, {});
}

// The same for an image: the type is always 'IM', the bytes go in the image argument, and the text
// value is empty.
void parametreImage(const QString &nom, const QByteArray &image)
{
    const auto p = TParametre::GetByNom(session().Annee, nom);
    const TParametre t(nom, image, QStringLiteral("IM"), p ? p->GetDescription() : nom);
    paramops::enregistrer(t, QString(), image);
}

} // namespace

// Draws a 300x375 head-and-shoulders portrait whose every shape and colour comes from Des seeded
// with graine, so the same graine and fille always give the same picture. Shapes are painted back
// to front: clothes and neck, hair behind the head, ears and face, then hairline, eyes, brows,
// nose and mouth.
QByteArray portrait(quint32 graine, bool fille)
{
    Des d(graine);
    const int w = 300, h = 375;
    QImage img(w, h, QImage::Format_RGB32);
    const QList<QColor> fonds{QColor(0xd8, 0xe4, 0xf0), QColor(0xe6, 0xe6, 0xe6), QColor(0xdf, 0xec, 0xe0),
                              QColor(0xf0, 0xe8, 0xd8), QColor(0xe0, 0xdc, 0xf0)};
    const QList<QColor> peaux{QColor(0x5a, 0x3a, 0x26), QColor(0x6e, 0x46, 0x2c), QColor(0x8a, 0x5a, 0x3a),
                              QColor(0x4a, 0x30, 0x22), QColor(0x9c, 0x6b, 0x47), QColor(0x7b, 0x4f, 0x33)};
    const QList<QColor> uniformes{QColor(0x1f, 0x4e, 0x79), QColor(0x2e, 0x6b, 0x3a), QColor(0x8a, 0x6d, 0x3b),
                                  QColor(0x6b, 0x1f, 0x2a)};
    img.fill(d.parmi(fonds));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    const QColor peau = d.parmi(peaux);
    // Each channel of the hair colour gets its own small draw, so the shade varies slightly
    // between portraits.
    const QColor cheveux(0x1a + d.entier(10), 0x14 + d.entier(8), 0x10);
    // The shifts are small enough to keep the face inside the frame: cx runs from 142 to 158, tete
    // from 110 to 128, haut from 144 to 162 and ty from 86 to 98.
    const double cx = w / 2.0 + d.entre(-8, 8);
    const double tete = 118 + d.entre(-8, 10); // face width
    const double haut = 150 + d.entre(-6, 12); // face height
    const double ty = 92 + d.entre(-6, 6);

    // Shoulders in the school's uniform, then the neck.
    p.setBrush(d.parmi(uniformes));
    // The shoulders start 20 px below the chin (ty + haut) and are as wide as the frame, so they
    // fill its bottom edge. The neck rectangle starts 20 px above the chin so it tucks under the
    // face drawn later.
    p.drawEllipse(QRectF(cx - 150, ty + haut + 20, 300, 220));
    p.setBrush(Qt::white);
    QPainterPath col;
    col.moveTo(cx - 30, ty + haut + 22);
    col.lineTo(cx, ty + haut + 70);
    col.lineTo(cx + 30, ty + haut + 22);
    col.closeSubpath();
    p.drawPath(col);
    p.setBrush(peau.darker(108));
    p.drawRect(QRectF(cx - 24, ty + haut - 20, 48, 50));

    // Hair behind the face: braids or a bun for girls, short hair for boys.
    p.setBrush(cheveux);
    if (fille) {
        // Girls get one of three hair styles. No style takes further draws, so the rest of the
        // face draws the same values whichever style is chosen.
        const int style = d.entier(3);
        if (style == 0) {
            p.drawEllipse(QRectF(cx - tete / 2 - 14, ty - 26, tete + 28, haut * 0.8));
            p.drawEllipse(QRectF(cx - 34, ty - 62, 68, 56)); // bun
        } else if (style == 1) {
            // Seven braids, i from -3 to 3, each 14 px wide and centred every 19 px around cx.
            for (int i = -3; i <= 3; ++i)
                p.drawRoundedRect(QRectF(cx + i * 19 - 7, ty - 10, 14, haut * 0.95), 7, 7);
            p.drawEllipse(QRectF(cx - tete / 2 - 10, ty - 22, tete + 20, haut * 0.55));
        } else {
            p.drawEllipse(QRectF(cx - tete / 2 - 26, ty - 34, tete + 52, haut * 0.9));
        }
    } else {
        p.drawEllipse(QRectF(cx - tete / 2 - 4, ty - 12 - d.entier(8), tete + 8, haut * 0.55));
    }
    // Ears, face.
    p.setBrush(peau);
    p.drawEllipse(QRectF(cx - tete / 2 - 9, ty + haut * 0.42, 20, 30));
    p.drawEllipse(QRectF(cx + tete / 2 - 11, ty + haut * 0.42, 20, 30));
    p.drawEllipse(QRectF(cx - tete / 2, ty, tete, haut));
    // Boys' hair is drawn behind the face, so the hairline has to be painted over the forehead
    // afterwards.
    if (!fille) {
        // The hairline over the forehead.
        p.setBrush(cheveux);
        QPainterPath front;
        front.moveTo(cx - tete / 2 + 2, ty + haut * 0.30);
        front.cubicTo(cx - tete / 3, ty - 6, cx + tete / 3, ty - 6, cx + tete / 2 - 2, ty + haut * 0.30);
        front.cubicTo(cx + tete / 4, ty + haut * 0.16, cx - tete / 4, ty + haut * 0.16, cx - tete / 2 + 2, ty + haut * 0.30);
        p.drawPath(front);
    }
    // Eyes, brows, nose, mouth.
    const double ey = ty + haut * 0.47;
    // The eyes sit at 47% of the face height and 21% of its width either side of centre; for
    // example, tete 118 puts them about 24.8 px from cx.
    const double ex = tete * 0.21;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(cx - ex - 11, ey - 6, 22, 12));
    p.drawEllipse(QRectF(cx + ex - 11, ey - 6, 22, 12));
    p.setBrush(QColor(0x20, 0x14, 0x0c));
    // The same offset moves both pupils, so the two eyes look the same way.
    const double regard = d.entre(-2, 2);
    p.drawEllipse(QRectF(cx - ex - 5 + regard, ey - 5, 10, 10));
    p.drawEllipse(QRectF(cx + ex - 5 + regard, ey - 5, 10, 10));
    p.setPen(QPen(cheveux, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx - ex - 13, ey - 15), QPointF(cx - ex + 10, ey - 17 - d.entier(3)));
    p.drawLine(QPointF(cx + ex - 10, ey - 17 - d.entier(3)), QPointF(cx + ex + 13, ey - 15));
    p.setPen(QPen(peau.darker(135), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree. Starting at 200 and spanning 140 degrees draws
    // the lower part of the ellipse, a curve opening upward, for both nose and mouth.
    p.drawArc(QRectF(cx - 12, ey + 14, 24, 22), 200 * 16, 140 * 16);
    p.setPen(QPen(QColor(0x6a, 0x2a, 0x2a), 4, Qt::SolidLine, Qt::RoundCap));
    // The mouth ellipse is 10 to 21 px tall, so the depth of the smile varies.
    const double sourire = 10 + d.entier(12);
    p.drawArc(QRectF(cx - 22, ey + 34, 44, sourire), 200 * 16, 140 * 16);
    p.end();
    // Quality 82 applies only if JPEG can be written; otherwise encoder stores the portrait as
    // PNG.
    return encoder(img, "jpeg", 82);
}

// A 360x400 crest on a transparent background, returned as PNG so the transparency is kept.
QByteArray logoEcole()
{
    QImage img(360, 400, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A shield: green hills under a blue sky, an open book and a star.
    QPainterPath ecu;
    ecu.moveTo(20, 20);
    ecu.lineTo(340, 20);
    ecu.lineTo(340, 210);
    ecu.cubicTo(340, 310, 250, 360, 180, 390);
    ecu.cubicTo(110, 360, 20, 310, 20, 210);
    ecu.closeSubpath();
    p.setPen(QPen(QColor(0xc8, 0x9b, 0x2c), 12));
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawPath(ecu);
    // The hills extend past the shield, so clipping to its outline keeps them inside it. Clipping
    // is turned off again before the book and star are drawn.
    p.setClipPath(ecu);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3d, 0x8b, 0x4a));
    p.drawEllipse(QRectF(-80, 230, 320, 240));
    p.setBrush(QColor(0x2e, 0x6b, 0x3a));
    p.drawEllipse(QRectF(120, 250, 330, 240));
    p.setClipping(false);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x12, 0x2e, 0x48), 4));
    QPainterPath livre;
    livre.moveTo(180, 170);
    livre.cubicTo(140, 150, 100, 150, 70, 162);
    livre.lineTo(70, 262);
    livre.cubicTo(100, 250, 140, 250, 180, 270);
    livre.cubicTo(220, 250, 260, 250, 290, 262);
    livre.lineTo(290, 162);
    livre.cubicTo(260, 150, 220, 150, 180, 170);
    livre.closeSubpath();
    p.drawPath(livre);
    p.drawLine(QPointF(180, 170), QPointF(180, 270));
    for (int i = 0; i < 4; ++i) {
        p.drawLine(QPointF(90, 180 + i * 18), QPointF(165, 184 + i * 18));
        p.drawLine(QPointF(195, 184 + i * 18), QPointF(270, 180 + i * 18));
    }
    QPolygonF etoile;
    // Ten points, alternating between radius 44 and 18, spaced 36 degrees apart and starting
    // straight up, make a five-pointed star centred at (180, 88).
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? 18 : 44;
        etoile << QPointF(180 + r * std::cos(a), 88 + r * std::sin(a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xc1, 0x2e));
    p.drawPolygon(etoile);
    p.end();
    return encoder(img, "png");
}

// A signature stroke on a transparent 520x180 image. With no brush the curves are only stroked,
// not filled, and a straight line underlines them.
QByteArray signatureResponsable()
{
    QImage img(520, 180, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0x14, 0x24, 0x6e), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath s;
    s.moveTo(30, 120);
    s.cubicTo(60, 20, 110, 20, 95, 110);
    s.cubicTo(85, 160, 140, 60, 170, 95);
    s.cubicTo(190, 120, 215, 40, 240, 90);
    s.cubicTo(255, 120, 280, 70, 300, 95);
    s.cubicTo(320, 118, 345, 60, 370, 88);
    s.cubicTo(395, 115, 430, 70, 470, 80);
    p.drawPath(s);
    p.drawLine(QPointF(60, 150), QPointF(460, 138));
    p.end();
    return encoder(img, "png");
}

QByteArray cachetEcole()
{
    QImage img(300, 300, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The ink's alpha of 200 lets whatever lies under the stamp show through.
    const QColor encre(0x5b, 0x2c, 0x8f, 200);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(encre, 10));
    p.drawEllipse(QRectF(15, 15, 270, 270));
    p.setPen(QPen(encre, 4));
    p.drawEllipse(QRectF(55, 55, 190, 190));
    // 36 ticks, one every 10 degrees, run from radius 100 to 125, inside the ring between the two
    // circles (radii 95 and 135).
    for (int i = 0; i < 36; ++i) {
        const double a = i * M_PI / 18;
        p.drawLine(QPointF(150 + 100 * std::cos(a), 150 + 100 * std::sin(a)),
                   QPointF(150 + 125 * std::cos(a), 150 + 125 * std::sin(a)));
    }
    QPolygonF etoile;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? 28 : 70;
        etoile << QPointF(150 + r * std::cos(a), 150 + r * std::sin(a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(encre);
    p.drawPolygon(etoile);
    p.end();
    return encoder(img, "png");
}

// Loads the current establishment record and overwrites its identity fields. Location, phone and
// address are filled only where empty, so values already set are kept. The logo and signature are
// generated once, so the record and the parameters below store the same bytes.
void completerIdentite()
{
    paramops::TEtablissement e = paramops::chargerEtablissement();
    e.nomEn = QStringLiteral("Les Collines Bilingual College");
    e.deviseEn = QStringLiteral("Work - Discipline - Success");
    e.civilite = QStringLiteral("Mme");
    e.nomResponsable = QStringLiteral("NGO BIYONG Thérèse");
    e.prefixeQualite = QStringLiteral("La");
    e.qualite = QStringLiteral("Directrice");
    e.boitePostale = QStringLiteral("1450");
    e.ville = QStringLiteral("Yaoundé");
    if (e.localisation.isEmpty())
        e.localisation = QStringLiteral("Yaoundé");
    if (e.telephone.isEmpty())
        e.telephone = QStringLiteral("222 20 30 40");
    if (e.adresse.isEmpty())
        e.adresse = QStringLiteral("BP 1450 Yaoundé");
    e.fax = QStringLiteral("222 20 30 41");
    e.prefixeRegion = QStringLiteral("du");
    e.region = QStringLiteral("Centre");
    e.regionEn = QStringLiteral("Centre");
    e.prefixeDepartement = QStringLiteral("du");
    e.departement = QStringLiteral("Mfoundi");
    e.departementEn = QStringLiteral("Mfoundi");
    e.prefixeArrondissement = QStringLiteral("de");
    e.arrondissement = QStringLiteral("Yaoundé 3e");
    e.codeEtablissement = QStringLiteral("CBC-0415");
    e.codeCentre = QStringLiteral("11042");
    e.logo = logoEcole();
    e.signature = signatureResponsable();
    paramops::enregistrerEtablissement(e);

    // The named parameters repeat the record's values. The French motto goes in as loaded, since
    // it is not set above, and the location parameter gets its own text rather than
    // e.localisation.
    parametreTexte(QStringLiteral("VELTOR_SCHOOL_NAME_EN"), e.nomEn);
    parametreTexte(QStringLiteral("VELTOR_SCHOOL_DEVISE_FR"), e.deviseFr);
    parametreTexte(QStringLiteral("VELTOR_SCHOOL_DEVISE_EN"), e.deviseEn);
    parametreTexte(QStringLiteral("VELTOR_SCHOOL_POBOX"), e.boitePostale);
    parametreTexte(QStringLiteral("VELTOR_SCHOOL_PHONE_NUMBER"), e.telephone);
    parametreTexte(QStringLiteral("VELTOR_SCHOOL_CITY"), e.ville);
    parametreTexte(QStringLiteral("VELTOR_SCHOOL_LOCATION"), QStringLiteral("Quartier Bastos, Yaoundé"));
    parametreTexte(QStringLiteral("VELTOR_CHIEF_CIVILITY"), e.civilite);
    parametreTexte(QStringLiteral("VELTOR_CHIEF_NAME"), e.nomResponsable);
    parametreTexte(QStringLiteral("VELTOR_CHIEF_QUALITY_PREFIX"), e.prefixeQualite);
    parametreTexte(QStringLiteral("VELTOR_CHIEF_QUALITY"), e.qualite);
    parametreImage(QStringLiteral("VELTOR_LOGO_ETABLISSEMENT"), e.logo);
    parametreImage(QStringLiteral("VELTOR_SIGNATURE_RESPONSABLE"), e.signature);
    // The stamp is saved only as a parameter; it is not part of the establishment record.
    parametreImage(QStringLiteral("VELTOR_STAMP_SCHOOL"), cachetEcole());
}

// Returns how many portraits importStudentPhoto accepted. Matricules are looked up 500 at a time
// so each IN list stays bounded; for example, 1200 matricules give queries for items 0-499,
// 500-999 and 1000-1199.
int ajouterPhotos(const QStringList &matricules, quint32 graine)
{
    QHash<QString, bool> filles;
    for (int start = 0; start < matricules.size(); start += 500) {
        QVariantMap binds;
        const QString in = sqlbind::inList(QStringLiteral("m"), matricules.mid(start, 500), binds);
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT mat, sexe FROM eleve WHERE mat IN (") + in + QLatin1Char(')'),
                                            binds);
        // A student counts as a girl only when sexe is exactly 'F'. A matricule not found reads as
        // false from the hash and gets a boy's portrait.
        while (q.next())
            filles.insert(q.value(0).toString(), q.value(1).toString() == QLatin1String("F"));
    }
    // XOR with a fixed constant gives this generator a different sequence from any other Des built
    // from the same graine.
    Des d(graine ^ 0x70686f74u);
    int n = 0;
    // One transaction for the whole batch: a commit per photo would cost more
    // than drawing it.
    TTransactionGuard g;
    for (const QString &mat : matricules) {
        // About one student in ten has not brought his photo yet.
        const bool avec = d.pourcent(90);
        // The seed is drawn even for a skipped student, so every student costs exactly two draws.
        // Each portrait therefore depends only on the student's position in the list.
        const quint32 graineEleve = quint32(d.entier(0x7fffffff));
        if (!avec)
            continue;
        if (importStudentPhoto(mat, portrait(graineEleve, filles.value(mat)), nullptr))
            ++n;
    }
    // All the imported photos are committed together, after the loop.
    g.commit();
    return n;
}

} // namespace demo

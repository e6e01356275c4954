/*
 * Builds the landscape exam slips for one exam and series. donnees() turns the candidate list into
 * report rows. construire() then lays out a title band, a column header, one detail row per
 * candidate, a summary and a page footer, binds the rows and builds the document. The
 * baccalaureate/probatoire layout and the BEPC layout share the detail and summary code, and each
 * has its own header, column widths and footer. The summary totals come from compter(), which
 * rereads the same rows the detail band prints, so the counts follow what is listed.
 * lireEtablissement(), session() and lignesParPage() prepare values the caller hands to
 * construire().
 */
#include "students/BordereauExamen.h"

#include "core/ALDataModuleU.h"
#include "reports/ReportLayout.h"

#include <QSqlQuery>
#include <cmath>

namespace bordereau {

// Reads only the first row of the year's configuration table. With no row, every field stays empty
// and the slip headers print their captions with nothing after them.
TEtablissement lireEtablissement()
{
    TEtablissement e;
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT nom_fr, code_centre, code_etablissement, region, departement FROM configuration"));
    if (q.next()) {
        e.nom = q.value(0).toString();
        e.codeCentre = q.value(1).toString();
        e.codeEtablissement = q.value(2).toString();
        e.region = q.value(3).toString();
        e.departement = q.value(4).toString();
    }
    return e;
}

QString session(const QString &annee)
{
    // Takes up to four characters after the first slash: "2023/2024" gives "2024". A code without
    // a slash gives an empty session, and anything past four characters after the slash is cut.
    const int i = int(annee.indexOf(QLatin1Char('/')));
    return i < 0 ? QString() : annee.mid(i + 1, 4);
}

TReportData donnees(const TListeCandidats &candidats)
{
    // These column names are the keys that the report expressions, texte(), date() and compter()
    // read back, so renaming one means changing those readers too.
    TReportData d(QStringList{QStringLiteral("nom"), QStringLiteral("dnais"), QStringLiteral("lnais"), QStringLiteral("sexe"),
                              QStringLiteral("eps"), QStringLiteral("epreuve1"), QStringLiteral("epreuve2")});
    for (const auto &c : candidats) {
        const TCEleve *e = c->GetEleve();
        const QDateTime dn = e->GetDateNaissance();
        // The name is trimmed so a candidate with no given name does not end with a space. An
        // invalid birth date is stored as a null value, which date() then prints as an empty
        // string.
        d.addRow({{QStringLiteral("nom"), (e->GetNom() + QLatin1Char(' ') + e->GetPrenom()).trimmed()},
                  {QStringLiteral("dnais"), dn.isValid() ? QVariant(dn.date()) : QVariant()},
                  {QStringLiteral("lnais"), e->GetLieuNaissance()},
                  {QStringLiteral("sexe"), e->GetSexe()},
                  {QStringLiteral("eps"), c->GetEPS()},
                  {QStringLiteral("epreuve1"), c->GetEpreuveFacultative1()},
                  {QStringLiteral("epreuve2"), c->GetEpreuveFacultative2()}});
    }
    return d;
}

TCompte compter(const TReportData &data, const QString &colonne, const QString &valeur)
{
    TCompte c;
    // Rows match on the exact, case-sensitive text of the column. A matching row adds one to total
    // and, if its sex is F or M, one more to filles or garcons, so total can exceed filles plus
    // garcons.
    for (const QVariantMap &r : data.rows()) {
        if (r.value(colonne).toString() != valeur)
            continue;
        ++c.total;
        const QString sexe = r.value(QStringLiteral("sexe")).toString();
        if (sexe == QLatin1String("F"))
            ++c.filles;
        else if (sexe == QLatin1String("M"))
            ++c.garcons;
    }
    return c;
}

int lignesParPage(const QString &texte)
{
    // A comma is accepted as the decimal separator: " 12,7 " becomes 12.7 and then 12. A value
    // under 1 such as 0,5, a value above 100000, an infinity or a non-number gives -1.
    QString t = texte.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 1 || v > 100000)
        return -1;
    return int(std::floor(v));
}

QString texteLignesIncorrect() { return QStringLiteral("Le nombre de ligne par page est incorrecte."); }

namespace {

// Widths are in millimetres and are laid left to right. The column header code in construire()
// reads the same widths by index, so both lists must keep the same order.
struct Col {
    QString nom;
    double largeur;
    TExpression valeur;
    Qt::Alignment align;
};

QString texte(const TReportContext &c, const char *colonne) { return c.value(QString::fromLatin1(colonne)).toString(); }

// A candidate without a valid birth date gets an empty string rather than a default date.
QString date(const TReportContext &c)
{
    const QVariant v = c.value(QStringLiteral("dnais"));
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

void detail(TReport &report, const QList<Col> &cols)
{
    // Cells are placed edge to edge, with x growing by each width. With the bac widths, the seven
    // cells span 12+110+95+18+18+12+12 = 277 mm. Each cell gets all four borders and wraps its
    // text inside the fixed 5.2 mm row.
    TReportBand *d = report.addBand(TBandKind::Detail, 5.2, QStringLiteral("DetailBand"));
    double x = 0;
    for (const Col &c : cols) {
        d->addExpression(QStringLiteral("QRExpr") + c.nom, c.valeur, QRectF(x, 0, c.largeur, 5.2), {}, reportFont(8.5), c.align)
            ->setBorders(TReportElement::AllBorders)
            .setWordWrap(true);
        x += c.largeur;
    }
}

QString filleGarcons(const TCompte &c)
{
    return QString::number(c.filles) + QStringLiteral(" Fille(s) et ") + QString::number(c.garcons) +
           QStringLiteral(" Garçon(s)");
}

// The three framed parts of the summary; a part not asked is left out.
void resume(TReport &report, const TReportData &data, const TOptions &o, bool bepc, double w)
{
    // The BEPC summary is 30 mm high and the other 46 mm. Both subject frames start 4 mm down: the
    // BEPC one holds two lines (8 + 2 × 4.6 = 17.2 mm) and the other seven (40.2 mm).
    TReportBand *s = report.addBand(TBandKind::Summary, bepc ? 30 : 46, QStringLiteral("SummaryBand"));
    const QFont gras = reportFont(9, true);
    const QFont normal = reportFont(9);
    const double y = 4;
    // The three frames sit side by side: 88 mm wide at 0, 100 mm wide at 93, and the third from
    // 198 mm to the content width, since l3 = w − 198 and it starts at l1 + l2 + 10.
    const double l1 = 88, l2 = 100, l3 = w - l1 - l2 - 10;
    if (o.effectif) {
        // Girls and boys are counted on the sex column itself, while the total is every row. A
        // candidate with any other sex value therefore appears only in the total.
        const TCompte tous = compter(data, QStringLiteral("sexe"), QStringLiteral("F"));
        TCompte total;
        total.total = data.rowCount();
        total.filles = tous.total;
        total.garcons = compter(data, QStringLiteral("sexe"), QStringLiteral("M")).total;
        s->addFrame(QStringLiteral("QRShapeEffectif"), QRectF(0, y, l1, 16));
        s->addLabel(QStringLiteral("QRLabelNombreCandidats"),
                    QStringLiteral("Nombre de candidat(s) : ") + QString::number(total.total), QRectF(2, y + 2, l1 - 4, 6),
                    gras);
        s->addLabel(QStringLiteral("QRLabelSoit"), QStringLiteral("Soit ") + filleGarcons(total),
                    QRectF(2, y + 8, l1 - 4, 6), normal);
    }
    if (o.statistiquesEPS) {
        const double x = l1 + 5;
        const TCompte apte = compter(data, QStringLiteral("eps"), QStringLiteral("A"));
        const TCompte inapte = compter(data, QStringLiteral("eps"), QStringLiteral("I"));
        s->addFrame(QStringLiteral("QRShapeEPS"), QRectF(x, y, l2, 16));
        s->addLabel(QStringLiteral("QRLabelAptes"),
                    QString::number(apte.total) + QStringLiteral(" Candidat(s) Apte(s), ") + filleGarcons(apte),
                    QRectF(x + 2, y + 2, l2 - 4, 6), normal);
        s->addLabel(QStringLiteral("QRLabelInaptes"),
                    QString::number(inapte.total) + QStringLiteral(" Candidat(s) Inapte(s), ") + filleGarcons(inapte),
                    QRectF(x + 2, y + 8, l2 - 4, 6), normal);
    }
    if (o.statistiquesEpreuves) {
        const double x = l1 + l2 + 10;
        struct Epreuve {
            QString nom, libelle, colonne, code;
        };
        // Each entry gives the element suffix, the printed label, the column holding the choice
        // and the code it must equal. The BEPC codes are all looked up in epreuve1, while the
        // other model splits its codes between epreuve1 and epreuve2.
        const QList<Epreuve> epreuves =
            bepc ? QList<Epreuve>{{QStringLiteral("Dessin"), QStringLiteral("Dessin"), QStringLiteral("epreuve1"), QStringLiteral("DES")},
                                  {QStringLiteral("Musique"), QStringLiteral("Musique"), QStringLiteral("epreuve1"), QStringLiteral("MUS")}}
                 : QList<Epreuve>{{QStringLiteral("Dessin"), QStringLiteral("Dessin"), QStringLiteral("epreuve1"), QStringLiteral("D")},
                                  {QStringLiteral("ESF"), QStringLiteral("ESF"), QStringLiteral("epreuve1"), QStringLiteral("E")},
                                  {QStringLiteral("Musique"), QStringLiteral("Musique"), QStringLiteral("epreuve1"), QStringLiteral("M")},
                                  {QStringLiteral("TPChimie"), QStringLiteral("T.P de Chimie"), QStringLiteral("epreuve2"), QStringLiteral("P")},
                                  {QStringLiteral("TPPhysique"), QStringLiteral("T.P de Physique"), QStringLiteral("epreuve2"), QStringLiteral("T")},
                                  {QStringLiteral("TPSVT"), QStringLiteral("T.P de SVT"), QStringLiteral("epreuve2"), QStringLiteral("S")},
                                  {QStringLiteral("Informatique"), QStringLiteral("Informatique"), QStringLiteral("epreuve2"), QStringLiteral("I")}};
        const double lh = 4.6;
        // The frame height grows with the number of subjects: 8 mm for the caption plus 4.6 mm per
        // line.
        s->addFrame(QStringLiteral("QRShapeEpreuves"), QRectF(x, y, l3, 8 + lh * epreuves.size()));
        s->addLabel(QStringLiteral("QRLabelAyantChoisi"),
                    bepc ? QStringLiteral("Nombre de Candidat(s) ayant choisi") : QStringLiteral("Nombre de Candidat ayant choisi"),
                    QRectF(x + 2, y + 1, l3 - 4, 6), gras);
        // The subject lines start 7 mm below the frame top, under the caption, and step by lh so
        // they stay inside the frame height computed above.
        double yy = y + 7;
        for (const Epreuve &e : epreuves) {
            const TCompte c = compter(data, e.colonne, e.code);
            s->addLabel(QStringLiteral("QRLabel") + e.nom, e.libelle, QRectF(x + 2, yy, 34, lh), normal);
            s->addLabel(QStringLiteral("QRLabelNombre") + e.nom,
                        QString::number(c.total) + QStringLiteral(" (") + QString::number(c.filles) + QStringLiteral("F et ") +
                            QString::number(c.garcons) + QStringLiteral("M)"),
                        QRectF(x + 36, yy, l3 - 38, lh), normal);
            yy += lh;
        }
    }
}

void enteteBac(TReport &report, const QString &nomExamen, const QString &nomSerie, const TEtablissement &e,
               const QString &annee, double w)
{
    // The 41 mm title band holds a five-line block at the left (5 × 4.5 = 22.5 mm) and the slip
    // title centred from 95 mm to the right edge. Below them, school, exam, series and session sit
    // on two rows at 26 and 33 mm.
    TReportBand *t = report.addBand(TBandKind::Title, 41, QStringLiteral("TitleBand"));
    const QList<std::tuple<QString, QString, QFont>> gauche{
        {QStringLiteral("QRLabelRepublique"), QStringLiteral("REPUBLIQUE DU CAMEROUN"), reportFont(9, true)},
        {QStringLiteral("QRLabelDevise"), QStringLiteral("Paix-Travail-Patrie"), reportFont(8, false, true)},
        {QStringLiteral("QRLabelOffice"), QStringLiteral("OFFICE DU BACCALAUREAT DU CAMEROUN"), reportFont(9, true)},
        {QStringLiteral("QRLabelDirection"), QStringLiteral("DIRECTION"), reportFont(8)},
        {QStringLiteral("QRLabelDivision"), QStringLiteral("DIVISION DES EXAMENS"), reportFont(8)},
    };
    double y = 0;
    for (const auto &[nom, texte, police] : gauche) {
        t->addLabel(nom, texte, QRectF(0, y, 90, 4.5), police, Qt::AlignCenter);
        y += 4.5;
    }
    const double xc = 95, wc = w - xc;
    t->addLabel(QStringLiteral("QRLabelBordereau"), QStringLiteral("BORDEREAU NOMINATIF DES CANDIDATS"),
                QRectF(xc, 1, wc, 7), reportFont(13, true), Qt::AlignCenter);
    t->addLabel(QStringLiteral("QRLabelParEtablissement"),
                QStringLiteral("PAR ETABLISSEMENT, PAR SERIE/SPECIALITE ET PAR TRANCHE DE PENALITE "),
                QRectF(xc, 9, wc, 5), reportFont(9, true), Qt::AlignCenter);
    t->addLabel(QStringLiteral("QRLabelTranche"), QStringLiteral("TRANCHE DE PENALITE _____"), QRectF(xc, 15, wc, 5),
                reportFont(9), Qt::AlignCenter);
    const QFont info = reportFont(10, true);
    t->addLabel(QStringLiteral("QRLabelEtablissement"), QStringLiteral("ETABLISSEMENT : ") + e.nom, QRectF(0, 26, 160, 6),
                info);
    t->addLabel(QStringLiteral("QRLabelExamen"), QStringLiteral("EXAMEN : ") + nomExamen, QRectF(165, 26, w - 165, 6), info);
    t->addLabel(QStringLiteral("QRLabelSerie"), QStringLiteral("SERIE/SPECIALITE : ") + nomSerie, QRectF(0, 33, 160, 6),
                info);
    t->addLabel(QStringLiteral("QRLabelSession"), QStringLiteral("SESSION : ") + session(annee),
                QRectF(165, 33, w - 165, 6), info);
}

void enteteBEPC(TReport &report, const QString &nomExamen, const TEtablissement &e, const QString &annee, double w)
{
    // The 44 mm BEPC title band has a 140 mm column of school codes and location, ending with the
    // session at 34 mm. A second column at 150 mm holds blanks left to be filled in by hand.
    TReportBand *t = report.addBand(TBandKind::Title, 44, QStringLiteral("TitleBand"));
    const QFont info = reportFont(10, true);
    const QFont anglais = reportFont(7, false, true);
    t->addLabel(QStringLiteral("QRLabelExamen"), QStringLiteral("EXAMEN : ") + nomExamen, QRectF(0, 0, 140, 6), info);
    t->addLabel(QStringLiteral("QRLabelCodeCentre"), QStringLiteral("CODE S/CENTRE : ") + e.codeCentre, QRectF(0, 6, 140, 5.5),
                info);
    t->addLabel(QStringLiteral("QRLabelSubCenter"), QStringLiteral("SUB. CENTER CODE"), QRectF(0, 11, 140, 3.5), anglais);
    t->addLabel(QStringLiteral("QRLabelCodeEtablissement"),
                QStringLiteral("CODE ETAB./SCHOOL CODE : ") + e.codeEtablissement, QRectF(0, 15.5, 140, 6), info);
    t->addLabel(QStringLiteral("QRLabelRegion"), QStringLiteral("REGION : ") + e.region, QRectF(0, 22, 140, 6), info);
    t->addLabel(QStringLiteral("QRLabelDepartement"), QStringLiteral("DEPARTEMENT : ") + e.departement,
                QRectF(0, 28, 140, 6), info);
    t->addLabel(QStringLiteral("QRLabelSession"), QStringLiteral("SESSION : ") + session(annee), QRectF(0, 34, 140, 6), info);
    const double x = 150, wd = w - x;
    t->addLabel(QStringLiteral("QRLabelCodeCandidat"), QStringLiteral("CODE CANDIDAT :______________"),
                QRectF(x, 6, wd, 6), info);
    t->addLabel(QStringLiteral("QRLabelCodeOption"), QStringLiteral("CODE OPTION / SERIE : __________"),
                QRectF(x, 15.5, wd, 6), info);
    t->addLabel(QStringLiteral("QRLabelCodeHandicap"), QStringLiteral("CODE HANDICAP :_______________"),
                QRectF(x, 25, wd, 6), info);
    t->addLabel(QStringLiteral("QRLabelDisable"), QStringLiteral("DISABLE"), QRectF(x, 30.5, wd, 3.5), anglais);
}

} // namespace

TReportDocument construire(Modele modele, const TReportData &data, const QString &nomExamen, const QString &nomSerie,
                           const TOptions &options, const TEtablissement &etablissement, const QString &annee)
{
    // Every modele other than BEPC takes the bac/probatoire layout.
    const bool bepc = modele == Modele::BEPC;
    TReport report(bepc ? QStringLiteral("BordereauBEPC") : QStringLiteral("BordereauExamen"));
    rapport::pageA4Paysage(report);
    // The limit goes to the report as given. The bac footer below also reads it to decide whether
    // the signatures repeat on every page.
    report.setMaxDetailRowsPerPage(options.lignesParPage);
    const double w = report.contentWidth();
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment gauche = Qt::AlignLeft | Qt::AlignVCenter;
    // The row number comes from the report context's record number, not from the data, so it
    // follows the print order.
    const TExpression numero = [](const TReportContext &c) { return QVariant(c.recordNo); };
    // Builds an expression that reads one text column. The column is captured as the pointer
    // passed, which here is always a string literal.
    const auto champ = [](const char *colonne) {
        return TExpression([colonne](const TReportContext &c) { return QVariant(texte(c, colonne)); });
    };
    const QFont gras = reportFont(9, true);

    if (!bepc) {
        enteteBac(report, nomExamen, nomSerie, etablissement, annee, w);
        // The bac columns sum to 277 mm. Their order must match titres below, because its loop
        // reads the widths by index.
        const QList<Col> cols{
            {QStringLiteral("Numero"), 12, numero, centre},
            {QStringLiteral("Nom"), 110, champ("nom"), gauche},
            {QStringLiteral("Naissance"), 95,
             [](const TReportContext &c) {
                 // Date and place share one column, joined by " à ". Without a date, the cell
                 // starts with " à " followed by the place.
                 return QVariant(date(c) + QStringLiteral(" à ") + texte(c, "lnais"));
             },
             gauche},
            {QStringLiteral("Sexe"), 18, champ("sexe"), centre},
            {QStringLiteral("EPS"), 18, champ("eps"), centre},
            {QStringLiteral("Epreuve1"), 12, champ("epreuve1"), centre},
            {QStringLiteral("Epreuve2"), 12, champ("epreuve2"), centre},
        };
        TReportBand *h = report.addBand(TBandKind::ColumnHeader, 12, QStringLiteral("ColumnHeaderBand"));
        const QList<std::pair<QString, QString>> titres{
            {QStringLiteral("Numero"), QStringLiteral("N°")},
            {QStringLiteral("Nom"), QStringLiteral("NOMS ET PRENOMS")},
            {QStringLiteral("Naissance"), QStringLiteral("DATE ET LIEU DE NAISSANCE")},
            {QStringLiteral("Sexe"), QStringLiteral("SEXE")},
            {QStringLiteral("EPS"), QStringLiteral("EPS")},
        };
        double x = 0;
        // Only the first five columns get a full-height, 12 mm header cell. After them x is 253
        // mm, where one 24 mm "EPR. FAC." cell spans both 12 mm subject columns, with "1" and "2"
        // in half-height cells below it.
        for (int i = 0; i < titres.size(); ++i) {
            h->addLabel(QStringLiteral("QRLabel") + titres.at(i).first, titres.at(i).second, QRectF(x, 0, cols.at(i).largeur, 12),
                        gras, centre)
                ->setBorders(TReportElement::AllBorders)
                .setBackground(QColor(225, 225, 225));
            x += cols.at(i).largeur;
        }
        h->addLabel(QStringLiteral("QRLabelEprFac"), QStringLiteral("EPR. FAC."), QRectF(x, 0, 24, 6), gras, centre)
            ->setBorders(TReportElement::AllBorders)
            .setBackground(QColor(225, 225, 225));
        h->addLabel(QStringLiteral("QRLabelEprFac1"), QStringLiteral("1"), QRectF(x, 6, 12, 6), gras, centre)
            ->setBorders(TReportElement::AllBorders)
            .setBackground(QColor(225, 225, 225));
        h->addLabel(QStringLiteral("QRLabelEprFac2"), QStringLiteral("2"), QRectF(x + 12, 6, 12, 6), gras, centre)
            ->setBorders(TReportElement::AllBorders)
            .setBackground(QColor(225, 225, 225));
        detail(report, cols);
        resume(report, data, options, false, w);

        TReportBand *f = report.addBand(TBandKind::PageFooter, 22, QStringLiteral("PageFooterBand"));
        auto *chef = f->addLabel(QStringLiteral("QRLabelSignatureChef"),
                                 QStringLiteral("Date, signature et cachet du Chef d'Etablissement"), QRectF(0, 2, 120, 6),
                                 gras, centre);
        auto *centreInscription = f->addLabel(QStringLiteral("QRLabelSignatureCentre"),
                                              QStringLiteral("Date, signature et cachet du Chef de Centre d'inscription"),
                                              QRectF(w - 120, 2, 120, 6), gras, centre);
        // With a line limit the signatures go on the first page only.
        chef->setFirstPageOnly(options.lignesParPage > 0);
        centreInscription->setFirstPageOnly(options.lignesParPage > 0);
        f->addLabel(QStringLiteral("QRLabelPage"), QStringLiteral("Page :[PAGE]/............"), QRectF((w - 60) / 2, 16, 60, 5),
                    reportFont(8), centre);
    } else {
        enteteBEPC(report, nomExamen, etablissement, annee, w);
        // The BEPC columns also sum to 277 mm. Date and place get separate cells here, and there
        // is a single optional-subject column.
        const QList<Col> cols{
            {QStringLiteral("Numero"), 12, numero, centre},
            {QStringLiteral("Nom"), 105, champ("nom"), gauche},
            {QStringLiteral("NeLe"), 30, [](const TReportContext &c) { return QVariant(date(c)); }, centre},
            {QStringLiteral("Lieu"), 60, champ("lnais"), gauche},
            {QStringLiteral("Sexe"), 20, champ("sexe"), centre},
            {QStringLiteral("EPS"), 20, champ("eps"), centre},
            {QStringLiteral("Epreuve1"), 30, champ("epreuve1"), centre},
        };
        const QList<std::tuple<QString, QString, QString>> titres{
            {QStringLiteral("Numero"), QStringLiteral("N°"), QString()},
            {QStringLiteral("Nom"), QStringLiteral("NOMS ET PRENOMS"), QStringLiteral("NAME")},
            {QStringLiteral("NeLe"), QStringLiteral("NE(E) LE"), QStringLiteral("BORN ON")},
            {QStringLiteral("Lieu"), QStringLiteral("LIEU DE NAISSANCE"), QStringLiteral("PLACE OF BIRTH")},
            {QStringLiteral("Sexe"), QStringLiteral("SEXE"), QStringLiteral("SEX")},
            {QStringLiteral("EPS"), QStringLiteral("EPS"), QStringLiteral("PE")},
            {QStringLiteral("Epreuve1"), QStringLiteral("Epr. fac."), QStringLiteral("Opt. Subj.")},
        };
        TReportBand *h = report.addBand(TBandKind::ColumnHeader, 11, QStringLiteral("ColumnHeaderBand"));
        double x = 0;
        const QColor gris(225, 225, 225);
        // Each header cell is a grey frame. Titles with an English line put the French text in the
        // top half (0.5 to 6 mm) and the English in italics below; titles without one fill the
        // whole 11 mm.
        for (int i = 0; i < titres.size(); ++i) {
            const auto &[nom, fr, en] = titres.at(i);
            const double l = cols.at(i).largeur;
            h->addFrame(QStringLiteral("QRShape") + nom, QRectF(x, 0, l, 11))->setBackground(gris);
            h->addLabel(QStringLiteral("QRLabel") + nom, fr, QRectF(x, en.isEmpty() ? 0 : 0.5, l, en.isEmpty() ? 11 : 5.5),
                        gras, centre);
            if (!en.isEmpty())
                h->addLabel(QStringLiteral("QRLabel") + nom + QStringLiteral("EN"), en, QRectF(x, 5.5, l, 5),
                            reportFont(8, false, true), centre);
            x += l;
        }
        detail(report, cols);
        resume(report, data, options, true, w);

        TReportBand *f = report.addBand(TBandKind::PageFooter, 10, QStringLiteral("PageFooterBand"));
        f->addLabel(QStringLiteral("QRLabelPage"), QStringLiteral("PAGE[PAGE]/............"), QRectF(0, 2, 80, 6),
                    reportFont(8));
        f->addLabel(QStringLiteral("QRLabelSessionPied"), QStringLiteral("Session ") + session(annee),
                    QRectF(w - 80, 2, 80, 6), reportFont(8), Qt::AlignRight | Qt::AlignVCenter);
    }
    // The data is bound only after every band exists, and build() then lays out the pages.
    report.setData(data);
    return report.build();
}

} // namespace bordereau

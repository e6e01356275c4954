/*
 * Produces the printed student lists. The criteria give a scope (school, section, level or class)
 * and a title, and requete turns them into one SELECT on the year database, which lire runs into
 * report data. construire then lays that data out on A4, in either a two-column or a one-column
 * format. The one-column format carries a statistics block, and both formats carry a
 * place-and-signature block read by lireSignature. The Nouveaux document also consults the
 * previous year's database and can refuse to run when that database is missing.
 */
#include "students/ListeEleves.h"

#include "core/ALDataModuleU.h"
#include "core/Fonctions.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "reports/ReportHeader.h"
#include "reports/ReportLayout.h"

#include <QColor>
#include <QDate>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

namespace listeseleves {

// Any value outside 1 to 3 falls back to the provisional heading, matching the fallback
// titreIntegre uses.
QString entete(int document)
{
    switch (document) {
    case EnRegle: return QStringLiteral("ELEVES INSCRITS");
    case Insolvables: return QStringLiteral("ELEVES INSOLVABLES");
    case Nouveaux: return QStringLiteral("LISTE DES NOUVEAUX ELEVES");
    default: return QStringLiteral("LISTE PROVISOIRE DES ELEVES");
    }
}

// Checks run from narrowest to widest, so a filled class wins over a level or section also set.
// With nothing chosen, the scope is the whole school.
Portee portee(const TCritere &c)
{
    if (!c.codeClasse.isEmpty())
        return Portee::Classe;
    if (!c.codeNiveau.isEmpty())
        return Portee::Niveau;
    if (c.idSection > 0)
        return Portee::Section;
    return Portee::Ecole;
}

namespace {

// Each list is indexed by Document (0 provisional to 3 new). The scope picks the list and the
// document picks the entry.
QString titreIntegre(int document, Portee p)
{
    // Rows: provisional, good standing, insolvent, new.
    static const QStringList classe{QStringLiteral("Liste provisoire des élèves en classe de : "),
                                    QStringLiteral("Liste des élèves inscrits en classe de :"),
                                    QStringLiteral("Liste des élèves insolvables en classe de :"),
                                    QStringLiteral("Liste des nouveaux élèves en classe de :")};
    static const QStringList niveau{QStringLiteral("Liste provisoire des élèves dans le niveau : "),
                                    QStringLiteral("Liste des élèves inscrits dans le niveau :"),
                                    QStringLiteral("Liste des insolvables dans le niveau :"),
                                    QStringLiteral("Liste des nouveaux élèves  dans le niveau :")};
    static const QStringList section{QStringLiteral("Liste provisoire des élèves de la section : "),
                                     QStringLiteral("Liste des élèves inscrits dans la section : "),
                                     QStringLiteral("Liste des insolvables dans la section : "),
                                     QStringLiteral("Liste des nouveaux élèves dans la section : ")};
    static const QStringList ecole{QStringLiteral("Liste provisoire des élèves"), QStringLiteral("Liste des élèves inscrits"),
                                   QStringLiteral("Liste des insolvables"), QStringLiteral("Liste des nouveaux élèves")};
    // Out-of-range document numbers are clamped to Provisoire so that at() never goes past the
    // four entries.
    const int d = document >= Provisoire && document <= Nouveaux ? document : Provisoire;
    switch (p) {
    case Portee::Classe: return classe.at(d);
    case Portee::Niveau: return niveau.at(d);
    case Portee::Section: return section.at(d);
    case Portee::Ecole: return ecole.at(d);
    }
    return {};
}

// Used after a typed title. For example, a typed "Liste" for EnRegle on class 6A gives "Liste en
// classe de :" followed by the element. Only the provisional document keeps a space after the
// colon.
QString suffixeTitre(int document, Portee p)
{
    const bool provisoire = document == Provisoire;
    switch (p) {
    case Portee::Classe: return provisoire ? QStringLiteral(" en classe de : ") : QStringLiteral(" en classe de :");
    case Portee::Niveau: return provisoire ? QStringLiteral(" dans le niveau : ") : QStringLiteral(" dans le niveau :");
    case Portee::Section: return provisoire ? QStringLiteral(" de la section : ") : QStringLiteral(" dans la section : ");
    case Portee::Ecole: return {};
    }
    return {};
}

// Class and level are shown as "code - label", a section by its label alone, and the school scope
// adds nothing.
QString element(const TCritere &c, Portee p)
{
    switch (p) {
    case Portee::Classe: return c.codeClasse + QStringLiteral(" - ") + c.libelleClasse;
    case Portee::Niveau: return c.codeNiveau + QStringLiteral(" - ") + c.nomNiveau;
    case Portee::Section: return c.libelleSection;
    case Portee::Ecole: return {};
    }
    return {};
}

} // namespace

// For example, EnRegle on class code 6A labelled "Sixième A" gives "Liste des élèves inscrits en
// classe de :6A - Sixième A". A title of only spaces counts as empty, but a non-empty typed title
// is used untrimmed.
QString titre(const TCritere &c)
{
    const Portee p = portee(c);
    QString t = c.titre.trimmed().isEmpty() ? titreIntegre(c.document, p) + element(c, p)
                                            : c.titre + suffixeTitre(c.document, p) + element(c, p);
    if (c.sansPhoto)
        t += QStringLiteral(" : Elèves sans photo");
    return t;
}

// Only the first four characters are read. "2023/2024" gives 2023, which yields "2022/2023", while
// "202" parses but is too short and gives an empty string.
QString anneePrecedente(const QString &annee)
{
    bool ok = false;
    const int debut = annee.left(4).toInt(&ok);
    if (!ok || annee.left(4).size() != 4)
        return {};
    return QString::number(debut - 1) + QLatin1Char('/') + annee.left(4);
}

// Scope filters are added for every criterion that is set, not just for the narrowest one. With
// matriculeUnique the national matricule is selected under the alias mat, so the report's mat
// field shows it instead.
TSql requete(const TCritere &c)
{
    TSql out;
    out.sql = QStringLiteral("SELECT S.id AS id_section, S.libelle AS nom_section, N.code AS niveau, P.nom, P.pnom, "
                             "E.dnais, P.tel, ") +
              (c.matriculeUnique ? QStringLiteral("E.mat_nationnal AS mat, ") : QStringLiteral("E.mat, ")) +
              QStringLiteral("E.lnais, E.pere, E.mere, E.tuteur, E.idclasse AS classe, E.sexe, E.redoublant "
                             "FROM eleve E INNER JOIN personne P ON E.mat = P.mat "
                             "INNER JOIN classe C ON E.idclasse = C.code INNER JOIN niveau N ON N.code = C.niv "
                             "INNER JOIN section S ON S.id = N.id_section");
    // The LEFT JOIN keeps students with no photos row; their PH.photo is then NULL and they pass
    // the later IS NULL test.
    if (c.sansPhoto)
        out.sql += QStringLiteral(" LEFT JOIN photos PH ON PH.matricule = E.mat");
    out.sql += QStringLiteral(" WHERE E.exclu = :exclu");
    out.binds.insert(QStringLiteral("exclu"), QStringLiteral("0"));
    if (c.idSection > 0) {
        out.sql += QStringLiteral(" AND S.id = :id_section");
        out.binds.insert(QStringLiteral("id_section"), c.idSection);
    }
    if (!c.codeNiveau.isEmpty()) {
        out.sql += QStringLiteral(" AND N.code = :code_niveau");
        out.binds.insert(QStringLiteral("code_niveau"), c.codeNiveau);
    }
    if (!c.codeClasse.isEmpty()) {
        out.sql += QStringLiteral(" AND C.code = :code_classe");
        out.binds.insert(QStringLiteral("code_classe"), c.codeClasse);
    }
    // Provisoire adds no standing condition, so it lists every student with exclu = 0 in scope.
    switch (c.document) {
    case EnRegle:
    case Insolvables:
        out.sql += QStringLiteral(" AND E.en_regle = :en_regle");
        out.binds.insert(QStringLiteral("en_regle"), c.document == EnRegle ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case Nouveaux: {
        // New: not on the roll of the previous year, when that year exists.
        const QString precedente = anneePrecedente(session().Annee);
        // When the session year does not start with a year, or the previous year is not in
        // annee_scolaire, no condition is added and every student in scope is listed as new.
        if (precedente.isEmpty())
            break;
        const QVariant code = dataModule().scalarGlobal(
            QStringLiteral("SELECT code FROM annee_scolaire WHERE code = :code"), {{QStringLiteral("code"), precedente}});
        if (!code.isValid())
            break;
        // The schema name cannot be bound as a parameter, so it is first checked against
        // information_schema and then written between backticks into the subquery.
        const QString base = checkedYearDatabaseName(precedente);
        const QVariant existe = dataModule().scalarYear(
            QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :base"),
            {{QStringLiteral("base"), base}});
        if (!existe.isValid())
            throw TRefusal(QStringLiteral("La base de données de l'année scolaire ") + precedente + QStringLiteral(" (") +
                           base + QStringLiteral(") est introuvable sur le serveur.\r\n"
                                                 "Impossible de déterminer les nouveaux élèves."));
        // Builds on the previous-year check above: a matricule on the previous year's eleve table
        // means the student is not new.
        out.sql += QStringLiteral(" AND E.mat NOT IN (SELECT E2.mat FROM `") + base + QStringLiteral("`.eleve E2)");
        break;
    }
    default:
        break;
    }
    if (c.sansPhoto)
        out.sql += QStringLiteral(" AND PH.photo IS NULL");
    // The fixed order of name, given name, then matricule gives rows and their N° numbering the
    // same order on every print.
    out.sql += QStringLiteral(" ORDER BY P.nom ASC, P.pnom ASC, E.mat ASC");
    return out;
}

TReportData lire(const TCritere &c)
{
    const TSql r = requete(c);
    QSqlQuery q = dataModule().execYear(r.sql, r.binds);
    return TReportData::fromQuery(q);
}

// If configuration has no row, lieu becomes " le " plus the date and responsable stays empty. The
// date is the server's, not the workstation's.
TSignature lireSignature()
{
    TSignature s;
    const QString date = getServerDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT localisation, prefixe_qualite_responsable, qualite_responsable FROM configuration"));
    QString localisation;
    if (q.next()) {
        localisation = q.value(0).toString();
        s.responsable = q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
    }
    s.lieu = localisation + QStringLiteral(" le ") + date;
    return s;
}

// The random part is 0 to 999, padded to three digits (7 gives "007"), so two exports in the same
// millisecond are less likely to share a name.
QString nomFichierExport()
{
    return QStringLiteral("LISTE_") + getServerDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
           QLatin1Char('_') + QString::number(QRandomGenerator::global()->bounded(1000)).rightJustified(3, QLatin1Char('0'));
}

QString texteAucunEleve() { return QStringLiteral("Aucun élève ne respecte ces critères."); }

namespace {

// Trimming removes the separating space when either name part is empty.
QString nomComplet(const TReportContext &c)
{
    return (c.value(QStringLiteral("nom")).toString() + QLatin1Char(' ') + c.value(QStringLiteral("pnom")).toString())
        .trimmed();
}

// Shows the first non-blank of father, mother and tutor; an empty result means all three are
// blank.
QString parents(const TReportContext &c)
{
    for (const char *col : {"pere", "mere", "tuteur"}) {
        const QString v = c.value(QString::fromLatin1(col)).toString().trimmed();
        if (!v.isEmpty())
            return v;
    }
    return {};
}

// Copies the context and moves its row index over every row of the data, comparing values as
// strings. Each call therefore scans the whole list. Without data it returns 0.
int compter(const TReportContext &c, const QString &column, const QString &valeur)
{
    int n = 0;
    if (!c.data)
        return 0;
    for (int i = 0; i < c.data->rowCount(); ++i) {
        TReportContext r = c;
        r.rowIndex = i;
        if (r.value(column).toString() == valeur)
            ++n;
    }
    return n;
}

// One printed column: nom builds the element names, titre is the header text, largeur is the width
// shared by header and detail cell, and valeur gives the cell's content.
struct Col {
    QString nom;
    QString titre;
    double largeur;
    TExpression valeur;
    bool retour = false; // wrapped text
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

TExpression champ(const QString &column)
{
    return [column](const TReportContext &c) { return QVariant(c.value(column).toString()); };
}

// Header cells are 7 high and detail cells take the given height. Columns are placed left to
// right, each x being the sum of the widths before it. The element names come from "QRLabel" or
// "QRExpr" plus Col::nom, so every column needs a distinct nom.
void colonnes(TReport &report, const QList<Col> &cols, double hauteur, const QFont &police)
{
    TReportBand *head = report.addBand(TBandKind::ColumnHeader, 7, QStringLiteral("ColumnHeaderBand"));
    TReportBand *detail = report.addBand(TBandKind::Detail, hauteur, QStringLiteral("DetailBand"));
    const QFont gras = reportFont(police.pointSizeF(), true);
    double x = 0;
    for (const Col &c : cols) {
        head->addLabel(QStringLiteral("QRLabel") + c.nom, c.titre, QRectF(x, 0, c.largeur, 7), gras, Qt::AlignCenter)
            ->setBorders(TReportElement::AllBorders)
            .setBackground(QColor(225, 225, 225));
        detail->addExpression(QStringLiteral("QRExpr") + c.nom, c.valeur, QRectF(x, 0, c.largeur, hauteur), {}, police,
                              c.align)
            ->setBorders(TReportElement::AllBorders)
            .setWordWrap(c.retour);
        x += c.largeur;
    }
}

} // namespace

// The title band is added with height 0 and resized once its labels are placed. Data and the year
// header are set on the report before build() produces the document.
TReportDocument construire(const TCritere &c, const TReportData &data, const TSignature &signature)
{
    TReport report(QStringLiteral("ListeEleves"));
    rapport::pageA4(report);
    const double w = report.contentWidth();
    const bool deuxColonnes = c.format == Format::DeuxColonnes;
    // In two-column mode the page holds two columns with a gap of 6, and cw is one column's width.
    // Otherwise cw is presumably the full content width, though only w is used in that branch.
    if (deuxColonnes)
        report.setColumns(2, 6);
    const double cw = report.columnWidth();

    TReportBand *title = report.addBand(TBandKind::Title, 0, QStringLiteral("TitleBand"));
    double y = addStandardHeader(title, w) + 3;
    title->addLabel(QStringLiteral("QRLabelEntete"), entete(c.document), QRectF(0, y, w, 7), reportFont(13, true),
                    Qt::AlignCenter);
    y += 8;
    const QString t = titre(c);
    const QFont fTitre = reportFont(10, true);
    // The title label is at least 6 high and grows with the wrapped text height plus 1.5. The band
    // height is then set to its bottom plus 3.
    const double ht = std::max(6.0, reportTextHeightMm(t, fTitre, w, true) + 1.5);
    title->addLabel(QStringLiteral("QRLabelTitre"), t, QRectF(0, y, w, ht), fTitre, Qt::AlignCenter)->setWordWrap(true);
    title->setHeight(y + ht + 3);

    // N° is the record number the report engine gives each printed row.
    const TExpression numero = [](const TReportContext &ctx) { return QVariant(ctx.recordNo); };
    const TExpression nom = [](const TReportContext &ctx) { return QVariant(nomComplet(ctx)); };
    const Qt::Alignment centre = Qt::AlignCenter;
    // This count is fixed when the document is built, while the statistics' Effectif expression
    // reads the data when printed.
    const QString effectif = QString::number(data.rowCount());

    if (deuxColonnes) {
        // The name column takes what is left of one column after the fixed widths: cw minus 9, 24
        // and 10, that is cw minus 43.
        const QList<Col> cols{
            {QStringLiteral("Numero"), QStringLiteral("N°"), 9, numero, false, centre},
            {QStringLiteral("Matricule"), QStringLiteral("Matricule"), 24, champ(QStringLiteral("mat"))},
            {QStringLiteral("Nom"), QStringLiteral("Nom(s) et Prénom(s)"), cw - 9 - 24 - 10, nom, true},
            {QStringLiteral("Sexe"), QStringLiteral("Sex"), 10, champ(QStringLiteral("sexe")), false, centre},
        };
        colonnes(report, cols, 5.5, reportFont(8));

        // The place and head's lines go beside the head count, in the second
        // column; when the count itself falls there, under it.
        TReportBand *summary = report.addBand(TBandKind::Summary, 30, QStringLiteral("SummaryBand"));
        const QFont gras = reportFont(9, true);
        summary->addLabel(QStringLiteral("QRLabelEffectif"), QStringLiteral("Effectif : ") + effectif,
                          QRectF(0, 3, cw, 6), gras);
        // x2 is the left edge of the second page column, measured inside the band.
        const double x2 = cw + report.columnGap();
        summary->addLabel(QStringLiteral("QRLabelLieu"), signature.lieu, QRectF(x2, 3, cw, 6), reportFont(9), centre);
        summary->addLabel(QStringLiteral("QRLabelResponsable"), signature.responsable, QRectF(x2, 10, cw, 6), gras, centre);
        summary->addLabel(QStringLiteral("QRLabelLieuDessous"), signature.lieu, QRectF(0, 12, cw, 6), reportFont(9), centre);
        summary->addLabel(QStringLiteral("QRLabelResponsableDessous"), signature.responsable, QRectF(0, 19, cw, 6), gras,
                          centre);
        // Both signature placements are laid out, and only one pair is shown at print time, chosen
        // by the column the summary lands in.
        summary->setBeforePrint([](TBandPrint &b) {
            const bool dessous = b.ctx.column > 0;
            b.setElementVisible(QStringLiteral("QRLabelLieu"), !dessous);
            b.setElementVisible(QStringLiteral("QRLabelResponsable"), !dessous);
            b.setElementVisible(QStringLiteral("QRLabelLieuDessous"), dessous);
            b.setElementVisible(QStringLiteral("QRLabelResponsableDessous"), dessous);
        });
    } else {
        // The class column is left out when every row is of one class.
        QSet<QString> classes;
        for (const QVariantMap &r : data.rows())
            classes.insert(r.value(QStringLiteral("classe")).toString());
        // With a single class (or none), the class column is dropped and its 15 go to the name
        // column (40 to 55). Either way the widths add up to 190.
        const bool avecClasse = classes.size() > 1;
        // A redoublant value of "1" prints "O"; any other value prints nothing.
        const TExpression redoublant = [](const TReportContext &ctx) {
            return QVariant(ctx.value(QStringLiteral("redoublant")).toString() == QLatin1String("1") ? QStringLiteral("O")
                                                                                                    : QString());
        };
        // A NULL or unparsable birth date prints blank rather than an invalid date text.
        const TExpression naissance = [](const TReportContext &ctx) {
            const QVariant v = ctx.value(QStringLiteral("dnais"));
            const QDate d = v.toDate();
            return QVariant(v.isNull() || !d.isValid() ? QString() : d.toString(QStringLiteral("dd/MM/yyyy")));
        };
        const TExpression parent = [](const TReportContext &ctx) { return QVariant(parents(ctx)); };
        QList<Col> cols{
            {QStringLiteral("Numero"), QStringLiteral("N°"), 8, numero, false, centre},
            {QStringLiteral("Matricule"), QStringLiteral("Matricule"), 22, champ(QStringLiteral("mat"))},
            {QStringLiteral("Nom"), QStringLiteral("Nom(s) et Prénom(s)"), avecClasse ? 40.0 : 55.0, nom, true},
            {QStringLiteral("Sexe"), QStringLiteral("Sexe"), 9, champ(QStringLiteral("sexe")), false, centre},
        };
        if (avecClasse)
            cols << Col{QStringLiteral("Classe"), QStringLiteral("Classe"), 15, champ(QStringLiteral("classe")), true, centre};
        cols << Col{QStringLiteral("Red"), QStringLiteral("Red"), 8, redoublant, false, centre}
             << Col{QStringLiteral("NeLe"), QStringLiteral("Né(e) le"), 18, naissance, false, centre}
             << Col{QStringLiteral("LieuNaissance"), QStringLiteral("A"), 22, champ(QStringLiteral("lnais")), true}
             << Col{QStringLiteral("Parents"), QStringLiteral("Parents"), 28, parent, true}
             << Col{QStringLiteral("Contact"), QStringLiteral("Contact"), 20, champ(QStringLiteral("tel")), true};
        colonnes(report, cols, 5.5, reportFont(7.5));

        TReportBand *summary = report.addBand(TBandKind::Summary, 36, QStringLiteral("SummaryBand"));
        const QFont gras = reportFont(9, true);
        const QFont normal = reportFont(9);
        summary->addLabel(QStringLiteral("QRLabelStatistiques"), QStringLiteral("STATISTIQUES"), QRectF(0, 4, 70, 6), gras,
                          centre)
            ->setBorders(TReportElement::AllBorders)
            .setBackground(QColor(225, 225, 225));
        // Each entry holds an element-name suffix, then a label and the expression that computes
        // its value at print time.
        const QList<std::pair<QString, std::pair<QString, TExpression>>> stats{
            {QStringLiteral("Effectif"), {QStringLiteral("Effectif"), [](const TReportContext &ctx) {
                 return QVariant(ctx.data ? ctx.data->rowCount() : 0);
             }}},
            {QStringLiteral("Garcons"), {QStringLiteral("Garçons"), [](const TReportContext &ctx) {
                 return QVariant(compter(ctx, QStringLiteral("sexe"), QStringLiteral("M")));
             }}},
            {QStringLiteral("Filles"), {QStringLiteral("Filles"), [](const TReportContext &ctx) {
                 return QVariant(compter(ctx, QStringLiteral("sexe"), QStringLiteral("F")));
             }}},
            {QStringLiteral("Redoublants"), {QStringLiteral("Redoublants"), [](const TReportContext &ctx) {
                 return QVariant(compter(ctx, QStringLiteral("redoublant"), QStringLiteral("1")));
             }}},
        };
        // Rows start under the STATISTIQUES header at 10, 15.5, 21 and 26.5. The last row ends at
        // 32, inside the band's height of 36.
        double ys = 10;
        for (const auto &s : stats) {
            summary->addLabel(QStringLiteral("QRLabel") + s.first, s.second.first, QRectF(0, ys, 45, 5.5), normal)
                ->setBorders(TReportElement::AllBorders);
            summary->addExpression(QStringLiteral("QRExpr") + s.first, s.second.second, QRectF(45, ys, 25, 5.5), {}, gras,
                                   centre)
                ->setBorders(TReportElement::AllBorders);
            ys += 5.5;
        }
        // The place and signature lines sit in a 90-wide block against the right edge of the
        // content.
        summary->addLabel(QStringLiteral("QRLabelLieu"), signature.lieu, QRectF(w - 90, 4, 90, 6), normal, centre);
        summary->addLabel(QStringLiteral("QRLabelResponsable"), signature.responsable, QRectF(w - 90, 11, 90, 6), gras,
                          centre);
    }

    addStandardPageFooter(report, w);
    report.setData(data);
    initReportHeader(report, session().Annee);
    return report.build();
}

} // namespace listeseleves

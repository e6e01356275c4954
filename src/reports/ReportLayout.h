#pragma once
#include <QList>
#include <QString>

class TReport;
class TReportBand;

// Layout pieces shared by the printed statements and journals.
namespace rapport {

struct Colonne {
    QString nom;    // element suffix: "QRLabel" + nom heads the column
    QString titre;
    double largeur; // mm; 0: what the fixed columns leave (at least 10 mm)
};

// A4 portrait, 10 mm margins.
void pageA4(TReport &report);
// A4 landscape, 10 mm margins (277 mm of printable width).
void pageA4Paysage(TReport &report);

// Title band: the school header, then the title centred and wrapped below it.
TReportBand *bandeTitre(TReport &report, const QString &titre, double w);

// x positions and widths of the columns over the width w.
void placer(const QList<Colonne> &cols, double w, QList<double> &x, QList<double> &largeurs);

// Bordered grey column heads, 7 mm high from y, in band (a new column-header
// band when null). Returns the band.
TReportBand *entetes(TReport &report, const QList<Colonne> &cols, const QList<double> &x,
                     const QList<double> &largeurs, TReportBand *band = nullptr, double y = 0);

} // namespace rapport

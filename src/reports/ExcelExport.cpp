/*
 * Builds export workbooks through TWorksheetWriter. writeDataSetWorkbook drops the excluded
 * columns, writes the optional title and header row, writes each row's non-null values under them,
 * marks the whole written block as text and saves the book to the given path.
 */
#include "reports/ExcelExport.h"

#include "reports/Report.h"
#include "reports/WorkbookWriter.h"

void writeExportTitle(TWorksheetWriter &sheet, const QString &title)
{
    sheet.write(1, 1, title);
    TCellStyle t;
    t.fontName = QStringLiteral("Arial");
    t.fontSize = 12;
    t.bold = true;
    t.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    sheet.setStyle(TCellRange{1, 1, 1, 1}, t);
}

void writeDataSetWorkbook(const TReportData &dataset, const QString &path, const QString &sheetName,
                          const QString &title, bool dataOnly, const QString &excludedFields)
{
    QStringList excluded;
    // Entries are trimmed and blank ones dropped, so "a; ;b" excludes only a and b.
    for (const QString &f : excludedFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            excluded << f.trimmed();
    QStringList kept;
    // Names are trimmed only for the comparison; kept keeps each name as the dataset spells it,
    // because row values are looked up by that exact key.
    for (const QString &c : dataset.columns())
        if (!excluded.contains(c.trimmed(), Qt::CaseInsensitive))
            kept << c;

    TWorkbookWriter book;
    TWorksheetWriter &sheet = book.sheet();
    sheet.setName(sheetName);
    int row = 1;
    if (!dataOnly) {
        writeExportTitle(sheet, title);
        for (int c = 0; c < kept.size(); ++c)
            sheet.write(4, c + 1, kept.at(c));
        row = 5;
    }
    const int firstDataRow = row;
    for (const QVariantMap &r : dataset.rows()) {
        for (int c = 0; c < kept.size(); ++c) {
            const QVariant v = r.value(kept.at(c));
            // Null or missing values leave their cell unwritten.
            if (v.isValid() && !v.isNull())
                sheet.write(row, c + 1, v);
        }
        ++row;
    }
    // The whole written block holds text, not only its first columns.
    const int lastRow = std::max(row - 1, dataOnly ? firstDataRow : 4);
    // At least one column, so the range stays valid when every column is excluded.
    const int lastColumn = std::max<int>(1, int(kept.size()));
    sheet.setTextFormat(TCellRange{1, 1, lastRow, lastColumn});

    book.save(path);
}

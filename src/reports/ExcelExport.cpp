#include "reports/ExcelExport.h"

#include "core/AppException.h"
#include "reports/Report.h"
#include "reports/WorkbookReader.h"
#include "reports/WorkbookWriter.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

QString chooseExportPath(const QString &fileName)
{
    const QString dir = prompts().existingDirectory(QStringLiteral("Exporter vers le répertoire"));
    if (dir.trimmed().isEmpty() || !QFileInfo(dir).isDir())
        throw TAppException(QStringLiteral("Impossible d'ouvrir le repertoire"));
    const QString path = QDir::toNativeSeparators(QDir(dir).filePath(fileName + QStringLiteral(".xlsx")));
    if (QFileInfo::exists(path))
        throw TAppException(QStringLiteral("Le fichier destination :") + path + QStringLiteral("Existe déjà."));
    return path;
}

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

QString exportDataSetToExcel(const TReportData &dataset, const QString &fileName, const QString &title, bool dataOnly,
                             const QString &excludedFields)
{
    const QString path = chooseExportPath(fileName);

    QStringList excluded;
    for (const QString &f : excludedFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            excluded << f.trimmed();
    QStringList kept;
    for (const QString &c : dataset.columns())
        if (!excluded.contains(c.trimmed(), Qt::CaseInsensitive))
            kept << c;

    TWorkbookWriter book;
    TWorksheetWriter &sheet = book.sheet();
    sheet.setName(fileName);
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
            if (v.isValid() && !v.isNull())
                sheet.write(row, c + 1, v);
        }
        ++row;
    }
    // The whole written block holds text, not only its first columns.
    const int lastRow = std::max(row - 1, dataOnly ? firstDataRow : 4);
    const int lastColumn = std::max<int>(1, int(kept.size()));
    sheet.setTextFormat(TCellRange{1, 1, lastRow, lastColumn});

    book.save(path);
    prompts().information(QStringLiteral("Vos données ont été exportées vers le fichier Excel ayant pour nom \r\n") + path);
    return path;
}

QString exportDataSetToExcel(QSqlQuery &dataset, const QString &fileName, const QString &title, bool dataOnly,
                             const QString &excludedFields)
{
    return exportDataSetToExcel(TReportData::fromQuery(dataset), fileName, title, dataOnly, excludedFields);
}

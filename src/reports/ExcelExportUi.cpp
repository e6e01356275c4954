/*
 * Asks the user for a folder through prompts(), builds folder/fileName.xlsx and refuses a target
 * that already exists. It then hands the dataset to writeDataSetWorkbook and confirms with a
 * message. The query overload first turns its rows into a TReportData.
 */
#include "reports/ExcelExportUi.h"

#include "core/AppException.h"
#include "reports/ExcelExport.h"
#include "reports/Report.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

QString chooseExportPath(const QString &fileName)
{
    const QString dir = prompts().existingDirectory(QStringLiteral("Exporter vers le répertoire"));
    // A cancelled prompt gives an empty path or one that is not a folder; both throw here, before
    // any file is written.
    if (dir.trimmed().isEmpty() || !QFileInfo(dir).isDir())
        throw TAppException(QStringLiteral("Impossible d'ouvrir le repertoire"));
    const QString path = QDir::toNativeSeparators(QDir(dir).filePath(fileName + QStringLiteral(".xlsx")));
    if (QFileInfo::exists(path))
        throw TAppException(QStringLiteral("Le fichier destination :") + path + QStringLiteral("Existe déjà."));
    return path;
}

QString exportDataSetToExcel(const TReportData &dataset, const QString &fileName, const QString &title, bool dataOnly,
                             const QString &excludedFields)
{
    const QString path = chooseExportPath(fileName);
    // The file name also names the sheet.
    writeDataSetWorkbook(dataset, path, fileName, title, dataOnly, excludedFields);
    // The message is shown only after writeDataSetWorkbook has returned, so a write that throws
    // shows no confirmation.
    prompts().information(QStringLiteral("Vos données ont été exportées vers le fichier Excel ayant pour nom \r\n") + path);
    return path;
}

QString exportDataSetToExcel(QSqlQuery &dataset, const QString &fileName, const QString &title, bool dataOnly,
                             const QString &excludedFields)
{
    // fromQuery asks the query to go back before its first row when it has been stepped, so rows
    // already read are exported too.
    return exportDataSetToExcel(TReportData::fromQuery(dataset), fileName, title, dataOnly, excludedFields);
}

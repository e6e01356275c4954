#pragma once
#include <QString>

class QSqlQuery;
class TReportData;

// Generic export of a dataset to a new workbook in a folder the user picks
// ("Exporter vers le répertoire"). The target is folder/fileName.xlsx and is
// never overwritten; the sheet is named fileName and laid out as
// writeDataSetWorkbook (reports/ExcelExport.h) lays it. Shows the final
// message; throws TAppException with the refusal or failure text. Returns
// the path written.
QString exportDataSetToExcel(const TReportData &dataset, const QString &fileName, const QString &title, bool dataOnly,
                             const QString &excludedFields);
QString exportDataSetToExcel(QSqlQuery &dataset, const QString &fileName, const QString &title, bool dataOnly,
                             const QString &excludedFields);

// The folder prompt and checks of the export above, for exports with their
// own columns: returns folder/fileName.xlsx, never an existing file.
QString chooseExportPath(const QString &fileName);

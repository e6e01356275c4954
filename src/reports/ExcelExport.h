#pragma once
#include <QString>

class QSqlQuery;
class TReportData;
class TWorksheetWriter;

// Generic export of a dataset to a new workbook in a folder the user picks
// ("Exporter vers le répertoire"). The target is folder/fileName.xlsx and is
// never overwritten. Unless dataOnly: title in A1 (Arial 12 bold, centred),
// field names in row 4, data from row 5; with dataOnly data start at row 1.
// excludedFields: names separated by ";", compared ignoring case. Every
// written cell holds text so matricules keep their leading zeros. Shows the
// final message; throws TAppException with the refusal or failure text.
// Returns the path written.
QString exportDataSetToExcel(const TReportData &dataset, const QString &fileName, const QString &title, bool dataOnly,
                             const QString &excludedFields);
QString exportDataSetToExcel(QSqlQuery &dataset, const QString &fileName, const QString &title, bool dataOnly,
                             const QString &excludedFields);

// The pieces of the export above, for exports with their own columns: the
// folder prompt and checks (returns folder/fileName.xlsx, never an existing
// file), and the title in A1 (Arial 12 bold, centred).
QString chooseExportPath(const QString &fileName);
void writeExportTitle(TWorksheetWriter &sheet, const QString &title);

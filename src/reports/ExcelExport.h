#pragma once
#include <QString>

class TReportData;
class TWorksheetWriter;

// Workbooks of exported data, written to a path already chosen (the folder
// prompt is screen side: reports/ExcelExportUi.h).

// The title of an export in A1 (Arial 12 bold, centred).
void writeExportTitle(TWorksheetWriter &sheet, const QString &title);

// Writes dataset to a new workbook at path, its sheet named sheetName. Unless
// dataOnly: title in A1 (writeExportTitle), field names in row 4, data from
// row 5; with dataOnly data start at row 1. excludedFields: names separated
// by ";", compared ignoring case. Every written cell holds text so matricules
// keep their leading zeros. Throws TAppException when the file cannot be
// written.
void writeDataSetWorkbook(const TReportData &dataset, const QString &path, const QString &sheetName,
                          const QString &title, bool dataOnly, const QString &excludedFields);

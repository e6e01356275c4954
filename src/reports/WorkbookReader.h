#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

// Read access to a workbook (.xlsx or .xls), sheets and cells numbered from
// 1 as the spreadsheet shows them. The whole workbook is read on open.
//
// Cell texts: strings as stored; whole numbers without decimals ("699123456"),
// whole numbers of an .xlsx shown with leading zeros (format "00000") as shown;
// other numbers with a "." decimal point; dates "dd/MM/yyyy" (with " hh:mm"
// when they carry a time); booleans "1"/"0"; an empty or absent cell "".
class TWorkbookReader {
public:
    virtual ~TWorkbookReader() = default;

    // Opens by content (a zip is read as .xlsx, an OLE file as .xls), so a
    // workbook under the other extension still opens. Throws TAppException
    // with a French message when the file is missing or unreadable.
    static std::unique_ptr<TWorkbookReader> open(const QString &path);

    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int sheet) const;
    // Rows and columns in use (the last non-empty ones) of a sheet.
    int rowCount(int sheet = 1) const;
    int columnCount(int sheet = 1) const;
    // Throws TAppException for a sheet that does not exist.
    QString cellText(int row, int column, int sheet = 1) const;

    // Limits of what is read, so that a huge or hostile file is refused with
    // a message instead of exhausting memory: uncompressed size of each part
    // of an .xlsx, rows of a sheet, filled cells of the workbook.
    static constexpr qint64 MaxPartBytes = 64LL * 1024 * 1024;
    static constexpr int MaxRows = 100000;
    static constexpr qint64 MaxCells = 2000000;

protected:
    struct Sheet {
        QString name;
        QHash<quint64, QString> cells; // key: row << 32 | column (1-based)
        int rows = 0;
        int columns = 0;
        void set(int row, int column, const QString &text);
    };
    const Sheet &sheetAt(int sheet) const;
    // Counts one row / one filled cell read; throws past the limits.
    void countRow(int rowsOfSheet) const;
    void countCell();
    QList<Sheet> m_sheets;
    qint64 m_cells = 0;
    QString m_path;
};

// Column letters <-> number (1-based): "A" = 1, "AB" = 28.
int workbookColumnNumber(const QString &letters);
QString workbookColumnLetters(int column);
// "B12" -> row 12, column 2; false when the reference is malformed.
bool parseCellReference(const QString &ref, int &row, int &column);
// The text of an Excel date serial (1900 system).
QString excelSerialToText(double serial);

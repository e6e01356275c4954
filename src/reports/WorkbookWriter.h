#pragma once
#include <QByteArray>
#include <QColor>
#include <array>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// A block of cells, 1-based and inclusive.
struct TCellRange {
    int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
    // "A1:C200", "B4" (one cell). Throws TAppException when malformed.
    static TCellRange parse(const QString &ref);
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    qint64 cellCount() const { return qint64(lastRow - firstRow + 1) * (lastColumn - firstColumn + 1); }
};

// Look of cells; unset parts keep what earlier styles gave.
struct TCellStyle {
    std::optional<QString> fontName;
    std::optional<double> fontSize;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> textFormat;  // the "@" number format: values stay text
    std::optional<QString> numberFormat;
    std::optional<Qt::Alignment> alignment;
    std::optional<bool> wrap;
    std::optional<bool> border;      // thin border on the four sides
    std::optional<QColor> background;

    void mergeFrom(const TCellStyle &other);
    QString key() const;
};

// One worksheet being written; rows and columns from 1.
class TWorksheetWriter {
public:
    explicit TWorksheetWriter(QString name) : m_name(std::move(name)) {}

    // Sheet names are cut to 31 characters and lose []:*?/\ as the format requires.
    void setName(const QString &name) { m_name = name; }
    QString name() const;

    // Numbers, texts, dates; a null or invalid value leaves the cell empty.
    void write(int row, int column, const QVariant &value);
    QVariant value(int row, int column) const { return m_cells.value(key(row, column)); }

    void setStyle(const TCellRange &range, const TCellStyle &style);
    void setStyle(const QString &range, const TCellStyle &style) { setStyle(TCellRange::parse(range), style); }
    // The text number format: matricules keep their leading zeros.
    void setTextFormat(const QString &range);
    void setTextFormat(const TCellRange &range);
    void setFont(const QString &range, const QString &fontName, double size, bool bold = false);
    void setBold(const QString &range, bool on = true);
    void setAlignment(const QString &range, Qt::Alignment alignment);
    void setBorders(const QString &range);
    void merge(const QString &range);

    void setColumnWidth(int firstColumn, int lastColumn, double width);
    void setRowHeight(int row, double points);

    // Page set-up.
    void setLandscape(bool on) { m_landscape = on; }
    void setPaperA4() { m_paper = 9; }
    void setMarginsInches(double left, double right, double top, double bottom);
    // Distance of the page header and footer from the edge (0.3 inch unless set).
    void setHeaderFooterMarginsInches(double header, double footer) { m_headerFooterMargins = {header, footer}; }
    void setFitToPages(int wide, int tall) { m_fitWide = wide; m_fitTall = tall; }
    void setCenterHorizontally(bool on) { m_centerH = on; }
    void setRepeatRows(int first, int last) { m_repeatFirst = first; m_repeatLast = last; }
    void setPageHeader(const QString &text) { m_header = text; }
    void setPageFooter(const QString &text) { m_footer = text; }

    // A picture (PNG/JPEG bytes) anchored at a cell, scaled to the size in
    // pixels (the picture's own size when empty), shifted by the offset.
    void insertPicture(int row, int column, const QByteArray &bytes, QSize sizePx = {}, QPoint offsetPx = {});
    void insertPicture(int row, int column, const QImage &image, QSize sizePx = {}, QPoint offsetPx = {});

    // Last row and column holding a value (0 when empty).
    int lastRow() const;
    int lastColumn() const;

private:
    friend class TWorkbookWriter;
    static quint64 key(int row, int column) { return (quint64(row) << 32) | quint64(column); }
    TCellStyle styleAt(int row, int column) const;

    QString m_name;
    QMap<quint64, QVariant> m_cells;
    QList<std::pair<TCellRange, TCellStyle>> m_styles;
    QList<TCellRange> m_merges;
    QMap<int, std::pair<int, double>> m_columnWidths; // first -> (last, width)
    QMap<int, double> m_rowHeights;
    struct Picture {
        int row, column;
        QByteArray bytes;
        QSize size;
        QPoint offset;
    };
    QList<Picture> m_pictures;
    bool m_landscape = false;
    int m_paper = 0;
    std::optional<std::array<double, 4>> m_margins;
    std::optional<std::array<double, 2>> m_headerFooterMargins;
    int m_fitWide = -1, m_fitTall = -1;
    bool m_centerH = false;
    int m_repeatFirst = 0, m_repeatLast = 0;
    QString m_header, m_footer;
};

// A workbook kept in memory until saved, so a failure never leaves a
// half-written file behind.
class TWorkbookWriter {
public:
    // One worksheet named "Feuil1" until renamed.
    TWorkbookWriter();
    TWorksheetWriter &sheet(int index = 1) { return m_sheets[index - 1]; }
    TWorksheetWriter &addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }

    // Writes the workbook (Office Open XML) to the path, replacing the old
    // file in one step (a failure keeps it). A ".xls" name becomes ".xlsx",
    // and the user is told. Returns the path written. Throws
    // TAppException("Une erreur est survenue :\r\n" + why). Numbers are
    // written the C way ("1234.5") whatever the user's locale: the writing
    // thread uses C numbers while it writes (platform::TCNumericScope).
    QString save(const QString &path) const;
    // The name a workbook asked under `path` is saved with.
    static QString savedPath(const QString &path);
    // Saves to a temporary file and opens it with the desktop's spreadsheet
    // program. Returns the temporary file's path.
    QString show(const QString &baseName = QStringLiteral("classeur")) const;

private:
    void write(const QString &path) const;
    QList<TWorksheetWriter> m_sheets;
};

// Tests replace how a saved workbook is opened for the user; nullptr restores
// QDesktopServices::openUrl.
void setWorkbookOpener(std::function<bool(const QString &path)> opener);

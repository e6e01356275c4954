#pragma once
#include "reports/ReportDocument.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

// Rows printed by a report (or exported to a workbook): field names in their
// order and one map per row.
class TReportData {
public:
    TReportData() = default;
    explicit TReportData(QStringList columns) : m_columns(std::move(columns)) {}

    // Reads every row of an executed query (positioned anywhere) in order.
    static TReportData fromQuery(QSqlQuery &query);

    const QStringList &columns() const { return m_columns; }
    void setColumns(const QStringList &columns) { m_columns = columns; }
    const QList<QVariantMap> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    const QVariantMap &row(int i) const { return m_rows.at(i); }
    // Adds a row; unknown field names are appended to the columns.
    void addRow(const QVariantMap &row);

private:
    QStringList m_columns;
    QList<QVariantMap> m_rows;
};

enum class TBandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
enum class TElementKind { Label, Field, Expression, Image, Frame, Line };

QString bandKindName(TBandKind kind);

class TReportBand;

// What an expression or a hook sees while a band is printed.
struct TReportContext {
    const TReportData *data = nullptr;
    int rowIndex = -1;  // current row (0-based), -1 when there is none
    int firstRow = 0;   // rows summed by sum()/count(): the current group, or
    int lastRow = -1;   // the whole report outside groups
    int page = 1;       // page number within the report
    int recordNo = 0;   // running number of the detail row (1-based)
    int column = 0;     // column (0-based) of a multi-column flow the band prints in
    // Page and column headers: the band that moved on to this page or column
    // and opens it (one that did not fit, a group header kept with its first
    // row or starting a new page); null on the first page and after a limit
    // of rows per page.
    const TReportBand *opening = nullptr;

    QVariantMap row() const;
    QVariant value(const QString &column) const;
    double sum(const QString &column) const;
    int count() const { return lastRow >= firstRow ? lastRow - firstRow + 1 : 0; }
};

// An element's state just before it prints; a hook may change both.
struct TElementPrint {
    const TReportContext &ctx;
    QString text;
    bool visible = true;
};

// A band's state just before it prints: hide the band, or change the text or
// visibility of its elements by name. The layout may run a hook more than once
// for one printed band (it looks ahead before a page break), so a hook keeps
// no state of its own: what it needs to know comes from the context.
class TBandPrint {
public:
    const TReportContext &ctx;
    bool visible = true;

    TBandPrint(const TReportContext &c, QHash<QString, TElementPrint *> elements) : ctx(c), m_elements(std::move(elements)) {}
    QString text(const QString &element) const;
    void setText(const QString &element, const QString &text);
    void setElementVisible(const QString &element, bool visible);
    void hide() { visible = false; }

private:
    QHash<QString, TElementPrint *> m_elements;
};

using TExpression = std::function<QVariant(const TReportContext &)>;

// A named element placed in millimetres from the band's top-left corner.
class TReportElement {
public:
    enum Border { NoBorder = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, AllBorders = 15 };

    TReportElement(TElementKind kind, QString name, QRectF rectMm);

    TElementKind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    QRectF rect() const { return m_rect; }
    TReportElement &setRect(const QRectF &mm) { m_rect = mm; return *this; }

    // Labels: the caption. Fields and expressions: ignored.
    const QString &text() const { return m_text; }
    TReportElement &setText(const QString &text) { m_text = text; return *this; }
    const QString &column() const { return m_column; }
    TReportElement &setColumn(const QString &column) { m_column = column; return *this; }
    const TExpression &expression() const { return m_expression; }
    TReportElement &setExpression(TExpression e) { m_expression = std::move(e); return *this; }
    // "#,##0", "#,##0.00", "0", "0.00" for numbers; a date/time pattern
    // ("dd/MM/yyyy hh:mm") for dates.
    const QString &mask() const { return m_mask; }
    TReportElement &setMask(const QString &mask) { m_mask = mask; return *this; }
    const QFont &font() const { return m_font; }
    TReportElement &setFont(const QFont &font) { m_font = font; return *this; }
    Qt::Alignment alignment() const { return m_alignment; }
    TReportElement &setAlignment(Qt::Alignment a) { m_alignment = a; return *this; }
    // Wrapped text grows the band (every cell of the row then takes the height
    // of the tallest one).
    bool wordWrap() const { return m_wordWrap; }
    TReportElement &setWordWrap(bool on) { m_wordWrap = on; return *this; }
    int borders() const { return m_borders; }
    TReportElement &setBorders(int borders) { m_borders = borders; return *this; }
    double penWidth() const { return m_penMm; }
    TReportElement &setPenWidth(double mm) { m_penMm = mm; return *this; }
    QColor background() const { return m_background; }
    TReportElement &setBackground(const QColor &c) { m_background = c; return *this; }
    QColor color() const { return m_color; }
    TReportElement &setColor(const QColor &c) { m_color = c; return *this; }
    const QImage &image() const { return m_image; }
    TReportElement &setImage(const QImage &image) { m_image = image; return *this; }
    bool visible() const { return m_visible; }
    TReportElement &setVisible(bool on) { m_visible = on; return *this; }
    // Printed on the report's first page only (a page footer's signatures, say).
    bool firstPageOnly() const { return m_firstPageOnly; }
    TReportElement &setFirstPageOnly(bool on) { m_firstPageOnly = on; return *this; }
    const std::function<void(TElementPrint &)> &beforePrint() const { return m_beforePrint; }
    TReportElement &setBeforePrint(std::function<void(TElementPrint &)> hook) { m_beforePrint = std::move(hook); return *this; }
    // Lines: from the rect's top-left to its bottom-right.
    QLineF line() const { return QLineF(m_rect.topLeft(), m_rect.bottomRight()); }

    // The text printed for this element in the given context (before hooks).
    QString evaluate(const TReportContext &ctx) const;

private:
    TElementKind m_kind;
    QString m_name;
    QRectF m_rect;
    QString m_text;
    QString m_column;
    TExpression m_expression;
    QString m_mask;
    QFont m_font;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_wordWrap = false;
    int m_borders = NoBorder;
    double m_penMm = 0.2;
    QColor m_background;
    QColor m_color = Qt::black;
    QImage m_image;
    bool m_visible = true;
    bool m_firstPageOnly = false;
    std::function<void(TElementPrint &)> m_beforePrint;
};

// A band of a given height holding elements.
class TReportBand {
public:
    TReportBand(TBandKind kind, double heightMm, QString name);

    TBandKind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // Group headers: start a new page before the band (not on an empty page).
    // Without it a group header still moves to the next column or page when
    // it and its group's first row fit only there.
    bool newPageBefore() const { return m_newPageBefore; }
    void setNewPageBefore(bool on) { m_newPageBefore = on; }

    TReportElement *addLabel(const QString &name, const QString &text, const QRectF &mm, const QFont &font = {},
                             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    TReportElement *addField(const QString &name, const QString &column, const QRectF &mm, const QString &mask = {},
                             const QFont &font = {}, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    TReportElement *addExpression(const QString &name, TExpression expression, const QRectF &mm,
                                  const QString &mask = {}, const QFont &font = {},
                                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    // Sum of a column over the current group (group footers) or the report.
    TReportElement *addSum(const QString &name, const QString &column, const QRectF &mm,
                           const QString &mask = QStringLiteral("#,##0"), const QFont &font = {},
                           Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);
    TReportElement *addImage(const QString &name, const QImage &image, const QRectF &mm);
    TReportElement *addFrame(const QString &name, const QRectF &mm, double penMm = 0.2);
    TReportElement *addLine(const QString &name, const QPointF &fromMm, const QPointF &toMm, double penMm = 0.2);

    TReportElement *element(const QString &name) const;
    const std::vector<std::unique_ptr<TReportElement>> &elements() const { return m_elements; }

    const std::function<void(TBandPrint &)> &beforePrint() const { return m_beforePrint; }
    void setBeforePrint(std::function<void(TBandPrint &)> hook) { m_beforePrint = std::move(hook); }

private:
    TReportElement *add(std::unique_ptr<TReportElement> e);

    TBandKind m_kind;
    double m_height;
    QString m_name;
    bool m_visible = true;
    bool m_newPageBefore = false;
    std::vector<std::unique_ptr<TReportElement>> m_elements;
    std::function<void(TBandPrint &)> m_beforePrint;
};

// A group break on a key: a header printed before the first row of each
// group, a footer after its last row.
class TReportGroup {
public:
    explicit TReportGroup(std::function<QVariant(const QVariantMap &)> key) : m_key(std::move(key)) {}
    QVariant key(const QVariantMap &row) const { return m_key(row); }
    TReportBand *header(double heightMm = -1);
    TReportBand *footer(double heightMm = -1);
    TReportBand *headerBand() const { return m_header.get(); }
    TReportBand *footerBand() const { return m_footer.get(); }

private:
    std::function<QVariant(const QVariantMap &)> m_key;
    std::unique_ptr<TReportBand> m_header;
    std::unique_ptr<TReportBand> m_footer;
};

// A banded report: page set-up, bands, data; build() lays it out into pages.
//
// Page numbers: any text containing "[PAGE]" or "[PAGES]" (label or computed)
// gets the page number and the page count of the report once laid out.
class TReport {
public:
    explicit TReport(QString name = {});

    const QString &name() const { return m_name; }
    void setPageSize(QPageSize::PageSizeId id) { m_pageSize = QPageSize(id); }
    void setPageSize(const QPageSize &size) { m_pageSize = size; }
    void setOrientation(QPageLayout::Orientation o) { m_orientation = o; }
    void setMargins(const QMarginsF &mm) { m_margins = mm; }
    QPageLayout pageLayout() const;
    // Printable width in millimetres (page width minus margins).
    double contentWidth() const;

    // Title, page header, column header, detail, summary, page footer (group
    // bands come from addGroup). A second call for the same single band kind
    // returns the existing band; several detail bands print one after the
    // other for each row.
    TReportBand *addBand(TBandKind kind, double heightMm, const QString &name = {});
    TReportBand *band(TBandKind kind) const;
    TReportGroup *addGroup(const QString &column);
    TReportGroup *addGroup(std::function<QVariant(const QVariantMap &)> key);

    // Multi-column flow ("two columns per page"): column headers, group bands,
    // details and the summary fill the first column down to the page footer,
    // then the next one, then a new page; element positions are relative to
    // the column. Title, page header and page footer keep the page's width.
    // Each column starts with the column header.
    void setColumns(int count, double gapMm = 5);
    int columnCount() const { return m_columnCount; }
    double columnGap() const { return m_columnGap; }
    // Width of one column (the printable width when there is one column).
    double columnWidth() const;
    // At most n records per page (the next one starts a new page); 0: no
    // limit. A record counts once whatever its number of detail bands.
    void setMaxDetailRowsPerPage(int n) { m_maxRowsPerPage = n > 0 ? n : 0; }
    int maxDetailRowsPerPage() const { return m_maxRowsPerPage; }

    void setPageHeaderOnFirstPage(bool on) { m_pageHeaderOnFirstPage = on; }
    void setColumnHeaderOnEveryPage(bool on) { m_columnHeaderEveryPage = on; }
    // Without rows, the detail and group bands are skipped; the rest prints.
    void setData(const TReportData &data) { m_data = data; }
    void setData(QSqlQuery &query) { m_data = TReportData::fromQuery(query); }
    const TReportData &data() const { return m_data; }

    // The element of that name in any band (first found), or null.
    TReportElement *findElement(const QString &name) const;

    TReportDocument build() const;

private:
    friend class TReportLayout;
    QString m_name;
    QPageSize m_pageSize{QPageSize::A4};
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{10, 10, 10, 10};
    bool m_pageHeaderOnFirstPage = true;
    bool m_columnHeaderEveryPage = true;
    int m_columnCount = 1;
    double m_columnGap = 5;
    int m_maxRowsPerPage = 0;
    std::vector<std::unique_ptr<TReportBand>> m_bands;
    std::vector<std::unique_ptr<TReportGroup>> m_groups;
    TReportData m_data;
};

// The report font: DejaVu Sans of the given size in points.
QFont reportFont(double pointSize = 9, bool bold = false, bool italic = false);

// Display text of a value under a mask (see TReportElement::setMask).
QString formatReportValue(const QVariant &value, const QString &mask);

// Height in millimetres the text needs in a box of the given width.
double reportTextHeightMm(const QString &text, const QFont &font, double widthMm, bool wordWrap);

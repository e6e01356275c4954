/*
 * Holds the report engine: TReportData keeps rows as maps keyed by column name, bands of elements
 * (labels, fields, expressions, images, frames, lines) describe the page in millimetres, and
 * TReport owns those bands and its groups. build() hands the report to TReportLayout, which walks
 * the rows once, closing and opening groups as their keys change and placing each band at a
 * vertical cursor. A band is first prepared, evaluating its elements and running the beforePrint
 * hooks that settle its texts, visibility and grown height, then committed as laid items on the
 * current page. Page-number tokens are replaced once every page exists.
 */
#include "reports/Report.h"

#include "core/Money.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <QDate>
#include <QTime>

// ---------------------------------------------------------------- data

TReportData TReportData::fromQuery(QSqlQuery &query)
{
    // Columns come from the record even when the query is not active, which then gives the column
    // names and no rows.
    TReportData data;
    const QSqlRecord rec = query.record();
    QStringList cols;
    for (int i = 0; i < rec.count(); ++i)
        cols << rec.fieldName(i);
    data.m_columns = cols;
    if (!query.isActive())
        return data;
    // The query is asked to go back before its first row when it has been stepped, so rows already
    // read are included.
    if (query.at() != QSql::BeforeFirstRow)
        query.seek(QSql::BeforeFirstRow);
    while (query.next()) {
        QVariantMap row;
        for (int i = 0; i < cols.size(); ++i)
            row.insert(cols.at(i), query.value(i));
        data.m_rows.append(row);
    }
    return data;
}

// New keys are appended in the map's sorted key order, so columns keep the order they were first
// met; a row without some column simply lacks that key.
void TReportData::addRow(const QVariantMap &row)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (!m_columns.contains(it.key()))
            m_columns.append(it.key());
    m_rows.append(row);
}

// ---------------------------------------------------------------- helpers

QString bandKindName(TBandKind kind)
{
    // Gives the default name of a band, used by TReportBand when none is given; a value outside
    // the enum gives an empty string.
    switch (kind) {
    case TBandKind::Title: return QStringLiteral("Title");
    case TBandKind::PageHeader: return QStringLiteral("PageHeader");
    case TBandKind::ColumnHeader: return QStringLiteral("ColumnHeader");
    case TBandKind::GroupHeader: return QStringLiteral("GroupHeader");
    case TBandKind::Detail: return QStringLiteral("Detail");
    case TBandKind::GroupFooter: return QStringLiteral("GroupFooter");
    case TBandKind::Summary: return QStringLiteral("Summary");
    case TBandKind::PageFooter: return QStringLiteral("PageFooter");
    }
    return {};
}

QFont reportFont(double pointSize, bool bold, bool italic)
{
    // One fixed family with a sans-serif hint, so a system without that family falls back to a
    // sans font.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

static bool isNumeric(const QVariant &v)
{
    // Only built-in integer and floating types count; a numeric string does not, and
    // formatReportValue handles it by parsing.
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

static bool isNumberMask(const QString &mask)
{
    // A mask of only #, 0, comma and dot is a number mask; the empty mask is not one.
    for (QChar c : mask)
        if (c != QLatin1Char('#') && c != QLatin1Char('0') && c != QLatin1Char(',') && c != QLatin1Char('.'))
            return false;
    return !mask.isEmpty();
}

QString formatReportValue(const QVariant &value, const QString &mask)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    // Date and time values ignore a number mask and take their default pattern; any other mask is
    // used as a Qt date or time pattern.
    if (type == QMetaType::QDate)
        return value.toDate().toString(mask.isEmpty() || isNumberMask(mask) ? QStringLiteral("dd/MM/yyyy") : mask);
    if (type == QMetaType::QDateTime)
        return value.toDateTime().toString(mask.isEmpty() || isNumberMask(mask) ? QStringLiteral("dd/MM/yyyy hh:mm") : mask);
    if (type == QMetaType::QTime)
        return value.toTime().toString(mask.isEmpty() || isNumberMask(mask) ? QStringLiteral("hh:mm") : mask);
    // Numbers, and texts that money::parse accepts, go through the mask; text it rejects prints as
    // it is.
    if (!mask.isEmpty() && isNumberMask(mask)) {
        if (isNumeric(value))
            return money::formatMask(value.toDouble(), mask);
        double amount = 0;
        if (money::parse(value.toString(), amount))
            return money::formatMask(amount, mask);
        return value.toString();
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        // Whole numbers print without decimals; others with a decimal comma.
        const double d = value.toDouble();
        // Example: 12.0 prints "12" and 12.5 prints "12,50"; 1e16 passes the whole-number test but
        // fails the size limit, so it takes the decimal branch.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return value.toString();
}

// Text is measured at a fixed high resolution so layout does not depend on
// the output device.
static constexpr double MeasureDpi = 1200.0;

// A tiny one-bit image whose dots per metre (1200 / 0.0254, about 47244) give 1200 dpi; built once
// on first use and shared by every measurement.
static const QPaintDevice *measureDevice()
{
    static QImage img = [] {
        QImage i(8, 8, QImage::Format_Mono);
        const int dpm = int(std::lround(MeasureDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return &img;
}

// Inner horizontal and vertical padding of a text cell.
static constexpr double PadXMm = 0.8;
static constexpr double PadYMm = 0.4;

double reportTextHeightMm(const QString &text, const QFont &font, double widthMm, bool wordWrap)
{
    // Millimetres become pixels at 1200 / 25.4, about 47.24 per mm, for a box of the given width
    // and near-unlimited height; the bounding height is converted back. An empty text is measured
    // as a space so it still takes one line, and a width under one pixel is raised to one.
    QFontMetricsF fm(font, measureDevice());
    const double toPx = MeasureDpi / 25.4;
    const QString t = text.isEmpty() ? QStringLiteral(" ") : text;
    int flags = Qt::AlignLeft | Qt::AlignTop;
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, widthMm * toPx), 1e7), flags, t);
    return r.height() / toPx;
}

// ---------------------------------------------------------------- context

QVariantMap TReportContext::row() const
{
    // No data or a row index out of range gives an empty map.
    if (!data || rowIndex < 0 || rowIndex >= data->rowCount())
        return {};
    return data->row(rowIndex);
}

QVariant TReportContext::value(const QString &column) const
{
    if (!data || rowIndex < 0 || rowIndex >= data->rowCount())
        return {};
    const QVariantMap &r = data->row(rowIndex);
    // The exact key is tried first; the case-ignoring scan runs only when it misses, and among
    // keys differing only by case the first in key order wins.
    auto it = r.constFind(column);
    if (it != r.cend())
        return it.value();
    // Column names are compared ignoring case, as the database does.
    for (auto i = r.cbegin(); i != r.cend(); ++i)
        if (i.key().compare(column, Qt::CaseInsensitive) == 0)
            return i.value();
    return {};
}

double TReportContext::sum(const QString &column) const
{
    if (!data)
        return 0;
    // Amounts are summed in whole centimes through money::toCentimes so decimal amounts do not
    // drift; the range is firstRow to lastRow clamped to the data, so a group footer totals only
    // its group. Each row goes through value(), so the column name ignores case.
    qint64 centimes = 0;
    for (int i = std::max(0, firstRow); i <= lastRow && i < data->rowCount(); ++i) {
        TReportContext c = *this;
        c.rowIndex = i;
        centimes += money::toCentimes(c.value(column).toDouble());
    }
    return money::fromCentimes(centimes);
}

QString TBandPrint::text(const QString &element) const
{
    // The map holds the prepared states by element name; an unknown name gives an empty text, and
    // setText and setElementVisible ignore it.
    auto *e = m_elements.value(element);
    return e ? e->text : QString();
}

void TBandPrint::setText(const QString &element, const QString &text)
{
    if (auto *e = m_elements.value(element))
        e->text = text;
}

void TBandPrint::setElementVisible(const QString &element, bool visible)
{
    if (auto *e = m_elements.value(element))
        e->visible = visible;
}

// ---------------------------------------------------------------- elements and bands

TReportElement::TReportElement(TElementKind kind, QString name, QRectF rectMm)
    : m_kind(kind), m_name(std::move(name)), m_rect(rectMm), m_font(reportFont())
{
}

// Labels print their fixed text, fields format the context row's column, expressions format their
// function's result; an expression with no function, and images, frames and lines, give no text.
QString TReportElement::evaluate(const TReportContext &ctx) const
{
    switch (m_kind) {
    case TElementKind::Label:
        return m_text;
    case TElementKind::Field:
        return formatReportValue(ctx.value(m_column), m_mask);
    case TElementKind::Expression:
        return m_expression ? formatReportValue(m_expression(ctx), m_mask) : QString();
    default:
        return {};
    }
}

// An empty name takes the kind's name, so laid items of unnamed bands carry names such as "Detail"
// or "Summary".
TReportBand::TReportBand(TBandKind kind, double heightMm, QString name)
    : m_kind(kind), m_height(heightMm), m_name(name.isEmpty() ? bandKindName(kind) : std::move(name))
{
}

TReportElement *TReportBand::add(std::unique_ptr<TReportElement> e)
{
    m_elements.push_back(std::move(e));
    // The band owns its elements through unique_ptr, so the returned pointer stays valid as the
    // vector grows, for as long as the band lives.
    return m_elements.back().get();
}

TReportElement *TReportBand::addLabel(const QString &name, const QString &text, const QRectF &mm, const QFont &font,
                                      Qt::Alignment align)
{
    auto e = std::make_unique<TReportElement>(TElementKind::Label, name, mm);
    e->setText(text).setAlignment(align);
    // A default QFont means no font was passed, so the element keeps the report font its
    // constructor set.
    if (font != QFont())
        e->setFont(font);
    return add(std::move(e));
}

TReportElement *TReportBand::addField(const QString &name, const QString &column, const QRectF &mm, const QString &mask,
                                      const QFont &font, Qt::Alignment align)
{
    auto e = std::make_unique<TReportElement>(TElementKind::Field, name, mm);
    e->setColumn(column).setMask(mask).setAlignment(align);
    if (font != QFont())
        e->setFont(font);
    return add(std::move(e));
}

TReportElement *TReportBand::addExpression(const QString &name, TExpression expression, const QRectF &mm,
                                           const QString &mask, const QFont &font, Qt::Alignment align)
{
    auto e = std::make_unique<TReportElement>(TElementKind::Expression, name, mm);
    e->setExpression(std::move(expression)).setMask(mask).setAlignment(align);
    if (font != QFont())
        e->setFont(font);
    return add(std::move(e));
}

TReportElement *TReportBand::addSum(const QString &name, const QString &column, const QRectF &mm, const QString &mask,
                                    const QFont &font, Qt::Alignment align)
{
    // The total is taken at print time over the context's row range, so the same element totals
    // one group in a group footer and all rows in the summary.
    return addExpression(
        name, [column](const TReportContext &c) { return QVariant(c.sum(column)); }, mm, mask, font, align);
}

TReportElement *TReportBand::addImage(const QString &name, const QImage &image, const QRectF &mm)
{
    auto e = std::make_unique<TReportElement>(TElementKind::Image, name, mm);
    e->setImage(image).setAlignment(Qt::AlignCenter);
    return add(std::move(e));
}

TReportElement *TReportBand::addFrame(const QString &name, const QRectF &mm, double penMm)
{
    auto e = std::make_unique<TReportElement>(TElementKind::Frame, name, mm);
    e->setPenWidth(penMm).setBorders(TReportElement::AllBorders);
    return add(std::move(e));
}

TReportElement *TReportBand::addLine(const QString &name, const QPointF &fromMm, const QPointF &toMm, double penMm)
{
    // The two end points are kept as the corners of the element's rect.
    auto e = std::make_unique<TReportElement>(TElementKind::Line, name, QRectF(fromMm, toMm));
    e->setPenWidth(penMm);
    return add(std::move(e));
}

TReportElement *TReportBand::element(const QString &name) const
{
    for (const auto &e : m_elements)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

TReportBand *TReportGroup::header(double heightMm)
{
    // Made on first call, 6 mm tall when heightMm is negative; later calls keep the band and
    // change its height only for a height of zero or more.
    if (!m_header)
        m_header = std::make_unique<TReportBand>(TBandKind::GroupHeader, heightMm < 0 ? 6 : heightMm, QString());
    else if (heightMm >= 0)
        m_header->setHeight(heightMm);
    return m_header.get();
}

TReportBand *TReportGroup::footer(double heightMm)
{
    if (!m_footer)
        m_footer = std::make_unique<TReportBand>(TBandKind::GroupFooter, heightMm < 0 ? 6 : heightMm, QString());
    else if (heightMm >= 0)
        m_footer->setHeight(heightMm);
    return m_footer.get();
}

// ---------------------------------------------------------------- report

TReport::TReport(QString name) : m_name(std::move(name)) {}

QPageLayout TReport::pageLayout() const
{
    return QPageLayout(m_pageSize, m_orientation, m_margins, QPageLayout::Millimeter);
}

double TReport::contentWidth() const
{
    // Example: a 210 mm wide page with 15 mm side margins leaves 180 mm.
    return pageLayout().fullRect(QPageLayout::Millimeter).width() - m_margins.left() - m_margins.right();
}

void TReport::setColumns(int count, double gapMm)
{
    // At least one column and no negative gap, so columnWidth never divides by zero.
    m_columnCount = std::max(1, count);
    m_columnGap = std::max(0.0, gapMm);
}

double TReport::columnWidth() const
{
    // Example: 180 mm of content, 3 columns and a 5 mm gap give (180 - 10) / 3, about 56.67 mm per
    // column.
    return (contentWidth() - m_columnGap * (m_columnCount - 1)) / m_columnCount;
}

TReportBand *TReport::addBand(TBandKind kind, double heightMm, const QString &name)
{
    // With no group yet, the one made has a key that is always null, so it spans every row.
    if (kind == TBandKind::GroupHeader || kind == TBandKind::GroupFooter) {
        // Group bands belong to the last group added (one is made if none).
        if (m_groups.empty())
            addGroup([](const QVariantMap &) { return QVariant(); });
        return kind == TBandKind::GroupHeader ? m_groups.back()->header(heightMm) : m_groups.back()->footer(heightMm);
    }
    // Every kind but Detail is kept single: adding it again returns the existing band with the new
    // height and its old name. Detail bands accumulate and print in the order added.
    if (kind != TBandKind::Detail) {
        if (TReportBand *b = band(kind)) {
            b->setHeight(heightMm);
            return b;
        }
    }
    m_bands.push_back(std::make_unique<TReportBand>(kind, heightMm, name));
    return m_bands.back().get();
}

// For group kinds the first group that has such a band answers; for Detail, the first detail band
// added.
TReportBand *TReport::band(TBandKind kind) const
{
    for (const auto &b : m_bands)
        if (b->kind() == kind)
            return b.get();
    for (const auto &g : m_groups) {
        if (kind == TBandKind::GroupHeader && g->headerBand())
            return g->headerBand();
        if (kind == TBandKind::GroupFooter && g->footerBand())
            return g->footerBand();
    }
    return nullptr;
}

TReportGroup *TReport::addGroup(const QString &column)
{
    // The key is read by the exact column name, unlike TReportContext::value, which ignores case.
    return addGroup([column](const QVariantMap &row) { return row.value(column); });
}

TReportGroup *TReport::addGroup(std::function<QVariant(const QVariantMap &)> key)
{
    m_groups.push_back(std::make_unique<TReportGroup>(std::move(key)));
    return m_groups.back().get();
}

TReportElement *TReport::findElement(const QString &name) const
{
    // Plain bands are searched first, then group headers and footers in group order; with a name
    // used twice, only the first element is found.
    for (const auto &b : m_bands)
        if (auto *e = b->element(name))
            return e;
    for (const auto &g : m_groups) {
        if (g->headerBand())
            if (auto *e = g->headerBand()->element(name))
                return e;
        if (g->footerBand())
            if (auto *e = g->footerBand()->element(name))
                return e;
    }
    return nullptr;
}

// ---------------------------------------------------------------- layout

class TReportLayout {
public:
    // Positions are millimetres from the page's top-left corner; m_bottom is where the bottom
    // margin starts, and a visible page footer's height is kept free above it.
    explicit TReportLayout(const TReport &r) : m_report(r)
    {
        m_layout = r.pageLayout();
        const QRectF full = m_layout.fullRect(QPageLayout::Millimeter);
        m_left = r.m_margins.left();
        m_top = r.m_margins.top();
        m_bottom = full.height() - r.m_margins.bottom();
        if (const TReportBand *f = visibleBand(TBandKind::PageFooter))
            m_footerHeight = f->height();
    }

    TReportDocument run()
    {
        const TReportData &data = m_report.m_data;
        TReportContext ctx;
        ctx.data = &data;
        // With no rows the row index is -1, so fields in the title and headers print empty.
        ctx.rowIndex = data.rowCount() > 0 ? 0 : -1;
        ctx.firstRow = 0;
        ctx.lastRow = data.rowCount() - 1;

        // On the first page the page header prints only when the report asks for it there.
        startPage(ctx, true);
        if (const TReportBand *t = visibleBand(TBandKind::Title))
            place(*t, ctx, false);
        // On the first page the columns start under the title.
        m_columnTop = m_y;
        if (const TReportBand *c = visibleBand(TBandKind::ColumnHeader))
            place(*c, ctx, false);

        std::vector<const TReportBand *> details;
        for (const auto &b : m_report.m_bands)
            if (b->kind() == TBandKind::Detail && b->visible())
                details.push_back(b.get());

        const auto &groups = m_report.m_groups;
        const int n = data.rowCount();
        // Where each open group starts and ends, found once when it starts:
        // finding it again for every row costs the square of its size.
        std::vector<int> groupStart(groups.size(), 0);
        std::vector<int> groupLast(groups.size(), -1);
        int recordNo = 0;
        for (int i = 0; i < n; ++i) {
            // First group level whose key changed: it and every inner level restart.
            int changed = int(groups.size());
            for (int g = 0; g < int(groups.size()); ++g) {
                if (i == 0 || groups[g]->key(data.row(i)) != groups[g]->key(data.row(i - 1))) {
                    changed = g;
                    break;
                }
            }
            // The row limit counts rows whose detail bands printed on this page; the check comes
            // before the previous groups' footers, so those footers open the new page.
            if (m_report.m_maxRowsPerPage > 0 && m_rowsOnPage >= m_report.m_maxRowsPerPage)
                newPage(ctx);
            // Footers close from the innermost level out to the changed one, each over its own
            // first to last row.
            if (i > 0)
                for (int g = int(groups.size()) - 1; g >= changed; --g)
                    groupFooter(*groups[g], ctx, groupStart[g], i - 1);
            for (int g = changed; g < int(groups.size()); ++g) {
                groupStart[g] = i;
                // An inner group never runs past its outer one.
                groupLast[g] = groupEnd(g, i, g > 0 ? groupLast[g - 1] : n - 1);
            }
            ++recordNo;
            TReportContext rowCtx = ctx;
            rowCtx.rowIndex = i;
            rowCtx.recordNo = recordNo;
            // Detail bands see the innermost group's rows, so a sum there totals the current
            // innermost group; with no groups they see every row.
            if (!groups.empty()) {
                rowCtx.firstRow = groupStart.back();
                rowCtx.lastRow = groupLast.back();
            }
            if (changed < int(groups.size()))
                keepHeadersWithRow(ctx, i, changed, groupLast, rowCtx, details);
            for (int g = changed; g < int(groups.size()); ++g) {
                if (const TReportBand *h = groups[g]->headerBand(); h && h->visible()) {
                    TReportContext c = headerContext(ctx, i, groupLast[g]);
                    // A header that breaks before itself does so only when the page already holds
                    // a placed band; c.opening lets the new page's header bands see which band
                    // opened it.
                    if (h->newPageBefore() && m_placedOnPage) {
                        c.opening = h;
                        newPage(c);
                        c.opening = nullptr;
                    }
                    place(*h, c, true);
                }
            }
            bool printed = false;
            // Every detail band is tried even after one is hidden; the row counts toward the page
            // limit only when at least one printed.
            for (const TReportBand *d : details)
                printed = place(*d, rowCtx, true) || printed;
            if (printed)
                ++m_rowsOnPage;
            // m_lastRow is the row the page footer reads.
            m_lastRow = i;
        }
        // After the last row every group closes, innermost first.
        if (n > 0)
            for (int g = int(groups.size()) - 1; g >= 0; --g)
                groupFooter(*groups[g], ctx, groupStart[g], n - 1);

        if (const TReportBand *s = visibleBand(TBandKind::Summary)) {
            TReportContext c = ctx;
            // The summary reads the last row and the whole data range.
            c.rowIndex = n > 0 ? n - 1 : -1;
            place(*s, c, true);
        }
        finishPage();

        // Page numbers are known only now.
        const QString count = QString::number(m_doc.pageCount());
        for (int p = 0; p < m_doc.pageCount(); ++p)
            for (TLaidItem &item : m_doc.pages()[p].items)
                if (item.text.contains(QLatin1Char('['))) {
                    item.text.replace(QLatin1String("[PAGES]"), count);
                    item.text.replace(QLatin1String("[PAGE]"), QString::number(p + 1));
                }
        return std::move(m_doc);
    }

private:
    const TReportBand *visibleBand(TBandKind kind) const
    {
        const TReportBand *b = m_report.band(kind);
        // Hidden bands count as absent.
        return b && b->visible() ? b : nullptr;
    }

    // Last row of the group of `level` starting at `from`, at most `limit`
    // (the end of its outer group, within which the outer keys are the same).
    int groupEnd(int level, int from, int limit) const
    {
        const TReportData &data = m_report.m_data;
        const TReportGroup &group = *m_report.m_groups[level];
        const QVariant key = group.key(data.row(from));
        int end = from;
        // A linear scan from the group's first row, stopped at limit; run() calls it once per
        // group opening, so the scans together cover each row once per level.
        while (end < limit && group.key(data.row(end + 1)) == key)
            ++end;
        return end;
    }

    static TReportContext headerContext(const TReportContext &ctx, int row, int last)
    {
        TReportContext c = ctx;
        c.rowIndex = row;
        c.firstRow = row;
        c.lastRow = last;
        return c;
    }

    // A group header keeps its group's first row with it: when the headers
    // opening at `row` and that row's bands do not fit in what is left of the
    // column but would in an empty one, the next column or page starts first.
    // The bands' hooks run here, and again when the bands are placed.
    void keepHeadersWithRow(const TReportContext &ctx, int row, int changed, const std::vector<int> &groupLast,
                            const TReportContext &rowCtx, const std::vector<const TReportBand *> &details)
    {
        // Nothing placed in this column yet means an empty column cannot do better, so nothing
        // moves.
        if (!m_placedInColumn)
            return;
        const auto &groups = m_report.m_groups;
        const TReportBand *first = nullptr;
        TReportContext opening;
        double need = 0;
        for (int g = changed; g < int(groups.size()); ++g) {
            const TReportBand *h = groups[g]->headerBand();
            if (!h || !h->visible())
                continue;
            // The report breaks there itself.
            if (h->newPageBefore() && m_placedOnPage)
                return;
            TReportContext c = headerContext(ctx, row, groupLast[g]);
            // The bands are prepared with the current page and column to measure them, so their
            // hooks run for this measure as well.
            c.page = m_doc.pageCount();
            c.column = m_column;
            const Prepared p = prepare(*h, c);
            if (!p.visible)
                continue;
            if (!first) {
                first = h;
                opening = headerContext(ctx, row, groupLast[g]);
            }
            need += p.height;
        }
        if (!first)
            return;
        for (const TReportBand *d : details) {
            TReportContext c = rowCtx;
            c.page = m_doc.pageCount();
            c.column = m_column;
            const Prepared p = prepare(*d, c);
            if (p.visible)
                need += p.height;
        }
        // The 1e-6 tolerance lets a block ending exactly at the footer fit despite rounding.
        const double limit = m_bottom - m_footerHeight + 1e-6;
        if (m_y + need <= limit)
            return;
        opening.opening = first;
        // The next column of this page is preferred while one remains.
        const bool column = m_column + 1 < m_report.m_columnCount;
        // When the block would not fit even in an empty column or page, nothing moves and place()
        // breaks band by band.
        if (emptyColumnTop(opening, column) + need > limit)
            return; // too tall for any page: placed as it comes
        if (column)
            nextColumn(opening);
        else
            newPage(opening);
    }

    // Where the flow would start in the next column of this page, or on a new page.
    double emptyColumnTop(const TReportContext &ctx, bool nextColumnOfPage)
    {
        // Each band is prepared with the page and column it would print on, since its hooks may
        // hide or grow it there.
        const auto heightOf = [&](const TReportBand *b, int page, int column) {
            if (!b)
                return 0.0;
            TReportContext c = ctx;
            c.page = page;
            c.column = column;
            const Prepared p = prepare(*b, c);
            return p.visible ? p.height : 0.0;
        };
        const TReportBand *col = visibleBand(TBandKind::ColumnHeader);
        if (nextColumnOfPage)
            return m_columnTop + heightOf(col, m_doc.pageCount(), m_column + 1);
        // The next page's number, as pages count from one.
        const int page = m_doc.pageCount() + 1;
        // A new page repeats the column header only when the report asks, as startPage does.
        return m_top + heightOf(visibleBand(TBandKind::PageHeader), page, 0)
               + (m_report.m_columnHeaderEveryPage ? heightOf(col, page, 0) : 0.0);
    }

    void groupFooter(const TReportGroup &g, const TReportContext &ctx, int first, int last)
    {
        // The footer's context covers its group's rows and points at the group's last row, so its
        // fields show that row and its sums total the group.
        const TReportBand *f = g.footerBand();
        if (!f || !f->visible())
            return;
        TReportContext c = ctx;
        c.rowIndex = last;
        c.firstRow = first;
        c.lastRow = last;
        place(*f, c, true);
    }

    void startPage(const TReportContext &ctx, bool first)
    {
        // Each page takes the report's page layout; the cursor returns to the top margin and the
        // column and placement state restart.
        m_doc.pages().append(TLaidPage{m_layout, {}});
        m_y = m_top;
        m_placedOnPage = false;
        m_placedInColumn = false;
        m_pageHeaderDone = false;
        m_column = 0;
        m_rowsOnPage = 0;
        const TReportBand *h = visibleBand(TBandKind::PageHeader);
        // The page header goes through emit_, without any break check and without counting as
        // placed.
        if (h && (!first || m_report.m_pageHeaderOnFirstPage)) {
            TReportContext c = ctx;
            c.page = m_doc.pageCount();
            emit_(*h, c);
            m_pageHeaderDone = true;
        }
        // On later pages the columns start under the page header; run() moves this under the title
        // on the first page.
        m_columnTop = m_y;
        // On the first page run() places the column header itself, after the title.
        if (!first && m_report.m_columnHeaderEveryPage)
            if (const TReportBand *col = visibleBand(TBandKind::ColumnHeader)) {
                TReportContext c = ctx;
                c.page = m_doc.pageCount();
                emit_(*col, c);
            }
    }

    void finishPage()
    {
        // The footer goes at a fixed height above the bottom margin, whatever the cursor; its
        // context covers all rows and points at the last row placed.
        if (const TReportBand *f = visibleBand(TBandKind::PageFooter)) {
            TReportContext c;
            c.data = &m_report.m_data;
            c.rowIndex = m_lastRow;
            c.firstRow = 0;
            c.lastRow = m_report.m_data.rowCount() - 1;
            c.page = m_doc.pageCount();
            m_y = m_bottom - m_footerHeight;
            emit_(*f, c);
        }
    }

    void newPage(const TReportContext &ctx)
    {
        finishPage();
        startPage(ctx, false);
    }

    // Bands that flow in the columns of a multi-column report.
    static bool inColumns(TBandKind kind)
    {
        // These bands shift to their column's x; the title, page header and page footer span the
        // content width.
        return kind == TBandKind::ColumnHeader || kind == TBandKind::GroupHeader || kind == TBandKind::Detail ||
               kind == TBandKind::GroupFooter || kind == TBandKind::Summary;
    }

    // The next column of the page, from the columns' top, under its column header.
    void nextColumn(const TReportContext &ctx)
    {
        // The new column starts at m_columnTop with nothing placed in it.
        ++m_column;
        m_y = m_columnTop;
        m_placedInColumn = false;
        if (const TReportBand *col = visibleBand(TBandKind::ColumnHeader)) {
            TReportContext c = ctx;
            c.page = m_doc.pageCount();
            c.column = m_column;
            emit_(*col, c);
        }
    }

    // Places a band at the cursor, moving to the next column or a new page
    // first when it does not fit above the page footer. False when hidden.
    bool place(const TReportBand &band, const TReportContext &ctx, bool mayBreak)
    {
        TReportContext c = ctx;
        c.page = m_doc.pageCount();
        c.column = m_column;
        Prepared p = prepare(band, c);
        if (!p.visible)
            return false;
        // A band breaks only when it may and something is already in this column, so a band taller
        // than an empty column is placed anyway rather than breaking again and again.
        if (mayBreak && m_placedInColumn && m_y + p.height > m_bottom - m_footerHeight + 1e-6) {
            TReportContext moved = ctx;
            moved.opening = &band;
            // Column bands move to the next column while one remains; other bands, or the last
            // column, start a new page.
            if (inColumns(band.kind()) && m_column + 1 < m_report.m_columnCount)
                nextColumn(moved);
            else
                newPage(moved);
            c.page = m_doc.pageCount();
            c.column = m_column;
            p = prepare(band, c); // page numbers may have changed what prints
            if (!p.visible)
                return false;
        }
        commit(band, p);
        m_placedOnPage = true;
        m_placedInColumn = true;
        return true;
    }

    // Page and column headers and the page footer go through here, so they never set
    // m_placedOnPage or m_placedInColumn: a page holding only them counts as empty for breaks.
    void emit_(const TReportBand &band, const TReportContext &ctx)
    {
        Prepared p = prepare(band, ctx);
        if (p.visible)
            commit(band, p);
    }

    // One state per element in band order, and the band's height after wrapped texts grow it.
    struct Prepared {
        bool visible = true;
        double height = 0;
        std::vector<TElementPrint> states;
    };

    Prepared prepare(const TReportBand &band, const TReportContext &ctx)
    {
        Prepared p;
        p.states.reserve(band.elements().size());
        for (const auto &e : band.elements()) {
            // Elements marked for the first page only are hidden from page 2 on; page numbers
            // count from one.
            TElementPrint st{ctx, e->evaluate(ctx), e->visible() && (!e->firstPageOnly() || ctx.page == 1)};
            p.states.push_back(st);
        }
        // Element hooks run before the band's hook, which then sees and may override their edits.
        for (size_t i = 0; i < band.elements().size(); ++i)
            if (const auto &hook = band.elements()[i]->beforePrint())
                hook(p.states[i]);
        if (band.beforePrint()) {
            QHash<QString, TElementPrint *> map;
            for (size_t i = 0; i < band.elements().size(); ++i)
                if (!map.contains(band.elements()[i]->name()))
                    map.insert(band.elements()[i]->name(), &p.states[i]);
            TBandPrint bp(ctx, map);
            band.beforePrint()(bp);
            p.visible = bp.visible;
        }
        // Wrapped texts grow the band.
        double h = band.height();
        for (size_t i = 0; i < band.elements().size(); ++i) {
            const TReportElement &e = *band.elements()[i];
            if (!p.states[i].visible || !e.wordWrap())
                continue;
            if (e.kind() != TElementKind::Label && e.kind() != TElementKind::Field && e.kind() != TElementKind::Expression)
                continue;
            const double need =
                reportTextHeightMm(p.states[i].text, e.font(), e.rect().width() - 2 * PadXMm, true) + 2 * PadYMm;
            // Example: a 6 mm band with an element from 1 mm to 5 mm whose text needs 9 mm gives
            // max(6, 1 + 9 + 1) = 11 mm; the space under the element is kept.
            h = std::max(h, e.rect().top() + std::max(need, e.rect().height()) + (band.height() - e.rect().bottom()));
        }
        p.height = h;
        return p;
    }

    void commit(const TReportBand &band, const Prepared &p)
    {
        // Never negative, since prepare starts from the band's own height.
        const double grow = p.height - band.height();
        TLaidPage &page = m_doc.pages().last();
        // Example: the second column (index 1) of 56.67 mm columns with a 5 mm gap starts 61.67 mm
        // right of the left margin.
        const double x = m_left + (inColumns(band.kind()) ? m_column * (m_report.columnWidth() + m_report.m_columnGap) : 0);
        for (size_t i = 0; i < band.elements().size(); ++i) {
            const TReportElement &e = *band.elements()[i];
            const TElementPrint &st = p.states[i];
            if (!st.visible)
                continue;
            TLaidItem item;
            item.band = band.name();
            item.element = e.name();
            QRectF r = e.rect();
            // Every cell of the row takes the height of the tallest one.
            if (grow > 0 && e.kind() != TElementKind::Line && e.kind() != TElementKind::Image)
                r.setHeight(r.height() + grow);
            r.translate(x, m_y);
            item.rect = r;
            item.font = e.font();
            item.alignment = e.alignment();
            // In a grown row every cell prints its text from the top.
            if (grow > 0 && (item.alignment & Qt::AlignVCenter))
                item.alignment = (item.alignment & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
            item.wordWrap = e.wordWrap();
            item.borders = e.borders();
            item.penMm = e.penWidth();
            item.background = e.background();
            item.color = e.color();
            switch (e.kind()) {
            case TElementKind::Label:
            case TElementKind::Field:
            case TElementKind::Expression:
                item.kind = TLaidItem::Text;
                item.text = st.text;
                break;
            case TElementKind::Image:
                item.kind = TLaidItem::Image;
                item.image = e.image();
                break;
            case TElementKind::Frame:
                item.kind = TLaidItem::Frame;
                break;
            case TElementKind::Line: {
                item.kind = TLaidItem::Line;
                QLineF l = e.line();
                // Vertical rules stretch with the row; rules at the bottom move down.
                if (grow > 0) {
                    // A line whose ends share the same x is vertical.
                    if (std::abs(l.x1() - l.x2()) < 1e-6)
                        l.setP2(QPointF(l.x2(), l.y2() + grow));
                    else if (l.y1() >= band.height() - 1e-6 && l.y2() >= band.height() - 1e-6)
                        l.translate(0, grow);
                }
                item.line = l.translated(x, m_y);
                // A line's rect is the box around its ends.
                item.rect = QRectF(item.line.p1(), item.line.p2()).normalized();
                break;
            }
            }
            page.items.append(item);
        }
        // The cursor moves down by the grown height, so the next band starts under the tallest
        // cell.
        m_y += p.height;
    }

    const TReport &m_report;
    TReportDocument m_doc;
    QPageLayout m_layout;
    // Millimetres from the page's top-left corner; m_y is the cursor where the next band goes.
    double m_left = 0, m_top = 0, m_bottom = 0, m_footerHeight = 0, m_y = 0;
    // Set by place() once it commits a band on this page or in this column; the break and
    // keep-together checks read them.
    bool m_placedOnPage = false;
    bool m_placedInColumn = false;
    bool m_pageHeaderDone = false;
    int m_lastRow = -1;
    int m_column = 0;        // current column of a multi-column flow
    double m_columnTop = 0;  // where the columns start on this page
    int m_rowsOnPage = 0;
};

TReportDocument TReport::build() const
{
    // Each call lays the report out afresh and only reads the report.
    return TReportLayout(*this).run();
}

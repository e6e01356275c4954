/*
 * Collects the content of a workbook in memory and writes it as an .xlsx through libxlsxwriter.
 * Each TWorksheetWriter only records requests: cell values keyed by row and column, styled ranges
 * in the order given, merges, sizes, page set-up and pictures. The style of a cell is worked out
 * by layering every range that contains it, so later ranges win. TWorkbookWriter::write turns all
 * sheets into a temporary file in two passes, cells first and then layout and pictures, and
 * renames that file over the target. save and show pick the target path and then call write.
 */
#include "reports/WorkbookWriter.h"

#include "core/AppException.h"
#include "core/Notices.h"
#include "core/Platform.h"
#include "reports/WorkbookReader.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>
#include <QRegularExpression>

namespace {

// Builds the exception for a failed write: the reason follows a fixed French heading and a CRLF
// line break.
TAppException writeError(const QString &why)
{
    return TAppException(QStringLiteral("Une erreur est survenue :\r\n") + why);
}

// Prints a number without an exponent. 3.0 gives "3"; 2.5 gives "2.5000000000", then trailing
// zeros and the lone point are chopped, leaving "2.5". Only ten decimals are kept, so 1e-11 prints
// "0.0000000000" and shrinks to "0".
QString plainNumber(double v)
{
    // The 1e15 bound keeps the value inside the range where a double holds whole numbers exactly,
    // so the qint64 cast loses nothing.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'f', 10);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// Only the integer and floating-point meta types count. A QString holding digits is not a number
// here, so it is written as text.
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Gives a value the same text form that TWorkbookReader reports: dates as dd/MM/yyyy, booleans as
// "1"/"0", byte arrays decoded as UTF-8 and numbers through plainNumber.
QString asText(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return isNumber(v) ? plainNumber(v.toDouble()) : v.toString();
    }
}

// Holds the opener set through setWorkbookOpener in a function-local static. While it stays empty,
// show falls back to QDesktopServices.
std::function<bool(const QString &)> &opener()
{
    static std::function<bool(const QString &)> o;
    return o;
}

} // namespace

// Replaces the opener that show uses. Passing an empty function brings back the desktop default.
void setWorkbookOpener(std::function<bool(const QString &)> o)
{
    opener() = std::move(o);
}

// ---------------------------------------------------------------- ranges and styles

TCellRange TCellRange::parse(const QString &ref)
{
    // Accepts "B3" or "B3:D9" and trims surrounding blanks first. A third part, or a part that
    // parseCellReference rejects, throws with the text as given.
    const QStringList parts = ref.trimmed().split(QLatin1Char(':'));
    TCellRange r;
    if (parts.size() < 1 || parts.size() > 2 || !parseCellReference(parts.first(), r.firstRow, r.firstColumn))
        throw TAppException(QStringLiteral("Plage de cellules invalide : ") + ref);
    r.lastRow = r.firstRow;
    r.lastColumn = r.firstColumn;
    if (parts.size() == 2 && !parseCellReference(parts.last(), r.lastRow, r.lastColumn))
        throw TAppException(QStringLiteral("Plage de cellules invalide : ") + ref);
    // Corners may come in any order. For "C5:A2", the rows 5 and 2 are swapped, and so are the
    // columns 3 and 1, giving first row 2, first column 1, last row 5, last column 3.
    if (r.lastRow < r.firstRow)
        std::swap(r.lastRow, r.firstRow);
    if (r.lastColumn < r.firstColumn)
        std::swap(r.lastColumn, r.firstColumn);
    return r;
}

// Copies each field that is set in o and keeps the other fields. An explicit false in o is set, so
// it clears a true already in place.
void TCellStyle::mergeFrom(const TCellStyle &o)
{
    if (o.fontName) fontName = o.fontName;
    if (o.fontSize) fontSize = o.fontSize;
    if (o.bold) bold = o.bold;
    if (o.italic) italic = o.italic;
    if (o.underline) underline = o.underline;
    if (o.textFormat) textFormat = o.textFormat;
    if (o.numberFormat) numberFormat = o.numberFormat;
    if (o.alignment) alignment = o.alignment;
    if (o.wrap) wrap = o.wrap;
    if (o.border) border = o.border;
    if (o.background) background = o.background;
}

// Gives each style a text identity that Formats uses as its cache key. Unset fields print their
// defaults, so an unset bold and bold=false give the same key. Underline adds "|u" only when it is
// on.
QString TCellStyle::key() const
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
        .arg(fontName.value_or(QString()))
        .arg(fontSize.value_or(0))
        .arg(bold.value_or(false))
        .arg(italic.value_or(false))
        .arg(textFormat.value_or(false))
        .arg(numberFormat.value_or(QString()))
        .arg(int(alignment.value_or(Qt::Alignment())))
        .arg(wrap.value_or(false))
        .arg(border.value_or(false))
        .arg(background ? background->name() : QString()) +
           (underline.value_or(false) ? QStringLiteral("|u") : QString());
}

// ---------------------------------------------------------------- worksheet

QString TWorksheetWriter::name() const
{
    QString n = m_name;
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    n.replace(bad, QStringLiteral("_"));
    n = n.left(31).trimmed();
    // An apostrophe at either end causes every apostrophe in the name to be replaced, not only the
    // outer ones.
    if (n.startsWith(QLatin1Char('\'')) || n.endsWith(QLatin1Char('\'')))
        n.replace(QLatin1Char('\''), QLatin1Char('_'));
    // A name that ends up empty takes the default "Feuil1".
    return n.isEmpty() ? QStringLiteral("Feuil1") : n;
}

void TWorksheetWriter::write(int row, int column, const QVariant &value)
{
    // The bounds are the largest sheet Excel allows: 1048576 rows and 16384 columns.
    if (row < 1 || column < 1 || row > 1048576 || column > 16384)
        throw writeError(QStringLiteral("cellule hors de la feuille (ligne %1, colonne %2).").arg(row).arg(column));
    // Writing an invalid or null variant erases the cell, so it clears a value written earlier.
    if (!value.isValid() || value.isNull())
        m_cells.remove(key(row, column));
    else
        m_cells.insert(key(row, column), value);
}

void TWorksheetWriter::setStyle(const TCellRange &range, const TCellStyle &style)
{
    // Ranges are appended and never replaced. Their order decides which one wins in styleAt.
    m_styles.append({range, style});
}

// Text format makes write store numbers in this range as strings and gives the cells the "@"
// number format.
void TWorksheetWriter::setTextFormat(const TCellRange &range)
{
    TCellStyle s;
    s.textFormat = true;
    setStyle(range, s);
}

void TWorksheetWriter::setTextFormat(const QString &range)
{
    setTextFormat(TCellRange::parse(range));
}

// Sets all three fields, so a bold of false here clears the bold of ranges added earlier.
void TWorksheetWriter::setFont(const QString &range, const QString &fontName, double size, bool bold)
{
    TCellStyle s;
    s.fontName = fontName;
    s.fontSize = size;
    s.bold = bold;
    setStyle(range, s);
}

void TWorksheetWriter::setBold(const QString &range, bool on)
{
    TCellStyle s;
    s.bold = on;
    setStyle(range, s);
}

void TWorksheetWriter::setAlignment(const QString &range, Qt::Alignment alignment)
{
    TCellStyle s;
    s.alignment = alignment;
    setStyle(range, s);
}

void TWorksheetWriter::setBorders(const QString &range)
{
    TCellStyle s;
    s.border = true;
    setStyle(range, s);
}

void TWorksheetWriter::merge(const QString &range)
{
    m_merges.append(TCellRange::parse(range));
}

void TWorksheetWriter::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    // The map is keyed by first column. A second call with the same first column replaces the
    // earlier width; spans with different first columns may overlap.
    m_columnWidths.insert(firstColumn, {lastColumn, width});
}

void TWorksheetWriter::setRowHeight(int row, double points)
{
    m_rowHeights.insert(row, points);
}

void TWorksheetWriter::setMarginsInches(double left, double right, double top, double bottom)
{
    m_margins = std::array<double, 4>{left, right, top, bottom};
}

void TWorksheetWriter::insertPicture(int row, int column, const QByteArray &bytes, QSize sizePx, QPoint offsetPx)
{
    m_pictures.append({row, column, bytes, sizePx, offsetPx});
}

// Encodes the image as PNG and stores the bytes. If encoding fails the bytes stay empty, and write
// later refuses them as unreadable.
void TWorksheetWriter::insertPicture(int row, int column, const QImage &image, QSize sizePx, QPoint offsetPx)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    insertPicture(row, column, bytes, sizePx, offsetPx);
}

// Scans every stored cell; the row is in the upper 32 bits of the key. Returns 0 for an empty
// sheet.
int TWorksheetWriter::lastRow() const
{
    int r = 0;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        r = std::max(r, int(it.key() >> 32));
    return r;
}

int TWorksheetWriter::lastColumn() const
{
    int c = 0;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        c = std::max(c, int(it.key() & 0xffffffffu));
    return c;
}

// Starts from an all-unset style and layers every range that contains the cell, in the order they
// were added. For example, bold on A1:C3 followed by bold off on B2 leaves B2 not bold.
TCellStyle TWorksheetWriter::styleAt(int row, int column) const
{
    TCellStyle s;
    for (const auto &rs : m_styles)
        if (rs.first.contains(row, column))
            s.mergeFrom(rs.second);
    return s;
}

// ---------------------------------------------------------------- workbook

TWorkbookWriter::TWorkbookWriter()
{
    // A new workbook already holds one sheet named "Feuil1"; addSheet adds further sheets after
    // it.
    m_sheets.append(TWorksheetWriter(QStringLiteral("Feuil1")));
}

TWorksheetWriter &TWorkbookWriter::addSheet(const QString &name)
{
    m_sheets.append(TWorksheetWriter(name));
    return m_sheets.last();
}

namespace {

// Caches one library format per distinct style key, so cells with equal styles share a single
// format.
class Formats {
public:
    explicit Formats(lxw_workbook *wb) : m_wb(wb) {}
    lxw_format *get(const TCellStyle &s)
    {
        const QString k = s.key();
        // A cell with the default style gets no format; the library then uses its own default.
        if (k == TCellStyle().key())
            return nullptr;
        if (auto it = m_cache.find(k); it != m_cache.end())
            return it.value();
        lxw_format *f = workbook_add_format(m_wb);
        if (s.fontName) {
            // The UTF-8 copy is kept in m_names, because the library stores only the pointer.
            m_names.append(s.fontName->toUtf8());
            format_set_font_name(f, m_names.last().constData());
        }
        if (s.fontSize)
            format_set_font_size(f, *s.fontSize);
        if (s.bold.value_or(false))
            format_set_bold(f);
        if (s.italic.value_or(false))
            format_set_italic(f);
        if (s.underline.value_or(false))
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        // Text format takes priority over any number format.
        if (s.textFormat.value_or(false))
            format_set_num_format(f, "@");
        else if (s.numberFormat) {
            m_names.append(s.numberFormat->toUtf8());
            format_set_num_format(f, m_names.last().constData());
        }
        if (s.alignment) {
            const Qt::Alignment a = *s.alignment;
            // For horizontal alignment, centre wins over right and right wins over left.
            // AlignRight|AlignHCenter therefore centres.
            if (a & Qt::AlignHCenter)
                format_set_align(f, LXW_ALIGN_CENTER);
            else if (a & Qt::AlignRight)
                format_set_align(f, LXW_ALIGN_RIGHT);
            else if (a & Qt::AlignLeft)
                format_set_align(f, LXW_ALIGN_LEFT);
            if (a & Qt::AlignVCenter)
                format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            else if (a & Qt::AlignTop)
                format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
            else if (a & Qt::AlignBottom)
                format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
        }
        if (s.wrap.value_or(false))
            format_set_text_wrap(f);
        if (s.border.value_or(false))
            format_set_border(f, LXW_BORDER_THIN);
        if (s.background) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            // Drops the alpha byte, because the library takes colours as 0xRRGGBB.
            format_set_bg_color(f, lxw_color_t(s.background->rgb() & 0xffffff));
        }
        m_cache.insert(k, f);
        return f;
    }

private:
    lxw_workbook *m_wb;
    QHash<QString, lxw_format *> m_cache;
    QList<QByteArray> m_names; // libxlsxwriter keeps pointers until close
};

// Turns any library error code into a write error made of the step name and the library's message.
void check(lxw_error e, const QString &what)
{
    if (e != LXW_NO_ERROR)
        throw writeError(what + QStringLiteral(" : ") + QString::fromUtf8(lxw_strerror(e)));
}

// Cells of a styled block beyond this many are not pre-formatted one by one.
constexpr qint64 MaxBlankCells = 250000;

// Writes one sheet in three passes: blank cells carrying a format, then values, then merges. Cells
// inside a merged range are skipped in the first two passes, because worksheet_merge_range writes
// the whole area. Every string passed to the library goes into keep.
void writeSheet(lxw_workbook *wb, Formats &formats, const TWorksheetWriter &src, QList<QByteArray> &keep,
                const QMap<quint64, QVariant> &cells, const QList<std::pair<TCellRange, TCellStyle>> &styles,
                const QList<TCellRange> &merges, const std::function<TCellStyle(int, int)> &styleAt)
{
    keep.append(src.name().toUtf8());
    lxw_worksheet *ws = workbook_add_worksheet(wb, keep.last().constData());
    if (!ws)
        throw writeError(QStringLiteral("nom de feuille refusé : ") + src.name());

    const auto isMerged = [&merges](int r, int c) {
        for (const TCellRange &m : merges)
            if (m.contains(r, c))
                return true;
        return false;
    };
    // Writes a number only when the value is numeric and the cell is not text-formatted; anything
    // else goes through asText as a string.
    const auto writeValue = [&](int r, int c, const QVariant &v, lxw_format *f, bool text) {
        if (!text && isNumber(v)) {
            check(worksheet_write_number(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), v.toDouble(), f), QStringLiteral("écriture"));
        } else {
            keep.append(asText(v).toUtf8());
            check(worksheet_write_string(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), keep.last().constData(), f),
                  QStringLiteral("écriture"));
        }
    };

    // Styled blocks first (blank cells keep the format for later typing).
    QSet<quint64> done;
    for (const auto &rs : styles) {
        const TCellRange &r = rs.first;
        // A block with more cells than MaxBlankCells gets no blank cells. Its filled cells still
        // pick up the style in the value pass.
        if (r.cellCount() > MaxBlankCells)
            continue;
        for (int row = r.firstRow; row <= r.lastRow; ++row)
            for (int col = r.firstColumn; col <= r.lastColumn; ++col) {
                const quint64 k = (quint64(row) << 32) | quint64(col);
                // Cells holding a value are written in the next pass. done stops overlapping
                // ranges from writing the same blank twice.
                if (cells.contains(k) || done.contains(k) || isMerged(row, col))
                    continue;
                done.insert(k);
                // No blank is written when the layered style is the default one.
                if (lxw_format *f = formats.get(styleAt(row, col)))
                    check(worksheet_write_blank(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), f), QStringLiteral("mise en forme"));
            }
    }
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const int row = int(it.key() >> 32), col = int(it.key() & 0xffffffffu);
        if (isMerged(row, col))
            continue;
        const TCellStyle s = styleAt(row, col);
        writeValue(row, col, it.value(), formats.get(s), s.textFormat.value_or(false));
    }
    for (const TCellRange &m : merges) {
        // The value of a merge is the one stored at its top-left cell. A missing value yields an
        // empty string.
        const QVariant v = cells.value((quint64(m.firstRow) << 32) | quint64(m.firstColumn));
        const TCellStyle s = styleAt(m.firstRow, m.firstColumn);
        keep.append(v.isValid() && !v.isNull() ? asText(v).toUtf8() : QByteArray());
        check(worksheet_merge_range(ws, lxw_row_t(m.firstRow - 1), lxw_col_t(m.firstColumn - 1), lxw_row_t(m.lastRow - 1),
                                    lxw_col_t(m.lastColumn - 1), keep.last().constData(), formats.get(s)),
              QStringLiteral("fusion de cellules"));
        // A numeric top-left value is written again as a number over the merged area's first cell,
        // so it does not stay as text.
        if (v.isValid() && !v.isNull() && isNumber(v) && !s.textFormat.value_or(false))
            writeValue(m.firstRow, m.firstColumn, v, formats.get(s), false);
    }
}

} // namespace

// Only a trailing ".xls" is changed, case-insensitively. "a.xls" becomes "a.xlsx", and "A.XLS"
// becomes "A.XLSx".
QString TWorkbookWriter::savedPath(const QString &path)
{
    // The content is always Office Open XML: under ".xls" spreadsheet programs
    // refuse it or warn, so it takes the ".xlsx" name.
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return path + QLatin1Char('x');
    return path;
}

QString TWorkbookWriter::save(const QString &requested) const
{
    const QString path = savedPath(requested);
    write(path);
    // The notice appears only when the name was changed.
    if (path != requested)
        notices::tell(notices::Kind::Information,
                      QStringLiteral("Le classeur est au format Excel 2007 et suivants : il a été enregistré "
                                     "sous le nom\r\n")
                          + QDir::toNativeSeparators(path));
    return path;
}

void TWorkbookWriter::write(const QString &path) const
{
    const QFileInfo fi(path);
    if (!QDir().mkpath(fi.absolutePath()))
        throw writeError(QStringLiteral("impossible de créer le dossier ") + QDir::toNativeSeparators(fi.absolutePath()));
    // Written beside the target then renamed: no half-written workbook.
    const QString tmp = fi.absolutePath() + QStringLiteral("/.~") + fi.fileName() + QStringLiteral(".part");
    // Removes a part file left over from an earlier attempt before the library creates its own.
    QFile::remove(tmp);
    const QByteArray tmpName = QFile::encodeName(tmp);
    // The library writes every number of the XML with printf.
    const platform::TCNumericScope cNumbers;
    // Stops here rather than let printf write numbers with a comma into the XML.
    if (std::strcmp(std::localeconv()->decimal_point, ".") != 0)
        throw writeError(QStringLiteral("format des nombres du système inutilisable."));
    lxw_workbook_options options{};
    // With constant_memory off, the library keeps every cell until close. This matters because
    // cells are written out of row order: blanks first, then values, then merges.
    options.constant_memory = LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(tmpName.constData(), &options);
    if (!wb)
        throw writeError(QStringLiteral("impossible de créer le classeur ") + QDir::toNativeSeparators(path));
    // keep must outlive workbook_close, which reads the stored pointers. That is why it is
    // declared outside the try.
    QList<QByteArray> keep;
    try {
        Formats formats(wb);
        QSet<QString> names;
        for (const TWorksheetWriter &s : m_sheets) {
            // Names are compared after sanitising and in lower case. "A:B" and "a/b" therefore
            // collide.
            if (names.contains(s.name().toLower()))
                throw writeError(QStringLiteral("deux feuilles portent le nom ") + s.name());
            names.insert(s.name().toLower());
            writeSheet(wb, formats, s, keep, s.m_cells, s.m_styles, s.m_merges,
                       [&s](int r, int c) { return s.styleAt(r, c); });
        }
        // Page set-up, sizes and pictures, sheet by sheet.
        for (const TWorksheetWriter &s : m_sheets) {
            const QByteArray n = s.name().toUtf8();
            // The second pass looks up each sheet by the same sanitised name that writeSheet gave
            // it.
            lxw_worksheet *ws = workbook_get_worksheet_by_name(wb, n.constData());
            if (!ws)
                throw writeError(QStringLiteral("feuille introuvable : ") + s.name());
            // Stored columns and rows are 1-based; the library counts from 0.
            for (auto it = s.m_columnWidths.cbegin(); it != s.m_columnWidths.cend(); ++it)
                check(worksheet_set_column(ws, lxw_col_t(it.key() - 1), lxw_col_t(it.value().first - 1), it.value().second, nullptr),
                      QStringLiteral("largeur de colonne"));
            for (auto it = s.m_rowHeights.cbegin(); it != s.m_rowHeights.cend(); ++it)
                check(worksheet_set_row(ws, lxw_row_t(it.key() - 1), it.value(), nullptr), QStringLiteral("hauteur de ligne"));
            if (s.m_landscape)
                worksheet_set_landscape(ws);
            if (s.m_paper)
                worksheet_set_paper(ws, uint8_t(s.m_paper));
            if (s.m_margins)
                worksheet_set_margins(ws, (*s.m_margins)[0], (*s.m_margins)[1], (*s.m_margins)[2], (*s.m_margins)[3]);
            if (s.m_headerFooterMargins) {
                // The library's own setters take only margins above 0.
                ws->margin_header = std::max(0.0, (*s.m_headerFooterMargins)[0]);
                ws->margin_footer = std::max(0.0, (*s.m_headerFooterMargins)[1]);
            }
            // A negative m_fitWide leaves page fitting off. A negative height is passed as 0,
            // which the library reads as no limit on pages down.
            if (s.m_fitWide >= 0)
                worksheet_fit_to_pages(ws, uint16_t(s.m_fitWide), uint16_t(std::max(0, s.m_fitTall)));
            if (s.m_centerH)
                worksheet_center_horizontally(ws);
            if (s.m_repeatFirst > 0)
                check(worksheet_repeat_rows(ws, lxw_row_t(s.m_repeatFirst - 1), lxw_row_t(std::max(s.m_repeatFirst, s.m_repeatLast) - 1)),
                      QStringLiteral("lignes à répéter"));
            if (!s.m_header.isEmpty()) {
                keep.append(s.m_header.toUtf8());
                worksheet_set_header(ws, keep.last().constData());
            }
            if (!s.m_footer.isEmpty()) {
                keep.append(s.m_footer.toUtf8());
                worksheet_set_footer(ws, keep.last().constData());
            }
            for (const auto &p : s.m_pictures) {
                // The picture is decoded to learn its pixel size, which the scale factors need.
                const QImage img = QImage::fromData(p.bytes);
                if (img.isNull())
                    throw writeError(QStringLiteral("image illisible."));
                lxw_image_options o{};
                o.x_offset = p.offset.x();
                o.y_offset = p.offset.y();
                // A picture 200 px wide asked at 100 px gets x_scale 0.5. An invalid size keeps
                // the natural size.
                o.x_scale = p.size.isValid() && img.width() > 0 ? double(p.size.width()) / img.width() : 1.0;
                o.y_scale = p.size.isValid() && img.height() > 0 ? double(p.size.height()) / img.height() : 1.0;
                // libxlsxwriter reads PNG, JPEG, BMP and GIF; anything else goes as PNG.
                QByteArray bytes = p.bytes;
                const QByteArray head = bytes.left(4);
                // The check reads the signature bytes. A format that has none of these signatures
                // is re-encoded to PNG from the decoded image.
                if (!head.startsWith("\x89PNG") && !head.startsWith("\xFF\xD8") && !head.startsWith("BM") &&
                    !head.startsWith("GIF")) {
                    bytes.clear();
                    QBuffer buf(&bytes);
                    buf.open(QIODevice::WriteOnly);
                    img.save(&buf, "PNG");
                }
                keep.append(bytes);
                check(worksheet_insert_image_buffer_opt(ws, lxw_row_t(p.row - 1), lxw_col_t(p.column - 1),
                                                        reinterpret_cast<const unsigned char *>(keep.last().constData()),
                                                        size_t(keep.last().size()), &o),
                      QStringLiteral("image"));
            }
        }
    } catch (...) {
        // Closes the workbook so the library frees its memory, then deletes the partial file and
        // rethrows the error.
        workbook_close(wb);
        QFile::remove(tmp);
        throw;
    }
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        QFile::remove(tmp);
        throw writeError(QString::fromUtf8(lxw_strerror(e)));
    }
    // rename() replaces the old file in one step: a failure keeps it whole.
    if (std::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        // If the rename fails, the part file is removed and the existing target is left untouched.
        QFile::remove(tmp);
        throw writeError(QStringLiteral("impossible d'enregistrer le fichier ") + QDir::toNativeSeparators(path));
    }
}

QString TWorkbookWriter::show(const QString &baseName) const
{
    // Characters outside A–Z, a–z, 0–9, "_" and "-" become "_" in the file name. QTemporaryFile
    // then replaces XXXXXX with a unique suffix.
    QString base = baseName;
    static const QRegularExpression bad(QStringLiteral("[^A-Za-z0-9_-]"));
    base.replace(bad, QStringLiteral("_"));
    QTemporaryFile f(QDir::tempPath() + QLatin1Char('/') + base + QStringLiteral("_XXXXXX.xlsx"));
    // The temporary file must stay on disk for the spreadsheet program. It is closed before write
    // renames the finished workbook over it.
    f.setAutoRemove(false);
    if (!f.open())
        throw writeError(QStringLiteral("impossible de créer un fichier temporaire."));
    const QString path = f.fileName();
    f.close();
    write(path);
    // Uses the opener that was set, if any, and otherwise the desktop's default handler for the
    // file.
    const bool ok = opener() ? opener()(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!ok)
        throw writeError(QStringLiteral("aucun tableur ne peut ouvrir le fichier ") + QDir::toNativeSeparators(path));
    return path;
}

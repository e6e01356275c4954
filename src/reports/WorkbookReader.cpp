/*
 * Reads .xlsx and .xls workbooks into in-memory sheets of cell texts. TWorkbookReader::open looks
 * at the first eight bytes and builds either an XlsxReader (zip parts read with minizip and parsed
 * with QXmlStreamReader) or an XlsReader (freexl). Each constructor reads every sheet completely
 * and closes the file before returning. Both readers turn each cell into display text and store it
 * through Sheet::set, while countRow and countCell throw TAppException past MaxRows and MaxCells.
 * Afterwards the accessors take 1-based sheet, row and column numbers.
 */
#include "reports/WorkbookReader.h"

#include "core/AppException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <cmath>
#include <freexl.h>
#include <minizip/unzip.h>
#include <QRegularExpression>

namespace {

QString unreadable(const QString &path, const QString &why = {})
{
    QString m = QStringLiteral("Le fichier \"") + QDir::toNativeSeparators(path) +
                QStringLiteral("\" n'est pas un classeur Excel lisible.");
    // The optional reason goes on a second line, after CRLF.
    if (!why.isEmpty())
        m += QStringLiteral("\r\n") + why;
    return m;
}

QString tooLarge(const QString &path, const QString &why)
{
    return QStringLiteral("Le fichier \"") + QDir::toNativeSeparators(path) +
           QStringLiteral("\" est trop volumineux pour être lu.\r\n") + why;
}

QString numberText(double v)
{
    // Whole finite values under 1e15 print as integers (3.0 gives "3"). Anything else gets ten
    // decimals, then trailing zeros and a bare point are trimmed: 2.5 gives "2.5000000000", then
    // "2.5".
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'f', 10);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// ---------------------------------------------------------------- .xlsx

class XlsxReader : public TWorkbookReader {
public:
    explicit XlsxReader(const QString &path)
    {
        // The archive is open only while load() runs. It is closed on both the success and the
        // exception path, so m_zip is not usable once the constructor returns.
        m_path = path;
        m_zip = unzOpen64(QFile::encodeName(path).constData());
        if (!m_zip)
            throw TAppException(unreadable(path));
        try {
            load();
        } catch (...) {
            unzClose(m_zip);
            throw;
        }
        unzClose(m_zip);
    }

private:
    QByteArray entry(const QString &name, bool required)
    {
        QString n = name;
        // Relationship targets may start with a slash, which the archive's entry names do not
        // have.
        if (n.startsWith(QLatin1Char('/')))
            n.remove(0, 1);
        // The lookup is case-insensitive. A missing part throws only when required; otherwise it
        // gives an empty array, which callers treat as absent.
        if (unzLocateFile(m_zip, n.toUtf8().constData(), 2 /* case-insensitive */) != UNZ_OK) {
            if (required)
                throw TAppException(unreadable(m_path, QStringLiteral("Partie manquante : ") + n));
            return {};
        }
        // Built before reading so both size checks share it; MaxPartBytes divided by 1 MiB gives
        // the megabytes shown.
        const QString trop = tooLarge(m_path, QStringLiteral("La partie ") + n + QStringLiteral(" dépasse ") +
                                                  QString::number(MaxPartBytes / (1024 * 1024)) +
                                                  QStringLiteral(" Mo une fois décompressée."));
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw TAppException(unreadable(m_path));
        // The declared size is checked first, so a large part is refused before anything is
        // inflated.
        if (info.uncompressed_size > quint64(MaxPartBytes))
            throw TAppException(trop);
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw TAppException(unreadable(m_path));
        QByteArray out;
        char buf[65536];
        int got = 0;
        // The declared size may lie: the bytes inflated are counted too.
        while ((got = unzReadCurrentFile(m_zip, buf, sizeof buf)) > 0) {
            // The limit is checked before appending, so out never grows past MaxPartBytes.
            if (out.size() + got > MaxPartBytes) {
                unzCloseCurrentFile(m_zip);
                throw TAppException(trop);
            }
            out.append(buf, got);
        }
        const int closed = unzCloseCurrentFile(m_zip);
        // A negative got is a read error. A failed close also reports a CRC mismatch once the
        // whole entry has been read.
        if (got < 0 || closed != UNZ_OK)
            throw TAppException(unreadable(m_path, QStringLiteral("Partie endommagée : ") + n));
        return out;
    }

    static void check(const QXmlStreamReader &xml, const QString &path, const QString &part)
    {
        if (xml.hasError())
            throw TAppException(unreadable(path, QStringLiteral("Partie endommagée : ") + part));
    }

    // Text of an <si> or <is> element: its <t> plus the <t> of its runs,
    // without phonetic runs.
    static QString richText(QXmlStreamReader &xml)
    {
        // The reader stands on the start tag of <si> or <is>, and its name ends the loop at the
        // matching end tag. depthRph counts open rPh elements, so <t> inside them is skipped;
        // readElementText consumes each <t> up to its end tag.
        const QString end = xml.name().toString();
        QString text;
        int depthRph = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("rPh"))
                    ++depthRph;
                else if (xml.name() == QLatin1String("t") && depthRph == 0)
                    text += xml.readElementText();
            } else if (xml.isEndElement()) {
                if (xml.name() == QLatin1String("rPh"))
                    --depthRph;
                else if (xml.name() == end)
                    break;
            }
        }
        return text;
    }

    static bool isDateFormatCode(QString code)
    {
        // Quoted texts and bracketed parts (colours, locales) do not count.
        static const QRegularExpression noise(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.|_.|\\*."));
        // Backslash-escaped characters and the two-character _x and *x padding pairs are removed
        // as well. "[Red]0.00" becomes "0.00" and is not a date, while "dd/mm/yyyy" is.
        code.remove(noise);
        code = code.toLower();
        if (code == QLatin1String("general"))
            return false;
        // After the removal, any d, m, y, h or s marks a date or time format.
        for (QChar c : code)
            if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y') || c == QLatin1Char('h') ||
                c == QLatin1Char('s'))
                return true;
        return false;
    }

    // Width of a format made of zeros only ("00000"), else 0.
    static int zeroPadWidth(const QString &code)
    {
        // Codes over 30 characters are refused. A single "0" returns 1, which readSheet ignores
        // because it pads only for widths above 1.
        if (code.isEmpty() || code.size() > 30)
            return 0;
        for (QChar c : code)
            if (c != QLatin1Char('0'))
                return 0;
        return int(code.size());
    }

    static bool isBuiltinDate(int id)
    {
        // Format ids in these ranges count as dates, unless a custom numFmt with the same id
        // overrides them in loadStyles.
        return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
    }

    void load()
    {
        // Sheets in workbook order, with their relationship ids.
        const QByteArray wb = entry(QStringLiteral("xl/workbook.xml"), true);
        QList<std::pair<QString, QString>> sheets; // name, r:id
        {
            QXmlStreamReader xml(wb);
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                    QString rid;
                    // The relationship id is matched by its local name "id", whatever namespace
                    // prefix it uses.
                    for (const QXmlStreamAttribute &a : xml.attributes())
                        if (a.name() == QLatin1String("id"))
                            rid = a.value().toString();
                    sheets.append({xml.attributes().value(QStringLiteral("name")).toString(), rid});
                }
            }
            check(xml, m_path, QStringLiteral("xl/workbook.xml"));
        }
        QHash<QString, QString> targets;
        {
            // Maps each relationship id to its target part, which gives the sheets' part paths.
            QXmlStreamReader xml(entry(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                    targets.insert(xml.attributes().value(QStringLiteral("Id")).toString(),
                                   xml.attributes().value(QStringLiteral("Target")).toString());
            }
            check(xml, m_path, QStringLiteral("xl/_rels/workbook.xml.rels"));
        }
        {
            const QByteArray sst = entry(QStringLiteral("xl/sharedStrings.xml"), false);
            QXmlStreamReader xml(sst);
            // sharedStrings.xml is optional. An empty array skips the loop, and check() then finds
            // no error.
            while (!sst.isEmpty() && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                    m_shared.append(richText(xml));
            }
            check(xml, m_path, QStringLiteral("xl/sharedStrings.xml"));
        }
        // Shared strings and styles must be loaded before any sheet, because readSheet resolves s
        // indexes and style numbers through them.
        loadStyles();
        for (const auto &s : sheets) {
            QString target = targets.value(s.second);
            if (target.isEmpty())
                throw TAppException(unreadable(m_path, QStringLiteral("Feuille introuvable : ") + s.first));
            // Targets are relative to xl/ unless absolute. "worksheets/sheet1.xml" becomes
            // "xl/worksheets/sheet1.xml", and a leading slash is simply dropped.
            if (target.startsWith(QLatin1Char('/')))
                target.remove(0, 1);
            else if (!target.startsWith(QLatin1String("xl/")))
                target.prepend(QStringLiteral("xl/"));
            Sheet sheet;
            sheet.name = s.first;
            readSheet(entry(target, true), target, sheet);
            m_sheets.append(sheet);
        }
    }

    // Builds two lists indexed by style number, that is, by each xf's position inside cellXfs:
    // whether the style is a date, and its zero-pad width. numFmt elements must come before
    // cellXfs, as in the schema's element order, so custom codes are known when the xfs are read.
    // inXfs keeps the xf elements of other lists out.
    void loadStyles()
    {
        const QByteArray styles = entry(QStringLiteral("xl/styles.xml"), false);
        if (styles.isEmpty())
            return;
        QHash<int, bool> customDate;
        QHash<int, int> customPad;
        QXmlStreamReader xml(styles);
        bool inXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("numFmt")) {
                    const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
                    const QString code = xml.attributes().value(QStringLiteral("formatCode")).toString();
                    customDate.insert(id, isDateFormatCode(code));
                    customPad.insert(id, zeroPadWidth(code));
                }
                else if (xml.name() == QLatin1String("cellXfs"))
                    inXfs = true;
                else if (inXfs && xml.name() == QLatin1String("xf")) {
                    const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
                    // A custom numFmt with the same id takes precedence over the built-in date
                    // ranges.
                    m_dateStyle.append(customDate.contains(id) ? customDate.value(id) : isBuiltinDate(id));
                    m_zeroPad.append(customPad.value(id, 0));
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inXfs = false;
            }
        }
        check(xml, m_path, QStringLiteral("xl/styles.xml"));
    }

    // Rows and cells without an r attribute continue from the previous position: a row goes one
    // below the last, a cell one right of the last in its row.
    void readSheet(const QByteArray &data, const QString &part, Sheet &sheet)
    {
        QXmlStreamReader xml(data);
        int nextRow = 0;
        int nextCol = 0;
        int rowsRead = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("row")) {
                // countRow gets the number of row elements read so far, not the row number.
                countRow(++rowsRead);
                const QString r = xml.attributes().value(QStringLiteral("r")).toString();
                // A missing r means the next row. A non-numeric r gives 0, and cells without their
                // own reference then land on row 0, which Sheet::set drops.
                nextRow = r.isEmpty() ? nextRow + 1 : r.toInt();
                nextCol = 0;
            } else if (xml.name() == QLatin1String("c")) {
                // By default a cell sits one column right of the previous one. An explicit
                // reference such as "C5" sets both row and column.
                int row = nextRow, col = nextCol + 1;
                const QString ref = xml.attributes().value(QStringLiteral("r")).toString();
                if (!ref.isEmpty() && !parseCellReference(ref, row, col))
                    throw TAppException(unreadable(m_path, QStringLiteral("Référence de cellule invalide : ") + ref));
                nextCol = col;
                const QString type = xml.attributes().value(QStringLiteral("t")).toString();
                const int style = xml.attributes().value(QStringLiteral("s")).toInt();
                QString value;
                QString inlineText;
                bool hasInline = false;
                // Reads up to this cell's end tag, keeping <v> and the text of <is>. A formula's
                // <f> is passed over, so its cached value is what gets read.
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement()) {
                        if (xml.name() == QLatin1String("v"))
                            value = xml.readElementText();
                        else if (xml.name() == QLatin1String("is")) {
                            inlineText = richText(xml);
                            hasInline = true;
                        }
                    } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                        break;
                    }
                }
                QString text;
                // For type "s", v is an index into the shared strings and must lie inside them;
                // otherwise the workbook is reported unreadable.
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int i = value.toInt(&ok);
                    if (!ok || i < 0 || i >= m_shared.size())
                        throw TAppException(unreadable(m_path, QStringLiteral("Chaîne partagée introuvable.")));
                    text = m_shared.at(i);
                } else if (type == QLatin1String("inlineStr")) {
                    text = hasInline ? inlineText : value;
                } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                    text = value;
                } else if (type == QLatin1String("b")) {
                    // For a boolean, "1" gives "1" and anything else "0".
                    text = value.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
                } else if (!value.isEmpty()) {
                    // Untyped and numeric cells: a value that does not parse is kept as it is.
                    // Otherwise the style decides between date, zero-padded and plain number text.
                    bool ok = false;
                    const double d = value.toDouble(&ok);
                    if (!ok)
                        text = value;
                    else if (style >= 0 && style < m_dateStyle.size() && m_dateStyle.at(style))
                        text = excelSerialToText(d);
                    else if (style >= 0 && style < m_zeroPad.size() && m_zeroPad.at(style) > 1 && d >= 0 &&
                             d < 1e15 && d == std::floor(d))
                        // Shown with its leading zeros ("00123"): read as shown.
                        text = QString::number(qint64(d)).rightJustified(m_zeroPad.at(style), QLatin1Char('0'));
                    else
                        text = numberText(d);
                }
                // Only non-empty texts are counted, and Sheet::set stores only those, so blank
                // cells count toward neither limit.
                if (!text.isEmpty())
                    countCell();
                sheet.set(row, col, text);
            }
        }
        check(xml, m_path, part);
    }

    // m_zip is valid only during the constructor. m_dateStyle and m_zeroPad share the cellXfs
    // index.
    unzFile m_zip = nullptr;
    QStringList m_shared;
    QList<bool> m_dateStyle;
    QList<int> m_zeroPad;
};

// ---------------------------------------------------------------- .xls

class XlsReader : public TWorkbookReader {
public:
    explicit XlsReader(const QString &path)
    {
        m_path = path;
        const void *h = nullptr;
        // freexl may set the handle even when opening fails, so the handle is closed in that case
        // too.
        if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK || !h) {
            if (h)
                freexl_close(h);
            throw TAppException(unreadable(path));
        }
        try {
            unsigned int count = 0;
            if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
                throw TAppException(unreadable(path));
            // Each sheet is selected in turn and read cell by cell, with sheet numbers in the
            // unsigned short that freexl takes.
            for (unsigned short s = 0; s < count; ++s) {
                Sheet sheet;
                const char *name = nullptr;
                if (freexl_get_worksheet_name(h, s, &name) == FREEXL_OK && name)
                    sheet.name = QString::fromUtf8(name);
                unsigned int rows = 0;
                unsigned short cols = 0;
                if (freexl_select_active_worksheet(h, s) != FREEXL_OK ||
                    freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
                    throw TAppException(unreadable(path));
                // The sheet's row count is checked once, up front, so an oversized sheet is
                // refused before any cell is read.
                if (rows > unsigned(MaxRows))
                    countRow(int(rows));
                // freexl counts rows and columns from 0; they are shifted to 1-based for
                // Sheet::set. Cells that fail to read are skipped rather than ending the import.
                for (unsigned int r = 0; r < rows; ++r)
                    for (unsigned short c = 0; c < cols; ++c) {
                        FreeXL_CellValue v;
                        if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                            continue;
                        const QString text = cellText(v);
                        if (!text.isEmpty())
                            countCell();
                        sheet.set(int(r) + 1, int(c) + 1, text);
                    }
                m_sheets.append(sheet);
            }
        } catch (...) {
            freexl_close(h);
            throw;
        }
        freexl_close(h);
    }

private:
    static QString cellText(const FreeXL_CellValue &v)
    {
        // Dates and datetimes arrive as text and are rewritten as dd/MM/yyyy; text that does not
        // parse is returned unchanged. A datetime at midnight drops its time, and times keep their
        // first five characters. Other types give an empty text, which Sheet::set ignores.
        switch (v.type) {
        case FREEXL_CELL_INT:
            return QString::number(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return QString::fromUtf8(v.value.text_value);
        case FREEXL_CELL_DATE: {
            const QDate d = QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd"));
            return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString::fromLatin1(v.value.text_value);
        }
        case FREEXL_CELL_DATETIME: {
            const QDateTime d =
                QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            if (!d.isValid())
                return QString::fromLatin1(v.value.text_value);
            return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                           : d.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
        }
        case FREEXL_CELL_TIME:
            return QString::fromLatin1(v.value.text_value).left(5);
        default:
            return {};
        }
    }
};

} // namespace

// ---------------------------------------------------------------- common

void TWorkbookReader::countRow(int rowsOfSheet) const
{
    // Takes a row count, not an index, and throws once it passes MaxRows.
    if (rowsOfSheet > MaxRows)
        throw TAppException(tooLarge(m_path, QStringLiteral("Une feuille ne peut pas avoir plus de ") +
                                                 QString::number(MaxRows) + QStringLiteral(" lignes.")));
}

void TWorkbookReader::countCell()
{
    // m_cells is incremented before the comparison, so the cell that makes it MaxCells + 1 is the
    // one refused.
    if (++m_cells > MaxCells)
        throw TAppException(tooLarge(m_path, QStringLiteral("Un classeur ne peut pas avoir plus de ") +
                                                 QString::number(MaxCells) + QStringLiteral(" cellules remplies.")));
}

void TWorkbookReader::Sheet::set(int row, int column, const QString &text)
{
    // Empty texts and positions below 1 are dropped. A repeated position overwrites the earlier
    // text.
    if (text.isEmpty() || row < 1 || column < 1)
        return;
    // The key packs the row into the upper 32 bits and the column into the lower, so row 2, column
    // 3 gives (2 << 32) | 3.
    cells.insert((quint64(row) << 32) | quint64(column), text);
    // rows and columns grow to the largest position set, so a sheet's size reflects only its
    // non-empty cells.
    rows = std::max(rows, row);
    columns = std::max(columns, column);
}

std::unique_ptr<TWorkbookReader> TWorkbookReader::open(const QString &path)
{
    QFile f(path);
    // The path must be an existing regular file that can be opened for reading.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        throw TAppException(QStringLiteral("Le fichier \"") + QDir::toNativeSeparators(path) +
                            QStringLiteral("\" est introuvable ou ne peut pas être ouvert."));
    // Only these bytes choose the reader, never the extension. A zip header picks XlsxReader, the
    // fixed eight-byte value picks XlsReader, and anything else is reported unreadable.
    const QByteArray magic = f.read(8);
    f.close();
    if (magic.startsWith("PK\x03\x04"))
        return std::make_unique<XlsxReader>(path);
    if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return std::make_unique<XlsReader>(path);
    throw TAppException(unreadable(path));
}

const TWorkbookReader::Sheet &TWorkbookReader::sheetAt(int sheet) const
{
    // Sheets are numbered from 1. A number out of range throws rather than giving an empty sheet,
    // and every accessor below relies on this check.
    if (sheet < 1 || sheet > m_sheets.size())
        throw TAppException(QStringLiteral("La feuille n° ") + QString::number(sheet) +
                            QStringLiteral(" n'existe pas dans le classeur \"") + QDir::toNativeSeparators(m_path) +
                            QStringLiteral("\"."));
    return m_sheets.at(sheet - 1);
}

QString TWorkbookReader::sheetName(int sheet) const
{
    return sheetAt(sheet).name;
}

int TWorkbookReader::rowCount(int sheet) const
{
    return sheetAt(sheet).rows;
}

int TWorkbookReader::columnCount(int sheet) const
{
    return sheetAt(sheet).columns;
}

QString TWorkbookReader::cellText(int row, int column, int sheet) const
{
    const Sheet &s = sheetAt(sheet);
    // Only a bad sheet number throws; a row or column outside the data gives an empty string.
    if (row < 1 || column < 1)
        return {};
    return s.cells.value((quint64(row) << 32) | quint64(column));
}

int workbookColumnNumber(const QString &letters)
{
    // Letters are read as a base-26 number without a zero digit: "A" gives 1, "Z" 26, "AA" 27. Any
    // non-letter, or a value above 16384, gives 0.
    int n = 0;
    for (QChar c : letters) {
        const QChar u = c.toUpper();
        if (u < QLatin1Char('A') || u > QLatin1Char('Z'))
            return 0;
        n = n * 26 + (u.unicode() - 'A' + 1);
        if (n > 16384)
            return 0;
    }
    return n;
}

QString workbookColumnLetters(int column)
{
    // The inverse of workbookColumnNumber. For 28: (27 % 26 = 1) prepends "B", then column becomes
    // 1 and prepends "A", giving "AB". Zero or negative input gives an empty string.
    QString s;
    while (column > 0) {
        const int r = (column - 1) % 26;
        s.prepend(QChar('A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

bool parseCellReference(const QString &ref, int &row, int &column)
{
    // Accepts an optional $ before the letters and before the digits, 1 to 3 letters and up to 7
    // digits, after trimming spaces. "$C$5" gives column 3 and row 5.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const auto m = re.match(ref.trimmed());
    if (!m.hasMatch())
        return false;
    column = workbookColumnNumber(m.captured(1));
    row = m.captured(2).toInt();
    // row and column are written even when the result is false.
    return column > 0 && row > 0;
}

QString excelSerialToText(double serial)
{
    double days = std::floor(serial);
    // The fraction is rounded to whole minutes. A fraction that rounds to 1440 rolls over to the
    // next day at 00:00.
    int minutes = int(std::lround((serial - days) * 24 * 60));
    if (minutes >= 24 * 60) {
        days += 1;
        minutes = 0;
    }
    // Serials from 0 up to just below 1 print as a time only, unless their minutes rolled over to
    // the next day.
    if (days < 1 && serial >= 0 && serial < 1)
        return QTime(0, 0).addSecs(minutes * 60).toString(QStringLiteral("hh:mm"));
    // 1900 system: day 60 is the fictitious 29/02/1900.
    const QDate base(1899, 12, 30);
    QDate d = base.addDays(qint64(days));
    // Serials below 60 are moved one day forward: serial 59 lands on base + 60 days, while serial
    // 61 lands on base + 61.
    if (days < 60)
        d = d.addDays(1);
    // At midnight only the date is printed; otherwise the date is followed by hh:mm.
    if (minutes == 0)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    const QDateTime dt(d, QTime(0, 0).addSecs(minutes * 60));
    return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

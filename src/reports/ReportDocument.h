#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

// One printed thing on a laid-out page, in millimetres from the page's
// top-left corner.
struct TLaidItem {
    enum Kind { Text, Image, Frame, Line };
    Kind kind = Text;
    QString band;     // band name
    QString element;  // element name
    QRectF rect;      // mm
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    int borders = 0;  // TReportElement::Border flags
    double penMm = 0.2;
    QColor background;
    QColor color = Qt::black;
    QImage image;
    QLineF line;      // mm, for lines
};

struct TLaidPage {
    QPageLayout layout;
    QList<TLaidItem> items;
};

// A laid-out document: pages ready to paint, print, preview or dump.
class TReportDocument {
public:
    int pageCount() const { return int(m_pages.size()); }
    const QList<TLaidPage> &pages() const { return m_pages; }
    QList<TLaidPage> &pages() { return m_pages; }

    // One line per printed element: "page<TAB>band<TAB>element<TAB>text"
    // (pages from 1; images print as "<image WxH>" or "<no image>", frames and
    // lines are left out; line breaks in texts become "\n").
    QStringList dumpLines() const;
    QString dump() const { return dumpLines().join(QLatin1Char('\n')); }
    // Texts of one element, page by page ("" where absent). Handy in tests.
    QStringList texts(const QString &element) const;
    // Items of an element on a page (1-based).
    QList<TLaidItem> items(int page, const QString &element) const;

    // Adds the pages of another document after these.
    void append(const TReportDocument &other);
    // Two pages of half an A4 sheet (A5 landscape) per A4 portrait sheet: the
    // first page on the upper half, the next on the lower half.
    static TReportDocument twoPerA4(const TReportDocument &halfPages);

    // Paints every page on a printer or PDF writer (which is started and
    // finished by the painter used here). Returns false when the device
    // could not be painted.
    bool paint(QPagedPaintDevice *device) const;
    // Paints on an already active painter (e.g. a print preview's printer).
    void paint(QPainter &painter, QPagedPaintDevice *device) const;
    // Writes a PDF with the fonts embedded. Throws TAppException on failure.
    void exportPdf(const QString &path, const QString &title = {}) const;

private:
    QList<TLaidPage> m_pages;
};

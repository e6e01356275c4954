/*
 * Builds the user manual as an A4 PDF at 300 dpi from every *.md chapter in a directory, joined in
 * name order. The joined text is laid out as one QTextDocument with its pictures sized to fit and
 * chapter breaks added. Its level-1 and level-2 headings, with the page each falls on, feed a
 * contents document; that document is laid out twice so its own page count can shift the numbers.
 * A title page, the contents and the body are then painted, each page after the title with a
 * footer, into a ".part" file that is renamed at the end. Returns 2 when no chapter can be read, 1
 * on a write failure or missing pictures, and 0 otherwise.
 */
#include "ManualPdf.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextStream>
#include <QUrl>

namespace manual {

namespace {

QTextStream &err()
{
    // One stderr stream shared by every message.
    static QTextStream s(stderr);
    return s;
}

struct THeading {
    int level;
    QString text;
    int page; // page of the whole PDF, 1-based
};

// Screen pixels to the page: a main window keeps most of the page width, a
// dialog about half of it, as they look on a screen.
constexpr qreal PictureScale = 0.62;

// An unreadable file and an empty one both give an empty string, and the caller treats both as a
// failure.
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Gives each picture of the document its size on the page and its pixels
// (so a missing file is reported, not left as an empty frame). Returns the
// number of missing pictures.
int placePictures(QTextDocument &doc, const QString &pictureDir, qreal maxWidth, qreal maxHeight)
{
    struct Found {
        int position, length;
        QTextImageFormat format;
    };
    // Gathered first: changing a format may split or merge fragments.
    QList<Found> found;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.isValid() && frag.charFormat().isImageFormat())
                found.append({frag.position(), frag.length(), frag.charFormat().toImageFormat()});
        }
    int missing = 0;
    for (Found &f : found) {
        const QString name = f.format.name();
        // Picture names are resolved inside pictureDir.
        const QImage image(QDir(pictureDir).filePath(name));
        if (image.isNull()) {
            err() << "missing picture: " << name << "\n";
            ++missing;
            continue;
        }
        // Registered under its own name, so the layout uses these pixels instead of looking the
        // file up itself.
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        const qreal w = image.width() * PictureScale;
        const qreal h = image.height() * PictureScale;
        // fit never exceeds 1, so pictures are only ever shrunk. A 1600×900 capture gives 992×558;
        // with a maximum width of 642.5, fit is 0.648 and the picture becomes about 642×361.
        const qreal fit = qMin(1.0, qMin(maxWidth / w, maxHeight / h));
        f.format.setWidth(w * fit);
        f.format.setHeight(h * fit);
        // The cursor selects the whole fragment, so the new size replaces the old image format on
        // it.
        QTextCursor c(&doc);
        c.setPosition(f.position);
        c.setPosition(f.position + f.length, QTextCursor::KeepAnchor);
        c.setCharFormat(f.format);
    }
    return missing;
}

} // namespace

int writeManualPdf(const QString &sourceDir, const QString &pictureDir, const QString &outputPdf,
                   const QString &version)
{
    const QFileInfoList chapters =
        QDir(sourceDir).entryInfoList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    if (chapters.isEmpty()) {
        err() << "no chapter (*.md) in " << sourceDir << "\n";
        return 2;
    }
    QString markdown;
    for (const QFileInfo &fi : chapters) {
        const QString text = readAll(fi.absoluteFilePath());
        // An empty chapter file stops the build just as an unreadable one does.
        if (text.isEmpty()) {
            err() << "cannot read " << fi.absoluteFilePath() << "\n";
            return 2;
        }
        // Blank lines keep the end of one chapter from running into the next chapter's heading.
        markdown += text + QStringLiteral("\n\n");
    }

    // The final name is not touched until the PDF is complete.
    const QString tmp = outputPdf + QStringLiteral(".part");
    QPdfWriter writer(tmp);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Zero margins: painting works in whole-sheet coordinates, and content supplies the margins.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Tuitionix - Manuel de l'utilisateur"));
    writer.setCreator(QStringLiteral("Tuitionix ") + version);

    // About 11.81 device pixels per millimetre at 300 dpi.
    const qreal mm = writer.resolution() / 25.4;
    const QSizeF page(210 * mm, 297 * mm);
    // A 170×253 mm text area: 20 mm at each side, 22 mm at the top and bottom.
    const QRectF content(20 * mm, 22 * mm, 170 * mm, 297 * mm - 44 * mm);
    // Pictures are sized in screen pixels (96 per inch); the page in device pixels.
    const qreal toScreen = 96.0 / writer.resolution();

    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(10);

    QTextDocument body;
    // Fonts are measured at the writer's resolution, so the layout matches what is painted.
    body.documentLayout()->setPaintDevice(&writer);
    body.setDefaultFont(base);
    body.setDocumentMargin(0);
    body.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    // In screen pixels: 170 mm gives 642.5 wide, and 85% of 253 mm gives about 813 high.
    const int missing =
        placePictures(body, pictureDir, content.width() * toScreen, content.height() * toScreen * 0.85);
    // Each chapter starts on a new page; paragraphs breathe a little.
    {
        QTextCursor c(&body);
        bool first = true;
        for (QTextBlock b = body.begin(); b.isValid(); b = b.next()) {
            QTextBlockFormat f = b.blockFormat();
            if (f.headingLevel() == 1) {
                // The first chapter needs no break, because drawPages already starts the body on a
                // fresh page.
                if (!first)
                    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                first = false;
                f.setBottomMargin(4 * mm);
            } else if (f.headingLevel() == 2) {
                f.setTopMargin(5 * mm);
                f.setBottomMargin(2 * mm);
            } else if (f.headingLevel() == 3) {
                f.setTopMargin(3 * mm);
            } else {
                f.setBottomMargin(1.5 * mm);
            }
            c.setPosition(b.position());
            c.setBlockFormat(f);
        }
    }
    // Set after the block formats, so pageCount includes the page breaks.
    body.setPageSize(content.size());
    const int bodyPages = body.pageCount();

    // The headings and the page each falls on (of the body alone for now).
    QList<THeading> headings;
    for (QTextBlock b = body.begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level < 1 || level > 2)
            continue;
        const QRectF r = body.documentLayout()->blockBoundingRect(b);
        // The page is the block's top divided by the content height. A top at 5000 px, with a page
        // 2988 px high, gives page 2. A heading split across two pages counts on the first.
        headings.append({level, b.text().trimmed(), int(r.top() / content.height()) + 1});
    }

    auto tocHtml = [&](int offset) {
        QString html = QStringLiteral("<h1>Table des matières</h1><table width=\"100%\" cellspacing=\"0\" "
                                      "cellpadding=\"3\">");
        for (const THeading &h : std::as_const(headings)) {
            const QString title = h.text.toHtmlEscaped();
            const QString row = h.level == 1
                                    ? QStringLiteral("<tr><td><b>%1</b></td><td align=\"right\"><b>%2</b></td></tr>")
                                    : QStringLiteral("<tr><td>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;%1</td>"
                                                     "<td align=\"right\">%2</td></tr>");
            html += row.arg(title, QString::number(h.page + offset));
        }
        return html + QStringLiteral("</table>");
    };
    QTextDocument toc;
    toc.documentLayout()->setPaintDevice(&writer);
    toc.setDefaultFont(base);
    toc.setDocumentMargin(0);
    toc.setPageSize(content.size());
    toc.setHtml(tocHtml(100)); // three-digit numbers: the same layout as the real ones
    const int tocPages = toc.pageCount();
    const int offset = 1 + tocPages; // the title page, then the contents
    // With 2 contents pages, offset is 3 and body page 1 prints as page 4.
    toc.setHtml(tocHtml(offset));
    const int total = offset + bodyPages;

    QPainter painter;
    // The writer already holds its first page, where the title page is drawn.
    if (!painter.begin(&writer)) {
        err() << "cannot write " << tmp << "\n";
        return 1;
    }
    QFont small = base;
    small.setPointSizeF(8);

    // A footer 14 mm above the bottom edge: a rule, the manual's name, and "Page n / total".
    auto frame = [&](int number) {
        painter.save();
        painter.setFont(small);
        painter.setPen(QColor(90, 90, 90));
        const qreal y = page.height() - 14 * mm;
        painter.drawLine(QPointF(content.left(), y - 2 * mm), QPointF(content.right(), y - 2 * mm));
        const QRectF band(content.left(), y, content.width(), 6 * mm);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Tuitionix - Manuel de l'utilisateur"));
        painter.drawText(band, Qt::AlignRight | Qt::AlignTop,
                         QStringLiteral("Page %1 / %2").arg(number).arg(total));
        painter.restore();
    };
    // Each page shows one content-height slice of the document.
    auto drawPages = [&](QTextDocument &doc, int pages, int firstNumber) {
        for (int i = 0; i < pages; ++i) {
            writer.newPage();
            painter.save();
            // For page i=1, the document is shifted up by one content height, so its y range
            // 2988–5976 lands in the text area, clipped to that slice.
            painter.translate(content.left(), content.top() - i * content.height());
            const QRectF clip(0, i * content.height(), content.width(), content.height());
            painter.setClipRect(clip);
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.clip = clip;
            doc.documentLayout()->draw(&painter, ctx);
            painter.restore();
            frame(firstNumber + i);
        }
    };

    // Title page: nothing of a particular school on it.
    {
        // The title page gets no footer.
        painter.fillRect(QRectF(0, 70 * mm, page.width(), 60 * mm), QColor(31, 78, 140));
        QFont big = base;
        big.setPointSizeF(34);
        big.setBold(true);
        painter.setPen(Qt::white);
        painter.setFont(big);
        painter.drawText(QRectF(0, 78 * mm, page.width(), 22 * mm), Qt::AlignCenter, QStringLiteral("Tuitionix"));
        QFont sub = base;
        sub.setPointSizeF(18);
        painter.setFont(sub);
        painter.drawText(QRectF(0, 102 * mm, page.width(), 14 * mm), Qt::AlignCenter,
                         QStringLiteral("Manuel de l'utilisateur"));
        painter.setPen(QColor(40, 40, 40));
        QFont line = base;
        line.setPointSizeF(12);
        painter.setFont(line);
        painter.drawText(QRectF(0, 150 * mm, page.width(), 10 * mm), Qt::AlignCenter,
                         QStringLiteral("Gestion de la scolarité d'un établissement secondaire"));
        painter.drawText(QRectF(0, 162 * mm, page.width(), 10 * mm), Qt::AlignCenter,
                         QStringLiteral("Élèves, frais, versements, reçus, dépenses, journaux et bilans"));
        painter.setFont(small);
        painter.drawText(QRectF(0, 260 * mm, page.width(), 8 * mm), Qt::AlignCenter,
                         QStringLiteral("Version %1 - %2").arg(version, QDate::currentDate().toString(QStringLiteral("MM/yyyy"))));
    }
    drawPages(toc, tocPages, 2);
    drawPages(body, bodyPages, offset + 1);
    painter.end();

    // Removed first, since a rename onto an existing file fails.
    QFile::remove(outputPdf);
    if (!QFile::rename(tmp, outputPdf)) {
        err() << "cannot write " << outputPdf << "\n";
        return 1;
    }
    err() << "manual: " << outputPdf << " (" << total << " pages, " << headings.size() << " headings";
    if (missing)
        err() << ", " << missing << " missing pictures";
    err() << ")\n";
    // Missing pictures still give exit code 1, even though the PDF was written.
    return missing ? 1 : 0;
}

} // namespace manual

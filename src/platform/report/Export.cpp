/*
 * Writes the pages of a Document to a file as RTF, HTML, plain text, a workbook or a multi-page
 * TIFF. RTF and HTML put each item at its own place on the paper; text and workbook take the texts
 * alone, grouped into rows by textRows; TIFF packs the pictures that renderPage draws. Each writer
 * returns an error for a document without pages. The workbook goes out row by row through
 * WorkbookWriter, while the others build the whole file in memory and hand it to save.
 */
#include "platform/report/Export.h"

#include "platform/report/Render.h"
#include "platform/sys/SafeFile.h"
#include "platform/text/Cp1252.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QBuffer>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

Error exportError(const QString &path, const QString &detail)
{
    return Error{ErrorKind::Io, QStringLiteral("report.export"),
                 QStringLiteral("No se pudo exportar el reporte"), path + QStringLiteral(": ") + detail};
}

// Gives a failed write the same code and message as the other export errors and keeps only the
// detail of the cause.
Status save(const QString &path, const QByteArray &bytes)
{
    if (auto s = sys::writeFile(path, bytes); !s)
        return Error{ErrorKind::Io, QStringLiteral("report.export"),
                     QStringLiteral("No se pudo exportar el reporte"), s.error().detail};
    return {};
}

// The name the layouts use for an installed font, which the machines that open the file have.
QString designFamily(const QFont &f)
{
    const QString fam = f.family();
    if (fam == QLatin1String("Liberation Sans"))
        return QStringLiteral("Arial");
    if (fam == QLatin1String("Liberation Serif"))
        return QStringLiteral("Times New Roman");
    if (fam == QLatin1String("Liberation Mono"))
        return QStringLiteral("Courier New");
    if (fam == QLatin1String("DejaVu Sans"))
        return QStringLiteral("Tahoma");
    return fam;
}

// The pixel size of a report's font is in twips: 200 gives 10 points.
double points(const QFont &f)
{
    return f.pixelSize() / kTwipsPerPoint;
}

QByteArray png(const QImage &img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A cell has to stay on one line, so each line end becomes one blank; CR LF goes first, or it
// would leave two.
QString flatText(const PageItem &i)
{
    QString t = i.text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return t;
}

// ---- RTF ----------------------------------------------------------------------------------

QString rtfEscape(const QString &s)
{
    QString out;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\line ");
        else if (u < 128)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(short(u));
    }
    return out;
}

// Indexes start at 1, since the colour table opens with an empty entry 0, the reader's default
// colour.
int rtfColor(QList<QColor> &table, const QColor &c)
{
    const int i = int(table.indexOf(c));
    if (i >= 0)
        return i + 1;
    table.append(c);
    return int(table.size());
}

// Indexes start at 0 and follow the list, which writeRtf turns into the font table; entries are
// only appended, so a number already written stays right.
int rtfFont(QStringList &fonts, const QString &family)
{
    const int i = int(fonts.indexOf(family));
    if (i >= 0)
        return i;
    fonts.append(family);
    return int(fonts.size()) - 1;
}

int tw(double v)
{
    return int(std::lround(v));
}

} // namespace

Status writeRtf(const Document &doc, const QString &path)
{
    if (doc.pages.isEmpty())
        return exportError(path, QStringLiteral("el reporte no tiene páginas"));
    QStringList fonts;
    QList<QColor> colors;
    // The body is built ahead of the head, because the font and colour tables are known only after
    // each item has asked for its entries.
    QString body;
    for (int p = 0; p < doc.pages.size(); ++p) {
        if (p > 0)
            body += QStringLiteral("\\page\n");
        // Counts the shapes of the page, so that a later one gets a greater height and lies above
        // the earlier.
        int z = 0;
        for (const PageItem &i : doc.pages.at(p).items) {
            const QRectF r = i.rect;
            switch (i.type) {
            case PageItem::Type::Text: {
                const int f = rtfFont(fonts, designFamily(i.font));
                // A frame placed from the paper's corner. The negative \absh asks for the exact
                // height, where a positive one is a minimum; at least 1, since 0 would leave the
                // size to the reader.
                QString para = QStringLiteral("{\\pard\\pvpg\\phpg\\posx%1\\posy%2\\absw%3\\absh-%4")
                                   .arg(tw(r.left()))
                                   .arg(tw(r.top()))
                                   .arg(std::max(1, tw(r.width())))
                                   .arg(std::max(1, tw(r.height())));
                if (i.align & Qt::AlignRight)
                    para += QStringLiteral("\\qr");
                else if (i.align & Qt::AlignHCenter)
                    para += QStringLiteral("\\qc");
                if (i.back.isValid())
                    para += QStringLiteral("\\cbpat%1\\shading10000").arg(rtfColor(colors, i.back));
                if (i.border)
                    para += QStringLiteral("\\box\\brdrs\\brdrw15");
                // \plain resets the character format, so it comes before bold and italic. \fs
                // counts half-points: a pixel size of 165 is 8.25 points, 16.5 half-points,
                // rounded to 17.
                para += QStringLiteral("\\plain\\f%1\\fs%2\\cf%3")
                            .arg(f)
                            .arg(tw(points(i.font) * 2))
                            .arg(rtfColor(colors, i.fore));
                if (i.font.bold())
                    para += QStringLiteral("\\b");
                if (i.font.italic())
                    para += QStringLiteral("\\i");
                para += QLatin1Char(' ') + rtfEscape(i.text) + QStringLiteral("\\par}\n");
                body += para;
                break;
            }
            case PageItem::Type::Image: {
                // \picw and \pich are the image's pixels, the goals its size on paper in twips. %3
                // and %4 stand twice, and arg fills both places at once.
                body += QStringLiteral("{\\pard\\pvpg\\phpg\\posx%1\\posy%2\\absw%3\\absh-%4 "
                                       "{\\pict\\pngblip\\picw%5\\pich%6\\picwgoal%3\\pichgoal%4 ")
                            .arg(tw(r.left()))
                            .arg(tw(r.top()))
                            .arg(std::max(1, tw(r.width())))
                            .arg(std::max(1, tw(r.height())))
                            .arg(i.image.width())
                            .arg(i.image.height());
                body += QString::fromLatin1(png(i.image).toHex());
                body += QStringLiteral("}\\par}\n");
                break;
            }
            case PageItem::Type::Line: {
                const QLineF l = i.line();
                body +=
                    QStringLiteral(
                        "{\\*\\do\\dobxpage\\dobypage\\dodhgt%1\\dpline\\dpptx%2\\dppty%3\\dpptx%4\\dppty%5"
                        "\\dpx0\\dpy0\\dpxsize0\\dpysize0\\dplinew%6\\dplinecor0\\dplinecog0\\dplinecob0}\n")
                        .arg(++z)
                        .arg(tw(l.x1()))
                        .arg(tw(l.y1()))
                        .arg(tw(l.x2()))
                        .arg(tw(l.y2()))
                        .arg(tw(i.penWidth));
                break;
            }
            case PageItem::Type::Rect:
                body +=
                    QStringLiteral(
                        "{\\*\\do\\dobxpage\\dobypage\\dodhgt%1%2\\dpx%3\\dpy%4\\dpxsize%5\\dpysize%6"
                        "\\dplinew%7\\dplinecor0\\dplinecog0\\dplinecob0\\dpfillpat0}\n")
                        .arg(++z)
                        .arg(i.rounded ? QStringLiteral("\\dprect\\dproundr") : QStringLiteral("\\dprect"))
                        .arg(tw(r.left()))
                        .arg(tw(r.top()))
                        .arg(tw(r.width()))
                        .arg(tw(r.height()))
                        .arg(tw(i.penWidth));
                break;
            }
        }
    }
    QString head = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl");
    // \deff0 names font 0, which has to exist even when no page holds a text.
    if (fonts.isEmpty())
        fonts.append(QStringLiteral("Arial"));
    for (int f = 0; f < fonts.size(); ++f)
        head += QStringLiteral("{\\f%1\\fswiss %2;}").arg(f).arg(rtfEscape(fonts.at(f)));
    head += QStringLiteral("}\n{\\colortbl;");
    for (const QColor &c : colors)
        head += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
    head += QStringLiteral("}\n{\\info{\\title %1}}\n").arg(rtfEscape(doc.title));
    head += QStringLiteral("\\paperw%1\\paperh%2\\margl0\\margr0\\margt0\\margb0\n")
                .arg(tw(doc.paper.width()))
                .arg(tw(doc.paper.height()));
    return save(path, (head + body + QStringLiteral("}\n")).toLatin1());
}

// ---- HTML ---------------------------------------------------------------------------------

namespace {

// QString::number writes a point as decimal mark in any locale, as CSS needs: 300 twips give
// 15.00pt.
QString pt(double twips)
{
    return QString::number(twips / kTwipsPerPoint, 'f', 2) + QStringLiteral("pt");
}

QString cssColor(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

} // namespace

Status writeHtml(const Document &doc, const QString &path, const HtmlOptions &options)
{
    if (doc.pages.isEmpty())
        return exportError(path, QStringLiteral("el reporte no tiene páginas"));
    const QString cs = options.charset.trimmed().toLower();
    // The same flag picks the name in the meta element and the encoding of the bytes at the end,
    // which have to agree; any other charset name becomes UTF-8. Browsers read iso-8859-1 as
    // windows-1252, so one encoder serves both.
    const bool latin = cs == QLatin1String("windows-1252") || cs == QLatin1String("iso-8859-1");
    // The two-argument arg replaces in one pass, so a title that contains %1 stays as it is.
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"%1\">\n<title>%2</title>\n")
            .arg(latin ? cs : QStringLiteral("utf-8"),
                 (options.title.isEmpty() ? doc.title : options.title).toHtmlEscaped());
    html += QStringLiteral("<style>\nbody{margin:0;background:%1}\n"
                           ".pagina{position:relative;overflow:hidden;background:#fff;margin:%2}\n"
                           ".t{position:absolute;overflow:hidden;white-space:pre;margin:0}\n"
                           ".g{position:absolute;left:0;top:0}\n</style>\n</head>\n<body>\n")
                .arg(options.singlePage ? QStringLiteral("#fff") : QStringLiteral("#999"),
                     options.singlePage ? QStringLiteral("0") : QStringLiteral("12pt auto"));
    const QString w = pt(doc.paper.width());
    const QString h = pt(doc.paper.height());
    for (const Page &page : doc.pages) {
        html += QStringLiteral("<div class=\"pagina\" style=\"width:%1;height:%2\">\n").arg(w, h);
        if (!doc.watermark.isNull()) {
            // Centred on the paper: an image larger than it gets a negative offset and is cut
            // evenly by the page's hidden overflow. Written first, it lies below the content.
            const double mw = doc.watermark.width() * double(kTwipsPerPixel),
                         mh = doc.watermark.height() * double(kTwipsPerPixel);
            html += QStringLiteral("<img class=\"g\" style=\"left:%1;top:%2;width:%3;height:%4\" "
                                   "src=\"data:image/png;base64,%5\" alt=\"\">\n")
                        .arg(pt((doc.paper.width() - mw) / 2), pt((doc.paper.height() - mh) / 2), pt(mw),
                             pt(mh), QString::fromLatin1(png(doc.watermark).toBase64()));
        }
        QString svg;
        for (const PageItem &i : page.items) {
            const QRectF r = i.rect;
            if (i.type == PageItem::Type::Text) {
                // The design font comes first, for machines that have it, and the installed one
                // next.
                QString style =
                    QStringLiteral("left:%1;top:%2;width:%3;height:%4;font:%5%6%7 '%8','%9',sans-serif;"
                                   "color:%10")
                        .arg(pt(r.left()), pt(r.top()), pt(r.width()), pt(r.height()),
                             i.font.bold() ? QStringLiteral("bold ") : QString(),
                             i.font.italic() ? QStringLiteral("italic ") : QString(),
                             QString::number(points(i.font)) + QStringLiteral("pt"), designFamily(i.font),
                             i.font.family(), cssColor(i.fore));
                if (i.back.isValid())
                    style += QStringLiteral(";background:") + cssColor(i.back);
                if (i.border)
                    style += QStringLiteral(";box-sizing:border-box;border:0.75pt solid #000");
                QString content;
                // The breaks made when the report ran are kept, so the browser does no wrapping of
                // its own. CSS places a span by its top, not its baseline: a baseline of 240 with
                // an ascent of 180 gives 60 twips, 3.00pt.
                for (const TextLine &l : i.lines) {
                    content += QStringLiteral("<span style=\"position:absolute;left:%1;top:%2\">%3</span>")
                                   .arg(pt(l.x), pt(l.baseline - QFontMetricsF(i.font).ascent()),
                                        l.text.toHtmlEscaped());
                }
                html += QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>\n").arg(style, content);
            } else if (i.type == PageItem::Type::Image) {
                html += QStringLiteral("<img class=\"g\" style=\"left:%1;top:%2;width:%3;height:%4\" "
                                       "src=\"data:image/png;base64,%5\" alt=\"%6\">\n")
                            .arg(pt(r.left()), pt(r.top()), pt(r.width()), pt(r.height()),
                                 QString::fromLatin1(png(i.image).toBase64()), i.name.toHtmlEscaped());
            } else if (i.type == PageItem::Type::Line) {
                const QLineF l = i.line();
                svg +=
                    QStringLiteral(
                        "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#000\" stroke-width=\"%5\"/>")
                        .arg(l.x1() / 20)
                        .arg(l.y1() / 20)
                        .arg(l.x2() / 20)
                        .arg(l.y2() / 20)
                        .arg(i.penWidth / 20);
            } else {
                svg +=
                    QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\" "
                                   "stroke=\"#000\" stroke-width=\"%7\"/>")
                        .arg(r.left() / 20)
                        .arg(r.top() / 20)
                        .arg(r.width() / 20)
                        .arg(r.height() / 20)
                        .arg(i.rounded ? 7.5 : 0)
                        .arg(i.back.isValid() ? cssColor(i.back) : QStringLiteral("none"))
                        .arg(i.penWidth / 20);
            }
        }
        // The shapes were written in points, twips divided by 20. Width and height equal the
        // viewBox, so one unit of the drawing is one point; Letter paper gives 612 by 792.
        if (!svg.isEmpty())
            html +=
                QStringLiteral("<svg class=\"g\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %3 %4\">%5</svg>\n")
                    .arg(w, h)
                    .arg(doc.paper.width() / 20)
                    .arg(doc.paper.height() / 20)
                    .arg(svg);
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    return save(path, latin ? text::toCp1252(html) : html.toUtf8());
}

// ---- Rows of text -------------------------------------------------------------------------

QList<TextRow> textRows(const Page &page, double rowTolerance)
{
    QList<const PageItem *> items;
    for (const PageItem &i : page.items)
        if (i.type == PageItem::Type::Text && !i.text.trimmed().isEmpty())
            items.append(&i);
    // The grouping below relies on ascending tops; the sort is stable, so texts at the same height
    // keep the order of the page.
    std::stable_sort(items.begin(), items.end(),
                     [](const PageItem *a, const PageItem *b) { return a->rect.top() < b->rect.top(); });
    QList<TextRow> rows;
    for (const PageItem *i : items) {
        // Measured from the first text of the row, not from the last one added, so small steps
        // cannot add up: with a tolerance of 100, tops 0 and 60 share a row and 120 opens another.
        if (rows.isEmpty() || i->rect.top() - rows.last().top >= rowTolerance)
            rows.append(TextRow{i->rect.top(), {}});
        rows.last().cells.append(TextCell{i->rect.left(), flatText(*i)});
    }
    for (TextRow &r : rows)
        std::stable_sort(r.cells.begin(), r.cells.end(),
                         [](const TextCell &a, const TextCell &b) { return a.left < b.left; });
    return rows;
}

namespace {

constexpr double kTextLine = 240; // twips of one line of a text export
constexpr double kTextRowTolerance = 100;

// Tops 720 twips apart are three lines, which leaves two blank ones; 240 or less leaves none.
int blankLinesBetween(double above, double below)
{
    return std::max(0, int(std::lround((below - above) / kTextLine)) - 1);
}

} // namespace

Status writeText(const Document &doc, const QString &path, const TextOptions &options)
{
    if (doc.pages.isEmpty())
        return exportError(path, QStringLiteral("el reporte no tiene páginas"));
    QString out;
    for (const Page &page : doc.pages) {
        const QList<TextRow> rows = textRows(page, kTextRowTolerance);
        for (int r = 0; r < rows.size(); ++r) {
            if (r > 0 && !options.suppressEmptyLines)
                for (int k = blankLinesBetween(rows.at(r - 1).top, rows.at(r).top); k > 0; --k)
                    out += QStringLiteral("\r\n");
            QStringList cells;
            for (const TextCell &c : rows.at(r).cells)
                cells.append(c.text);
            out += cells.join(options.delimiter) + QStringLiteral("\r\n");
        }
        if (!options.suppressEmptyLines)
            out += QStringLiteral("\r\n");
    }
    QByteArray bytes;
    if (options.unicode) {
        // UTF-16 with the low byte first, as the mark FF FE announces, whatever the machine's own
        // order: ñ becomes F1 00.
        bytes = QByteArray("\xFF\xFE", 2);
        for (const QChar c : out) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
    } else {
        bytes = text::toCp1252(out);
    }
    return save(path, bytes);
}

// ---- Workbook -----------------------------------------------------------------------------

Status writeWorkbook(const Document &doc, const QString &path, const WorkbookOptions &options)
{
    if (doc.pages.isEmpty())
        return exportError(path, QStringLiteral("el reporte no tiene páginas"));
    // At least 1: with 0, each text would open a row of its own.
    const double rowTolerance = std::max(1, options.minRowHeight);
    // Columns: the left edges of the texts, those closer than the narrowest column joined.
    QList<double> lefts;
    // All pages are gathered before any row is written, so the columns are the same on every page
    // and sheet.
    QList<QList<TextRow>> pages;
    for (const Page &page : doc.pages) {
        pages.append(textRows(page, rowTolerance));
        for (const TextRow &r : pages.last())
            for (const TextCell &c : r.cells)
                lefts.append(c.left);
    }
    std::sort(lefts.begin(), lefts.end());
    QList<double> starts;
    // The distance is taken from the last start kept: with a minimum of 500, left edges 100, 400
    // and 700 give the starts 100 and 700.
    for (double l : lefts)
        if (starts.isEmpty() || l - starts.last() >= std::max(1, options.minColumnWidth))
            starts.append(l);
    // Picks the last start that is not to the right of the text, with half a twip of slack: with
    // starts 100 and 700, a text at 400 falls in column 0.
    auto columnOf = [&starts](double left) {
        int col = 0;
        for (int k = 0; k < starts.size(); ++k)
            if (starts.at(k) <= left + 0.5)
                col = k;
        return col;
    };
    workbook::WorkbookWriter book(path);
    if (!options.multiSheet)
        if (auto st = book.addSheet(QStringLiteral("Reporte")); !st)
            return st;
    for (int p = 0; p < pages.size(); ++p) {
        if (options.multiSheet) {
            if (auto st = book.addSheet(QStringLiteral("Página %1").arg(p + 1)); !st)
                return st;
        } else if (p > 0 && options.pageBreaks) {
            if (auto st = book.appendRow({}); !st)
                return st;
        }
        const QList<TextRow> &rows = pages.at(p);
        for (int r = 0; r < rows.size(); ++r) {
            if (r > 0 && !options.trimEmptySpace)
                for (int k = blankLinesBetween(rows.at(r - 1).top, rows.at(r).top); k > 0; --k)
                    if (auto st = book.appendRow({}); !st)
                        return st;
            // One cell for each column, so that a text keeps its column even when those before it
            // are empty.
            QList<workbook::Cell> cells(starts.size());
            for (const TextCell &c : rows.at(r).cells) {
                // Texts of one row that fall in the same column are joined with a blank, left to
                // right: "12" and "kg" become "12 kg".
                workbook::Cell &cell = cells[columnOf(c.left)];
                cell =
                    workbook::Cell::ofText(cell.isEmpty() ? c.text : cell.text + QLatin1Char(' ') + c.text);
            }
            if (auto st = book.appendRow(cells); !st)
                return st;
        }
    }
    return book.close();
}

// ---- TIFF ---------------------------------------------------------------------------------

namespace {

// Low byte first, as the "II" at the start of the TIFF declares.
void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

// Overwrites four bytes already in the buffer, so `at` + 4 must not pass its end.
void set32(QByteArray &b, int at, quint32 v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = char((v >> (8 * k)) & 0xFF);
}

// PackBits: a run is a header of 1 - length and the byte once, a literal stretch is length - 1 and
// its bytes. AA AA AA 01 02 packs to FE AA 01 01 02. Neither passes 128 bytes, the most a header
// can count.
QByteArray packBits(const uchar *row, int n)
{
    QByteArray out;
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            out.append(char(1 - run));
            out.append(char(row[i]));
            i += run;
            continue;
        }
        int lit = 1;
        // Stops ahead of two equal bytes, which the next pass packs as a run: 01 02 02 becomes the
        // literal 01 and a run of two.
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && row[i + lit] == row[i + lit + 1]))
            ++lit;
        out.append(char(lit - 1));
        out.append(reinterpret_cast<const char *>(row + i), lit);
        i += lit;
    }
    return out;
}

} // namespace

Status writeTiff(const Document &doc, const QString &path, int dpi)
{
    if (doc.pages.isEmpty())
        return exportError(path, QStringLiteral("el reporte no tiene páginas"));
    QByteArray b("II", 2);
    put16(b, 42);
    // Where the offset of the next directory has to go. Each page fills in the place left by the
    // one before and leaves a 0 of its own, so the last page's 0 ends the chain. Offsets in the
    // file are indexes into `b`, which only grows.
    int nextIfdAt = int(b.size());
    put32(b, 0);
    for (int p = 0; p < doc.pages.size(); ++p) {
        const QImage page = renderPage(doc, p, dpi).convertToFormat(QImage::Format_Grayscale8);
        // Rows are padded to whole bytes: 2550 pixels take 319.
        const int w = page.width(), h = page.height(), stride = (w + 7) / 8;
        QByteArray strip;
        QByteArray bits(stride, 0);
        for (int y = 0; y < h; ++y) {
            // The buffer serves every row, so the bits of the row before have to go.
            bits.fill(0);
            const uchar *line = page.constScanLine(y);
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Greys of 160 and
            // above turn white.
            for (int x = 0; x < w; ++x)
                if (line[x] < 160) // black on white: 1 is black
                    bits[x / 8] = char(uchar(bits[x / 8]) | (0x80 >> (x % 8)));
            // Packed row by row, since in TIFF a PackBits run may not cross the end of a row.
            strip += packBits(reinterpret_cast<const uchar *>(bits.constData()), stride);
        }
        const int stripAt = int(b.size());
        b += strip;
        // TIFF wants directories at even offsets; the eight bytes of the resolution that follow
        // keep it even. The strip's size in the entries leaves this filler out.
        if (b.size() % 2)
            b.append('\0');
        const int resAt = int(b.size());
        put32(b, quint32(dpi));
        put32(b, 1);
        const int ifdAt = int(b.size());
        set32(b, nextIfdAt, quint32(ifdAt));
        struct Entry {
            quint16 tag, type;
            quint32 count, value;
        };
        // TIFF asks for the entries in ascending order of tag, so a new one goes in its place. A
        // value of up to four bytes stands in the entry itself, a longer one is given by its
        // offset, as with the resolution. Short values can go through put32, because low byte
        // first leaves them at the front. The last entry packs two: the second page of three gives
        // 1 and 3.
        const Entry entries[] = {
            {256, 4, 1, quint32(w)},
            {257, 4, 1, quint32(h)},
            {258, 3, 1, 1},
            {259, 3, 1, 32773},
            {262, 3, 1, 0},
            {273, 4, 1, quint32(stripAt)},
            {277, 3, 1, 1},
            {278, 4, 1, quint32(h)},
            {279, 4, 1, quint32(strip.size())},
            {282, 5, 1, quint32(resAt)},
            {283, 5, 1, quint32(resAt)},
            {296, 3, 1, 2},
            {297, 3, 2, quint32(p) | (quint32(doc.pages.size()) << 16)},
        };
        put16(b, quint16(std::size(entries)));
        for (const Entry &e : entries) {
            put16(b, e.tag);
            put16(b, e.type);
            put32(b, e.count);
            put32(b, e.value);
        }
        nextIfdAt = int(b.size());
        put32(b, 0);
    }
    return save(path, b);
}

} // namespace platform::report

#pragma once

#include "platform/Result.h"
#include "platform/report/Document.h"

#include <QString>

namespace platform::report {

// Exports of a report's formatted pages to the file formats an operator can open elsewhere.
// Every file is written through a temporary file and appears whole or not at all; a document
// without pages is refused.

// Rich text: each text box in a frame at its place on the page, pictures in frames, lines and
// rectangles as drawing objects, one page break between pages.
Status writeRtf(const Document &doc, const QString &path);

struct HtmlOptions {
    QString title;           // empty: the document's title
    QString charset;         // "windows-1252" or "iso-8859-1": written in Windows-1252; else UTF-8
    bool singlePage = false; // one page after the other without the page frames
};
// One HTML page with every page of the report, texts and lines placed in points, pictures inline.
Status writeHtml(const Document &doc, const QString &path, const HtmlOptions &options = {});

struct TextOptions {
    QString delimiter = QStringLiteral(",");
    bool suppressEmptyLines = false; // no blank lines for the gaps between lines of text
    bool unicode = false;            // UTF-16 with a byte-order mark; otherwise Windows-1252
};
// Plain text: the texts of each line of the page, left to right, joined by the delimiter; CRLF.
Status writeText(const Document &doc, const QString &path, const TextOptions &options = {});

// A multi-page TIFF: each page black on white at `dpi`, one bit per pixel, PackBits-compressed.
Status writeTiff(const Document &doc, const QString &path, int dpi = 200);

struct WorkbookOptions {
    int borderSpace = 59;      // twips
    int minColumnWidth = 1011; // twips: texts starting closer than this share a column
    int minRowHeight = 128;    // twips: texts starting closer than this share a row
    bool autoRowHeight = true;
    bool doubleBoundaries = true;
    bool pageBreaks = true; // an empty row between pages on one sheet
    bool multiSheet = true; // one sheet per page
    bool showMarginSpace = true;
    bool trimEmptySpace = true; // no empty rows for the gaps between lines of text
};
// An Excel workbook (.xlsx) with the texts of the pages in a grid of rows and columns.
Status writeWorkbook(const Document &doc, const QString &path, const WorkbookOptions &options = {});

// Lines of text of one page: the texts whose tops lie closer than `rowTolerance` twips form one
// line, left to right. Each text carries its left edge.
struct TextCell {
    double left = 0;
    QString text;
};
struct TextRow {
    double top = 0;
    QList<TextCell> cells;
};
QList<TextRow> textRows(const Page &page, double rowTolerance);

} // namespace platform::report

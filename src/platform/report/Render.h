#pragma once

#include "platform/Result.h"
#include "platform/report/Document.h"

#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;
class QIODevice;

namespace platform::report {

// Paints one page. The painter's units must be twips with the paper's top-left corner at the
// origin; the caller scales it to its device. The watermark lies under the content.
void paintPage(QPainter &p, const Document &doc, int index);

// One page as a picture at `dpi` dots per inch, on white.
QImage renderPage(const Document &doc, int index, double dpi);

// Options of a PDF file. Qt's writer always writes PDF 1.4 with the fonts' used glyphs embedded
// and its own image compression, so the version, JPEG quality and fonts not to embed are kept
// for whoever asks but change nothing in the file.
struct PdfOptions {
    int acrobatVersion = 1;
    int jpegQuality = 75;
    QStringList fontsNotEmbedded;
};

// Writes every page to a PDF file (through a temporary file, so a failure leaves no half file).
// Fails when the document has no pages or the file cannot be written.
Status writePdf(const Document &doc, const QString &path, const PdfOptions &options = {});

} // namespace platform::report

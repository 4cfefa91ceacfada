/*
 * Writes a report document to a file in the chosen format. The target path is settled first, then
 * the options that concern the format are copied into its writer's own structure, and the writer's
 * status becomes either the final path or its error. A small parser that takes the leading number
 * out of free text stands apart from that path.
 */
#include "printing/Exportacion.h"

#include "platform/report/Export.h"
#include "platform/report/Render.h"
#include "printing/TextosImpresion.h"

#include <QDir>
#include <QRegularExpression>

#include <cmath>

namespace printing {

QString ExtensionDe(FormatoExportacion formato)
{
    // With no default case, compilers can warn when a format is added to the enum and not here. A
    // value outside the enum falls through to an empty extension.
    switch (formato) {
    case FormatoExportacion::Rtf: return QStringLiteral("rtf");
    case FormatoExportacion::Pdf: return QStringLiteral("pdf");
    case FormatoExportacion::Html: return QStringLiteral("html");
    case FormatoExportacion::Excel: return QStringLiteral("xlsx");
    case FormatoExportacion::Tiff: return QStringLiteral("tif");
    case FormatoExportacion::Texto: return QStringLiteral("txt");
    }
    return {};
}

int NumeroInicial(const QString &texto)
{
    // Accepts leading spaces, a sign, and digits with an optional decimal point, or a bare
    // fraction such as ".5". Matching stops at the first character that doesn't fit, so "1,234"
    // gives 1, and so does "1e3".
    static const QRegularExpression numero(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const auto m = numero.match(texto);
    if (!m.hasMatch())
        return 0;
    // Halves round away from zero: "2.5" gives 3 and "-2.5" gives -3.
    return int(std::lround(m.captured(0).trimmed().toDouble()));
}

platform::Result<QString> ExportaDocumento(const platform::report::Document &documento,
                                           FormatoExportacion formato, const QString &archivo,
                                           const OpcionesExportacion &o)
{
    using namespace platform::report;
    QString destino = archivo;
    // The HTML folder applies to that format alone. QDir::filePath returns an absolute archivo
    // unchanged, so the folder counts just for relative names.
    if (formato == FormatoExportacion::Html && !o.carpetaHtml.isEmpty())
        destino = QDir(o.carpetaHtml).filePath(archivo);
    // Done after the folder is joined, so the path given to the writer is the same one returned to
    // the caller.
    destino = ChangeFileExtension(destino, ExtensionDe(formato), true);
    platform::Status st;
    switch (formato) {
    case FormatoExportacion::Rtf: st = writeRtf(documento, destino); break;
    // The cases that declare an options structure need their own braces, since a jump to a later
    // case may not cross an initialized variable.
    case FormatoExportacion::Pdf: {
        PdfOptions p;
        p.acrobatVersion = o.versionAcrobat;
        p.jpegQuality = o.calidadJpg;
        p.fontsNotEmbedded = o.fuentesNoIncorporadas;
        st = writePdf(documento, destino, p);
        break;
    }
    case FormatoExportacion::Html: {
        HtmlOptions h;
        h.title = o.tituloHtml;
        h.charset = o.juegoCaracteres;
        h.singlePage = o.unaSolaPagina;
        st = writeHtml(documento, destino, h);
        break;
    }
    case FormatoExportacion::Excel: {
        WorkbookOptions w;
        w.borderSpace = o.espacioBorde;
        w.minColumnWidth = o.anchoMinColumna;
        w.minRowHeight = o.alturaMinRenglon;
        w.autoRowHeight = o.alturaAutomatica;
        w.doubleBoundaries = o.limitesDobles;
        w.pageBreaks = o.saltosPagina;
        w.multiSheet = o.variasHojas;
        w.showMarginSpace = o.mostrarMargen;
        w.trimEmptySpace = o.quitarEspacios;
        st = writeWorkbook(documento, destino, w);
        break;
    }
    case FormatoExportacion::Tiff: st = writeTiff(documento, destino); break;
    case FormatoExportacion::Texto: {
        TextOptions t;
        t.delimiter = o.delimitador;
        t.suppressEmptyLines = o.quitarLineasVacias;
        t.unicode = o.unicode;
        st = writeText(documento, destino, t);
        break;
    }
    }
    // The writer's error goes up unchanged, and the path is returned only once the writer has
    // succeeded.
    if (!st)
        return st.error();
    return destino;
}

} // namespace printing

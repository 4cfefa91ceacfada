#pragma once

#include "platform/Result.h"
#include "platform/report/Document.h"

#include <QString>
#include <QStringList>

namespace printing {

// The formats of the export dialog, in the order of its list.
enum class FormatoExportacion { Rtf = 0, Pdf = 1, Html = 2, Excel = 3, Tiff = 4, Texto = 5 };

// Every option of the dialog's panels, with the dialog's defaults.
struct OpcionesExportacion {
    // PDF
    int versionAcrobat = 1; // 0 Acrobat 2.1, 1 Acrobat 3.x, 2 Acrobat 4.x
    int calidadJpg = 75;
    QStringList fuentesNoIncorporadas;
    // HTML: the page goes to carpetaHtml / archivo + ".html"
    QString carpetaHtml;
    QString carpetaImagenes;
    QString tituloHtml;
    QString juegoCaracteres;
    int versionHtml = 1;   // 0 HTML 3.2, 1 Dynamic HTML
    int formatoIndice = 0; // table of contents: 0 none
    bool crearCss = false;
    bool crearFrames = false;
    bool archivoMime = false;
    bool unaSolaPagina = false;
    // Excel
    int versionExcel = 8;
    int espacioBorde = 59;
    int anchoMinColumna = 1011;
    int alturaMinRenglon = 128;
    bool alturaAutomatica = true;
    bool limitesDobles = true;
    bool saltosPagina = true;
    bool variasHojas = true;
    bool mostrarMargen = true;
    bool quitarEspacios = true;
    // Text
    QString delimitador = QStringLiteral(",");
    bool quitarLineasVacias = false;
    bool unicode = false;
};

// The extension the file of a format takes: "rtf", "pdf", "html", "xlsx", "tif", "txt". The
// Excel file is an Excel 2007 workbook and carries that format's extension.
QString ExtensionDe(FormatoExportacion formato);

// Writes the report's pages in the format, to the file named (its extension replaced or added);
// the file's path on success.
platform::Result<QString> ExportaDocumento(const platform::report::Document &documento,
                                           FormatoExportacion formato, const QString &archivo,
                                           const OpcionesExportacion &opciones);

// The leading whole number of a text, rounded ("12abc" is 12, "2.6" is 3, "abc" is 0).
int NumeroInicial(const QString &texto);

} // namespace printing

/*
 * Prints the certificate of a lease receipt by loading its layout, filling it from the stored
 * print data and handing it to the viewer or the PDF export. The report must have its series,
 * folio and folder before its PDF path is asked for, and that path must be taken before the report
 * is handed over.
 */
#include "printing/ui/ARConstancia.h"

#include "printing/ConsultasAnteriores.h"
#include "printing/DatosImpresion.h"
#include "printing/TextosImpresion.h"

#include <QFile>

namespace printing::ui {

platform::Result<std::unique_ptr<ARConstancia>> ARConstancia::crea(EntornoImpresion &entorno)
{
    auto diseno = CargaDiseno(QStringLiteral("ARConstancia"));
    if (!diseno)
        return diseno.error();
    return std::unique_ptr<ARConstancia>(new ARConstancia(entorno, std::move(*diseno)));
}

platform::Status ImprimeConstancia(EntornoImpresion &e, const QString &serie, int folio, int opcion)
{
    auto creado = ARConstancia::crea(e);
    if (!creado)
        return creado.error();
    std::unique_ptr<ARConstancia> r = std::move(*creado);
    auto datos = LeeDatosImpresionFactura(e.db, serie, folio);
    if (!datos)
        return datos.error();
    // The query needs the receipt's real series, not the prefixed one set below for the file name.
    r->setConsulta(ConsultaConstancia(serie, folio));
    // Under the receipt's own name the certificate would overwrite the receipt's PDF.
    r->sSerie = QStringLiteral("CONSTANCIA_") + serie.trimmed();
    r->lFolio = folio;
    r->RUTA = datos->ruta;
    r->registros = datos->registros;
    r->opcion = opcion;
    r->MustStateOpen = opcion != 1;
    const QString pdf = r->archivoPdf();
    // An old file left in place would satisfy the existence test at the end even if this run wrote
    // nothing.
    if (opcion == 1)
        QFile::remove(pdf);
    // The report is moved away here, so r is empty afterwards and only the saved path may be used.
    if (auto st = Muestra(std::move(r), e); !st)
        return st.error();
    // An export that wrote nothing is a failure, not a success.
    if (opcion == 1 && !QFile::exists(pdf))
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("printing.exporta"),
                               QStringLiteral("No se generó el archivo PDF de la constancia"), pdf};
    return {};
}

} // namespace printing::ui

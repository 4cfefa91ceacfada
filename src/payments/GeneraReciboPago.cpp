/*
 * Supplies the steps that are particular to a payment receipt and leaves their sequencing to
 * `capture::GeneraConPasos` and `capture::VistaPreviaConPasos`. Both entry points build the same
 * set of steps, so a preview saves through the same code as a real generation. The steps keep
 * references to the environment and the capture, so both must outlive every call of a step.
 */
#include "payments/GeneraReciboPago.h"

#include "cfdi/XmlPago20.h"

namespace payments {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;

namespace {

const QString kVersion = QStringLiteral("4.0");

// Reads the payments back through `leePagos20` instead of taking the capture, so the rows must be
// stored first. A result that succeeds but is empty becomes a Validation error.
Result<QString> xml(EntornoGeneracion &e, const QString &serie, int folio)
{
    auto archivo = cfdi::GeneraXMLTimbrado40Pagos20(e.pac.db, leePagos20, serie, folio, {}, e.xml);
    if (!archivo)
        return archivo.error();
    if (!*archivo)
        return Error{
            ErrorKind::Validation,
            QStringLiteral("payments.xml"),
            QStringLiteral("No se pudo escribir el XML del recibo de pago: revise el certificado de la "
                           "serie."),
            {}};
    if (e.xml.avisos)
        e.xml.avisos->append((*archivo)->avisos);
    return (*archivo)->ruta;
}

// A payment receipt's own steps: one writer for both its XML files, and the mark of a generated
// receipt once it is stamped.
capture::PasosGeneracion pasos(EntornoGeneracion &e, const ReciboPagoCaptura &recibo)
{
    capture::PasosGeneracion p;
    const QString serie = recibo.encabezado.serie;
    p.serie = serie;
    p.documento = QStringLiteral("El recibo de pago");
    // `recibo` is held by reference here, while the series is copied into the other steps.
    p.guarda = [&e, &recibo] { return GuardaReciboPago(e.pac.db, e.pac.sink, recibo, e.sesion, e.sello); };
    p.xmlPrevio = [&e, serie](int folio) { return xml(e, serie, folio); };
    p.completa = [&e, serie](int folio) -> Result<QString> {
        auto final = xml(e, serie, folio);
        if (!final)
            return final.error();
        // Marked only after the XML is written, so a failed write leaves the receipt unmarked.
        if (auto s = MarcaReciboGenerado(e.pac.db, serie, folio); !s)
            return s.error();
        return final;
    };
    p.imprime = [&e, serie](int folio) { return e.impresion.imprimePago(kVersion, serie, folio, {}); };
    // The report is drawn at once; the viewer keeps its pages after the rows are gone.
    p.vistaPrevia = [&e, serie](int folio) {
        return e.impresion.imprimePago(kVersion, serie, folio, {.vistaPrevia = true});
    };
    return p;
}

} // namespace

Result<ResultadoGeneracion> GeneraReciboPago(EntornoGeneracion &e, const ReciboPagoCaptura &recibo)
{
    return capture::GeneraConPasos(e, pasos(e, recibo));
}

Status VistaPreviaReciboPago(EntornoGeneracion &e, const ReciboPagoCaptura &recibo)
{
    return capture::VistaPreviaConPasos(e, pasos(e, recibo));
}

} // namespace payments

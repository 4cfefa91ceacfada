#include "payments/GeneraReciboPago.h"

#include "cfdi/XmlPago20.h"
#include "platform/db/Db.h"

#include <QFile>

namespace payments {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;

namespace {

const QString kVersion = QStringLiteral("4.0");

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
    return (*archivo)->ruta;
}

} // namespace

Result<ResultadoGeneracion> GeneraReciboPago(EntornoGeneracion &e, const ReciboPagoCaptura &recibo)
{
    // A message of an earlier receipt must not pass for this one's.
    e.pac.estado.TimbradoExitoso = false;
    e.pac.estado.MensajeErrorPAC.clear();
    // The pre-stamp file is written and checked before the save commits: a receipt the schema
    // refuses could never be stamped, so it must not keep a folio.
    platform::db::Transaction tx(e.pac.db);
    if (!tx.begun().ok())
        return tx.begun().error();
    auto folio = GuardaReciboPago(e.pac.db, e.pac.sink, recibo, e.sesion, e.sello);
    if (!folio)
        return folio.error();
    ResultadoGeneracion r;
    if (*folio == 0)
        return r;
    const QString serie = recibo.encabezado.serie;
    auto previo = xml(e, serie, *folio);
    if (!previo)
        return previo.error();
    if (auto s = tx.commit(); !s) {
        QFile::remove(*previo);
        return s.error();
    }
    r.folio = *folio;
    r.xml = *previo;
    const bool timbrado = e.clientes ? pac::TimbraDocumento(e.pac, *previo, serie, *folio, *e.clientes)
                                     : pac::TimbraDocumento(e.pac, *previo, serie, *folio);
    if (!timbrado) {
        qWarning("stamping %s-%d: %s", qUtf8Printable(serie), *folio,
                 qUtf8Printable(e.pac.estado.MensajeErrorPAC));
        capture::AvisaSinTimbre(r, QStringLiteral("El recibo de pago %1").arg(*folio), e.pac.estado);
        return r;
    }
    auto final = xml(e, serie, *folio);
    if (!final)
        return final.error();
    r.xml = *final;
    if (auto s = MarcaReciboGenerado(e.pac.db, serie, *folio); !s)
        return s.error();
    if (auto s = e.impresion.imprimePago(kVersion, serie, *folio, {}); !s)
        return s.error();
    r.timbrado = true;
    r.pdf = capture::pdfGenerado(r.xml, serie, *folio);
    return r;
}

Status VistaPreviaReciboPago(EntornoGeneracion &e, const ReciboPagoCaptura &recibo)
{
    platform::db::Transaction tx(e.pac.db);
    if (!tx.begun().ok())
        return tx.begun();
    auto folio = GuardaReciboPago(e.pac.db, e.pac.sink, recibo, e.sesion, e.sello);
    if (!folio)
        return folio.error();
    if (*folio == 0)
        return {};
    // The report is drawn at once; the viewer keeps its pages after the rows are gone.
    auto s = e.impresion.imprimePago(kVersion, recibo.encabezado.serie, *folio, {.vistaPrevia = true});
    tx.rollback();
    return s;
}

} // namespace payments

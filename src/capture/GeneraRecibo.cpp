#include "capture/GeneraRecibo.h"

#include "cfdi/XmlTimbrado40.h"
#include "platform/db/Db.h"
#include "printing/TextosImpresion.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace capture {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;

namespace {

const QString kVersion = QStringLiteral("4.0");

// Stamps the saved receipt, then writes its final XML and its PDF.
Result<ResultadoGeneracion> timbra(EntornoGeneracion &e, const QString &serie, int folio,
                                   const QString &previo, bool incluirAddenda = false)
{
    ResultadoGeneracion r;
    r.folio = folio;
    r.xml = previo;
    e.pac.estado.TimbradoExitoso = false;
    e.pac.estado.MensajeErrorPAC.clear();
    const bool timbrado = e.clientes ? pac::TimbraDocumento(e.pac, previo, serie, folio, *e.clientes)
                                     : pac::TimbraDocumento(e.pac, previo, serie, folio);
    if (!timbrado) {
        qWarning("stamping %s-%d: %s", qUtf8Printable(serie), folio,
                 qUtf8Printable(e.pac.estado.MensajeErrorPAC));
        AvisaSinTimbre(r, QStringLiteral("El recibo %1").arg(folio), e.pac.estado);
        return r;
    }
    auto final = cfdi::GeneraXMLTimbrado40(e.pac.db, serie, folio, {}, e.xml);
    if (!final)
        return final.error();
    if (*final)
        r.xml = (*final)->ruta;
    if (auto s = e.impresion.imprimeFactura(kVersion, serie, folio, {.incluirAddenda = incluirAddenda}); !s)
        return s.error();
    r.timbrado = true;
    r.pdf = pdfGenerado(r.xml, serie, folio);
    return r;
}

// The receipt counts as generated once its XML is written, whether the stamp follows or not.
Result<QString> xmlPrevio(EntornoGeneracion &e, const QString &serie, int folio)
{
    auto xml = cfdi::GeneraXML40(e.pac.db, serie, folio, {}, e.xml);
    if (!xml)
        return xml.error();
    if (!*xml)
        return Error{
            ErrorKind::Validation,
            QStringLiteral("capture.xml"),
            QStringLiteral("No se pudo escribir el XML del recibo: revise el certificado de la serie."),
            {}};
    if (auto marca = MarcaFacturaGenerada(e.pac.db, serie, folio); !marca)
        return marca.error();
    return **xml;
}

} // namespace

void AvisaSinTimbre(ResultadoGeneracion &r, const QString &documento, const pac::EstadoPac &estado)
{
    const pac::CausaFalla falla = pac::CausaSinTimbre(estado);
    r.aviso = documento + QStringLiteral(" quedó guardado y sellado, pero no se timbró: ") + falla.causa +
              QStringLiteral(" Puede solicitar el timbre más tarde.");
    r.detalle = falla.detalle;
}

Result<ResultadoGeneracion> GeneraRecibo(EntornoGeneracion &e, const DocumentoCaptura &doc)
{
    const QString serie = doc.encabezado.serie;
    // The pre-stamp file is written and checked before the save commits: a receipt the schema
    // refuses could never be stamped, so it must not keep a folio.
    platform::db::Transaction tx(e.pac.db);
    if (!tx.begun().ok())
        return tx.begun().error();
    auto folio = GuardarDocumento(e.pac.db, e.pac.sink, doc, e.sesion, e.sello);
    if (!folio)
        return folio.error();
    if (*folio == 0)
        return ResultadoGeneracion{};
    auto previo = xmlPrevio(e, serie, *folio);
    if (!previo)
        return previo.error();
    if (auto s = tx.commit(); !s) {
        QFile::remove(*previo);
        return s.error();
    }
    return timbra(e, serie, *folio, *previo, doc.addendaPdf);
}

Result<ResultadoGeneracion> TimbraRecibo(EntornoGeneracion &e, const QString &serie, int folio)
{
    auto previo = xmlPrevio(e, serie, folio);
    if (!previo)
        return previo.error();
    return timbra(e, serie, folio, *previo);
}

Status VistaPreviaRecibo(EntornoGeneracion &e, const DocumentoCaptura &doc)
{
    platform::db::Transaction tx(e.pac.db);
    if (!tx.begun().ok())
        return tx.begun();
    auto folio = GuardarDocumento(e.pac.db, e.pac.sink, doc, e.sesion, e.sello);
    if (!folio)
        return folio.error();
    if (*folio == 0)
        return {};
    // The report is drawn at once; the viewer keeps its pages after the rows are gone.
    auto s = e.impresion.vistaPreviaFactura(kVersion, doc.encabezado.serie, *folio,
                                            {.incluirAddenda = doc.addendaPdf, .mantenAbierto = true});
    tx.rollback();
    return s;
}

QString pdfGenerado(const QString &xml, const QString &serie, int folio)
{
    if (xml.isEmpty())
        return {};
    auto pdf = printing::ArchivoPdf(QFileInfo(xml).absolutePath(), serie, folio);
    return pdf && QFileInfo::exists(*pdf) ? *pdf : QString();
}

} // namespace capture

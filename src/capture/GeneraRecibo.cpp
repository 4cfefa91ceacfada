#include "capture/GeneraRecibo.h"

#include "capture/CampoEsquema.h"
#include "cfdi/XmlTimbrado40.h"
#include "pac/ImagenQR.h"
#include "platform/db/Db.h"
#include "printing/TextosImpresion.h"
#include "shell/Permisos.h"
#include "shell/Restauracion.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QXmlStreamReader>
#include <QtGlobal>

namespace capture {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;

namespace {

const QString kVersion = QStringLiteral("4.0");

// Stamps the saved document, then completes and prints it.
Result<ResultadoGeneracion> timbraGuardado(EntornoGeneracion &e, const PasosGeneracion &p, int folio,
                                           const QString &previo)
{
    ResultadoGeneracion r;
    r.folio = folio;
    r.xml = previo;
    // Named as the office names it, by its series and folio together ("A12").
    const QString nombre = p.documento + QLatin1Char(0x20) + p.serie.trimmed() + QString::number(folio);
    // A message of an earlier document must not pass for this one's.
    e.pac.estado.TimbradoExitoso = false;
    e.pac.estado.MensajeErrorPAC.clear();
    const bool timbrado = e.clientes ? pac::TimbraDocumento(e.pac, previo, p.serie, folio, *e.clientes)
                                     : pac::TimbraDocumento(e.pac, previo, p.serie, folio);
    if (!timbrado) {
        qWarning("stamping %s-%d: %s", qUtf8Printable(p.serie), folio,
                 qUtf8Printable(e.pac.estado.MensajeErrorPAC));
        AvisaSinTimbre(r, nombre, e.pac.estado);
        return r;
    }
    auto final = p.completa(folio);
    if (!final)
        return final.error();
    if (!final->isEmpty())
        r.xml = *final;
    r.timbrado = true;
    // A printout without its QR cannot be verified: none is written until the QR is made.
    const auto qr = pac::TieneImagenQR(e.pac.db, p.serie, folio);
    if (!qr)
        return qr.error();
    if (!*qr) {
        qWarning("QR of %s-%d: %s", qUtf8Printable(p.serie), folio,
                 qUtf8Printable(e.pac.estado.MensajeErrorPAC));
        AvisaSinQR(r, nombre, e.pac.estado);
        return r;
    }
    if (auto s = p.imprime(folio); !s)
        return s.error();
    r.pdf = pdfGenerado(r.xml, p.serie, folio);
    return r;
}

// The receipt counts as generated once its XML is written, whether the stamp follows or not.
Result<QString> xmlPrevio(EntornoGeneracion &e, const QString &serie, int folio)
{
    platform::xml::SchemaFinding hallazgo;
    cfdi::OpcionesXml opciones = e.xml;
    opciones.hallazgo = &hallazgo;
    auto xml = cfdi::GeneraXML40(e.pac.db, serie, folio, {}, opciones);
    if (!xml) {
        // A value the schema refuses is named as the operator typed it, not as the XML calls it.
        Error error = xml.error();
        if (const auto campo = MensajeCampoFormulario(hallazgo)) {
            error.detail = error.message + QStringLiteral("; ") + error.detail;
            error.message = *campo;
        }
        return error;
    }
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

Error noCoincide(const QString &que)
{
    return Error{
        ErrorKind::Validation,
        QStringLiteral("capture.coteja"),
        QStringLiteral("El recibo no se generó: ") + que +
            QStringLiteral(" No se tomó folio ni se envió nada; revise la captura y vuelva a generar."),
        {}};
}

// The receipt as written (its pre-stamp XML) against what the capture showed: every concept that
// is an object of tax carries its taxes, and the amounts are those of the totals boxes.
Status cotejaConCaptura(const QString &archivo, const DocumentoCaptura &doc)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("capture.coteja"),
                     QStringLiteral("No se pudo leer el XML del recibo."),
                     archivo + QStringLiteral(": ") + f.errorString()};
    QXmlStreamReader x(&f);
    QStringList pila;
    QMap<QString, QString> totales;
    int concepto = 0;
    QString objetoImp;
    QString descripcion;
    bool conImpuestos = false;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QString nombre = x.namespaceUri() == cfdi::ns::kCfdi ? x.name().toString() : QString();
            const QString padre = pila.isEmpty() ? QString() : pila.last();
            const auto a = x.attributes();
            if (nombre == QLatin1String("Comprobante")) {
                for (const char *n : {"SubTotal", "Descuento", "Total"})
                    totales.insert(QString::fromLatin1(n), a.value(QString::fromLatin1(n)).toString());
            } else if (nombre == QLatin1String("Concepto")) {
                ++concepto;
                objetoImp = a.value(QStringLiteral("ObjetoImp")).toString();
                descripcion = a.value(QStringLiteral("Descripcion")).toString();
                conImpuestos = false;
            } else if (nombre == QLatin1String("Impuestos") && padre == QLatin1String("Concepto")) {
                conImpuestos = true;
            } else if (nombre == QLatin1String("Impuestos") && padre == QLatin1String("Comprobante")) {
                for (const char *n : {"TotalImpuestosTrasladados", "TotalImpuestosRetenidos"})
                    totales.insert(QString::fromLatin1(n), a.value(QString::fromLatin1(n)).toString());
            }
            pila.append(nombre);
        } else if (t == QXmlStreamReader::EndElement) {
            if (!pila.isEmpty() && pila.takeLast() == QLatin1String("Concepto") &&
                objetoImp == kObjetoImpConImpuestos && !conImpuestos)
                return noCoincide(QStringLiteral("la partida %1 (%2) es objeto de impuesto (ObjetoImp 02) y "
                                                 "el documento escrito no lleva sus impuestos, aunque la "
                                                 "captura los muestra.")
                                      .arg(concepto)
                                      .arg(descripcion));
        }
    }
    if (x.hasError())
        return Error{ErrorKind::Validation, QStringLiteral("capture.coteja"),
                     QStringLiteral("No se pudo leer el XML del recibo."), x.errorString()};
    const EncabezadoDocumento &e = doc.encabezado;
    // A payment or a transfer states no amounts; the header keeps them at zero.
    if (e.textoTipoComprobante == QStringLiteral("Pago") ||
        e.textoTipoComprobante == QStringLiteral("Traslado"))
        return {};
    const struct {
        const char *atributo;
        const char *nombre;
        const Decimal &mostrado;
        // The tax totals are not compared one by one: a generic receiver's withholdings are left out of
        // the document by rule, and the header keeps the captured figure; a lost tax shows in the Total.
    } montos[] = {{"SubTotal", "Subtotal", e.subtotal},
                  {"Descuento", "Descuento", e.descuento},
                  {"Total", "Total", e.total}};
    QStringList diferencias;
    for (const auto &m : montos) {
        const QString escrito = totales.value(QString::fromLatin1(m.atributo));
        const Decimal valor = escrito.isEmpty() ? Decimal(0) : Decimal::parse(escrito).valueOr(Decimal());
        if (valor != m.mostrado)
            diferencias << QStringLiteral("%1: %2 en el documento y %3 en la captura")
                               .arg(QString::fromLatin1(m.nombre),
                                    escrito.isEmpty() ? QStringLiteral("0") : escrito, m.mostrado.toString());
    }
    if (!diferencias.isEmpty())
        return noCoincide(QStringLiteral("el documento escrito no coincide con lo que muestra la captura (") +
                          diferencias.join(QStringLiteral("; ")) + QStringLiteral(")."));
    return {};
}

// A lease receipt's own steps; its printouts carry the stored addendum when `incluirAddenda`.
PasosGeneracion pasosRecibo(EntornoGeneracion &e, const QString &serie, bool incluirAddenda)
{
    PasosGeneracion p;
    p.serie = serie;
    p.documento = QStringLiteral("El recibo");
    p.xmlPrevio = [&e, serie](int folio) { return xmlPrevio(e, serie, folio); };
    p.completa = [&e, serie](int folio) -> Result<QString> {
        auto final = cfdi::GeneraXMLTimbrado40(e.pac.db, serie, folio, {}, e.xml);
        if (!final)
            return final.error();
        if (*final && e.xml.avisos)
            e.xml.avisos->append((*final)->avisos);
        return *final ? (*final)->ruta : QString();
    };
    p.imprime = [&e, serie, incluirAddenda](int folio) {
        return e.impresion.imprimeFactura(kVersion, serie, folio, {.incluirAddenda = incluirAddenda});
    };
    // The report is drawn at once; the viewer keeps its pages after the rows are gone.
    p.vistaPrevia = [&e, serie, incluirAddenda](int folio) {
        return e.impresion.vistaPreviaFactura(kVersion, serie, folio,
                                              {.incluirAddenda = incluirAddenda, .mantenAbierto = true});
    };
    return p;
}

PasosGeneracion pasosRecibo(EntornoGeneracion &e, const DocumentoCaptura &doc)
{
    auto p = pasosRecibo(e, doc.encabezado.serie, doc.addendaPdf);
    p.guarda = [&e, &doc] { return GuardarDocumento(e.pac.db, e.pac.sink, doc, e.sesion, e.sello); };
    // Before the save commits (no folio is used): what goes out is what the capture showed.
    p.xmlPrevio = [&e, &doc](int folio) -> Result<QString> {
        auto previo = xmlPrevio(e, doc.encabezado.serie, folio);
        if (!previo)
            return previo;
        if (auto s = cotejaConCaptura(*previo, doc); !s) {
            QFile::remove(*previo);
            return s.error();
        }
        return previo;
    };
    return p;
}

} // namespace

void AvisaSinTimbre(ResultadoGeneracion &r, const QString &documento, const pac::EstadoPac &estado)
{
    const pac::CausaFalla falla = pac::CausaSinTimbre(estado);
    // A printout without the stamp has no fiscal value: none is made until the stamp is stored.
    r.aviso = documento + QStringLiteral(" quedó guardado y sellado, pero no se timbró: ") + falla.causa +
              QStringLiteral(" Puede solicitar el timbre más tarde.") +
              QStringLiteral(" No se genera su PDF hasta que se timbre (sin timbre no tiene valor "
                             "fiscal): en Documentos Electrónicos, selecciónelo y pulse Visualizar PDF.");
    r.detalle = falla.detalle;
}

void AvisaSinQR(ResultadoGeneracion &r, const QString &documento, const pac::EstadoPac &estado)
{
    const QString falla = estado.MensajeErrorPAC.trimmed();
    r.sinQR = true;
    r.aviso = documento + QStringLiteral(" quedó timbrado y su XML guardado. ") +
              (falla.isEmpty() ? QStringLiteral("No se pudo generar su código QR.") : falla) +
              QStringLiteral(" No se genera su PDF sin el código QR: en Documentos Electrónicos, "
                             "selecciónelo y pulse Visualizar PDF para generar el código QR y el PDF.");
}

namespace {

// What the writers of the road had to tell (a stamped file kept aside) goes before the road's own
// notice.
class AvisosArchivos {
public:
    explicit AvisosArchivos(EntornoGeneracion &e) : m_e(e), m_antes(e.xml.avisos)
    {
        e.xml.avisos = &m_avisos;
    }
    ~AvisosArchivos() { m_e.xml.avisos = m_antes; }
    Result<ResultadoGeneracion> agrega(Result<ResultadoGeneracion> r)
    {
        if (r && !m_avisos.isEmpty()) {
            QStringList todo = m_avisos;
            if (!r->aviso.isEmpty())
                todo << r->aviso;
            r->aviso = todo.join(QLatin1Char('\n'));
        }
        if (m_antes)
            m_antes->append(m_avisos);
        return r;
    }

private:
    EntornoGeneracion &m_e;
    QStringList *m_antes;
    QStringList m_avisos;
};

Result<ResultadoGeneracion> generaConPasos(EntornoGeneracion &e, const PasosGeneracion &p);
Result<ResultadoGeneracion> timbraConPasos(EntornoGeneracion &e, const PasosGeneracion &p, int folio);

} // namespace

// A restore at another workstation waits for the whole road: a document stamped meanwhile would
// leave the database without being in what its operator confirmed.
Result<ResultadoGeneracion> GeneraConPasos(EntornoGeneracion &e, const PasosGeneracion &p)
{
    const shell::TurnoEscritura turno(e.pac.db);
    if (!turno.tomado())
        return turno.tomado().error();
    AvisosArchivos avisos(e);
    return avisos.agrega(generaConPasos(e, p));
}

Result<ResultadoGeneracion> TimbraConPasos(EntornoGeneracion &e, const PasosGeneracion &p, int folio)
{
    const shell::TurnoEscritura turno(e.pac.db);
    if (!turno.tomado())
        return turno.tomado().error();
    AvisosArchivos avisos(e);
    return avisos.agrega(timbraConPasos(e, p, folio));
}

namespace {

// The operator's standing as the database holds it now: he may have been deactivated, removed or
// had the right taken at another workstation since the form opened.
Status compruebaOperador(EntornoGeneracion &e)
{
    return shell::CompruebaPermiso(e.pac.db, e.sesion.usuario, shell::Permiso::p_generar_documentos,
                                   shell::MensajeSinPermiso(e.sesion.usuario));
}

Result<ResultadoGeneracion> generaConPasos(EntornoGeneracion &e, const PasosGeneracion &p)
{
    // The pre-stamp file is written and checked before the save commits: a document the schema
    // refuses could never be stamped, so it must not keep a folio.
    platform::db::Transaction tx(e.pac.db);
    if (!tx.begun().ok())
        return tx.begun().error();
    // Refused, no folio is taken and nothing is sent.
    if (auto v = compruebaOperador(e); !v)
        return v.error();
    auto folio = p.guarda();
    if (!folio)
        return folio.error();
    if (*folio == 0)
        return ResultadoGeneracion{};
    auto previo = p.xmlPrevio(*folio);
    if (!previo)
        return previo.error();
    if (auto s = tx.commit(); !s) {
        QFile::remove(*previo);
        return s.error();
    }
    return timbraGuardado(e, p, *folio, *previo);
}

Result<ResultadoGeneracion> timbraConPasos(EntornoGeneracion &e, const PasosGeneracion &p, int folio)
{
    // Nothing is sent for an operator who lost his standing since the form opened; a stamp that
    // comes back is stored whatever changes meanwhile, for the provider keeps it.
    {
        platform::db::Transaction tx(e.pac.db);
        if (!tx.begun().ok())
            return tx.begun().error();
        if (auto v = compruebaOperador(e); !v)
            return v.error();
        if (auto s = tx.commit(); !s)
            return s.error();
    }
    auto previo = p.xmlPrevio(folio);
    if (!previo)
        return previo.error();
    return timbraGuardado(e, p, folio, *previo);
}

} // namespace

Status VistaPreviaConPasos(EntornoGeneracion &e, const PasosGeneracion &p)
{
    platform::db::Transaction tx(e.pac.db);
    if (!tx.begun().ok())
        return tx.begun();
    auto folio = p.guarda();
    if (!folio)
        return folio.error();
    if (*folio == 0)
        return {};
    auto s = p.vistaPrevia(*folio);
    tx.rollback();
    return s;
}

Result<ResultadoGeneracion> GeneraRecibo(EntornoGeneracion &e, const DocumentoCaptura &doc)
{
    return GeneraConPasos(e, pasosRecibo(e, doc));
}

Result<ResultadoGeneracion> TimbraRecibo(EntornoGeneracion &e, const QString &serie, int folio)
{
    // The printout keeps the addendum as the operator chose when the receipt was captured.
    auto addenda = AddendaEnPdf(e.pac.db, serie, folio);
    if (!addenda)
        return addenda.error();
    return TimbraConPasos(e, pasosRecibo(e, serie, *addenda), folio);
}

Status VistaPreviaRecibo(EntornoGeneracion &e, const DocumentoCaptura &doc)
{
    return VistaPreviaConPasos(e, pasosRecibo(e, doc));
}

QString pdfGenerado(const QString &xml, const QString &serie, int folio)
{
    if (xml.isEmpty())
        return {};
    auto pdf = printing::ArchivoPdf(QFileInfo(xml).absolutePath(), serie, folio);
    return pdf && QFileInfo::exists(*pdf) ? *pdf : QString();
}

} // namespace capture

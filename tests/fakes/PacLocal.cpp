/*
 * Installs two handlers on a loopback server that share one state block. The service handler reads
 * the operation out of the SOAP body, notes the request and builds the matching answer; the status
 * handler notes its request too and looks the UUID up among those the service handler cancelled.
 * UUIDs are put in upper case both when stored and when looked up, so the letter case a client
 * uses does not matter. The handlers hold the state weakly, while the PacLocal object owns it.
 */
#include "fakes/PacLocal.h"

#include "fakes/PacCancelacion.h"

#include <QDateTime>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace fakes {

// The mutex guards operaciones and cancelados. The registro has a lock of its own and is used
// without this one.
struct PacLocal::Estado {
    Registro registro;
    mutable QMutex mutex;
    QStringList operaciones;
    QSet<QString> cancelados;
};

QByteArray RespuestaConsultaSAT(const QString &estado, const QString &esCancelable,
                                const QString &estatusCancelacion)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    abreSobreSoap(w, QStringLiteral("s"));
    w.writeStartElement(QStringLiteral("ConsultaResponse"));
    w.writeDefaultNamespace(QStringLiteral("http://tempuri.org/"));
    w.writeStartElement(QStringLiteral("ConsultaResult"));
    // Declares the prefix on ConsultaResult before its children are written; otherwise the writer
    // would make up a prefix for that namespace instead of a:.
    w.writeNamespace(
        QStringLiteral("http://schemas.datacontract.org/2004/07/Sat.Cfdi.Negocio.ConsultaCfdi.Servicio"),
        QStringLiteral("a"));
    const QString a =
        QStringLiteral("http://schemas.datacontract.org/2004/07/Sat.Cfdi.Negocio.ConsultaCfdi.Servicio");
    w.writeTextElement(a, QStringLiteral("CodigoEstatus"),
                       QStringLiteral("S - Comprobante obtenido satisfactoriamente."));
    w.writeTextElement(a, QStringLiteral("EsCancelable"), esCancelable);
    w.writeTextElement(a, QStringLiteral("Estado"), estado);
    w.writeTextElement(a, QStringLiteral("EstatusCancelacion"), estatusCancelacion);
    w.writeEndDocument();
    return out;
}

namespace {

const Canned kXml{200, "text/xml; charset=utf-8", {}, 0};

// A one-page PDF, blank: what is in the agreement is the provider's business.
const QByteArray kManifiestoPdf = "%PDF-1.4\n"
                                  "1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                                  "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                                  "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>endobj\n"
                                  "trailer<</Root 1 0 R>>\n%%EOF\n";

// Copies the shared 200 answer and changes only its body, so status and content type stay the same
// for each XML reply.
Canned xml(QByteArray cuerpo)
{
    Canned c = kXml;
    c.body = std::move(cuerpo);
    return c;
}

// The operation is the first element of the envelope's body, whatever SOAPAction came with it.
QString operacion(const Recorded &r)
{
    // Compares local names, so the client's choice of prefix does not matter. For Envelope, Body,
    // TimbrarCFDI33 the flag goes false, then true, and the third name is returned. Text that is
    // not XML, or has nothing inside Body, ends the loop and gives an empty string.
    QXmlStreamReader x(r.body);
    bool cuerpo = false;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (cuerpo)
            return x.name().toString();
        cuerpo = x.name() == u"Body";
    }
    return {};
}

} // namespace

PacLocal::PacLocal(LoopbackServer &servidor) : d(std::make_shared<Estado>())
{
    // A handler that runs after the PacLocal is gone fails to lock this: it still answers, but
    // notes nothing and finds no UUID cancelled.
    const std::weak_ptr<Estado> estado = d;
    const auto anota = [estado](const Recorded &r, const QString &op) {
        if (const auto e = estado.lock()) {
            e->registro.guarda(r);
            QMutexLocker lock(&e->mutex);
            e->operaciones << op;
        }
    };

    servidor.answerWith(kRutaServicioLocal, [estado, anota](const Recorded &r) -> Canned {
        const QString op = operacion(r);
        anota(r, op);
        if (op == u"TimbrarCFDI33") {
            const QByteArray documento =
                QByteArray::fromBase64(ValorEnSolicitud(r.body, QStringLiteral("xml")).toLatin1());
            // The leading space makes the attribute name match whole, and the plus sign asks for
            // at least one character, so an empty Sello is answered with 301 like a missing one.
            const auto sello =
                QRegularExpression(QStringLiteral(" Sello=\"([^\"]+)\"")).match(QString::fromUtf8(documento));
            if (!sello.hasMatch())
                return xml(RespuestaDfacture(QStringLiteral("301"), QStringLiteral("XML mal formado"),
                                             QStringLiteral("El documento no trae Sello")));
            DatosTimbre timbre;
            timbre.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            // Keeps the 19 characters of a form like 2024-03-01T10:15:30, with nothing after the
            // seconds.
            timbre.fechaTimbrado = QDateTime::currentDateTime().toString(Qt::ISODate).left(19);
            timbre.selloCFD = sello.captured(1);
            return xml(RespuestaDfacture(QStringLiteral("100"), QStringLiteral("Timbrado"), {}, &timbre));
        }
        if (op == u"CancelarCFDI") {
            // A refusal returns before the UUID is stored, so the status of a refused cancellation
            // does not change.
            if (const auto rechazo = RevisaCancelarDfacture(r.body))
                return xml(*rechazo);
            if (const auto e = estado.lock()) {
                QMutexLocker lock(&e->mutex);
                e->cancelados.insert(ValorEnSolicitud(r.body, QStringLiteral("uuid")).toUpper());
            }
            return xml(RespuestaCancelarDfacture(QStringLiteral("201"), QStringLiteral("Cancelado")));
        }
        // The acknowledgement is built for the UUID asked about, without looking at the cancelled
        // set.
        if (op == u"AcuseCancelacion")
            return xml(RespuestaAcuseDfacture(
                AcuseCancelacionFalso(ValorEnSolicitud(r.body, QStringLiteral("uuid"))).toBase64()));
        if (op == u"FirmaManifiesto") {
            // The signed agreement comes back as a PDF; a request without the issuer or its key is
            // answered the way the service answers it, with the error in the agreement's place.
            if (ValorEnSolicitud(r.body, QStringLiteral("rfc")).isEmpty() ||
                ValorEnSolicitud(r.body, QStringLiteral("llave")).isEmpty())
                return xml(RespuestaOperacionDfacture(
                    op,
                    {{QStringLiteral("a:manifiesto"), QStringLiteral("error: faltan el RFC o la llave")}}));
            return xml(RespuestaOperacionDfacture(
                op, {{QStringLiteral("a:manifiesto"), QString::fromLatin1(kManifiestoPdf.toBase64())}}));
        }
        if (op == u"ConsultarPendientesCFDI")
            return xml(RespuestaPendientesDfacture(QStringLiteral("1100"), QStringLiteral("Sin pendientes")));
        // A body with no readable operation ends here too, with an empty name in the text.
        return Canned{500, "text/plain", "Operacion desconocida: " + op.toUtf8(), 0};
    });

    servidor.answerWith(kRutaEstatusLocal, [estado, anota](const Recorded &r) -> Canned {
        anota(r, QStringLiteral("Consulta"));
        const QString expresion = ValorEnSolicitud(r.body, QStringLiteral("expresionImpresa"));
        // From "?re=A&id=ab-1&fe=x" the first section leaves "ab-1&fe=x", the second "ab-1", and
        // the result is "AB-1".
        const QString uuid =
            expresion.section(QStringLiteral("id="), 1).section(QLatin1Char('&'), 0, 0).toUpper();
        bool cancelado = false;
        if (const auto e = estado.lock()) {
            QMutexLocker lock(&e->mutex);
            cancelado = e->cancelados.contains(uuid);
        }
        // A UUID that was not cancelled here reads Vigente, even if this server never stamped it.
        return cancelado ? xml(RespuestaConsultaSAT(QStringLiteral("Cancelado"),
                                                    QStringLiteral("Cancelable sin aceptación"),
                                                    QStringLiteral("Cancelado sin aceptación")))
                         : xml(RespuestaConsultaSAT(QStringLiteral("Vigente"),
                                                    QStringLiteral("Cancelable sin aceptación"), {}));
    });
}

PacLocal::~PacLocal() = default;

// The reference points into the shared state, so it must not be kept longer than this object.
const Registro &PacLocal::registro() const
{
    return d->registro;
}

QStringList PacLocal::operaciones() const
{
    // Returns a copy taken under the lock, so the caller can walk it while more requests are
    // noted.
    QMutexLocker lock(&d->mutex);
    return d->operaciones;
}

} // namespace fakes

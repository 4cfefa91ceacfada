/*
 * Speaks to the Dfacture SOAP service for two tasks: stamping a document and fetching a
 * cancellation acknowledgement. Stamping runs as a chain in which each step calls the next: build
 * the envelope, send it, read the result code, then store the stamp. Its progress and error text
 * travel in the shared `e.estado`. The acknowledgement follows a similar chain inside a retry
 * loop, but hands its text back through an output parameter.
 */
#include "pac/Dfacture.h"

#include "pac/Ateb.h"
#include "pac/Intercambio.h"
#include "pac/TimbreFiscal.h"
#include "platform/net/SoapAnswer.h"

#include <QThread>
#include <QXmlStreamWriter>

namespace pac {

using platform::net::SoapAnswer;

namespace {

// Ends in a slash so that a field name can be appended directly. The prefixes are part of the
// path.
const QString kResultado = QStringLiteral("s:Envelope/s:Body/TimbrarCFDI33Response/TimbrarCFDI33Result/");

QString textoDe(const SoapAnswer &xml, const QString &ruta)
{
    return xml.text(ruta).value_or(QString());
}

// The stamp element inside a stamped document: from its start tag up to the first "/>".
QString timbreDelDocumento(const QString &documento)
{
    // Relies on the stamp being an element without children, closed by "/>". If it starts at 100
    // and the closing mark is found at 900, 802 characters are taken, the two of the mark
    // included. A missing start or end gives an empty text.
    const qsizetype inicio = documento.indexOf(u"<tfd:TimbreFiscalDigital");
    if (inicio < 0)
        return {};
    const qsizetype fin = documento.indexOf(u"/>", inicio);
    if (fin < 0)
        return {};
    return documento.mid(inicio, fin + 2 - inicio);
}

} // namespace

QByteArray SolicitudDfacture(const QString &operacion, const QString &espacio,
                             const QList<QPair<QString, QString>> &campos)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("s:Envelope"));
    w.writeAttribute(QStringLiteral("xmlns:s"), QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    w.writeStartElement(QStringLiteral("s:Body"));
    w.writeStartElement(operacion);
    // Declared as the default namespace on the operation, so the child elements belong to it
    // without a prefix of their own.
    w.writeAttribute(QStringLiteral("xmlns"), espacio);
    // Children keep the order of the list, which is why the fields come as pairs and not as a map.
    // The writer escapes characters such as "&" in the values.
    for (const auto &[nombre, valor] : campos)
        w.writeTextElement(nombre, valor);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool TimbraDfacture(EntornoPac &e, const SolicitudTimbrado &s)
{
    const auto archivo = LeeArchivoSinSaltos(s.ruta);
    if (!archivo) {
        e.estado.MensajeErrorPAC = archivo.error().message;
        return false;
    }
    // The padding is left out: a file of 4 bytes gives 6 characters instead of 8 ending in "==".
    const QString xml = QString::fromLatin1(archivo->toBase64(QByteArray::OmitTrailingEquals));
    const QByteArray sobre = SolicitudDfacture(QStringLiteral("TimbrarCFDI33"), e.config.espacioDfacture,
                                               {{QStringLiteral("user"), e.config.usuarioDfacture},
                                                {QStringLiteral("password"), e.config.passwordDfacture},
                                                {QStringLiteral("xml"), xml}});
    // Drops the message of an earlier attempt, so that whatever is found afterwards comes from
    // this exchange.
    e.estado.MensajeErrorPAC.clear();
    return EnviaSolicitudTimbradoDfacture(e, sobre, s);
}

bool EnviaSolicitudTimbradoDfacture(EntornoPac &e, const QByteArray &sobre, const SolicitudTimbrado &s)
{
    // The PAC's own stamping address from PACS; the configured service when it has no row.
    const QString direccion = s.direccion.isEmpty() ? e.config.direccionDfacture : s.direccion;
    // The callback ignores the bytes it receives and only names the document: series A and folio
    // 12 give "A12" at the end of the text.
    const auto cuerpo = EnviaSoapPac(
        e.config, direccion, sobre, s.soapAction, e.estado, e.estado.MensajeErrorPAC, e.espera,
        QStringLiteral(" Enviando a Web Service SAT... "), [&s](const QByteArray &) -> QString {
            return QStringLiteral("Al Timbrar la Factura: ") + s.serie + QString::number(s.folio);
        });
    if (!cuerpo)
        return false;
    return LeeRespuestaTimbradoDfacture(e, *cuerpo, s);
}

bool LeeRespuestaTimbradoDfacture(EntornoPac &e, const QByteArray &respuesta, const SolicitudTimbrado &s)
{
    const auto xml = SoapAnswer::parse(respuesta);
    if (!xml) {
        e.estado.MensajeErrorPAC = TextoErrorXml(xml.error());
        return false;
    }
    // Without a code there is no telling a stamp from a refusal, so nothing is stored and error 91
    // is reported. The code is trimmed below because the next step compares it exactly.
    const auto codigo = xml->text(kResultado + QStringLiteral("a:codigo"));
    if (!codigo) {
        e.estado.MensajeErrorPAC =
            TextoErrorNumero(91, QStringLiteral("La respuesta del PAC no contiene a:codigo"));
        return false;
    }
    return GuardaTimbreDfacture(e, *xml, s, codigo->trimmed());
}

bool GuardaTimbreDfacture(EntornoPac &e, const SoapAnswer &respuesta, const SolicitudTimbrado &s,
                          const QString &codigo)
{
    // Reset before anything is decided, so a refused code cannot leave the success of an earlier
    // document standing.
    e.estado.TimbradoExitoso = false;
    // Both accepted codes lead to a stamp. For the others, the PAC's message and detail are shown
    // with the document's number; fields missing from the answer simply appear blank.
    if (codigo != u"100" && codigo != u"506") {
        e.estado.MensajeErrorPAC =
            QStringLiteral("Problema: \r\nDocumento: ") + s.serie + QString::number(s.folio) +
            QStringLiteral("\r\n Código: ") + codigo + QStringLiteral("\r\n Mensaje: ") +
            textoDe(respuesta, kResultado + QStringLiteral("a:mensaje")) + QStringLiteral("\r\n Detalle: ") +
            textoDe(respuesta, kResultado + QStringLiteral("a:mensajedetallado"));
        return false;
    }
    std::optional<ValoresTimbre> valores;
    std::optional<QString> devuelto;
    if (codigo == u"100") {
        const QString t = kResultado + QStringLiteral("a:Timbre/a:");
        // An answer with code 100 but no stamp element leaves `valores` empty instead of filling
        // it with blank fields, so the two cases remain distinguishable when storing.
        if (respuesta.has(kResultado + QStringLiteral("a:Timbre"))) {
            ValoresTimbre v;
            v.UUID = textoDe(respuesta, t + QStringLiteral("UUID"));
            v.FechaTimbrado = textoDe(respuesta, t + QStringLiteral("FechaTimbrado"));
            v.RfcProvCertif = textoDe(respuesta, t + QStringLiteral("RfcProvCertif"));
            v.SelloCFD = textoDe(respuesta, t + QStringLiteral("SelloCFD"));
            v.NoCertificadoSAT = textoDe(respuesta, t + QStringLiteral("NoCertificadoSAT"));
            v.SelloSAT = textoDe(respuesta, t + QStringLiteral("SelloSAT"));
            valores = v;
        }
    } else {
        // Stamped before: the stamp is read from the stamped document the PAC returns.
        const QByteArray documento =
            DecodificaBase64Respuesta(textoDe(respuesta, kResultado + QStringLiteral("a:xml")));
        // The whole returned document is kept as well as its stamp, and both go to GuardaTimbre.
        // With code 100 `devuelto` stays empty because the answer brings only values.
        devuelto = QString::fromUtf8(documento);
        valores = LeeTimbre(timbreDelDocumento(*devuelto));
    }
    // Without values the stamp text is empty, and GuardaTimbre is still called; its result decides
    // what the caller gets.
    const QString timbrado = valores ? ArmaTimbre(*valores) : QString();
    const bool guardado = GuardaTimbre(e, s.serie, s.folio, s.ruta, timbrado, valores, false, devuelto);
    // The message is cleared only after a successful store, so a failure does not lose the text
    // that explains it.
    if (guardado)
        e.estado.MensajeErrorPAC.clear();
    return guardado;
}

bool ArmaSolicitudAcuseCancelacionDfacture(EntornoPac &e, const QString &serie, int folio, QString &acuse)
{
    const auto uuid = LeeUUIDDocumento(e.db, serie, folio);
    // A failed query and a document without an electronic record end the same way, before anything
    // is sent.
    if (!uuid || !uuid->has_value())
        return false;
    const QByteArray sobre = SolicitudDfacture(QStringLiteral("AcuseCancelacion"), e.config.espacioDfacture,
                                               {{QStringLiteral("user"), e.config.usuarioDfacture},
                                                {QStringLiteral("password"), e.config.passwordDfacture},
                                                {QStringLiteral("uuid"), **uuid}});
    e.estado.MensajeErrorPAC.clear();
    // The namespace and the action are joined without adding a separator, so the configured
    // namespace must end in a slash, as the default does.
    const QString accion = e.config.espacioDfacture + QStringLiteral("IWSTimbradoSOAP/AcuseCancelacion");
    // At least one attempt is made even if the count is zero or negative. With the defaults, three
    // attempts have two pauses of 1000 ms between them, and the calling thread sleeps through
    // each.
    const int intentos = qMax(1, e.config.intentosAcuse);
    for (int i = 0; i < intentos; ++i) {
        if (i > 0 && e.config.pausaReintentoMs > 0)
            QThread::msleep(ulong(e.config.pausaReintentoMs));
        // The same envelope is sent each time. Only a failed exchange is repeated: once an answer
        // arrives the loop ends, even if it brings no acknowledgement, so a true result does not
        // mean that `acuse` was filled.
        if (EnviaSolicitudAcuseCancelacionDfacture(e, sobre, accion, acuse))
            return true;
    }
    return false;
}

bool EnviaSolicitudAcuseCancelacionDfacture(EntornoPac &e, const QByteArray &sobre, const QString &soapAction,
                                            QString &acuse)
{
    FallaIntercambio falla;
    // This request goes to the configured service address, not to the per-document address that
    // stamping may use. The failure details stay in the local `falla`.
    const auto respuesta = EnviaSoap(e.config, e.config.direccionDfacture, sobre, soapAction, falla, e.espera,
                                     QStringLiteral(" Solicitando el acuse de cancelación... "));
    if (!respuesta)
        return false;
    return LeeRespuestaAcuseCancelacionDfacture(respuesta->cuerpo, acuse);
}

bool LeeRespuestaAcuseCancelacionDfacture(const QByteArray &respuesta, QString &acuse)
{
    const auto xml = SoapAnswer::parse(respuesta);
    // An answer that is not readable XML also counts as a finished exchange, which stops the
    // caller from repeating it.
    if (!xml)
        return true;
    const auto texto = xml->text(
        QStringLiteral("s:Envelope/s:Body/AcuseCancelacionResponse/AcuseCancelacionResult/a:acuse"));
    if (!texto)
        return true;
    QByteArray bytes = DecodificaBase64Respuesta(*texto);
    // Removes the mark wherever it occurs, not just at the start, since other bytes may come
    // before it.
    bytes.replace("\xEF\xBB\xBF", "");
    const qsizetype inicio = bytes.indexOf('<');
    // With "ab<" the first tag is at 2 and two bytes are dropped. Position 0 needs no cut, and -1,
    // when there is no tag, leaves the bytes whole.
    if (inicio > 0)
        bytes.remove(0, inicio);
    acuse = QString::fromUtf8(bytes);
    return true;
}

} // namespace pac

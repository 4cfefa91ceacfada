/*
 * Signs an issuer up as a client at a PAC's administration service through one SOAP call.
 * AltaClientePac checks the credentials, derives the namespace from the endpoint, builds the
 * envelope and sends it; the answer is then reduced to true or false plus a message. The same
 * namespace serves the body and the SOAP action, so both follow the configured host.
 */
#include "pac/AltaClientePac.h"

#include "platform/net/SoapAnswer.h"

#include <QUrl>
#include <QXmlStreamWriter>

namespace pac {

namespace {

const QString kSoapNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kFaultPath = QStringLiteral("/soap:Envelope/soap:Body/soap:Fault/faultstring");
const QString kResultPath =
    QStringLiteral("/soap:Envelope/soap:Body/ClienteAdd2Response/ClienteAdd2Result/TimbradoUsr");

} // namespace

// Only the host is taken from the endpoint; scheme, port, path and query are dropped. An https
// endpoint on port 8016 still gives an http namespace without a port, since this is an identifier
// and not the address called.
QString EspacioNombresAdminPac(const QString &endpoint)
{
    const QUrl url(endpoint);
    return QStringLiteral("http://") + url.host() + QStringLiteral("/ws/");
}

QByteArray SolicitudClienteAdd2(const QString &ns, const DatosAltaPac &datos)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeNamespace(kSoapNs, QStringLiteral("soap"));
    w.writeStartElement(kSoapNs, QStringLiteral("Envelope"));
    w.writeStartElement(kSoapNs, QStringLiteral("Header"));
    // Coming after the start of Header, this declaration lands on Header itself and lets the
    // elements below go without a prefix. Its scope closes with Header, so Body declares it again.
    w.writeDefaultNamespace(ns);
    w.writeStartElement(ns, QStringLiteral("AuthenticationSoapHeader"));
    w.writeTextElement(ns, QStringLiteral("User"), datos.usuario);
    w.writeTextElement(ns, QStringLiteral("Password"), datos.password);
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(kSoapNs, QStringLiteral("Body"));
    w.writeDefaultNamespace(ns);
    w.writeStartElement(ns, QStringLiteral("ClienteAdd2"));
    w.writeTextElement(ns, QStringLiteral("RFC"), datos.rfc);
    w.writeTextElement(ns, QStringLiteral("RazonSocial"), datos.razonSocial.trimmed());
    w.writeTextElement(ns, QStringLiteral("ContactoEmail"), datos.email);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    return out;
}

QString FallaClienteExistente(const QString &resellerCompany)
{
    return QStringLiteral("Server was unable to process request. ---> El RFC ya existe como cliente para ") +
           resellerCompany + QLatin1Char('.');
}

bool LeeRespuestaClienteAdd2(const QByteArray &answer, const QString &resellerCompany, QString &mensaje)
{
    const auto doc = platform::net::SoapAnswer::parse(answer);
    if (!doc) {
        mensaje = QStringLiteral("ErrDescription: ") + QString::fromUtf8(answer);
        return false;
    }
    if (const auto fault = doc->text(kFaultPath)) {
        const QString text = fault->trimmed();
        // The whole sentence has to match, reseller name and final period included; a different
        // fault is a failure. Signing up an RFC that is already a client thus counts as success
        // and leaves `mensaje` alone.
        if (text == FallaClienteExistente(resellerCompany))
            return true;
        mensaje = text;
        return false;
    }
    // Only the element's presence counts; its content is not read.
    if (doc->has(kResultPath))
        return true;
    mensaje = QStringLiteral("ErrDescription: ") + QString::fromUtf8(answer);
    return false;
}

bool EnviaSolicitudAdminPac(const AltaPacConfig &config, const QByteArray &body, const QString &soapAction,
                            QString &mensaje, platform::net::Soap &soap)
{
    const auto answer = soap.call(config.endpoint, body, soapAction);
    if (!answer) {
        qWarning("Alta en el PAC: %s", qUtf8Printable(answer.error().text()));
        return false;
    }
    // SOAP 1.1 sends faults with status 500, and the already-a-client fault must reach the reader.
    if (answer->status != 200 && answer->status != 500) {
        qWarning("Alta en el PAC: HTTP %d", answer->status);
        return false;
    }
    return LeeRespuestaClienteAdd2(answer->body, config.resellerCompany, mensaje);
}

bool AltaClientePac(const AltaPacConfig &config, const DatosAltaPac &datos, QString &MensajeErrorAltaPac)
{
    MensajeErrorAltaPac.clear();
    // Blank credentials are refused before any network call; otherwise they are sent untrimmed.
    if (datos.usuario.trimmed().isEmpty() || datos.password.trimmed().isEmpty()) {
        MensajeErrorAltaPac =
            QStringLiteral("Debe especificar usuario y contraseña Ateb ClienteADD2, VARNEL");
        return false;
    }
    const QString ns = EspacioNombresAdminPac(config.endpoint);
    platform::net::Soap soap(config.soap);
    return EnviaSolicitudAdminPac(config, SolicitudClienteAdd2(ns, datos), ns + QStringLiteral("ClienteAdd2"),
                                  MensajeErrorAltaPac, soap);
}

} // namespace pac

/*
 * Puts one of three questions to the directory service by SOAP and hands back the answer's text.
 * The ArmaSolicitud functions go through consulta, which builds the address and the envelope,
 * posts them and keeps the answer only when each step succeeded. The operation's name forms the
 * path, the SOAPAction, the request element and the response element, so a change in
 * NombreOperacion reaches all four.
 */
#include "pac/Directorio.h"

#include "pac/Intercambio.h"
#include "platform/net/SoapAnswer.h"

#include <QXmlStreamWriter>

namespace pac {

QString NombreOperacion(OperacionDirectorio op)
{
    switch (op) {
    case OperacionDirectorio::ConsultaMultipac: return QStringLiteral("ConsultaMultipac");
    case OperacionDirectorio::ConsultaURLMultipac: return QStringLiteral("ConsultaURLMultipac");
    case OperacionDirectorio::ConsultaUsuariosPacs: return QStringLiteral("ConsultaUsuariosPacs");
    }
    // Only a value outside the enumeration gets here; a new operation needs its own case, or its
    // path and elements come out nameless.
    return {};
}

QString RutaOperacion(OperacionDirectorio op)
{
    return QStringLiteral("/varnel/zev/") + NombreOperacion(op) + QStringLiteral(".php");
}

QString DireccionOperacion(const ConfiguracionPac &config, OperacionDirectorio op)
{
    QString host = config.directorio;
    // RutaOperacion begins with a slash, so those at the end of the host are cut: "host//" becomes
    // "host". A setting made only of slashes ends up empty, and the empty address tells consulta
    // to send nothing.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host.isEmpty() ? QString() : host + RutaOperacion(op);
}

QByteArray SolicitudDirectorio(OperacionDirectorio op, const QString &direccion, const QString &rfc)
{
    const QString codificacion = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
    QByteArray out;
    // Prefixes are literal parts of the names and the xmlns declarations are plain attributes, so
    // the writer manages no namespaces here: a new prefix has to be declared by hand.
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("SOAP-ENV:Envelope"));
    w.writeAttribute(QStringLiteral("xmlns:SOAP-ENV"),
                     QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    w.writeAttribute(QStringLiteral("xmlns:ns1"), direccion);
    w.writeAttribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    w.writeAttribute(QStringLiteral("xmlns:xsi"),
                     QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    w.writeAttribute(QStringLiteral("xmlns:SOAP-ENC"), codificacion);
    w.writeAttribute(QStringLiteral("SOAP-ENV:encodingStyle"), codificacion);
    w.writeStartElement(QStringLiteral("SOAP-ENV:Body"));
    w.writeStartElement(NombreOperacion(op));
    // The other two operations ignore `rfc`. The writer escapes it, so "A&B" travels as "A&amp;B".
    if (op == OperacionDirectorio::ConsultaUsuariosPacs)
        w.writeTextElement(QStringLiteral("rfc"), rfc);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool EnviaSolicitudDirectorio(const ConfiguracionPac &config, OperacionDirectorio op, const QByteArray &sobre,
                              QString &respuesta)
{
    const QString direccion = DireccionOperacion(config, op);
    FallaIntercambio falla;
    const auto r = EnviaSoap(config, direccion + QStringLiteral("?wsdl"), sobre,
                             direccion + QStringLiteral("#") + NombreOperacion(op), falla);
    if (!r || r->status != 200)
        return false;
    return LeeRespuestaDirectorio(op, r->cuerpo, respuesta);
}

bool LeeRespuestaDirectorio(OperacionDirectorio op, const QByteArray &xml, QString &respuesta)
{
    const auto answer = platform::net::SoapAnswer::parse(xml);
    if (!answer)
        return false;
    // The fault is looked up under the prefix soap:, the normal answer under SOAP-ENV:. An answer
    // that matches neither path still ends as False, because Resp is required below.
    if (answer->has(QStringLiteral("soap:Envelope/soap:Body/soap:Fault/faultstring")))
        return false;
    const auto resp = answer->text(QStringLiteral("SOAP-ENV:Envelope/SOAP-ENV:Body/ns1:") +
                                   NombreOperacion(op) + QStringLiteral("Response/Resp"));
    if (!resp)
        return false;
    const QString texto = resp->trimmed();
    if (texto.isEmpty())
        return false;
    // Written only after the last check, so a False leaves the caller's text as it was.
    respuesta = texto;
    return true;
}

namespace {

bool consulta(const ConfiguracionPac &config, OperacionDirectorio op, const QString &rfc, QString &respuesta)
{
    // Emptied before anything can fail, so no earlier answer survives a False. It must not be the
    // same object as `rfc`, which is read afterwards.
    respuesta.clear();
    QString texto;
    const QString direccion = DireccionOperacion(config, op);
    if (direccion.isEmpty())
        return false;
    if (!EnviaSolicitudDirectorio(config, op, SolicitudDirectorio(op, direccion, rfc), texto))
        return false;
    respuesta = texto;
    return true;
}

} // namespace

bool ArmaSolicitudConsultaMultipac(const ConfiguracionPac &config, QString &RespuestaMultipac)
{
    return consulta(config, OperacionDirectorio::ConsultaMultipac, {}, RespuestaMultipac);
}

bool ArmaSolicitudConsultaURLMultipac(const ConfiguracionPac &config, QString &RespuestaURLMultipac)
{
    return consulta(config, OperacionDirectorio::ConsultaURLMultipac, {}, RespuestaURLMultipac);
}

bool ArmaSolicitudConsultaUsuariosPacs(const ConfiguracionPac &config, const QString &RFCContribuyente,
                                       QString &RespuestaUsuariosPacs)
{
    return consulta(config, OperacionDirectorio::ConsultaUsuariosPacs, RFCContribuyente,
                    RespuestaUsuariosPacs);
}

} // namespace pac

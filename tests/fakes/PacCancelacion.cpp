#include "fakes/PacCancelacion.h"

#include "fakes/PacDobles.h"

#include <QXmlStreamWriter>

namespace fakes {

// Shared by the answers that are a flat list of children. Names are written as given, so they must
// already carry the "a:" prefix declared by the wrapper; values are escaped by the writer.
QByteArray RespuestaOperacionDfacture(const QString &operacion, const QList<QPair<QString, QString>> &hijos)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    abreRespuestaDfacture(w, operacion, true);
    for (const auto &[nombre, valor] : hijos)
        w.writeTextElement(nombre, valor);
    // Closes Result, Response, Body and Envelope, which abreRespuestaDfacture leaves open.
    w.writeEndDocument();
    return out;
}

QByteArray RespuestaCancelarDfacture(const QString &codigo, const QString &mensaje)
{
    return RespuestaOperacionDfacture(
        QStringLiteral("CancelarCFDI"),
        {{QStringLiteral("a:codigo"), codigo}, {QStringLiteral("a:mensaje"), mensaje}});
}

// An empty optional means that the request passes and the caller should send its own answer. The
// motive is tested first, so a request lacking both fields gets 310, not 311. Motive "01" without
// folioSustitucion gets 311, while "02" without it passes.
std::optional<QByteArray> RevisaCancelarDfacture(const QByteArray &solicitud)
{
    // A missing element reads as an empty string, which is not in the list, so it is refused just
    // like an unknown motive such as "05".
    const QString motivo = ValorEnSolicitud(solicitud, QStringLiteral("motivo"));
    if (!QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")}
             .contains(motivo))
        return RespuestaCancelarDfacture(QStringLiteral("310"),
                                         QStringLiteral("Motivo de cancelación inválido"));
    if (motivo == u"01" && ValorEnSolicitud(solicitud, QStringLiteral("folioSustitucion")).isEmpty())
        return RespuestaCancelarDfacture(QStringLiteral("311"),
                                         QStringLiteral("Falta el folio de sustitución"));
    return std::nullopt;
}

// An empty list still produces the a:lista element, with nothing in it, so the client sees a list
// with no entries rather than no list.
QByteArray RespuestaPendientesDfacture(const QString &codigo, const QString &mensaje,
                                       const QStringList &uuids)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    abreRespuestaDfacture(w, QStringLiteral("ConsultarPendientesCFDI"), true);
    w.writeTextElement(QStringLiteral("a:codigo"), codigo);
    w.writeTextElement(QStringLiteral("a:mensaje"), mensaje);
    w.writeStartElement(QStringLiteral("a:lista"));
    for (const QString &u : uuids)
        w.writeTextElement(QStringLiteral("a:uuids"), u);
    // Also closes a:lista, which is the last child and so needs no end of its own.
    w.writeEndDocument();
    return out;
}

// Each pair is (code, UUID), giving one result per document besides the overall code. With no
// pairs, a:folios is written empty.
QByteArray RespuestaAceptacionRechazoDfacture(const QString &codigo, const QString &mensaje,
                                              const QList<QPair<QString, QString>> &lista)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    abreRespuestaDfacture(w, QStringLiteral("AceptacionRechazoCFDI"), true);
    w.writeTextElement(QStringLiteral("a:codigo"), codigo);
    w.writeStartElement(QStringLiteral("a:folios"));
    for (const auto &[c, u] : lista) {
        w.writeStartElement(QStringLiteral("a:ListaResultado"));
        w.writeTextElement(QStringLiteral("a:codigo"), c);
        w.writeTextElement(QStringLiteral("a:uuid"), u);
        w.writeEndElement();
    }
    // a:folios has to be closed here so that a:mensaje becomes its sibling rather than one of its
    // children.
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("a:mensaje"), mensaje);
    w.writeEndDocument();
    return out;
}

// The strings are joined without escaping, so the code, UUIDs and RFCs must already be valid as
// XML text. An ampersand in any of them would make the whole answer malformed.
QByteArray RespuestaRelacionadosDfacture(const QString &codigo, const QList<QPair<QString, QString>> &hijos,
                                         const QList<QPair<QString, QString>> &padres)
{
    // Written by hand: the client reads these sections from the raw text, as the service lays them out.
    const auto seccion = [](const char *grupo, const char *vacio,
                            const QList<QPair<QString, QString>> &items) -> QString {
        const QString g = QString::fromLatin1(grupo);
        // An empty group keeps its outer element and holds one empty placeholder: no children
        // gives a:UuidsRelacionadosHijos around a single empty a:UuidHijo.
        if (items.isEmpty())
            return QStringLiteral("<a:") + g + QStringLiteral(">") + QString::fromLatin1(vacio) +
                   QStringLiteral("</a:") + g + QStringLiteral(">");
        QString t = QStringLiteral("<a:") + g + QStringLiteral(">");
        // The pair is (UUID, RFC), but the RFC is written first.
        for (const auto &[uuid, rfc] : items)
            t += QStringLiteral("<a:value><a:RfcEmisor>") + rfc + QStringLiteral("</a:RfcEmisor><a:Uuid>") +
                 uuid + QStringLiteral("</a:Uuid></a:value>");
        return t + QStringLiteral("</a:") + g + QStringLiteral(">");
    };
    const QString cuerpo =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope "
                       "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/"
                       "\"><s:Body><ConsultarRelacionadosCFDIResponse "
                       "xmlns=\"http://tempuri.org/\"><ConsultarRelacionadosCFDIResult "
                       "xmlns:a=\"http://schemas.datacontract.org/2004/07/Servicio\"><a:codigo>") +
        codigo + QStringLiteral("</a:codigo>") + seccion("UuidsRelacionadosHijos", "<a:UuidHijo/>", hijos) +
        seccion("UuidsRelacionadosPadres", "<a:UuidPadre/>", padres) +
        QStringLiteral(
            "</ConsultarRelacionadosCFDIResult></ConsultarRelacionadosCFDIResponse></s:Body></s:Envelope>");
    return cuerpo.toUtf8();
}

// The three status texts are passed through unchanged, so a test can combine them freely; nothing
// here checks that they agree with one another.
QByteArray RespuestaEstatusDfacture(const QString &codigo, const QString &mensaje, const QString &estado,
                                    const QString &esCancelable, const QString &estatusCancelacion)
{
    return RespuestaOperacionDfacture(QStringLiteral("ConsultarEstatusCFDI"),
                                      {{QStringLiteral("a:codigo"), codigo},
                                       {QStringLiteral("a:mensaje"), mensaje},
                                       {QStringLiteral("a:estado"), estado},
                                       {QStringLiteral("a:EsCancelable"), esCancelable},
                                       {QStringLiteral("a:EstatusCancelacion"), estatusCancelacion}});
}

// Returns a fragment without an XML declaration. The two outcomes differ in shape: on success the
// code and message sit inside cancelaciones/cancelacion, on failure directly under the root.
QString ServicioCancelProdigia(const QString &statusOk, const QString &codigo, const QString &mensaje,
                               const QByteArray &acuseBase64)
{
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("servicioCancel"));
    w.writeTextElement(QStringLiteral("statusOk"), statusOk);
    // The comparison is exact, so "True" or "1" takes the error shape and the acknowledgement is
    // dropped.
    if (statusOk == u"true") {
        w.writeStartElement(QStringLiteral("cancelaciones"));
        w.writeStartElement(QStringLiteral("cancelacion"));
        w.writeTextElement(QStringLiteral("codigo"), codigo);
        w.writeTextElement(QStringLiteral("mensaje"), mensaje);
        w.writeEndElement();
        w.writeEndElement();
        // Written on success even when no acknowledgement was given, in which case the element is
        // empty.
        w.writeTextElement(QStringLiteral("acuseCancelBase64"), QString::fromLatin1(acuseBase64));
    } else {
        w.writeTextElement(QStringLiteral("codigo"), codigo);
        w.writeTextElement(QStringLiteral("mensaje"), mensaje);
    }
    w.writeEndElement();
    return out;
}

// Apart from the UUID the text is fixed, so equal arguments give equal bytes and a test can
// compare the result directly. The UUID is inserted unescaped.
QByteArray AcuseCancelacionFalso(const QString &uuid)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Acuse Fecha=\"2024-03-02T09:00:00\" "
                          "RfcEmisor=\"EKU9003173C9\"><Folios><UUID>%1</UUID><EstatusUUID>201</EstatusUUID>"
                          "<Nota>D'Leon</Nota></Folios></Acuse>")
        .arg(uuid)
        .toUtf8();
}

// The acknowledgement must be UTF-8. It goes in as character data, so its markup is escaped and
// the client gets the XML back as a string after parsing the envelope.
QByteArray RespuestaReceptorAteb(const QString &operacion, const QString &codigoError, const QString &mensaje,
                                 const QByteArray &acuse)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    abreSobreSoap(w, QStringLiteral("soap"));
    w.writeStartElement(operacion + QStringLiteral("Response"));
    w.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("https://ateb.example/cancelaservices"));
    w.writeStartElement(operacion + QStringLiteral("Result"));
    w.writeTextElement(QStringLiteral("CodigoError"), codigoError);
    w.writeTextElement(QStringLiteral("Mensaje"), mensaje);
    // The service writes the acknowledgement over several lines.
    w.writeTextElement(QStringLiteral("XmlAcuseSAT"),
                       QString::fromUtf8(acuse).replace(QStringLiteral("><"), QStringLiteral(">\n<")));
    w.writeEndDocument();
    return out;
}

namespace {

// Declared on the inner elements of both Ateb acknowledgements, whose root elements carry no
// namespace. A reader that matches namespaces has to treat the two levels differently.
const QString kEspacioSat = QStringLiteral("http://cancelacfd.sat.gob.mx");

// Pairs are (UUID, issuer RFC), written in the order RFC, receiver, UUID. The receiver's RFC is
// the same constant for every entry.
void relacionados(QXmlStreamWriter &w, const QString &bloque, const QList<QPair<QString, QString>> &lista)
{
    if (lista.isEmpty())
        return;
    w.writeStartElement(bloque);
    w.writeAttribute(QStringLiteral("xmlns"), kEspacioSat);
    for (const auto &[uuid, rfc] : lista) {
        w.writeStartElement(QStringLiteral("UuidRelacionado"));
        w.writeTextElement(QStringLiteral("RfcEmisor"), rfc);
        w.writeTextElement(QStringLiteral("RfcReceptor"), QStringLiteral("EKU9003173C9"));
        w.writeTextElement(QStringLiteral("Uuid"), uuid);
        w.writeEndElement();
    }
    w.writeEndElement();
}

} // namespace

// The root's Uuid is a constant and does not follow the document asked about. The key is embedded
// in a sentence, so "2000" becomes "Clave: 2000 Resultado de la consulta" and the client has to
// pick it out.
QByteArray AcuseRelacionadosAteb(const QString &clave, const QList<QPair<QString, QString>> &hijos,
                                 const QList<QPair<QString, QString>> &padres)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("ConsultaRelacionados"));
    w.writeAttribute(QStringLiteral("Uuid"), QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF"));
    w.writeTextElement(QStringLiteral("Resultado"),
                       QStringLiteral("Clave: ") + clave + QStringLiteral(" Resultado de la consulta"));
    relacionados(w, QStringLiteral("UuidsRelacionadosHijos"), hijos);
    relacionados(w, QStringLiteral("UuidsRelacionadosPadres"), padres);
    w.writeEndElement();
    return out;
}

// With no UUIDs the root holds only its CodEstatus attribute.
QByteArray AcusePendientesAteb(const QString &codEstatus, const QStringList &uuids)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("AcusePeticionesPendientes"));
    w.writeAttribute(QStringLiteral("CodEstatus"), codEstatus);
    for (const QString &u : uuids) {
        w.writeStartElement(QStringLiteral("UUID"));
        // The attribute has to come before the characters, because the writer closes the start tag
        // once content is written.
        w.writeAttribute(QStringLiteral("xmlns"), kEspacioSat);
        w.writeCharacters(u);
        w.writeEndElement();
    }
    w.writeEndElement();
    return out;
}

} // namespace fakes

/*
 * Supplies the common parts of the fake stamping services: made-up seals and stamps, SOAP
 * wrappers, complete answers, a reader for request fields and a record of requests. The two
 * functions that open a wrapper leave their elements open on the caller's writer; the caller adds
 * the content and ends the document. Answer builders keep no state, so equal arguments give equal
 * bytes. Registro does hold state, grouping received requests by path under a mutex so that server
 * threads can store while a test reads.
 */
#include "fakes/PacDobles.h"

#include <QMutexLocker>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace fakes {

// Produces a string shaped like a Base64 signature, but signing nothing. 342 characters plus "=="
// make 344, the Base64 length of 256 bytes. The same seed gives the same seal, so tests can
// predict it.
QString SelloFalso(char semilla)
{
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QString s;
    // Going through unsigned char keeps the start value non-negative where char is signed, and
    // unsigned arithmetic lets the multiplication below wrap with a defined result.
    unsigned v = static_cast<unsigned char>(semilla);
    for (int i = 0; i < 342; ++i) {
        v = v * 1103515245u + 12345u;
        // Takes higher bits because the low bits of such a generator repeat after short cycles.
        // For seed 'd' (100), v becomes 2977354445; shifted it is 45430, modulo 64 that is 54, and
        // the first character is '2'.
        s += QLatin1Char(alfabeto[(v >> 16) % 64]);
    }
    return s + QStringLiteral("==");
}

// Returns the element alone, without an XML declaration, so it can be placed inside another
// document.
QString TimbreFalso(const DatosTimbre &d)
{
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("tfd:TimbreFiscalDigital"));
    w.writeAttribute(QStringLiteral("xmlns:tfd"),
                     QStringLiteral("http://www.sat.gob.mx/TimbreFiscalDigital"));
    w.writeAttribute(QStringLiteral("xmlns:xsi"),
                     QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    w.writeAttribute(QStringLiteral("xsi:schemaLocation"),
                     QStringLiteral("http://www.sat.gob.mx/TimbreFiscalDigital "
                                    "http://www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/"
                                    "TimbreFiscalDigitalv11.xsd"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("1.1"));
    w.writeAttribute(QStringLiteral("UUID"), d.uuid);
    w.writeAttribute(QStringLiteral("FechaTimbrado"), d.fechaTimbrado);
    w.writeAttribute(QStringLiteral("RfcProvCertif"), d.rfcProvCertif);
    // An empty legend leaves the attribute out altogether instead of writing it empty.
    if (!d.leyenda.isEmpty())
        w.writeAttribute(QStringLiteral("Leyenda"), d.leyenda);
    // Empty seals are filled from fixed, different seeds. RespuestaDfacture uses the same two, so
    // a stamp built from the same data carries the same seals in either form.
    w.writeAttribute(QStringLiteral("SelloCFD"), d.selloCFD.isEmpty() ? SelloFalso('d') : d.selloCFD);
    w.writeAttribute(QStringLiteral("NoCertificadoSAT"), d.noCertificadoSAT);
    w.writeAttribute(QStringLiteral("SelloSAT"), d.selloSAT.isEmpty() ? SelloFalso('s') : d.selloSAT);
    w.writeEndElement();
    // The PACs close the element with a blank before "/>".
    out.replace(QStringLiteral("\"/>"), QStringLiteral("\" />"));
    return out;
}

// Leaves Envelope and Body open for the caller. Each entry of `espacios` is a full attribute name
// with its value, such as "xmlns:ns1", and must be written before Body opens, since attributes can
// only be added to the start tag just begun.
void abreSobreSoap(QXmlStreamWriter &w, const QString &prefijo,
                   const QList<QPair<QString, QString>> &espacios)
{
    w.writeStartDocument();
    w.writeStartElement(prefijo + QStringLiteral(":Envelope"));
    w.writeAttribute(QStringLiteral("xmlns:") + prefijo,
                     QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    for (const auto &[nombre, valor] : espacios)
        w.writeAttribute(nombre, valor);
    w.writeStartElement(prefijo + QStringLiteral(":Body"));
}

// Leaves four elements open: Envelope, Body, Response and Result. The caller writes its "a:"
// children next and calls writeEndDocument() to close them all. The default namespace on Response
// also applies to Result, while the "a" prefix is declared on Result for the children.
void abreRespuestaDfacture(QXmlStreamWriter &w, const QString &operacion, bool conInstancia)
{
    abreSobreSoap(w, QStringLiteral("s"));
    w.writeStartElement(operacion + QStringLiteral("Response"));
    w.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("http://tempuri.org/"));
    w.writeStartElement(operacion + QStringLiteral("Result"));
    w.writeAttribute(QStringLiteral("xmlns:a"),
                     QStringLiteral("http://schemas.datacontract.org/2004/07/Servicio"));
    if (conInstancia)
        w.writeAttribute(QStringLiteral("xmlns:i"),
                         QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
}

// Opens its own envelope because abreSobreSoap goes straight on to Body, which would leave no
// place for the optional Header before it.
QByteArray RespuestaAteb(const QString &operacion, const QString &resultado, bool conEncabezado)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("soap:Envelope"));
    w.writeAttribute(QStringLiteral("xmlns:soap"),
                     QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    w.writeAttribute(QStringLiteral("xmlns:xsi"),
                     QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    w.writeAttribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    if (conEncabezado) {
        w.writeStartElement(QStringLiteral("soap:Header"));
        w.writeStartElement(QStringLiteral("ResponseHeader"));
        w.writeAttribute(QStringLiteral("trackId"), QStringLiteral("TRK-0091"));
        w.writeAttribute(QStringLiteral("RequestDateTime"), QStringLiteral("2024-03-01T10:15:29"));
        w.writeAttribute(QStringLiteral("IPCaller"), QStringLiteral("127.0.0.1"));
        w.writeAttribute(QStringLiteral("ClienteId"), QStringLiteral("4471"));
        // The apostrophe stays as it is inside the double-quoted attribute, so a reader that ends
        // a value at either kind of quote would cut this one short.
        w.writeAttribute(QStringLiteral("Estatus"), QStringLiteral("O'K"));
        w.writeAttribute(QStringLiteral("ID"), QStringLiteral("77"));
        w.writeAttribute(QStringLiteral("Detail"), QStringLiteral("Timbrado"));
        w.writeAttribute(QStringLiteral("Ambiente"), QStringLiteral("Pruebas"));
        w.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("https://ateb.example/timbradov2"));
        w.writeStartElement(QStringLiteral("CFDI"));
        w.writeAttribute(QStringLiteral("Id"), QStringLiteral("C-1"));
        w.writeAttribute(QStringLiteral("FechaHora"), QStringLiteral("2024-03-01T10:15:30"));
        w.writeAttribute(QStringLiteral("RFCEmisor"), QStringLiteral("EKU9003173C9"));
        w.writeAttribute(QStringLiteral("RFCReceptor"), QStringLiteral("XAXX010101000"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("soap:Body"));
    w.writeStartElement(operacion + QStringLiteral("Response"));
    w.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("https://ateb.example/timbradov2"));
    // The result is written as text, so XML passed in it arrives escaped and the client has to
    // parse it a second time.
    w.writeTextElement(operacion + QStringLiteral("Result"), resultado);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // The PAC's serializer closes empty elements with " />", which the header reader relies on.
    out.replace("\"/>", "\" />");
    return out;
}

// The descriptions are inserted unescaped and must already be valid inside a double-quoted
// attribute. Each entry gets the same code, 301, and an empty list gives an Errores element
// without entries.
QString RechazoAteb(const QStringList &descripciones)
{
    QString out = QStringLiteral("<Errores Resultado=\"Error\">");
    for (const QString &d : descripciones)
        out += QStringLiteral("<Error Codigo=\"301\" Descripcion=\"") + d + QStringLiteral("\" />");
    return out + QStringLiteral("</Errores>");
}

// Code, message and detail are written in each case, even when empty. A null `timbre` omits the
// a:Timbre block and an empty document omits a:xml, so a rejection is made by leaving both out.
QByteArray RespuestaDfacture(const QString &codigo, const QString &mensaje, const QString &detalle,
                             const DatosTimbre *timbre, const QByteArray &documentoBase64)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    abreRespuestaDfacture(w, QStringLiteral("TimbrarCFDI33"));
    w.writeTextElement(QStringLiteral("a:codigo"), codigo);
    w.writeTextElement(QStringLiteral("a:mensaje"), mensaje);
    w.writeTextElement(QStringLiteral("a:mensajedetallado"), detalle);
    if (timbre) {
        const QString selloCFD = timbre->selloCFD.isEmpty() ? SelloFalso('d') : timbre->selloCFD;
        const QString selloSAT = timbre->selloSAT.isEmpty() ? SelloFalso('s') : timbre->selloSAT;
        w.writeStartElement(QStringLiteral("a:Timbre"));
        w.writeTextElement(QStringLiteral("a:FechaTimbrado"), timbre->fechaTimbrado);
        w.writeTextElement(QStringLiteral("a:NoCertificadoSAT"), timbre->noCertificadoSAT);
        w.writeTextElement(QStringLiteral("a:RfcProvCertif"), timbre->rfcProvCertif);
        w.writeTextElement(QStringLiteral("a:SelloCFD"), selloCFD);
        w.writeTextElement(QStringLiteral("a:SelloSAT"), selloSAT);
        w.writeTextElement(QStringLiteral("a:UUID"), timbre->uuid);
        w.writeEndElement();
    }
    if (!documentoBase64.isEmpty())
        w.writeTextElement(QStringLiteral("a:xml"), QString::fromLatin1(documentoBase64));
    w.writeEndDocument();
    return out;
}

// The code is fixed at 100, so this covers only the answer that carries an acknowledgement. The
// Base64 text is passed on as given, without being checked.
QByteArray RespuestaAcuseDfacture(const QByteArray &acuseBase64)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    abreRespuestaDfacture(w, QStringLiteral("AcuseCancelacion"));
    w.writeTextElement(QStringLiteral("a:codigo"), QStringLiteral("100"));
    w.writeTextElement(QStringLiteral("a:acuse"), QString::fromLatin1(acuseBase64));
    w.writeEndDocument();
    return out;
}

// The xsi and xsd prefixes have to be declared on the envelope because the xsi:type attribute and
// its value "xsd:string" both depend on them. The content of Resp is escaped as text.
QByteArray RespuestaDirectorio(const QString &operacion, const QString &resp)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    abreSobreSoap(
        w, QStringLiteral("SOAP-ENV"),
        {{QStringLiteral("xmlns:ns1"), QStringLiteral("urn:directorio")},
         {QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema")},
         {QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")}});
    w.writeStartElement(QStringLiteral("ns1:") + operacion + QStringLiteral("Response"));
    w.writeStartElement(QStringLiteral("Resp"));
    w.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("xsd:string"));
    w.writeCharacters(resp);
    w.writeEndDocument();
    return out;
}

// The fault takes the place of an operation's response inside Body. Its code is fixed and only the
// text varies.
QByteArray FaultDirectorio(const QString &texto)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    abreSobreSoap(w, QStringLiteral("soap"));
    w.writeStartElement(QStringLiteral("soap:Fault"));
    w.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:Server"));
    w.writeTextElement(QStringLiteral("faultstring"), texto);
    w.writeEndDocument();
    return out;
}

// Finds the first element with this local name, whatever its prefix. An absent element and an
// empty one both give "", so callers cannot tell them apart. Malformed XML ends the loop and
// returns whatever had been read up to then.
QString ValorEnSolicitud(const QByteArray &cuerpo, const QString &nombreLocal)
{
    QXmlStreamReader r(cuerpo);
    bool dentro = false;
    QString valor;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == nombreLocal && !dentro) {
            dentro = true;
        } else if (dentro && r.isCharacters()) {
            // Appended rather than assigned, because the reader may deliver one element's text in
            // several pieces, for instance around a CDATA section.
            valor += r.text();
        } else if (dentro && r.isEndElement()) {
            // The first end tag after the match ends the search, even that of a nested child, so
            // this suits elements that hold only text.
            return valor;
        }
    }
    return valor;
}

void Registro::guarda(const Recorded &r)
{
    QMutexLocker lock(&m_mutex);
    // The first request for a path creates its list, and later ones are appended in order of
    // arrival. The key has no query, so "/a?x=1" and "/a?x=2" share one list.
    m_porRuta[r.path].append(r);
}

// Returns a copy, so the caller can go through it while new requests are stored. An unknown path
// gives an empty list and adds no entry.
QList<Recorded> Registro::de(const QByteArray &path) const
{
    QMutexLocker lock(&m_mutex);
    return m_porRuta.value(path);
}

// Sums all paths under one lock, so the figure belongs to a single moment: two requests on one
// path and one on another give 3.
int Registro::total() const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const auto &l : m_porRuta)
        n += int(l.size());
    return n;
}

} // namespace fakes

/*
 * Builds an answer in three nested layers. The stamped document, in Base64, goes into the
 * servicioTimbrado result, and that XML goes as text into the SOAP return element, so a test
 * composes the calls from the inside out. The functions keep no state.
 */
#include "fakes/PacProdigia.h"

#include <QXmlStreamWriter>

namespace fakes {

QByteArray RespuestaProdigia(const QString &operacion, const QString &contenido)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    abreSobreSoap(w, QStringLiteral("soap"));
    w.writeStartElement(QStringLiteral("ns2:") + operacion + QStringLiteral("Response"));
    w.writeAttribute(QStringLiteral("xmlns:ns2"), QStringLiteral("http://timbrado.prodigia.example/"));
    // The writer escapes the content, so <codigo> travels as &lt;codigo&gt; and the client has to
    // parse twice: first the envelope, then the text of return.
    w.writeTextElement(QStringLiteral("return"), contenido);
    w.writeEndDocument();
    return out;
}

QByteArray DocumentoTimbradoProdigia(const DatosTimbre &timbre)
{
    // Sello is fixed to the same seal that stands in for an empty selloCFD, so document and stamp
    // agree as long as the caller leaves that field empty.
    const QString documento =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" Version=\"4.0\" "
                       "Serie=\"A\" Folio=\"12\" Total=\"1160.50\" Sello=\"") +
        SelloFalso('d') +
        QStringLiteral("\"><cfdi:Emisor Rfc=\"EKU9003173C9\"/><cfdi:Receptor Rfc=\"XAXX010101000\" "
                       "Nombre=\"PEÑA\"/><cfdi:Complemento>") +
        TimbreFalso(timbre) + QStringLiteral("</cfdi:Complemento></cfdi:Comprobante>");
    // The bytes must be UTF-8 to match the declaration; the Ñ of the receiver's name takes two of
    // them.
    return documento.toUtf8().toBase64();
}

QString ServicioTimbradoProdigia(const QString &ok, const QString &codigo, const QString &mensaje,
                                 const QByteArray &documentoBase64, const DatosTimbre &timbre)
{
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("servicioTimbrado"));
    w.writeTextElement(QStringLiteral("timbradoOk"), ok);
    w.writeTextElement(QStringLiteral("codigo"), codigo);
    w.writeTextElement(QStringLiteral("mensaje"), mensaje);
    // Without a document the answer ends after mensaje, and the values of timbre are ignored.
    if (!documentoBase64.isEmpty()) {
        w.writeTextElement(QStringLiteral("UUID"), timbre.uuid);
        w.writeTextElement(QStringLiteral("FechaTimbrado"), timbre.fechaTimbrado);
        w.writeTextElement(QStringLiteral("selloCFD"),
                           timbre.selloCFD.isEmpty() ? SelloFalso('d') : timbre.selloCFD);
        w.writeTextElement(QStringLiteral("noCertificadoSAT"), timbre.noCertificadoSAT);
        w.writeTextElement(QStringLiteral("selloSAT"),
                           timbre.selloSAT.isEmpty() ? SelloFalso('s') : timbre.selloSAT);
        w.writeTextElement(QStringLiteral("xmlBase64"), QString::fromLatin1(documentoBase64));
    }
    w.writeEndDocument();
    return out;
}

} // namespace fakes

/*
 * Reads the stamp a PAC returned, checks that it belongs to the document that was sent, and only
 * then stores it. GuardaTimbre drives the path: it refuses incomplete values, lets TimbreAjeno
 * compare the stamp with the stored seal and the sent file, saves it and then has the QR made. The
 * outcome travels in e.estado, where TimbradoExitoso means the stamp was stored, while the
 * returned bool also needs the QR to succeed. ArmaTimbre goes the other way and builds the stamp's
 * XML from its values.
 */
#include "pac/TimbreFiscal.h"

#include "cfdi/EsquemaSat.h"
#include "cfdi/XmlComprobante40.h"
#include "pac/ImagenQR.h"
#include "pac/Intercambio.h"
#include "platform/text/Base64.h"
#include "platform/xml/Bounds.h"
#include "platform/xml/XmlWriter.h"

#include <QFile>

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace pac {

// Gives nullopt for text that is empty, out of bounds, malformed or without a stamp. An attribute
// the stamp lacks comes back as an empty string, so a result alone does not mean the stamp is
// complete.
std::optional<ValoresTimbre> LeeTimbre(const QString &texto)
{
    if (texto.trimmed().isEmpty() || platform::xml::boundsViolation(texto))
        return std::nullopt;
    // Prefixes are matched as written: a stamp cut out of a document may lack its namespace
    // declarations.
    QXmlStreamReader xml(texto);
    xml.setNamespaceProcessing(false);
    std::optional<ValoresTimbre> v;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return std::nullopt;
        // The first stamp wins, but reading goes on to the end, so that a DTD, an entity reference
        // or a syntax error after it still voids the result.
        if (!v && token == QXmlStreamReader::StartElement &&
            xml.qualifiedName() == u"tfd:TimbreFiscalDigital") {
            const auto a = xml.attributes();
            ValoresTimbre t;
            t.UUID = a.value(QStringLiteral("UUID")).toString();
            t.FechaTimbrado = a.value(QStringLiteral("FechaTimbrado")).toString();
            t.RfcProvCertif = a.value(QStringLiteral("RfcProvCertif")).toString();
            t.SelloCFD = a.value(QStringLiteral("SelloCFD")).toString();
            t.NoCertificadoSAT = a.value(QStringLiteral("NoCertificadoSAT")).toString();
            t.SelloSAT = a.value(QStringLiteral("SelloSAT")).toString();
            t.Leyenda = a.value(QStringLiteral("Leyenda")).toString();
            v = t;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return v;
}

// Accepts exactly 36 characters: 32 hexadecimal digits of either case in groups of 8, 4, 4, 4 and
// 12, with 4 hyphens. A surrounding space fails, which is why the callers here trim first.
bool EsUUID(const QString &texto)
{
    // "\z", not "$": a final line feed must not pass as the end of the text.
    static const QRegularExpression re(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    return re.match(texto).hasMatch();
}

// A looser test than GuardaTimbre's: a readable stamp with a well-formed UUID passes even when its
// seals or date are missing.
bool EsTextoTimbre(const QString &texto)
{
    const auto v = LeeTimbre(texto);
    return v && EsUUID(v->UUID.trimmed());
}

QString ArmaTimbre(const ValoresTimbre &v)
{
    // Each attribute brings its own leading space, so the calls below can be joined directly. The
    // value is escaped because a quote or an ampersand in it would break the element.
    const auto attr = [](const char *nombre, const QString &valor) -> QString {
        return QStringLiteral(" ") + QString::fromLatin1(nombre) + QStringLiteral("=\"") +
               platform::text::EscapaXML(valor) + QStringLiteral("\"");
    };
    return QStringLiteral("<tfd:TimbreFiscalDigital") +
           attr("xmlns:tfd", QStringLiteral("http://www.sat.gob.mx/TimbreFiscalDigital")) +
           attr("xmlns:xsi", QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")) +
           attr("xsi:schemaLocation",
                QStringLiteral("http://www.sat.gob.mx/TimbreFiscalDigital "
                               "http://www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/"
                               "TimbreFiscalDigitalv11.xsd")) +
           attr("Version", QStringLiteral("1.1")) + attr("UUID", v.UUID) +
           attr("FechaTimbrado", v.FechaTimbrado) + attr("RfcProvCertif", v.RfcProvCertif) +
           attr("SelloCFD", v.SelloCFD) + attr("NoCertificadoSAT", v.NoCertificadoSAT) +
           attr("SelloSAT", v.SelloSAT) + QStringLiteral("  />");
}

namespace {

// A child of a document's root by its local name, whatever prefix the writer gave it.
const platform::xml::Element *hijo(const platform::xml::Element &raiz, const QString &local)
{
    // The colon in the suffix test keeps out names that merely end alike: for Emisor, cfdi:Emisor
    // matches and cfdi:SubEmisor does not. The pointer refers into raiz.children, so it is good
    // only while raiz lives.
    for (const auto &h : raiz.children)
        if (h.name == local || h.name.endsWith(QLatin1Char(':') + local))
            return &h;
    return nullptr;
}

// What ties a document to its stamp: the issuer, series, folio and seal.
struct Identidad {
    QString rfcEmisor;
    QString serie;
    QString folio;
    QString sello;
};

// Takes the parse result itself, so a failed parse and a root other than Comprobante both end as
// nullopt. A missing Emisor is not a failure: it leaves an empty RFC, which TimbreAjeno then
// compares like any other value.
std::optional<Identidad> identidad(const platform::Result<platform::xml::Element> &raiz)
{
    if (!raiz || !(raiz->name == u"Comprobante" || raiz->name.endsWith(u":Comprobante")))
        return std::nullopt;
    const auto *emisor = hijo(*raiz, QStringLiteral("Emisor"));
    return Identidad{emisor ? emisor->attributeValue(QStringLiteral("Rfc")) : QString(),
                     raiz->attributeValue(QStringLiteral("Serie")),
                     raiz->attributeValue(QStringLiteral("Folio")),
                     raiz->attributeValue(QStringLiteral("Sello"))};
}

// The stamp alone against the tax authority's schema. A stamp cut out of a document may use the
// xsi prefix its document declared, so it is read with that declaration in scope.
platform::Status validaNodoTimbre(const QString &timbrado)
{
    const QString &xsi = cfdi::ns::kXsi;
    auto nodos = platform::xml::parseFragment(timbrado, {{QStringLiteral("xmlns:xsi"), xsi}});
    if (!nodos)
        return nodos.error();
    // A fragment may hold several top-level nodes. GuardaTimbre stores the text whole, so anything
    // beside the one stamp is refused.
    if (nodos->size() != 1 || nodos->first().name != u"tfd:TimbreFiscalDigital")
        return platform::Error{platform::ErrorKind::Validation,
                               QStringLiteral("pac.timbre"),
                               QStringLiteral("se esperaba un solo elemento tfd:TimbreFiscalDigital"),
                               {}};
    // Only this copy gains the declaration; the text that gets stored stays as it was received.
    platform::xml::Element nodo = nodos->first();
    // Written out alone, the node must declare the prefix itself. The test avoids a second
    // declaration, which would make the XML malformed.
    if (!nodo.hasAttribute(QStringLiteral("xmlns:xsi")))
        nodo.attribute(QStringLiteral("xmlns:xsi"), xsi);
    auto texto = platform::xml::write(nodo, {false, false, false});
    if (!texto)
        return texto.error();
    return cfdi::ValidaEsquemaSat(*texto);
}

} // namespace

// Returns the reason to refuse the stamp, or nullopt when it matches. A seal or document that
// cannot be read is also a reason, so doubt never counts as a match. The reasons are phrases that
// GuardaTimbre appends to its own opening words.
std::optional<QString> TimbreAjeno(platform::db::Db &db, const QString &serie, int folio,
                                   const QString &documento, const QString &timbrado, const ValoresTimbre &v,
                                   const std::optional<QString> &devuelto)
{
    if (const auto s = validaNodoTimbre(timbrado); !s)
        return QStringLiteral("el timbre no cumple con el esquema del SAT: ") + s.error().message;
    const auto sello = LeeSelloDocumento(db, serie, folio);
    if (!sello)
        return QStringLiteral("no se pudo leer el sello del documento: ") + sello.error().message;
    // Without the empty test, a document with no seal would match a stamp whose SelloCFD is blank.
    if (sello->isEmpty() || v.SelloCFD.trimmed() != sello->trimmed())
        return QStringLiteral("su SelloCFD no es el sello del documento");
    // With no returned document to compare, the schema and the seal decide alone.
    if (!devuelto)
        return std::nullopt;

    QFile archivo(documento);
    const auto enviado = archivo.open(QIODevice::ReadOnly)
                             ? identidad(platform::xml::parseDocument(archivo.readAll()))
                             : std::nullopt;
    if (!enviado)
        return QStringLiteral("no se pudo leer el documento enviado ") + documento;
    const auto recibido = identidad(platform::xml::parseDocument(devuelto->toUtf8()));
    if (!recibido)
        return QStringLiteral("el PAC no devolvió un comprobante legible");
    // Pairs the words the operator reads with the member to compare; a field added to Identidad is
    // checked only once it is listed here.
    const struct {
        const char *nombre;
        QString Identidad::*valor;
    } campos[] = {{"el RFC del emisor", &Identidad::rfcEmisor},
                  {"la serie", &Identidad::serie},
                  {"el folio", &Identidad::folio},
                  {"el sello", &Identidad::sello}};
    // Values are compared exactly, without trimming or reading numbers: folio 0012 does not match
    // 12. The first difference ends the check and is the one reported.
    for (const auto &c : campos)
        if ((*recibido).*c.valor != (*enviado).*c.valor)
            return QStringLiteral("el comprobante devuelto no lleva ") + QString::fromLatin1(c.nombre) +
                   QStringLiteral(" del enviado");
    return std::nullopt;
}

// The closing period is added here, so razon is expected without one.
QString TextoFallaQR(const QString &razon)
{
    return QStringLiteral("El timbre se guardó, pero no se pudo generar su código QR: ") + razon +
           QLatin1Char('.');
}

bool GuardaTimbre(EntornoPac &e, const QString &serie, int folio, const QString &documento,
                  const QString &timbrado, const std::optional<ValoresTimbre> &valores, bool avisaPrueba,
                  const std::optional<QString> &devuelto)
{
    // Cleared first, so that each early return below reports no stored stamp, whatever an earlier
    // attempt left.
    e.estado.TimbradoExitoso = false;
    // Every value is needed, and the UUID also names rows and files later, so it must be one. A
    // stamp that cannot be read leaves the document's row as it was.
    const bool completo = valores && EsUUID(valores->UUID.trimmed()) && !valores->FechaTimbrado.isEmpty() &&
                          !valores->RfcProvCertif.isEmpty() && !valores->SelloCFD.isEmpty() &&
                          !valores->NoCertificadoSAT.isEmpty() && !valores->SelloSAT.isEmpty();
    if (!completo) {
        e.estado.MensajeErrorPAC = QStringLiteral("Error al obtener los datos del timbre");
        return false;
    }
    // A stamp kept for another document could never be replaced by this one's real stamp.
    if (const auto ajeno = TimbreAjeno(e.db, serie, folio, documento, timbrado, *valores, devuelto)) {
        // The excerpt comes from the whole returned document when there is one, otherwise from the
        // stamp alone.
        e.estado.MensajeErrorPAC = QStringLiteral("El timbre recibido no es de este documento: ") + *ajeno +
                                   QStringLiteral("\r\nRespuesta del PAC: ") +
                                   Extracto(devuelto ? *devuelto : timbrado);
        return false;
    }
    // The UUID was checked in its trimmed form, so that form is what must be stored.
    ValoresTimbre v = *valores;
    v.UUID = v.UUID.trimmed();
    const auto guardado = GuardaDatosTimbre(e.db, serie, folio, timbrado, v);
    // A save that succeeds with a count of zero kept nothing, so it is reported as a failure too.
    e.estado.TimbradoExitoso = guardado.ok() && *guardado > 0;
    if (!e.estado.TimbradoExitoso) {
        e.estado.MensajeErrorPAC = QStringLiteral("Error al obtener los datos del timbre");
        return false;
    }
    // The stamp stays stored whatever happens to its QR; the reason goes to the operator.
    if (const auto qr = GeneraQRDocumento(e, serie, folio, documento); !qr) {
        // This false comes with TimbradoExitoso still true; a caller that looked only at the
        // result would take a stored stamp for a lost one.
        e.estado.MensajeErrorPAC = TextoFallaQR(qr.error().message);
        return false;
    }
    if (avisaPrueba)
        AlertaLeyendaPrueba(e.sink, timbrado);
    return true;
}

void AlertaLeyendaPrueba(platform::MessageSink &sink, const QString &timbrado)
{
    const auto v = LeeTimbre(timbrado);
    // The legend must match exactly, letter case included; an unreadable stamp or any other legend
    // raises no alert.
    if (!v || v->Leyenda != u"Timbre de prueba")
        return;
    sink.critical(
        QStringLiteral("Alerta De Timbrado"),
        QStringLiteral("El Comprobante se ha timbrado correctamente pero se ha detectado que ha sido en "
                       "modo pruebas por lo que el comprobante posiblemente no sea válido, si es usted "
                       "cliente final contacte a soporte técnico ZEV"));
}

} // namespace pac

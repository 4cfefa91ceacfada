#include "pac/TimbreFiscal.h"

#include "pac/ImagenQR.h"
#include "platform/xml/Bounds.h"
#include "shell/Base64.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace pac {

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

bool EsUUID(const QString &texto)
{
    // "\z", not "$": a final line feed must not pass as the end of the text.
    static const QRegularExpression re(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    return re.match(texto).hasMatch();
}

bool EsTextoTimbre(const QString &texto)
{
    const auto v = LeeTimbre(texto);
    return v && EsUUID(v->UUID.trimmed());
}

QString ArmaTimbre(const ValoresTimbre &v)
{
    const auto attr = [](const char *nombre, const QString &valor) -> QString {
        return QStringLiteral(" ") + QString::fromLatin1(nombre) + QStringLiteral("=\"") +
               shell::EscapaXML(valor) + QStringLiteral("\"");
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

QString TextoFallaQR()
{
    return QStringLiteral("El timbre se guardó pero no se pudo inicializar el generador del código QR");
}

bool GuardaTimbre(EntornoPac &e, const QString &serie, int folio, const QString &documento,
                  const QString &timbrado, const std::optional<ValoresTimbre> &valores, bool avisaPrueba)
{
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
    ValoresTimbre v = *valores;
    v.UUID = v.UUID.trimmed();
    const auto guardado = GuardaDatosTimbre(e.db, serie, folio, timbrado, v);
    e.estado.TimbradoExitoso = guardado.ok() && *guardado > 0;
    if (!e.estado.TimbradoExitoso) {
        e.estado.MensajeErrorPAC = QStringLiteral("Error al obtener los datos del timbre");
        return false;
    }
    const auto texto = TextoVerificacion(e, serie, folio, documento);
    if (!texto)
        return false;
    const bool qr = GeneraImagenQR(e, *texto, serie, folio);
    if (!qr) {
        e.estado.MensajeErrorPAC = TextoFallaQR();
        return false;
    }
    if (avisaPrueba)
        AlertaLeyendaPrueba(e.sink, timbrado);
    return true;
}

void AlertaLeyendaPrueba(platform::MessageSink &sink, const QString &timbrado)
{
    const auto v = LeeTimbre(timbrado);
    if (!v || v->Leyenda != u"Timbre de prueba")
        return;
    sink.critical(
        QStringLiteral("Alerta De Timbrado"),
        QStringLiteral("El Comprobante se ha timbrado correctamente pero se ha detectado que ha sido en "
                       "modo pruebas por lo que el comprobante posiblemente no sea válido, si es usted "
                       "cliente final contacte a soporte técnico ZEV"));
}

} // namespace pac

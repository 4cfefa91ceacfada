#include "cfdi/Timbre.h"

#include "cfdi/CertificadoDb.h"
#include "platform/xml/Bounds.h"

#include <QXmlStreamReader>

namespace cfdi {

QString RfcProvCertifDeTimbre(const QString &timbrado)
{
    // Refused before reading: a DTD (the stream reader would expand its internal entities) and
    // anything beyond the readers' bounds.
    if (timbrado.trimmed().isEmpty() || platform::xml::boundsViolation(timbrado))
        return {};
    // Prefixes are matched as written, so namespaces are not resolved.
    QXmlStreamReader xml(timbrado);
    xml.setNamespaceProcessing(false);
    QString rfc;
    bool encontrado = false;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::EntityReference)
            return {};
        if (!encontrado && xml.isStartElement() && xml.qualifiedName() == u"tfd:TimbreFiscalDigital") {
            encontrado = true;
            rfc = xml.attributes().value(QStringLiteral("RfcProvCertif")).toString();
        }
    }
    // A stamp counts only when the whole text is well-formed.
    return xml.hasError() ? QString() : rfc;
}

QString RfcProvCertifTimbre(platform::db::Db &db, const QString &serie, int folio)
{
    const auto timbrado = leeTimbrado(db, serie, folio);
    if (!timbrado || !timbrado->has_value())
        return {};
    return RfcProvCertifDeTimbre(**timbrado);
}

} // namespace cfdi

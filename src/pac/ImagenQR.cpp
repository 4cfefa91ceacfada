#include "pac/ImagenQR.h"

#include "pac/TimbreFiscal.h"
#include "platform/qr/Qr.h"
#include "platform/xml/XmlWriter.h"

#include <QFile>

namespace pac {

QString ArmaTextoVerificacion(const QString &pagina, const QString &uuid, const QString &rfcEmisor,
                              const QString &rfcReceptor, const platform::Decimal &total,
                              const QString &sello)
{
    const auto rfc = [](QString r) { return r.replace(QLatin1Char('&'), QStringLiteral("&amp;")); };
    return pagina + QStringLiteral("?id=") + uuid + QStringLiteral("&re=") + rfc(rfcEmisor) +
           QStringLiteral("&rr=") + rfc(rfcReceptor) + QStringLiteral("&tt=") +
           total.format(QStringLiteral("#################0.00####")) + QStringLiteral("&fe=") +
           sello.right(8);
}

std::optional<ValoresDocumento> LeeValoresDocumento(const QString &archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto raiz = platform::xml::parseDocument(f.readAll());
    if (!raiz || raiz->name != QLatin1String("cfdi:Comprobante"))
        return std::nullopt;
    const auto emisor = raiz->childrenNamed(QStringLiteral("cfdi:Emisor"));
    const auto receptor = raiz->childrenNamed(QStringLiteral("cfdi:Receptor"));
    const auto total = platform::Decimal::parse(raiz->attributeValue(QStringLiteral("Total")));
    if (emisor.empty() || receptor.empty() || !total)
        return std::nullopt;
    return ValoresDocumento{emisor.front()->attributeValue(QStringLiteral("Rfc")),
                            receptor.front()->attributeValue(QStringLiteral("Rfc")), *total};
}

std::optional<QString> TextoVerificacion(EntornoPac &e, const QString &serie, int folio,
                                         const QString &documento)
{
    const auto tabla = TablaEncabezadoSerie(e.db, serie);
    if (!tabla || tabla->isEmpty())
        return std::nullopt;
    const auto datos = LeeDatosVerificacion(e.db, *tabla, serie, folio);
    if (!datos || !datos->has_value() || !EsUUID((*datos)->uuid))
        return std::nullopt;
    const auto valores = LeeValoresDocumento(documento);
    if (!valores)
        return std::nullopt;
    const auto &d = **datos;
    return ArmaTextoVerificacion(e.config.paginaVerificacion, d.uuid, valores->rfcEmisor,
                                 valores->rfcReceptor, valores->total, d.sello);
}

bool GeneraImagenQR(EntornoPac &e, const QString &texto, const QString &serie, int folio)
{
    // The text is ASCII but for an RFC with "Ñ"; readers of the symbol take its bytes as UTF-8.
    auto imagen = platform::qr::encode(texto.toUtf8());
    if (!imagen) {
        e.estado.MensajeErrorPAC = QStringLiteral("Encode Error");
        return false;
    }
    auto png = platform::qr::imageBytes(*imagen, "PNG");
    if (!png) {
        e.estado.MensajeErrorPAC = QStringLiteral("save file  Error");
        return false;
    }
    return GuardaImagenQR(e, serie, folio, *png);
}

bool GuardaImagenQR(EntornoPac &e, const QString &serie, int folio, const QByteArray &imagen)
{
    const auto filas = GuardaImagenDocumento(e.db, serie, folio, imagen);
    if (!filas || *filas < 1) {
        e.estado.MensajeErrorPAC = QStringLiteral("Error al generar imagen CBB");
        return false;
    }
    return true;
}

} // namespace pac

#include "pac/ImagenQR.h"

#include "pac/TimbreFiscal.h"
#include "platform/qr/Qr.h"

namespace pac {

QString ArmaTextoVerificacion(const QString &pagina, const QString &uuid, const QString &rfcEmisor,
                              const QString &rfcReceptor, const platform::Decimal &total,
                              const QString &sello)
{
    return pagina + QStringLiteral("?id=") + uuid + QStringLiteral("&re=") + rfcEmisor +
           QStringLiteral("&rr=") + rfcReceptor + QStringLiteral("&tt=") +
           total.format(QStringLiteral("#################0.00####")) + QStringLiteral("&fe=") +
           sello.right(8);
}

std::optional<QString> TextoVerificacion(EntornoPac &e, const QString &serie, int folio)
{
    const auto tabla = TablaEncabezadoSerie(e.db, serie);
    if (!tabla || tabla->isEmpty())
        return std::nullopt;
    const auto datos = LeeDatosVerificacion(e.db, *tabla, serie, folio);
    if (!datos || !datos->has_value() || !EsUUID((*datos)->uuid))
        return std::nullopt;
    const auto &d = **datos;
    return ArmaTextoVerificacion(e.config.paginaVerificacion, d.uuid, d.rfcEmisor, d.rfcReceptor, d.total,
                                 d.sello);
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

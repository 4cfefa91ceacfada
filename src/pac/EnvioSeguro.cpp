/*
 * Adds an https requirement to the general address check and passes accepted requests to
 * EnviaSoap, which runs the general check again itself.
 */
#include "pac/EnvioSeguro.h"

#include <QUrl>

namespace pac {

QString RevisaDireccionConLlave(const QString &url, const ConfiguracionPac &config)
{
    // The general rules go first, so their reason is the one shown when both checks would refuse.
    if (const QString motivo = RevisaDireccion(url, config); !motivo.isEmpty())
        return motivo;
    // An address without a scheme gives an empty one here and is refused too.
    if (QUrl(url.trimmed()).scheme().compare(u"https", Qt::CaseInsensitive) != 0)
        return QStringLiteral("La llave privada y su contraseña sólo se envían a direcciones https");
    return {};
}

std::optional<RespuestaHttp> EnviaSoapConLlave(const ConfiguracionPac &config, const QString &url,
                                               const QByteArray &envelope, const QString &soapAction,
                                               FallaIntercambio &falla, platform::net::WaitNotice *espera,
                                               const QString &caption)
{
    falla = {};
    if (const QString motivo = RevisaDireccionConLlave(url, config); !motivo.isEmpty()) {
        falla.descripcion = motivo;
        return std::nullopt;
    }
    return EnviaSoap(config, url, envelope, soapAction, falla, espera, caption);
}

} // namespace pac

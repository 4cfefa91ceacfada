/*
 * Builds the PAC configuration from the settings store and checks service addresses before they
 * are used. LeeConfiguracionPac starts from the struct's defaults and replaces what the store
 * provides. RevisaDireccion then judges one address against that configuration and answers with an
 * empty text or a reason to show.
 */
#include "pac/Configuracion.h"

#include "platform/settings/Settings.h"

#include <QUrl>

namespace pac {

ConfiguracionPac LeeConfiguracionPac(const platform::settings::Settings &settings,
                                     const platform::settings::SecretStore *secretos)
{
    ConfiguracionPac c;
    const auto texto = [&settings](const char *key, const QString &fallback) {
        return settings.value(QString::fromLatin1(key), fallback).trimmed();
    };
    // Each field's current value is passed as its own fallback, so the defaults stay in the struct
    // and are not repeated here.
    c.directorio = texto(clave::Directorio, c.directorio);
    c.espacioAteb = texto(clave::EspacioAteb, c.espacioAteb);
    c.direccionAtebRec = texto(clave::DireccionAtebRec, c.direccionAtebRec);
    c.direccionCancelacionAteb = texto(clave::DireccionCancelacionAteb, c.direccionCancelacionAteb);
    c.rfcPacAteb = texto(clave::RfcPacAteb, c.rfcPacAteb);
    c.direccionDfacture = texto(clave::DireccionDfacture, c.direccionDfacture);
    c.espacioDfacture = texto(clave::EspacioDfacture, c.espacioDfacture);
    c.usuarioDfacture = texto(clave::UsuarioDfacture, c.usuarioDfacture);
    c.paginaVerificacion = texto(clave::PaginaVerificacion, c.paginaVerificacion);
    c.permiteHttp = settings.boolean(QString::fromLatin1(clave::PermiteHttp), false);
    // Times are stored in seconds and used in milliseconds: 15 becomes 15000. Zero, the fallback
    // for a missing key, and negative values leave the default in force.
    const int conexion = settings.integer(QString::fromLatin1(clave::TiempoConexion), 0);
    if (conexion > 0)
        c.soap.connectTimeoutMs = conexion * 1000;
    const int espera = settings.integer(QString::fromLatin1(clave::TiempoEspera), 0);
    if (espera > 0)
        c.soap.timeoutMs = espera * 1000;
    const int total = settings.integer(QString::fromLatin1(clave::TiempoTotalTimbrado), 0);
    if (total > 0)
        c.presupuestoTimbradoMs = total * 1000;
    c.soap.caFile = texto(clave::CertificadosCA, {});
    // A password that cannot be opened does not stop the load; the other settings remain usable.
    if (secretos) {
        auto password = settings.secret(QString::fromLatin1(clave::PasswordDfacture), *secretos);
        if (password)
            c.passwordDfacture = *password;
    }
    return c;
}

QString RevisaDireccion(const QString &url, const ConfiguracionPac &config)
{
    if (url.trimmed().isEmpty())
        return QStringLiteral("No hay dirección configurada para el servicio web");
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    // The host is tested separately because a URL can be valid without one. User information is
    // removed from the messages so that credentials written in an address are not displayed.
    if (!u.isValid() || u.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return QStringLiteral("La dirección del servicio web no es válida: ") +
               u.toString(QUrl::RemoveUserInfo);
    if (scheme == u"http" && !config.permiteHttp)
        return QStringLiteral("La dirección del servicio web no usa una conexión segura (https): ") +
               u.toString(QUrl::RemoveUserInfo);
    return {};
}

} // namespace pac

/*
 * Gives the context its database connection and issuer at start-up. The saved connection is tried
 * first, as often as the user chooses Retry; if there is none, or the user gives up on it, a
 * dialog filled with the saved data asks for a new one. Both roads end in adopta, and false is
 * returned only when the dialog does not deliver a connection.
 */
#include "setup/ui/ValidaConexionInicial.h"

#include "setup/Configuracion.h"
#include "setup/EmisorVarsis.h"
#include "setup/ui/frmAltaAteb.h"

#include <QFileInfo>

namespace setup::ui {

using platform::Buttons;
using platform::Icon;

namespace {

const QString kTituloConectando = QStringLiteral("Conectando a la Base de Datos");

void adopta(shell::Contexto &ctx, const platform::db::ConnSettings &conexion, ConexionEmisor &&r)
{
    // Only the connection is moved out of `r`, so its issuer is still intact for the next line.
    // The context owns the connection from here on.
    ctx.cnSistema = std::move(r.db);
    AsignaContexto(ctx, conexion, r.emisor);
}

platform::Result<ConexionEmisor> conectaGuardada(const DatosGuardados &d)
{
    // A missing file is a failure of the saved connection, not a new empty database.
    if (d.conexion.engine == platform::db::Engine::SQLite && !QFileInfo::exists(d.conexion.path))
        return platform::Error{platform::ErrorKind::Connection, QStringLiteral("sin-archivo"),
                               QStringLiteral("No existe el archivo de la base de datos"), d.conexion.path};
    return ConectaYGuardaEmisor(d.conexion, d.emisor);
}

} // namespace

bool ValidaConexionInicial(shell::Contexto &ctx, const std::function<int(frmAltaAteb &)> &muestra,
                           std::optional<platform::Result<DatosGuardados>> guardados)
{
    // A caller that has already read the saved data passes it in, and the settings are not read a
    // second time.
    if (!guardados)
        guardados = LeeDatosGuardados(ctx.settings, ctx.secretos);
    DatosGuardados datos;
    // After a failed read `datos` keeps its initial values, so the user is told and the start goes
    // on with those.
    if (*guardados)
        datos = std::move(**guardados);
    else
        ctx.sink.critical(kTituloConectando, QStringLiteral("No se pudo leer la configuración guardada: ") +
                                                 guardados->error().text());

    if (datos.hayConexion) {
        // Left only by a successful connection, which returns, or by an answer other than Retry,
        // which leads to the dialog. Each turn uses the same saved data.
        for (;;) {
            auto r = conectaGuardada(datos);
            if (r) {
                if (r->estado == EstadoEmisor::Otro) {
                    // The database's issuer row wins; the workstation's copy follows it.
                    ctx.sink.info(kTituloConectando,
                                  QStringLiteral("La base de datos está registrada a nombre de ") +
                                      r->emisor.nombre + QStringLiteral(" (RFC ") + r->emisor.rfc +
                                      QStringLiteral("); esta estación de trabajo usará esos datos."));
                    // A failed copy is only logged, since this session takes the issuer from `r`
                    // and not from the settings.
                    if (auto g = GuardaDatos(ctx.settings, ctx.secretos, datos.conexion, r->emisor); !g)
                        qWarning("Configuración: %s", qUtf8Printable(g.error().text()));
                }
                adopta(ctx, datos.conexion, std::move(*r));
                return true;
            }
            const auto respuesta = ctx.sink.show(
                {kTituloConectando,
                 QStringLiteral("No se pudo conectar con la base de datos guardada ") +
                     datos.conexion.describe() + QStringLiteral(":\n") + r.error().text() +
                     QStringLiteral(
                         "\n\nReintentar: probar otra vez la misma conexión.\nCancelar: revisar los datos "
                         "de la conexión."),
                 Icon::Critical, Buttons::RetryCancel});
            if (respuesta != platform::Answer::Retry)
                break;
        }
    }

    frmAltaAteb dialogo(ctx);
    dialogo.llena(datos);
    const int resultado = muestra ? muestra(dialogo) : dialogo.exec();
    // Acceptance alone is not enough: `OKCFDi` must be set too, because the dialog's result is
    // moved out below.
    if (resultado != QDialog::Accepted || !dialogo.OKCFDi) {
        ctx.sink.show({kTituloConectando,
                       QStringLiteral("No hay conección con la Base de Datos ZEV, intente nuevamente."),
                       Icon::Critical, Buttons::Ok});
        return false;
    }
    const auto conexion = dialogo.conexion();
    // Failing to save does not undo the connection: the user is warned, and this session goes on
    // with it.
    if (auto g = GuardaDatos(ctx.settings, ctx.secretos, conexion, dialogo.emisorGuardado()); !g)
        ctx.sink.warning(kTituloConectando,
                         QStringLiteral("No se pudo guardar la configuración de esta estación de trabajo: ") +
                             g.error().text());
    adopta(ctx, conexion, std::move(dialogo.resultado()));
    return true;
}

} // namespace setup::ui

/*
 * Decides at start whether an update must be offered and keeps that decision between runs in
 * ESTADO_ACTUALIZACION. VerificaActualizacion probes for the table, sends the query and hands the
 * answer to GuardaDatosActualizacion, which weighs it against the running version and the stored
 * row. The counter starts at 5 for a new offer, loses one with each PosponActualizacion and stops
 * at 0, where the update is compulsory; -1 means nothing is pending.
 */
#include "updater/Actualizacion.h"

namespace updater {

platform::Status GuardaDatosActualizacion(platform::db::Db &db, const QString &respuesta,
                                          const QString &versionActual, EstadoActualizacion &estado)
{
    // Set first so that the early returns below, failed or not, leave nothing pending in `estado`.
    estado.ActualizacionDisponible = -1;
    // The literal text "NULL" withdraws the offer, so the stored row is cleared along with its
    // counter.
    if (respuesta == QLatin1String("NULL")) {
        auto r = db.exec(QStringLiteral("UPDATE ESTADO_ACTUALIZACION SET ACTUALIZACION_DISPONIBLE = -1, "
                                        "VERSION_ACTUALIZACION = '', DESCRIPCION_ACTUALIZACION = '', "
                                        "URL_ACTUALIZACION = ''"));
        return r ? platform::Status() : platform::Status(r.error());
    }
    const QStringList campos = respuesta.split(QLatin1Char('|'));
    // A missing field reads as empty instead of running past the list. In "a|b|c|4.0.7|texto|url"
    // the version is field 3; with fewer than four fields it is empty and the answer counts as no
    // update.
    const auto campo = [&campos](int i) { return i < campos.size() ? campos.at(i) : QString(); };
    const QString version = campo(3).trimmed();
    // Only a newer version is an update: an answer cannot force a downgrade or a malformed one.
    if (!EsVersionMasNueva(version, versionActual))
        return {};
    auto filas = db.query(QStringLiteral("SELECT ACTUALIZACION_DISPONIBLE, VERSION_ACTUALIZACION FROM "
                                         "ESTADO_ACTUALIZACION"));
    if (!filas)
        return filas.error();
    if (filas->isEmpty()) {
        estado.ActualizacionDisponible = 5;
    } else {
        const auto &f = filas->first();
        const bool nulo = f.isNull(QStringLiteral("ACTUALIZACION_DISPONIBLE"));
        const qint64 guardado = f.integer(QStringLiteral("ACTUALIZACION_DISPONIBLE"));
        // A null stored version does not count as a different one, so it does not restart the
        // counter by itself.
        const bool otra = !f.isNull(QStringLiteral("VERSION_ACTUALIZACION")) &&
                          f.text(QStringLiteral("VERSION_ACTUALIZACION")) != version;
        // With 2 stored for 4.0.7, a repeated offer of 4.0.7 keeps 2, while 4.0.8 starts again at
        // 5. A stored -1 also becomes 5.
        if ((!nulo && guardado < 0) || otra) {
            if (auto r =
                    db.exec(QStringLiteral("UPDATE ESTADO_ACTUALIZACION SET ACTUALIZACION_DISPONIBLE = 5"));
                !r)
                return r.error();
            estado.ActualizacionDisponible = 5;
        } else {
            // Keeps a stored value above the range from granting more than five postponements: 9
            // is read as 5.
            estado.ActualizacionDisponible = int(qBound(qint64(0), guardado, qint64(5)));
        }
    }
    estado.VersionActualizacion = version;
    estado.DescripcionActualizacion = campo(4);
    estado.URLActualizacion = campo(5);
    // Only the stored copies are cut to length; `estado` keeps the full texts for the dialog.
    auto r = db.exec(QStringLiteral("UPDATE ESTADO_ACTUALIZACION SET VERSION_ACTUALIZACION = ?, "
                                    "DESCRIPCION_ACTUALIZACION = ?, URL_ACTUALIZACION = ?"),
                     {version.left(20), campo(4).left(8000), campo(5).left(8000)});
    return r ? platform::Status() : platform::Status(r.error());
}

Verificacion VerificaActualizacion(platform::db::Db &db, const ConfigActualizacion &config,
                                   const QString &versionActual, platform::MessageSink &sink,
                                   EstadoActualizacion &estado)
{
    if (config.servidor.isEmpty())
        return Verificacion::SinServicio;
    auto existe = db.tableExists(QStringLiteral("ESTADO_ACTUALIZACION"));
    if (!existe) {
        sink.show({QStringLiteral("TELORFIN"),
                   QStringLiteral("Ha ocurrio un Error al procesar la conexion a la base de datos"),
                   platform::Icon::Critical, platform::Buttons::Ok});
        return Verificacion::Fallo;
    }
    if (!*existe)
        return Verificacion::SinTabla;
    // Cleared so that the texts found afterwards belong to this check and not to an earlier one.
    estado.ErrorActualizacion.clear();
    estado.RespuestaActualizacion.clear();
    auto rfc = db.query(QStringLiteral("SELECT RFC FROM VARSIS"));
    if (!rfc)
        return Verificacion::Fallo;
    const QString texto = rfc->isEmpty() ? QString() : rfc->first().text(QStringLiteral("RFC"));
    const QByteArray cuerpo =
        SolicitudConsultaActualizacion(config.urlServicio(), QStringLiteral("TELORINA"), texto);
    // A failed query counts as no update, so an unreachable service does not stop the start; any
    // reason recorded stays in `estado`.
    if (!EnviaSolicitudConsultaActualizacion(config, cuerpo, estado) ||
        estado.RespuestaActualizacion.isEmpty())
        return Verificacion::SinActualizacion;
    // The answer is passed by reference out of the same `estado` that the call modifies, so
    // GuardaDatosActualizacion must not assign RespuestaActualizacion while reading it.
    if (!GuardaDatosActualizacion(db, estado.RespuestaActualizacion, versionActual, estado))
        return Verificacion::Fallo;
    return estado.ActualizacionDisponible >= 0 ? Verificacion::Pendiente : Verificacion::SinActualizacion;
}

// The condition stops the counter at 0. Without it, one more postponement would store -1 and turn
// a compulsory update into none pending.
platform::Status PosponActualizacion(platform::db::Db &db)
{
    auto r = db.exec(QStringLiteral("UPDATE ESTADO_ACTUALIZACION SET ACTUALIZACION_DISPONIBLE = "
                                    "ACTUALIZACION_DISPONIBLE - 1 WHERE ACTUALIZACION_DISPONIBLE > 0"));
    return r ? platform::Status() : platform::Status(r.error());
}

} // namespace updater

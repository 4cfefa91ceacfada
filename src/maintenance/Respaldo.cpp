#include "maintenance/Respaldo.h"

#include "platform/db/Backup.h"
#include "schema/Esquema.h"
#include "shell/Permisos.h"
#include "shell/Sesion.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace maintenance {

using platform::Error;
using platform::ErrorKind;

QStringList TablasRespaldo()
{
    return {QStringLiteral("VARSIS"), QStringLiteral("SUCURSALES"), QStringLiteral("CLIENTES"),
            QStringLiteral("ARTICULOS"), QStringLiteral("USUARIOS")};
}

QString CarpetaRespaldos()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("Respaldos"));
}

QString NombreRespaldo(const platform::db::ConnSettings &conexion)
{
    QString base = conexion.engine == platform::db::Engine::SQLite
                       ? QFileInfo(conexion.path).completeBaseName()
                       : conexion.database;
    if (base.isEmpty())
        base = QStringLiteral("respaldo");
    return platform::db::withBackupSuffix(base);
}

platform::Status AutorizaRestauracion(platform::db::Db &db, const QString &usuarioActual,
                                      const QString &loginAdministrador, const QString &passwordAdministrador)
{
    const auto negado = [](const QString &texto) {
        return Error{ErrorKind::Validation, QStringLiteral("restaurar.permiso"), texto, {}};
    };
    shell::Permisos propios;
    if (!shell::CargaPermisos(db, usuarioActual, propios).ok() ||
        !shell::Permitido(propios, shell::Permiso::p_restaurar_info))
        return negado(shell::MensajeSinPermiso(usuarioActual));

    const QString rechazo = QStringLiteral("Usuario o contraseña de administrador no válidos");
    auto admin = shell::ValidaUsuario(db, loginAdministrador);
    if (!admin)
        return admin.error();
    if (!admin->has_value() || !shell::PasswordValido(passwordAdministrador, (*admin)->password))
        return negado(rechazo);
    shell::Permisos suyos;
    if (!shell::CargaPermisos(db, (*admin)->login, suyos).ok() || suyos.valor(shell::Permiso::p_todo) != 1)
        return negado(rechazo);
    return {};
}

platform::Result<QString> RestauraBaseDatos(platform::db::Db &db, const QString &archivo,
                                            const QString &carpetaSeguridad)
{
    const platform::db::BackupRules reglas{TablasRespaldo(), schema::kIdAplicacion};
    if (auto s = platform::db::validateBackup(db, archivo, reglas); !s)
        return s.error();
    const QString nombre = QFileInfo(NombreRespaldo(db.settings())).completeBaseName();
    const QString seguridad =
        QDir(carpetaSeguridad)
            .filePath(nombre + QStringLiteral("-antes-de-restaurar-") +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
                      QString::fromLatin1(platform::db::kBackupSuffix));
    if (auto s = platform::db::backup(db, seguridad); !s) {
        Error e = s.error();
        e.message = QStringLiteral("No se pudo hacer el respaldo de seguridad; no se restauró nada");
        return e;
    }
    if (auto s = platform::db::restore(db, archivo, reglas); !s)
        return s.error();
    return seguridad;
}

} // namespace maintenance

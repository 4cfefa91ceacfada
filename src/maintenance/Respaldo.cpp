#include "maintenance/Respaldo.h"

#include "platform/db/Backup.h"
#include "schema/Esquema.h"
#include "shell/Permisos.h"
#include "shell/Sesion.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>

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

    // The sign-in's check, its count and its wait: the restore is no second door for guesses.
    const auto acceso = shell::CompruebaAcceso(db, loginAdministrador, passwordAdministrador);
    if (!acceso)
        return acceso.error();
    if (acceso->sinComprobar)
        return negado(shell::MensajeEspera(acceso->espera));
    QString rechazo = QStringLiteral("Usuario o contraseña de administrador no válidos");
    if (!acceso->valido) {
        if (acceso->espera > 0)
            rechazo += QStringLiteral("\n\n") + shell::MensajeEspera(acceso->espera);
        return negado(rechazo);
    }
    shell::Permisos suyos;
    if (!shell::CargaPermisos(db, acceso->operador->login, suyos).ok() ||
        suyos.valor(shell::Permiso::p_todo) != 1)
        return negado(rechazo);
    return {};
}

namespace {

platform::Error detenida()
{
    return platform::stopped(QStringLiteral("Restauración detenida; la base de datos no cambió."));
}

// A backup brought up to date with the program's own steps before anything is replaced, kept
// beside the safety backups and as private, and removed when this goes out of scope. A backup made
// before a layout change (or before databases were marked) then has the live layout, and what the
// steps could not make is told first.
// - SQLite: a copy of the file, upgraded in place.
// - PostgreSQL: the archive loaded into a database of its own, upgraded there and archived again.
class CopiaAlDia {
public:
    ~CopiaAlDia()
    {
        if (m_ruta.isEmpty())
            return;
        for (const char *resto : {"", "-wal", "-shm", "-journal"})
            QFile::remove(m_ruta + QString::fromLatin1(resto));
    }
    platform::Status preparaSqlite(const QString &archivo, const QString &carpeta,
                                   const platform::db::BackupRules &reglas, platform::Progress *avance)
    {
        auto version = platform::db::inspectSqliteBackup(archivo, reglas, schema::kVersionEsquema);
        if (!version)
            return version.error();
        QTemporaryFile tmp;
        if (auto s = reserva(carpeta, tmp); !s)
            return s;
        QFile origen(archivo);
        if (!origen.open(QIODevice::ReadOnly))
            return Error{ErrorKind::Io, QStringLiteral("restaurar.copia"),
                         QStringLiteral("No se pudo leer el respaldo"), origen.errorString()};
        const qint64 tamano = origen.size();
        qint64 copiado = 0;
        while (!origen.atEnd()) {
            const QByteArray bloque = origen.read(1 << 20);
            if (bloque.isEmpty() || tmp.write(bloque) != bloque.size())
                return sinCopia(tmp.errorString());
            copiado += bloque.size();
            if (!platform::advance(avance, copiado, qMax(tamano, copiado)))
                return detenida();
        }
        tmp.close();
        platform::db::ConnSettings conexion;
        conexion.path = m_ruta;
        auto copia = platform::db::Db::open(conexion);
        if (!copia)
            return copia.error();
        const auto pasos = ponAlDia(**copia);
        const auto solo = platform::db::makeSelfContained(**copia);
        (*copia)->close();
        return !solo ? solo : pasos;
    }
    platform::Status preparaPostgres(platform::db::Db &db, const QString &archivo, const QString &carpeta)
    {
        if (auto s = platform::db::inspectPostgresArchive(db, archivo); !s)
            return s;
        auto aparte = platform::db::ScratchDatabase::create(db, archivo);
        if (!aparte)
            return aparte.error();
        {
            QTemporaryFile tmp;
            if (auto s = reserva(carpeta, tmp); !s)
                return s;
        }
        auto copia = platform::db::Db::open((*aparte)->settings());
        if (!copia)
            return copia.error();
        if (auto s = ponAlDia(**copia); !s)
            return s;
        auto s = platform::db::backup(**copia, m_ruta);
        (*copia)->close();
        return s;
    }
    const QString &ruta() const { return m_ruta; }

private:
    static Error sinCopia(const QString &detalle)
    {
        return Error{ErrorKind::Io, QStringLiteral("restaurar.copia"),
                     QStringLiteral("No se pudo preparar la copia del respaldo"), detalle};
    }
    // The working file's name, taken in `carpeta`, private, kept after `tmp` goes.
    platform::Status reserva(const QString &carpeta, QTemporaryFile &tmp)
    {
        if (!QDir().mkpath(carpeta))
            return Error{ErrorKind::Io, QStringLiteral("restaurar.carpeta"),
                         QStringLiteral("No se pudo crear la carpeta de respaldos"), carpeta};
        tmp.setFileTemplate(QDir(carpeta).filePath(QStringLiteral("restaurando-XXXXXX.tmp")));
        tmp.setAutoRemove(false);
        if (!tmp.open())
            return sinCopia(tmp.errorString());
        m_ruta = tmp.fileName();
        tmp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return {};
    }
    // The operators table is in every backup (the required tables), so no hash is needed.
    static platform::Status ponAlDia(platform::db::Db &db)
    {
        platform::RecordingSink pasos;
        schema::Entorno e{db, pasos, [] { return QString(); }};
        schema::actualizaEsquema(e);
        if (!pasos.messages.isEmpty())
            return Error{ErrorKind::Validation, QStringLiteral("restaurar.pasos"),
                         QStringLiteral("No se pudo poner al día el respaldo con esta versión del programa; "
                                        "no se restauró nada"),
                         pasos.messages.first().text};
        return {};
    }

    QString m_ruta;
};

} // namespace

platform::Result<QStringList> TimbradosQueSalen(platform::db::Db &db, const QString &archivo)
{
    const QStringList columnas = {QStringLiteral("SERIE"), QStringLiteral("FOLIO"), QStringLiteral("UUID")};
    auto respaldados = platform::db::backupRows(db, archivo, QStringLiteral("DATOSELECTRONICA"), columnas);
    if (!respaldados)
        return respaldados.error();
    QSet<QString> enRespaldo;
    for (const auto &f : *respaldados)
        if (!f.value(2).trimmed().isEmpty())
            enRespaldo.insert(f.value(2).trimmed().toUpper());
    auto vivos = LeeTimbrados(db);
    if (!vivos)
        return vivos.error();
    QStringList salen;
    for (const auto &f : *vivos)
        if (!enRespaldo.contains(f.value(2).trimmed().toUpper()))
            salen << QStringLiteral("%1%2 (UUID %3)")
                         .arg(f.value(0).trimmed(), f.value(1), f.value(2).trimmed());
    return salen;
}

platform::Result<QString> RestauraBaseDatos(platform::db::Db &db, const QString &archivo,
                                            const QString &carpetaSeguridad,
                                            const std::function<bool(const QStringList &)> &confirmaSalientes,
                                            platform::Progress *avance)
{
    const platform::db::BackupRules reglas{TablasRespaldo(), schema::kIdAplicacion};
    const auto etapa = [avance](const char *nombre) {
        return platform::advance(avance, 0, 0, QString::fromUtf8(nombre));
    };
    CopiaAlDia alDia;
    QString aRestaurar = archivo;
    if (!etapa("Preparando el respaldo"))
        return detenida();
    if (db.engine() == platform::db::Engine::SQLite) {
        if (auto s = alDia.preparaSqlite(archivo, carpetaSeguridad, reglas, avance); !s)
            return s.error();
        aRestaurar = alDia.ruta();
    } else if (auto directo = platform::db::validateBackup(db, archivo, reglas);
               !directo && directo.error().kind == ErrorKind::Validation) {
        // Perhaps an archive of an earlier layout: brought up to date apart, then checked below.
        if (auto s = alDia.preparaPostgres(db, archivo, carpetaSeguridad); !s) {
            if (s.error().code != QLatin1String("restaurar.pasos") &&
                s.error().code != QLatin1String("backup.foreign")) {
                Error e = directo.error();
                e.detail += QStringLiteral("; no se pudo poner al día: ") + s.error().text();
                return e;
            }
            return s.error();
        }
        aRestaurar = alDia.ruta();
    }
    if (!etapa("Revisando el respaldo"))
        return detenida();
    if (auto s = platform::db::validateBackup(db, aRestaurar, reglas); !s)
        return s.error();
    // Stamped documents the backup lacks leave the database; their files stay where they are.
    if (confirmaSalientes) {
        auto salen = TimbradosQueSalen(db, aRestaurar);
        if (!salen)
            return salen.error();
        if (!salen->isEmpty() && !confirmaSalientes(*salen))
            return Error{ErrorKind::Validation,
                         QString::fromLatin1(kRestauracionCancelada),
                         QStringLiteral("No se restauró nada."),
                         {}};
    }
    const QString nombre = QFileInfo(NombreRespaldo(db.settings())).completeBaseName();
    const QString seguridad =
        QDir(carpetaSeguridad)
            .filePath(nombre + QStringLiteral("-antes-de-restaurar-") +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
                      QString::fromLatin1(platform::db::kBackupSuffix));
    if (!etapa("Respaldo de seguridad"))
        return detenida();
    if (auto s = platform::db::backup(db, seguridad, avance); !s) {
        if (platform::isStopped(s.error()))
            return detenida(); // the backup left no file
        Error e = s.error();
        e.message = QStringLiteral("No se pudo hacer el respaldo de seguridad; no se restauró nada");
        return e;
    }
    // From here the live database is replaced: a stop would leave it half done.
    platform::beyondStopping(avance);
    etapa("Restaurando la base de datos");
    if (auto s = platform::db::restore(db, aRestaurar, reglas); !s)
        return s.error();
    return seguridad;
}

} // namespace maintenance

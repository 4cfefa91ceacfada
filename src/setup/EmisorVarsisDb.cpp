#include "setup/EmisorVarsis.h"

#include "schema/Esquema.h"
#include "shell/Restauracion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace setup {

using platform::Error;
using platform::ErrorKind;
using platform::db::ConnSettings;
using platform::db::Db;
using platform::db::Engine;

namespace {

DatosEmisor leeFila(const platform::db::Row &f)
{
    DatosEmisor e;
    e.nombre = f.text(QStringLiteral("CONTRIBUYENTE"));
    e.rfc = f.text(QStringLiteral("RFC"));
    e.domicilio = {f.text(QStringLiteral("DIRECCION")), f.text(QStringLiteral("COLONIA")),
                   f.text(QStringLiteral("CIUDAD")),    f.text(QStringLiteral("DELEGACION")),
                   f.text(QStringLiteral("ESTADO")),    f.text(QStringLiteral("PAIS")),
                   f.text(QStringLiteral("CP")),        f.text(QStringLiteral("REMITENTE"))};
    return e;
}

const QString kColumnas = QStringLiteral(
    "CONTRIBUYENTE, RFC, EMPRESA, DIRECCION, COLONIA, CIUDAD, DELEGACION, ESTADO, PAIS, CP, REMITENTE");

platform::Result<platform::db::Rows> leeVarsis(Db &db)
{
    return db.query(db.limit(QStringLiteral("SELECT ") + kColumnas + QStringLiteral(" FROM VARSIS"), 1));
}

// What the issuer row read gives when it needs no write; nothing when VARSIS is empty or when
// the row is this issuer's without EMPRESA yet.
std::optional<EstadoEmisor> sinEscribir(const platform::db::Rows &filas, const DatosEmisor &e)
{
    if (filas.isEmpty())
        return std::nullopt;
    const auto &f = filas.first();
    if (f.text(QStringLiteral("CONTRIBUYENTE")) != e.nombre.trimmed())
        return EstadoEmisor::Otro;
    if (f.text(QStringLiteral("RFC")) == e.rfc && f.isNull(QStringLiteral("EMPRESA")))
        return std::nullopt;
    return EstadoEmisor::Mismo;
}

} // namespace

platform::Result<EstadoEmisor> GuardaEmisorVarsis(Db &db, const DatosEmisor &e)
{
    const auto filas = leeVarsis(db);
    if (!filas)
        return filas.error();
    if (const auto estado = sinEscribir(*filas, e))
        return *estado;
    if (filas->isEmpty()) {
        const auto &d = e.domicilio;
        auto r = db.exec(
            QStringLiteral("INSERT INTO VARSIS (CONTRIBUYENTE, RFC, DIRECCION, COLONIA, CIUDAD, "
                           "DELEGACION, ESTADO, PAIS, CP, REMITENTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {e.nombre, e.rfc, d.calle, d.colonia, d.ciudad, d.delegacion, d.estado, d.pais, d.codigoPostal,
             d.email});
        if (!r)
            return r.error();
        return EstadoEmisor::Nuevo;
    }
    if (auto r = db.exec(QStringLiteral("UPDATE VARSIS SET EMPRESA = ?"), {e.nombre.trimmed()}); !r)
        return r.error();
    return EstadoEmisor::Mismo;
}

platform::Result<ConexionEmisor> ConectaYGuardaEmisor(const ConnSettings &conexion, const DatosEmisor &emisor)
{
    auto abierta = Db::open(conexion);
    if (!abierta)
        return abierta.error();
    ConexionEmisor r;
    r.db = std::move(*abierta);
    const auto hay = r.db->tableExists(QStringLiteral("VARSIS"));
    if (!hay)
        return hay.error();
    if (!*hay)
        return Error{ErrorKind::Validation, QStringLiteral("sin-tablas"),
                     QStringLiteral("La base de datos no tiene las tablas del sistema"), conexion.describe()};
    auto filas = leeVarsis(*r.db);
    if (!filas)
        return filas.error();
    if (const auto estado = sinEscribir(*filas, emisor)) {
        // Most starts find the row as it should be: no turn, whose lock file goes to the disk.
        r.estado = *estado;
    } else {
        // Two first starts at once would each find VARSIS empty and write a row: the write is
        // decided again under the schema's turn.
        platform::db::SessionLock turno(*r.db, schema::kTurnoEsquema);
        if (!turno.taken())
            return turno.taken().error();
        const auto guardado = GuardaEmisorVarsis(*r.db, emisor);
        if (!guardado)
            return guardado.error();
        r.estado = *guardado;
        filas = leeVarsis(*r.db);
        if (!filas)
            return filas.error();
    }
    if (filas->isEmpty())
        return Error{ErrorKind::Validation,
                     QStringLiteral("sin-emisor"),
                     QStringLiteral("La base de datos no tiene los datos del contribuyente"),
                     {}};
    r.emisor = leeFila(filas->first());
    if (auto s = shell::VigilaRestauraciones(*r.db); !s)
        return s.error();
    return r;
}

bool nombreBaseDatosValido(const QString &nombre)
{
    static const QRegularExpression patron(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return patron.match(nombre).hasMatch();
}

namespace {

// A server database that does not exist yet is created through the server's maintenance
// database, with the same account.
platform::Status creaBaseServidor(const ConnSettings &conexion, const Error &fallo)
{
    if (!nombreBaseDatosValido(conexion.database))
        return Error{ErrorKind::Validation, QStringLiteral("nombre-base"),
                     QStringLiteral("El nombre de la base de datos no es válido: use letras, dígitos y _"),
                     conexion.database};
    ConnSettings mantenimiento = conexion;
    mantenimiento.database = QStringLiteral("postgres");
    mantenimiento.schema.clear();
    auto admin = Db::open(mantenimiento);
    if (!admin)
        return fallo;
    const auto existe =
        (*admin)->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {conexion.database});
    if (!existe)
        return fallo;
    // It exists now: another workstation starting at the same time made it after our first try,
    // or the first failure was about something else; the caller opens it again and says which.
    if (existe->isValid())
        return {};
    // The name was checked above; identifiers cannot be bound.
    // Another workstation starting at the same time may create it first: the server then says
    // duplicate_database, or a unique violation of its catalog when both ran at once.
    if (auto r = (*admin)->exec(QStringLiteral("CREATE DATABASE \"") + conexion.database + QLatin1Char('"'));
        !r) {
        const auto ahora = (*admin)->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"),
                                            {conexion.database});
        if (!ahora || !ahora->isValid())
            return r.error();
    }
    return {};
}

} // namespace

platform::Status PreparaBaseDatos(const ConnSettings &conexion,
                                  const std::function<platform::Result<QString>()> &hashAdministrador)
{
    if (conexion.engine == Engine::SQLite) {
        if (conexion.path.isEmpty())
            return Error{ErrorKind::Validation,
                         QStringLiteral("sin-archivo"),
                         QStringLiteral("Indique el archivo de la base de datos"),
                         {}};
        const QFileInfo archivo(conexion.path);
        const bool nueva = !QFileInfo::exists(archivo.absolutePath());
        if (!QDir().mkpath(archivo.absolutePath()))
            return Error{ErrorKind::Io, QStringLiteral("carpeta"),
                         QStringLiteral("No se pudo crear la carpeta de la base de datos"),
                         archivo.absolutePath()};
        // The folder of the database is the user's alone, as the file is.
        if (nueva)
            QFile::setPermissions(archivo.absolutePath(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    auto abierta = Db::open(conexion);
    if (!abierta && conexion.engine == Engine::PostgreSQL) {
        if (auto creada = creaBaseServidor(conexion, abierta.error()); !creada)
            return creada;
        abierta = Db::open(conexion);
    }
    if (!abierta)
        return abierta.error();
    const auto hayTablas = (*abierta)->tableExists(QStringLiteral("VARSIS"));
    if (!hayTablas)
        return hayTablas.error();
    if (*hayTablas)
        return {};
    const auto hash = hashAdministrador();
    if (!hash)
        return hash.error();
    if (auto creada = schema::CreaBaseDatos(**abierta, *hash); !creada)
        return creada.error();
    return {};
}

} // namespace setup

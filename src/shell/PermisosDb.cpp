/*
 * Reads an operator's row from USUARIOS and decides from it whether an action may go on. The
 * enum's value is the index into the column names, the display names and the flags read, so all of
 * them must keep the same order. One road loads the flags for a caller to hold and test later; the
 * other reads the row afresh and answers with a refusal worded for the operator. The check before
 * a save builds on the second: it demands an open transaction, then the right, then that no
 * restore came between reading and writing.
 */
#include "platform/db/Db.h"
#include "platform/db/EnTransaccion.h"
#include "shell/Guardante.h"
#include "shell/NombrePermiso.h"
#include "shell/Restauracion.h"

namespace shell {

namespace {

// Entry i is the column of the enumerator with value i. A new flag needs the same position in the
// enum, here and in the display names, and a higher kNumPermisos. An entry too few still compiles
// and leaves a null pointer at the end.
constexpr std::array<const char *, kNumPermisos> kColumnas = {
    "p_visualizar_contribuyente",
    "p_agregar_contribuyente",
    "p_modificar_contribuyente",
    "p_eliminar_contribuyente",
    "p_visualizar_sucursales",
    "p_agregar_sucursales",
    "p_modificar_sucursales",
    "p_eliminar_sucursales",
    "p_visualizar_series",
    "p_agregar_series",
    "p_modificar_series",
    "p_eliminar_series",
    "p_generar_documentos",
    "p_visualizar_documentos",
    "p_regenerar_documentos",
    "p_visualizar_clientes",
    "p_agregar_clientes",
    "p_modificar_clientes",
    "p_eliminar_clientes",
    "p_visualizar_articulos",
    "p_agregar_articulos",
    "p_modificar_articulos",
    "p_eliminar_articulos",
    "p_visualizar_usuarios",
    "p_agregar_usuarios",
    "p_modificar_usuarios",
    "p_eliminar_usuarios",
    "p_visualizarpdf_documentos",
    "p_duplicadoxml_documentos",
    "p_enviar_documentos",
    "p_cancelar_documentos",
    "p_statussat_documentos",
    "p_importar_catalogos",
    "p_importar_documentos",
    "p_respaldo_info",
    "p_reportes",
    "p_restaurar_info",
    "p_todo",
};

// Same order as the columns: p_cancelar_documentos has value 30, and entry 30 here is "Cancelar
// Documentos".
constexpr std::array<const char *, kNumPermisos> kNombres = {
    "Visualizar Contribuyente",
    "Agregar Contribuyente",
    "Modificar Contribuyente",
    "Eliminar Contribuyente",
    "Visualizar Sucursales",
    "Agregar Sucursales",
    "Modificar Sucursales",
    "Eliminar Sucursales",
    "Visualizar Series",
    "Agregar Series",
    "Modificar Series",
    "Eliminar Series",
    "Genera Documentos",
    "Visualizar Documentos",
    "Regenerar Documentos",
    "Visualizar Clientes",
    "Agregar Clientes",
    "Modificar Clientes",
    "Eliminar Clientes",
    "Visualizar Artículos",
    "Agregar Artículos",
    "Modificar Artículos",
    "Eliminar Artículos",
    "Visualizar Usuarios",
    "Agregar Usuarios",
    "Modificar Usuarios",
    "Eliminar Usuarios",
    "Visualizar PDF Documentos",
    "Duplicado XML",
    "Envíar Documentos",
    "Cancelar Documentos",
    "Consultas Status SAT",
    "Importar Catalogos SAT",
    "Importar Documentos",
    "Respaldo",
    "Generación de Reporte",
    "Restaurar Base de Datos",
    "Todos los permisos",
};

Permisos flagsDeFila(const platform::db::Row &row)
{
    Permisos permisos;
    for (std::size_t i = 0; i < kColumnas.size(); ++i) {
        const QString col = QString::fromLatin1(kColumnas[i]);
        // A column the table does not have reads 0, so the right is not granted and the read does
        // not fail.
        permisos.valores[i] = row.has(col) ? row.integer(col) : 0;
    }
    return permisos;
}

} // namespace

QString nombrePermiso(Permiso p)
{
    // Some names carry accents, so they are decoded as UTF-8; the column names are plain ASCII.
    return QString::fromUtf8(kNombres[std::size_t(p)]);
}

QString MensajeFaltaPermiso(const QString &usuario, Permiso p)
{
    return usuario + QStringLiteral(" no tiene el permiso de ") + nombrePermiso(p);
}

const char *columnaPermiso(Permiso p)
{
    return kColumnas[std::size_t(p)];
}

bool Permitido(const Permisos &permisos, std::optional<Permiso> flag)
{
    // p_todo stands in for every other flag, so it is tested before the one asked for.
    if (permisos.valor(Permiso::p_todo) == 1)
        return true;
    // The test of `flag` itself comes first because an empty optional must not be dereferenced.
    return flag && permisos.valor(*flag) == 1;
}

platform::Status CargaPermisos(platform::db::Db &db, const QString &usuario, Permisos &permisos)
{
    // Cleared before the query, so that each early return below leaves no right standing from an
    // earlier load.
    permisos = Permisos{};
    // All columns are selected because the code then asks the row which of them exist. The login
    // travels as a bound value, not as part of the SQL text.
    const auto rows = db.query(QStringLiteral("SELECT * FROM USUARIOS WHERE ") +
                                   db.ciEquals(QStringLiteral("login"), QStringLiteral("?")),
                               {usuario});
    if (!rows)
        return rows.error();
    // Same code as kSinOperador, so EsNegativaPermiso recognises this failure as well.
    if (rows->isEmpty())
        return platform::Error{platform::ErrorKind::Validation,
                               QStringLiteral("sin-operador"),
                               QStringLiteral("No se encontró el usuario ") + usuario,
                               {}};
    const auto &row = rows->first();
    // A deactivated operator keeps no right, even in a session opened before (the sign-in reads
    // ACTIVO where the table has it, ACTIVADO otherwise).
    const QString activo =
        row.has(QStringLiteral("ACTIVO")) ? QStringLiteral("ACTIVO") : QStringLiteral("ACTIVADO");
    // Success with all flags 0: the caller sees an operator without rights, not an error. A row
    // with neither column counts as active.
    if (row.has(activo) && row.integer(activo) != 1)
        return {};
    permisos = flagsDeFila(row);
    return {};
}

platform::Status CompruebaPermiso(platform::db::Db &db, const QString &usuario, std::optional<Permiso> flag,
                                  const QString &sinPermiso)
{
    // Reads the row itself instead of calling CargaPermisos, which answers a deactivated operator
    // with success and zeros; here that case needs a reason of its own.
    const auto rows = db.query(QStringLiteral("SELECT * FROM USUARIOS WHERE ") +
                                   db.ciEquals(QStringLiteral("login"), QStringLiteral("?")),
                               {usuario});
    // A failed read goes back as the query's own error and is not reworded as a refusal.
    if (!rows)
        return rows.error();
    const auto niega = [](const char *codigo, const QString &mensaje) -> platform::Status {
        return platform::Error{platform::ErrorKind::Validation, QString::fromLatin1(codigo), mensaje, {}};
    };
    // The first test that fails gives the reason: removed, then deactivated, then lacking the
    // right. A deactivated operator is told so even when the flag is missing too.
    if (rows->isEmpty())
        return niega(kSinOperador,
                     QStringLiteral("El usuario ") + usuario +
                         QStringLiteral(" ya no existe en la base de datos; no se realizó la acción"));
    const auto &row = rows->first();
    const QString activo =
        row.has(QStringLiteral("ACTIVO")) ? QStringLiteral("ACTIVO") : QStringLiteral("ACTIVADO");
    if (row.has(activo) && row.integer(activo) != 1)
        return niega(kOperadorInactivo, QStringLiteral("El usuario ") + usuario +
                                            QStringLiteral(" fue desactivado; no se realizó la acción"));
    // The form's own words win, then the message naming the missing flag, then the general one
    // when only p_todo would do. With p_cancelar_documentos and no words from the form: "<login>
    // no tiene el permiso de Cancelar Documentos".
    if (!Permitido(flagsDeFila(row), flag))
        return niega(kSinPermiso, !sinPermiso.isEmpty() ? sinPermiso
                                  : flag                ? MensajeFaltaPermiso(usuario, *flag)
                                                        : MensajeSinPermiso(usuario));
    return {};
}

bool EsNegativaPermiso(const platform::Error &e)
{
    // Compares codes, not messages, since a form may have put its own words in the refusal.
    return e.code == QLatin1String(kSinPermiso) || e.code == QLatin1String(kOperadorInactivo) ||
           e.code == QLatin1String(kSinOperador);
}

QString MensajeSinPermiso(const QString &usuario)
{
    return usuario + QStringLiteral(" no tiene permisos para este modulo");
}

platform::Status CompruebaGuardado(platform::db::Db &db, const Guardante &quien, std::optional<Permiso> flag,
                                   const QString &sinPermiso)
{
    // Read anywhere else, the right or the rows could change before the write.
    if (!platform::db::inTransaction(db))
        return platform::Error{platform::ErrorKind::Internal, QStringLiteral("tx"),
                               QStringLiteral("Error interno"),
                               QStringLiteral("la comprobación de un guardado se hace en su transacción")};
    // The right is checked before the restore mark, so when both would refuse, the operator is
    // told about the right. The `sinPermiso` words replace only the message for a lacking flag,
    // not the one for a removed or deactivated operator.
    if (auto s = CompruebaPermiso(db, quien.usuario, flag, sinPermiso); !s)
        return s;
    return CompruebaLectura(db, quien.marca);
}

} // namespace shell

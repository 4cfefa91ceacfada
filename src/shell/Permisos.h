#pragma once

#include "platform/Result.h"

#include <QString>

#include <array>
#include <optional>

namespace platform::db {
class Db;
}

namespace shell {

// The operator's permission flags, one per p_ column of USUARIOS, in the order they are read.
enum class Permiso {
    p_visualizar_contribuyente,
    p_agregar_contribuyente,
    p_modificar_contribuyente,
    p_eliminar_contribuyente,
    p_visualizar_sucursales,
    p_agregar_sucursales,
    p_modificar_sucursales,
    p_eliminar_sucursales,
    p_visualizar_series,
    p_agregar_series,
    p_modificar_series,
    p_eliminar_series,
    p_generar_documentos,
    p_visualizar_documentos,
    p_regenerar_documentos,
    p_visualizar_clientes,
    p_agregar_clientes,
    p_modificar_clientes,
    p_eliminar_clientes,
    p_visualizar_articulos,
    p_agregar_articulos,
    p_modificar_articulos,
    p_eliminar_articulos,
    p_visualizar_usuarios,
    p_agregar_usuarios,
    p_modificar_usuarios,
    p_eliminar_usuarios,
    p_visualizarpdf_documentos,
    p_duplicadoxml_documentos,
    p_enviar_documentos,
    p_cancelar_documentos,
    p_statussat_documentos,
    p_importar_catalogos,
    p_importar_documentos,
    p_respaldo_info,
    p_reportes,
    p_restaurar_info,
    p_todo,
};

inline constexpr int kNumPermisos = 38;

// The column of USUARIOS that holds a flag.
const char *columnaPermiso(Permiso p);

// The flags as read; a NULL column reads 0. Only a flag of exactly 1 grants.
struct Permisos {
    std::array<qint64, kNumPermisos> valores{};
    qint64 valor(Permiso p) const { return valores[std::size_t(p)]; }
    void asigna(Permiso p, qint64 v) { valores[std::size_t(p)] = v; }
};

// A command needs its own flag or p_todo; with no flag of its own (nullopt) only p_todo grants.
bool Permitido(const Permisos &permisos, std::optional<Permiso> flag);

// The flags of one operator, by login (letter case ignored, as the server compared it). Fails
// when the operator's row cannot be read (a removed operator); the flags are all 0 then, never
// the previous ones. A deactivated operator has all 0.
platform::Status CargaPermisos(platform::db::Db &db, const QString &usuario, Permisos &permisos);

// The check of an action that needs a right, made where it acts and in its transaction when one is
// open: reads the operator's row now, not the flags his session or window read when it opened.
// Fails with the reason in plain words when the operator was removed (code kSinOperador), is
// deactivated (kOperadorInactivo) or lacks `flag` (kSinPermiso; nullopt: only p_todo grants). A
// form whose refusal has words of its own passes them as `sinPermiso`.
inline constexpr const char *kSinOperador = "sin-operador";
inline constexpr const char *kOperadorInactivo = "operador-inactivo";
inline constexpr const char *kSinPermiso = "sin-permiso";
platform::Status CompruebaPermiso(platform::db::Db &db, const QString &usuario, std::optional<Permiso> flag,
                                  const QString &sinPermiso = {});
// Whether `e` is CompruebaPermiso's refusal (one of its three codes): words for the operator as
// they stand.
bool EsNegativaPermiso(const platform::Error &e);

// "<login> no tiene permisos para este modulo"
QString MensajeSinPermiso(const QString &usuario);

} // namespace shell

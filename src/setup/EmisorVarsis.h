#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"
#include "setup/Configuracion.h"

#include <memory>

namespace setup {

// What the issuer row held when the workstation connected.
enum class EstadoEmisor {
    Nuevo, // VARSIS was empty: the row was written from the workstation's issuer
    Mismo, // the row names the workstation's issuer
    Otro,  // the row names another issuer: it was left as it is
};

// Writes the issuer row when VARSIS is empty; when the row holds this issuer (same name and RFC)
// gives an empty EMPRESA the name. A row of another issuer is never touched: the database is
// the source of truth for the issuer, and only the issuer form changes it.
platform::Result<EstadoEmisor> GuardaEmisorVarsis(platform::db::Db &db, const DatosEmisor &emisor);

struct ConexionEmisor {
    std::unique_ptr<platform::db::Db> db;
    EstadoEmisor estado = EstadoEmisor::Mismo;
    DatosEmisor emisor; // as the row holds it
};

// Opens the connection and brings the issuer row in place (GuardaEmisorVarsis); then reads the
// row, which is what the workstation works with from then on. The issuer's name compares
// trimmed and exactly. A database without the system's tables is an Error.
platform::Result<ConexionEmisor> ConectaYGuardaEmisor(const platform::db::ConnSettings &conexion,
                                                      const DatosEmisor &emisor);

// Makes the database ready for a first connection: creates the SQLite file (and its folder) or
// the PostgreSQL database with the account given when it does not exist, then the base tables and
// the administrator operator when the database holds none of them. `hashAdministrador` gives
// the administrator's initial password hash, asked only when the tables are created.
platform::Status PreparaBaseDatos(const platform::db::ConnSettings &conexion,
                                  const std::function<platform::Result<QString>()> &hashAdministrador);

// A PostgreSQL database name we are willing to create: a letter or "_", then letters, digits
// or "_", at most 63 characters.
bool nombreBaseDatosValido(const QString &nombre);

} // namespace setup

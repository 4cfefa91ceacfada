#pragma once

#include "pac/AltaClientePac.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "shell/CalleNumeros.h"
#include "shell/Contexto.h"

#include <QString>

namespace platform::settings {
class Settings;
class SecretStore;
} // namespace platform::settings

namespace setup {

// Keys of the workstation's settings ("ZEV" / "TELORINA"). The connection: Motor ("SQLite" or
// "PostgreSQL"), Archivo (the SQLite file), Server, Puerto, UserName, Database, Cifrado (the TLS
// mode by the client library's name; missing: "prefer") and CertificadoCA in clear, and Password
// in the secret store. The issuer: CopyRegC, sRFC and the address keys, scrambled.
namespace clave {
inline constexpr const char *Motor = "Motor";
inline constexpr const char *Archivo = "Archivo";
inline constexpr const char *Server = "Server";
inline constexpr const char *Puerto = "Puerto";
inline constexpr const char *UserName = "UserName";
inline constexpr const char *Password = "Password";
inline constexpr const char *Database = "Database";
inline constexpr const char *Cifrado = "Cifrado";
inline constexpr const char *CertificadoCA = "CertificadoCA";
inline constexpr const char *CopyRegC = "CopyRegC";
inline constexpr const char *sRFC = "sRFC";
inline constexpr const char *sDireccion = "sDireccion";
inline constexpr const char *sColonia = "sColonia";
inline constexpr const char *sCiudad = "sCiudad";
inline constexpr const char *sDelegacion = "sDelegacion";
inline constexpr const char *sEstado = "sEstado";
inline constexpr const char *sPais = "sPais";
inline constexpr const char *sCP = "sCP";
inline constexpr const char *sEmail = "sEmail";
// The issuer's sign-up at the PAC: the administration service's address (no default: without
// it the set-up goes on without the sign-up), the reseller's name as the PAC writes it, and the
// reseller account (its password in the secret store).
inline constexpr const char *EndpointAltaPac = "EndpointAltaPac";
inline constexpr const char *DistribuidorAltaPac = "DistribuidorAltaPac";
inline constexpr const char *UsuarioAltaPac = "UsuarioAltaPac";
inline constexpr const char *PasswordAltaPac = "PasswordAltaPac";
} // namespace clave

// Defaults of the reseller account, as the program has always carried them.
inline constexpr const char *kUsuarioAltaPacInicial = "pruvatono3";
inline constexpr const char *kPasswordAltaPacInicial = "brumakol6248";

// The database name of the system and the embedded database's default file.
inline constexpr const char *kBaseDatos = "VEDUDADIR";
QString archivoPredeterminado();

// The issuer as the workstation holds it in memory.
struct DatosEmisor {
    QString nombre;
    QString rfc;
    shell::DomicilioEmisor domicilio;
};

struct DatosGuardados {
    bool hayConexion = false; // a connection was saved (the file or the server is not empty)
    platform::db::ConnSettings conexion;
    QString baseDatos; // BaseDatosActual
    DatosEmisor emisor;
};

// Every key; a missing one reads as "". A saved password that cannot be read is an Error.
platform::Result<DatosGuardados> LeeDatosGuardados(const platform::settings::Settings &settings,
                                                   const platform::settings::SecretStore *secretos);

// Writes every key. A server password needs the secret store.
platform::Status GuardaDatos(platform::settings::Settings &settings,
                             const platform::settings::SecretStore *secretos,
                             const platform::db::ConnSettings &conexion, const DatosEmisor &emisor);

// Writes the issuer's name and RFC keys (CopyRegC, sRFC) alone, scrambled like the others.
platform::Status GuardaRazonSocial(platform::settings::Settings &settings, const QString &nombre,
                                   const QString &rfc);

// The street and its numbers as VARSIS keeps them: shell/CalleNumeros.h.
using shell::CalleYNumeros;
using shell::ComponeCalle;
using shell::SeparaCalle;

// The sign-up's configuration; `config.endpoint` is empty when no address is configured.
struct ConfigAltaPac {
    pac::AltaPacConfig config;
    QString usuario;
    QString password;
};
platform::Result<ConfigAltaPac> LeeConfigAltaPac(const platform::settings::Settings &settings,
                                                 const platform::settings::SecretStore *secretos);

// The context's copy of the connection and issuer values.
void AsignaContexto(shell::Contexto &ctx, const platform::db::ConnSettings &conexion,
                    const DatosEmisor &emisor);

} // namespace setup

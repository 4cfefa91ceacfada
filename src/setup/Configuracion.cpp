/*
 * Moves the connection, the issuer and the PAC sign-up account between the workstation's settings
 * and the structs the program uses. Values are kept in three ways: in clear, scrambled with
 * EncriptaTexto for the issuer's keys, and in the secret store for passwords. LeeDatosGuardados
 * and GuardaDatos mirror each other, so a key added to one belongs in the other too.
 * AsignaContexto then copies the values into the shared context.
 */
#include "setup/Configuracion.h"

#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "shell/EncriptaTexto.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace setup {

using platform::Error;
using platform::ErrorKind;
using platform::db::Engine;
using platform::settings::SecretStore;
using platform::settings::Settings;

namespace {

QString k(const char *nombre)
{
    return QString::fromLatin1(nombre);
}

// The issuer's keys are scrambled as every earlier writer of them did.
platform::Result<QString> leeRevuelto(const Settings &s, const char *nombre)
{
    const QString guardado = s.value(k(nombre));
    // A missing or empty key is returned as empty without going through the scrambler.
    if (guardado.isEmpty())
        return QString();
    // The same call with the same key as in guardaRevuelto: reading relies on EncriptaTexto
    // undoing itself.
    return shell::EncriptaTexto(guardado, shell::ClaveEncriptaTexto());
}

// The key is overwritten only once the scrambling has succeeded, so a failure keeps the earlier
// value.
platform::Status guardaRevuelto(Settings &s, const char *nombre, const QString &valor)
{
    auto revuelto = shell::EncriptaTexto(valor, shell::ClaveEncriptaTexto());
    if (!revuelto)
        return revuelto.error();
    s.setValue(k(nombre), *revuelto);
    return {};
}

// The error for a password that has to be read or written when the caller passed no secret store.
Error sinAlmacen()
{
    return Error{ErrorKind::Crypto,
                 QStringLiteral("sin-almacen"),
                 QStringLiteral("No se puede usar el almacén de contraseñas de esta estación de trabajo"),
                 {}};
}

} // namespace

// Falls back on the home folder when Qt offers no data location. It only composes the path, ending
// in VEDUDADIR.sqlite; the folder is not created here.
QString archivoPredeterminado()
{
    QString carpeta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (carpeta.isEmpty())
        carpeta = QDir::homePath();
    return QDir(carpeta).filePath(k(kBaseDatos) + QStringLiteral(".sqlite"));
}

platform::Result<DatosGuardados> LeeDatosGuardados(const Settings &s, const SecretStore *secretos)
{
    DatosGuardados d;
    auto &c = d.conexion;
    const QString motor = s.value(k(clave::Motor));
    c.path = s.value(k(clave::Archivo));
    c.host = s.value(k(clave::Server));
    c.port = s.integer(k(clave::Puerto), 5432);
    c.user = s.value(k(clave::UserName));
    c.database = s.value(k(clave::Database)).trimmed();
    // A saved Motor decides. When it is empty, a server without a file means PostgreSQL: Motor "",
    // Archivo "" and Server "equipo1" select it. Everything else, an unknown engine name included,
    // reads as SQLite.
    if (motor.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 ||
        (motor.isEmpty() && c.path.isEmpty() && !c.host.isEmpty()))
        c.engine = Engine::PostgreSQL;
    else
        c.engine = Engine::SQLite;
    // Only the field the chosen engine needs counts: the file for SQLite, the host for PostgreSQL.
    d.hayConexion = c.engine == Engine::SQLite ? !c.path.isEmpty() : !c.host.isEmpty();
    if (const QString cifrado = s.value(k(clave::Cifrado)); !cifrado.isEmpty()) {
        // A name not understood is never taken for a weaker mode.
        const auto modo = platform::db::sslModeFromName(cifrado);
        if (!modo)
            return Error{ErrorKind::Validation, QStringLiteral("cifrado"),
                         QStringLiteral("El modo de cifrado guardado de la conexión no es válido"), cifrado};
        c.sslMode = *modo;
    }
    c.sslRootCert = s.value(k(clave::CertificadoCA));
    // The secret store is needed only for a server connection with a saved password; an SQLite
    // file opens without one.
    if (c.engine == Engine::PostgreSQL && s.contains(k(clave::Password))) {
        if (!secretos)
            return sinAlmacen();
        auto pw = s.secret(k(clave::Password), *secretos);
        if (!pw)
            return pw.error();
        c.password = *pw;
    }
    // An SQLite connection without a database name takes it from the file, dropping just the last
    // extension: "ventas.norte.sqlite" gives "ventas.norte".
    d.baseDatos = c.engine == Engine::SQLite && c.database.isEmpty() ? QFileInfo(c.path).completeBaseName()
                                                                     : c.database;

    // Each key is paired with the field it fills. The pointers lead into d, so it must stay in
    // place until the loop ends.
    const std::pair<const char *, QString *> claves[] = {
        {clave::CopyRegC, &d.emisor.nombre},
        {clave::sRFC, &d.emisor.rfc},
        {clave::sDireccion, &d.emisor.domicilio.calle},
        {clave::sColonia, &d.emisor.domicilio.colonia},
        {clave::sCiudad, &d.emisor.domicilio.ciudad},
        {clave::sDelegacion, &d.emisor.domicilio.delegacion},
        {clave::sEstado, &d.emisor.domicilio.estado},
        {clave::sPais, &d.emisor.domicilio.pais},
        {clave::sCP, &d.emisor.domicilio.codigoPostal},
        {clave::sEmail, &d.emisor.domicilio.email},
    };
    for (const auto &[nombre, destino] : claves) {
        auto v = leeRevuelto(s, nombre);
        if (!v)
            return v.error();
        *destino = *v;
    }
    return d;
}

platform::Status GuardaDatos(Settings &s, const SecretStore *secretos, const platform::db::ConnSettings &c,
                             const DatosEmisor &e)
{
    const bool servidor = c.engine == Engine::PostgreSQL;
    s.setValue(k(clave::Motor), servidor ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
    // The fields of the engine not chosen are blanked, so no old server or file remains after a
    // change of engine to mislead the next reading.
    s.setValue(k(clave::Archivo), servidor ? QString() : c.path);
    s.setValue(k(clave::Server), servidor ? c.host : QString());
    s.setInteger(k(clave::Puerto), c.port);
    s.setValue(k(clave::UserName), servidor ? c.user : QString());
    s.setValue(k(clave::Database), c.database.trimmed());
    s.setValue(k(clave::Cifrado), platform::db::sslModeName(c.sslMode));
    s.setValue(k(clave::CertificadoCA), servidor ? c.sslRootCert.trimmed() : QString());
    // For SQLite, or with an empty password, the key is removed instead of being stored empty.
    // LeeDatosGuardados tests for its presence, so it then asks for no secret store.
    if (servidor && !c.password.isEmpty()) {
        if (!secretos)
            return sinAlmacen();
        if (auto r = s.setSecret(k(clave::Password), c.password, *secretos); !r)
            return r;
    } else {
        s.remove(k(clave::Password));
    }
    const std::pair<const char *, const QString *> claves[] = {
        {clave::CopyRegC, &e.nombre},
        {clave::sRFC, &e.rfc},
        {clave::sDireccion, &e.domicilio.calle},
        {clave::sColonia, &e.domicilio.colonia},
        {clave::sCiudad, &e.domicilio.ciudad},
        {clave::sDelegacion, &e.domicilio.delegacion},
        {clave::sEstado, &e.domicilio.estado},
        {clave::sPais, &e.domicilio.pais},
        {clave::sCP, &e.domicilio.codigoPostal},
        {clave::sEmail, &e.domicilio.email},
    };
    for (const auto &[nombre, valor] : claves) {
        if (auto r = guardaRevuelto(s, nombre, *valor); !r)
            return r;
    }
    // Returns the outcome of the sync, so a failure to write the settings out reaches the caller.
    return s.sync();
}

// Touches two keys only, so the connection and the address stay as saved.
platform::Status GuardaRazonSocial(Settings &s, const QString &nombre, const QString &rfc)
{
    if (auto r = guardaRevuelto(s, clave::CopyRegC, nombre); !r)
        return r;
    if (auto r = guardaRevuelto(s, clave::sRFC, rfc); !r)
        return r;
    return s.sync();
}

platform::Result<ConfigAltaPac> LeeConfigAltaPac(const Settings &s, const SecretStore *secretos)
{
    ConfigAltaPac c;
    c.config.endpoint = s.value(k(clave::EndpointAltaPac)).trimmed();
    c.config.resellerCompany = s.value(k(clave::DistribuidorAltaPac));
    // The built-in account applies only while the settings have none.
    c.usuario = s.value(k(clave::UsuarioAltaPac), k(kUsuarioAltaPacInicial));
    c.password = k(kPasswordAltaPacInicial);
    // Once a password has been saved, failing to read it is an error; falling back on the built-in
    // one would sign in with a password that does not belong to the saved account.
    if (s.contains(k(clave::PasswordAltaPac))) {
        if (!secretos)
            return sinAlmacen();
        auto pw = s.secret(k(clave::PasswordAltaPac), *secretos);
        if (!pw)
            return pw.error();
        c.password = *pw;
    }
    return c;
}

// Fills the context only; it neither opens the connection nor saves anything.
void AsignaContexto(shell::Contexto &ctx, const platform::db::ConnSettings &conexion,
                    const DatosEmisor &emisor)
{
    ctx.conexion = conexion;
    // The same naming rule as in LeeDatosGuardados, applied again because the connection may come
    // from elsewhere than the settings. The two must stay alike, or the database name would differ
    // between a first set-up and the next start.
    ctx.BaseDatosActual = conexion.engine == Engine::SQLite && conexion.database.isEmpty()
                              ? QFileInfo(conexion.path).completeBaseName()
                              : conexion.database.trimmed();
    ctx.NombreContribuyente = emisor.nombre;
    ctx.RFCContribuyente = emisor.rfc;
    ctx.Domicilio = emisor.domicilio;
}

} // namespace setup

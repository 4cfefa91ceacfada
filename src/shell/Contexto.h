#pragma once

#include "platform/MessageSink.h"
#include "platform/db/Db.h"
#include "shell/Permisos.h"

#include <QString>

#include <memory>

namespace platform::settings {
class Settings;
class SecretStore;
} // namespace platform::settings

namespace platform::net {
class WaitNotice;
}

namespace shell {

// What the PAC clients leave for the stamping entry and the forms: the last error text, the
// HTTP status of the last call (or the transport's error number) and whether the last stamp
// was stored. A stamping, a cancellation and a query never overlap, so one copy serves them:
// the program's is the context's.
struct EstadoPac {
    QString MensajeErrorPAC;
    QString EstatusHttpPAC;
    bool TimbradoExitoso = false;
};

// The issuer's address as the workstation keeps it: street (numbers joined in), colonia, city,
// municipality, state, country, postal code and contact e-mail.
struct DomicilioEmisor {
    QString calle;
    QString colonia;
    QString ciudad;
    QString delegacion;
    QString estado;
    QString pais;
    QString codigoPostal;
    QString email;
    bool operator==(const DomicilioEmisor &) const = default;
};

// The program's shared state, built once at start and handed to every form and to the logic
// that needs it; a test builds its own. The names are those the whole program uses.
struct Contexto {
    Contexto(platform::MessageSink &mensajes, platform::settings::Settings &ajustes)
        : sink(mensajes), settings(ajustes)
    {
    }

    platform::MessageSink &sink;
    platform::settings::Settings &settings;
    // Null when the key file cannot be used; secrets then cannot be read or kept.
    const platform::settings::SecretStore *secretos = nullptr;
    // Told when a web-service request starts and ends (the wait window); may be null.
    platform::net::WaitNotice *espera = nullptr;

    // The one shared database connection.
    std::unique_ptr<platform::db::Db> cnSistema;
    platform::db::Db &db() { return *cnSistema; }
    bool conectado() const { return cnSistema && cnSistema->isOpen(); }

    QString IdProducto;
    QString UsuarioActual;
    QString NombreEquipo;
    Permisos PermisosUsuario;

    // The connection in use (the saved settings) and the database's name.
    platform::db::ConnSettings conexion;
    QString BaseDatosActual;

    QString NombreContribuyente;
    QString RFCContribuyente;
    DomicilioEmisor Domicilio;
    bool ServidorConectado = false;

    int ModoGeneracion = 0;
    QString ErrorInsercion;
    EstadoPac estadoPac;
};

// The computer's name as DONDE records it: "" when it does not fit 15 characters.
QString LeeNombreEquipo();

} // namespace shell

#pragma once

#include "platform/Result.h"
#include "platform/mail/Mailer.h"

#include <QString>

#include <functional>

namespace platform::db {
class Db;
}
namespace platform::settings {
class SecretStore;
}

namespace mail {

// The issuer's mail settings (VARSIS), the password opened from the secret store.
struct AjustesCorreo {
    QString dominio;
    QString remitente;
    QString usuario;
    QString password;
    QString puerto;
    bool requiereAutenticacion = false;
    bool ssl = false;
    QString asunto;
    QString mensaje;

    // Server, sender and port given, and user and password when the server requires
    // authentication: a document may be mailed.
    bool configurado() const;
};

// What the mail window sends: the members its opener sets.
struct DatosCorreo {
    QString VServer;
    QString VPort;
    QString VFrom;
    QString VAddress;
    QString VSubject;
    QString VMensaje;
    QString VUsuarioCorreo;
    QString VPasswordCorreo;
    int VAuthentication = 0;
    QString VArchivoPDF;
    QString VArchivoXML;
    bool VSSL = false;
};

// The members for one document: the configured subject and body, a blank and the caller's
// additions; the port as the number its text begins with ("0" when none).
DatosCorreo PreparaCorreo(const AjustesCorreo &a, const QString &direccion, const QString &asunto,
                          const QString &mensaje, const QString &pdf, const QString &xml);

// A file to attach, typed by its extension (PDF, XML, else octet-stream).
platform::mail::Attachment adjunto(const QString &ruta);

// The server as the sender reaches it: SSL on port 465 is TLS from the start, SSL on any other
// port is STARTTLS required.
platform::mail::Server servidorDe(const DatosCorreo &d);

struct ResultadoCorreo {
    bool enviado = false;
    QString titulo; // of the closing message box; empty: the application's title
    QString texto;
};

using Enviador =
    std::function<platform::Status(const platform::mail::Server &, const platform::mail::Message &,
                                   const std::function<void(platform::mail::Step)> &)>;

// Sends the message with its PDF then its XML attached, telling `estado` each progress text:
// "Confirmando Conexión a Internet...", "Conectando con SMTP Server (host)...", "Preparando la
// Información a Enviar...", "Adjuntando Archivo,<name>..." per file, "Enviando Correo...". A
// missing attachment stops before anything is sent; a failure of the server names the step.
ResultadoCorreo EnviaCorreo(const DatosCorreo &d, const std::function<void(const QString &)> &estado,
                            const Enviador &enviador = platform::mail::send);

// --- database side ---
platform::Result<AjustesCorreo> LeeAjustesCorreo(platform::db::Db &db,
                                                 const platform::settings::SecretStore *secretos);

} // namespace mail

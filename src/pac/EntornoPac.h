#pragma once

#include "pac/Configuracion.h"
#include "platform/MessageSink.h"
#include "platform/db/Db.h"
#include "shell/Contexto.h"

#include <QString>

namespace platform::net {
class WaitNotice;
}
namespace platform::settings {
class Settings;
class SecretStore;
} // namespace platform::settings

namespace pac {

using shell::EstadoPac;

// Everything the PAC subsystem works with, handed in by the caller.
struct EntornoPac {
    platform::db::Db &db;
    platform::MessageSink &sink;
    const ConfiguracionPac &config;
    // The program's is its context's estadoPac.
    EstadoPac &estado;
    // The issuer's RFC (VARSIS.RFC), for the account refresh.
    QString RFCContribuyente;
    // Opens the issuer's sealed PAC password and keeps the PAC accounts' passwords; may be null.
    const platform::settings::SecretStore *secretos = nullptr;
    // Where the PAC accounts' passwords are kept, sealed; may be null (then they are not kept).
    platform::settings::Settings *settings = nullptr;
    // The wait window around a stamping request; may be null.
    platform::net::WaitNotice *espera = nullptr;
};

} // namespace pac

namespace pac {

// What the stamping entry hands each PAC client: the pre-stamp file, the document and the
// service values of the PAC's PACS row.
struct SolicitudTimbrado {
    QString ruta;
    QString serie;
    int folio = 0;
    QString soapAction;
    QString direccion;
};

} // namespace pac

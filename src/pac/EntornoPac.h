#pragma once

#include "pac/Configuracion.h"
#include "platform/MessageSink.h"
#include "platform/db/Db.h"

#include <QString>

namespace platform::net {
class WaitNotice;
}
namespace platform::settings {
class Settings;
class SecretStore;
} // namespace platform::settings

namespace pac {

// What the PAC clients leave for the stamping entry and the forms: the last error text, the
// HTTP status of the last call (or the transport's error number) and whether the last stamp
// was stored. A stamping, a cancellation and a query never overlap, so one copy serves them.
struct EstadoPac {
    QString MensajeErrorPAC;
    QString EstatusHttpPAC;
    bool TimbradoExitoso = false;
};

// The same three values where the caller keeps them: the program's shared context binds its own
// members, a caller without one binds an EstadoPac.
struct VinculoEstadoPac {
    VinculoEstadoPac(EstadoPac &s)
        : MensajeErrorPAC(s.MensajeErrorPAC), EstatusHttpPAC(s.EstatusHttpPAC),
          TimbradoExitoso(s.TimbradoExitoso)
    {
    }
    VinculoEstadoPac(QString &mensaje, QString &estatus, bool &timbrado)
        : MensajeErrorPAC(mensaje), EstatusHttpPAC(estatus), TimbradoExitoso(timbrado)
    {
    }
    QString &MensajeErrorPAC;
    QString &EstatusHttpPAC;
    bool &TimbradoExitoso;
};

// Everything the PAC subsystem works with, handed in by the caller.
struct EntornoPac {
    platform::db::Db &db;
    platform::MessageSink &sink;
    const ConfiguracionPac &config;
    VinculoEstadoPac estado;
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

#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"
#include "shell/Aviso.h"
#include "shell/Guardante.h"

#include <QString>

namespace platform::settings {
class Settings;
} // namespace platform::settings

namespace setup {

// The issuer's registered name and RFC as they must read on its seal certificate.
struct RazonSocial {
    QString contribuyente;
    QString rfc;
};

// The issuer row of the connection in use; both empty when the database holds no issuer yet.
platform::Result<RazonSocial> LeeRazonSocial(platform::db::Db &db);

// The checks of a correction, in the form's order: the name and the RFC are required, and the
// RFC must have the tax authority's form. Controls txtContribuyente and txtRFC.
shell::Revision ValidaRazonSocial(const RazonSocial &r);

// The name and RFC as a correction stores them: cleaned of the characters the tax authority
// refuses, trimmed, the name in upper case; apostrophes stay single.
RazonSocial LimpiaRazonSocial(const RazonSocial &r);

// Corrects the issuer row of the connection in use (the shared row every workstation reads),
// in one transaction, and then the workstation's copy in the settings (CopyRegC and sRFC).
// The values are cleaned first (LimpiaRazonSocial); the cleaned ones are returned. A database
// without an issuer row gets one. The settings are written only after the database committed.
// Only an administrator corrects them, as the database holds him in that transaction
// (shell::CompruebaGuardado's refusal otherwise, nothing written).
platform::Result<RazonSocial> CorrigeRazonSocial(platform::db::Db &db, const shell::Guardante &quien,
                                                 platform::settings::Settings &settings,
                                                 const RazonSocial &r);

} // namespace setup

#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"
#include "platform/settings/SecretStore.h"

namespace setup {

// Seals the passwords an earlier edition kept in the clear: the issuer's mail and PAC passwords
// (VARSIS), the PAC accounts' (PACS, USUARIOSPACS) and the certificate keys' (CLAFIEL.CLAVE, kept
// in Base64). Sealed values and empty ones are left alone, so a second run changes nothing. One
// transaction: either every clear value is sealed or none is. Tables or columns the database does
// not have yet are skipped. Returns how many distinct clear values it sealed.
platform::Result<int> SellaSecretosAnteriores(platform::db::Db &db,
                                              const platform::settings::SecretStore &secretos);

} // namespace setup

/*
 * Hands the sealing of the stored passwords over to companykey and returns its result unchanged.
 */
#include "setup/SecretosAnteriores.h"

#include "companykey/LlaveEmpresa.h"

namespace setup {

using platform::Result;
using platform::db::Db;
using platform::settings::SecretStore;

Result<int> SellaSecretosAnteriores(Db &db, const SecretStore &secretos)
{
    return companykey::SellaSecretosEmpresa(db, secretos);
}

} // namespace setup

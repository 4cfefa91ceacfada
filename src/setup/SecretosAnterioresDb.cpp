#include "setup/SecretosAnteriores.h"

#include "shell/LlaveEmpresa.h"

namespace setup {

using platform::Result;
using platform::db::Db;
using platform::settings::SecretStore;

Result<int> SellaSecretosAnteriores(Db &db, const SecretStore &secretos)
{
    return shell::SellaSecretosEmpresa(db, secretos);
}

} // namespace setup

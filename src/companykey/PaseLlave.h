#pragma once

#include "platform/settings/SecretStore.h"

// The one maker of the pass that the company-key calls of SecretStore take. Only this room's code
// and the tests include it (scripts/check refuses it anywhere else): every other room seals and
// opens company values through SellaSecretoEmpresa and AbreSecretoEmpresa, which first check that
// the session's key is the database's current one.
struct platform::settings::SharedKeyGrant {
    static SharedKeyPass pass() { return {}; }
};

namespace companykey {

inline platform::settings::SharedKeyPass PaseLlave()
{
    return platform::settings::SharedKeyGrant::pass();
}

} // namespace companykey

#pragma once

// The one maker of the pass that the company-key calls of SecretStore take (seals, opens, and the
// key's own: made, dropped, wrapped, copied). Only this room's code and the tests compile with it:
// anywhere else the include below stops the build, the grant stays an incomplete type and the
// pass's constructor is private, so no other room seals or opens a company value, or touches the
// key, but through SellaSecretoEmpresa, AbreSecretoEmpresa and the sign-in, which first check that
// the session's key is the database's current one.
#if !defined(TELORINA_SALA_COMPANYKEY) && !defined(TELORINA_PRUEBAS)
#error "companykey/PaseLlave.h: the company key is sealed, opened and kept only through companykey"
#endif

#include "platform/settings/SecretStore.h"

struct platform::settings::SharedKeyGrant {
    static SharedKeyPass pass() { return {}; }
};

namespace companykey {

inline platform::settings::SharedKeyPass PaseLlave()
{
    return platform::settings::SharedKeyGrant::pass();
}

} // namespace companykey

// Code of a room outside companykey, compiled as such a room is (without companykey's mark): each
// case but the first must be refused by the compiler, as the tests companykey.pase_fuera.* check.
// Not a .cpp, so that no test program takes it in.

#include "platform/settings/SecretStore.h"

#if CASO == 1
#include "companykey/PaseLlave.h"
#endif

void usaLaLlave(const platform::settings::SecretStore &s, const platform::settings::SecretPlace &lugar)
{
#if CASO == 0
    // What any room may do: the workstation's own seal, and ask whether the key is open.
    (void)s.encrypt(QStringLiteral("clave"));
    (void)s.hasCompanyKey();
    (void)lugar;
#elif CASO == 1
    (void)s.encryptShared(companykey::PaseLlave(), QStringLiteral("clave"), lugar);
#elif CASO == 2
    (void)s.encryptShared(platform::settings::SharedKeyPass{}, QStringLiteral("clave"), lugar);
#elif CASO == 3
    (void)s.decryptShared(platform::settings::SharedKeyGrant::pass(), QStringLiteral("c2:x"), lugar);
#elif CASO == 4
    s.forgetCompanyKey({});
    (void)lugar;
#elif CASO == 5
    (void)s.sealedCompanyKey();
    (void)lugar;
#endif
}

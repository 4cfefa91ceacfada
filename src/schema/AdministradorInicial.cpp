/*
 * Hashes the administrator's password, taking the initial one from the settings or, failing that,
 * from the default.
 */
#include "schema/AdministradorInicial.h"

#include "platform/settings/PasswordHash.h"
#include "platform/settings/Settings.h"

namespace schema {

platform::Result<QString> hashPasswordAdministrador(const QString &password)
{
    // Both functions pass through here, so "abc" is hashed as "ABC" either way.
    return platform::settings::PasswordHash::hash(password.toUpper());
}

platform::Result<QString> hashAdministradorInicial(const platform::settings::Settings &settings)
{
    return hashPasswordAdministrador(settings.value(QString::fromLatin1(kClavePasswordAdministrador),
                                                    QString::fromLatin1(kPasswordAdministradorInicial)));
}

} // namespace schema

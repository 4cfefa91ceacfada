#pragma once

#include "platform/Result.h"
#include "shell/Sesion.h"

#include <QString>

namespace platform::settings {
class Settings;
}

namespace schema {

// The administrator's initial password: a setting (kClavePasswordAdministrador) whose default is
// kPasswordAdministradorInicial. It is stored as a salted hash of its upper-case form, because
// the sign-in compares passwords without regard to letter case.
// The sign-in makes whoever types it choose another before anything else.
inline constexpr const char *kClavePasswordAdministrador = shell::kClavePasswordAdministrador;
inline constexpr const char *kPasswordAdministradorInicial = shell::kPasswordAdministradorInicial;

platform::Result<QString> hashPasswordAdministrador(const QString &password);
platform::Result<QString> hashAdministradorInicial(const platform::settings::Settings &settings);

} // namespace schema

#pragma once

#include "platform/Result.h"

#include <QString>

namespace platform::settings {
class Settings;
}

namespace schema {

// The administrator's initial password: a setting (kClavePasswordAdministrador) whose default is
// kPasswordAdministradorInicial. It is stored as a salted hash of its upper-case form, because
// the sign-in compares passwords without regard to letter case.
inline constexpr const char *kClavePasswordAdministrador = "PasswordAdministrador";
inline constexpr const char *kPasswordAdministradorInicial = "ADMIN";

platform::Result<QString> hashPasswordAdministrador(const QString &password);
platform::Result<QString> hashAdministradorInicial(const platform::settings::Settings &settings);

} // namespace schema

#pragma once

#include "shell/Permisos.h"

#include <QString>

namespace platform::settings {
class SecretStore;
class Settings;
} // namespace platform::settings

namespace setup {

// Who is at the keyboard: the login and the flags that CargaPermisos loaded last. The editors
// check the flag of their action themselves, as they can be reached without the main window's
// check.
struct SesionUsuario {
    QString usuario;
    QString equipo;
    shell::Permisos permisos;
    // The workstation's store, holding the company key once an administrator signed in: a
    // changed administrator password wraps the key again with it. May be null.
    const platform::settings::SecretStore *secretos = nullptr;
    // The workstation's settings, which may hold a seeded first password: a password stored as
    // that one (or the built-in one) must be changed at its next sign-in. May be null.
    const platform::settings::Settings *ajustes = nullptr;
};

} // namespace setup

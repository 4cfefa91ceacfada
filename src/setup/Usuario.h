#pragma once

#include "shell/Permisos.h"

#include <QString>

namespace setup {

// Who is at the keyboard: the login and the flags that CargaPermisos loaded last. The editors
// check the flag of their action themselves, as they can be reached without the main window's
// check.
struct SesionUsuario {
    QString usuario;
    QString equipo;
    shell::Permisos permisos;
};

} // namespace setup

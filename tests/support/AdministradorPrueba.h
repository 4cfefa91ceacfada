#pragma once

// The built-in administrator with a password of his own, as his first sign-in makes him choose one
// (the built-in one opens nothing before it is changed), and every right, as an administrator
// holds them.

#include "shell/Permisos.h"

#include <QString>

namespace testsupport {

inline const QString kAdmin = QStringLiteral("ADMIN");
inline const QString kClaveAdmin = QStringLiteral("CLAVE-ADMIN");

inline shell::Permisos permisosTodo()
{
    shell::Permisos p;
    p.asigna(shell::Permiso::p_todo, 1);
    return p;
}

} // namespace testsupport

#pragma once

#include "shell/Permisos.h"

#include <QString>

namespace shell {

// A flag as the operator editor names it, in plain words ("Cancelar Documentos").
QString nombrePermiso(Permiso p);
// For an operator inside a window whose action needs one more flag: which flag is missing,
// "<login> no tiene el permiso de <flag in plain words>".
QString MensajeFaltaPermiso(const QString &usuario, Permiso p);

} // namespace shell

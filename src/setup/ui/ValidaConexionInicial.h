#pragma once

#include "setup/Configuracion.h"
#include "setup/EmisorVarsis.h"
#include "shell/Contexto.h"

#include <functional>
#include <optional>

namespace setup::ui {

class frmAltaAteb;

// Gives the program its database connection at start. With a saved connection it connects
// and takes the issuer from the database's issuer row. When the saved connection fails, the
// operator is told why and may retry it or correct it in the set-up dialog; the workstation is
// never moved to another database on its own. With nothing saved, the set-up dialog opens.
// True when ctx.cnSistema is open and the context holds the connection and the issuer; false
// when the program must end ("No hay conección con la Base de Datos ZEV, intente nuevamente."
// has been shown).
//
// `muestra` shows the dialog modally and answers QDialog's result; tests drive the dialog
// through it. By default the dialog's exec(). `guardados` is the saved connection when it was read
// ahead (LeeDatosGuardados, which any thread may run); without it it is read here. The connection
// is always opened here, on the thread that uses it.
bool ValidaConexionInicial(shell::Contexto &ctx, const std::function<int(frmAltaAteb &)> &muestra = {},
                           std::optional<platform::Result<DatosGuardados>> guardados = {});

} // namespace setup::ui

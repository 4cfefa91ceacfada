#pragma once

#include "setup/Configuracion.h"
#include "setup/EmisorVarsis.h"
#include "shell/Contexto.h"

#include <functional>
#include <optional>

class QThread;

namespace setup::ui {

class frmAltaAteb;

// The saved connection read and tried once, on any thread, so that the start-up builds its
// windows meanwhile. The connection is handed to `destino`, the thread that goes on with it.
struct IntentoGuardado {
    platform::Result<DatosGuardados> datos;
    std::optional<platform::Result<ConexionEmisor>> conexion; // when a connection is saved
};
IntentoGuardado IntentaConexionGuardada(const platform::settings::Settings &settings,
                                        const platform::settings::SecretStore *secretos, QThread *destino);

// Gives the program its database connection at start. With a saved connection it connects
// and takes the issuer from the database's issuer row. When the saved connection fails, the
// operator is told why and may retry it or correct it in the set-up dialog; the workstation is
// never moved to another database on its own. With nothing saved, the set-up dialog opens.
// True when ctx.cnSistema is open and the context holds the connection and the issuer; false
// when the program must end ("No hay conección con la Base de Datos ZEV, intente nuevamente."
// has been shown).
//
// `muestra` shows the dialog modally and answers QDialog's result; tests drive the dialog
// through it. By default the dialog's exec(). `intento` is the first try of the saved connection
// when it was made ahead (IntentaConexionGuardada); without it the first try is made here.
bool ValidaConexionInicial(shell::Contexto &ctx, const std::function<int(frmAltaAteb &)> &muestra = {},
                           std::optional<IntentoGuardado> intento = {});

} // namespace setup::ui

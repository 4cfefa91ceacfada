#pragma once

#include "setup/CargaPrincipal.h"
#include "shell/ui/Formularios.h"
#include "shell/ui/MIDZEV.h"

#include <QStringList>

namespace app {

// Every subsystem's forms (each registers its own in <subsystem>/ui/Formularios.cpp). The windows
// a form opens go to the main window's work area once `principal` is set, shown on their own
// before that.
shell::ui::Formularios formularios(shell::Contexto &ctx, shell::ui::MIDZEV *&principal,
                                   shell::ui::ModAyuda &ayuda);

// The call of each subsystem's registration; written by the build.
void registraTodos(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e);

// The start-up checks that open a form when something is missing: the catalogs (the catalog
// import) and the issuer's name without its company type (the issuer form).
void revisionesInicio(setup::PasosCarga &pasos, shell::Contexto &ctx, shell::ui::MIDZEV &ventana);

// The forms those checks open.
const QStringList &formulariosInicio();

} // namespace app

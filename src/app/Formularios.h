#pragma once

#include "shell/ui/MIDZEV.h"

namespace shell::ui {
class ModAyuda;
}

namespace app {

// Every form the main window's commands open, by name. A form that is not listed here leaves
// its command disabled; each subsystem adds its forms as they come.
shell::ui::Formularios formularios(shell::Contexto &ctx, shell::ui::MIDZEV *&principal,
                                   shell::ui::ModAyuda &ayuda);

} // namespace app

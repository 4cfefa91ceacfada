#include "shell/ui/Formularios.h"
#include "capture/ui/frmFacturar.h"

namespace capture::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    shell::Contexto &ctx = e.ctx;
    const ModulosCaptura modulos{e.abre, e.disponible, e.ayuda};
    f.insert(QStringLiteral("frmFacturar"), [&ctx, modulos] { return new frmFacturar(ctx, modulos); });
}

} // namespace capture::ui

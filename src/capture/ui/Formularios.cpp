#include "shell/ui/Formularios.h"
#include "capture/ui/frmFacturar.h"

namespace capture::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    shell::Contexto &ctx = e.ctx;
    f.insert(QStringLiteral("frmFacturar"), [&ctx] { return new frmFacturar(ctx); });
}

} // namespace capture::ui

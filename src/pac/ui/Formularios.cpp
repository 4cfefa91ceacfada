/*
 * Registers the PAC grids by name, each with a lambda that builds a new one.
 */
#include "shell/ui/Formularios.h"
#include "pac/ui/frmPacs.h"
#include "pac/ui/frmUsuariosPacs.h"

namespace pac::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    shell::Contexto &ctx = e.ctx;
    // The lambdas hold the context by reference, so it must outlive them.
    f.insert(QStringLiteral("frmGridUsuariosPac"), [&ctx] { return new frmGridUsuariosPac(ctx); });
    f.insert(QStringLiteral("frmGridPacs"), [&ctx] { return new frmGridPacs(ctx); });
}

} // namespace pac::ui

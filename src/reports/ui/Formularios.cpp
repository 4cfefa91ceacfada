/*
 * Registers a factory that builds a new reports form on each call, copying the window callback but
 * holding the context by reference.
 */
#include "shell/ui/Formularios.h"
#include "reports/ui/FRMREPORTES.h"

namespace reports::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    shell::Contexto &ctx = e.ctx;
    auto muestra = e.muestraVentana;
    f.insert(QStringLiteral("FRMREPORTES"), [&ctx, muestra] { return new FRMREPORTES(ctx, muestra); });
}

} // namespace reports::ui

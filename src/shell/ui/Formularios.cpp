/*
 * Registers two forms by name, each with a factory building a new one per call.
 */
#include "shell/ui/Formularios.h"

#include "shell/ui/frmDescargas.h"
#include "shell/ui/frmRegenerador.h"

namespace shell::ui {

void registraFormularios(Formularios &f, const EntornoFormularios &e)
{
    // The lambda refers to the Contexto itself, so it may outlive e.
    Contexto &ctx = e.ctx;
    f.insert(QStringLiteral("frmDescargas"), [&ctx] { return new frmDescargas(ctx); });
    f.insert(QStringLiteral("frmImportacionDatos"), [] { return new frmImportacionDatos; });
}

} // namespace shell::ui

/*
 * Registers the catalogue windows by name in the shell's form table, each with a function that
 * builds a new window when called.
 */
#include "shell/ui/Formularios.h"
#include "masterdata/ui/frmArticulos.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmGridArticulos.h"
#include "masterdata/ui/frmGridClientes.h"
#include "masterdata/ui/frmImportaCatalogos40.h"

namespace masterdata::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    // The functions run later and capture the context itself, so `e` need not outlive this call.
    shell::Contexto &ctx = e.ctx;
    f.insert(QStringLiteral("frmGridClientes"), [&ctx] { return new frmGridClientes(ctx); });
    f.insert(QStringLiteral("frmGridArticulos"), [&ctx] { return new frmGridArticulos(ctx); });
    f.insert(QStringLiteral("frmImportaCatalogos40"), [&ctx] { return new frmImportaCatalogos40(ctx); });
}

} // namespace masterdata::ui

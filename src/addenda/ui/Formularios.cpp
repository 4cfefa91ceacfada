#include "shell/ui/Formularios.h"
#include "addenda/ui/frmAddendaCliente.h"

namespace addenda::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    shell::Contexto &ctx = e.ctx;
    for (const Cliente &c : clientes())
        f.insert(c.forma, [&ctx, &c] { return new frmAddendaCliente(ctx, c); });
}

} // namespace addenda::ui

#include "shell/ui/Formularios.h"
#include "addenda/ui/frmAddendaCliente.h"
#include "addenda/ui/frmAddendaLiverpool.h"

namespace addenda::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    shell::Contexto &ctx = e.ctx;
    for (const Cliente &c : clientes())
        f.insert(c.forma, [&ctx, &c] { return new frmAddendaCliente(ctx, c); });
    // The capture form sets its staging folio and its document source once it has it open.
    f.insert(QStringLiteral("frmAddendaLiverpool"), [&ctx] { return new frmAddendaLiverpool(ctx); });
}

} // namespace addenda::ui

#include "shell/ui/Formularios.h"
#include "payments/ui/frmFacturar_Pagos.h"

namespace payments::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    shell::Contexto &ctx = e.ctx;
    f.insert(QStringLiteral("frmFacturar_Pagos"), [&ctx] { return new frmFacturar_Pagos(ctx); });
}

} // namespace payments::ui

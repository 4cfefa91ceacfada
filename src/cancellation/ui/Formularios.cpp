#include "shell/ui/Formularios.h"
#include "cancellation/ui/frmCancelacionMotivoV20.h"
#include "pac/Configuracion.h"

namespace cancellation::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    shell::Contexto &ctx = e.ctx;
    f.insert(QStringLiteral("frmCancelacionMotivoV20"), [&ctx] {
        return new frmCancelacionMotivoV20(ctx, pac::LeeConfiguracionPac(ctx.settings, ctx.secretos), {},
                                           {{}, ctx.secretos});
    });
}

} // namespace cancellation::ui

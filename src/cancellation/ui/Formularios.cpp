/*
 * Registers the factories of three cancellation windows under their class names; the shell calls
 * one to open its window. The motive dialog's factory is also handed to the document browser,
 * which makes a new dialog from it for each document to cancel.
 */
#include "shell/ui/Formularios.h"
#include "cancellation/SolicitudOperador.h"
#include "cancellation/ui/frmCancelacionMotivoV20.h"
#include "cancellation/ui/frmCancelacionV20.h"
#include "cancellation/ui/frmConsultaCancelacion.h"
#include "pac/Configuracion.h"

#include <QTimer>

namespace cancellation::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    // The factories hold the context by reference and outlive this call, so the context must
    // outlive them.
    shell::Contexto &ctx = e.ctx;
    const auto motivo = [&ctx] {
        // Settings are read inside the factory, so each window starts with the configuration
        // stored when it is opened.
        return new frmCancelacionMotivoV20(ctx, pac::LeeConfiguracionPac(ctx.settings, ctx.secretos),
                                           LeeConfiguracionConsultaSAT(ctx.settings), {{}, ctx.secretos});
    };
    f.insert(QStringLiteral("frmCancelacionMotivoV20"), motivo);
    f.insert(QStringLiteral("frmCancelacionV20"), [&ctx, motivo] {
        auto *forma = new frmCancelacionV20(ctx, pac::LeeConfiguracionPac(ctx.settings, ctx.secretos),
                                            LeeConfiguracionConsultaSAT(ctx.settings), motivo);
        // The offer comes once the window is on screen, as its opening question.
        QTimer::singleShot(0, forma, [forma] { forma->ofreceConsulta(); });
        return forma;
    });
    f.insert(QStringLiteral("frmConsultaCancelacion"), [&ctx] {
        const cfdi::OpcionesSello opciones{{}, ctx.secretos};
        return new frmConsultaCancelacion(
            ctx, pac::LeeConfiguracionPac(ctx.settings, ctx.secretos),
            ClientesCancelacion(opciones, LeeConfiguracionConsultaSAT(ctx.settings)));
    });
}

} // namespace cancellation::ui

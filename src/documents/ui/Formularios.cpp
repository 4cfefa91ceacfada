/*
 * Registers the factory that opens the documents browser: each call reads the PAC and SAT settings
 * again, builds the form and runs its start-up before returning it.
 */
#include "shell/ui/Formularios.h"
#include "documents/ui/frmDocumentos.h"
#include "payments/ReciboPago.h"

namespace documents::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    shell::Contexto &ctx = e.ctx;
    auto abre = e.abre;
    // ctx is held by reference and must outlive this factory; abre is a copy.
    f.insert(QStringLiteral("frmDocumentos"), [&ctx, abre] {
        EntornoDocumentos entorno;
        entorno.abre = abre;
        entorno.leePagos20 = payments::leePagos20;
        entorno.configPac = pac::LeeConfiguracionPac(ctx.settings, ctx.secretos);
        entorno.consulta = cancellation::LeeConfiguracionConsultaSAT(ctx.settings);
        auto *forma = new frmDocumentos(ctx, std::move(entorno));
        forma->carga();
        return forma;
    });
}

} // namespace documents::ui

/*
 * Registers four form factories under their form names; an entry builds a new form each time it is
 * called, and nothing is built here.
 */
#include "shell/ui/Formularios.h"
#include "setup/ui/FrmReinicializarSistema.h"
#include "setup/ui/brwusuarios.h"
#include "setup/ui/frmEmpresasuc.h"
#include "setup/ui/frmfoliacion.h"

namespace setup::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    // The factories run after this call has returned, so they capture copies of the callbacks and
    // not `e`. The context is captured by reference and must outlive the table.
    shell::Contexto &ctx = e.ctx;
    const auto muestra = e.muestraVentana;
    f.insert(QStringLiteral("frmEmpresasuc"), [&ctx, muestra, abre = e.abre] {
        auto *forma = new frmEmpresasuc(ctx);
        forma->muestraVentana = muestra;
        // The notary's form belongs to the complements, which come after this subsystem.
        if (abre)
            forma->abreDatosNotario = [abre] { abre(QStringLiteral("frmDatosNotario")); };
        return forma;
    });
    f.insert(QStringLiteral("frmfoliacion"), [&ctx, muestra] { return new frmfoliacion(ctx, muestra); });
    f.insert(QStringLiteral("brwusuarios"), [&ctx, muestra] { return new brwusuarios(ctx, muestra); });
    f.insert(QStringLiteral("FrmReinicializarSistema"), [&ctx] { return new FrmReinicializarSistema(ctx); });
}

} // namespace setup::ui

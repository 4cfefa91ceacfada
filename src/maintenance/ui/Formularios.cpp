#include "shell/ui/Formularios.h"
#include "maintenance/Respaldo.h"
#include "maintenance/ui/FrmMigrarDatos.h"
#include "maintenance/ui/FrmRespaldoZEV.h"
#include "shell/ui/frmAbout.h"

namespace maintenance::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    shell::Contexto &ctx = e.ctx;
    const auto muestra = e.muestraVentana;
    f.insert(QStringLiteral("FrmRespaldoZEV"), [&ctx] { return new FrmRespaldoZEV(ctx); });
    // The about box is the shell's, but restoring a backup and migrating data from it are ours.
    f.insert(QStringLiteral("frmAbout"), [&ctx, muestra] {
        auto *acerca = new shell::ui::frmAbout(ctx, muestra);
        acerca->setRestauracion(
            [&ctx](QWidget *w) {
                return RestauraConAutorizacion(ctx, dialogosRestauracion(), w, CarpetaRespaldos());
            },
            [&ctx] { TerminaTrasRestaurar(ctx); });
        acerca->setMigracion([&ctx](QWidget *w) { FrmMigrarDatos(ctx, w).exec(); });
        return acerca;
    });
}

} // namespace maintenance::ui

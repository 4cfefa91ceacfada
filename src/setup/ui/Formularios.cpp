#include "shell/ui/Formularios.h"
#include "setup/Respaldo.h"
#include "setup/ui/FrmMigrarDatos.h"
#include "setup/ui/FrmReinicializarSistema.h"
#include "setup/ui/FrmRespaldoZEV.h"
#include "setup/ui/brwusuarios.h"
#include "setup/ui/frmEmpresasuc.h"
#include "setup/ui/frmfoliacion.h"
#include "shell/ui/frmAbout.h"

namespace setup::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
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
    f.insert(QStringLiteral("FrmRespaldoZEV"), [&ctx] { return new FrmRespaldoZEV(ctx); });
    f.insert(QStringLiteral("FrmReinicializarSistema"), [&ctx] { return new FrmReinicializarSistema(ctx); });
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

} // namespace setup::ui

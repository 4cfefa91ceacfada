#include "app/Formularios.h"

#include "addenda/ui/frmAddendaCliente.h"
#include "cancellation/ui/frmCancelacionMotivoV20.h"
#include "capture/ui/frmFacturar.h"
#include "masterdata/ui/frmArticulos.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmGridArticulos.h"
#include "masterdata/ui/frmGridClientes.h"
#include "masterdata/ui/frmImportaCatalogos40.h"
#include "pac/ui/frmPacs.h"
#include "pac/ui/frmUsuariosPacs.h"
#include "setup/Respaldo.h"
#include "setup/ui/FrmMigrarDatos.h"
#include "setup/ui/FrmRespaldoZEV.h"
#include "setup/ui/brwusuarios.h"
#include "setup/ui/frmEmpresasuc.h"
#include "setup/ui/frmfoliacion.h"
#include "shell/ui/frmAbout.h"
#include "shell/ui/frmAyuda.h"
#include "shell/ui/frmDescargas.h"
#include "shell/ui/frmRegenerador.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace app {

shell::ui::Formularios formularios(shell::Contexto &ctx, shell::ui::MIDZEV *&principal,
                                   shell::ui::ModAyuda &ayuda)
{
    Q_UNUSED(ayuda); // for the capture forms' help
    shell::ui::Formularios f;
    // A window a form opens beside itself goes into the main window's work area.
    const auto muestra = [&principal](QWidget *ventana) {
        if (principal) {
            auto *marco = principal->area()->addSubWindow(ventana);
            marco->setAttribute(Qt::WA_DeleteOnClose);
            marco->show();
        } else {
            ventana->show();
        }
    };
    f.insert(QStringLiteral("frmAbout"), [&ctx, muestra] {
        auto *acerca = new shell::ui::frmAbout(ctx, muestra);
        acerca->setRestauracion(
            [&ctx](QWidget *w) {
                return setup::ui::RestauraConAutorizacion(ctx, setup::ui::dialogosRestauracion(), w,
                                                          setup::CarpetaRespaldos());
            },
            [&ctx] { setup::ui::TerminaTrasRestaurar(ctx); });
        acerca->setMigracion([&ctx](QWidget *w) { setup::ui::FrmMigrarDatos(ctx, w).exec(); });
        return acerca;
    });
    f.insert(QStringLiteral("FrmRespaldoZEV"), [&ctx] { return new setup::ui::FrmRespaldoZEV(ctx); });
    f.insert(QStringLiteral("frmEmpresasuc"), [&ctx] { return new setup::ui::frmEmpresasuc(ctx); });
    f.insert(QStringLiteral("frmfoliacion"),
             [&ctx, muestra] { return new setup::ui::frmfoliacion(ctx, muestra); });
    f.insert(QStringLiteral("brwusuarios"),
             [&ctx, muestra] { return new setup::ui::brwusuarios(ctx, muestra); });
    f.insert(QStringLiteral("frmGridArticulos"),
             [&ctx] { return new masterdata::ui::frmGridArticulos(ctx); });
    f.insert(QStringLiteral("frmDescargas"), [&ctx] { return new shell::ui::frmDescargas(ctx); });
    f.insert(QStringLiteral("frmImportacionDatos"), [] { return new shell::ui::frmImportacionDatos; });
    f.insert(QStringLiteral("frmGridClientes"), [&ctx] { return new masterdata::ui::frmGridClientes(ctx); });
    f.insert(QStringLiteral("frmImportaCatalogos40"),
             [&ctx] { return new masterdata::ui::frmImportaCatalogos40(ctx); });
    f.insert(QStringLiteral("frmGridUsuariosPac"), [&ctx] { return new pac::ui::frmGridUsuariosPac(ctx); });
    f.insert(QStringLiteral("frmGridPacs"), [&ctx] { return new pac::ui::frmGridPacs(ctx); });
    f.insert(QStringLiteral("frmFacturar"), [&ctx] { return new capture::ui::frmFacturar(ctx); });
    f.insert(QStringLiteral("frmCancelacionMotivoV20"), [&ctx] {
        return new cancellation::ui::frmCancelacionMotivoV20(
            ctx, pac::LeeConfiguracionPac(ctx.settings, ctx.secretos), {}, {{}, ctx.secretos});
    });
    addenda::ui::registraFormularios(f, ctx);
    return f;
}

} // namespace app

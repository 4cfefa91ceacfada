#include "app/Formularios.h"

#include "addenda/ui/frmAddendaCliente.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmGridClientes.h"
#include "masterdata/ui/frmImportaCatalogos40.h"
#include "pac/ui/frmPacs.h"
#include "pac/ui/frmUsuariosPacs.h"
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
    f.insert(QStringLiteral("frmAbout"), [&ctx, &principal] {
        return new shell::ui::frmAbout(ctx, [&principal](QWidget *ventana) {
            if (principal) {
                auto *marco = principal->area()->addSubWindow(ventana);
                marco->setAttribute(Qt::WA_DeleteOnClose);
                marco->show();
            } else {
                ventana->show();
            }
        });
    });
    f.insert(QStringLiteral("frmDescargas"), [&ctx] { return new shell::ui::frmDescargas(ctx); });
    f.insert(QStringLiteral("frmImportacionDatos"), [] { return new shell::ui::frmImportacionDatos; });
    f.insert(QStringLiteral("frmGridClientes"), [&ctx] { return new masterdata::ui::frmGridClientes(ctx); });
    f.insert(QStringLiteral("frmImportaCatalogos40"),
             [&ctx] { return new masterdata::ui::frmImportaCatalogos40(ctx); });
    f.insert(QStringLiteral("frmGridUsuariosPac"), [&ctx] { return new pac::ui::frmGridUsuariosPac(ctx); });
    f.insert(QStringLiteral("frmGridPacs"), [&ctx] { return new pac::ui::frmGridPacs(ctx); });
    addenda::ui::registraFormularios(f, ctx);
    return f;
}

} // namespace app

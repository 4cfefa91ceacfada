/*
 * Registers under its name a factory that builds the payment form and sets its help and file
 * opener before returning it.
 */
#include "shell/ui/Formularios.h"
#include "payments/ui/frmFacturar_Pagos.h"
#include "printing/ui/EntornoImpresion.h"
#include "shell/Archivos.h"

namespace payments::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    shell::Contexto &ctx = e.ctx;
    shell::ui::ModAyuda *ayuda = e.ayuda;
    // The factory keeps a reference to the context, which must outlive it.
    f.insert(QStringLiteral("frmFacturar_Pagos"), [&ctx, ayuda, abre = e.abre] {
        auto *forma = new frmFacturar_Pagos(ctx, nullptr, abre);
        forma->setAyuda(ayuda);
        forma->impresion().abreArchivo = shell::AbreArchivo;
        return forma;
    });
}

} // namespace payments::ui

/*
 * Registers a factory under frmFacturar that builds a capture form with its file opener already
 * set; it holds the context by reference, so the context must outlive it.
 */
#include "shell/ui/Formularios.h"
#include "capture/ui/frmFacturar.h"
#include "printing/ui/EntornoImpresion.h"
#include "shell/Archivos.h"

namespace capture::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    shell::Contexto &ctx = e.ctx;
    const ModulosCaptura modulos{e.abre, e.disponible, e.ayuda};
    f.insert(QStringLiteral("frmFacturar"), [&ctx, modulos] {
        auto *forma = new frmFacturar(ctx, modulos);
        forma->impresion().abreArchivo = shell::AbreArchivo;
        return forma;
    });
}

} // namespace capture::ui

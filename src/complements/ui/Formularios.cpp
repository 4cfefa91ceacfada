/*
 * Registers a factory for each complement form under the form's name, so that a form can be
 * created from that name alone. Each call of a factory makes a new form on the shared context.
 */
#include "shell/ui/Formularios.h"
#include "complements/ui/frmComercioExterior.h"
#include "complements/ui/frmComplementoIEDU.h"
#include "complements/ui/frmComplementoINE.h"
#include "complements/ui/frmDatosNotario.h"
#include "complements/ui/frmImpLocales.h"
#include "complements/ui/frmNotariosPublicos.h"
#include "complements/ui/frmServParConstruccion.h"

namespace complements::ui {

void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e)
{
    // The lambdas capture the context by reference, not the environment e. The environment may go
    // away after registration, but the context has to outlive every use of the factories.
    shell::Contexto &ctx = e.ctx;
    f.insert(QStringLiteral("frmImpLocales"), [&ctx] { return new frmImpLocales(ctx); });
    f.insert(QStringLiteral("frmNotariosPublicos"), [&ctx] { return new frmNotariosPublicos(ctx); });
    f.insert(QStringLiteral("frmServParConstruccion"), [&ctx] { return new frmServParConstruccion(ctx); });
    f.insert(QStringLiteral("frmComplementoIEDU"), [&ctx] { return new frmComplementoIEDU(ctx); });
    f.insert(QStringLiteral("frmComplementoINE"), [&ctx] { return new frmComplementoINE(ctx); });
    f.insert(QStringLiteral("frmComercioExterior"), [&ctx] { return new frmComercioExterior(ctx); });
    f.insert(QStringLiteral("frmDatosNotario"), [&ctx] { return new frmDatosNotario(ctx); });
}

} // namespace complements::ui

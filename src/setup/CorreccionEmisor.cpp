/*
 * Checks and normalizes a name and RFC before a correction is stored: the check hands back the
 * first finding for the form, the cleaning yields the pair that CorrigeRazonSocial writes.
 */
#include "setup/CorreccionEmisor.h"

#include "shell/TextoUtil.h"

namespace setup {

shell::Revision ValidaRazonSocial(const RazonSocial &r)
{
    if (auto a = shell::requerido(QStringLiteral("txtContribuyente"), r.contribuyente))
        return a;
    if (auto a = shell::requerido(QStringLiteral("txtRFC"), r.rfc))
        return a;
    // True when the RFC does not have the form.
    if (shell::ValidaRFC(r.rfc.trimmed()))
        return shell::Aviso{QStringLiteral("txtRFC"), QStringLiteral("Configuracíon del RFC no valida"),
                            QStringLiteral("VARNEL (validando RFC)"), platform::Icon::Warning};
    return std::nullopt;
}

RazonSocial LimpiaRazonSocial(const RazonSocial &r)
{
    // Trimmed after the cleaning, so blanks exposed at either end go too.
    return {shell::LimpiaTexto(r.contribuyente).trimmed().toUpper(),
            shell::LimpiaTexto(r.rfc).trimmed().toUpper()};
}

} // namespace setup

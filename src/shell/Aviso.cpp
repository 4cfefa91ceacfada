/*
 * Builds the finding for a required field left blank; a control name of three characters or fewer
 * gives an empty field name.
 */
#include "shell/Aviso.h"

namespace shell {

QString nombreCampo(const QString &control)
{
    return control.mid(3);
}

Revision requerido(const QString &control, const QString &texto)
{
    if (!texto.trimmed().isEmpty())
        return std::nullopt;
    return Aviso{control,
                 QStringLiteral("El campo ") + nombreCampo(control) + QStringLiteral(" es requerido")};
}

} // namespace shell

/*
 * Maps a header table's name to the document title people read, ignoring outer blanks as well as
 * letter case.
 */
#include "shell/NombreDocumento.h"

namespace shell {

QString NombreDocumento(const QString &tabla)
{
    const QString t = tabla.trimmed().toUpper();
    if (t == u"HONORARIOS")
        return QStringLiteral("Recibo de Arrendamiento");
    if (t == u"PAGOS")
        return QStringLiteral("Recibo de Pago");
    return QStringLiteral("Documento");
}

} // namespace shell

/*
 * Holds the fixed list of document kinds the cancellation browser offers and turns a row's stored
 * fields into its status text.
 */
#include "cancellation/Buscador.h"

namespace cancellation {

const QList<TipoDocumento> &TiposDocumento()
{
    static const QList<TipoDocumento> t = {
        {QStringLiteral("Arrendamiento"), QStringLiteral("ARRENDAMIENTO"), QStringLiteral("HONORARIOS")},
        {QStringLiteral("Recibo de Pago"), QStringLiteral("RECEPCIÓN  DE  PAGOS"), QStringLiteral("PAGOS")},
    };
    return t;
}

QString EstadoDocumento(const QVariant &cancelada, const QString &uuid, const QString &codigo)
{
    // Cancellation is tested first, so a cancelled document without a UUID still reads Cancelada,
    // not Sin Timbrar.
    if (cancelada.isNull() || cancelada.toLongLong() != 0)
        return kCancelada;
    if (uuid.trimmed().isEmpty())
        return kSinTimbrar;
    const QString c = codigo.trimmed();
    if (c == u"211" || c == u"214")
        return kEnProcesoCancelacion;
    return kTimbrada;
}

} // namespace cancellation

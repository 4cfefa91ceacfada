#include "cfdi/ValoresSat.h"

#include <algorithm>

namespace cfdi {

namespace {

bool alfanumerico(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

} // namespace

std::optional<QString> ValidaCuentaPredial(const QString &numero)
{
    const bool forma = !numero.isEmpty() && numero.size() <= 150 &&
                       std::all_of(numero.cbegin(), numero.cend(), alfanumerico);
    if (forma)
        return std::nullopt;
    return QStringLiteral(
               "El número de cuenta predial \"%1\" solo puede llevar letras y números (hasta 150), "
               "sin guiones, espacios ni otros signos")
        .arg(numero);
}

std::optional<QString> ValidaSinSeparador(const QString &campo, const QString &texto)
{
    if (!texto.contains(QLatin1Char('|')))
        return std::nullopt;
    return QStringLiteral("El campo %1 no puede llevar el carácter \"|\"").arg(campo);
}

} // namespace cfdi

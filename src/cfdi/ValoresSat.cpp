/*
 * Checks texts typed by the operator and answers with a Spanish message for the first rule broken,
 * or with nothing when the text passes. A list is checked text by text, and each text goes through
 * the control character, separator and length rules in that order. The functions keep no state, so
 * they can be called in any order.
 */
#include "cfdi/ValoresSat.h"

#include <algorithm>

namespace cfdi {

namespace {

// The ranges are spelled out because Qt's own letter and digit tests also accept accented letters
// and other scripts; here "ñ" is refused.
bool alfanumerico(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

} // namespace

std::optional<QString> ValidaCuentaPredial(const QString &numero)
{
    // size() counts UTF-16 units, which matches characters here because only ASCII letters and
    // digits can pass.
    const bool forma = !numero.isEmpty() && numero.size() <= 150 &&
                       std::all_of(numero.cbegin(), numero.cend(), alfanumerico);
    if (forma)
        return std::nullopt;
    return QStringLiteral(
               "El número de cuenta predial \"%1\" solo puede llevar letras y números (hasta 150), "
               "sin guiones, espacios ni otros signos")
        .arg(numero);
}

qsizetype CuentaCaracteres(const QString &texto)
{
    // The schema counts characters; an emoji is two UTF-16 units of a QString.
    qsizetype n = 0;
    // A low surrogate is skipped only when it directly follows a high one, so an unpaired half
    // still counts. An "a" followed by an emoji has size 3 and counts as 2.
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (!texto.at(i).isLowSurrogate() || i == 0 || !texto.at(i - 1).isHighSurrogate())
            ++n;
    return n;
}

std::optional<QString> ValidaSinSeparador(const QString &campo, const QString &texto)
{
    if (!texto.contains(QLatin1Char('|')))
        return std::nullopt;
    return QStringLiteral("El campo %1 no puede llevar el carácter \"|\"").arg(campo);
}

std::optional<QString> ValidaTextoCapturado(const TextoCapturado &t)
{
    for (const QChar c : t.texto) {
        const char16_t u = c.unicode();
        const bool linea = u == u'\t' || u == u'\n' || u == u'\r';
        // `variasLineas` excuses only tab, line feed and carriage return; the range 0x7F to 0x9F
        // is refused either way.
        if ((u < 0x20 && !(t.variasLineas && linea)) || (u >= 0x7F && u <= 0x9F))
            return QStringLiteral("El campo %1 lleva un carácter de control (código %2) que el comprobante "
                                  "no admite")
                .arg(t.campo)
                .arg(int(u));
    }
    if (auto m = ValidaSinSeparador(t.campo, t.texto))
        return m;
    const qsizetype caracteres = CuentaCaracteres(t.texto);
    // A text of exactly `maximo` characters passes, and so does an empty one: whether a field is
    // required is not judged here.
    if (caracteres > t.maximo)
        return QStringLiteral("El campo %1 admite hasta %2 caracteres y tiene %3")
            .arg(t.campo)
            .arg(t.maximo)
            .arg(caracteres);
    return std::nullopt;
}

std::optional<QString> ValidaTextosCapturados(const QList<TextoCapturado> &textos)
{
    for (const TextoCapturado &t : textos)
        if (auto m = ValidaTextoCapturado(t))
            return m;
    return std::nullopt;
}

} // namespace cfdi

/*
 * Gives amounts, tax codes and texts their written form. The amount functions differ only in the
 * mask they hand to the Decimal, some of them chosen by the version of the foreign-trade
 * complement. No state is kept between calls, so they can be called in any order.
 */
#include "cfdi/Formato40.h"

namespace cfdi::formato {

QString mascaraImporte(int decimales)
{
    QString m = QStringLiteral("#################0");
    if (decimales > 0)
        m += QLatin1Char('.') + QString(decimales, QLatin1Char('0'));
    return m;
}

QString importeConcepto(const platform::Decimal &d)
{
    return d.format(kImporteConcepto);
}

QString tasa(const platform::Decimal &d)
{
    return d.format(kTasa);
}

QString tipoCambio(const platform::Decimal &d)
{
    return d.format(kTipoCambio);
}

QString importeLocal(const platform::Decimal &d)
{
    return d.format(kImporteLocal);
}

QString tipoCambioUsd(const platform::Decimal &d)
{
    return d.format(QStringLiteral("#########0.00####"));
}

QString totalUsd(const platform::Decimal &d)
{
    return d.format(QStringLiteral("##########0.00"));
}

QString valorDolares(const platform::Decimal &d, bool version20)
{
    return d.format(version20 ? QStringLiteral("#################0.00##")
                              : QStringLiteral("#################0.00"));
}

QString valorUnitarioAduana(const platform::Decimal &d, bool version20)
{
    return d.format(version20 ? QStringLiteral("#################0.00####")
                              : QStringLiteral("#################0.00"));
}

QString codigoImpuesto(const QString &codigo)
{
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return c;
    // One character other than 0 to 9 is enough to return the code as it is, only trimmed.
    for (const QChar ch : c)
        if (ch < u'0' || ch > u'9')
            return c;
    qsizetype primero = 0;
    // Stopping before the last character keeps one digit of a code of zeros: "000" becomes "0" and
    // is padded back to "000", while "0002" gives "002".
    while (primero < c.size() - 1 && c.at(primero) == u'0')
        ++primero;
    const QString digitos = c.mid(primero);
    return digitos.size() >= 3 ? digitos : QString(3 - digitos.size(), QLatin1Char('0')) + digitos;
}

namespace {
bool espacio(QChar c)
{
    // Only these four count; QChar::isSpace would also take the no-break space, which must stay in
    // the text.
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
} // namespace

QString normalizaEspacios(const QString &s)
{
    QString out;
    out.reserve(s.size());
    bool pendiente = false;
    for (const QChar c : s) {
        if (espacio(c)) {
            // The blank is only noted here and written before the next character, so blanks at
            // either end are dropped: " a  b " gives "a b".
            pendiente = !out.isEmpty();
            continue;
        }
        if (pendiente)
            out.append(QLatin1Char(' '));
        pendiente = false;
        out.append(c);
    }
    return out;
}

} // namespace cfdi::formato

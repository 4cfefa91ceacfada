/*
 * Cleans and escapes text for the 3.3 documents by successive passes over a copy, so the order of
 * the passes matters.
 */
#include "cfdi33/TextoXml33.h"

#include "cfdi/TextoXml.h"

namespace cfdi {

namespace {

const QString kMarcaUtf8 = QStringLiteral("\u00EF\u00BB\u00BF");

} // namespace

QString EscapaXML33(const QString &texto)
{
    return EscapaXML40(texto, 1);
}

QString DepuraTextoXML(const QString &texto, int modo)
{
    QString s = texto;
    if (modo == 2)
        return s.remove(kMarcaUtf8);
    // The ampersand goes first, or the ampersands of the entities made below would be escaped too:
    // "<" would end as "&amp;lt;".
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    s.remove(kMarcaUtf8);
    s.remove(QLatin1Char('\t'));
    return s;
}

QString NormalizaValorXML(const QString &texto)
{
    QString s = sinBlancosExteriores(texto);
    for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'\t'), QChar(u'\v'), QChar(u'\b'), QChar(u'`'),
                          QChar(u'\''), QChar(u'\u00F8')})
        s.remove(c);
    s.replace(QChar(u'\u00B4'), QLatin1String("''"));
    s.replace(QChar(u'\u2019'), QLatin1String("''"));
    s.replace(QChar(u'\u201C'), QLatin1Char('"'));
    s.replace(QChar(u'\u201D'), QLatin1Char('"'));
    QString salida;
    salida.reserve(s.size());
    // The last character kept decides: a blank after a blank is skipped, so "A", three blanks, "B"
    // gives "A B".
    for (const QChar c : s) {
        if (c == u' ' && salida.endsWith(QLatin1Char(' ')))
            continue;
        salida += c;
    }
    return salida;
}

} // namespace cfdi

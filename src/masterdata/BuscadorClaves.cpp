/*
 * Filters the rows of a key catalog in memory as the operator types, by key or by description. The
 * constructor folds every key and description once through pliegaTexto, and busca folds the typed
 * text the same way, so both sides can be compared directly. The rows handed back are the unfolded
 * originals, in the order the constructor left them.
 */
#include "masterdata/BuscadorClaves.h"

#include <algorithm>

namespace masterdata {

QString pliegaTexto(const QString &texto)
{
    // Decomposition splits "ó" into "o" and a combining mark, which the loop then drops; without
    // it accented letters would stay whole. "ñ" folds to "n" the same way.
    const QString separado = texto.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(separado.size());
    for (const QChar c : separado)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toCaseFolded();
}

BuscadorClaves::BuscadorClaves(CatalogoClaves catalogo, QList<FilaClave> filas) : m_catalogo(catalogo)
{
    m_filas.reserve(filas.size());
    for (auto &f : filas) {
        Fila p{std::move(f), {}, {}};
        p.clave = pliegaTexto(p.fila.clave);
        p.descripcion = pliegaTexto(p.fila.descripcion);
        m_filas.append(std::move(p));
    }
    // Units are put in order once here, because busca keeps the stored order; equal names stay in
    // the order they came.
    if (catalogo == CatalogoClaves::ClaveUnidad)
        std::stable_sort(m_filas.begin(), m_filas.end(),
                         [](const Fila &a, const Fila &b) { return a.descripcion < b.descripcion; });
}

namespace {

// A LIKE pattern as a whole-text expression: "%" any run, "_" one character, the rest literal.
QRegularExpression comoExpresion(const QString &patron)
{
    QString re = QStringLiteral("\\A");
    for (const QChar c : patron) {
        if (c == u'%')
            re += QStringLiteral(".*");
        else if (c == u'_')
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    re += QStringLiteral("\\z");
    return QRegularExpression(re, QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

QList<FilaClave> BuscadorClaves::busca(bool porDescripcion, const QString &texto) const
{
    const QString buscado = pliegaTexto(texto);
    const bool contiene = porDescripcion && m_catalogo == CatalogoClaves::ClaveProdServ;
    const bool comodines = buscado.contains(u'%') || buscado.contains(u'_');
    // Only typed wildcards need an expression: "a_ero" on product descriptions becomes the pattern
    // "%a_ero%". Plain text is compared directly below.
    const QRegularExpression expresion =
        comodines
            ? comoExpresion((contiene ? QStringLiteral("%") : QString()) + buscado + QStringLiteral("%"))
            : QRegularExpression();
    QList<FilaClave> out;
    for (const auto &f : m_filas) {
        const QString &donde = porDescripcion ? f.descripcion : f.clave;
        const bool cumple = comodines  ? expresion.match(donde).hasMatch()
                            : contiene ? donde.contains(buscado)
                                       : donde.startsWith(buscado);
        if (cumple)
            out.append(f.fila);
    }
    return out;
}

} // namespace masterdata

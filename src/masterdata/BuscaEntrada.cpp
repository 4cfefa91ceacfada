#include "masterdata/BuscaEntrada.h"

#include "masterdata/ArticuloDb.h"
#include "platform/text/Decimal.h"

#include <algorithm>

namespace masterdata {

namespace {

QString pliegaEntrada(const QString &texto)
{
    return pliegaClave(texto.simplified());
}

// A name without the article the catalog puts after it: "Estados Unidos" of "Estados Unidos (los)".
QString sinArticulo(const QString &nombre)
{
    if (!nombre.endsWith(QLatin1Char(')')))
        return nombre;
    const qsizetype abre = nombre.lastIndexOf(QStringLiteral(" ("));
    return abre > 0 ? nombre.left(abre).trimmed() : nombre;
}

// The words of a folded text: its runs of letters and digits.
QStringList palabras(const QString &texto)
{
    QStringList out;
    QString palabra;
    for (const QChar c : texto) {
        if (c.isLetterOrNumber()) {
            palabra += c;
        } else if (!palabra.isEmpty()) {
            out << palabra;
            palabra.clear();
        }
    }
    if (!palabra.isEmpty())
        out << palabra;
    return out;
}

// The only index below `n` for which `nombra` holds; -1 when none or several do.
template <typename F> int unica(qsizetype n, F nombra)
{
    int encontrada = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (!nombra(i))
            continue;
        if (encontrada >= 0)
            return -1;
        encontrada = int(i);
    }
    return encontrada;
}

// The entry a folded name names: the name whole, else without its article, else the only entry
// whose name holds every word typed.
int porNombre(const QList<QString> &nombres, const QString &buscado)
{
    if (buscado.isEmpty())
        return -1;
    if (const int i = unica(nombres.size(), [&](qsizetype j) { return nombres.at(j) == buscado; }); i >= 0)
        return i;
    if (const int i =
            unica(nombres.size(), [&](qsizetype j) { return sinArticulo(nombres.at(j)) == buscado; });
        i >= 0)
        return i;
    const QStringList tecleadas = palabras(buscado);
    if (tecleadas.isEmpty())
        return -1;
    return unica(nombres.size(), [&](qsizetype i) {
        const QStringList suyas = palabras(nombres.at(i));
        for (const QString &p : tecleadas)
            if (!suyas.contains(p))
                return false;
        return true;
    });
}

} // namespace

int buscaEntrada(const QList<EntradaCatalogo> &entradas, const QString &tecleado)
{
    const QString buscado = pliegaEntrada(tecleado);
    if (buscado.isEmpty())
        return -1;
    QList<QString> claves, nombres;
    for (const EntradaCatalogo &e : entradas) {
        claves << pliegaEntrada(e.clave);
        nombres << pliegaEntrada(e.nombre);
    }
    const auto porClave = [&](const QString &clave) {
        return clave.isEmpty() ? -1 : int(claves.indexOf(clave));
    };
    if (const int i = porClave(buscado); i >= 0)
        return i;
    // A rate typed without the zeros its list shows ("0.16" of "0.160000") is that number; a text
    // without a decimal point is not read as one ("1" is not the key "01").
    if (buscado.contains(QLatin1Char('.'))) {
        if (const auto numero = platform::Decimal::parse(buscado)) {
            const int i = unica(entradas.size(), [&](qsizetype j) {
                for (const QString &texto : {claves.at(j), nombres.at(j)})
                    if (const auto suyo = platform::Decimal::parse(texto); suyo && *suyo == *numero)
                        return true;
                return false;
            });
            if (i >= 0)
                return i;
        }
    }
    if (const int i = porNombre(nombres, buscado); i >= 0)
        return i;
    // "KEY - Name" as the box shows it: the key whole, and the name one that names the same entry.
    const qsizetype guion = buscado.indexOf(QLatin1Char('-'));
    if (guion > 0) {
        const int i = porClave(buscado.left(guion).trimmed());
        const QString nombre = buscado.mid(guion + 1).trimmed();
        if (i >= 0 && (nombre.isEmpty() || porNombre(nombres, nombre) == i))
            return i;
    }
    return -1;
}

bool ofreceEntrada(const EntradaCatalogo &entrada, const QString &tecleado)
{
    const QString buscado = pliegaEntrada(tecleado);
    if (buscado.isEmpty())
        return true;
    if (pliegaEntrada(entrada.clave).startsWith(buscado))
        return true;
    const QStringList tecleadas = palabras(buscado);
    if (tecleadas.isEmpty())
        return false;
    const QStringList suyas = palabras(pliegaEntrada(entrada.clave + QLatin1Char(' ') + entrada.nombre));
    for (const QString &p : tecleadas) {
        const bool empieza =
            std::any_of(suyas.begin(), suyas.end(), [&p](const QString &suya) { return suya.startsWith(p); });
        if (!empieza)
            return false;
    }
    return true;
}

} // namespace masterdata

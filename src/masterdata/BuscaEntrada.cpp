#include "masterdata/BuscaEntrada.h"

#include "masterdata/ArticuloDb.h"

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
    for (const QList<QString> *lista : {&claves, &nombres})
        for (qsizetype i = 0; i < lista->size(); ++i)
            if (!lista->at(i).isEmpty() && lista->at(i) == buscado)
                return int(i);
    // The name without its article, when only one entry's is the text.
    int unica = -1;
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        if (sinArticulo(nombres.at(i)) != buscado)
            continue;
        if (unica >= 0)
            return -1;
        unica = int(i);
    }
    if (unica >= 0)
        return unica;
    for (qsizetype i = 0; i < entradas.size(); ++i) {
        if (!claves.at(i).startsWith(buscado) && !nombres.at(i).startsWith(buscado))
            continue;
        if (unica >= 0)
            return -1;
        unica = int(i);
    }
    return unica;
}

} // namespace masterdata

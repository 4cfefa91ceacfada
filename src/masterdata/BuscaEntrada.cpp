#include "masterdata/BuscaEntrada.h"

#include "masterdata/ArticuloDb.h"

namespace masterdata {

namespace {

QString pliegaEntrada(const QString &texto)
{
    return pliegaClave(texto.simplified());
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
    int unica = -1;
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

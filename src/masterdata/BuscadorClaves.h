#pragma once

#include "masterdata/CatalogoConsultas.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace masterdata {

// A text without letter case and accents, for comparing what the operator types with catalog
// descriptions: "Acción" and "ACCION" fold alike.
QString pliegaTexto(const QString &texto);

// The key search of the key dialog, in memory: the catalog (52,000 product keys) is read once,
// with every key and description folded, and each keystroke filters it without a statement.
// Matches as buscaClaves does: keys that begin with the text; products whose description
// contains it, units whose name begins with it, the units in order of their names; "%" and "_"
// keep their LIKE meaning. Letter case and accents never count.
class BuscadorClaves {
public:
    BuscadorClaves() = default;
    BuscadorClaves(CatalogoClaves catalogo, QList<FilaClave> filas);

    QList<FilaClave> busca(bool porDescripcion, const QString &texto) const;
    qsizetype size() const { return m_filas.size(); }

private:
    struct Fila {
        FilaClave fila;
        QString clave;       // folded
        QString descripcion; // folded
    };
    CatalogoClaves m_catalogo = CatalogoClaves::ClaveProdServ;
    QList<Fila> m_filas;
};

} // namespace masterdata

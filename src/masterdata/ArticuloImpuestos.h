#pragma once

#include "masterdata/ClienteComun.h"
#include "platform/text/Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace masterdata {

inline const QString kTraslado = QStringLiteral("Traslado");
inline const QString kRetencion = QStringLiteral("Retencion");
inline const QString kExento = QStringLiteral("Exento");
inline const QString kRango = QStringLiteral("Rango");

// One default tax of an article, as its grid row holds it.
struct ImpuestoArticulo {
    QString tipo;               // "Traslado" or "Retencion"
    QString impuesto;           // the tax's description in CAT_IMPUESTO
    QString factor;             // c_TipoFactor
    QString tasa;               // the rate or quota as text
    std::optional<int> partida; // PARTIDA of a row read from the table; none for a row added since

    bool operator==(const ImpuestoArticulo &) const = default;
};

// The article editor's staged taxes: rows are added, changed and removed here only, and reach
// IMPUESTOS_ARTICULOS when the article is saved. Rows are numbered from 0.
class ImpuestosArticulo {
public:
    // The empty state of a fresh opening of the editor.
    void reinicia();
    // A row read from the table (it keeps its PARTIDA while it stays).
    void cargaFila(const ImpuestoArticulo &fila);

    // "Agregar" after its checks: with an edit pending ("Modificar") the captured values
    // replace that row and keep its PARTIDA; otherwise they become a new row. An empty rate is
    // stored as "0" (the factor Exento).
    void agrega(const ImpuestoArticulo &captura);
    // "Modificar": the row to load into the entry combos, and the edit then pending; nothing
    // when there is no row.
    std::optional<ImpuestoArticulo> modifica(int renglon);
    // "Eliminar": removes the row (a stored one is remembered for deletion) and drops any
    // pending edit. True when the message "No existen Impuestos" is due: at most one row was
    // left before.
    bool elimina(int renglon);

    const QList<ImpuestoArticulo> &filas() const { return m_filas; }
    int NumImpuestos() const { return int(m_filas.size()); }
    int ModoImpuesto() const { return m_modo; }
    int RenglonImpuesto() const { return m_renglon; }
    // PARTIDA of each stored row removed, in order of removal.
    const QList<int> &PartidasEliminadas() const { return m_eliminadas; }

private:
    QList<ImpuestoArticulo> m_filas;
    int m_modo = 0;
    int m_renglon = -1;
    QList<int> m_eliminadas;
};

// The checks of "Agregar", in order, on the entry combos' texts (the rate already replaced by
// the range value when it was "Rango"). The title is "TELORIN"; besides the required texts, a
// rate that is no number is refused, since it is written as a number.
std::optional<AvisoCampo> validaCapturaImpuesto(const QString &tipo, const QString &impuesto,
                                                const QString &factor, const QString &tasa);

// A rate as the grid and the lists show it: six decimals ("0.160000").
QString formatoTasa(const platform::Decimal &tasa);

// A row of CAT_TASAOCUOTA as the rate list needs it.
struct TasaCatalogo {
    QString rangoOFijo;
    platform::Decimal maximo;
};
// The rate list of a tax and factor: "Rango" for a range row, else its maximum with six
// decimals, in the rows' order; the range's upper bound is the maximum of the last range row
// (0 when there is none).
struct ListaTasas {
    QStringList items;
    platform::Decimal maximo;
};
ListaTasas armaListaTasas(const QList<TasaCatalogo> &filas);

// The range rule: a value above the maximum becomes the maximum, one below 0 becomes 0.
platform::Decimal ajustaRango(const platform::Decimal &valor, const platform::Decimal &maximo);
// The up (+1) and down (-1) buttons: 0.001 more or less, within the same bounds.
platform::Decimal pasoRango(const platform::Decimal &valor, int sentido, const platform::Decimal &maximo);

// The label of the range: "0.000000 - 0.160000".
QString etiquetaRango(const platform::Decimal &maximo);

} // namespace masterdata

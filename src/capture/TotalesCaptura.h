#pragma once

#include "platform/Result.h"
#include "platform/text/Decimal.h"

#include <QList>
#include <QString>

namespace platform::db {
class Db;
}

namespace capture {

using platform::Decimal;

// Decimals of a currency mask ("$##,###,###,##0.00" gives 2): the places an amount is rounded
// to when a totals box shows it.
int decimalesMascara(const QString &mascara);

// The code part of a currency combo text ("MXN - Peso Mexicano" gives "MXN").
QString claveMoneda(const QString &textoCombo);

// The total in words for MXN, USD and EUR (PESOS, DOLARES, EUROS; letter case of the code aside)
// up to 999,999,999.99; "" above it; for any other currency the words already shown stay.
QString importeLetra(const Decimal &total, const QString &textoMoneda, const QString &letraActual);

// One line of the item grid: the columns Impuesto (5), Descuento (6) and Importe (7).
struct PartidaTotales {
    Decimal impuesto;
    Decimal descuento;
    Decimal importe;
};

struct EntradaTotalesPartidas {
    QList<PartidaTotales> partidas;
    bool impuestoPorPartida = false; // "Impuesto por partida?"
    Decimal porcentajeIva;           // tdbPorcentajeIva, in percent
    Decimal retencionIsr;
    Decimal retencionIva;
    Decimal otrasRetenciones;
    Decimal ieps;
    QString formatoMoneda; // the currency's amount mask
    QString moneda;        // the currency combo's text
    QString letra;         // what the words box shows now
};

struct TotalesPartidas {
    Decimal subtotal;  // rounded to the currency
    Decimal impuesto;  // not rounded
    Decimal descuento; // rounded to the currency
    Decimal total;     // provisional, not rounded
    QString letra;
};

// Sums the item grid into subtotal, discount and tax (each line's tax, or the VAT rate applied to
// the whole) and the provisional total: subtotal - discount + tax - withholdings + IEPS.
TotalesPartidas CalculaTotalesPartidas(const EntradaTotalesPartidas &e);

struct TotalesImpuestosCaptura {
    Decimal trasladados;
    Decimal retenidos;
    Decimal total;
    QString letra;
};

// A tax of the capture as its totals group it: "Traslado" or "Retencion", its catalog code (a tax
// without one is not counted), factor and rate.
struct ImpuestoTotal {
    QString tipo;
    QString clave;
    QString factor;
    QString tasa; // as a group key: the rate's exact text
    Decimal importe;
};

// Withholdings grouped by tax, transfers by tax, factor and rate; each group summed exactly and
// rounded once to the currency; the document's totals are the sums of the rounded groups.
// Total = subtotal - discount + transferred - withheld.
TotalesImpuestosCaptura SumaImpuestos(const QList<ImpuestoTotal> &impuestos, const Decimal &subtotal,
                                      const Decimal &descuento, const QString &formatoMoneda,
                                      const QString &moneda, const QString &letraActual);

// Sums the capture's staged taxes (TEMP_IMPUESTOS of this operator, capture key and temporary
// folio): withholdings grouped by tax, transfers by tax, factor and rate; each group is summed
// exactly and rounded once to the currency, and the document's totals are the sums of the rounded
// groups. A row's tax is its staged code (C_IMPUESTO), or the catalog code whose description it
// names when it has none; a row with neither is not counted. Total = subtotal - discount +
// transferred - withheld.
platform::Result<TotalesImpuestosCaptura> TotalesImpuestos(platform::db::Db &db, int folioTemp,
                                                           const QString &usuario, const QString &captura,
                                                           const Decimal &subtotal, const Decimal &descuento,
                                                           const QString &formatoMoneda,
                                                           const QString &moneda, const QString &letraActual);

} // namespace capture

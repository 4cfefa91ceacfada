#pragma once

#include "platform/MessageSink.h"
#include "platform/text/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace capture {

using platform::Decimal;

// The values of one line as the line editor holds them. Amounts are exact to six decimals; the
// line's arithmetic rounds nothing else (the staged columns keep six decimals).
struct CapturaPartida {
    QString articulo;
    QString descripcion; // as entered: never with the discount note
    QString unidad;
    Decimal cantidad;
    Decimal precio;
    Decimal porcentajeIva; // whole percent ("#0")
    Decimal impuesto;      // the line's VAT amount (legacy: ignores the discount)
    Decimal porcentajeDscto;
    Decimal descuento;
    Decimal importe; // price x quantity
    Decimal base;    // amount - discount: the base of every tax of the line
    QString claveProdServ;
    QString claveUnidad;
    QString objetoImp; // code ("02")
    QString cuentaPredial;
};

// A transferred or withheld tax of a line.
struct ImpuestoPartida {
    QString articulo;
    QString tipo;     // "Traslado" or "Retencion"
    QString impuesto; // as entered: a catalog description or code
    QString factor;   // Tasa, Cuota, Exento
    Decimal base;
    Decimal tasa; // rate or quota (a range rate as its value)
    Decimal importe;
    std::optional<int> partida; // PARTIDA of the staged row it was loaded from

    bool operator==(const ImpuestoPartida &) const = default;
};

// A customs entry (pedimento) of a line.
struct AduanaPartida {
    QString articulo;
    QDate fecha;     // its year counts
    QString aduana;  // the office's description
    QString patente; // "0000" form
    QString numero;
    std::optional<int> partida;

    bool operator==(const AduanaPartida &) const = default;
};

inline constexpr int kObjetoImpGravado = 2;
inline const QString kObjetoImpConImpuestos = QStringLiteral("02");

// The line's arithmetic on leaving an amount box: VAT amount = percent x 0.01 x quantity x price
// (it ignores the discount); discount = price x quantity x discount percent / 100 when that
// percent is above 0, else the typed discount stays; amount = price x quantity; base = amount -
// discount. Then every tax row takes that base and the amount rate x base.
void CalcularValores(CapturaPartida &p, QList<ImpuestoPartida> &impuestos);

// The amount of a tax being entered: rate x base; 0 for an exempt factor or a rate that is no
// number. A "Rango" rate uses the range value.
Decimal CalcularImpuesto(const QString &tasaTexto, const Decimal &rango, const Decimal &base);

// The patente as the customs grid shows it: a number with leading zeros up to four digits
// ("123" -> "0123"); any other text as typed.
QString formatoPatente(const QString &patente);

// The customs-entry number of the document: two-digit year, office code, patente and number,
// joined by two blanks; the number with leading zeros up to seven digits, the patente up to four,
// as the tax authority's pattern asks ("26  47  3429  0001234").
QString pedimentoConcatenado(const QDate &fecha, const QString &claveAduana, const QString &patente,
                             const QString &numero);

// What the item grid shows after a discounted line's description: carriage return, " - ", the
// percent, " % Desc " and the amount ("$150.00"); "" without a discount. Display only.
QString notaDescuento(const Decimal &porcentaje, const Decimal &descuento);

// The first check of "Agregar a Factura" that fails, on the editor's values: the control to
// paint (when pinta) and focus, the message with its title and icon.
struct AvisoPartida {
    QString control;
    QString titulo;
    QString texto;
    platform::Icon icono = platform::Icon::Warning;
    bool pinta = true;  // painted light yellow
    bool enfoca = true; // focus moved to the control
};

// Checks 1 to 8 of the acceptance, in order, and check 11 (ObjetoImp "02" needs a tax); the two
// catalog checks sit between them (revisaPartida of PartidasCaptura runs all eleven), with a
// typed discount no larger than price x quantity after the price. The SAT keys are trimmed in place.
std::optional<AvisoPartida> revisaCamposPartida(CapturaPartida &p);
// The line's texts as the tax authority's patterns take them (see cfdi::ValidaTextoCapturado) and
// a property account of letters and digits only; the editor checks them on acceptance and the
// save again, for a line that reached the capture another way.
std::optional<AvisoPartida> revisaTextosPartida(const CapturaPartida &p);
std::optional<AvisoPartida> revisaObjetoImp(const CapturaPartida &p, const QString &textoObjetoImp,
                                            int numImpuestos);

// The highest document total a line may bring: 9,999,999,999,999.99.
Decimal limiteTotal();

// Masks of the grids.
QString formatoMoneda6(const Decimal &d); // "$###,###,###,###,###,##0.000000"
QString formatoMoneda2(const Decimal &d); // "$###,###,##0.00"
QString formatoPlano6(const Decimal &d);  // "#################0.000000"
QString formatoTasa6(const Decimal &d);   // "######0.000000"

} // namespace capture

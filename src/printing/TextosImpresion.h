#pragma once

#include "platform/Result.h"
#include "platform/text/Decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace printing {

// Texts the print launchers and layouts compose. Pure: no database, no files.

// The issuer's RFC with hyphens: 12 characters as 3-6-3, any other length as 4-6-3 (positions
// past the end add nothing; the hyphens are always written).
QString RfcConGuiones(const QString &rfc);

// "RFC: " + RFC with hyphens + " C.P. " + CP + " TEL:(" + LADA + ") " + TELEFONO; a part left
// empty prints with no label ("TEL:" without a phone, "(" + LADA + ") " without an area code).
QString LineaRfcEmisor(const QString &rfc, const QString &cp, const QString &lada, const QString &telefono);
// The issuer's street as stored by the set-up ("AVENIDA JUAREZ Num. Ext.120 Num. Int.5") as an
// address is written ("AVENIDA JUAREZ 120 INT. 5"); a street without the marks stays as it is.
QString CalleComoSeEscribe(const QString &direccion);
// The street (CalleComoSeEscribe) + " COL. " + COLONIA, or DIRECCION + COLONIA when COLONIA already starts
// with "COL."; DIRECCION alone without COLONIA.
QString LineaDireccionEmisor(const QString &direccion, const QString &colonia);
// CIUDAD + "," + ESTADO, then " DELEG. " + DELEGACION when it is not empty and not the city.
QString LineaCiudadEmisor(const QString &ciudad, const QString &estado, const QString &delegacion);

// The promissory note's terms "rate/term": the rate before the first "/" followed by "%", and the
// term from the first "/" on with every "/" removed ("5/3/0" gives "5%" and "30").
QString TasaPagare(const QString &pagare);
QString PlazoPagare(const QString &pagare);
// "dd de mmm" in Spanish ("05 de ene").
QString FechaPagare(const QDateTime &fecha);
// The issue date plus the term in days, "dd/mm/yyyy".
QString VencimientoPagare(const QDateTime &fecha, int plazo);

// The currency word of the amount in words: "PESOS" for exactly "MXN" or "Peso Mexicano",
// "DOLARES" for "USD" or "Dolar Americano", "EUROS" for "EUR" or "Euros"; "" for anything else
// (letter case counts: "mxn" has no word).
QString PalabraMoneda(const QString &moneda);

// The amount in words of a total, "" when the currency has no word.
QString ImporteConLetra(const platform::Decimal &total, const QString &moneda);

// A folio as the layouts write it after the series: a number with a leading blank when it is
// not negative (" 15").
QString FolioConEspacio(int folio);
// The viewer's title of a printed document: series, a blank and the folio with its blank ("A  15").
QString TituloDocumento(const QString &serie, int folio);

// Pages of a printout at `porPagina` lines a page: 1 up to `porPagina` lines, else the lines
// divided by `porPagina` and rounded up.
int PaginasDe(double registros, int porPagina = 16);

// True when the document's currency, trimmed, is exactly "Euro", "EUROS" or "E".
bool EsMonedaEuro(const QString &moneda);

// The height of a payment receipt's report footer, which holds the promissory note and below it
// the guarantee, coupon, service and promotion items, by which of them it has: with a promissory
// note the largest of 6855 and the items' own heights (guarantee 7500, coupon 8925, service 9450,
// promotion 10895); without one 3570 for none, the item's own for one, 10895 for all four; with
// two or three the footer keeps its stored height (nothing).
std::optional<int> AlturaPiePago(bool pagare, bool garantia, bool cupon, bool servicio, bool promocion);

// The PDF of a printed document: the output folder (its own trailing separator kept; "\" read as
// "/") followed by the series, the folio's digits and ".PDF". Fails for a series that could
// leave the folder (a separator, "..", a control character).
platform::Result<QString> ArchivoPdf(const QString &ruta, const QString &serie, int folio);

// A file name with another extension (given without the dot): the text after the last "." is
// replaced; a name without a dot in its last part gets "." + extension when `agrega` is true and
// stays as it is otherwise. The last part starts after the last ":", "\" or "/".
QString ChangeFileExtension(const QString &archivo, const QString &extension, bool agrega);

// A picture named in the database, inside the program's pictures folder: only the file's own name
// is taken, so a name with folders in it cannot point elsewhere; "" for a name that is no file's.
QString RutaImagen(const QString &carpetaPrograma, const QString &nombre);

} // namespace printing

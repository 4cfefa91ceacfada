#pragma once

#include "platform/Result.h"
#include "platform/workbook/Workbook.h"
#include "shell/TextoUtil.h"

#include <QString>

#include <optional>

namespace masterdata {

using Celda = platform::workbook::Cell;

// Cleans a description cell of the catalog workbook: blanks off both ends; carriage returns,
// line feeds, tabs, vertical tabs, backspaces, grave accents and "ø" deleted; accented capitals
// (Á É Í Ó Ú À È Ì Ò Ù) made plain; apostrophes, acute accents and curly quotes deleted; runs of
// blanks made one; blanks off both ends again. Only the blank (32) counts as a blank; lower-case
// accents, Ñ and Ü stay.
QString LimpiaTextoCatalogo(const QString &texto);

// The foreign-trade variant: also "°" and "º" become "o" and "ª" becomes "a".
QString LimpiaTextoCatalogoCE(const QString &texto);

// Blanks (32 only) removed at both ends, as the catalog routines trim.
using shell::recortaBlancos;

// A cell's value as it enters a statement "plain": a text unchanged, a number in plain decimal
// notation (1 -> "1", 0.16 -> "0.16"), a date as its text, an empty cell as "".
QString valorPlano(const Celda &c);

// The number a cell reads as: a Number cell, or a text such as "1", " 01 ", "-2.5", "1E3".
// The digits come back exact, as sign, digits and a power of ten (no double arithmetic).
struct NumeroExacto {
    bool negativo = false;
    QString digitos;   // no leading zeros; "" for zero
    int exponente = 0; // value = digitos * 10^exponente
};
std::optional<NumeroExacto> leeNumero(const Celda &c);

// The value with a zero mask ("00", "00000000", "#####00": as many digits as the mask has
// zeros): a value that reads as a number becomes a whole number (rounded half away from zero)
// with leading zeros up to that many digits and no digit cut; any other value is written plain.
QString conMascara(const Celda &c, const QString &mascara);

// The currency's PORCENTAJEVARIACION cell: an empty cell gives "0"; a value of 1 or more that
// value, one below 1 that value times 100, each rounded half to even to a 16-bit integer. A value
// outside the 16-bit range or one that is no number is an Error.
platform::Result<Celda> porcentajeVariacion(const Celda &c);

// The value rounded half to even to an integer, when it reads as a number and fits in 64 bits.
std::optional<qint64> enteroMitadPar(const NumeroExacto &n);
// The value truncated toward zero, when it reads as a number and fits in 64 bits.
std::optional<qint64> enteroTruncado(const NumeroExacto &n);
// Exact plain decimal text of a number read by leeNumero ("-12.5", "0", "1000").
QString textoDecimal(const NumeroExacto &n);

} // namespace masterdata

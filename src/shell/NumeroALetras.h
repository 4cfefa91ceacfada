#pragma once

#include "platform/text/Decimal.h"

#include <QString>

namespace shell {

// A total in upper-case Spanish words without accents, with its cents (the amount rounded half
// away from zero to the cent) as a fraction of 100 and the currency word:
//   PESOS (in any case, blanks around it ignored): "( UN MIL PESOS 00/100 M.N.)"
//   any other word, trimmed and upper-cased:       " UN MIL 00/100 DOLARES"
// The sign is ignored. One is always UN (UN PESOS, UN MIL); the text starts with a blank except
// when it opens with CIENTO or CIEN of the hundreds of millions, UN MILLON or DIEZ MIL, and an
// integer part of 0 writes no words at all.
//
// Thousands of millions are written as a group of their own before MILLONES
// ("DOS MIL QUINIENTOS MILLONES"). From one billion (10^12) on, and for an invalid amount, the
// result is empty, as the forms leave the box for such totals.
QString NumeroALetras(const platform::Decimal &importe, const QString &moneda);

} // namespace shell

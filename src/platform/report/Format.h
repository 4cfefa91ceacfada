#pragma once

#include "platform/text/Decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform::report {

// Output masks of report fields, with the meaning the layouts were written for:
//   number masks  "#,##0.00", "$ #,##0.00", "€###,###,##0.00", "##0", "0.000000" (Decimal::format);
//   date masks    "yyyy-mm-ddThh:mm:ss", "mm/dd/yyyy", "dd", "mmm": d dd ddd dddd, m mm mmm mmmm,
//                 yy yyyy, h hh, n nn, s ss, AM/PM, letters in either case; "m" or "mm" right after
//                 an hour (blanks and ":" between allowed) is the minute; text in double quotes and
//                 a character after "\" are literal; any other character is copied.
// Month and day names are Spanish ("ene", "enero", "lun", "lunes"), whatever the workstation's
// language, so a printout looks the same everywhere.

// True when the mask holds a date token (y, d, h, n or s outside quotes).
bool isDateMask(const QString &mask);

// A value read from a data source or a control, as a date: a QDateTime or QDate, or text in ISO
// form ("2024-01-15", "2024-01-15T10:30:00", "2024-01-15 10:30:00.123"). Nothing otherwise.
std::optional<QDateTime> toDateTime(const QVariant &value);

QString formatDate(const QDateTime &value, const QString &mask);

// The abbreviated and the full Spanish name of a month (1..12); "" outside that range.
QString abbreviatedMonth(int month);
QString mesCompleto(int month);

// The text a field shows for a value under a mask:
//   NULL or an invalid value -> "";
//   a number (or text that reads strictly as one) under a number mask -> the masked number;
//   a date (or ISO date text) under a date mask -> the formatted date;
//   no mask: numbers in their shortest exact decimal form ("1000", "0.5"), dates as
//   "dd/mm/yyyy hh:nn:ss" (no time when it is midnight), booleans as "Verdadero"/"Falso", text
//   unchanged.
QString formatValue(const QVariant &value, const QString &mask);

// The number a text holds when read strictly ("12", "-0.5", "1E-06"); nothing otherwise.
std::optional<Decimal> strictNumber(const QString &text);

} // namespace platform::report

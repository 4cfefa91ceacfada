#pragma once

#include "platform/Result.h"

#include <QString>
#include <QVariant>

#include <compare>
#include <optional>

namespace platform {

__extension__ typedef __int128 Int128;

// How a value is brought to fewer decimals.
enum class Rounding {
    HalfAwayFromZero, // SQL Server's ROUND and column scale, the number masks: 2.5 -> 3, -2.5 -> -3
    HalfEven,         // conversion of a number to an integer: 2.5 -> 2, 3.5 -> 4
    TowardZero,       // the integer part: 2.9 -> 2, -2.9 -> -2
};

// Exact fixed-point number with six decimals, for money, quantities, rates and exchange rates.
// Holds |value| < 10^32 (32 integer digits, like a decimal(38,6) column).
//
// Arithmetic that leaves that range, and division by zero, gives an invalid value: it stays
// invalid through further arithmetic, writes as "" and compares below every valid value. The
// checked forms (divide(), parse(), fromDouble(), fromVariant()) say why with an Error instead.
class Decimal {
public:
    static constexpr int kScale = 6;

    constexpr Decimal() = default;
    Decimal(int value) : Decimal(static_cast<qint64>(value)) {}
    Decimal(qint64 value);

    // The value in millionths (1 unit = 0.000001); invalid when outside the range.
    static Decimal fromUnits(Int128 units);
    Int128 units() const { return m_units; }

    // Strict number text: optional sign, digits with an optional point ("12", "-0.5", ".5", "5."),
    // and an optional exponent ("1E-05"); blanks around it are ignored. More than six decimals
    // are rounded half away from zero, as a decimal(p,6) column stores them.
    static Result<Decimal> parse(const QString &text);
    // Text that a number mask wrote back into a number: an optional currency sign ("$", "€"),
    // blanks after it, "," thousands groups, "-" before or after the sign ("-$1,234.50", ".50").
    static Result<Decimal> parseDisplay(const QString &text);
    // A double read from a control or a driver: its value at 15 significant digits (what it
    // shows), then rounded to six decimals. Fails for NaN, infinities and values out of range.
    static Result<Decimal> fromDouble(double value);
    // A value read from either database engine: numeric text (PostgreSQL, SQLite text) exactly,
    // integers exactly, doubles at 15 significant digits. NULL reads as 0; text that is no
    // number is an Error.
    static Result<Decimal> fromVariant(const QVariant &value);

    bool isValid() const { return m_valid; }
    bool isZero() const { return m_valid && m_units == 0; }
    bool isNegative() const { return m_valid && m_units < 0; }
    int sign() const { return m_units < 0 ? -1 : (m_units > 0 ? 1 : 0); }

    Decimal operator-() const;
    Decimal abs() const;
    friend Decimal operator+(const Decimal &a, const Decimal &b) { return a.add(b); }
    friend Decimal operator-(const Decimal &a, const Decimal &b) { return a.add(-b); }
    // Exact product rounded half away from zero to six decimals.
    friend Decimal operator*(const Decimal &a, const Decimal &b) { return a.multiply(b); }
    // Quotient rounded half away from zero to six decimals; invalid for a zero divisor.
    friend Decimal operator/(const Decimal &a, const Decimal &b) { return a.quotient(b); }
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }
    Decimal &operator-=(const Decimal &o) { return *this = *this - o; }
    Decimal &operator*=(const Decimal &o) { return *this = *this * o; }

    // The exact product rounded once, straight to `decimals` (0..6): no rounding to six first.
    Decimal multiply(const Decimal &o, int decimals = kScale,
                     Rounding mode = Rounding::HalfAwayFromZero) const;
    // The exact quotient rounded once to `decimals` (0..6). Fails on a zero divisor.
    Result<Decimal> divide(const Decimal &o, int decimals = kScale,
                           Rounding mode = Rounding::HalfAwayFromZero) const;

    // Rounded to `decimals` (0..6; six or more leaves the value as it is).
    Decimal round(int decimals, Rounding mode = Rounding::HalfAwayFromZero) const;
    Decimal roundHalfEven(int decimals) const { return round(decimals, Rounding::HalfEven); }

    // The integer value after rounding to no decimals; nothing when invalid or beyond qint64.
    std::optional<qint64> toInt64(Rounding mode = Rounding::HalfAwayFromZero) const;
    // For display controls only; never for a value that is stored, summed or written.
    double toDouble() const;

    // Canonical text for SQL binding and plain decimal output: "-1234.5", "0", "0.000001"
    // (no exponent, no trailing zeros, no grouping). "" when invalid.
    QString toString() const;
    // Exactly `decimals` decimals after rounding: toFixed(2) of 1234.5 is "1234.50".
    QString toFixed(int decimals, Rounding mode = Rounding::HalfAwayFromZero) const;
    // General form: at most 15 significant digits, no trailing zeros ("123456789012.123").
    QString toGeneral() const;

    // Number mask of the forms and reports: "0" a digit always written, "#" a digit written
    // only when significant, "." the decimal point, "," anywhere among the integer digits turns
    // on thousands grouping; text before the first and after the last digit is literal ("$",
    // "€", "$ "). Every integer digit is written; the value is rounded half away from zero to
    // the mask's decimals; decimals marked "#" drop their trailing zeros, and a point with no
    // decimal after it is dropped. A negative value gets "-" in front of everything, unless it
    // rounds to zero. An empty mask gives toGeneral(). "" when invalid.
    //   "#,##0.00" 1234.5 -> "1,234.50"   "######.00" 0.5 -> ".50"   "0.00##" 1.23456 -> "1.2346"
    QString format(const QString &mask) const;

    friend bool operator==(const Decimal &a, const Decimal &b) = default;
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);

private:
    static Decimal invalid();
    Decimal add(const Decimal &o) const;
    Decimal quotient(const Decimal &o) const;

    Int128 m_units = 0; // always 0 when invalid, so that invalid values compare equal
    bool m_valid = true;
};

} // namespace platform

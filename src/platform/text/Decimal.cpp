/*
 * Does exact arithmetic on numbers held as 128-bit counts of millionths. The parser builds the
 * count straight from decimal digits, and the output methods split it back into integer and
 * fraction digits. Multiplication, division and rounding take the sign off, round a quotient once
 * by its remainder and put the sign back; products and scaled dividends go through a 256-bit pair.
 * Arithmetic results pass through fromUnits, which turns a count out of range into the invalid
 * value.
 */
#include "platform/text/Decimal.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

using Qt::Literals::StringLiterals::operator""_s;

namespace {

__extension__ typedef unsigned __int128 UInt128;

// Holds for n up to 38; 10^39 would pass 2^128 and wrap.
constexpr UInt128 pow10u(int n)
{
    UInt128 v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return v;
}

constexpr UInt128 kOne = pow10u(Decimal::kScale);
// |value| < 10^32: 38 digits in units, which fit in 127 bits with room for a carry.
constexpr UInt128 kMaxUnits = pow10u(38) - 1;

// 256-bit unsigned, just enough for exact products and scaled dividends.
struct U256 {
    UInt128 hi = 0;
    UInt128 lo = 0;
};

// Multiplies by 64-bit halves, so each partial product fits in 128 bits and mid stays below 3 *
// 2^64. Shifting mid into lo drops its upper part, which is the carry added to hi. With a = b =
// 2^64 only p11 is 1: hi = 1, lo = 0.
U256 mul(UInt128 a, UInt128 b)
{
    const UInt128 mask = ~static_cast<quint64>(0);
    const UInt128 a0 = a & mask, a1 = a >> 64, b0 = b & mask, b1 = b >> 64;
    const UInt128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const UInt128 mid = (p00 >> 64) + (p01 & mask) + (p10 & mask);
    U256 r;
    r.lo = (p00 & mask) | (mid << 64);
    r.hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
    return r;
}

// Quotient and remainder of n / d for d < 2^127 (every divisor here is a magnitude below
// 10^38 or a power of ten below it).
U256 divmod(U256 n, UInt128 d, UInt128 &rem)
{
    U256 q;
    UInt128 r = 0;
    for (int i = 255; i >= 0; --i) {
        const UInt128 bit = i >= 128 ? (n.hi >> (i - 128)) & 1 : (n.lo >> i) & 1;
        // r is below d before the shift, so with d < 2^127 the shifted value still fits in 128
        // bits.
        r = (r << 1) | bit;
        if (r >= d) {
            r -= d;
            if (i >= 128)
                q.hi |= UInt128(1) << (i - 128);
            else
                q.lo |= UInt128(1) << i;
        }
    }
    rem = r;
    return q;
}

// q rounded by the remainder r of a division by d.
UInt128 roundQuotient(UInt128 q, UInt128 r, UInt128 d, Rounding mode)
{
    switch (mode) {
    case Rounding::TowardZero: return q;
    // Comparing with d - r tests for half of d without doubling r. For 2.5, q = 2, r = 5, d = 10:
    // 5 >= 5 gives 3.
    case Rounding::HalfAwayFromZero: return r >= d - r ? q + 1 : q;
    case Rounding::HalfEven:
        if (r > d - r)
            return q + 1;
        // On an exact half the lowest bit of q decides: 4 is even and stays, 5 becomes 6.
        if (r == d - r && r != 0)
            return (q & 1) ? q + 1 : q;
        return q;
    }
    return q;
}

// Negates in unsigned arithmetic, which is defined even for the smallest Int128, whose magnitude
// no Int128 can hold.
UInt128 magnitude(Int128 v)
{
    return v < 0 ? UInt128(0) - UInt128(v) : UInt128(v);
}

QString digitsOf(UInt128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v != 0) {
        s.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

// Plain decimal text of sign and magnitude in units, without trailing zeros.
QString plainText(bool negative, UInt128 mag)
{
    QString text = digitsOf(mag / kOne);
    // As a number the remainder has lost its leading zeros, so they are padded back: 1050000 units
    // leave "50000", then "050000", then "05", for "1.05".
    QString frac = digitsOf(mag % kOne).rightJustified(Decimal::kScale, u'0');
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (!frac.isEmpty())
        text += u'.' + frac;
    return negative && mag != 0 ? u'-' + text : text;
}

Error syntaxError(const QString &text)
{
    return {ErrorKind::Parse,
            QStringLiteral("decimal.syntax"),
            QStringLiteral("El valor \"%1\" no es un número válido.").arg(text),
            {}};
}

Error rangeError(const QString &text)
{
    return {ErrorKind::Validation,
            QStringLiteral("decimal.range"),
            QStringLiteral("El valor \"%1\" excede el rango numérico permitido.").arg(text),
            {}};
}

// Accepts ASCII digits only, because the parser subtracts u'0' or narrows to char, which would
// garble digits of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

Decimal::Decimal(qint64 value) : m_units(Int128(value) * Int128(kOne)) {}

Decimal Decimal::invalid()
{
    Decimal d;
    d.m_valid = false;
    return d;
}

Decimal Decimal::fromUnits(Int128 units)
{
    if (magnitude(units) > kMaxUnits)
        return invalid();
    Decimal d;
    d.m_units = units;
    return d;
}

// Reads sign, mantissa and exponent from left to right and scales the digits only at the end, so
// the value never passes through a double.
Result<Decimal> Decimal::parse(const QString &input)
{
    const QString text = input.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';

    QByteArray digits; // significant digits of the mantissa, leading zeros dropped
    int fractionDigits = 0;
    bool anyDigit = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            // A leading zero is not kept, but after the point it still counts as a decimal: "0.05"
            // has digits 5, two decimals and shift 4, so 50000 units.
            if (!digits.isEmpty() || c != u'0')
                digits.append(char(c.unicode()));
            if (point)
                ++fractionDigits;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return syntaxError(input);

    int exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negExp = false;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            negExp = text[i++] == u'-';
        const qsizetype start = i;
        for (; i < n && isDigit(text[i]); ++i) {
            // The value stops growing once it reaches 100000, so an exponent of any length stays
            // below 1000000 and cannot overflow int.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
        }
        if (i == start)
            return syntaxError(input);
        if (negExp)
            exponent = -exponent;
    }
    if (i != n)
        return syntaxError(input);

    // value = digits * 10^shift units
    const int shift = exponent - fractionDigits + kScale;
    UInt128 mag = 0;
    // Zero takes no scaling, whatever its exponent: "0E500" is 0, not a range error.
    if (digits.isEmpty()) {
        mag = 0;
    } else if (shift >= 0) {
        // Bounding the digit count first keeps both mag and pow10u(shift) from wrapping. "12.5"
        // has digits 125 and shift 5, which gives 12500000 units.
        if (digits.size() + shift > 38)
            return rangeError(input);
        for (const char c : digits)
            mag = mag * 10 + UInt128(c - '0');
        mag *= pow10u(shift);
    } else {
        // A negative shift drops digits from the end. "0.0000005" has one digit and shift -1, so
        // keep is 0, the dropped 5 rounds up and the result is 1 unit. With keep below 0 the first
        // dropped place is a zero, so the value becomes 0.
        const qsizetype keep = digits.size() + shift;
        if (keep > 38)
            return rangeError(input);
        for (qsizetype k = 0; k < keep; ++k)
            mag = mag * 10 + UInt128(digits[k] - '0');
        // Half away from zero needs only the first digit dropped.
        if (keep >= 0 && digits[keep] >= '5')
            ++mag;
    }
    if (mag > kMaxUnits)
        return rangeError(input);
    return fromUnits(negative ? -Int128(mag) : Int128(mag));
}

// Strips the display marks into plain and leaves the conversion to parse(). An exponent or a plus
// sign stops the scan early and fails.
Result<Decimal> Decimal::parseDisplay(const QString &input)
{
    const QString text = input.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && text[i] == u'-') {
        negative = true;
        ++i;
    }
    if (i < n && (text[i] == u'$' || text[i] == u'€')) {
        ++i;
        while (i < n && text[i] == u' ')
            ++i;
        if (!negative && i < n && text[i] == u'-') {
            negative = true;
            ++i;
        }
    }

    QString plain;
    qsizetype groupDigits = 0; // digits since the last ","
    bool grouped = false;
    for (; i < n && (isDigit(text[i]) || text[i] == u','); ++i) {
        if (text[i] == u',') {
            // "1,234": the first group holds 1 to 3 digits, every later one exactly 3.
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3))
                return syntaxError(input);
            grouped = true;
            groupDigits = 0;
        } else {
            plain += text[i];
            ++groupDigits;
        }
    }
    if (grouped && groupDigits != 3)
        return syntaxError(input);
    if (i < n && text[i] == u'.') {
        plain += u'.';
        for (++i; i < n && isDigit(text[i]); ++i)
            plain += text[i];
    }
    if (i != n || plain.isEmpty())
        return syntaxError(input);
    auto value = parse(plain);
    // The error is rebuilt so that its message quotes the text as given, not the stripped form.
    if (!value)
        return value.error().kind == ErrorKind::Parse ? syntaxError(input) : rangeError(input);
    return negative ? -*value : *value;
}

Result<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return syntaxError(QString::number(value));
    // Fifteen digits hide binary noise: 0.1 + 0.2 is written as "0.3". The text may carry an
    // exponent, which parse() accepts.
    return parse(QString::number(value, 'g', 15));
}

Result<Decimal> Decimal::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return Decimal();
    switch (value.typeId()) {
    case QMetaType::Bool: return Decimal(value.toBool() ? 1 : 0);
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return Decimal(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        // Values above the qint64 maximum would turn negative in the cast, so they go through
        // text.
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            return parse(QString::number(v));
        return Decimal(qint64(v));
    }
    case QMetaType::Double:
    case QMetaType::Float: return fromDouble(value.toDouble());
    case QMetaType::QByteArray: return parse(QString::fromUtf8(value.toByteArray()));
    default: break;
    }
    if (!value.canConvert<QString>())
        return Error{ErrorKind::Parse, QStringLiteral("decimal.type"),
                     QStringLiteral("El valor no es un número."), QString::fromUtf8(value.metaType().name())};
    return parse(value.toString());
}

Decimal Decimal::operator-() const
{
    return m_valid ? fromUnits(-m_units) : invalid();
}

Decimal Decimal::abs() const
{
    return m_units < 0 ? -*this : *this;
}

Decimal Decimal::add(const Decimal &o) const
{
    if (!m_valid || !o.m_valid)
        return invalid();
    // Two magnitudes below 10^38 can sum past 2^127: that sum is out of range, never a wrapped value.
    Int128 sum = 0;
    if (__builtin_add_overflow(m_units, o.m_units, &sum))
        return invalid();
    return fromUnits(sum);
}

// 1.5 times 2 is 1500000 * 2000000 = 3 * 10^12. With two decimals the divisor is 10^10, q is 300,
// and scaling by 10^4 gives 3000000 units, or 3.
Decimal Decimal::multiply(const Decimal &o, int decimals, Rounding mode) const
{
    if (!m_valid || !o.m_valid)
        return invalid();
    decimals = std::clamp(decimals, 0, kScale);
    const U256 product = mul(magnitude(m_units), magnitude(o.m_units));
    // The product is in units of 10^-12; bring it to 10^-decimals.
    const UInt128 divisor = pow10u(2 * kScale - decimals);
    UInt128 rem = 0;
    const U256 q = divmod(product, divisor, rem);
    // q counts 10^-decimals: beyond the limit, scaling it back to millionths would wrap around.
    const UInt128 limit = kMaxUnits / pow10u(kScale - decimals);
    if (q.hi != 0 || q.lo > limit)
        return invalid();
    const UInt128 mag = roundQuotient(q.lo, rem, divisor, mode) * pow10u(kScale - decimals);
    // A q exactly at the limit passes the test above and may still round up to 10^38.
    if (mag > kMaxUnits)
        return invalid();
    const bool negative = (m_units < 0) != (o.m_units < 0);
    return fromUnits(negative ? -Int128(mag) : Int128(mag));
}

Result<Decimal> Decimal::divide(const Decimal &o, int decimals, Rounding mode) const
{
    if (!m_valid || !o.m_valid)
        return Error{ErrorKind::Validation,
                     QStringLiteral("decimal.invalid"),
                     QStringLiteral("Operación con un valor numérico no válido."),
                     {}};
    if (o.m_units == 0)
        return Error{ErrorKind::Validation,
                     QStringLiteral("decimal.divzero"),
                     QStringLiteral("División entre cero."),
                     {}};
    decimals = std::clamp(decimals, 0, kScale);
    const UInt128 divisor = magnitude(o.m_units);
    UInt128 rem = 0;
    // The scale of both operands cancels, so the dividend needs only the factor 10^decimals. 1 / 3
    // with two decimals is 1000000 * 100 / 3000000: q is 33, scaled to 330000 units, or 0.33.
    const U256 q = divmod(mul(magnitude(m_units), pow10u(decimals)), divisor, rem);
    const UInt128 limit = kMaxUnits / pow10u(kScale - decimals);
    if (q.hi != 0 || q.lo > limit)
        return rangeError(toString() + u" / "_s + o.toString());
    const UInt128 mag = roundQuotient(q.lo, rem, divisor, mode) * pow10u(kScale - decimals);
    if (mag > kMaxUnits)
        return rangeError(toString() + u" / "_s + o.toString());
    const bool negative = (m_units < 0) != (o.m_units < 0);
    return fromUnits(negative ? -Int128(mag) : Int128(mag));
}

Decimal Decimal::quotient(const Decimal &o) const
{
    auto q = divide(o);
    return q ? *q : invalid();
}

Decimal Decimal::round(int decimals, Rounding mode) const
{
    if (!m_valid || decimals >= kScale)
        return *this;
    decimals = std::max(decimals, 0);
    const UInt128 divisor = pow10u(kScale - decimals);
    const UInt128 m = magnitude(m_units);
    // Working on the magnitude treats both signs alike: -2.345 to two decimals is 234 with
    // remainder 5000 of 10000, so 235 and then -2.35.
    const UInt128 mag = roundQuotient(m / divisor, m % divisor, divisor, mode) * divisor;
    if (mag > kMaxUnits)
        return invalid();
    return fromUnits(m_units < 0 ? -Int128(mag) : Int128(mag));
}

std::optional<qint64> Decimal::toInt64(Rounding mode) const
{
    const Decimal r = round(0, mode);
    if (!r.m_valid)
        return std::nullopt;
    // The rounded units are a whole multiple of kOne, so the division is exact. The range test
    // must come before the cast narrows the value.
    const Int128 v = r.m_units / Int128(kOne);
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return qint64(v);
}

double Decimal::toDouble() const
{
    // Going through the decimal text rounds to double once; converting the units and then dividing
    // by a million could round twice.
    return m_valid ? toString().toDouble() : std::nan("");
}

QString Decimal::toString() const
{
    return m_valid ? plainText(m_units < 0, magnitude(m_units)) : QString();
}

QString Decimal::toFixed(int decimals, Rounding mode) const
{
    if (!m_valid)
        return {};
    decimals = std::max(decimals, 0);
    const Decimal r = round(decimals, mode);
    if (!r.m_valid)
        return {};
    const UInt128 mag = magnitude(r.m_units);
    QString text = digitsOf(mag / kOne);
    if (decimals > 0) {
        QString frac = digitsOf(mag % kOne).rightJustified(kScale, u'0');
        frac = decimals <= kScale ? frac.left(decimals) : frac.leftJustified(decimals, u'0');
        text += u'.' + frac;
    }
    return r.m_units < 0 ? u'-' + text : text;
}

QString Decimal::toGeneral() const
{
    if (!m_valid)
        return {};
    constexpr int kDigits = 15;
    UInt128 mag = magnitude(m_units);
    const int length = int(digitsOf(mag).size());
    // The 15 digits are counted over the units, decimals included. 123456789012.123456 has 18, so
    // the divisor is 1000, the remainder 456 rounds down and the text is "123456789012.123".
    if (length > kDigits) {
        const UInt128 divisor = pow10u(length - kDigits);
        mag = roundQuotient(mag / divisor, mag % divisor, divisor, Rounding::HalfAwayFromZero) * divisor;
    }
    return plainText(m_units < 0, mag);
}

QString Decimal::format(const QString &mask) const
{
    if (!m_valid)
        return {};
    const auto isPlaceholder = [](QChar c) { return c == u'#' || c == u'0'; };
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (isPlaceholder(mask[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return toGeneral();
    if (first > 0 && mask[first - 1] == u'.')
        --first; // ".00": the section starts at its point
    const QString prefix = mask.left(first);
    const QString suffix = mask.mid(last + 1);
    const QString section = mask.mid(first, last - first + 1);
    const qsizetype point = section.indexOf(u'.');
    const QString intPart = point < 0 ? section : section.left(point);
    const QString decPart = point < 0 ? QString() : section.mid(point + 1);

    // Counts placeholders from the first "0" on: "#,##0" needs 1 digit, "0##" needs 3.
    int minInt = 0;
    bool required = false;
    for (const QChar c : intPart) {
        required = required || c == u'0';
        if (required && isPlaceholder(c))
            ++minInt;
    }
    const bool grouping = intPart.contains(u',');
    int maxDec = 0, minDec = 0;
    for (const QChar c : decPart) {
        if (!isPlaceholder(c))
            continue;
        ++maxDec;
        // Ends as the position of the last "0", so "0.00##" has minDec 2 and maxDec 4, and "0.#0"
        // keeps two decimals.
        if (c == u'0')
            minDec = maxDec;
    }

    const Decimal r = round(maxDec);
    if (!r.m_valid)
        return {};
    const UInt128 mag = magnitude(r.m_units);
    QString digits = digitsOf(mag / kOne);
    // A zero integer part counts as no digits; the padding to minInt brings back just the zeros
    // that the mask requires.
    if (digits == u"0"_s)
        digits.clear();
    digits = digits.rightJustified(minInt, u'0');
    if (grouping) {
        // Inserting from the right keeps the remaining positions valid: 1234567 gets commas at 4
        // and then at 1, giving "1,234,567".
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, u',');
    }
    QString frac = digitsOf(mag % kOne).rightJustified(kScale, u'0');
    frac = maxDec <= kScale ? frac.left(maxDec) : frac.leftJustified(maxDec, u'0');
    while (frac.size() > minDec && frac.endsWith(u'0'))
        frac.chop(1);

    QString text = prefix + digits;
    if (!frac.isEmpty())
        text += u'.' + frac;
    text += suffix;
    return r.m_units < 0 ? u'-' + text : text;
}

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
{
    // Validity is compared before units, since an invalid value holds 0 units and would otherwise
    // rank above negative numbers.
    if (a.m_valid != b.m_valid)
        return a.m_valid ? std::strong_ordering::greater : std::strong_ordering::less;
    return a.m_units <=> b.m_units;
}

} // namespace platform

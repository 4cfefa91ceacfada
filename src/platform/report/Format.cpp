/*
 * Turns report values into the text a field shows, under a number mask, a date mask or none.
 * formatValue picks the route from the value's type and the kind of mask: dates go through
 * toDateTime and formatDate, numbers through Decimal, and text is tried as a date or a number
 * before it is shown unchanged. formatDate walks the mask once from left to right, copying
 * literals and replacing each run of a token letter. The functions keep no state between calls.
 */
#include "platform/report/Format.h"

#include <QDate>
#include <QTime>

namespace platform::report {

namespace {

// Indexed by month - 1. The accented names in the tables below are UTF-8 bytes, so every lookup
// goes through QString::fromUtf8.
const char *const kMesesCortos[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                    "jul", "ago", "sep", "oct", "nov", "dic"};
const char *const kMesesLargos[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                    "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
// Qt's dayOfWeek(): 1 = Monday .. 7 = Sunday.
const char *const kDiasCortos[] = {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};
const char *const kDiasLargos[] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};

bool isTokenLetter(QChar c)
{
    const QChar l = c.toLower();
    return l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') || l == QLatin1Char('h') ||
           l == QLatin1Char('n') || l == QLatin1Char('s');
}

// Counts how often the letter repeats from position i, in either case. The letter must be passed
// in lower case, since only the mask side is lowered: at 0 in "Dd/mm" with 'd' the result is 2.
int runLength(const QString &mask, int i, QChar letter)
{
    int n = 0;
    while (i + n < mask.size() && mask.at(i + n).toLower() == letter)
        ++n;
    return n;
}

QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// The AM/PM marker at position i, as (length, upper-case form); length 0 when there is none.
std::pair<int, bool> ampmAt(const QString &mask, int i)
{
    // The first letter alone sets the case of the output, so "Am/pm" counts as upper case.
    const QStringView rest = QStringView(mask).mid(i);
    if (rest.startsWith(u"AM/PM", Qt::CaseInsensitive))
        return {5, rest.at(0).isUpper()};
    if (rest.startsWith(u"A/P", Qt::CaseInsensitive))
        return {3, rest.at(0).isUpper()};
    if (rest.startsWith(u"AMPM", Qt::CaseInsensitive))
        return {4, rest.at(0).isUpper()};
    return {0, false};
}

// Scans the whole mask up front because the hour usually stands before its marker: in "hh:nn
// AM/PM" the hour is written before formatDate reaches the "AM/PM" that makes it a 12-hour value.
bool hasAmPm(const QString &mask)
{
    bool quoted = false;
    for (int i = 0; i < mask.size(); ++i) {
        if (mask.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ampmAt(mask, i).first > 0)
            return true;
    }
    return false;
}

} // namespace

QString abbreviatedMonth(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf8(kMesesCortos[month - 1]) : QString();
}

QString mesCompleto(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf8(kMesesLargos[month - 1]) : QString();
}

bool isDateMask(const QString &mask)
{
    bool quoted = false;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('\\'))
            ++i;
        else if (!quoted && isTokenLetter(c))
            return true;
    }
    return false;
}

// Text must have at least ten characters with "-" at positions 4 and 7. That keeps other texts,
// such as "15/01/2024", from being taken for dates, and the length test must come first because
// at() needs a valid index.
std::optional<QDateTime> toDateTime(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? std::optional(dt) : std::nullopt;
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? std::optional(d.startOfDay()) : std::nullopt;
    }
    case QMetaType::QString: {
        QString s = value.toString().trimmed();
        if (s.size() < 10 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
            return std::nullopt;
        // A blank between date and time becomes the ISO "T", so "2024-01-15 10:30:00" is parsed as
        // "2024-01-15T10:30:00".
        if (s.size() > 10 && s.at(10) == QLatin1Char(' '))
            s[10] = QLatin1Char('T');
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid() && s.size() == 10) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay();
        }
        return dt.isValid() ? std::optional(dt) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

// The value must hold a valid date, as toDateTime's results do: dayOfWeek() is 0 for an invalid
// one, which would index the day names at -1.
QString formatDate(const QDateTime &value, const QString &mask)
{
    const QDate d = value.date();
    const QTime t = value.time();
    const bool twelve = hasAmPm(mask);
    QString out;
    bool afterHour = false; // "m" right after an hour is the minute
    for (int i = 0; i < mask.size();) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('"')) {
            // Quoted text is copied without its quotes. With no closing quote, the rest of the
            // mask is literal and the loop ends.
            const int end = mask.indexOf(QLatin1Char('"'), i + 1);
            const int stop = end < 0 ? int(mask.size()) : end;
            out += mask.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < mask.size())
                out += mask.at(i + 1);
            i += 2;
            continue;
        }
        // The marker has to be taken whole before single letters are looked at, otherwise the "M"
        // in "AM/PM" would be read as a month.
        if (const auto [len, upper] = ampmAt(mask, i); len > 0) {
            const bool pm = t.hour() >= 12;
            QString marker = len == 3 ? (pm ? QStringLiteral("P") : QStringLiteral("A"))
                                      : (pm ? QStringLiteral("PM") : QStringLiteral("AM"));
            out += upper ? marker : marker.toLower();
            i += len;
            afterHour = false;
            continue;
        }
        const QChar l = c.toLower();
        if (!isTokenLetter(c)) {
            out += c;
            ++i;
            // Only ":" and blanks keep an hour pending. In "hh:mm" the "mm" is therefore the
            // minute, while in "hh-mm" it is the month.
            if (c != QLatin1Char(':') && c != QLatin1Char(' '))
                afterHour = false;
            continue;
        }
        const int n = runLength(mask, i, l);
        i += n;
        // The run length selects the form. For 15 January 2024: "d" and "dd" give 15, "ddd" lun,
        // "dddd" lunes, "ddddd" 15/01/2024, and six or more "lunes, 15 de enero de 2024".
        if (l == QLatin1Char('d')) {
            afterHour = false;
            if (n == 1)
                out += QString::number(d.day());
            else if (n == 2)
                out += two(d.day());
            else if (n == 3)
                out += QString::fromUtf8(kDiasCortos[d.dayOfWeek() - 1]);
            else if (n == 4)
                out += QString::fromUtf8(kDiasLargos[d.dayOfWeek() - 1]);
            else if (n == 5)
                out += two(d.day()) + QLatin1Char('/') + two(d.month()) + QLatin1Char('/') +
                       QString::number(d.year());
            else
                out += QString::fromUtf8(kDiasLargos[d.dayOfWeek() - 1]) + QStringLiteral(", ") +
                       QString::number(d.day()) + QStringLiteral(" de ") + mesCompleto(d.month()) +
                       QStringLiteral(" de ") + QString::number(d.year());
        } else if (l == QLatin1Char('m')) {
            // Three or more letters name the month even after an hour, as a minute has no such
            // form.
            if (afterHour && n <= 2) {
                out += n == 1 ? QString::number(t.minute()) : two(t.minute());
            } else if (n == 1) {
                out += QString::number(d.month());
            } else if (n == 2) {
                out += two(d.month());
            } else if (n == 3) {
                out += abbreviatedMonth(d.month());
            } else {
                out += mesCompleto(d.month());
            }
            afterHour = false;
        } else if (l == QLatin1Char('y')) {
            afterHour = false;
            // A single "y" is the day of the year, so 1 February gives 32. Two or three letters
            // give the last two digits, and four or more the year padded to four digits.
            if (n <= 1)
                out += QString::number(d.dayOfYear());
            else if (n <= 3)
                out += two(d.year() % 100);
            else
                out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
        } else if (l == QLatin1Char('h')) {
            int h = t.hour();
            // Maps 0 to 12 and 13 to 1 on the 12-hour clock, so 00:05 under "h:nn AM/PM" becomes
            // "12:05 AM".
            if (twelve) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? QString::number(h) : two(h);
            afterHour = true;
        } else if (l == QLatin1Char('n')) {
            out += n == 1 ? QString::number(t.minute()) : two(t.minute());
            afterHour = false;
        } else { // seconds
            out += n == 1 ? QString::number(t.second()) : two(t.second());
            afterHour = false;
        }
    }
    return out;
}

std::optional<Decimal> strictNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    auto d = Decimal::parse(t);
    if (!d)
        return std::nullopt;
    return *d;
}

QString formatValue(const QVariant &value, const QString &mask)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const auto dt = toDateTime(value);
        if (!dt)
            return {};
        if (!mask.isEmpty())
            return formatDate(*dt, mask);
        // Without a mask, a time of exactly midnight counts as no time, so a plain date and a
        // QDateTime at 00:00 look alike.
        return formatDate(*dt, dt->time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                                         : QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        const auto d = Decimal::fromVariant(value);
        if (!d)
            return value.toString();
        // A date mask is not applied to a number: 45000 under "dd/mm/yyyy" is shown as a plain
        // number, not converted to a day.
        return mask.isEmpty() || isDateMask(mask) ? d->toString() : d->format(mask);
    }
    case QMetaType::QByteArray: return {};
    default: break;
    }
    const QString s = value.toString();
    if (mask.isEmpty())
        return s;
    // Text that does not parse for the kind of mask given is returned as it came, so "N/A" in a
    // date or amount column stays readable.
    if (isDateMask(mask)) {
        const auto dt = toDateTime(s);
        return dt ? formatDate(*dt, mask) : s;
    }
    const auto n = strictNumber(s);
    return n ? n->format(mask) : s;
}

} // namespace platform::report

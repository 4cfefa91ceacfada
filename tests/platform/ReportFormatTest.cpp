/*
 * Pins the text that formatValue and formatDate produce for given masks. One table runs numbers,
 * strings, nulls and dates through formatValue, and a second test walks the twelve months through
 * formatDate and then asks abbreviatedMonth for a month out of range.
 */
#include "platform/report/Format.h"

#include <QDateTime>

#include <gtest/gtest.h>

using platform::report::formatDate;
using platform::report::formatValue;

namespace {

QVariant num(double v)
{
    return QVariant(v);
}

QVariant txt(const char *s)
{
    return QVariant(QString::fromUtf8(s));
}

} // namespace

TEST(ReportFormat, masksOfFieldValues)
{
    // Day 5, month 1, hour 15, minute 7 and second 9 all differ, so a mask that swaps two parts
    // gives a visibly wrong text.
    const QDateTime fecha(QDate(2024, 1, 5), QTime(15, 7, 9));
    struct Caso {
        QVariant value;
        const char *mask;
        const char *expected;
    };
    // In date masks mm depends on its place: in yyyy-mm-ddThh:mm:ss the first gives month 01 and
    // the one after hh gives minute 07. In number masks # after the point is optional, so 0.00##
    // prints 1234.5 as 1,234.50.
    const Caso casos[] = {
        {num(1234.5), "#,##0.00##", "1,234.50"},
        {num(1234.5678), "#,##0.00##", "1,234.5678"},
        {num(1234.5), "$ #,##0.00", "$ 1,234.50"},
        {num(1234.5), "$#,##0.00", "$1,234.50"},
        {num(-5), "$#,##0.00", "-$5.00"},
        {num(1234.5), "€###,###,##0.00", "€1,234.50"},
        {num(16), "##0", "16"},
        {num(0.16), "#,##0.000000", "0.160000"},
        {txt("1250.5"), "$###,###,##0.00", "$1,250.50"},           // exact text of a number column
        {txt("XAXX010101000"), "#,##0.00", "XAXX010101000"},       // text that is no number stays
        {QVariant(QMetaType(QMetaType::QString)), "#,##0.00", ""}, // NULL prints nothing
        {num(1000.0), "", "1000"},
        {txt("0.5"), "", "0.5"},
        {QVariant(fecha), "yyyy-mm-ddThh:mm:ss", "2024-01-05T15:07:09"},
        {QVariant(fecha), "yyyy-mm-ddTHH:MM:SS", "2024-01-05T15:07:09"},
        {QVariant(fecha), "mm/dd/yyyy", "01/05/2024"},
        {QVariant(fecha), "dd/mm/yyyy", "05/01/2024"},
        {QVariant(fecha), "dd", "05"},
        {QVariant(fecha), "mmm", "ene"},
        {QVariant(fecha), "d \"de\" mmmm \"de\" yyyy", "5 de enero de 2024"},
        {QVariant(fecha), "hh:nn AM/PM", "03:07 PM"},
        {txt("2024-01-05 15:07:09"), "yyyy-mm-ddThh:mm:ss", "2024-01-05T15:07:09"}, // SQLite keeps text
        {txt("2024-12-31"), "dd/mm/yyyy", "31/12/2024"},
        {txt("ayer"), "dd/mm/yyyy", "ayer"},
        {QVariant(QDate(2024, 3, 9)), "", "09/03/2024"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.expected))
            << c.mask << " " << c.value.toString().toStdString();
}

TEST(ReportFormat, spanishMonthsWhateverTheLocale)
{
    const char *const cortos[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                  "jul", "ago", "sep", "oct", "nov", "dic"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(formatDate(QDateTime(QDate(2023, m, 1), QTime()), QStringLiteral("mmm")),
                  QString::fromUtf8(cortos[m - 1]));
    // Month 13 must give an empty text. QString() equals any empty string, so null and empty both
    // pass.
    EXPECT_EQ(platform::report::abbreviatedMonth(13), QString());
}

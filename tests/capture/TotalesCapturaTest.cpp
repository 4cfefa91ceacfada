/*
 * Checks the three calculations behind a capture's totals: sums over lines held in memory, the
 * amount in words, and totals built from tax rows staged in a database. The first two are plain
 * calls driven by tables of cases. The third runs on a fixture that creates a tax catalog and a
 * staging table, inserts rows, then asks for the totals of one folio, operator and capture.
 * Amounts are compared as exact decimals, so a rounding done at the wrong step shows up as a
 * failure.
 */
#include "capture/TotalesCaptura.h"
#include "shell/NumeroALetras.h"

#include "platform/db/Db.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using platform::Decimal;
using platform::db::ColumnDef;
using platform::db::ColumnType;
using platform::db::SqlType;

namespace {

ColumnDef col(const char *nombre, ColumnType tipo)
{
    ColumnDef c;
    c.name = QString::fromLatin1(nombre);
    c.type = tipo;
    return c;
}

// Dereferences the parse result without testing it, so the text has to be a valid decimal literal.
Decimal dec(const char *t)
{
    return *Decimal::parse(QString::fromLatin1(t));
}

const QString kMascara = QStringLiteral("$##,###,###,##0.00");

TEST(CalculaTotalesPartidas, sumsTheGridIntoTheTotalsBoxes)
{
    // In the second case the amounts add up to 150.005, which shows as 150.01, but the tax comes
    // from the unrounded sum less the discount: (150.005 - 10) x 0.16 = 22.4008. Starting from
    // 150.01 would give 22.4016. The total then mixes both: 150.01 + 22.4008 - 10 = 162.4108. In
    // the third case the lines' own taxes, 1.5 + 2.25, replace the 16% rate.
    const struct {
        const char *why;
        QList<capture::PartidaTotales> partidas;
        bool porPartida;
        const char *iva;
        const char *subtotal, *impuesto, *descuento, *total;
    } casos[] = {
        {"no lines", {}, false, "16", "0", "0", "0", "0"},
        {"VAT rate over the whole, subtotal rounded, tax not",
         {{dec("0"), dec("0"), dec("100.005")}, {dec("0"), dec("10"), dec("50")}},
         false,
         "16",
         "150.01",
         "22.4008",
         "10",
         "162.4108"},
        {"each line's tax",
         {{dec("1.5"), dec("0"), dec("10")}, {dec("2.25"), dec("1"), dec("20")}},
         true,
         "16",
         "30",
         "3.75",
         "1",
         "32.75"},
    };
    for (const auto &c : casos) {
        capture::EntradaTotalesPartidas e;
        e.partidas = c.partidas;
        e.impuestoPorPartida = c.porPartida;
        e.porcentajeIva = dec(c.iva);
        e.formatoMoneda = kMascara;
        e.moneda = QStringLiteral("MXN - Peso Mexicano");
        const auto t = capture::CalculaTotalesPartidas(e);
        EXPECT_EQ(t.subtotal, dec(c.subtotal)) << c.why;
        EXPECT_EQ(t.impuesto, dec(c.impuesto)) << c.why;
        EXPECT_EQ(t.descuento, dec(c.descuento)) << c.why;
        EXPECT_EQ(t.total, dec(c.total)) << c.why;
    }
}

TEST(CalculaTotalesPartidas, withholdingsAndIepsEnterTheProvisionalTotal)
{
    capture::EntradaTotalesPartidas e;
    e.partidas = {{dec("0"), dec("0"), dec("1000")}};
    e.porcentajeIva = dec("16");
    e.retencionIsr = dec("100");
    e.retencionIva = dec("106.67");
    e.otrasRetenciones = dec("5");
    e.ieps = dec("8");
    e.formatoMoneda = kMascara;
    // 1000 plus 160 of VAT plus 8 of IEPS, less the withholdings 100, 106.67 and 5, leaves 956.33.
    EXPECT_EQ(capture::CalculaTotalesPartidas(e).total, dec("956.33"));
}

TEST(ImporteLetra, wordsOnlyForTheThreeCurrenciesAndUpToTheLimit)
{
    // Two different outcomes without words: a total above 999999999.99 empties the text, while an
    // unlisted or blank currency returns the previous text, "ANTES", untouched. The currency is
    // recognised in lower case and with or without its description.
    const struct {
        const char *total;
        const char *moneda;
        bool cambia;
        bool vacia;
    } casos[] = {
        {"999999999.99", "MXN - Peso Mexicano", true, false},
        {"1000000000.00", "MXN - Peso Mexicano", false, true},
        {"10", "usd - Dolar americano", true, false},
        {"10", "EUR", true, false},
        {"10", "GBP - Libra", false, false},
        {"10", "", false, false},
    };
    for (const auto &c : casos) {
        const QString letra =
            capture::importeLetra(dec(c.total), QString::fromLatin1(c.moneda), QStringLiteral("ANTES"));
        if (c.vacia)
            EXPECT_TRUE(letra.isEmpty()) << c.total;
        else if (c.cambia)
            EXPECT_NE(letra, u"ANTES") << c.total << " " << c.moneda;
        else
            EXPECT_EQ(letra, u"ANTES") << c.moneda;
    }
    EXPECT_EQ(capture::importeLetra(dec("10"), QStringLiteral("usd"), {}),
              shell::NumeroALetras(dec("10"), QStringLiteral("DOLARES")));
}

// Each test gets both tables anew, with three catalog taxes and no staged rows; staged() adds rows
// and totales() reads them back through the function under test.
class TotalesImpuestosTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested again
        // here before the database is used.
        if (IsSkipped())
            return;
        ASSERT_TRUE(db().createTable(
            {QStringLiteral("CAT_IMPUESTO"),
             {col("C_IMPUESTO", ColumnType::varchar(10)), col("DESCRIPCION", ColumnType::varchar(50))},
             {}}));
        ASSERT_TRUE(db().createTable(
            {QStringLiteral("TEMP_IMPUESTOS"),
             {col("RETENCIONOTRASLADO", ColumnType::varchar(10)), col("IMPUESTO", ColumnType::varchar(50)),
              col("TIPOFACTOR", ColumnType::varchar(20)), col("TASAOCUOTA", ColumnType::decimal(19, 6)),
              col("IMPORTE", ColumnType::decimal(19, 6)), col("FOLIO_Temp", ColumnType::of(SqlType::Int)),
              col("QUIEN", ColumnType::varchar(20)), col("CAPTURA", ColumnType::varchar(40)),
              col("C_IMPUESTO", ColumnType::varchar(10))},
             {}}));
        for (const auto &[c, dsc] :
             {std::pair{"001", "ISR"}, std::pair{"002", "IVA"}, std::pair{"003", "IEPS"}})
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CAT_IMPUESTO VALUES (?, ?)"),
                                  {QString::fromLatin1(c), QString::fromLatin1(dsc)}));
    }
    // The defaults describe a row that totales() will find: folio 7, capture C1 and the same
    // operator, though written "ADMIN" here and "admin" there, so the match must ignore case.
    // Leaving out clave stores a NULL code, and the row can then be matched only by its tax name.
    void staged(const char *tipo, const char *impuesto, const char *tasa, const char *importe, int folio = 7,
                const char *quien = "ADMIN", const char *captura = "C1", const char *clave = nullptr)
    {
        ASSERT_TRUE(db().exec(
            QStringLiteral("INSERT INTO TEMP_IMPUESTOS VALUES (?, ?, 'Tasa', ?, ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(tipo), QString::fromLatin1(impuesto), QString::fromLatin1(tasa),
             QString::fromLatin1(importe), folio, QString::fromLatin1(quien), QString::fromLatin1(captura),
             clave ? QVariant(QString::fromLatin1(clave)) : QVariant()}));
    }
    capture::TotalesImpuestosCaptura totales(const char *subtotal = "100", const char *descuento = "0",
                                             const char *moneda = "MXN - Peso Mexicano")
    {
        auto t = capture::TotalesImpuestos(db(), 7, QStringLiteral("admin"), QStringLiteral("C1"),
                                           dec(subtotal), dec(descuento), kMascara,
                                           QString::fromLatin1(moneda), QStringLiteral("ANTES"));
        // A function that returns a value cannot use ASSERT, so a failure is recorded here and an
        // empty result handed back, which avoids dereferencing an error.
        EXPECT_TRUE(t.ok()) << (t.ok() ? "" : qPrintable(t.error().text()));
        return t.ok() ? *t : capture::TotalesImpuestosCaptura{};
    }
};

TEST_P(TotalesImpuestosTest, eachGroupIsRoundedOnce)
{
    staged("Traslado", "IVA", "0.160000", "0.004");
    staged("Traslado", "IVA", "0.160000", "0.004");
    // Rounding row by row would turn each 0.004 into 0.00 and lose the cent; summed first, 0.008
    // becomes 0.01.
    auto t = totales();
    EXPECT_EQ(t.trasladados, dec("0.01")) << "0.008 as one group";
    EXPECT_EQ(t.total, dec("100.01"));

    staged("Traslado", "IVA", "0.080000", "0.004");
    staged("Traslado", "IEPS", "0.080000", "0.003");
    // The new rows share the 8% rate but not the tax. Grouped by rate alone they would make 0.007,
    // round to 0.01 and raise the result to 0.02, so both tax and rate must separate the groups.
    t = totales();
    EXPECT_EQ(t.trasladados, dec("0.01")) << "two more groups, each rounding to 0.00";
}

TEST_P(TotalesImpuestosTest, withholdingsTheOperatorsRowsAndTheCatalogMatch)
{
    staged("Retencion", "ISR", "0.100000", "10.004");
    staged("Retencion", "ISR", "0.100000", "0.004");
    staged("Retencion", "IVA", "0.106667", "10.6667");
    staged("Traslado", "IVA", "0.160000", "16");
    staged("Traslado", "IVA", "0.160000", "999", 8);                         // another capture
    staged("Traslado", "IVA", "0.160000", "999", 7, "OTRO");                 // another operator
    staged("Traslado", "IVA", "0.160000", "999", 7, "ADMIN", "C2");          // another capture of the login
    staged("Traslado", "002", "0.160000", "999");                            // no catalog tax: left out
    staged("Traslado", "iva 16%", "0.160000", "1", 7, "ADMIN", "C1", "002"); // by its staged code
    staged("Retencion", "xx", "0.100000", "0.5", 7, "ADMIN", "C1", "001");
    // The 999 amounts make any row wrongly let in obvious. The "xx" row counts as ISR through its
    // code 001: 10.004 + 0.004 + 0.5 = 10.508. The total is 100 - 10 + 17 - 21.18 = 85.82.
    const auto t = totales("100", "10");
    EXPECT_EQ(t.retenidos, dec("21.18")) << "ISR 10.508 rounds to 10.51, IVA 10.6667 to 10.67";
    EXPECT_EQ(t.trasladados, dec("17")) << "16 + 1 typed by code";
    EXPECT_EQ(t.total, dec("85.82"));
    EXPECT_NE(t.letra, u"ANTES");
}

TEST_P(TotalesImpuestosTest, nothingStaged)
{
    // With no rows the tax sums must come back as zero, not as an error, leaving 50 - 5. The
    // currency has no words, so the earlier text survives.
    const auto t = totales("50", "5", "GBP - Libra");
    EXPECT_EQ(t.trasladados, dec("0"));
    EXPECT_EQ(t.retenidos, dec("0"));
    EXPECT_EQ(t.total, dec("45"));
    EXPECT_EQ(t.letra, u"ANTES");
}

TELORINA_DB_TEST_SUITE(TotalesImpuestosTest);

} // namespace

/*
 * Checks the amounts a capture screen shows: totals added up from its lines, totals built from
 * staged tax rows, and the amount in words. CalculaTotalesPartidas and importeLetra are called
 * with plain values. TotalesImpuestos reads the database, so its fixture creates a tax catalog and
 * a staging table, staged adds rows and totales asks for the totals of one folio, login and
 * capture. Expected values are exact decimals, because what gets rounded, and when, is the main
 * thing being tested.
 */
#include "shell/TotalesCaptura.h"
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

// For literals that are known to parse: the result is taken without a check.
Decimal d(const char *t)
{
    return *Decimal::parse(QString::fromLatin1(t));
}

const QString kMascara = QStringLiteral("$##,###,###,##0.00");

TEST(CalculaTotalesPartidas, sumsTheGridIntoTheTotalsBoxes)
{
    const struct {
        const char *why;
        // A line is given as its tax, its discount and its amount, in that order.
        QList<shell::PartidaTotales> partidas;
        bool porPartida;
        const char *iva;
        const char *subtotal, *impuesto, *descuento, *total;
    } casos[] = {
        {"no lines", {}, false, "16", "0", "0", "0", "0"},
        {"VAT rate over the whole, subtotal rounded, tax not",
         {{d("0"), d("0"), d("100.005")}, {d("0"), d("10"), d("50")}},
         false,
         "16",
         "150.01",
         "22.4008",
         "10",
         "162.4108"},
        {"each line's tax",
         {{d("1.5"), d("0"), d("10")}, {d("2.25"), d("1"), d("20")}},
         true,
         "16",
         "30",
         "3.75",
         "1",
         "32.75"},
    };
    for (const auto &c : casos) {
        shell::EntradaTotalesPartidas e;
        e.partidas = c.partidas;
        e.impuestoPorPartida = c.porPartida;
        e.porcentajeIva = d(c.iva);
        e.formatoMoneda = kMascara;
        e.moneda = QStringLiteral("MXN - Peso Mexicano");
        const auto t = shell::CalculaTotalesPartidas(e);
        EXPECT_EQ(t.subtotal, d(c.subtotal)) << c.why;
        EXPECT_EQ(t.impuesto, d(c.impuesto)) << c.why;
        EXPECT_EQ(t.descuento, d(c.descuento)) << c.why;
        EXPECT_EQ(t.total, d(c.total)) << c.why;
    }
}

TEST(CalculaTotalesPartidas, withholdingsAndIepsEnterTheProvisionalTotal)
{
    shell::EntradaTotalesPartidas e;
    e.partidas = {{d("0"), d("0"), d("1000")}};
    e.porcentajeIva = d("16");
    e.retencionIsr = d("100");
    e.retencionIva = d("106.67");
    e.otrasRetenciones = d("5");
    e.ieps = d("8");
    e.formatoMoneda = kMascara;
    // 1000 plus 160 of VAT plus 8 of IEPS, less withholdings of 100, 106.67 and 5.
    EXPECT_EQ(shell::CalculaTotalesPartidas(e).total, d("956.33"));
}

// ANTES stands for the words already on screen. A currency outside the three leaves them as they
// were, while an amount over the limit clears them. The currency is recognised by its code in
// either letter case, with or without the description after it.
TEST(ImporteLetra, wordsOnlyForTheThreeCurrenciesAndUpToTheLimit)
{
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
            shell::importeLetra(d(c.total), QString::fromLatin1(c.moneda), QStringLiteral("ANTES"));
        // Tested first because the row over the limit also has cambia false and would otherwise be
        // expected to keep ANTES.
        if (c.vacia)
            EXPECT_TRUE(letra.isEmpty()) << c.total;
        else if (c.cambia)
            EXPECT_NE(letra, u"ANTES") << c.total << " " << c.moneda;
        else
            EXPECT_EQ(letra, u"ANTES") << c.moneda;
    }
    // The code is turned into the currency name before the words are made: usd gives the DOLARES
    // text.
    EXPECT_EQ(shell::importeLetra(d("10"), QStringLiteral("usd"), {}),
              shell::NumeroALetras(d("10"), QStringLiteral("DOLARES")));
}

// Each test starts from a catalog of three taxes and an empty staging table.
class TotalesImpuestosTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(db().createTable(
            {QStringLiteral("CAT_IMPUESTO"),
             {col("C_IMPUESTO", ColumnType::varchar(10)), col("DESCRIPCION", ColumnType::varchar(50))},
             {}}));
        // staged inserts without naming columns, so the order here must match the order of its
        // values.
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
    // The defaults are the folio, login and capture that totales asks for, so a row counts unless
    // a test changes one of them. Without clave the code is NULL and the tax can be matched only
    // by its description.
    void staged(const char *tipo, const char *impuesto, const char *tasa, const char *importe, int folio = 7,
                const char *quien = "ADMIN", const char *captura = "C1", const char *clave = nullptr)
    {
        ASSERT_TRUE(db().exec(
            QStringLiteral("INSERT INTO TEMP_IMPUESTOS VALUES (?, ?, 'Tasa', ?, ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(tipo), QString::fromLatin1(impuesto), QString::fromLatin1(tasa),
             QString::fromLatin1(importe), folio, QString::fromLatin1(quien), QString::fromLatin1(captura),
             clave ? QVariant(QString::fromLatin1(clave)) : QVariant()}));
    }
    shell::TotalesImpuestosCaptura totales(const char *subtotal = "100", const char *descuento = "0",
                                           const char *moneda = "MXN - Peso Mexicano")
    {
        // The login is asked for in small letters while the rows hold ADMIN, so the match must
        // ignore case.
        auto t = shell::TotalesImpuestos(db(), 7, QStringLiteral("admin"), QStringLiteral("C1"), d(subtotal),
                                         d(descuento), kMascara, QString::fromLatin1(moneda),
                                         QStringLiteral("ANTES"));
        EXPECT_TRUE(t.ok()) << (t.ok() ? "" : qPrintable(t.error().text()));
        // After a failure the caller gets empty totals and goes on, since ASSERT cannot be used in
        // a function that returns a value.
        return t.ok() ? *t : shell::TotalesImpuestosCaptura{};
    }
};

TEST_P(TotalesImpuestosTest, eachGroupIsRoundedOnce)
{
    // Rounded row by row, these two would give 0.00 and the cent would be lost.
    staged("Traslado", "IVA", "0.160000", "0.004");
    staged("Traslado", "IVA", "0.160000", "0.004");
    auto t = totales();
    EXPECT_EQ(t.trasladados, d("0.01")) << "0.008 as one group";
    EXPECT_EQ(t.total, d("100.01"));

    // The groups are now 0.008, 0.004 and 0.003, which round to 0.01, 0.00 and 0.00. Rounding
    // their sum of 0.015 at once would give 0.02, and so would grouping by rate alone, with 0.008
    // and 0.007.
    staged("Traslado", "IVA", "0.080000", "0.004");
    staged("Traslado", "IEPS", "0.080000", "0.003");
    t = totales();
    EXPECT_EQ(t.trasladados, d("0.01")) << "two more groups, each rounding to 0.00";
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
    // Its name matches nothing, but code 001 puts it with the ISR rows of the same rate: 10.004 +
    // 0.004 + 0.5 = 10.508.
    staged("Retencion", "xx", "0.100000", "0.5", 7, "ADMIN", "C1", "001");
    const auto t = totales("100", "10");
    EXPECT_EQ(t.retenidos, d("21.18")) << "ISR 10.508 rounds to 10.51, IVA 10.6667 to 10.67";
    EXPECT_EQ(t.trasladados, d("17")) << "16 + 1 typed by code";
    // 100 less the discount of 10, plus 17 transferred, less 21.18 withheld.
    EXPECT_EQ(t.total, d("85.82"));
    EXPECT_NE(t.letra, u"ANTES");
}

// With no rows both taxes must come back as zero and not as a failure, leaving 50 - 5 = 45. GBP
// has no words, so the earlier text stays.
TEST_P(TotalesImpuestosTest, nothingStaged)
{
    const auto t = totales("50", "5", "GBP - Libra");
    EXPECT_EQ(t.trasladados, d("0"));
    EXPECT_EQ(t.retenidos, d("0"));
    EXPECT_EQ(t.total, d("45"));
    EXPECT_EQ(t.letra, u"ANTES");
}

TELORINA_DB_TEST_SUITE(TotalesImpuestosTest);

} // namespace

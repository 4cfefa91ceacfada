/*
 * Checks the arithmetic and the rules behind one receipt line without a window or a database. Line
 * amounts, taxes, the customs number, the discount note and the field checks are functions called
 * with literal values and compared with exact decimals or texts. The tax rows and the editor
 * around them hold state, so their tests run a sequence of calls in which each step depends on the
 * one before. Amounts are written as text and turned into decimals by d(), so that no binary
 * floating point enters a comparison.
 */
#include "capture/Partida.h"
#include "capture/EditorPartida.h"
#include "masterdata/ArticuloImpuestos.h"
#include "support/Literales.h"

#include <gtest/gtest.h>

using capture::CapturaPartida;
using capture::ImpuestoPartida;
using platform::Decimal;

namespace {

using testsupport::d;

ImpuestoPartida impuesto(const char *tipo, const char *nombre, const char *tasa)
{
    ImpuestoPartida i;
    i.tipo = QString::fromLatin1(tipo);
    i.impuesto = QString::fromLatin1(nombre);
    i.factor = QStringLiteral("Tasa");
    i.tasa = d(tasa);
    return i;
}

// The VAT amount is taken on the amount before the discount, while the tax rows work on the base
// after it. In the first case 2 x 100 = 200 gives a VAT of 32, but the discount of 20 leaves a
// base of 180, so the transfer is 28.8 and the retention 18.
TEST(CalcularValores, amountsAndTaxesOfALine)
{
    struct Caso {
        // What is typed, as the two percents expect it: 16 means 16 %, unlike the fractions of the
        // tax rows.
        const char *cantidad, *precio, *iva, *pctDscto, *descuentoTecleado;
        // What must come out. The discount is both input and output: a percent above zero replaces
        // the typed amount (10 % turns 0 into 20), while 0 % keeps it (15 stays 15).
        const char *impuesto, *descuento, *importe, *base, *traslado, *retencion;
        const char *por;
    };
    // Each product is rounded to six decimals before the next step uses it. With 3 x 33.333333 =
    // 99.999999, the VAT is 15.99999984, which rounds to 16, and the base is 99.999999 - 12.5 =
    // 87.499999, whose 16 % is 13.99999984 and rounds to 14.
    const Caso casos[] = {
        {"2", "100", "16", "10", "0", "32", "20", "200", "180", "28.8", "18", "the worked example"},
        {"2", "100", "16", "0", "15", "32", "15", "200", "185", "29.6", "18.5",
         "a typed discount stays at 0 %"},
        {"1", "1000", "16", "0", "0", "160", "0", "1000", "1000", "160", "100", "no discount"},
        {"1.5", "0.333333", "16", "0", "0", "0.08", "0", "0.5", "0.5", "0.08", "0.05",
         "1.5 x 0.333333 = 0.4999995 rounds half away to 0.500000"},
        {"0.000001", "999999999.999999", "0", "0", "0", "0", "0", "1000", "1000", "160", "100",
         "six-decimal quantity and price: 999.999999999999 rounds to 1000"},
        {"3", "33.333333", "16", "12.5", "0", "16", "12.5", "99.999999", "87.499999", "14", "8.75",
         "discount 99.999999 x 12.5 / 100 = 12.499999875 rounds to 12.5"},
        {"1", "100", "15.6", "0", "0", "16", "0", "100", "100", "16", "10",
         "the VAT percent box shows whole numbers"},
    };
    for (const auto &c : casos) {
        CapturaPartida p;
        p.cantidad = d(c.cantidad);
        p.precio = d(c.precio);
        p.porcentajeIva = d(c.iva);
        p.porcentajeDscto = d(c.pctDscto);
        p.descuento = d(c.descuentoTecleado);
        // These rows stay the same in every case, so the transfer and the retention depend only on
        // the base; the 15.6 typed as VAT percent in the last case does not reach them.
        QList<ImpuestoPartida> filas = {impuesto("Traslado", "IVA", "0.16"),
                                        impuesto("Retencion", "ISR", "0.10")};
        // Fills the line and the rows in place, so both must be fresh for each case: a discount
        // left from the case before would count as a typed one.
        CalcularValores(p, filas);
        EXPECT_EQ(p.impuesto, d(c.impuesto)) << c.por;
        EXPECT_EQ(p.descuento, d(c.descuento)) << c.por;
        EXPECT_EQ(p.importe, d(c.importe)) << c.por;
        EXPECT_EQ(p.base, d(c.base)) << c.por;
        EXPECT_EQ(filas.at(0).base, p.base) << c.por;
        EXPECT_EQ(filas.at(0).importe, d(c.traslado)) << c.por;
        EXPECT_EQ(filas.at(1).importe, d(c.retencion)) << c.por;
    }
}

// The text of the rate decides the path: a number multiplies the base, "Rango" uses the value of
// the range box, and an empty or unreadable text gives 0 instead of an error.
TEST(CalcularImpuesto, fixedRatesRangesAndExempt)
{
    const Decimal maximo = d("0.35");
    struct Caso {
        const char *tasa;
        const char *rango; // value typed in the range box, before the range rule
        const char *importe;
        const char *por;
    };
    const Caso casos[] = {
        {"0.160000", "0", "28.8", "a fixed rate on base 180"},
        {"Rango", "0", "0", "a range at its lower end"},
        {"Rango", "0.35", "63", "a range at its upper end"},
        {"Rango", "0.36", "63", "above the range: the maximum"},
        {"Rango", "-0.001", "0", "below the range: 0"},
        {"Rango", "0.001", "0.18", "one spinner step"},
        {"", "0", "0", "an exempt row has no rate"},
        {"abc", "0", "0", "a rate that is no number"},
    };
    for (const auto &c : casos) {
        // The typed value is brought within 0 and the maximum before the tax is worked out: 0.36
        // becomes 0.35, and 180 x 0.35 = 63. The fixed-rate case passes 0 here and still gives
        // 28.8, since its own rate is the one used.
        const Decimal rango = masterdata::ajustaRango(d(c.rango), maximo);
        EXPECT_EQ(capture::CalcularImpuesto(QString::fromLatin1(c.tasa), rango, d("180")), d(c.importe))
            << c.por;
    }
}

// A numeric patente is filled with zeros to four digits and the final number to seven. The parts
// are joined by two spaces after the last two digits of the date's year.
TEST(Aduana, patenteAndConcatenatedNumber)
{
    EXPECT_EQ(capture::formatoPatente(QStringLiteral("123")), u"0123");
    EXPECT_EQ(capture::formatoPatente(QStringLiteral("3429")), u"3429");
    EXPECT_EQ(capture::formatoPatente(QStringLiteral("A12")), u"A12") << "text other than a number as typed";
    const QDate fecha(2026, 3, 4);
    EXPECT_EQ(capture::pedimentoConcatenado(fecha, QStringLiteral("47"), QStringLiteral("123"),
                                            QStringLiteral("1234")),
              u"26  47  0123  0001234");
    // Parts that already have their full length are not padded again, and the blank after "47" is
    // trimmed; otherwise three spaces would separate it from the patente.
    EXPECT_EQ(capture::pedimentoConcatenado(fecha, QStringLiteral("47 "), QStringLiteral("3429"),
                                            QStringLiteral("6001234")),
              u"26  47  3429  6001234");
}

// The amount decides whether there is a note, not the percent: 10 % with an amount of 0 gives an
// empty text. Amounts show at least two decimals (150.00) but keep further ones (1.2345).
TEST(NotaDescuento, onlyForADiscountedLine)
{
    EXPECT_EQ(capture::notaDescuento(d("10"), d("150")), QStringLiteral("\r - 10 % Desc $150.00"));
    EXPECT_EQ(capture::notaDescuento(d("12.5"), d("1.2345")), QStringLiteral("\r - 12.5 % Desc $1.2345"));
    EXPECT_TRUE(capture::notaDescuento(d("10"), d("0")).isEmpty());
}

TEST(RevisaCamposPartida, theChecksInTheirOrder)
{
    // A line that passes every check, so that a case's single change is the only cause of its
    // notice. The blanks around the product key are deliberate: they show that the check trims the
    // field.
    const auto valida = [] {
        CapturaPartida p;
        p.unidad = QStringLiteral("PZA");
        p.descripcion = QStringLiteral("RENTA");
        p.cantidad = d("1");
        p.precio = d("1");
        p.claveProdServ = QStringLiteral(" 80131500 ");
        p.claveUnidad = QStringLiteral("E48");
        p.objetoImp = QStringLiteral("02");
        return p;
    };
    struct Caso {
        // A plain function pointer, so the lambdas of the table cannot capture anything; a change
        // works only on the line it is given.
        void (*cambia)(CapturaPartida &);
        const char *control; // "" when every check passes
        const char *texto;
    };
    // The limits are tried on both sides: 50 and 51 characters for the article, 20 and 21 for the
    // unit, 1000 and 1001 for the description. Blanks alone count as empty in the description and
    // the product key, but not in the unit.
    const Caso casos[] = {
        {[](CapturaPartida &) {}, "", ""},
        {[](CapturaPartida &p) { p.unidad.clear(); }, "cmbUnidad", "El campo Unidad es requerido"},
        {[](CapturaPartida &p) { p.unidad = QStringLiteral("  "); }, "", ""},
        {[](CapturaPartida &p) { p.descripcion = QStringLiteral("   "); }, "txtDescripcion",
         "El campo Descripcion es requerido"},
        {[](CapturaPartida &p) { p.descripcion = QString(1000, u'A'); }, "", ""},
        // 1000 characters as the schema counts them, one an emoji (two UTF-16 units).
        {[](CapturaPartida &p) { p.descripcion = QString(999, u'A') + QString::fromUtf8("\U0001F3E0"); }, "",
         ""},
        {[](CapturaPartida &p) { p.descripcion = QString(1000, u'A') + QString::fromUtf8("\U0001F3E0"); },
         "txtDescripcion", "Descripcion muy grande, Reduzca el tamaño hasta 1000 letras, a capturado: 1001"},
        {[](CapturaPartida &p) { p.descripcion = QString(1001, u'A'); }, "txtDescripcion",
         "Descripcion muy grande, Reduzca el tamaño hasta 1000 letras, a capturado: 1001"},
        {[](CapturaPartida &p) { p.descripcion = QStringLiteral("RENTA | MAYO"); }, "txtDescripcion",
         "El campo Descripcion no puede llevar el carácter \"|\""},
        {[](CapturaPartida &p) { p.descripcion = QStringLiteral("RENTA\vMAYO"); }, "txtDescripcion",
         "El campo Descripcion lleva un carácter de control (código 11) que el comprobante no admite"},
        {[](CapturaPartida &p) { p.descripcion = QStringLiteral("RENTA\nMAYO"); }, "txtDescripcion",
         "El campo Descripcion lleva un carácter de control (código 10) que el comprobante no admite"},
        {[](CapturaPartida &p) { p.articulo = QStringLiteral("LOC") + QChar(0) + QStringLiteral("1"); },
         "txtArticulo",
         "El campo Articulo lleva un carácter de control (código 0) que el comprobante no admite"},
        {[](CapturaPartida &p) { p.articulo = QString(50, u'L'); }, "", ""},
        {[](CapturaPartida &p) { p.articulo = QString(51, u'L'); }, "txtArticulo",
         "El campo Articulo admite hasta 50 caracteres y tiene 51"},
        {[](CapturaPartida &p) { p.unidad = QString(20, u'U'); }, "", ""},
        {[](CapturaPartida &p) { p.unidad = QString(21, u'U'); }, "cmbUnidad",
         "El campo Unidad admite hasta 20 caracteres y tiene 21"},
        {[](CapturaPartida &p) { p.cuentaPredial = QStringLiteral("037214050007"); }, "", ""},
        {[](CapturaPartida &p) { p.cuentaPredial = QStringLiteral("037-214-05-000-7"); }, "txtCuentaPredial",
         "El número de cuenta predial \"037-214-05-000-7\" solo puede llevar letras y números (hasta 150), "
         "sin guiones, espacios ni otros signos"},
        {[](CapturaPartida &p) { p.cantidad = Decimal(0); }, "tdbCantidad",
         "La Cantidad debe ser mayor a cero."},
        {[](CapturaPartida &p) { p.precio = Decimal(0); }, "tdbPrecio", "El Precio debe ser mayor a cero."},
        {[](CapturaPartida &p) { p.claveProdServ = QStringLiteral(" "); }, "txtClaveProdServ",
         "El campo ClaveProdServ es requerido"},
        {[](CapturaPartida &p) { p.claveUnidad.clear(); }, "txtClaveUnidad",
         "El campo ClaveUnidad es requerido"},
    };
    for (const auto &c : casos) {
        CapturaPartida p = valida();
        c.cambia(p);
        const auto aviso = revisaCamposPartida(p);
        // No control named means that no notice is expected; the loop must go on to the next case
        // here, since the checks below read the notice.
        if (!*c.control) {
            EXPECT_FALSE(aviso) << (aviso ? aviso->texto.toStdString() : "");
            EXPECT_EQ(p.claveProdServ, u"80131500") << "trimmed in place";
            continue;
        }
        ASSERT_TRUE(aviso) << c.texto;
        EXPECT_EQ(aviso->control, QString::fromLatin1(c.control));
        // The notices carry accents, so they are read as UTF-8; the control names are plain ASCII
        // and Latin-1 is enough for them.
        EXPECT_EQ(aviso->texto, QString::fromUtf8(c.texto));
    }

    CapturaPartida p = valida();
    const QString texto = QStringLiteral("02 - Sí objeto de impuesto.");
    // The last argument is the number of tax rows. Key 02 with none gives a notice that quotes the
    // text shown in the box; one row is enough to satisfy it, and key 01 needs none.
    const auto sinImpuestos = revisaObjetoImp(p, texto, 0);
    ASSERT_TRUE(sinImpuestos);
    EXPECT_TRUE(sinImpuestos->texto.contains(u"\"02 - Sí objeto de impuesto.\""));
    EXPECT_FALSE(revisaObjetoImp(p, texto, 1));
    p.objetoImp = QStringLiteral("01");
    EXPECT_FALSE(revisaObjetoImp(p, QStringLiteral("01 - No objeto de impuesto."), 0));
}

// Rows that were already staged carry a partida, and deleting one must leave that key in a list of
// deletions; rows added since have no key and vanish without trace.
TEST(FilasPartida, addChangeAndDeleteKeepTheStagedKeys)
{
    capture::FilasPartida<ImpuestoPartida> f;
    ImpuestoPartida staged = impuesto("Traslado", "IVA", "0.16");
    staged.partida = 4;
    f.carga({staged, impuesto("Retencion", "ISR", "0.10")});

    // Switches to change mode for row 0, so the next agrega replaces that row instead of appending
    // one, and then returns the mode to 0.
    ASSERT_TRUE(f.modifica(0));
    f.agrega(impuesto("Traslado", "IVA", "0.08"));
    EXPECT_EQ(f.cuenta(), 2) << "a change rewrites its row";
    EXPECT_EQ(f.filas().at(0).partida, 4) << "and keeps the staged PARTIDA";
    EXPECT_EQ(f.filas().at(0).tasa, d("0.08"));
    EXPECT_EQ(f.modo(), 0);

    f.agrega(impuesto("Traslado", "IEPS", "0.08"));
    EXPECT_EQ(f.cuenta(), 3) << "back in add mode";
    EXPECT_FALSE(f.filas().at(2).partida);

    // The result says whether the list is now empty, not whether a row was removed: two rows
    // remain here, so it is false. The row replaced above still leaves its key 4.
    EXPECT_FALSE(f.elimina(0));
    EXPECT_EQ(f.eliminadas(), QList<int>{4});
    // This is the ISR row, which had no key, so the deletions stay at 4 alone, as the last check
    // confirms.
    EXPECT_FALSE(f.elimina(0));
    EXPECT_TRUE(f.elimina(0)) << "the last row: No existen Impuestos";
    EXPECT_EQ(f.cuenta(), 0);
    EXPECT_TRUE(f.elimina(0)) << "nothing left: the message again, nothing breaks";
    EXPECT_FALSE(f.modifica(0));
    EXPECT_EQ(f.eliminadas(), QList<int>{4});
}

// The deletion made through impuestos() must appear in what edicion returns, together with the
// control number given on opening. Opening for a new line clears the recorded deletions, so keys
// of the line edited before cannot leak into it.
TEST(EditorPartida, keepsItsOwnMode)
{
    capture::EditorPartida e;
    ImpuestoPartida staged = impuesto("Traslado", "IVA", "0.16");
    staged.partida = 1;
    e.abreCambio(7, {staged}, {});
    e.impuestos().elimina(0);
    CapturaPartida linea;
    const capture::EdicionPartida cambio = e.edicion(linea);
    EXPECT_EQ(cambio.modo, capture::ModoEditor::Modificar);
    EXPECT_EQ(cambio.control, 7);
    EXPECT_EQ(cambio.impuestosEliminados, QList<int>{1});

    e.abreNueva();
    const capture::EdicionPartida nueva = e.edicion(linea);
    EXPECT_EQ(nueva.modo, capture::ModoEditor::Agregar);
    EXPECT_TRUE(nueva.impuestosEliminados.isEmpty()) << "a new opening forgets the deletions";
}

} // namespace

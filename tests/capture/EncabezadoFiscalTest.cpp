// The rules that tie the capture form's header fields together, as tables of cases.

#include "capture/EncabezadoFiscal.h"
#include "capture/Receptor.h"

#include <gtest/gtest.h>

using capture::addendasCaptura;
using capture::avisoExportacion;
using capture::complementosCaptura;
using capture::reglaTipoComprobante;

namespace {

// Turns the UTF-8 literals, accents included, into QString. With the parenthesis it is a function
// call, not the u8 literal prefix.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(EncabezadoFiscal, currencyMaskFollowsItsDecimals)
{
    // With no decimals the mask has no point at all; otherwise it ends in a point and as many
    // zeros as decimals.
    const struct {
        int decimales;
        const char *mascara;
    } casos[] = {
        {0, "$##,###,###,##0"},
        {2, "$##,###,###,##0.00"},
        {3, "$##,###,###,##0.000"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(capture::FormatoMonedaDecimales(c.decimales), u8(c.mascara)) << c.decimales;
}

TEST(EncabezadoFiscal, theRuleBetweenFieldsGivesTheFollowingValue)
{
    // The calls are made while the table is built, because its rows exercise two different
    // functions. The code before the dash is what must remain, with no trailing space, whether it
    // has three characters or four.
    const struct {
        QString obtenido;
        const char *esperado;
        const char *porque;
    } casos[] = {
        {capture::claveRegimenElegido(u8("601 - General de Ley Personas Morales")), "601", "regime code"},
        {capture::claveUsoElegido(u8("G03 - Gastos en general")), "G03", "three-letter use, trimmed"},
        {capture::claveUsoElegido(u8("CN01 - Nómina")), "CN01", "four-letter use"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.obtenido, u8(c.esperado)) << c.porque;
}

// A payment method changes only the payment form that contradicts it.
TEST(EncabezadoFiscal, aPaymentMethodChangesOnlyThePaymentFormThatContradictsIt)
{
    // An empty queda means that the payment form is cleared, which is not the same as leaving it
    // alone; hence the separate mark for the latter.
    const struct {
        const char *metodo;
        const char *forma;
        const char *queda; // "=" the payment form stays
        const char *porque;
    } casos[] = {
        {"PUE", "03", "=", "one payment by transfer: kept"},
        {"pue", "", "=", "nothing to contradict"},
        {"PUE", "99", "", "one payment is never 'to be defined'"},
        {"PPD", "03", "99", "deferred: to be defined"},
        {"PPD", "", "99", "deferred, none chosen"},
        {"ppd", "99", "=", "already 99"},
        {"PP", "03", "=", "a method partly typed does nothing"},
        {"", "99", "=", "no method"},
    };
    for (const auto &c : casos) {
        const auto r = capture::FormaPagoPorMetodo(u8(c.metodo), u8(c.forma));
        // No value means no change. In the other branch the text "(stays)" stands in for a missing
        // value, so that it cannot pass for the empty string expected by PUE with 99.
        if (QByteArray(c.queda) == "=")
            EXPECT_FALSE(r.has_value()) << c.porque;
        else
            EXPECT_EQ(r.value_or(u8("(stays)")), u8(c.queda)) << c.porque;
    }
}

TEST(EncabezadoFiscal, onlyThePesoAndNoCurrencyHaveAFixedRate)
{
    // The codes are compared exactly: lower-case mxn and an empty code do not get the fixed rate.
    const struct {
        const char *clave;
        bool unitario;
    } casos[] = {{"MXN", true}, {"XXX", true}, {"USD", false}, {"", false}, {"mxn", false}};
    for (const auto &c : casos)
        EXPECT_EQ(capture::TipoCambioUnitario(u8(c.clave)), c.unitario) << c.clave;
}

TEST(EncabezadoFiscal, periodicityChoosesMonthsAndRegime)
{
    // Of these entries only the bimonthly one fixes the months and the regime, 621, the code of
    // the Incorporación Fiscal regime. The monthly one and an empty field leave both blank and set
    // datosSucursal instead.
    const struct {
        const char *periodicidad;
        const char *meses;
        const char *regimen;
        bool sucursal;
    } casos[] = {
        {"05 - Bimestral", "05", "621", false},
        {"04 - Mensual", "", "", true},
        {"", "", "", true},
    };
    for (const auto &c : casos) {
        const auto r = capture::reglaPeriodicidad(u8(c.periodicidad));
        EXPECT_EQ(r.meses, u8(c.meses)) << c.periodicidad;
        EXPECT_EQ(r.regimen, u8(c.regimen)) << c.periodicidad;
        EXPECT_EQ(r.datosSucursal, c.sucursal) << c.periodicidad;
    }
}

// A global invoice is issued after its period: the period's year and whether it has ended, by the
// document's date.
TEST(EncabezadoFiscal, theGlobalPeriodsYearAndEnd)
{
    // Months 01 to 12 are calendar months and 13 to 18 are pairs, 13 being January-February and 18
    // November-December. In these cases the year is the latest one in which the period has begun
    // by the document's date: on 9 March 2027, March gives 2027 but April gives 2026. A monthly or
    // bimonthly period ends with its last month, while daily periodicity 01 already counts as
    // ended inside the current month.
    const struct {
        const char *periodicidad;
        const char *meses;
        QDate fecha;
        int anio; // derived; 0 for months no period has
        bool terminado;
    } casos[] = {
        {"04", "12", QDate(2027, 1, 2), 2026, true},    // December's receipt on 2 January
        {"04", "11", QDate(2026, 12, 16), 2026, true},  // last month
        {"04", "12", QDate(2026, 12, 16), 2026, false}, // this month, not over
        {"05", "18", QDate(2027, 2, 1), 2026, true},    // November-December, after it
        {"05", "13", QDate(2027, 2, 28), 2027, false},  // January-February, still in it
        {"05", "13", QDate(2027, 3, 1), 2027, true},
        {"01", "03", QDate(2027, 3, 9), 2027, true}, // a day of this month
        {"02", "04", QDate(2027, 3, 9), 2026, true}, // April comes after March: last year's
        {"04", "19", QDate(2027, 3, 9), 0, false},
        {"04", "", QDate(2027, 3, 9), 0, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.periodicidad) + " " + c.meses + " " + c.fecha.toString().toStdString());
        EXPECT_EQ(capture::anioPeriodoGlobal(u8(c.meses), c.fecha), c.anio);
        // Takes the expected year from the table, not the one just derived, so a failure in one
        // function does not spill over into the other. Year 0 goes with a period that has not
        // ended.
        EXPECT_EQ(capture::periodoTerminado(u8(c.periodicidad), u8(c.meses), c.anio, c.fecha), c.terminado);
    }
}

TEST(EncabezadoFiscal, exportOfGoodsRemindsOfTheForeignTradeComplement)
{
    const auto aviso = avisoExportacion(u8("02 - Definitiva con clave A1"), QString());
    ASSERT_TRUE(aviso.has_value());
    // The notice quotes the chosen entry whole, and the comparison includes the space at its end.
    EXPECT_EQ(*aviso, u8("Para este Tipo de Exportación 02 - Definitiva con clave A1, debe de Incluir el "
                         "Complemento de \"Comercio Exterior\" "));
    EXPECT_FALSE(avisoExportacion(u8("02 - Definitiva"), u8("COMERCIO EXTERIOR")).has_value());
    EXPECT_FALSE(avisoExportacion(u8("01 - No aplica"), QString()).has_value());
    EXPECT_TRUE(avisoExportacion(u8("02 - Definitiva"), u8("comercio exterior")).has_value())
        << "the complement is compared exactly";
}

TEST(EncabezadoFiscal, typedVoucherWordsRestrictTheHeader)
{
    using M = capture::ReglaTipoComprobante::Metodo;
    // Only the bare word brings a rule; the catalog's own entry, code and dash included, gives
    // none and leaves the header free.
    EXPECT_FALSE(reglaTipoComprobante(u8("I - Ingreso")).has_value()) << "the list entry triggers nothing";
    EXPECT_FALSE(reglaTipoComprobante(u8("traslado")).has_value()) << "exact comparison";

    // Traslado closes the related documents but keeps the detail in view, while Pago below hides
    // the detail and takes the currency away from the catalog.
    const auto traslado = reglaTipoComprobante(u8("Traslado"));
    ASSERT_TRUE(traslado.has_value());
    EXPECT_EQ(traslado->metodo, M::UnaExhibicion);
    EXPECT_FALSE(traslado->relacionadosActivos);
    EXPECT_EQ(traslado->formaPago, u8("Por definir"));
    EXPECT_TRUE(traslado->detalleVisible);

    const auto pago = reglaTipoComprobante(u8("Pago"));
    ASSERT_TRUE(pago.has_value());
    EXPECT_EQ(pago->metodo, M::Parcialidades);
    EXPECT_EQ(pago->usoCfdi, u8("Por definir"));
    EXPECT_FALSE(pago->detalleVisible);
    EXPECT_FALSE(pago->monedaCatalogo);

    // Ingreso does return a rule, unlike an unknown word, but one that leaves the method to the
    // catalog and gives no payment form.
    const auto ingreso = reglaTipoComprobante(u8("Ingreso"));
    ASSERT_TRUE(ingreso.has_value());
    EXPECT_EQ(ingreso->metodo, M::Catalogo);
    EXPECT_TRUE(ingreso->formaPago.isEmpty());
}

TEST(EncabezadoFiscal, typeAheadFindsTheFirstEntryBeginningWithTheText)
{
    // The first two entries share the prefix AB, so "AB" shows that the earlier one wins. Case is
    // ignored, empty text matches nothing, and ABC1112 fails because it is longer than the entry
    // it starts like.
    const QStringList lista = {u8("ABC111"), u8("ABD222"), u8("XAXX010101000")};
    const struct {
        const char *texto;
        int indice;
    } casos[] = {{"a", 0}, {"AB", 0}, {"abd", 1}, {"X", 2}, {"ZZ", -1}, {"", -1}, {"ABC1112", -1}};
    for (const auto &c : casos)
        EXPECT_EQ(capture::autocompleta(lista, u8(c.texto)), c.indice) << c.texto;
}

TEST(EncabezadoFiscal, modulesOpenTheirFormsByExactListText)
{
    // formaModulo() is called without its namespace and has no using declaration: it is found
    // through the type of its first argument.
    EXPECT_EQ(formaModulo(complementosCaptura(), u8("IMPLOCALES")), u8("frmImpLocales"));
    EXPECT_EQ(formaModulo(complementosCaptura(), u8("SER. PAR. CONSTRUCCION")), u8("frmServParConstruccion"));
    EXPECT_EQ(formaModulo(complementosCaptura(), u8("COMERCIO EXTERIOR")), u8("frmComercioExterior"));
    EXPECT_EQ(formaModulo(addendasCaptura(), u8("LIVERPOOL")), u8("frmAddendaLiverpool"));
    EXPECT_EQ(formaModulo(addendasCaptura(), u8("GAMESA")), u8("frmAddendaGamesa"));
    EXPECT_TRUE(formaModulo(addendasCaptura(), u8("femsa")).isEmpty()) << "typed text opens nothing";
    // The sizes are fixed on purpose: adding or removing a module in either list means changing
    // these numbers too.
    EXPECT_EQ(addendasCaptura().size(), 11);
    EXPECT_EQ(complementosCaptura().size(), 6);
}

TEST(EncabezadoFiscal, paymentMethodFilterKeepsCapitalsDigitsAndPunctuation)
{
    // Keys are character codes: 0xD1, 0xD3 and 0xDC are Ñ, Ó and Ü, 13 is Enter and 8 is
    // Backspace. A lower-case letter is refused, not turned into a capital.
    const struct {
        int tecla;
        const char *metodo;
        bool pasa;
    } casos[] = {
        {'P', "", true},  {'7', "", true},  {'-', "", true},  {' ', "", true},
        {'p', "", false}, {0xD1, "", true}, {0xD3, "", true}, {0xDC, "", true},
        {'|', "", false}, {'/', "", false}, {13, "", true},   {8, "", true},
    };
    // A result of 0 means that the key is dropped; any other value lets it through.
    for (const auto &c : casos)
        EXPECT_EQ(capture::SoloLetras(c.tecla, u8(c.metodo)) != 0, c.pasa) << c.tecla;
    // Exactly 99 characters, the longest text allowed, so one more letter must be refused while
    // deleting still works.
    const QString largo(99, QLatin1Char('A'));
    EXPECT_EQ(capture::SoloLetras('B', largo), 0) << "no more than 99 characters";
    EXPECT_EQ(capture::SoloLetras(8, largo), 8) << "Backspace still passes";
}

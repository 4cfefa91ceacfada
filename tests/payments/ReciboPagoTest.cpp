// The Pagos 2.0 amounts of captured payments, to the cent: the documents' prorated taxes, each
// payment's own taxes at its documents' equivalences, and the receipt's totals at each payment's
// own exchange rate.

#include "payments/ReciboPago.h"
#include "support/CertificadosPrueba.h"
#include "support/Literales.h"
#include "support/UuidsPrueba.h"

#include <gtest/gtest.h>

#include <functional>

using payments::DocumentoPagado;
using payments::PagoCapturado;
using payments::ReciboPagoCaptura;
using platform::Decimal;

namespace {

using testsupport::d;

using testsupport::t;

// The leading false marks a transferred tax, where retencion passes true. The amount is worked out
// from the base, 160 for 1000, so the two always agree.
payments::ImpuestoDocumento traslado16(const char *base)
{
    return {false, t("002"), t("Tasa"), d(base), d("0.16"), d(base) * d("0.16"), {}};
}

// The amount is passed apart from base and rate because the invoice states it to the cent: 1000 x
// 0.106667 is 106.667, entered as 106.67. That gap lets a test tell which of the two figures the
// model uses.
payments::ImpuestoDocumento retencion(const char *impuesto, const char *base, const char *tasa,
                                      const char *importe)
{
    return {true, t(impuesto), t("Tasa"), d(base), d(tasa), d(importe), {}};
}

// An invoice in pesos with its taxes at full base and its total.
struct Factura {
    const char *moneda;
    QList<payments::ImpuestoDocumento> impuestos;
    // The divisor when taxes are prorated, so it has to agree with them: a base of 1000 plus 160
    // makes 1160. Any other total would shift the prorated bases.
    const char *total;
};

// The amount paid is in the invoice's currency, not the payment's. With an equivalence of 20, a
// `pagado` of 1160 pesos is 1160 / 20 = 58 dollars of the payment.
struct Abono {
    Factura factura;
    const char *pagado;
    const char *equivalencia; // units of the invoice's currency per unit of the payment's
};

// The exchange rate takes the payment's amounts to pesos for the receipt's totals, while the
// equivalence of each abono takes its document into the payment's currency. In the dollar cases
// both are the same number, because the invoices are in pesos.
struct Pago {
    const char *moneda;
    const char *tipoCambio;
    QList<Abono> abonos;
};

// The amounts are in pesos with two decimals, after each payment's exchange rate. trasladosP needs
// one entry per payment, in the order of Caso::pagos, since the test compares both sizes.
struct Esperado {
    const char *monto;
    const char *base16;
    const char *iva16;
    const char *retIva; // nullptr: absent
    const char *retIsr;
    // Per payment: ImpuestosP as "base/importe" of the first transfer, in the payment's currency.
    QStringList trasladosP;
};

struct Caso {
    const char *nombre;
    QList<Pago> pagos;
    Esperado esperado;
};

const Factura kRenta{"MXN", {traslado16("1000")}, "1160"};
const Factura kRentaDoble{"MXN", {traslado16("2000")}, "2320"};
// The total is net of the withheld taxes: 1000 + 160 - 100 - 106.67 = 953.33. These constants are
// built in the order they are written and kCasos copies them, so they must stay above it.
const Factura kConRetenciones{"MXN",
                              {traslado16("1000"), retencion("001", "1000", "0.10", "100"),
                               retencion("002", "1000", "0.106667", "106.67")},
                              "953.33"};

// Paying 1000 of 1160 gives a base of 1000 x 1000 / 1160 = 862.068966, and the tax comes from that
// rounded base: 862.068966 x 0.16 = 137.931035, where prorating the 160 directly would give
// 137.931034. With ten decimals, 1160 / 17.1234567891 is 67.74 dollars to the cent, and 67.74 x
// 17.1234567891 is 1159.94 pesos. The base keeps six decimals, 58.399423, and so still returns to
// 1000.00.
const Caso kCasos[] = {
    {"one payment of one invoice in full",
     {{"MXN", "1", {{kRenta, "1160", "1"}}}},
     {"1160.00", "1000.00", "160.00", nullptr, nullptr, {t("1000.000000/160.000000")}}},
    {"a first partiality of half the invoice",
     {{"MXN", "1", {{kRenta, "580", "1"}}}},
     {"580.00", "500.00", "80.00", nullptr, nullptr, {t("500.000000/80.000000")}}},
    {"a partiality that does not divide evenly",
     {{"MXN", "1", {{kRenta, "1000", "1"}}}},
     {"1000.00", "862.07", "137.93", nullptr, nullptr, {t("862.068966/137.931035")}}},
    {"two partialities of one invoice in two payments",
     {{"MXN", "1", {{kRenta, "580", "1"}}}, {"MXN", "1", {{kRenta, "580", "1"}}}},
     {"1160.00",
      "1000.00",
      "160.00",
      nullptr,
      nullptr,
      {t("500.000000/80.000000"), t("500.000000/80.000000")}}},
    {"one payment covering two invoices",
     {{"MXN", "1", {{kRenta, "1160", "1"}, {kRentaDoble, "2320", "1"}}}},
     {"3480.00", "3000.00", "480.00", nullptr, nullptr, {t("3000.000000/480.000000")}}},
    {"a payment in dollars of an invoice in pesos",
     {{"USD", "20", {{kRenta, "1160", "20"}}}},
     {"1160.00", "1000.00", "160.00", nullptr, nullptr, {t("50.000000/8.000000")}}},
    {"an equivalence with ten decimals",
     {{"USD", "17.1234567891", {{kRenta, "1160", "17.1234567891"}}}},
     // The amount is rounded to the cent in dollars, so the pesos move by six cents.
     {"1159.94", "1000.00", "160.00", nullptr, nullptr, {t("58.399423/9.343908")}}},
    {"IVA 16 % with withheld ISR and IVA",
     {{"MXN", "1", {{kConRetenciones, "953.33", "1"}}}},
     {"953.33", "1000.00", "160.00", "106.67", "100.00", {t("1000.000000/160.000000")}}},
};

// The order matters: balances, then prorated taxes, and the payment's amount last, because
// calculaMontoPago works from the documents already in x. Failures use EXPECT, since ASSERT needs
// a function returning void; the `if` guards then keep an error result from being dereferenced.
PagoCapturado captura(const Pago &p, int control)
{
    PagoCapturado x;
    x.controlRP = control;
    x.fechaPago = QDate(2024, 5, 17);
    x.formaDePagoP = t("03");
    x.monedaP = t(p.moneda);
    x.tipoCambioP = d(p.tipoCambio);
    for (const auto &a : p.abonos) {
        DocumentoPagado doc;
        doc.idDocumento = t("00000000-0000-0000-0000-000000000001");
        doc.monedaDR = t(a.factura.moneda);
        // Equal currencies force an equivalence of 1 whatever the abono says. Its own text counts
        // only across currencies, as "20" does for dollars paying an invoice in pesos.
        doc.equivalenciaDR = x.monedaP == doc.monedaDR ? t("1") : t(a.equivalencia);
        doc.impSaldoAnt = d(a.factura.total);
        doc.impPagado = d(a.pagado);
        doc.impSaldoInsoluto = doc.impSaldoAnt - doc.impPagado;
        // Each tax is scaled by paid / total: 580 of 1160 is one half, so a base of 1000 becomes
        // 500 and its tax 80.
        auto impuestos =
            payments::prorrateaImpuestos({a.factura.impuestos, d(a.factura.total)}, doc.impPagado);
        EXPECT_TRUE(impuestos.ok());
        if (impuestos)
            doc.impuestos = *impuestos;
        x.documentos << doc;
    }
    auto monto = calculaMontoPago(x);
    EXPECT_TRUE(monto.ok());
    if (monto)
        x.monto = *monto;
    return x;
}

// An absent total must not pass for a zero one: zero prints as 0.00 and an empty optional as a
// text that no amount can equal. The expected side turns nullptr into the same text.
QString texto(const payments::OptDecimal &v)
{
    return v ? v->toFixed(2) : t("(ausente)");
}

TEST(ModeloPagos20, computesTaxesAndTotalsToTheCent)
{
    for (const Caso &c : kCasos) {
        // Every case fails on the same lines, so the trace is what names it. A failed ASSERT ends
        // the whole test, and the cases after it are not run.
        SCOPED_TRACE(c.nombre);
        QList<PagoCapturado> pagos;
        int control = 0;
        for (const Pago &p : c.pagos)
            pagos << captura(p, ++control);
        // Found without its namespace through the type of the list's elements. A braced list has
        // no type to search by, so calls that pass one have to write payments:: in full.
        auto modelo = modeloPagos20(pagos);
        ASSERT_TRUE(modelo.ok()) << modelo.error().text().toStdString();
        ASSERT_TRUE(modelo->totales.has_value());
        const cfdi::TotalesPagos20 &tot = *modelo->totales;
        EXPECT_EQ(tot.montoTotalPagos.toFixed(2), t(c.esperado.monto));
        EXPECT_EQ(texto(tot.totalTrasladosBaseIVA16), t(c.esperado.base16));
        EXPECT_EQ(texto(tot.totalTrasladosImpuestoIVA16), t(c.esperado.iva16));
        EXPECT_EQ(texto(tot.totalRetencionesIVA), c.esperado.retIva ? t(c.esperado.retIva) : t("(ausente)"));
        EXPECT_EQ(texto(tot.totalRetencionesISR), c.esperado.retIsr ? t(c.esperado.retIsr) : t("(ausente)"));
        // Fatal on purpose: the loop indexes the expected list by the model's positions and would
        // run past its end if the model had more payments.
        ASSERT_EQ(modelo->pagos.size(), c.esperado.trasladosP.size());
        for (qsizetype i = 0; i < modelo->pagos.size(); ++i) {
            const auto &p = modelo->pagos.at(i);
            ASSERT_TRUE(p.impuestosP.has_value());
            ASSERT_FALSE(p.impuestosP->traslados.isEmpty());
            const auto &tr = p.impuestosP->traslados.first();
            // Base and amount are joined so that a mismatch shows both, in the payment's currency.
            // A missing amount prints as 0.000000 and fails against these cases.
            EXPECT_EQ(tr.base.toFixed(6) + QLatin1Char('/') + tr.importe.value_or(Decimal()).toFixed(6),
                      c.esperado.trasladosP.at(i));
        }
    }
}

TEST(ModeloPagos20, withheldTaxesOfAPaymentAreSummedByTax)
{
    const Pago p{"MXN", "1", {{kConRetenciones, "953.33", "1"}, {kConRetenciones, "953.33", "1"}}};
    auto modelo = payments::modeloPagos20({captura(p, 1)});
    ASSERT_TRUE(modelo.ok());
    // Two documents with two withholdings each must give two entries, not four. They are read by
    // position, so the order 001, 002 is checked as well; the first sums 100 + 100 = 200.
    const auto &r = modelo->pagos.first().impuestosP->retenciones;
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(0).impuesto, t("001"));
    EXPECT_EQ(r.at(0).importe.toFixed(6), t("200.000000"));
    EXPECT_EQ(r.at(1).impuesto, t("002"));
    // Each document's amount is its rate times its base: 1000 x 0.106667.
    EXPECT_EQ(r.at(1).importe.toFixed(6), t("213.334000"));
}

TEST(ModeloPagos20, refusesWhatWouldDivideByZero)
{
    auto sinTotal = payments::prorrateaImpuestos({{traslado16("1000")}, Decimal()}, d("500"));
    ASSERT_FALSE(sinTotal.ok());
    EXPECT_TRUE(sinTotal.error().message.contains(t("no tiene un total")))
        << sinTotal.error().text().toStdString();

    // The equivalence is kept as text, so zero, an empty text, a negative and a word can all reach
    // the calculation. The three functions can be called separately, and so each has to refuse
    // them itself.
    for (const char *equivalencia : {"0", "", "-2", "abc"}) {
        // Captured with a good equivalence and spoiled afterwards: captura has expectations of its
        // own, which a bad one would fail before the calls under test.
        PagoCapturado p = captura({"USD", "20", {{kRenta, "1160", "20"}}}, 1);
        p.documentos.first().equivalenciaDR = t(equivalencia);
        EXPECT_FALSE(calculaImpuestosP(p).ok()) << equivalencia;
        EXPECT_FALSE(calculaMontoPago(p).ok()) << equivalencia;
        EXPECT_FALSE(payments::modeloPagos20({p}).ok()) << equivalencia;
    }
}

TEST(ModeloPagos20, removingAPaymentKeepsTheOthersAndTheirControlNumbers)
{
    QList<PagoCapturado> pagos{captura({"MXN", "1", {{kRenta, "1160", "1"}}}, 1),
                               captura({"MXN", "1", {{kRentaDoble, "2320", "1"}}}, 2),
                               captura({"MXN", "1", {{kRenta, "580", "1"}}}, 3)};
    // The argument is a control number, not a position: removing 1 leaves 2 and 3, whereas
    // position 1 would have left 1 and 3.
    eliminaPago(pagos, 1);
    ASSERT_EQ(pagos.size(), 2);
    EXPECT_EQ(pagos.at(0).controlRP, 2);
    EXPECT_EQ(pagos.at(0).documentos.first().impuestos.first().base.toFixed(2), t("2000.00"));
    EXPECT_EQ(pagos.at(1).controlRP, 3);
    // The removed payment's number is never given again in this capture.
    EXPECT_EQ(siguienteControl(pagos, 3), 4);
    // With 3 gone, the highest number left in the list is 2, yet the next is still 4, because the
    // second argument carries the last number given. Counting from the list alone would hand out 3
    // again.
    eliminaPago(pagos, 3);
    EXPECT_EQ(siguienteControl(pagos, 3), 4);
    auto modelo = modeloPagos20(pagos);
    ASSERT_TRUE(modelo.ok());
    EXPECT_EQ(modelo->totales->montoTotalPagos.toFixed(2), t("2320.00"));
}

} // namespace

namespace {

// A case of a check: what changes in a complete value, and the control and message of the
// finding expected (no control: nothing found).
template <typename T> struct CasoRevision {
    const char *nombre;
    std::function<void(T &)> cambia;
    const char *campo;
    const char *mensaje;
};

// Each case changes a fresh complete value, so no change leaks into the next one. Callers write T
// themselves, because it cannot be deduced from a lambda passed as std::function. A failed ASSERT
// returns from this helper only: the remaining cases are dropped, but the calling test goes on.
template <typename T>
void compruebaRevisiones(const std::function<T()> &completo, std::initializer_list<CasoRevision<T>> casos,
                         const std::function<shell::Revision(const T &)> &revisa)
{
    for (const CasoRevision<T> &c : casos) {
        T x = completo();
        c.cambia(x);
        const auto a = revisa(x);
        if (!c.campo) {
            // The text is streamed only when the expectation fails, which is when there is a
            // finding, so a->mensaje can be read without another check.
            EXPECT_FALSE(a.has_value()) << c.nombre << ": " << a->mensaje.toStdString();
            continue;
        }
        ASSERT_TRUE(a.has_value()) << c.nombre;
        EXPECT_EQ(a->campo, t(c.campo)) << c.nombre;
        // The field must match in full but the message only in part, so a case may give just the
        // fragment that identifies its finding.
        EXPECT_TRUE(a->mensaje.contains(t(c.mensaje))) << c.nombre << ": " << a->mensaje.toStdString();
    }
}

TEST(RevisaReciboPago, namesTheFieldOfTheFirstFinding)
{
    // This receipt passes as it stands, so a case's finding comes from its change alone. The
    // payment is in dollars for an invoice in pesos, which gives the cases a rate and an
    // equivalence to spoil.
    const std::function<ReciboPagoCaptura()> completo = [] {
        ReciboPagoCaptura r;
        r.encabezado.serie = t("P");
        r.encabezado.lugarExpedicion = t("06600");
        r.encabezado.rfc = t("URE180429TM6");
        r.encabezado.nombre = t("UNIVERSIDAD ROBOTICA ESPAÑOLA");
        r.encabezado.cp = t("86991");
        r.encabezado.regimenFiscalReceptor = t("601");
        r.pagos = {captura({"USD", "20", {{kRenta, "1160", "20"}}}, 1)};
        return r;
    };
    // XEXX010101000 is the generic RFC of foreign receivers, and with it the residence and the
    // registration number become required. The lambda keeps bare pointers, so the arguments must
    // be string literals or outlive it.
    const auto extranjero = [](const char *residencia, const char *registro) {
        return [residencia, registro](ReciboPagoCaptura &r) {
            r.encabezado.rfc = t("XEXX010101000");
            r.encabezado.residenciaFiscal = t(residencia);
            r.encabezado.numRegIdTrib = t(registro);
        };
    };
    // The country catalog of the checks: two countries.
    const payments::BuscaPais pais = [](const QString &codigo) -> platform::Result<bool> {
        return codigo == QLatin1String("USA") || codigo == QLatin1String("MEX");
    };
    // The relation-type catalog of the checks: two types; the other catalogs hold everything.
    const payments::BuscaClave clave = [](const QString &control,
                                          const QString &codigo) -> platform::Result<bool> {
        // The lookup is told which control is asking. Answering true for the others keeps their
        // catalogs from giving a finding ahead of the one a case expects.
        return control != QLatin1String("txtTipoRelacion") || codigo == QLatin1String("04") ||
               codigo == QLatin1String("07");
    };
    // The combo's type and the types of the listed rows are separate arguments because both are
    // checked: combo 04 with a row of 99 must fail, and so must combo 99 with a row of 04. Each
    // type given adds one row.
    const auto relacionados = [](const char *combo, std::initializer_list<const char *> tipos) {
        QList<payments::CfdiRelacionado> lista;
        for (const char *tipo : tipos)
            lista.append({t(tipo), t("7B1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D")});
        return [combo, lista](ReciboPagoCaptura &r) {
            r.conRelacionados = true;
            r.tipoRelacion = t(combo);
            r.relacionados = lista;
        };
    };
    using Revisa = CasoRevision<ReciboPagoCaptura>;
    // The cases keep missing and wrong apart: a blank combo is "requerido", while 99, or a row
    // without a type, is "no es Válido". Blanks count as missing, as the RFC of two spaces shows.
    compruebaRevisiones<ReciboPagoCaptura>(
        completo,
        {
            Revisa{"a complete receipt", [](ReciboPagoCaptura &) {}, nullptr, ""},
            Revisa{"no series", [](ReciboPagoCaptura &r) { r.encabezado.serie.clear(); }, "txtSerie",
                   "Serie"},
            Revisa{"no RFC", [](ReciboPagoCaptura &r) { r.encabezado.rfc = t("  "); }, "txtRFC", "RFC"},
            Revisa{"no postal code", [](ReciboPagoCaptura &r) { r.encabezado.cp.clear(); }, "txtCodigoPostal",
                   "CodigoPostal"},
            Revisa{"a residence the catalog lacks",
                   [](ReciboPagoCaptura &r) { r.encabezado.residenciaFiscal = t("ZZZ"); },
                   "txtResidenciaFiscal", "La Residencia Fiscal no es Válido."},
            Revisa{"a foreign receiver with residence and number", extranjero("USA", "123456789"), nullptr,
                   ""},
            Revisa{"a foreign receiver without residence", extranjero(" ", "123456789"),
                   "txtResidenciaFiscal", "El campo Residencia Fiscal es requerido."},
            Revisa{"a foreign receiver without number", extranjero("USA", " "), "txtNumIdentificadorReceptor",
                   "El campo Registro Fiscal Receptor es requerido."},
            Revisa{"a foreign receiver in a country the catalog lacks", extranjero("ZZZ", "123456789"),
                   "txtResidenciaFiscal", "La Residencia Fiscal no es Válido."},
            Revisa{"related CFDI ticked without any",
                   [](ReciboPagoCaptura &r) {
                       r.conRelacionados = true;
                       r.tipoRelacion = t("04");
                   },
                   "txtUUID", "Debe insertar comprobantes relacionados en la factura"},
            Revisa{"related CFDI without the relation type chosen", relacionados(" ", {"04"}),
                   "txtTipoRelacion", "El campo TipoRelacion es requerido"},
            Revisa{"a related CFDI listed without a relation type", relacionados("04", {"04", ""}),
                   "txtTipoRelacion", "El Tipo Relacion no es Válido."},
            Revisa{"related CFDI of the catalog's relation types", relacionados("04", {"04", "07"}), nullptr,
                   ""},
            Revisa{"a relation type on the combo the catalog lacks", relacionados("99", {"04"}),
                   "txtTipoRelacion", "El Tipo Relacion no es Válido."},
            Revisa{"a listed relation type the catalog lacks", relacionados("04", {"04", "99"}),
                   "txtTipoRelacion", "El Tipo Relacion no es Válido."},
            Revisa{"relation types are not read while the box is clear",
                   [&relacionados](ReciboPagoCaptura &r) {
                       // First the change that would be refused, then the box cleared. The order
                       // matters, since relacionados ticks the box itself.
                       relacionados("99", {"99"})(r);
                       r.conRelacionados = false;
                   },
                   nullptr, ""},
            Revisa{"no payment", [](ReciboPagoCaptura &r) { r.pagos.clear(); }, "cmdNuevoPago",
                   "al menos un pago"},
            Revisa{"a dollar payment without a rate",
                   [](ReciboPagoCaptura &r) { r.pagos[0].tipoCambioP = Decimal(); }, "TDBTipoCambioP",
                   "El Tipo de cambio del Pago 1, no puede ser Cero."},
            Revisa{"a payment without documents", [](ReciboPagoCaptura &r) { r.pagos[0].documentos.clear(); },
                   "MSFGDR", "No se han ingresado Documentos relacionados al pago 1."},
            Revisa{"an equivalence of zero",
                   [](ReciboPagoCaptura &r) { r.pagos[0].documentos[0].equivalenciaDR = t("0"); },
                   "txtEquivalenciaDR", "la equivalencia"},
        },
        [&pais, &clave](const ReciboPagoCaptura &r) {
            // An error of the check is reported here and then passed on as no finding, the only
            // other thing the helper understands. Without the expectation, a failing catalog would
            // satisfy the cases that expect nothing.
            const auto a = revisaReciboPago(r, pais, clave);
            EXPECT_TRUE(a.ok());
            return a ? *a : shell::Revision();
        });

    // A catalog that cannot be read stops the checks with its error.
    ReciboPagoCaptura r = completo();
    // Gives the country lookup a code to search for. Its error must come back as the result
    // itself, not as a finding on the residence field, so that a failed read is not taken for a
    // wrong code.
    r.encabezado.residenciaFiscal = t("USA");
    const auto fallo = revisaReciboPago(r, [](const QString &) -> platform::Result<bool> {
        return platform::Error{platform::ErrorKind::Database, t("prueba"), t("sin catálogo"), {}};
    });
    ASSERT_FALSE(fallo.ok());
    EXPECT_EQ(fallo.error().message, t("sin catálogo"));
}

TEST(RevisaDocumentoPagado, namesTheDetailFieldOfTheFirstFinding)
{
    // The balances agree, 1000 - 400 = 600, and 344.827586 is the base inside a payment of 400
    // with 16 % added (400 / 1.16). numParcialidad, equivalenciaDR and objetoImpDR keep their
    // defaults, so those have to pass the checks too.
    const std::function<DocumentoPagado()> completo = [] {
        DocumentoPagado x;
        x.idDocumento = t("6F1A2B3C-0000-4000-8000-000000000001");
        x.monedaDR = t("MXN");
        x.metodoPagoDR = t("PPD");
        x.impSaldoAnt = d("1000");
        x.impPagado = d("400");
        x.impSaldoInsoluto = d("600");
        x.impuestos = {traslado16("344.827586")};
        return x;
    };
    using Revisa = CasoRevision<DocumentoPagado>;
    // The outstanding balance is compared at two decimals: 600.004 counts as 600.00 and passes,
    // while 600.01 is a cent away and is refused.
    compruebaRevisiones<DocumentoPagado>(
        completo,
        {
            Revisa{"a complete document", [](DocumentoPagado &) {}, nullptr, ""},
            Revisa{"outstanding balance equal at two decimals",
                   [](DocumentoPagado &x) { x.impSaldoInsoluto = d("600.004"); }, nullptr, ""},
            Revisa{"partiality zero", [](DocumentoPagado &x) { x.numParcialidad = 0; }, "txtNumParcialidad",
                   "La Parcialidad debe ser diferente a Cero,"},
            Revisa{"no previous balance", [](DocumentoPagado &x) { x.impSaldoAnt = Decimal(); },
                   "TDBImpSaldoAnt", "El Importe Saldo Anterior debe ser mayor a cero."},
            Revisa{"nothing paid", [](DocumentoPagado &x) { x.impPagado = Decimal(); }, "TDBImpPagado",
                   "El Importe Pagado debe ser mayor a cero."},
            Revisa{"negative outstanding balance",
                   [](DocumentoPagado &x) {
                       // Both figures move together, so 1000 - 1200 = -200 still adds up and the
                       // sign is all that is wrong.
                       x.impPagado = d("1200");
                       x.impSaldoInsoluto = d("-200");
                   },
                   "TDBImpSaldoInsoluto", "El Importe Saldo Insoluto debe ser mayor o igual a cero."},
            Revisa{"outstanding balance off by a cent",
                   [](DocumentoPagado &x) { x.impSaldoInsoluto = d("600.01"); }, "TDBImpSaldoInsoluto",
                   "El Importe Saldo Insoluto debe igual al Importe Saldo Anterior menos el Importe "
                   "Pagado."},
            Revisa{"a method other than PPD skips the balances",
                   [](DocumentoPagado &x) {
                       // Under PPD a paid amount of zero is refused, and 1000 - 0 would not match
                       // 600 either. With PUE both must pass.
                       x.metodoPagoDR = t("PUE");
                       x.impPagado = Decimal();
                   },
                   nullptr, ""},
            Revisa{"no currency (a document from outside)", [](DocumentoPagado &x) { x.monedaDR.clear(); },
                   "txtMonedaDR", "Moneda DR"},
            Revisa{"an equivalence of zero", [](DocumentoPagado &x) { x.equivalenciaDR = t("0"); },
                   "TDBEquivalenciaDR", "Equivalencia DR"},
            Revisa{"no object of tax", [](DocumentoPagado &x) { x.objetoImpDR.clear(); }, "txtObjetoImp",
                   "El campo Objeto Imp es requerido."},
            Revisa{"object 02 without taxes", [](DocumentoPagado &x) { x.impuestos.clear(); }, "txtObjetoImp",
                   "y no se indicaron Impuestos"},
            Revisa{"object 01 without taxes",
                   [](DocumentoPagado &x) {
                       // The same empty tax list as in the case before; only the object code
                       // differs. 02 demands taxes, 01 does not.
                       x.impuestos.clear();
                       x.objetoImpDR = t("01");
                   },
                   nullptr, ""},
        },
        [](const DocumentoPagado &x) { return revisaDocumentoPagado(x); });
}

TEST(FolioFiscal, acceptsTheTwoFormsOfADocumentsId)
{
    struct Forma {
        const char *texto;
        bool valido;
    };
    // Two shapes pass: hexadecimal groups of 8-4-4-4-12 in either letter case, and digits in
    // groups of 3-2-9. The refused ones include a last group of eleven, a text without hyphens and
    // a letter beyond F. An empty id is refused too, so a caller with an optional one has to test
    // for that first.
    const Forma casos[] = {
        {"6F1A2B3C-0000-4000-8000-000000000001", true},
        {"6f1a2b3c-0000-4000-8000-00000000000a", true},
        {"123-45-123456789", true},
        {"6F1A2B3C-0000-4000-8000-00000000001", false},
        {"6F1A2B3C00004000800000000000000001", false},
        {"6F1A2B3C-0000-4000-8000-00000000000G", false},
        {"' OR 1=1 --", false},
        {"", false},
    };
    for (const Forma &c : casos)
        EXPECT_EQ(payments::esFolioFiscal(t(c.texto)), c.valido) << c.texto;
}

TEST(FolioFiscal, uuidAtEveryGroupsLength)
{
    // The shared cases bring their own reason in `por`, printed when one fails.
    for (const auto &c : testsupport::casosUuid())
        EXPECT_EQ(payments::esFolioFiscal(c.texto), c.valido) << c.por.toStdString();
}

} // namespace

TEST(FormaSinDatosBancarios, readsTheDescriptionOfTheEntryOrTheBareText)
{
    struct Caso {
        const char *texto;
        bool sinBanco;
    };
    // The answer depends on the description, with or without a code and " - " before it: "17 -
    // Compensación" and "Compensación" both give true. A code alone has no description to compare,
    // so "01" gives false although its full entry gives true.
    const Caso casos[] = {
        {"01 - Efectivo", true},
        {"Compensación", true},
        {"31 - Intermediario pagos", true},
        {"17 - Compensación", true},
        {"03 - Transferencia electrónica de fondos", false},
        {"01 - efectivo", false}, // the descriptions are compared exactly
        {"Compensacion", false},  // accents included
        {"01", false},
        {"", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(payments::formaSinDatosBancarios(t(c.texto)), c.sinBanco) << c.texto;
}

// The whole message is compared here because the two modes word a finding differently: for a
// missing currency, EnCaptura names the field and Recibo names the payment's number. Some texts
// carry the number under EnCaptura too, such as the one for missing documents.
TEST(RevisaPago, checksTheBanksTheChainAndTheAccountsOfAPayment)
{
    // A transfer with no bank, account or chain data, which passes: those fields are optional
    // until one of them is filled in.
    const auto base = [] {
        PagoCapturado p = captura({"MXN", "1", {{kRenta, "1160", "1"}}}, 1);
        p.formaDePagoP = t("03");
        return p;
    };
    // The form is set before the change runs. Account lengths depend on it: the same 18 characters
    // pass as an ordering account under 03 and fail under 04.
    const auto con = [](const char *forma, std::function<void(PagoCapturado &)> f) {
        return [forma, f](PagoCapturado &p) {
            p.formaDePagoP = t(forma);
            f(p);
        };
    };
    struct Caso {
        const char *nombre;
        std::function<void(PagoCapturado &)> cambia;
        payments::RevisionPago modo;
        const char *campo;   // nullptr: passes
        const char *mensaje; // the whole text
    };
    using M = payments::RevisionPago;
    const auto nada = [](PagoCapturado &) {};
    // A whole SPEI chain with the test issuer's certificate (read from its file), then changed.
    QFile archivo(pruebapki::cerEku());
    // Stops the test if the certificate cannot be read. An empty one would make the chain cases
    // fail with findings that hide the real cause.
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QString certificado = QString::fromLatin1(archivo.readAll().toBase64());
    // Fills the four fields and runs the change last, so a case can clear one and leave the other
    // three in place.
    const auto cadena = [certificado](std::function<void(PagoCapturado &)> f) {
        return [certificado, f](PagoCapturado &p) {
            p.tipoCadPago = t("01");
            p.certPago = certificado;
            p.cadPago = t("||1|17052024|12:00:00|BANXICO||");
            p.selloPago = t("c2VsbG8gU1BFSQ==");
            f(p);
        };
    };
    // Account rules follow the form of payment. An ordering account takes 11 or 18 characters for
    // 02, 10, 16 or 18 for 03, and 16 for 04 and 28, while cash accepts even "0123". A beneficiary
    // account of 16 is refused for 03 and accepted for 02. The generic foreign RFC must match
    // exactly, so a trailing blank makes it malformed; once it matches, the bank's name is
    // required.
    const Caso casos[] = {
        {"a complete transfer", nada, M::EnCaptura, nullptr, ""},
        {"no form of payment", con("", nada), M::EnCaptura, "txtFormaDePagoP",
         "Seleccione una Forma de Pago para el Pago 2"},
        {"no currency, on screen", [](PagoCapturado &p) { p.monedaP.clear(); }, M::EnCaptura, "txtMonedaP",
         "El campo MonedaP es requerido"},
        {"no currency, in the list", [](PagoCapturado &p) { p.monedaP.clear(); }, M::Recibo, "txtMonedaP",
         "Seleccione la moneda para el Pago 2"},
        {"dollars without a rate, on screen",
         [](PagoCapturado &p) {
             p.monedaP = t("USD");
             p.tipoCambioP = Decimal();
         },
         M::EnCaptura, "TDBTipoCambioP", "El Tipo de Cambio no puede ser Cero"},
        {"a badly shaped ordering bank RFC, on screen",
         [](PagoCapturado &p) { p.rfcEmisorCtaOrd = t("BBA83007"); }, M::EnCaptura, "txtRFCEmisorCtaOrd",
         "Configuracíon del RFC no valida"},
        {"a badly shaped ordering bank RFC, in the list",
         [](PagoCapturado &p) { p.rfcEmisorCtaOrd = t("BBA830831lJ2"); }, M::Recibo, "txtRFCEmisorCtaOrd",
         "El RFC Emisor Cuenta Ordenante no es válido para el Pago 2"},
        {"a good ordering bank RFC", [](PagoCapturado &p) { p.rfcEmisorCtaOrd = t("BBA830831LJ2"); },
         M::EnCaptura, nullptr, ""},
        {"the foreign bank RFC with a blank around it is a wrong shape",
         [](PagoCapturado &p) { p.rfcEmisorCtaOrd = t("XEXX010101000 "); }, M::EnCaptura,
         "txtRFCEmisorCtaOrd", "Configuracíon del RFC no valida"},
        {"a foreign bank without its name", [](PagoCapturado &p) { p.rfcEmisorCtaOrd = t("XEXX010101000"); },
         M::EnCaptura, "txtNomBancoOrdExt", "El campo Nombre del Banco Ordenante es requerido"},
        {"a foreign bank without its name, in the list",
         [](PagoCapturado &p) { p.rfcEmisorCtaOrd = t("XEXX010101000"); }, M::Recibo, "txtNomBancoOrdExt",
         "El campo Nombre del Banco Ordenante es requerido para el Pago 2"},
        {"a foreign bank with its name",
         [](PagoCapturado &p) {
             p.rfcEmisorCtaOrd = t("XEXX010101000");
             p.nomBancoOrdExt = t("BANK OF AMERICA");
         },
         M::EnCaptura, nullptr, ""},
        {"a badly shaped beneficiary bank RFC, in the list",
         [](PagoCapturado &p) { p.rfcEmisorCtaBen = t("BSM97052"); }, M::Recibo, "txtRFCEmisorCtaBen",
         "El RFC Emisor Cuenta Beneficiario no es válido para el Pago 2"},
        // The chain's four fields go whole or not at all; the certificate is the Base64 of one.
        {"a whole chain", cadena([](PagoCapturado &) {}), M::EnCaptura, nullptr, ""},
        {"a chain type without the rest", [](PagoCapturado &p) { p.tipoCadPago = t("01"); }, M::EnCaptura,
         "txtCertPago", "El campo Certificado Pago es requerido"},
        {"a chain without its type", cadena([](PagoCapturado &p) { p.tipoCadPago.clear(); }), M::EnCaptura,
         "txtTipoCadPago", "El campo Tipo Cadena Pago es requerido"},
        {"a chain without its certificate", cadena([](PagoCapturado &p) { p.certPago = t(" "); }),
         M::EnCaptura, "txtCertPago", "El campo Certificado Pago es requerido"},
        {"a chain without the chain, in the list", cadena([](PagoCapturado &p) { p.cadPago.clear(); }),
         M::Recibo, "txtCadPago", "El campo Cadena Pago es requerido para el Pago 2"},
        {"a chain without its seal", cadena([](PagoCapturado &p) { p.selloPago.clear(); }), M::EnCaptura,
         "txtSelloPago", "El campo Sello Pago es requerido"},
        {"a certificate that is a text's Base64", cadena([](PagoCapturado &p) {
             // This is proper Base64, but the bytes behind it are no certificate, so testing the
             // alphabet alone would not catch it. The next case passes the bare text, which is not
             // Base64 at all, and expects the same finding in the list's wording.
             p.certPago = QString::fromLatin1(QByteArray("CERTIFICADO SPEI").toBase64());
         }),
         M::EnCaptura, "txtCertPago", "El campo Certificado Pago debe ser el certificado en Base64"},
        {"a certificate that is no Base64, in the list",
         cadena([](PagoCapturado &p) { p.certPago = t("CERTIFICADO SPEI"); }), M::Recibo, "txtCertPago",
         "El campo Certificado Pago debe ser el certificado en Base64 para el Pago 2"},
        {"18 characters order a cheque",
         con("02", [](PagoCapturado &p) { p.ctaOrdenante = t("012345678901234567"); }), M::EnCaptura, nullptr,
         ""},
        {"11 letters order a cheque", con("02", [](PagoCapturado &p) { p.ctaOrdenante = t("ABCDEFGHIJK"); }),
         M::EnCaptura, nullptr, ""},
        {"10 characters do not order a cheque",
         con("02", [](PagoCapturado &p) { p.ctaOrdenante = t("0123456789"); }), M::EnCaptura,
         "txtCtaOrdenante", "La cuenta Ordenante no cumple con el patrón requerido (11 o 18 dígitos)."},
        {"18 characters order a transfer",
         con("03", [](PagoCapturado &p) { p.ctaOrdenante = t("012345678901234567"); }), M::EnCaptura, nullptr,
         ""},
        {"12 characters do not order a transfer, in the list",
         con("03", [](PagoCapturado &p) { p.ctaOrdenante = t(" 012345678901 "); }), M::Recibo,
         "txtCtaOrdenante",
         "La cuenta Ordenante del Pago 2 no cumple con el patrón requerido (10, 16 o 18 dígitos)."},
        {"18 characters do not pay by credit card",
         con("04", [](PagoCapturado &p) { p.ctaOrdenante = t("012345678901234567"); }), M::EnCaptura,
         "txtCtaOrdenante", "La cuenta Ordenante no cumple con el patrón requerido (16 dígitos)."},
        {"a debit card of 15 characters, in the list",
         con("28", [](PagoCapturado &p) { p.ctaOrdenante = t("012345678901234"); }), M::Recibo,
         "txtCtaOrdenante", "La cuenta Ordenante del Pago 2 no cumple con el patrón requerido (16 dígitos)."},
        {"any account length for cash", con("01", [](PagoCapturado &p) { p.ctaOrdenante = t("0123"); }),
         M::EnCaptura, nullptr, ""},
        {"a transfer's beneficiary of 16 characters",
         con("03", [](PagoCapturado &p) { p.ctaBeneficiario = t("0123456789012345"); }), M::EnCaptura,
         "txtCtaBeneficiario", "La cuenta Beneficiario no cumple con el patrón requerido (10 o 18 dígitos)."},
        {"a transfer's beneficiary of 16 characters, in the list",
         con("03", [](PagoCapturado &p) { p.ctaBeneficiario = t("0123456789012345"); }), M::Recibo,
         "txtCtaBeneficiario",
         "La cuenta Beneficiario del Pago 2 no cumple con el patrón requerido (10 o 18 dígitos)."},
        {"a cheque's beneficiary of 16 characters",
         con("02", [](PagoCapturado &p) { p.ctaBeneficiario = t("0123456789012345"); }), M::EnCaptura,
         nullptr, ""},
        {"no document", [](PagoCapturado &p) { p.documentos.clear(); }, M::EnCaptura, "MSFGDR",
         "No se han ingresado Documentos relacionados al pago 2."},
        {"no amount", [](PagoCapturado &p) { p.monto = Decimal(); }, M::Recibo, "TDBMonto",
         "El Monto del Pago 2 es Requerido"},
    };
    for (const Caso &c : casos) {
        PagoCapturado p = base();
        c.cambia(p);
        // The number passed is 2 while the payment's controlRP is 1, so "Pago 2" in the messages
        // proves that they use the argument and not the control number.
        const auto a = revisaPago(p, 2, c.modo);
        if (!c.campo) {
            EXPECT_FALSE(a.has_value()) << c.nombre << ": " << (a ? a->mensaje.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(a.has_value()) << c.nombre;
        EXPECT_EQ(a->campo, t(c.campo)) << c.nombre;
        EXPECT_EQ(a->mensaje, t(c.mensaje)) << c.nombre;
    }
}

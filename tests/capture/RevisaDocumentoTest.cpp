// The checks before a lease receipt is saved: their order, messages, titles, marked field and
// whether the command goes on.

#include "capture/ValidaDocumento.h"
#include "cfdi/BaseCfdi40.h"
#include "support/Literales.h"

#include <functional>
#include <tuple>

using capture::CamposDocumento;
using platform::Answer;
using platform::RecordingSink;

namespace {

using testsupport::t;

// Baseline capture that passes the checks outright: the case that changes nothing expects no
// message and a go-ahead. Each case alters a fresh copy, so whatever is then reported comes from
// that alteration. A value changed here must stay valid against the fixture's catalogs, or
// unrelated cases start to fail.
CamposDocumento completo()
{
    CamposDocumento c;
    // Branch and series are checked as a pair: series A is accepted with MATRIZ, while the same
    // series with NORTE gives the "No existe la serie" message.
    c.sucursal = QStringLiteral("MATRIZ");
    c.serie = QStringLiteral("A");
    c.tipoCambio = *platform::Decimal::parse(QStringLiteral("1"));
    c.moneda = t("MXN - Peso Mexicano");
    c.formaPago = t("03 - Transferencia electrónica de fondos");
    c.tipoComprobante = QStringLiteral("I - Ingreso");
    c.metodoPago = t("PUE - Pago en una sola exhibición");
    c.regimenFiscalReceptor = QStringLiteral("601 - General de Ley Personas Morales");
    c.usoCfdi = QStringLiteral("G03 - Gastos en general");
    c.rfc = QStringLiteral("URE180429TM6");
    // Has to be a postal code the catalog holds; 99999 in this field is refused with its own
    // message.
    c.lugarExpedicion = QStringLiteral("06600");
    c.regimen = QStringLiteral("601"); // the branch's, as the form shows it
    c.codigoPostal = QStringLiteral("86991");
    // Both counts must be above zero. Zero lines stops the command, while zero taxes only asks the
    // operator, so the two are tested apart.
    c.partidas = 2;
    c.impuestos = 3;
    return c;
}

// A receipt to the public in general with its period, judged on 2 January 2027.
std::function<void(CamposDocumento &)> global(const char *periodicidad, const char *meses,
                                              const char *anio = "", const char *regimen = "601")
{
    // Captures by copy because the function object outlives this call. The captured values are
    // plain pointers, so callers must pass string literals or other text that lasts as long as the
    // table of cases.
    return [=](CamposDocumento &c) {
        c.rfc = QStringLiteral("XAXX010101000");
        // The public's RFC by itself does not call for a period: the "generic RFC" case sets only
        // that, leaves the name and the period fields unset, and passes. The global cases
        // therefore set the name as well.
        c.nombre = QStringLiteral("PUBLICO EN GENERAL");
        // Gives the "key - description" form of a list entry, so "04" becomes "04 - Periodo". The
        // description is arbitrary and the results turn on the key: "601 - Periodo" is refused as
        // not being in the list.
        c.periodicidad = t(periodicidad) + t(" - Periodo");
        c.meses = t(meses) + t(" - Meses");
        // Empty means no year was chosen. On 2 January 2027 months "12" without a year pass, as
        // the December just ended, while "01" is refused as January 2027. With "2027" given, the
        // same "12" is refused as not yet ended.
        c.anio = t(anio);
        // Overrides the baseline regime because periodicity 05 is accepted only for issuer regime
        // 621; the same "05" with "18" under 601 marks Periodicidad.
        c.regimen = t(regimen);
        // A fixed date keeps the expected years true whenever the test runs. It sits just after a
        // year's end, so December and the bimonth 18 have ended while January has not.
        c.fecha = QDateTime(QDate(2027, 1, 2), QTime(10, 0));
    };
}

// Adds to the base fixture the catalog rows these tests rely on, so that a refusal comes from the
// value under test and not from a missing row.
class RevisaDocumentoTest : public pruebacfdi::BaseCfdi40 {
protected:
    void SetUp() override
    {
        BaseCfdi40::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so this one
        // would carry on. Stopping here avoids running statements on a database that may not be
        // ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The baseline uses G03, so without this row the case that expects no messages would not
        // hold. Z99 is left out for the "unknown use" case.
        ejecuta(QStringLiteral(
            "INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES ('G03', 'Gastos en general')"));
        // Lets the case with related documents wanted get past its relation type "04" and reach
        // the check that none are listed.
        ejecuta(QStringLiteral("INSERT INTO CAT_TIPORELACION (C_TIPORELACION, DESCRIPCION) VALUES ('04', ?)"),
                {t("Sustitución de los CFDI previos")});
        // Fixes the description that one foreign-trade case types in place of the key. It is an
        // update, so it relies on the base fixture having the T row already and changes nothing if
        // that row is absent.
        ejecuta(QStringLiteral(
            "UPDATE CAT_TIPODECOMPROBANTE SET DESCRIPCION = 'Traslado' WHERE C_TIPODECOMPROBANTE = 'T'"));
        // The keys the global cases may pick from. "601" is not among them, which is what the case
        // with a regime typed as the periodicity needs.
        for (const char *p : {"01", "02", "03", "04", "05"})
            ejecuta(
                QStringLiteral("INSERT INTO CAT_PERIODICIDAD (C_PERIODICIDAD, DESCRIPCION) VALUES (?, 'P')"),
                {t(p)});
        // Keys are padded to two digits, so 1 gives "01" and 18 gives "18". 01 to 12 are months
        // and 13 to 18 are bimonths, the last being November-December.
        for (int m = 1; m <= 18; ++m)
            ejecuta(QStringLiteral("INSERT INTO CAT_MESES (C_MESES, DESCRIPCION) VALUES (?, 'M')"),
                    {QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))});
    }
};
TELORINA_DB_TEST_SUITE(RevisaDocumentoTest);

// One message the operator should see. Title and text are both compared in full, so a change of
// spacing, accent or spelling in either one fails the case.
struct Esperado {
    const char *titulo;
    const char *texto;
};

} // namespace

// Runs each case through the real check with a recording sink in place of dialogs, then compares
// the verdict, the marked field and the full list of messages in order.
TEST_P(RevisaDocumentoTest, checksInOrderWithTheirMessages)
{
    const struct Caso {
        const char *caso;
        std::function<void(CamposDocumento &)> cambia;
        bool vistaPrevia;
        // In the order they must appear; an empty list means that nothing at all may be shown.
        std::vector<Esperado> mensajes;
        // The field left marked at the end, or "" when none is. A message does not imply a mark:
        // missing lines or taxes are reported with no field marked.
        const char *foco;
        // Kept apart from the messages because the two can differ: with no taxes and a Yes, one
        // message is shown and the command still goes on.
        bool continua;
        // Replies handed to the sink for questions. The default is empty, so only the cases that
        // expect a question need to give one.
        QList<Answer> respuestas = {};
    } kCasos[] = {
        {"all good", [](CamposDocumento &) {}, false, {}, "", true},
        {"no branch",
         [](CamposDocumento &c) { c.sucursal.clear(); },
         false,
         {{"VARNEL (Validando  el campo Sucursal)", "El campo Sucursal es requerido"}},
         "Sucursal",
         false},
        {"foreign currency without exchange rate",
         [](CamposDocumento &c) {
             c.moneda = QStringLiteral("USD - Dolar americano");
             // A default-constructed Decimal stands for a rate not given. It is refused here only
             // because the currency is not pesos; the next case leaves the same empty rate with
             // MXN and passes.
             c.tipoCambio = platform::Decimal();
         },
         false,
         {{"VARNEL (Validando  el campo TipoCambio)", "El campo TipoCambio es requerido"}},
         "TipoCambio",
         false},
        {"pesos need no exchange rate",
         [](CamposDocumento &c) { c.tipoCambio = platform::Decimal(); },
         false,
         {},
         "",
         true},
        {"series of another branch and empty place of issue: both told",
         [](CamposDocumento &c) {
             // Two faults at once show that the wrong series does not end the checks: the empty
             // place of issue is still reported in the same run, and it is the one that gets the
             // mark.
             c.sucursal = QStringLiteral("NORTE");
             c.lugarExpedicion.clear();
         },
         false,
         {{"TELORINRH (validando folios)",
           "No existe la serie seleccionada para la sucursal y el documento."},
          {"VARNEL (Validando  el campo LugarExpedicion)", "El campo LugarExpedicion es requerido"}},
         "LugarExpedicion",
         false},
        {"two empty fiscal fields: two messages, focus on the last",
         [](CamposDocumento &c) {
             // Both fields are reported in one pass and each one moves the mark, so it ends on
             // UsoCFDI, the later of the two.
             c.formaPago.clear();
             c.usoCfdi.clear();
         },
         false,
         {{"VARNEL (Validando  el campo FormaPago)", "El campo FormaPago es requerido"},
          {"VARNEL (Validando  el campo UsoCFDI)", "El campo UsoCFDI es requerido"}},
         "UsoCFDI",
         false},
        {"the preview requires the customer's postal code, not the fiscal header",
         [](CamposDocumento &c) {
             c.codigoPostal.clear();
             // Emptied to prove that the preview skips it. Since the number of messages is
             // asserted, a FormaPago message beside the postal code one would fail the case.
             c.formaPago.clear();
         },
         true,
         {{"VARNEL (Validando  el campo CodigoPostal)", "El campo CodigoPostal es requerido"}},
         "CodigoPostal",
         false},
        {"no RFC",
         [](CamposDocumento &c) { c.rfc = QStringLiteral("  "); },
         false,
         {{"TELORINRH", "El RFC es requerido,"}},
         "RFC",
         false},
        {"RFC in lower case",
         [](CamposDocumento &c) { c.rfc = QStringLiteral("ure180429tm6"); },
         false,
         {{"VARNEL (validando RFC)", "Configuracíon del RFC no valida"}},
         "RFC",
         false},
        {"RFC of a person with a digit among its letters",
         [](CamposDocumento &c) { c.rfc = QStringLiteral("GOM1800101AB1"); },
         false,
         {{"VARNEL (validando RFC)", "Configuracíon del RFC no valida"}},
         "RFC",
         false},
        {"generic RFC",
         [](CamposDocumento &c) { c.rfc = QStringLiteral("XAXX010101000"); },
         false,
         {},
         "",
         true},
        {"unknown payment form",
         [](CamposDocumento &c) { c.formaPago = QStringLiteral("77 - Trueque"); },
         false,
         {{"TELORINRH", "La Forma de Pago no es Válido."}},
         "FormaPago",
         false},
        {"payment method the catalog does not hold",
         [](CamposDocumento &c) { c.metodoPago = t("pago en una sola exhibicion"); },
         false,
         {{"TELORINRH", "El Metodo de Pago no es Válido."}},
         "MetodoPago",
         false},
        {"place of issue not in the postal codes",
         [](CamposDocumento &c) { c.lugarExpedicion = QStringLiteral("99999"); },
         false,
         {{"TELORINRH", "El Lugar de Expedición no es Válido."}},
         "LugarExpedicion",
         false},
        {"unknown use",
         [](CamposDocumento &c) { c.usoCfdi = QStringLiteral("Z99"); },
         false,
         {{"TELORINRH", "El Uso CFDI no es Válido."}},
         "UsoCFDI",
         false},
        {"related documents wanted without their relation type",
         [](CamposDocumento &c) { c.conRelacionados = true; },
         false,
         {{"VARNEL (Validando  el campo TipoRelacion)", "El campo TipoRelacion es requerido"}},
         "TipoRelacion",
         false},
        {"related documents wanted and none listed",
         [](CamposDocumento &c) {
             c.conRelacionados = true;
             // With the type given, the check for a missing type passes, and the run reaches the
             // count of related documents, which the baseline leaves unset.
             c.tipoRelacion = t("04 - Sustitución de los CFDI previos");
         },
         false,
         {{"TELORINRH (validando partidas)", "Debe insertar comprobantes relacionados en la factura"}},
         "",
         false},
        {"no lines",
         [](CamposDocumento &c) { c.partidas = 0; },
         false,
         {{"TELORINRH (validando partidas)", "Debe insertar partidas en la factura"}},
         "",
         false},
        {"no taxes, the operator goes on",
         [](CamposDocumento &c) { c.impuestos = 0; },
         false,
         {{"TELORINRH (validando partidas)", "No se han agregado impuestos a la Factura, ¿Desea continuar?"}},
         "",
         true,
         {Answer::Yes}},
        {"no taxes, the operator stops",
         [](CamposDocumento &c) { c.impuestos = 0; },
         false,
         {{"TELORINRH (validando partidas)", "No se han agregado impuestos a la Factura, ¿Desea continuar?"}},
         "",
         false,
         {Answer::No}},
        // A global invoice (the public in general), dated 2 January 2027: the authority's pairs of
        // Periodicidad and Meses, the regime of the bimonthly one, and a period that has ended.
        {"global: December's monthly receipt on 2 January", global("04", "12"), false, {}, "", true},
        {"global: last November-December by bimonths, issuer 621",
         global("05", "18", "", "621"),
         false,
         {},
         "",
         true},
        {"global: monthly with a bimonth",
         global("04", "13"),
         false,
         {{"TELORINRH", "Los Meses 13 a 18 (bimestres) van solo con la Periodicidad 05 (Bimestral), y la "
                        "Periodicidad 05 solo con ellos."}},
         "Meses",
         false},
        {"global: bimonthly with a month",
         global("05", "03", "", "621"),
         false,
         {{"TELORINRH", "Los Meses 13 a 18 (bimestres) van solo con la Periodicidad 05 (Bimestral), y la "
                        "Periodicidad 05 solo con ellos."}},
         "Meses",
         false},
        {"global: bimonthly for an issuer of another regime",
         global("05", "18", "", "601"),
         false,
         {{"TELORINRH", "La Periodicidad 05 (Bimestral) es solo para el emisor del Régimen Fiscal 621."}},
         "Periodicidad",
         false},
        {"global: a regime typed as the periodicity",
         global("601", "12"),
         false,
         {{"TELORINRH", "El campo Periodicidad no es válido: elija uno de la lista."}},
         "Periodicidad",
         false},
        {"global: a use typed as the months",
         global("04", "G03"),
         false,
         {{"TELORINRH", "El campo Meses no es válido: elija uno de la lista."}},
         "Meses",
         false},
        {"global: the current month has not ended",
         global("04", "01"),
         false,
         {{"TELORINRH", "El periodo de los Meses 01 del año 2027 aún no termina: el comprobante global se "
                        "emite al terminar su periodo."}},
         "Meses",
         false},
        {"global: a daily receipt of the current month", global("01", "01"), false, {}, "", true},
        {"global: December of the year chosen as this one has not come",
         global("04", "12", "2027"),
         false,
         {{"TELORINRH", "El periodo de los Meses 12 del año 2027 aún no termina: el comprobante global se "
                        "emite al terminar su periodo."}},
         "Meses",
         false},
        {"global: a year before the last",
         global("04", "12", "2025"),
         false,
         {{"TELORINRH", "El campo Año debe ser el año en curso o el anterior."}},
         "Anio",
         false},
    };
    for (const Caso &k : kCasos) {
        // A new copy for each case, so that no change leaks into the next one.
        CamposDocumento c = completo();
        k.cambia(c);
        RecordingSink sink;
        // Set before the call because the question is asked, and its reply read, while the checks
        // run.
        sink.answers = k.respuestas;
        auto r = RevisaDocumento(db(), sink, c, k.vistaPrevia);
        // Must be an ASSERT, as the result is dereferenced below and holds no value on an error.
        // It ends the whole test, so the cases after a failing one do not run; the case name tells
        // where it stopped.
        ASSERT_TRUE(r.ok()) << k.caso << ": " << r.error().text().toStdString();
        EXPECT_EQ(r->continua, k.continua) << k.caso;
        EXPECT_EQ(r->foco, t(k.foco)) << k.caso;
        // Also an ASSERT: the loop below indexes the recorded messages by the expected count and
        // would read past the end if fewer had arrived.
        ASSERT_EQ(sink.messages.size(), qsizetype(k.mensajes.size())) << k.caso;
        for (size_t i = 0; i < k.mensajes.size(); ++i) {
            EXPECT_EQ(sink.messages[qsizetype(i)].title, t(k.mensajes[i].titulo)) << k.caso;
            EXPECT_EQ(sink.messages[qsizetype(i)].text, t(k.mensajes[i].texto)) << k.caso;
        }
    }
}

namespace {

// A lease receipt to a receiver in Texas with the foreign-trade complement, staged by CAJA1.
CamposDocumento exportacion()
{
    // Starts from the valid baseline, so only the receiver and export data differ, and the general
    // checks stay quiet in the foreign-trade cases.
    CamposDocumento c = completo();
    c.complementos = QStringLiteral("COMERCIO EXTERIOR");
    c.exportacion = QStringLiteral("02 - Definitiva con clave A1");
    c.rfc = QStringLiteral("XEXX010101000");
    // The residence is held twice, as key and as text. A case that changes it has to set both, as
    // the one with residence in Mexico does.
    c.residenciaFiscal = QStringLiteral("USA");
    c.residenciaFiscalTexto = t("Estados Unidos (los)");
    c.numRegIdTrib = QStringLiteral("123456789");
    c.direccion = QStringLiteral("MAIN ST 100");
    // Must be a state the catalog lists for USA: because that country has states listed, a state
    // outside them, such as Ohio, is refused.
    c.estado = QStringLiteral("Texas");
    c.pais = QStringLiteral("USA"); // the form's list gives the key
    c.codigoPostal = QStringLiteral("75001");
    // Names the operator and the capture, the same pair the test writes to QUIEN and CAPTURA. It
    // ties this document to its own staged row and not to that of CAJA2.
    c.captura = {QStringLiteral("CAJA1"), QStringLiteral("C1")};
    return c;
}

// Moves only the address. The foreign RFC and the USA residence stay, so those checks still pass
// and the case gets as far as the address catalogs. Colonia, city and municipality are left unset,
// which is accepted.
void enMexico(CamposDocumento &c)
{
    c.pais = QStringLiteral("MEX");
    c.estado = t("Ciudad de México");
    c.codigoPostal = QStringLiteral("06600");
}

// A national RFC is accepted with the complement only on a transfer whose motive is 02. This sets
// the RFC and the type; the motive comes from the staged row, so a case must supply it too.
void nacionalTraslado(CamposDocumento &c)
{
    c.rfc = QStringLiteral("URE180429TM6");
    c.tipoComprobante = QStringLiteral("T - Traslado");
}

} // namespace

// Each case has at most one fault and expects at most one message, which pins which check speaks
// and the field it marks.
TEST_P(RevisaDocumentoTest, foreignTradeChecksTheReceiverAndItsAddress)
{
    // The transfer motive staged by this capture, and another capture's that must not count.
    for (const auto &[quien, captura, motivo] :
         {std::tuple{"CAJA1", "C1", "01"}, std::tuple{"CAJA2", "C2", "02"}})
        ejecuta(QStringLiteral("INSERT INTO TEMP_COMERCIOEXTERIOR (SERIE, FOLIO, MOTIVOTRASLADO, QUIEN, "
                               "CAPTURA, ECALLE, EESTADO, EPAIS, ECODIGOPOSTAL) VALUES ('', 0, ?, ?, ?, "
                               "'AV. REFORMA', 'CIUDAD DE MEXICO', 'MEXICO', '06600')"),
                {t(motivo), t(quien), t(captura)});
    // Touches only the row of CAJA1. The row of CAJA2 keeps motive 02, so if the check read the
    // wrong capture, a transfer staged with 01 would pass and its case would fail.
    const QString otroMotivo = QStringLiteral("UPDATE TEMP_COMERCIOEXTERIOR SET MOTIVOTRASLADO = ? "
                                              "WHERE QUIEN = 'CAJA1'");
    const char *kGenerico =
        "Se debe registrar el RFC genérico extranjero cuando se incluye el complemento de "
        "Comercio exterior y el Tipo de Comprobante no es Traslado.";
    // Differs from the text above in its ending: that one answers a receipt that is not a
    // transfer, this one a transfer whose motive is other than 02.
    const char *kMotivo = "Se debe registrar el RFC genérico extranjero cuando se incluye el complemento de "
                          "Comercio exterior y el Motivo Traslado no es igual a la clave 02.";
    const struct Caso {
        const char *caso;
        std::function<void(CamposDocumento &)> cambia;
        const char *motivo; // this capture's staged motive
        bool vistaPrevia;
        const char *titulo;
        // Also decides the verdict: the loop below derives from it whether the checks should go
        // on, so a case that expects a stop must give a text.
        const char *texto; // "" when the checks go on
        const char *foco;
    } kCasos[] = {
        {"foreign receiver in Texas", [](CamposDocumento &) {}, "01", false, "", "", ""},
        {"residence in Mexico",
         [](CamposDocumento &c) {
             c.residenciaFiscal = QStringLiteral("MEX");
             c.residenciaFiscalTexto = t("México");
         },
         "01", false, "TELORINRH",
         "La Residencia Fiscal debe ser distinta de 'México' cuando el receptor sea extranjero y se incluya "
         "el "
         "complemento de Comercio Exterior.",
         "ResidenciaFiscal"},
        {"national RFC on an income receipt",
         [](CamposDocumento &c) { c.rfc = QStringLiteral("URE180429TM6"); }, "02", false, "VARNEL", kGenerico,
         "RFC"},
        {"national RFC on a transfer whose motive is not 02", nacionalTraslado, "01", false, "VARNEL",
         kMotivo, "RFC"},
        {"national RFC on a transfer with motive 02", nacionalTraslado, "02", false, "", "", ""},
        {"national RFC on a transfer typed as its description, motive 02",
         [](CamposDocumento &c) {
             nacionalTraslado(c);
             // Set after the helper, which writes "T - Traslado". Without a key in front, the type
             // can only be known by its description, which SetUp stores in the catalog.
             c.tipoComprobante = QStringLiteral("Traslado");
         },
         "02", false, "", "", ""},
        {"no street", [](CamposDocumento &c) { c.direccion = QStringLiteral("  "); }, "01", false,
         "TELORINRH", "El campo Direccion del Receptor es requerido.", "Direccion"},
        {"no state", [](CamposDocumento &c) { c.estado.clear(); }, "01", false, "TELORINRH",
         "El campo Estado del Receptor es requerido.", "Estado"},
        {"no country", [](CamposDocumento &c) { c.pais.clear(); }, "01", false, "TELORINRH",
         "El campo Pais del Receptor es requerido.", "Pais"},
        {"no postal code", [](CamposDocumento &c) { c.codigoPostal = QStringLiteral(" "); }, "01", false,
         "TELORINRH", "El campo Codigo Postal del Receptor es requerido.", "CodigoPostal"},
        {"no street in the preview: every title is VARNEL", [](CamposDocumento &c) { c.direccion.clear(); },
         "01", true, "VARNEL", "El campo Direccion del Receptor es requerido.", "Direccion"},
        {"a country of no catalog", [](CamposDocumento &c) { c.pais = QStringLiteral("ATL"); }, "01", false,
         "TELORINRH",
         "El campo País del Receptor (\"ATL\") no es una clave del catálogo de países: elija el país de la "
         "lista.",
         "Pais"},
        // The country is the catalog's key; its name is text, not a choice of the list.
        {"a country by its name", [](CamposDocumento &c) { c.pais = t("Estados Unidos (los)"); }, "01", false,
         "TELORINRH",
         "El campo País del Receptor (\"Estados Unidos (los)\") no es una clave del catálogo de países: "
         "elija el país de la lista.",
         "Pais"},
        {"Mexico by its name",
         [](CamposDocumento &c) {
             enMexico(c);
             // Must follow enMexico, which sets MEX. The rest of the address is then valid, and
             // the country's name is the only thing left to refuse.
             c.pais = t("MEXICO");
         },
         "01", false, "TELORINRH",
         "El campo País del Receptor (\"MEXICO\") no es una clave del catálogo de países: elija el país de "
         "la lista.",
         "Pais"},
        {"in a country whose states the catalog lists, a state it does not list",
         [](CamposDocumento &c) { c.estado = t("Ohio"); }, "01", false, "TELORINRH",
         "El Estado no es Válido.", "Estado"},
        {"a Mexican address of the catalogs, no colonia", enMexico, "01", false, "", "", ""},
        {"a Mexican address whatever the key's letter case",
         [](CamposDocumento &c) {
             enMexico(c);
             // The lower-case key must be accepted as Mexico's; the rest of the address comes from
             // the helper and is valid.
             c.pais = t("mex");
         },
         "01", false, "", "", ""},
        {"a Mexican state of no catalog, with a quote in it",
         [](CamposDocumento &c) {
             enMexico(c);
             // The quote has to reach the lookup as plain data. If it were pasted into a statement
             // it would break the SQL, and the case would fail on the error instead of getting the
             // ordinary "not valid" message.
             c.estado = QStringLiteral("O'HIGGINS");
         },
         "01", false, "TELORINRH", "El Estado no es Válido.", "Estado"},
        {"a Mexican postal code of no catalog",
         [](CamposDocumento &c) {
             enMexico(c);
             // Only the receiver's code changes; the place of issue keeps 06600, so the message
             // and the mark belong to the address.
             c.codigoPostal = QStringLiteral("99999");
         },
         "01", false, "TELORINRH", "El Código Postal no es Válido.", "CodigoPostal"},
        {"a colonia of the catalog",
         [](CamposDocumento &c) {
             enMexico(c);
             // A colonia is accepted here together with its postal code 06600 and its
             // municipality. The next case keeps that code and gives ROMA, which is refused.
             c.colonia = t("Juárez");
             c.delegacion = t("Cuauhtémoc");
         },
         "01", false, "", "", ""},
        {"a colonia of no catalog",
         [](CamposDocumento &c) {
             enMexico(c);
             c.colonia = QStringLiteral("ROMA");
         },
         "01", false, "TELORINRH", "El Campo Colonia no es Válido.", "Colonia"},
        {"a city of no catalog",
         [](CamposDocumento &c) {
             enMexico(c);
             c.ciudad = QStringLiteral("SPRINGFIELD");
         },
         "01", false, "TELORINRH", "El Campo Ciudad (Localidad) no es Válido.", "Ciudad"},
        {"a municipality of no catalog",
         [](CamposDocumento &c) {
             enMexico(c);
             // Given without a colonia, which shows that the municipality is checked by itself.
             c.delegacion = t("Coyoacán");
         },
         "01", false, "TELORINRH", "El Campo Delegacion (Municipio) no es Válido.", "Delegacion"},
        {"without the complement the address is not checked",
         [](CamposDocumento &c) {
             c.complementos.clear();
             c.exportacion = QStringLiteral("01 - No aplica");
             c.direccion.clear();
             // An empty street and an unknown country would each stop the command under the
             // complement, so passing with both shows that the address checks depend on it.
             c.pais = QStringLiteral("ATLANTIDA");
         },
         "01", false, "", "", ""},
    };
    for (const Caso &k : kCasos) {
        // The staged row outlives each pass of the loop, so the motive is rewritten every time;
        // otherwise a case would run with the one left by the case before.
        ejecuta(otroMotivo, {t(k.motivo)});
        CamposDocumento c = exportacion();
        k.cambia(c);
        RecordingSink sink;
        auto r = RevisaDocumento(db(), sink, c, k.vistaPrevia);
        ASSERT_TRUE(r.ok()) << k.caso << ": " << r.error().text().toStdString();
        // An empty expected text means a pass. This one flag then fixes the verdict,
        // datosGenerales and the number of messages: 0 on a pass, 1 on a stop.
        const bool sigue = *k.texto == '\0';
        EXPECT_EQ(r->continua, sigue) << k.caso;
        // Raised exactly when one of these cases stops, so it is the opposite of the verdict
        // throughout this table.
        EXPECT_EQ(r->datosGenerales, !sigue) << k.caso;
        EXPECT_EQ(r->foco, t(k.foco)) << k.caso;
        ASSERT_EQ(sink.messages.size(), sigue ? 0 : 1) << k.caso;
        // On a pass the list is empty and has no first message to read.
        if (!sigue) {
            EXPECT_EQ(sink.messages.first().title, t(k.titulo)) << k.caso;
            EXPECT_EQ(sink.messages.first().text, t(k.texto)) << k.caso;
        }
    }
}

// No staged data (the complement's form not stored yet): the transfer to a national RFC passes
// the receiver's checks, and what stops it is the complement's missing data.
TEST_P(RevisaDocumentoTest, foreignTradeWithNothingStagedTakesTheTransferAsIs)
{
    CamposDocumento c = exportacion();
    nacionalTraslado(c);
    RecordingSink sink;
    auto r = RevisaDocumento(db(), sink, c, false);
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_FALSE(r->continua);
    // The mark is what tells the two stops apart: a refusal of the national RFC would mark RFC, as
    // it does when the staged motive is 01.
    EXPECT_EQ(r->foco, QStringLiteral("Complementos"));
    ASSERT_EQ(sink.messages.size(), 1);
    // Only the opening of the message is compared, so the rest of its wording can change without
    // breaking this test.
    EXPECT_TRUE(
        sink.messages.first().text.startsWith(t("El complemento de Comercio Exterior no tiene datos")));
}

// The checks before a lease receipt is saved: their order, messages, titles, marked field and
// whether the command goes on.

#include "capture/ValidaDocumento.h"
#include "cfdi/BaseCfdi40.h"

#include <functional>

using namespace capture;
using platform::Answer;
using platform::RecordingSink;

namespace {

QString t(const char *s)
{
    return QString::fromUtf8(s);
}

CamposDocumento completo()
{
    CamposDocumento c;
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
    c.lugarExpedicion = QStringLiteral("06600");
    c.codigoPostal = QStringLiteral("86991");
    c.partidas = 2;
    c.impuestos = 3;
    return c;
}

class RevisaDocumentoTest : public pruebacfdi::BaseCfdi40 {
protected:
    void SetUp() override
    {
        BaseCfdi40::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecuta(QStringLiteral(
            "INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES ('G03', 'Gastos en general')"));
        ejecuta(QStringLiteral("INSERT INTO CAT_TIPORELACION (C_TIPORELACION, DESCRIPCION) VALUES ('04', ?)"),
                {t("Sustitución de los CFDI previos")});
    }
};
TELORINA_DB_TEST_SUITE(RevisaDocumentoTest);

struct Esperado {
    const char *titulo;
    const char *texto;
};

} // namespace

TEST_P(RevisaDocumentoTest, checksInOrderWithTheirMessages)
{
    const struct Caso {
        const char *caso;
        std::function<void(CamposDocumento &)> cambia;
        bool vistaPrevia;
        std::vector<Esperado> mensajes;
        const char *foco;
        bool continua;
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
    };
    for (const Caso &k : kCasos) {
        CamposDocumento c = completo();
        k.cambia(c);
        RecordingSink sink;
        sink.answers = k.respuestas;
        auto r = RevisaDocumento(db(), sink, c, k.vistaPrevia);
        ASSERT_TRUE(r.ok()) << k.caso << ": " << r.error().text().toStdString();
        EXPECT_EQ(r->continua, k.continua) << k.caso;
        EXPECT_EQ(r->foco, t(k.foco)) << k.caso;
        ASSERT_EQ(sink.messages.size(), qsizetype(k.mensajes.size())) << k.caso;
        for (size_t i = 0; i < k.mensajes.size(); ++i) {
            EXPECT_EQ(sink.messages[qsizetype(i)].title, t(k.mensajes[i].titulo)) << k.caso;
            EXPECT_EQ(sink.messages[qsizetype(i)].text, t(k.mensajes[i].texto)) << k.caso;
        }
    }
}

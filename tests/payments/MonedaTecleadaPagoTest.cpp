// A payment received in dollars, typed into the payment form as an office types it: "USD" typed
// after the currency the box shows names no currency and is refused before anything is added or
// saved, naming the box; typed over it, the payment goes out in dollars with the rate and the
// equivalence typed beside it, and the amount they give.

#include "PagosPrueba.h"
#include "cfdi/SelloDb.h"
#include "cfdi/TimbradoPrueba.h"
#include "payments/ui/frmFacturar_Pagos.h"
#include "printing/ui/EntornoImpresion.h"
#include "support/ContextoForma.h"
#include "support/ProveedorDoble.h"
#include "support/SesionGeneracion.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using payments::ui::frmFacturar_Pagos;
using pruebapagos::t;

namespace monedatecleada {

const QString kUuid = QStringLiteral("8C1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4E");

class MonedaTecleadaPagoTest : public pruebapagos::BasePagos {
protected:
    void SetUp() override
    {
        BasePagos::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecuta(t("UPDATE SUCURSALES SET IVA = 16, REGIMEN = '601'"));
        ejecuta(t("UPDATE CAT_MONEDA SET DESCRIPCION = 'Peso Mexicano' WHERE C_MONEDA = 'MXN'"));
        ejecuta(t("UPDATE CAT_MONEDA SET DESCRIPCION = 'Dólar americano' WHERE C_MONEDA = 'USD'"));
        facturaTimbrada(1, "5000");
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), t("CAJA1"));
        ASSERT_TRUE(testsupport::agregaOperador(db(), QStringLiteral("CAJA1"), {shell::Permiso::p_todo}));
        estacion->ctx->NombreEquipo = t("EQUIPO1");
        estacion->ctx->RFCContribuyente = t("EKU9003173C9");
        const pac::ClienteTimbrado c = testsupport::timbraSobreSello(db(), kUuid);
        forma = std::make_unique<frmFacturar_Pagos>(*estacion->ctx, nullptr);
        forma->impresion().carpetaPrograma = carpeta.path();
        forma->fijaClientesTimbrado(pac::ClientesTimbrado{c, c, c});
        forma->show();
    }
    void TearDown() override
    {
        forma.reset();
        estacion.reset();
        BasePagos::TearDown();
    }
    static void escribe(QLineEdit *e, const QString &texto)
    {
        e->setFocus();
        e->selectAll();
        testsupport::teclea(e, texto);
    }
    std::string ultimo() const
    {
        return sink.messages.isEmpty() ? std::string() : sink.messages.last().text.toStdString();
    }

    std::unique_ptr<testsupport::ContextoForma> estacion;
    std::unique_ptr<frmFacturar_Pagos> forma;
};
TELORINA_DB_TEST_SUITE(MonedaTecleadaPagoTest);

TEST_P(MonedaTecleadaPagoTest, aPaymentTypedInDollarsGoesOutInDollarsWithItsRateAndEquivalence)
{
    escribe(forma->txtRFC, t("URE180429TM6"));
    escribe(forma->txtNombreCliente, t("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
    escribe(forma->txtCodigoPostal, t("86991"));
    forma->txtRegimenFiscalReceptor->setEditText(t("601"));
    forma->txtFormaDePagoP->setEditText(t("03"));
    ASSERT_TRUE(forma->txtMonedaP->currentText().startsWith(t("MXN"))) << "the box shows the peso";
    const QString peso = forma->txtMonedaP->currentText();

    // "USD" typed after the peso the box shows.
    auto *moneda = forma->txtMonedaP->lineEdit();
    moneda->setFocus();
    moneda->end(false);
    testsupport::teclea(moneda, t("USD"));
    QTest::keyClick(moneda, Qt::Key_Return);
    EXPECT_EQ(forma->txtMonedaP->currentText(), peso + t("USD")) << "what was typed stays to be mended";
    escribe(forma->TDBTipoCambioP, t("20"));
    escribe(forma->txtEquivalenciaDR, t("20"));
    forma->optBuscaPagoFolio->click();
    escribe(forma->txtSerieDR, t("A"));
    escribe(forma->txtFolioDR, t("1"));
    escribe(forma->txtImportePagado, t("5800"));
    const QString refusal =
        t("El campo MonedaP no es válido: \"%1\" no está en la lista; elija uno de la lista.")
            .arg(peso + t("USD"));
    sink.messages.clear();
    EXPECT_FALSE(forma->AgregaDocumento());
    EXPECT_EQ(ultimo(), refusal.toStdString());
    ASSERT_EQ(forma->pagos().size(), 1);
    EXPECT_TRUE(forma->pagos().first().documentos.isEmpty()) << "nothing added";
    sink.messages.clear();
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(ultimo(), refusal.toStdString());
    EXPECT_EQ(valor(t("SELECT COUNT(*) FROM HONORARIOS WHERE SERIE = 'P'")).toInt(), 0);

    // Typed over it: the dollar, with the rate and the equivalence typed beside it.
    moneda->setFocus();
    moneda->selectAll();
    testsupport::teclea(moneda, t("usd"));
    QTest::keyClick(moneda, Qt::Key_Return);
    EXPECT_TRUE(forma->txtMonedaP->currentText().startsWith(t("USD - ")))
        << forma->txtMonedaP->currentText().toStdString();
    EXPECT_EQ(forma->TDBTipoCambioP->text(), t("20"));
    escribe(forma->txtEquivalenciaDR, t("20"));
    escribe(forma->txtFolioDR, t("1"));
    escribe(forma->txtImportePagado, t("5800"));
    sink.messages.clear();
    ASSERT_TRUE(forma->AgregaDocumento()) << ultimo();
    EXPECT_EQ(forma->TDBMonto->text(), t("290.00")) << "5,800 pesos at 20 pesos a dollar";
    EXPECT_EQ(forma->TDBTipoCambioP->text(), t("20"));

    sink.messages.clear();
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    ASSERT_EQ(forma->FolioDocumento(), 1) << ultimo();
    ASSERT_TRUE(forma->TimbradoExitoso()) << ultimo();
    auto cadena = cfdi::leeCadenaOriginal(db(), t("P"), 1);
    ASSERT_TRUE(cadena.ok() && cadena->has_value());
    const QString xml = carpetaPagos() + t("/P1.xml");
    const auto check = pruebacfdi::satCheck(xml, **cadena);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    const QByteArray archivo = pruebacfdi::leeArchivo(xml);
    EXPECT_TRUE(archivo.contains("MonedaP=\"USD\"")) << archivo.toStdString();
    EXPECT_TRUE(archivo.contains("TipoCambioP=\"20.000000\"")) << archivo.toStdString();
    EXPECT_TRUE(archivo.contains("Monto=\"290.00\"")) << archivo.toStdString();
    EXPECT_TRUE(archivo.contains("EquivalenciaDR=\"20.000000\"")) << archivo.toStdString();
    EXPECT_TRUE(archivo.contains("ImpPagado=\"5800.00\"")) << archivo.toStdString();
}

} // namespace monedatecleada

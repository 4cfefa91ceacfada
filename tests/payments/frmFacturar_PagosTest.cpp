// The payment-receipt form, offscreen through its widgets: the customer, one payment paying two
// stamped lease receipts (one by folio, one by UUID), "Generar Documento" against a provider
// double; the checks; a payment removed with its documents.

#include "payments/ui/frmFacturar_Pagos.h"
#include "PagosPrueba.h"
#include "cfdi/SelloDb.h"
#include "cfdi/TimbradoPrueba.h"
#include "pac/TimbreFiscal.h"
#include "printing/ui/EntornoImpresion.h"
#include "support/ContextoForma.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace payments;
using namespace pruebapagos;
using payments::ui::frmFacturar_Pagos;

namespace {

const QString kUuid = QStringLiteral("8C1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D");

class frmPagosTest : public BasePagos {
protected:
    void SetUp() override
    {
        BasePagos::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecuta(t("UPDATE SUCURSALES SET IVA = 16, REGIMEN = '601'"));
        ejecuta(t("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (2, 'DFACTURE', 'urn:d', "
                  "'https://d.example/post')"));
        facturaTimbrada(1, "1000");
        facturaTimbrada(2, "2000");
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), t("CAJA1"));
        estacion->ctx->NombreEquipo = t("EQUIPO1");
        estacion->ctx->RFCContribuyente = t("EKU9003173C9");
        forma = std::make_unique<frmFacturar_Pagos>(*estacion->ctx);
        forma->impresion().carpetaPrograma = carpeta.path();
        const pac::ClienteTimbrado c = [this](pac::EntornoPac &e, const pac::SolicitudTimbrado &s) {
            const QString sello = valor(t("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                                        {s.serie, s.folio})
                                      .toString();
            const QString timbre = pruebacfdi::timbreFiscal(kUuid, sello);
            e.estado.EstatusHttpPAC = t("200");
            return pac::GuardaTimbre(e, s.serie, s.folio, s.ruta, timbre, pac::LeeTimbre(timbre), false);
        };
        forma->setClientesTimbrado(pac::ClientesTimbrado{c, c, c});
    }
    void TearDown() override
    {
        forma.reset();
        estacion.reset();
        BasePagos::TearDown();
    }

    void escribe(QLineEdit *e, const QString &texto)
    {
        e->clear();
        QTest::keyClicks(e, texto);
    }
    void cliente()
    {
        escribe(forma->txtRFC, t("URE180429TM6"));
        escribe(forma->txtNombreCliente, t("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
        escribe(forma->txtCodigoPostal, t("86991"));
        forma->txtRegimenFiscalReceptor->setEditText(t("601"));
    }
    bool agregaPorFolio(const char *folio, const char *pagado = "")
    {
        escribe(forma->txtSerieDR, t("A"));
        escribe(forma->txtFolioDR, t(folio));
        escribe(forma->txtImportePagado, t(pagado));
        return forma->AgregaDocumento();
    }

    std::unique_ptr<testsupport::ContextoForma> estacion;
    std::unique_ptr<frmFacturar_Pagos> forma;
};
TELORINA_DB_TEST_SUITE(frmPagosTest);

TEST_P(frmPagosTest, generatesAStampedReceiptForTwoInvoices)
{
    EXPECT_EQ(forma->txtSerie->currentText(), t("P"));
    cliente();
    forma->txtFormaDePagoP->setEditText(t("03"));
    ASSERT_TRUE(agregaPorFolio("1", "580"));
    escribe(forma->txtUUIDDR, uuidFactura(2).toLower());
    ASSERT_TRUE(forma->AgregaDocumento())
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    EXPECT_EQ(forma->MSFGDR->rowCount(), 2);
    EXPECT_EQ(forma->TDBMonto->text(), t("2900.00"));
    EXPECT_EQ(forma->TDBNMontoTotalPagos->text(), t("2900.00"));

    sink.messages.clear();
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    ASSERT_EQ(forma->FolioDocumento(), 1)
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    EXPECT_TRUE(forma->TimbradoExitoso());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, t("Recibo de Pago 1 GENERADA EXITOSAMENTE"));
    auto cadena = cfdi::leeCadenaOriginal(db(), t("P"), 1);
    ASSERT_TRUE(cadena.ok() && cadena->has_value());
    const auto check = pruebacfdi::satCheck(carpetaPagos() + t("/P1.xml"), **cadena);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(QFile::exists(carpetaPagos() + t("/P1.PDF")));
    // The form starts again.
    EXPECT_TRUE(forma->txtRFC->text().isEmpty());
    EXPECT_EQ(forma->pagos().size(), 1);
    EXPECT_TRUE(forma->pagos().first().documentos.isEmpty());

    // A second receipt for the first invoice continues from the first.
    cliente();
    ASSERT_TRUE(agregaPorFolio("1"));
    EXPECT_EQ(forma->MSFGDR->item(0, 4)->text(), t("2"));
    EXPECT_EQ(forma->MSFGDR->item(0, 5)->text(), t("580.00"));
}

TEST_P(frmPagosTest, checksBeforeSavingAndAsksForAnotherCustomersInvoice)
{
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_TRUE(sink.messages.last().text.contains(t("RFC"))) << sink.messages.last().text.toStdString();
    cliente();
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    EXPECT_TRUE(sink.messages.last().text.contains(t("agregue al menos un documento")))
        << sink.messages.last().text.toStdString();

    escribe(forma->txtRFC, t("XAXX010101000"));
    sink.answers = {platform::Answer::No};
    EXPECT_FALSE(agregaPorFolio("1"));
    EXPECT_TRUE(sink.messages.last().text.contains(t("no del receptor")))
        << sink.messages.last().text.toStdString();
    EXPECT_EQ(forma->pagos().first().documentos.size(), 0);
    EXPECT_FALSE(agregaPorFolio("99"));
    EXPECT_EQ(sink.messages.last().text, t("No existe ese documento"));
    EXPECT_EQ(valor(t("SELECT COUNT(*) FROM PAGOS")).toInt(), 0);
}

TEST_P(frmPagosTest, removingAPaymentKeepsTheOtherOnesDocuments)
{
    cliente();
    ASSERT_TRUE(agregaPorFolio("1"));
    QTest::mouseClick(forma->cmdNuevoPago, Qt::LeftButton);
    ASSERT_TRUE(agregaPorFolio("2", "100"));
    ASSERT_EQ(forma->pagos().size(), 2);
    forma->MSFGPagos->selectRow(0);
    emit forma->MSFGPagos->cellClicked(0, 0);
    QTest::mouseClick(forma->cmdEliminarPago, Qt::LeftButton);
    ASSERT_EQ(forma->pagos().size(), 1);
    EXPECT_EQ(forma->pagos().first().controlRP, 2);
    EXPECT_EQ(forma->MSFGDR->item(0, 1)->text(), t("2"));
    QTest::mouseClick(forma->cmdNuevoPago, Qt::LeftButton);
    EXPECT_EQ(forma->pagos().last().controlRP, 3);
}

} // namespace

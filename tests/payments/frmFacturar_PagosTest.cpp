// The payment-receipt form, offscreen through its widgets: the customer, one payment paying two
// stamped lease receipts (one by folio, one by UUID), "Generar Documento" against a provider
// double; the checks; a payment removed with its documents.

#include "payments/ui/frmFacturar_Pagos.h"
#include "PagosPrueba.h"
#include "capture/ui/CajaImporte.h"
#include "capture/ui/PanelImpuestos.h"
#include "capture/ui/PanelPlegable.h"
#include "cfdi/SelloDb.h"
#include "cfdi/TimbradoPrueba.h"
#include "fakes/LoopbackServer.h"
#include "fakes/PacDobles.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmGridClientes.h"
#include "pac/Configuracion.h"
#include "payments/ui/PanelPagos.h"
#include "payments/ui/RelacionadosPago.h"
#include "payments/ui/frmBuscarFacPago.h"
#include "payments/ui/frmDetPago.h"
#include "platform/settings/Settings.h"
#include "printing/ui/EntornoImpresion.h"
#include "shell/Permisos.h"
#include "shell/ui/frmAyuda.h"
#include "support/AvisoSinQR.h"
#include "support/CasoCajaCatalogo.h"
#include "support/CertificadosPrueba.h"
#include "support/ContextoForma.h"
#include "support/ListaClientes.h"
#include "support/ProveedorDoble.h"
#include "support/SesionGeneracion.h"
#include "support/TextoCortado.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using payments::ui::frmBuscarFacPago;
using payments::ui::frmDetPago;
using payments::ui::frmFacturar_Pagos;
using pruebapagos::d;
using pruebapagos::t;
using pruebapagos::uuidFactura;

namespace {

// The UUID that both stamping doubles put on a receipt, the one set in SetUp and the loopback one.
// Tests look for it in DATOSELECTRONICA after generating.
const QString kUuid = QStringLiteral("8C1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D");

// Fixture of the payment-receipt form. Each test starts with invoices A 1 and A 2 stamped for the
// same receiver, with totals of 1160.00 and 2320.00 (1000 and 2000 plus 16 % IVA), an operator who
// holds p_todo, and a form whose stamping clients are doubles. Helpers fill the receiver and add
// documents the way an operator would; two more swap the doubles for a loopback provider and
// generate the first receipt.
class frmPagosTest : public pruebapagos::BasePagos {
protected:
    void SetUp() override
    {
        BasePagos::SetUp();
        // A skip or fatal failure in the base only leaves the base's own SetUp, so the rest is
        // stopped here before it touches a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rate set here is what the amounts in the tests rest on: 1000 becomes 1160.00 and
        // 2000 becomes 2320.00.
        ejecuta(t("UPDATE SUCURSALES SET IVA = 16, REGIMEN = '601'"));
        ejecuta(t("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (2, 'DFACTURE', 'urn:d', "
                  "'https://d.example/post')"));
        facturaTimbrada(1, "1000");
        facturaTimbrada(2, "2000");
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), t("CAJA1"));
        // The operator signed in, as the operators' editor leaves one: the form reads the rights
        // from the database when it generates.
        ASSERT_TRUE(testsupport::agregaOperador(db(), QStringLiteral("CAJA1"), {shell::Permiso::p_todo}));
        estacion->ctx->NombreEquipo = t("EQUIPO1");
        estacion->ctx->RFCContribuyente = t("EKU9003173C9");
        // One client double fills the three places of ClientesTimbrado, so whichever the form
        // takes, the receipt comes back stamped with kUuid and no network is used.
        const pac::ClienteTimbrado c = testsupport::timbraSobreSello(db(), kUuid);
        clientes = pac::ClientesTimbrado{c, c, c};
        nuevaForma();
    }
    // The form opened again (after a catalog or a setting changed), stamping at the double.
    void nuevaForma(std::function<QWidget *(const QString &)> abre = {})
    {
        // The new form is built before the old one is destroyed by the assignment. What was typed
        // in the old form is lost, and pointers to its widgets no longer hold, so a test must take
        // them again. The callback receives the name of a form to be opened, which lets a test
        // record the request.
        forma = std::make_unique<frmFacturar_Pagos>(*estacion->ctx, nullptr, std::move(abre));
        forma->impresion().carpetaPrograma = carpeta.path();
        // The optional is dereferenced without asking, so this can run only after SetUp has filled
        // clientes.
        forma->fijaClientesTimbrado(*clientes);
    }
    void TearDown() override
    {
        // The form refers to the station's context and so is destroyed before it; the base, which
        // holds the database, goes last.
        forma.reset();
        estacion.reset();
        BasePagos::TearDown();
    }

    void escribe(QLineEdit *e, const QString &texto)
    {
        // The text goes in key by key, so the box's own filters act on it: letters turn to
        // capitals or are dropped where the box asks for it. An empty text sends no key and just
        // leaves the box cleared.
        e->clear();
        QTest::keyClicks(e, texto);
    }
    void cliente()
    {
        // This is the receiver the invoices of facturaTimbrada are made out to by default, so
        // adding A 1 or A 2 after it raises no question about another customer. Generating empties
        // the form, and a test that generates twice calls this again.
        escribe(forma->txtRFC, t("URE180429TM6"));
        escribe(forma->txtNombreCliente, t("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
        escribe(forma->txtCodigoPostal, t("86991"));
        forma->txtRegimenFiscalReceptor->setEditText(t("601"));
    }
    bool agregaPorFolio(const char *folio, const char *pagado = "")
    {
        // The mode is chosen first because it decides which boxes AgregaDocumento reads. An empty
        // amount pays the whole open balance: "1" alone pays 1160.00, while "1" with "580" pays
        // half and leaves 580.00.
        forma->optBuscaPagoFolio->click();
        escribe(forma->txtSerieDR, t("A"));
        escribe(forma->txtFolioDR, t(folio));
        escribe(forma->txtImportePagado, t(pagado));
        return forma->AgregaDocumento();
    }
    bool agregaPorUuid(const QString &uuid)
    {
        // The amount box is not touched here, so the document goes in with what that box holds at
        // the time. After an add with an amount the full balance is still expected: 580 for A 1,
        // then A 2 by UUID at 2320.00.
        forma->optAgregaPagoUUID->click();
        escribe(forma->txtUUIDDR, uuid);
        return forma->AgregaDocumento();
    }

    // The real stamping clients, pointed at a loopback double of the provider; the form opened
    // again with them.
    void conectaProveedor(fakes::LoopbackServer &servidor)
    {
        // The settings and provider rows must be in place before the form is built at the end of
        // this helper. That last step also means the helper comes first in a test: anything typed
        // earlier would be lost with the old form.
        estacion->settings->setBoolean(QString::fromLatin1(pac::clave::PermiteHttp), true);
        estacion->settings->setValue(QString::fromLatin1(pac::clave::EspacioAteb),
                                     t("https://ateb.example/timbradov2"));
        estacion->settings->setInteger(QString::fromLatin1(pac::clave::TiempoConexion), 2);
        estacion->settings->setInteger(QString::fromLatin1(pac::clave::TiempoEspera), 5);
        ejecuta(t("UPDATE VARSIS SET USUARIOPAC = 'usuario.ateb', PASSWORDPAC = 'clave'"));
        // The two addresses differ on purpose: URLPOST is the loopback server, and URLSOAP a
        // reserved example name that answers nothing. The request count a test checks shows that
        // the posting address was the one used.
        ejecuta(t("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (1, 'ATEB', ?, ?)"),
                {t("https://ateb.example/timbradov2/GeneraTimbre"), servidor.url(t("/timbradov2/ws.asmx"))});
        // serverNow() is joined in as SQL text, not bound as a value, because it has to be
        // evaluated by the database.
        ejecuta(
            t("INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, HORAACTUALIZACION) VALUES (1, "
              "'ATEB', 1, 1, ") +
            db().serverNow() + t(", 24)"));
        servidor.answerWith("/timbradov2/ws.asmx", [](const fakes::Recorded &r) {
            // The stamp carries the seal of the document it was sent.
            const QByteArray cfdi = QByteArray::fromBase64(
                fakes::ValorEnSolicitud(r.body, QStringLiteral("cfdiBytes")).toLatin1());
            // The blank before the name and the equals sign after it keep longer attribute names
            // that contain "Sello" from matching. Were there no match, the captured text, and so
            // the stamp's seal, would be empty.
            static const QRegularExpression sello(QStringLiteral(" Sello=\"([^\"]+)\""));
            fakes::DatosTimbre timbre;
            timbre.uuid = kUuid;
            timbre.selloCFD = sello.match(QString::fromUtf8(cfdi)).captured(1);
            return fakes::Canned{
                200, "text/xml",
                fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"), fakes::TimbreFalso(timbre)), 0};
        });
        // Built without nuevaForma, which would put the doubles of SetUp back. With no clients
        // fixed, the form makes its own from the settings and rows written above.
        forma = std::make_unique<frmFacturar_Pagos>(*estacion->ctx);
        forma->impresion().carpetaPrograma = carpeta.path();
    }

    // "Generar Documento" makes receipt P1, stamped by the loopback provider with its UUID; the
    // final file passes the tax authority's checks against the stored original string.
    bool generaPrimero(const fakes::LoopbackServer &servidor)
    {
        // Used once per test on a fresh database: it expects folio 1, and exactly one request at
        // the server, so a refusal made earlier in the test must not have reached the provider.
        sink.messages.clear();
        QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
        // The last message is kept for the failure text, since a refused receipt tells its reason
        // there. An empty sink gives an empty string, because last() needs at least one element.
        const std::string ultimo = sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString();
        EXPECT_EQ(forma->FolioDocumento(), 1) << ultimo;
        EXPECT_TRUE(forma->TimbradoExitoso()) << ultimo;
        EXPECT_EQ(servidor.count(), 1);
        EXPECT_EQ(valor(t("SELECT UUID FROM DATOSELECTRONICA WHERE SERIE = 'P' AND FOLIO = 1")).toString(),
                  kUuid);
        auto cadena = cfdi::leeCadenaOriginal(db(), t("P"), 1);
        // A helper that returns a value cannot use the ASSERT macros, so it leaves with false
        // before the original string is dereferenced twice, once for the result and once for the
        // optional inside it. Callers wrap the call in ASSERT_TRUE.
        if (forma->FolioDocumento() != 1 || !cadena.ok() || !cadena->has_value())
            return false;
        const auto check = pruebacfdi::satCheck(carpetaPagos() + t("/P1.xml"), **cadena);
        EXPECT_TRUE(check.ok) << check.salida.toStdString();
        return check.ok;
    }

    // Declared before the form so that, if TearDown does not run its course, reverse destruction
    // still takes the form away first.
    std::unique_ptr<testsupport::ContextoForma> estacion;
    std::unique_ptr<frmFacturar_Pagos> forma;
    // Empty until SetUp has a database to build the clients on. It is kept so that each form
    // opened again receives the same doubles.
    std::optional<pac::ClientesTimbrado> clientes;
};
TELORINA_DB_TEST_SUITE(frmPagosTest);

TEST_P(frmPagosTest, generatesAStampedReceiptForTwoInvoices)
{
    EXPECT_EQ(forma->txtSerie->currentText(), t("P"));
    cliente();
    forma->txtFormaDePagoP->setEditText(t("03"));
    // Half of A 1 and the whole of A 2 are paid: 580.00 + 2320.00 = 2900.00, which both the
    // payment's amount and the receipt's total must show.
    ASSERT_TRUE(agregaPorFolio("1", "580"));
    // The UUID is given in lower case to show that the look-up does not depend on the letters'
    // case.
    ASSERT_TRUE(agregaPorUuid(uuidFactura(2).toLower()))
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    EXPECT_EQ(forma->MSFGDR->rowCount(), 2);
    EXPECT_EQ(forma->TDBMonto->text(), t("2900.00"));
    EXPECT_EQ(forma->TDBNMontoTotalPagos->text(), t("2900.00"));

    QStringList abiertos;
    // Opening the PDF is replaced by a recorder, so no viewer starts and the path can be compared
    // afterwards.
    forma->impresion().abreArchivo = [&abiertos](const QString &ruta) {
        abiertos << ruta;
        return -1;
    };
    sink.messages.clear();
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    ASSERT_EQ(forma->FolioDocumento(), 1)
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    EXPECT_TRUE(forma->TimbradoExitoso());
    ASSERT_FALSE(sink.messages.isEmpty());
    // Told, and offered the PDF, which "Sí" opens.
    EXPECT_EQ(sink.messages.last().text, t("Recibo de Pago 1 GENERADA EXITOSAMENTE\n\n¿Desea abrir el PDF?"));
    EXPECT_EQ(sink.messages.last().buttons, platform::Buttons::YesNo);
    EXPECT_EQ(abiertos, QStringList{carpetaPagos() + t("/P1.PDF")});
    auto cadena = cfdi::leeCadenaOriginal(db(), t("P"), 1);
    ASSERT_TRUE(cadena.ok() && cadena->has_value());
    const auto check = pruebacfdi::satCheck(carpetaPagos() + t("/P1.xml"), **cadena);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(QFile::exists(carpetaPagos() + t("/P1.PDF")));
    // The form starts again.
    EXPECT_TRUE(forma->txtRFC->text().isEmpty());
    // An emptied form is not one without payments: it holds a single payment with no documents,
    // ready for the next receipt.
    EXPECT_EQ(forma->pagos().size(), 1);
    EXPECT_TRUE(forma->pagos().first().documentos.isEmpty());

    // A second receipt for the first invoice continues from the first.
    cliente();
    ASSERT_TRUE(agregaPorFolio("1"));
    // Column 4 is the number of the partial payment and column 5 the balance before it. The first
    // receipt paid 580.00 of 1160.00, so this is payment 2 over the remaining 580.00.
    EXPECT_EQ(forma->MSFGDR->item(0, 4)->text(), t("2"));
    EXPECT_EQ(forma->MSFGDR->item(0, 5)->text(), t("580.00"));
}

// A payment series no branch names is stamped without its QR, so without its PDF: Generar says so
// once, naming the receipt by its series and folio.
TEST_P(frmPagosTest, aSeriesNoBranchNamesIsStampedWithoutItsQrAndSaidOnce)
{
    // Only the branch's link to the series is taken away. The reopened form still offers P, so the
    // receipt can be stamped and the missing QR is the one thing that differs.
    ejecuta(t("UPDATE SUCURSALES SET SERIEPAGO = NULL"));
    nuevaForma();
    forma->show();
    ASSERT_EQ(forma->txtSerie->currentText(), t("P"));
    cliente();
    forma->txtFormaDePagoP->setEditText(t("03"));
    ASSERT_TRUE(agregaPorFolio("1"));
    // The helper presses the button and checks the notice. The stamp itself succeeds, which is why
    // the folio and TimbradoExitoso are still expected afterwards.
    testsupport::generaSinQR(forma->cmdGenerar, sink, t("El recibo de pago P1"), t("P"));
    EXPECT_EQ(forma->FolioDocumento(), 1);
    EXPECT_TRUE(forma->TimbradoExitoso());
    EXPECT_FALSE(QFile::exists(carpetaPagos() + t("/P1.PDF"))) << "no PDF without its QR";
}

TEST_P(frmPagosTest, theModeButtonsChooseTheBoxesAndEnterAddsOrRefusesTheDocument)
{
    cliente();
    forma->txtFormaDePagoP->setEditText(t("03"));
    // The form is never shown in this test, and a child of an unshown window is not visible
    // whatever its state. isHidden() answers for the child alone, so it can tell the two modes
    // apart.
    const auto modoFolio = [this] {
        return !forma->txtSerieDR->isHidden() && !forma->txtFolioDR->isHidden() &&
               !forma->CmdBuscarDR->isHidden() && forma->txtUUIDDR->isHidden() &&
               forma->lblUUIDPagoRel->isHidden();
    };
    EXPECT_TRUE(forma->optBuscaPagoFolio->isChecked());
    EXPECT_TRUE(modoFolio());
    forma->optAgregaPagoUUID->click();
    EXPECT_FALSE(modoFolio());
    EXPECT_TRUE(forma->txtSerieDR->isHidden() && forma->lblFolioDR->isHidden() &&
                !forma->txtUUIDDR->isHidden());
    forma->optBuscaPagoFolio->click();
    EXPECT_TRUE(modoFolio());

    struct Caso {
        const char *que;
        bool porUuid;
        QString texto;
        int documentos;  // rows of the payment afterwards
        QString mensaje; // last message, empty when the add went through
        QString cajaDespues;
    };
    const QString uuid2 = uuidFactura(2);
    // The cases run in this order on one payment, each starting from the documents the earlier
    // ones left: A 1 goes in at the third and A 2, by UUID, at the sixth. Only then can the
    // repeats be refused, the last of them finding by folio the same document that was added by
    // UUID.
    const Caso casos[] = {
        {"no folio", false, t(""), 0, t("Ingrese el Folio de un Documento Relacionado."), t("")},
        {"unknown folio", false, t("99"), 0, t("No existe ese folio"), t("99")},
        {"by folio", false, t("1"), 1, {}, t("")},
        {"same folio again", false, t("1"), 1, t("Ese documento ya está registrado."), t("1")},
        {"blank uuid", true, t("   "), 1, t("Ingrese el Folio Fiscal de un Documento Relacionado."), t("")},
        {"uuid with blanks", true, t("  ") + uuid2 + t(" "), 2, {}, t("")},
        {"same uuid again", true, uuid2, 2, t("Ese documento ya está registrado."), t("")},
        {"folio of the uuid's document", false, t("2"), 2, t("Ese documento ya está registrado."), t("2")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        sink.messages.clear();
        (c.porUuid ? forma->optAgregaPagoUUID : forma->optBuscaPagoFolio)->click();
        QLineEdit *caja = c.porUuid ? forma->txtUUIDDR : forma->txtFolioDR;
        // The series is typed in lower case for each folio case, and the check at the end of the
        // loop expects it as a capital A.
        if (!c.porUuid)
            escribe(forma->txtSerieDR, t("a"));
        escribe(caja, c.texto);
        QTest::keyClick(caja, Qt::Key_Return);
        // The row count is checked in the refused cases too, so a message shown while the document
        // went in anyway would still fail.
        EXPECT_EQ(forma->pagos().first().documentos.size(), c.documentos);
        if (c.mensaje.isEmpty()) {
            // The message is streamed only when the expectation fails, that is when the sink is
            // not empty, so last() has something to return.
            EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.last().text.toStdString();
        } else {
            EXPECT_TRUE(!sink.messages.isEmpty() && sink.messages.last().text == c.mensaje)
                << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
        }
        // The outcomes differ by box: a refused folio stays to be mended, while a repeated or
        // blank UUID is cleared, as an accepted entry is.
        EXPECT_EQ(caja->text(), c.cajaDespues);
        if (!c.porUuid) {
            EXPECT_EQ(forma->txtSerieDR->text(), t("A")) << "typed in upper case, kept for the next folio";
        }
    }
    // 1160.00 + 2320.00 = 3480.00: the repeated attempts added nothing to the amount.
    EXPECT_EQ(forma->TDBMonto->text(), t("3480.00"));
}

// A document of the system that no payment pays (one of the office's own stamped payment
// receipts, a lease receipt of the kind "Pago") is refused by folio and by UUID, with the words of
// the kind of document; it is never taken for one from outside the system.
TEST_P(frmPagosTest, aPaymentReceiptOrAVoucherOfAnotherKindIsNoDocumentToPay)
{
    cliente();
    forma->txtFormaDePagoP->setEditText(t("03"));
    // A first receipt is generated so that the system holds a payment receipt of its own, P 1 with
    // kUuid, to be offered as a document to pay.
    ASSERT_TRUE(agregaPorFolio("1"));
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    ASSERT_EQ(forma->FolioDocumento(), 1)
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    ASSERT_EQ(valor(t("SELECT UUID FROM DATOSELECTRONICA WHERE SERIE = 'P' AND FOLIO = 1")).toString(),
              kUuid);
    // An ordinary lease receipt in every other respect; its voucher kind alone must be enough for
    // the refusal.
    facturaTimbrada(3, "500", {{QStringLiteral("TIPODECOMPROBANTE"), t("P")}});

    cliente();
    forma->txtFormaDePagoP->setEditText(t("03"));
    const QString kSinPagos =
        t("El Tipo de Documento no permite Pagos, ya que es Diferente a un Ingreso o Egreso.");
    const struct Caso {
        const char *que;
        bool porUuid;
        const char *serie;
        QString texto;
    } casos[] = {
        {"the payment receipt's UUID", true, "", kUuid},
        {"the payment receipt's UUID in lower case", true, "", kUuid.toLower()},
        {"the payment receipt's folio", false, "P", t("1")},
        {"a folio of the payment series never used", false, "P", t("9")},
        {"a lease receipt of the kind Pago by folio", false, "A", t("3")},
        {"a lease receipt of the kind Pago by UUID", true, "", uuidFactura(3)},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        sink.messages.clear();
        (c.porUuid ? forma->optAgregaPagoUUID : forma->optBuscaPagoFolio)->click();
        QLineEdit *caja = c.porUuid ? forma->txtUUIDDR : forma->txtFolioDR;
        if (!c.porUuid)
            escribe(forma->txtSerieDR, t(c.serie));
        escribe(caja, c.texto);
        QTest::keyClick(caja, Qt::Key_Return);
        EXPECT_TRUE(forma->pagos().first().documentos.isEmpty());
        // With an empty sink the comparison is made against an empty string, so a missing message
        // fails without last() being called on an empty list.
        EXPECT_EQ(sink.messages.isEmpty() ? QString() : sink.messages.last().text, kSinPagos);
        EXPECT_EQ(caja->text(), c.texto) << "the box keeps what was typed";
    }
    // The payment receipt's series deleted since (as the series editor deletes it, its row gone):
    // its UUID is still the system's payment receipt, never a document from outside.
    ejecuta(t("DELETE FROM CLAFIEL WHERE SERIE = 'P'"));
    // The sink still holds the same words from the last case, so it must be emptied, or this check
    // would pass with the old message.
    sink.messages.clear();
    forma->optAgregaPagoUUID->click();
    escribe(forma->txtUUIDDR, kUuid);
    QTest::keyClick(forma->txtUUIDDR, Qt::Key_Return);
    EXPECT_TRUE(forma->pagos().first().documentos.isEmpty());
    EXPECT_EQ(sink.messages.isEmpty() ? QString() : sink.messages.last().text, kSinPagos);
    // An invoice of the system and one from outside still go in.
    EXPECT_TRUE(agregaPorFolio("2"));
    // A UUID the database does not know at all is accepted as a document from outside. This keeps
    // the refusals above from being met by simply refusing what is not an invoice of the system.
    EXPECT_TRUE(agregaPorUuid(t("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D")));
    EXPECT_EQ(forma->pagos().first().documentos.size(), 2);
}

TEST_P(frmPagosTest, theUseBoxOffersCp01Alone)
{
    // The catalog holds other uses; the payment receipt's box shows none of them.
    ejecuta(t("INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES ('S01', 'Sin efectos fiscales.'), "
              "('G03', 'Gastos en general.')"));
    ejecuta(t("UPDATE CAT_USOCFDI SET DESCRIPCION = 'Pagos' WHERE C_USOCFDI = 'CP01'"));
    // The box is filled when the form is built, so the changed catalog is seen only by a form
    // opened after it.
    nuevaForma();
    ASSERT_EQ(forma->txtUsoCFDI->count(), 1);
    EXPECT_TRUE(forma->txtUsoCFDI->currentText().startsWith(t("CP01")))
        << forma->txtUsoCFDI->currentText().toStdString();
    EXPECT_FALSE(forma->txtUsoCFDI->isEditable());
    // Keys typed into it change nothing.
    forma->txtUsoCFDI->setFocus();
    // A list that is not editable still moves to an entry whose text begins with the keys typed.
    // With CP01 as the one entry, G03 finds nothing to move to.
    QTest::keyClicks(forma->txtUsoCFDI, t("G03"));
    EXPECT_TRUE(forma->txtUsoCFDI->currentText().startsWith(t("CP01")));
    // The receipt carries the bare key, although the box may show the description after it.
    EXPECT_EQ(forma->recibo().encabezado.usoCfdi, t("CP01"));
}

TEST_P(frmPagosTest, theGenericRfcOptionsAndTheForeignReceiverReachTheReceipt)
{
    const struct {
        QRadioButton *opcion;
        const char *rfc;
    } casos[] = {{forma->optNacional, "XAXX010101000"}, {forma->optExtranjero, "XEXX010101000"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.rfc);
        // The name is typed again before each option, so the check below shows that the click
        // fills the RFC and leaves the name.
        escribe(forma->txtNombreCliente, t("ALGUIEN"));
        c.opcion->click();
        EXPECT_EQ(forma->txtRFC->text(), t(c.rfc));
        EXPECT_EQ(forma->txtNombreCliente->text(), t("ALGUIEN")) << "the name is left alone";
    }
    // Entry 0 stands for no country, so there must be at least one more for the test to choose.
    ASSERT_GT(forma->txtResidenciaFiscal->count(), 1);
    EXPECT_TRUE(forma->recibo().encabezado.residenciaFiscal.isEmpty()) << "no country until one is chosen";
    // The list shows descriptions, while the receipt must carry the code. The code is read from
    // the catalog by the description shown at entry 1, so the test does not depend on which
    // country comes first.
    const QString codigo = valor(t("SELECT C_PAIS FROM CAT_PAIS WHERE DESCRIPCION = ?"),
                                 {forma->txtResidenciaFiscal->itemText(1)})
                               .toString();
    forma->txtResidenciaFiscal->setCurrentIndex(1);
    // The blanks around the number are typed on purpose; the receipt is expected without them.
    escribe(forma->txtNumIdentificadorReceptor, t(" 123456789 "));
    const payments::EncabezadoPago e = forma->recibo().encabezado;
    EXPECT_EQ(e.rfc, t("XEXX010101000"));
    EXPECT_EQ(e.residenciaFiscal, codigo);
    EXPECT_FALSE(codigo.isEmpty());
    EXPECT_EQ(e.numRegIdTrib, t("123456789"));

    // Leaving the RFC with the generic one keeps the option; with another one clears both.
    forma->txtRFC->setFocus();
    // The signal is called directly, because a form that is not the active window may not lose the
    // focus as it would on a desk.
    forma->txtRFC->editingFinished();
    EXPECT_TRUE(forma->optExtranjero->isChecked());
    // An RFC typed over the generic one contradicts both options, so neither may stay checked once
    // the box is left.
    escribe(forma->txtRFC, t("URE180429TM6"));
    forma->txtRFC->editingFinished();
    EXPECT_FALSE(forma->optNacional->isChecked() || forma->optExtranjero->isChecked());
}

TEST_P(frmPagosTest, checksBeforeSavingAndAsksForAnotherCustomersInvoice)
{
    // The checks stop at the first failure. With an empty form that is the RFC; with the receiver
    // filled it is payment 1 having no documents.
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_TRUE(sink.messages.last().text.contains(t("RFC"))) << sink.messages.last().text.toStdString();
    cliente();
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    EXPECT_TRUE(
        sink.messages.last().text.contains(t("No se han ingresado Documentos relacionados al pago 1.")))
        << sink.messages.last().text.toStdString();

    escribe(forma->txtRFC, t("XAXX010101000"));
    // The receiver is now another RFC than the invoice's, so the form asks before adding. The
    // scripted No makes the add return false and leaves the payment empty.
    sink.answers = {platform::Answer::No};
    EXPECT_FALSE(agregaPorFolio("1"));
    EXPECT_TRUE(sink.messages.last().text.contains(t("no del receptor")))
        << sink.messages.last().text.toStdString();
    EXPECT_EQ(forma->pagos().first().documentos.size(), 0);
    EXPECT_FALSE(agregaPorFolio("99"));
    EXPECT_EQ(sink.messages.last().text, t("No existe ese folio"));
    // Two refused attempts to generate must not leave a row behind.
    EXPECT_EQ(valor(t("SELECT COUNT(*) FROM PAGOS")).toInt(), 0);
}

TEST_P(frmPagosTest, removingAPaymentKeepsTheOtherOnesDocuments)
{
    cliente();
    ASSERT_TRUE(agregaPorFolio("1"));
    QTest::mouseClick(forma->cmdNuevoPago, Qt::LeftButton);
    // A 2 goes into the second payment, since a new payment becomes the current one as soon as it
    // is opened.
    ASSERT_TRUE(agregaPorFolio("2", "100"));
    ASSERT_EQ(forma->pagos().size(), 2);
    forma->MSFGPagos->selectRow(0);
    // Selecting a row from code does not emit cellClicked, the signal that makes the form change
    // its current payment, so it is sent by hand.
    emit forma->MSFGPagos->cellClicked(0, 0);
    QTest::mouseClick(forma->cmdEliminarPago, Qt::LeftButton);
    ASSERT_EQ(forma->pagos().size(), 1);
    // The payment that stays keeps its number 2. Numbers are not closed up after a removal, and
    // the next payment is 3; counting the payments would have given 2 a second time.
    EXPECT_EQ(forma->pagos().first().controlRP, 2);
    EXPECT_EQ(forma->MSFGDR->item(0, 1)->text(), t("2"));
    QTest::mouseClick(forma->cmdNuevoPago, Qt::LeftButton);
    EXPECT_EQ(forma->pagos().last().controlRP, 3);
}

TEST_P(frmPagosTest, theSearchAddsTheTickedInvoicesToTheCurrentPayment)
{
    // Without a receiver there is nothing to search by: the form answers with a message and the
    // search window is not created.
    QTest::mouseClick(forma->CmdBuscarDR, Qt::LeftButton);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, t("Debe seleccionar un cliente."));
    EXPECT_EQ(forma->findChild<frmBuscarFacPago *>(), nullptr);

    // An invoice for another RFC is added so that the count of 2 proves the list is filtered by
    // receiver.
    facturaTimbrada(3, "500", {{QStringLiteral("RFC"), t("EKU9003173C9")}});
    cliente();
    QTest::mouseClick(forma->CmdBuscarDR, Qt::LeftButton);
    // Held by a QPointer because the search closes after adding and may already be destroyed when
    // it is asked about.
    QPointer<frmBuscarFacPago> b = forma->findChild<frmBuscarFacPago *>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->LblRfcCliente->text(), t("URE180429TM6"));
    ASSERT_EQ(b->PartidaDoc(), 2) << "another customer's invoice is not listed";
    EXPECT_EQ(b->MSFGDocumentos->item(1, 2)->text(), t("2"));
    // Column 7 is the amount still open: 2000 plus 16 % is 2,320.00, as nothing has been paid yet.
    EXPECT_EQ(b->MSFGDocumentos->item(1, 7)->text(), t("$2,320.00"));

    sink.messages.clear();
    QTest::mouseClick(b->cmdAceptar, Qt::LeftButton);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, t("No hay Documentos seleccionados."));
    // Only the first column ticks; a second click unticks.
    emit b->MSFGDocumentos->cellClicked(0, 2);
    EXPECT_EQ(b->DocumentosSeleccionados(), 0);
    // Row 0 is clicked once and row 1 three times: ticked, unticked, ticked. Two rows end up
    // ticked, which holds only if each click turns the mark over.
    for (int fila : {0, 1, 1, 1})
        emit b->MSFGDocumentos->cellClicked(fila, 0);
    EXPECT_EQ(b->DocumentosSeleccionados(), 2);
    QTest::mouseClick(b->cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(b.isNull() || !b->isVisible()) << "the search closes after adding";
    const auto &docs = forma->pagos().first().documentos;
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(docs.at(0).folioF, 1);
    EXPECT_EQ(docs.at(1).numParcialidad, 1);
    EXPECT_EQ(forma->TDBMonto->text(), t("3480.00"));

    // Both are paid by the receipt being captured: nothing is open any more.
    QTest::mouseClick(forma->CmdBuscarDR, Qt::LeftButton);
    QPointer<frmBuscarFacPago> otra;
    // The first search may still be a child of the form after closing, so the visible one is taken
    // and not the first found.
    for (auto *x : forma->findChildren<frmBuscarFacPago *>())
        if (x->isVisible())
            otra = x;
    ASSERT_TRUE(otra);
    // The balance in the list already discounts what the open receipt pays, although nothing has
    // been saved. Otherwise the same invoice could be offered twice.
    EXPECT_EQ(otra->PartidaDoc(), 0);
    // A document already in the payment stops the adding at it.
    otra->chkSaldo->setChecked(true);
    QTest::mouseClick(otra->cmdBuscar, Qt::LeftButton);
    ASSERT_EQ(otra->PartidaDoc(), 2);
    otra->marca(0);
    sink.messages.clear();
    // Aceptar returns false on the repeated document. The payment keeps its two rows and the
    // search stays open, so the operator can change the selection.
    EXPECT_FALSE(otra->Aceptar());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, t("Ese documento ya está registrado."));
    EXPECT_EQ(forma->pagos().first().documentos.size(), 2);
    EXPECT_TRUE(otra->isVisible());
}

TEST_P(frmPagosTest, theDetailProratesTheTaxesToTheAmountPaid)
{
    cliente();
    // Invoice 2: IVA 16 % over 2000, total 2320; half of it paid.
    ASSERT_TRUE(agregaPorFolio("2", "1160"));
    forma->abreDetalle(0);
    frmDetPago *det = forma->findChild<frmDetPago *>();
    ASSERT_NE(det, nullptr);
    EXPECT_EQ(det->lblUUID->text(), uuidFactura(2));
    EXPECT_FALSE(det->txtSerieDR->isEnabled()) << "a document of the system keeps its series";
    // The upper grid shows the document's own taxes, on its base of 2000. The payment's grid shows
    // the part being paid: 1160 of 2320 is a half, so the base is 1000.
    EXPECT_EQ(det->impuestos->MSFGDetImpuestos->item(0, 2)->text(), t("$2,000.000000"));
    EXPECT_EQ(det->MSFGImpuestosPago->item(0, 4)->text(), t("$1,000.000000"));

    det->TDBImpPagado->ponValor(d("580"));
    // Setting the value from code does not tell the dialog that the box was left, so the signal is
    // sent by hand. It recalculates balance and taxes: 580 is a quarter of 2320, leaving 1740 with
    // a base of 500 and a tax of 80.
    emit det->TDBImpPagado->editingFinished();
    EXPECT_EQ(det->TDBImpSaldoInsoluto->text(), t("1,740.00"));
    EXPECT_EQ(det->MSFGImpuestosPago->item(0, 4)->text(), t("$500.000000"));
    EXPECT_EQ(det->MSFGImpuestosPago->item(0, 5)->text(), t("$80.000000"));

    // One cent more than 2320 - 580 = 1740 is enough for a refusal: the three amounts must agree
    // exactly.
    det->TDBImpSaldoInsoluto->ponValor(d("1740.01"));
    sink.messages.clear();
    EXPECT_FALSE(det->Aceptar());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text,
              t("El Importe Saldo Insoluto debe igual al Importe Saldo Anterior menos el Importe Pagado."));
    // The dialog works apart from the payment until Aceptar succeeds, so a refusal leaves the
    // document at the 1160.00 it was added with.
    EXPECT_EQ(forma->pagos().first().documentos.first().impPagado.toFixed(2), t("1160.00"))
        << "nothing stored";

    // Recalculating puts the balance back to 1740.00, and then the same amounts are accepted.
    det->recalculaSaldo();
    ASSERT_TRUE(det->Aceptar()) << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    const payments::DocumentoPagado &doc = forma->pagos().first().documentos.first();
    EXPECT_EQ(doc.impPagado.toFixed(2), t("580.00"));
    EXPECT_EQ(doc.impSaldoInsoluto.toFixed(2), t("1740.00"));
    ASSERT_EQ(doc.impuestos.size(), 1);
    EXPECT_EQ(doc.impuestos.first().impuesto, t("002"));
    EXPECT_EQ(doc.impuestos.first().base.toFixed(6), t("500.000000"));
    EXPECT_EQ(doc.impuestos.first().importe.value_or(platform::Decimal()).toFixed(6), t("80.000000"));
    // Accepting the detail also refreshes the form behind it: the payment's amount and the paid
    // column of the document list both go down from 1160.00 to 580.00.
    EXPECT_EQ(forma->TDBMonto->text(), t("580.00"));
    EXPECT_EQ(forma->MSFGDR->item(0, 6)->text(), t("580.00"));
}

// The invoice search and a document's detail with its tax grids, as the receipt's buttons open them.
TEST_P(frmPagosTest, theSearchAndTheDetailOpenWithTheirTextUncut)
{
    cliente();
    QTest::mouseClick(forma->CmdBuscarDR, Qt::LeftButton);
    auto *busqueda = forma->findChild<frmBuscarFacPago *>();
    ASSERT_NE(busqueda, nullptr);
    // An empty list would have little text to measure, so at least one row is required before the
    // check for cut text.
    ASSERT_GT(busqueda->PartidaDoc(), 0);
    EXPECT_TRUE(testsupport::muestraSinCortes(busqueda, t("frmBuscarFacPago")));
    busqueda->close();

    ASSERT_TRUE(agregaPorFolio("2", "1160"));
    forma->abreDetalle(0);
    auto *detalle = forma->findChild<frmDetPago *>();
    ASSERT_NE(detalle, nullptr);
    EXPECT_TRUE(testsupport::muestraSinCortes(detalle, t("frmDetPago")));
}

TEST_P(frmPagosTest, anOutsideDocumentIsCompletedAndStampedThroughTheLoopbackProvider)
{
    fakes::LoopbackServer servidor;
    // This opens the form again with the real clients, so it has to come before the receiver is
    // typed.
    conectaProveedor(servidor);

    cliente();
    forma->txtFormaDePagoP->setEditText(t("03"));
    // A UUID that matches no invoice in the database. The form has nothing to read its series,
    // currency or balance from, which is why the balance shows 0.00 and the detail must be filled
    // in.
    const QString fuera = t("A1B2C3D4-0000-4000-8000-0000000000AA");
    ASSERT_TRUE(agregaPorUuid(fuera))
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    EXPECT_EQ(forma->MSFGDR->item(0, 2)->text(), fuera);
    EXPECT_EQ(forma->MSFGDR->item(0, 5)->text(), t("0.00"));
    sink.messages.clear();
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(forma->FolioDocumento(), 0) << "an outside document needs its detail first";

    forma->abreDetalle(0);
    frmDetPago *det = forma->findChild<frmDetPago *>();
    ASSERT_NE(det, nullptr);
    // For a document of the system these boxes are closed; for one from outside the operator is
    // the source of the data, so they are open.
    EXPECT_TRUE(det->txtSerieDR->isEnabled());
    escribe(det->txtSerieDR, t("X"));
    escribe(det->tdbFolioDR, t("7"));
    det->txtMonedaDR->setEditText(t("MXN"));
    det->txtMetodoPagoDR->setEditText(t("PPD"));
    det->TDBImpSaldoAnt->ponValor(d("1000"));
    det->TDBImpPagado->ponValor(d("400"));
    // The remaining balance is worked out from the two amounts, 1000 - 400 = 600, before Aceptar
    // compares the three.
    det->recalculaSaldo();
    ASSERT_TRUE(det->Aceptar()) << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    EXPECT_EQ(forma->TDBMonto->text(), t("400.00"));

    ASSERT_TRUE(generaPrimero(servidor));
    EXPECT_TRUE(QFile::exists(carpetaPagos() + t("/P1.PDF")));
    // The stored series of the paid document is the one typed in the detail. It is trimmed so that
    // blanks padding the column do not count.
    EXPECT_EQ(valor(t("SELECT SERIEF FROM PAGOS_DETDR WHERE SERIE = 'P' AND FOLIO = 1")).toString().trimmed(),
              t("X"));
}

// A paid document's catalog boxes typed as an office types, then "Aceptar": a key in lower case is
// its entry; a text that names none or several is refused naming the field, the document kept as
// it was.
TEST_P(frmPagosTest, aPaidDocumentsCatalogBoxesTakeWhatTheOfficeTypes)
{
    cliente();
    ASSERT_TRUE(agregaPorUuid(t("A1B2C3D4-0000-4000-8000-0000000000AB")));
    forma->abreDetalle(0);
    frmDetPago *det = forma->findChild<frmDetPago *>();
    ASSERT_NE(det, nullptr);
    escribe(det->txtSerieDR, t("X"));
    escribe(det->tdbFolioDR, t("7"));
    // The amounts are made consistent beforehand, so the catalog boxes are the only thing Aceptar
    // can object to in the cases below.
    det->TDBImpSaldoAnt->ponValor(d("1000"));
    det->TDBImpPagado->ponValor(d("400"));
    det->recalculaSaldo();
    // (Enter in a box would press the dialog's default button.)
    const auto teclea = [](QComboBox *c, const char *texto) {
        // What the box shows is selected first, so the keys replace it and are not added to it.
        c->lineEdit()->selectAll();
        testsupport::teclea(c->lineEdit(), t(texto));
    };
    // XYZ matches no currency. P begins both PUE and PPD, so it names neither. The accepted pair
    // comes last, since it stores the document and the refused ones check that nothing was stored.
    const struct {
        const char *moneda, *metodo;
        const char *campo, *malo; // the refusal; nullptr: taken
    } casos[] = {
        {"XYZ", "PPD", "MonedaDR", "XYZ"},
        {"mxn", "P", "MetodoPagoDR", "P"}, // PUE, PPD
        {"mxn", "ppd", nullptr, nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.moneda) + " " + c.metodo);
        sink.messages.clear();
        teclea(det->txtMonedaDR, c.moneda);
        teclea(det->txtMetodoPagoDR, c.metodo);
        QTest::mouseClick(det->cmdAgregarPartidaDR, Qt::LeftButton);
        if (c.campo) {
            EXPECT_TRUE(det->isVisible());
            ASSERT_FALSE(sink.messages.isEmpty());
            EXPECT_EQ(sink.messages.last().text,
                      t("El campo %1 no es válido: \"%2\" no está en la lista; elija uno de la lista.")
                          .arg(t(c.campo), t(c.malo)));
            // The dialog holds 400 as the amount paid, yet the payment's document still has the
            // 0.00 it came in with.
            EXPECT_EQ(forma->pagos().first().documentos.first().impPagado.toFixed(2), t("0.00"))
                << "nothing stored";
        } else {
            EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
            const payments::DocumentoPagado &doc = forma->pagos().first().documentos.first();
            // Typed in lower case, stored as the catalog's key.
            EXPECT_EQ(doc.monedaDR, t("MXN"));
            EXPECT_EQ(doc.metodoPagoDR, t("PPD"));
        }
    }
}

TEST_P(frmPagosTest, aForeignReceiverIsCheckedAndStampedThroughTheLoopbackProvider)
{
    fakes::LoopbackServer servidor;
    conectaProveedor(servidor);
    // The invoice is made out to the generic foreign RFC, so that adding it for this receiver
    // raises no question about another customer.
    facturaTimbrada(3, "1000",
                    {{QStringLiteral("RFC"), t("XEXX010101000")}, {QStringLiteral("NOMBRE"), t("ACME INC")}});
    forma->optExtranjero->click();
    escribe(forma->txtNombreCliente, t("ACME INC"));
    escribe(forma->txtCodigoPostal, t("06600"));
    forma->txtRegimenFiscalReceptor->setEditText(t("616"));
    forma->txtFormaDePagoP->setEditText(t("03"));
    ASSERT_TRUE(agregaPorFolio("3"));
    // The code is the entry's data, not its text. The position must be above 0: 0 is the entry for
    // no country and -1 would mean that USA is not in the list.
    const int usa = forma->txtResidenciaFiscal->findData(t("USA"));
    ASSERT_GT(usa, 0);

    struct Caso {
        const char *que;
        int residencia;
        const char *registro;
        bool sinPaisEnCatalogo;
        QWidget *foco;
        const char *mensaje;
    };
    // Each case breaks one thing and sets both boxes again, so no case depends on the one before.
    // The second number is made of blanks, which must count as empty.
    const Caso casos[] = {
        {"no residence", 0, "123456789", false, forma->txtResidenciaFiscal,
         "El campo Residencia Fiscal es requerido."},
        {"no number", usa, "  ", false, forma->txtNumIdentificadorReceptor,
         "El campo Registro Fiscal Receptor es requerido."},
        {"a residence the catalog no longer holds", usa, "123456789", true, forma->txtResidenciaFiscal,
         "La Residencia Fiscal no es Válido."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        forma->txtResidenciaFiscal->setCurrentIndex(c.residencia);
        escribe(forma->txtNumIdentificadorReceptor, t(c.registro));
        // The row is deleted while the form is open. Its list still offers the country, so the
        // refusal shows that the check asks the database again and does not trust the list.
        if (c.sinPaisEnCatalogo)
            ejecuta(t("DELETE FROM CAT_PAIS WHERE C_PAIS = 'USA'"));
        sink.messages.clear();
        QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
        EXPECT_EQ(forma->FolioDocumento(), 0);
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.last().text, t(c.mensaje));
        EXPECT_EQ(forma->focusWidget(), c.foco);
        // The country is put back, because the receipt generated after the loop needs it.
        if (c.sinPaisEnCatalogo)
            ejecuta(t("INSERT INTO CAT_PAIS (C_PAIS, DESCRIPCION) VALUES ('USA', 'Estados Unidos (los)')"));
    }
    // The refusals come before anything is sent; generaPrimero relies on this too, as it expects a
    // single request.
    EXPECT_EQ(servidor.count(), 0);

    forma->txtResidenciaFiscal->setCurrentIndex(usa);
    escribe(forma->txtNumIdentificadorReceptor, t("123456789"));
    ASSERT_TRUE(generaPrimero(servidor));
    auto cadena = cfdi::leeCadenaOriginal(db(), t("P"), 1);
    ASSERT_TRUE(cadena.ok() && cadena->has_value());
    // The original string joins the receiver's data in a fixed order with bars between them, so
    // one search covers their presence, their order and the regime and use that follow.
    EXPECT_TRUE((*cadena)->contains(t("|XEXX010101000|ACME INC|06600|USA|123456789|616|CP01|")))
        << (*cadena)->toStdString();
    EXPECT_TRUE(pruebacfdi::leeArchivo(carpetaPagos() + t("/P1.xml"))
                    .contains("ResidenciaFiscal=\"USA\" NumRegIdTrib=\"123456789\""));
}

TEST_P(frmPagosTest, theCustomerFillsTheReceiverAndThePostalCodeItsAddress)
{
    inserta(t("CLIENTES"), {{t("CONTRIBUYENTE"), t("ESCUELA KEMPER URGATE")},
                            {t("RFC"), t("EKU9003173C9")},
                            {t("DIRECCION"), t("Calle Uno 10")},
                            {t("COLONIA"), t("Juárez")},
                            {t("CP"), t("06600")},
                            {t("PAIS"), t("MEX")},
                            {t("CORREO"), t("pagos@example.mx")},
                            {t("NUMCTAPAG"), t("0123456789")}});
    // The lists are read when the form opens.
    forma = std::make_unique<frmFacturar_Pagos>(*estacion->ctx);

    // The customer record keeps no residence or registration number: picking a customer leaves
    // those of the form as they are, and so does emptying it.
    forma->txtResidenciaFiscal->setCurrentIndex(forma->txtResidenciaFiscal->findData(t("USA")));
    escribe(forma->txtNumIdentificadorReceptor, t("123456789"));
    escribe(forma->txtRFC, t("eku9003173c9"));
    EXPECT_EQ(forma->txtRFC->text(), t("EKU9003173C9")) << "typed in upper case";
    // The look-up by RFC runs when the box is left, and the signal stands in for that. The name,
    // postal code, address and e-mail checked next come from the customer's row.
    emit forma->txtRFC->editingFinished();
    EXPECT_EQ(forma->txtNombreCliente->text(), t("ESCUELA KEMPER URGATE"));
    EXPECT_EQ(forma->txtCodigoPostal->text(), t("06600"));
    EXPECT_EQ(forma->txtDireccion->text(), t("Calle Uno 10"));
    EXPECT_EQ(forma->txtCorreoElectronico->text(), t("pagos@example.mx"));
    EXPECT_EQ(forma->txtColonia->currentText(), t("Juárez")) << "the stored text over the look-up's first";
    EXPECT_EQ(forma->txtColonia->count(), 2) << "the colonias of the code";
    EXPECT_EQ(forma->recibo().encabezado.colonia, t("Juárez"));
    EXPECT_EQ(forma->recibo().encabezado.numCtaPag, t("0123456789"));

    // Leaving the postal code again sets the lists back to their first entries; letters are dropped.
    escribe(forma->txtCodigoPostal, t("06a600"));
    EXPECT_EQ(forma->txtCodigoPostal->text(), t("06600"));
    // The same code is looked up again, this time with no customer behind it, so Juárez gives way
    // to the first colonia of the list.
    emit forma->txtCodigoPostal->editingFinished();
    EXPECT_EQ(forma->txtColonia->currentText(), forma->txtColonia->itemText(0));
    EXPECT_EQ(forma->txtEstado->count(), 1);
    EXPECT_FALSE(forma->txtEstado->currentText().isEmpty());
    EXPECT_FALSE(forma->txtDelegacion->currentText().isEmpty());
    // An unknown code changes nothing.
    const QString colonia = forma->txtColonia->currentText();
    escribe(forma->txtCodigoPostal, t("99999"));
    EXPECT_EQ(forma->txtColonia->currentText(), colonia);

    // By name, and an emptied name empties the receiver.
    escribe(forma->txtRFC, t("X"));
    escribe(forma->txtNombreCliente, t("ESCUELA KEMPER URGATE"));
    emit forma->txtNombreCliente->editingFinished();
    EXPECT_EQ(forma->txtRFC->text(), t("EKU9003173C9"));
    forma->txtNombreCliente->clear();
    // clear() changes the text without counting as an edit by the user, so textEdited, the signal
    // the form empties the receiver on, is sent by hand.
    emit forma->txtNombreCliente->textEdited(QString());
    EXPECT_TRUE(forma->txtRFC->text().isEmpty());
    EXPECT_TRUE(forma->txtCodigoPostal->text().isEmpty());
    EXPECT_TRUE(forma->txtNumCtaPag->text().isEmpty());
    EXPECT_TRUE(forma->txtColonia->currentText().isEmpty());
    EXPECT_EQ(forma->recibo().encabezado.residenciaFiscal, t("USA"));
    EXPECT_EQ(forma->recibo().encabezado.numRegIdTrib, t("123456789"));
}

// "Buscar Cliente": the customer picked in the list brings its e-mail and regime as well.
TEST_P(frmPagosTest, theCustomerPickedInTheListBringsItsEmailAndRegime)
{
    inserta(t("CLIENTES"), {{t("CONTRIBUYENTE"), t("ESCUELA KEMPER URGATE")},
                            {t("RFC"), t("EKU9003173C9")},
                            {t("CP"), t("06600")},
                            {t("CORREO"), t("pagos@example.mx")},
                            {t("REGIMENFISCALRECEPTOR"), t("603")}});
    forma = std::make_unique<frmFacturar_Pagos>(*estacion->ctx);
    forma->show();
    // Another regime is chosen first, so that 603 can only come from the customer picked in the
    // list.
    forma->txtRegimenFiscalReceptor->setEditText(t("616"));
    QTest::mouseClick(forma->cmdBuscarCliente, Qt::LeftButton);
    QPointer<masterdata::ui::frmGridClientes> lista;
    testsupport::eligeUnicoCliente(lista);
    // A fatal assertion inside the helper only returns from the helper, so the test has to stop
    // itself.
    if (HasFatalFailure())
        return;
    EXPECT_EQ(forma->txtRFC->text(), t("EKU9003173C9"));
    EXPECT_EQ(forma->txtCorreoElectronico->text(), t("pagos@example.mx"));
    EXPECT_TRUE(forma->txtRegimenFiscalReceptor->currentText().startsWith(t("603")))
        << forma->txtRegimenFiscalReceptor->currentText().toStdString();
    EXPECT_EQ(forma->recibo().encabezado.regimenFiscalReceptor, t("603"));
    // Objects marked with deleteLater go away when an event loop handles their event. No loop is
    // running here, so those events are delivered by hand before asking whether the list is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lista.isNull()) << "the list closed";
}

TEST_P(frmPagosTest, theHelpModeNamesTheControlOfEveryFormOfTheReceipt)
{
    shell::ui::ModAyuda ayuda;
    // The help object is given before the detail is opened, and the detail answers to it as well,
    // as its own key below shows.
    forma->setAyuda(&ayuda);
    cliente();
    ASSERT_TRUE(agregaPorFolio("1"));
    forma->abreDetalle(0);
    frmDetPago *det = forma->findChild<frmDetPago *>();
    ASSERT_NE(det, nullptr);
    // A focus event is sent straight to the control, so no window has to be active. The key comes
    // back joined from the form's name and the control's, both in capitals.
    const auto entra = [&ayuda](QWidget *w) {
        QFocusEvent foco(QEvent::FocusIn);
        QCoreApplication::sendEvent(w, &foco);
        return ayuda.UltimaClaveAyuda();
    };
    EXPECT_EQ(entra(forma->txtRFC), QString()) << "nothing while the help mode is off";
    QTest::mouseClick(forma->cmdAyuda, Qt::LeftButton);
    ASSERT_TRUE(ayuda.AyudaActiva());
    EXPECT_EQ(entra(forma->txtRFC), t("FRMFACTURAR_PAGOS_TXTRFC"));
    EXPECT_EQ(entra(det->TDBImpPagado), t("FRMDETPAGO_TDBIMPPAGADO"));
    EXPECT_EQ(ayuda.FormaAyuda()->texto(), t("Ingrese el importe pagado del documento."));
    // The mode is ended while ayuda still exists, since it is a local of the test and the form
    // lives until TearDown.
    QTest::mouseClick(forma->cmdAyuda, Qt::LeftButton);
    EXPECT_FALSE(ayuda.AyudaActiva());
}

} // namespace

TEST_P(frmPagosTest, theBankAndChainFieldsFollowTheFormOfPaymentAndReachTheStampedReceipt)
{
    fakes::LoopbackServer servidor;
    // The descriptions are written before conectaProveedor, because that call opens the form and
    // the lists are read at that moment. The entries chosen later by their full text depend on
    // them.
    ejecuta(t("UPDATE CAT_FORMAPAGO SET DESCRIPCION = 'Efectivo' WHERE C_FORMAPAGO = '01'"));
    ejecuta(t("UPDATE CAT_FORMAPAGO SET DESCRIPCION = 'Transferencia electrónica de fondos' "
              "WHERE C_FORMAPAGO = '03'"));
    ejecuta(t("INSERT INTO CAT_TIPOCADENAPAGO (C_TIPOCADENA, DESCRIPCION) VALUES ('01', 'SPEI')"));
    conectaProveedor(servidor);
    payments::ui::DatosBancoPago *b = forma->datosBanco;
    // A cell that was never filled has no item, which is read here as an empty text.
    const auto celda = [this](int columna) {
        const auto *i = forma->MSFGPagos->item(0, columna);
        return i ? i->text() : QString();
    };
    // An assertion in the lambda leaves only the lambda. It names the text that is missing, and
    // the checks after the call then fail in turn.
    const auto elige = [](QComboBox *c, const char *texto) {
        const int i = c->findText(t(texto));
        ASSERT_GE(i, 0) << texto;
        c->setCurrentIndex(i);
    };

    // Both frames open folded; their "v" buttons unfold them.
    EXPECT_TRUE(b->framePagoBancario->plegado());
    EXPECT_TRUE(b->framePagoSPEI->plegado());
    QTest::mouseClick(b->findChild<QToolButton *>(t("cmdVerPagoBancario")), Qt::LeftButton);
    QTest::mouseClick(b->findChild<QToolButton *>(t("cmdVerPagoSPEI")), Qt::LeftButton);
    EXPECT_FALSE(b->framePagoBancario->plegado());
    EXPECT_FALSE(b->framePagoSPEI->plegado());

    // Cash moves no bank: the fields empty and close, and so do their columns of the list.
    elige(forma->txtFormaDePagoP, "03 - Transferencia electrónica de fondos");
    // An account is typed under a transfer first, so that changing to cash has something to empty,
    // both in the box and in column 9 of the list.
    escribe(b->txtCtaOrdenante, t("012180001234567891"));
    EXPECT_EQ(celda(9), t("012180001234567891"));
    elige(forma->txtFormaDePagoP, "01 - Efectivo");
    for (QWidget *w :
         std::initializer_list<QWidget *>{b->txtRFCEmisorCtaOrd, b->lblRFCEmisor, b->txtCtaOrdenante,
                                          b->txtTipoCadPago, b->txtSelloPago, b->lblSelloPago})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(b->txtCtaOrdenante->text().isEmpty());
    EXPECT_TRUE(celda(9).isEmpty());
    // The operation number is not a bank field and stays open for cash too.
    EXPECT_TRUE(forma->txtNumOperacion->isEnabled());
    // A transfer opens the bank fields and the chain type; the certificate, chain and seal wait for
    // a chain type, which blanks alone do not make.
    elige(forma->txtFormaDePagoP, "03 - Transferencia electrónica de fondos");
    EXPECT_TRUE(b->txtRFCEmisorCtaOrd->isEnabled());
    EXPECT_TRUE(b->txtTipoCadPago->isEnabled());
    EXPECT_FALSE(b->txtCertPago->isEnabled());
    b->txtTipoCadPago->setEditText(t("   "));
    EXPECT_FALSE(b->txtCadPago->isEnabled());

    cliente();
    ASSERT_TRUE(agregaPorFolio("1"));
    // The RFC boxes take upper case; the foreign bank then needs its name before another payment.
    escribe(b->txtRFCEmisorCtaOrd, t("xexx010101000"));
    EXPECT_EQ(b->txtRFCEmisorCtaOrd->text(), t("XEXX010101000"));
    sink.messages.clear();
    QTest::mouseClick(forma->cmdNuevoPago, Qt::LeftButton);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, t("El campo Nombre del Banco Ordenante es requerido"));
    EXPECT_EQ(forma->focusWidget(), b->txtNomBancoOrdExt);
    EXPECT_EQ(forma->pagos().size(), 1);

    escribe(b->txtNomBancoOrdExt, t("BANK OF AMERICA"));
    escribe(b->txtCtaOrdenante, t("012180001234567891"));
    escribe(b->txtRFCEmisorCtaBen, t("BSM970519DU8"));
    // Sixteen characters on purpose: the field takes them while typing, and the check for a
    // transfer refuses them only when generating. The last case below corrects the account.
    escribe(b->txtCtaBeneficiario, t("0121800098765432"));
    elige(b->txtTipoCadPago, "01 - SPEI");
    EXPECT_TRUE(b->txtCertPago->isEnabled());
    EXPECT_TRUE(b->lblSelloPago->isEnabled());
    // The operator pastes the Base64 of the bank's certificate (here the test issuer's, read from
    // its file).
    QFile cer(pruebapki::cerEku());
    ASSERT_TRUE(cer.open(QIODevice::ReadOnly));
    const QByteArray certificado = cer.readAll().toBase64();
    escribe(b->txtCertPago, QString::fromLatin1(certificado));
    escribe(b->txtSelloPago, t("c2VsbG8gU1BFSQ=="));
    // The checks of the list before the save: the chain goes whole (a part missing is named) with
    // a certificate for its certificate, then a transfer's beneficiary account of 16 characters.
    struct Caso {
        QLineEdit *campo;
        QString malo;
        QString bueno;
        const char *mensaje;
    };
    // The order matters. Chain and account are both wrong at the start, and the chain is reported
    // first. Each case puts its good value back at the end, so the next message can only be about
    // the next field. The false certificate is valid Base64 of a plain text, which shows that the
    // content is examined and not just the encoding.
    const Caso casos[] = {
        {b->txtCadPago, QString(), t("||1|17052024|12:00:00|BANXICO||"),
         "El campo Cadena Pago es requerido para el Pago 1"},
        {b->txtSelloPago, QString(), t("c2VsbG8gU1BFSQ=="),
         "El campo Sello Pago es requerido para el Pago 1"},
        {b->txtCertPago, QString::fromLatin1(QByteArray("CERTIFICADO SPEI").toBase64()),
         QString::fromLatin1(certificado),
         "El campo Certificado Pago debe ser el certificado en Base64 para el Pago 1"},
        {b->txtCtaBeneficiario, t("0121800098765432"), t("012180009876543210"),
         "La cuenta Beneficiario del Pago 1 no cumple con el patrón requerido (10 o 18 dígitos)."},
    };
    for (const Caso &c : casos) {
        escribe(c.campo, c.malo);
        sink.messages.clear();
        QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
        EXPECT_EQ(forma->FolioDocumento(), 0);
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.last().text, t(c.mensaje));
        EXPECT_EQ(forma->focusWidget(), c.campo);
        escribe(c.campo, c.bueno);
    }
    // Every field is mirrored into the payment's row of the list.
    const QStringList fila = {t("XEXX010101000"),
                              t("BANK OF AMERICA"),
                              t("012180001234567891"),
                              t("BSM970519DU8"),
                              t("012180009876543210"),
                              t("01 - SPEI"),
                              QString::fromLatin1(certificado),
                              t("||1|17052024|12:00:00|BANXICO||"),
                              t("c2VsbG8gU1BFSQ==")};
    // The nine values stand in columns 7 to 15, in the order of the boxes; the ordering account,
    // at position 2, is the column 9 read earlier.
    for (int i = 0; i < fila.size(); ++i)
        EXPECT_EQ(celda(7 + i), fila.at(i))
            << forma->MSFGPagos->horizontalHeaderItem(7 + i)->text().toStdString();
    EXPECT_EQ(celda(0), t("1"));

    ASSERT_TRUE(generaPrimero(servidor));
    const QByteArray xml = pruebacfdi::leeArchivo(carpetaPagos() + t("/P1.xml"));
    // The XML takes the bare key of the chain type, 01, while the list shows "01 - SPEI".
    for (const char *atributo :
         {"RfcEmisorCtaOrd=\"XEXX010101000\"", "NomBancoOrdExt=\"BANK OF AMERICA\"",
          "CtaOrdenante=\"012180001234567891\"", "RfcEmisorCtaBen=\"BSM970519DU8\"",
          "CtaBeneficiario=\"012180009876543210\"", "TipoCadPago=\"01\"",
          "CadPago=\"||1|17052024|12:00:00|BANXICO||\"", "SelloPago=\"c2VsbG8gU1BFSQ==\""})
        EXPECT_TRUE(xml.contains(atributo)) << atributo;
    // CertPago goes out as pasted: decoded once, it is the certificate.
    const QByteArray certPago = "CertPago=\"" + certificado + "\"";
    EXPECT_TRUE(xml.contains(certPago)) << "written Base64-encoded again";
}

TEST_P(frmPagosTest, anotherPaymentOpensOnlyOnceTheCurrentOnePassesItsChecks)
{
    cliente();
    forma->txtFormaDePagoP->setEditText(t("03"));
    ASSERT_TRUE(agregaPorFolio("1"));
    QTest::mouseClick(forma->cmdNuevoPago, Qt::LeftButton);
    ASSERT_EQ(forma->pagos().size(), 2);
    // The new payment has no document yet: the first one cannot be opened, and the list keeps
    // the second one selected.
    sink.messages.clear();
    // The click asks to leave payment 2, which has no document. The form refuses, naming the
    // payment that is incomplete, and moves the selection back to row 1, so that list and boxes
    // keep showing the same payment.
    forma->MSFGPagos->selectRow(0);
    emit forma->MSFGPagos->cellClicked(0, 0);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, t("No se han ingresado Documentos relacionados al pago 2."));
    EXPECT_EQ(forma->MSFGPagos->currentRow(), 1);
    // The button for a new payment goes through the same check, so the count stays at 2.
    QTest::mouseClick(forma->cmdNuevoPago, Qt::LeftButton);
    EXPECT_EQ(forma->pagos().size(), 2);
    // With a document the other payment opens.
    ASSERT_TRUE(agregaPorFolio("2", "100"));
    // Five digits fit none of the accepted lengths of 10, 16 or 18, so the change of payment is
    // stopped again; the ten digits typed next let it through.
    escribe(forma->txtCtaOrdenante, t("12345"));
    sink.messages.clear();
    emit forma->MSFGPagos->cellClicked(0, 0);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text,
              t("La cuenta Ordenante no cumple con el patrón requerido (10, 16 o 18 dígitos)."));
    escribe(forma->txtCtaOrdenante, t("0123456789"));
    sink.messages.clear();
    emit forma->MSFGPagos->cellClicked(0, 0);
    EXPECT_TRUE(sink.messages.isEmpty());
    // The first payment's document is shown again, A 1, which proves that the change took place
    // and not merely that no message came.
    EXPECT_EQ(forma->MSFGDR->item(0, 1)->text(), t("1"));
}

TEST_P(frmPagosTest, theHeaderChecksAndAnExpiredCertificateStopTheReceiptBeforeItIsSaved)
{
    cliente();
    forma->txtFormaDePagoP->setEditText(t("03"));
    ASSERT_TRUE(agregaPorFolio("1"));
    // Each case carries the step that spoils one thing and the step that mends it, so that a
    // single failure is present at a time. A null focus means that the case expects nothing about
    // it.
    struct Caso {
        const char *que;
        std::function<void()> prepara;
        std::function<void()> deshace;
        QWidget *foco;
        const char *mensaje;
    };
    const Caso casos[] = {
        {"a receiver RFC of a wrong shape", [this] { escribe(forma->txtRFC, t("URE18042TM6")); },
         [this] { escribe(forma->txtRFC, t("URE180429TM6")); }, forma->txtRFC,
         "Configuracíon del RFC no valida"},
        {"a place of issue the postal codes lack", [this] { forma->txtLugarExpedicion->setText(t("99999")); },
         [this] { forma->txtLugarExpedicion->setText(t("06600")); }, forma->txtLugarExpedicion,
         "El Lugar de Expedición no es Válido."},
        // The box offers CP01 alone, which the catalog must still hold.
        {"a use the catalog lacks",
         [this] { ejecuta(t("DELETE FROM CAT_USOCFDI WHERE C_USOCFDI = 'CP01'")); },
         [this] { ejecuta(t("INSERT INTO CAT_USOCFDI (C_USOCFDI) VALUES ('CP01')")); }, forma->txtUsoCFDI,
         "El Uso CFDI no es Válido."},
        {"an expired certificate",
         [this] {
             // The series' certificate is replaced by an expired one. This case has no step to
             // undo it, so it must stay the last of the table.
             ejecuta(t("UPDATE CLAFIEL SET archivocer = 'vencido.cer', DATOSCER = ? WHERE serie = 'P'"),
                     {pruebacfdi::contenidoPrueba(pruebapki::cerVencido())});
         },
         [] {}, nullptr, "El Certificado ya ha caducado"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        c.prepara();
        sink.messages.clear();
        QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
        EXPECT_EQ(forma->FolioDocumento(), 0);
        ASSERT_FALSE(sink.messages.isEmpty());
        // Only the beginning is compared, which leaves room for details after the fixed words.
        EXPECT_TRUE(sink.messages.last().text.startsWith(t(c.mensaje)))
            << sink.messages.last().text.toStdString();
        if (c.foco) {
            EXPECT_EQ(forma->focusWidget(), c.foco);
        }
        c.deshace();
    }
    // Neither the receipt nor its electronic data may exist after four refusals, which is why the
    // checks have to come before the first write.
    EXPECT_EQ(valor(t("SELECT COUNT(*) FROM PAGOS")).toInt(), 0);
    EXPECT_EQ(valor(t("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE SERIE = 'P'")).toInt(), 0);
}

// The receipt's catalog boxes as an office types into them, over what they show: a key typed
// whole or a name chooses its entry; anything else leaves none chosen and the receipt is refused
// before its folio, with the field's own words where the checks have them.
TEST_P(frmPagosTest, theHeaderCatalogBoxesTakeWhatTheOfficeTypesOrRefuseItBeforeTheFolio)
{
    // Written before the loop, since each case opens its own form and its lists are read then.
    // Some rows are there as near misses: MNT begins with MN, and Granada begins like Gran
    // Bretaña.
    for (const char *sql :
         {"UPDATE CAT_FORMAPAGO SET DESCRIPCION = 'Transferencia electrónica de fondos' WHERE C_FORMAPAGO = "
          "'03'",
          "UPDATE CAT_FORMAPAGO SET DESCRIPCION = 'Efectivo' WHERE C_FORMAPAGO = '01'",
          "UPDATE CAT_MONEDA SET DESCRIPCION = 'Peso Mexicano' WHERE C_MONEDA = 'MXN'",
          "INSERT INTO CAT_MONEDA (C_MONEDA, DESCRIPCION, DECIMALES) VALUES ('MNT', 'Tugrik', 2)",
          "INSERT INTO CAT_PAIS (C_PAIS, DESCRIPCION) VALUES ('UKR', 'Ucrania'), ('GBR', 'Reino Unido "
          "(el)'), "
          "('GRD', 'Granada'), ('KOR', 'Corea (la República de)')"})
        ejecuta(t(sql));
    using Caso = testsupport::CasoCajaCatalogo;
    // Each row gives the box, the typed text, the key expected and, for a refusal, the message or
    // the field it names. An empty key means refused. A key must be whole, so 61 does not stand
    // for 616 nor MN for MXN or MNT, whereas a name may be cut short: "transferencia" is enough
    // for 03.
    const Caso casos[] = {
        {"txtResidenciaFiscal", "USA", "USA", ""},
        {"txtResidenciaFiscal", "usa", "USA", ""},
        {"txtResidenciaFiscal", "Estados Unidos", "USA", ""},
        {"txtResidenciaFiscal", "reino unido", "GBR", ""},
        {"txtResidenciaFiscal", "EUA", "", "La Residencia Fiscal no es Válido."},
        {"txtResidenciaFiscal", "UK", "", "La Residencia Fiscal no es Válido."},
        {"txtResidenciaFiscal", "Gran Bretaña", "", "La Residencia Fiscal no es Válido."},
        {"txtResidenciaFiscal", "Corea del Sur", "", "La Residencia Fiscal no es Válido."},
        {"txtFormaDePagoP", "transferencia", "03", ""},
        {"txtFormaDePagoP", "EFECTIVO", "01", ""},
        {"txtFormaDePagoP", "0", "", "FormaDePagoP"},
        {"txtMonedaP", "mxn", "MXN", ""},
        {"txtMonedaP", "peso mexicano", "MXN", ""},
        {"txtMonedaP", "MN", "", "MonedaP"},
        {"txtRegimenFiscalReceptor", "616", "616", ""},
        {"txtRegimenFiscalReceptor", "61", "", "RegimenFiscalReceptor"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.caja) + " " + c.tecleado);
        nuevaForma();
        forma->show();
        cliente();
        forma->txtFormaDePagoP->setEditText(t("03"));
        // A complete payment is in place, so that the spoiled box is the one reason for a refusal.
        ASSERT_TRUE(agregaPorFolio("1"));
        auto *caja = testsupport::hijo<QComboBox>(forma.get(), c.caja);
        if (caja == forma->txtResidenciaFiscal) // the previous customer's Granada
            caja->setCurrentIndex(caja->findData(t("GRD")));
        testsupport::entraYTeclea(caja, t(c.tecleado));
        if (*c.clave) {
            const int i = caja->currentIndex();
            ASSERT_GE(i, 0) << caja->currentText().toStdString();
            EXPECT_EQ(caja->currentText(), caja->itemText(i));
            const QString dato = caja->itemData(i).toString();
            // Some lists keep the key as the entry's data and others only in its text. Without
            // data, the part before the first " - " is taken, so "03 - Transferencia electrónica
            // de fondos" gives 03.
            EXPECT_EQ(dato.isEmpty() ? caja->itemText(i).section(t(" - "), 0, 0) : dato, t(c.clave));
            continue;
        }
        // Granada had been chosen beforehand in the residence box. Had it stayed chosen, the
        // receipt would have gone out with a country nobody typed.
        EXPECT_EQ(caja->currentIndex(), -1) << "no entry is left chosen";
        EXPECT_EQ(caja->currentText(), t(c.tecleado)) << "what was typed stays to be mended";
        sink.messages.clear();
        QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
        EXPECT_EQ(forma->FolioDocumento(), 0);
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.last().text, c.rechazo());
        // The title tells the two sources apart: one for fields whose check has its own words, the
        // other for the general message that names the field.
        EXPECT_EQ(sink.messages.last().title, c.propio() ? t("TELORINR") : t("TELORINF"));
    }
    EXPECT_EQ(valor(t("SELECT COUNT(*) FROM PAGOS")).toInt(), 0);
}

TEST_P(frmPagosTest, theTextsOfTheReceiverAreCleanedBeforeTheChecks)
{
    cliente();
    escribe(forma->txtNombreCliente, t("UNIVERSIDAD   ROBOTICA   ESPAÑOLA  "));
    forma->txtColonia->setEditText(t("  CENTRO   HISTÓRICO "));
    sink.messages.clear();
    // Preview is used because it cleans the texts too and makes no receipt. No document was added,
    // so it gets no further than the checks; the two texts are what counts here. Runs of blanks
    // become one, and those at the ends go.
    QTest::mouseClick(forma->cmdPreview, Qt::LeftButton);
    EXPECT_EQ(forma->txtNombreCliente->text(), t("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
    EXPECT_EQ(forma->txtColonia->currentText(), t("CENTRO HISTÓRICO"));
}

TEST_P(frmPagosTest, aBranchWithoutSeriesOfReceiptsOpensTheSeriesFormOnlyWithItsPermission)
{
    ejecuta(t("INSERT INTO SUCURSALES (SUCURSAL, DESCRIPCION, CP) VALUES ('NORTE', 'Norte', '64000')"));
    QStringList abiertas;
    // The form asks for other forms through this callback. It notes the name and returns no
    // widget, so nothing is opened.
    const auto abre = [&abiertas](const QString &f) -> QWidget * {
        abiertas << f;
        return nullptr;
    };
    for (const int permiso : {0, 1}) {
        SCOPED_TRACE(permiso);
        // The operator of SetUp holds p_todo and is replaced by one with a single permission in
        // question.
        ejecuta(t("DELETE FROM USUARIOS WHERE LOGIN = 'CAJA1'"));
        QStringList columnas = {t("LOGIN"), t("PASSWORD"), t("SUCURSAL"), t("ACTIVADO")};
        QVariantList valores = {t("CAJA1"), t("x"), 0, 1};
        // One column per permission, all 0 except the viewing of series, which is 0 in the first
        // round and 1 in the second. The outcome therefore depends on that permission alone.
        for (int i = 0; i < shell::kNumPermisos; ++i) {
            const auto p = shell::Permiso(i);
            columnas << QString::fromLatin1(shell::columnaPermiso(p));
            valores << (p == shell::Permiso::p_visualizar_series ? permiso : 0);
        }
        // The column names are joined into the statement, and as many question marks as columns
        // follow, so both lists grow together when a permission is added.
        ejecuta(t("INSERT INTO USUARIOS (%1) VALUES (%2)")
                    .arg(columnas.join(QLatin1Char(',')),
                         QStringList(columnas.size(), t("?")).join(QLatin1Char(','))),
                valores);
        abiertas.clear();
        nuevaForma(abre);
        sink.messages.clear();
        forma->cmbSucursal->setCurrentIndex(forma->cmbSucursal->findText(t("NORTE")));
        // Setting the index from code does not emit activated, which stands for the operator's own
        // choice, so it is sent by hand.
        emit forma->cmbSucursal->activated(forma->cmbSucursal->currentIndex());
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.first().text, t("La Sucursal no cuenta con Serie para ese Tipo de Documento "
                                                "Recibo de Pago, Ingrese una Serie en Sellos Digitales"));
        // The notice about the missing series comes in both rounds. What the permission changes is
        // the step after it: the series form is asked for, or a second message refuses it.
        EXPECT_EQ(abiertas.contains(t("frmfoliacion")), permiso == 1);
        if (permiso == 0) {
            EXPECT_EQ(sink.messages.last().text, t("CAJA1 no tiene permisos para este modulo"));
        }
        EXPECT_TRUE(forma->txtSerie->currentText().isEmpty());
        // The branch is still taken although it has no series: its postal code becomes the place
        // of issue.
        EXPECT_EQ(forma->txtLugarExpedicion->text(), t("64000"));
    }
}

TEST_P(frmPagosTest, relatedCfdiAreFoundBySeriesAndFolioChangedRemovedAndSaved)
{
    ejecuta(
        t("INSERT INTO CAT_TIPORELACION (C_TIPORELACION, DESCRIPCION) VALUES ('04', 'Sustitución de los CFDI "
          "previos')"));
    ejecuta(
        t("INSERT INTO CAT_TIPORELACION (C_TIPORELACION, DESCRIPCION) VALUES ('07', 'CFDI por aplicación de "
          "anticipo')"));
    // A lease receipt saved but never stamped.
    ejecuta(t("INSERT INTO DATOSELECTRONICA (FOLIO, SERIE, CADENAORIG, SELLO, UUID) VALUES (9, 'A', '||x||', "
              "'c2VsbG8=', '')"));
    nuevaForma();
    payments::ui::RelacionadosPago *r = forma->relacionadosPago;
    // The frame opens folded and its entry closed; the box unfolds and opens it.
    EXPECT_TRUE(r->frameRelacionados->plegado());
    EXPECT_FALSE(r->frmTipoRel->isEnabled());
    r->chkTipoRelacion->click();
    EXPECT_FALSE(r->frameRelacionados->plegado());
    EXPECT_TRUE(r->frmTipoRel->isEnabled());
    r->txtTipoRelacion->setCurrentIndex(
        r->txtTipoRelacion->findText(t("04 - Sustitución de los CFDI previos")));

    struct Caso {
        const char *serie;
        const char *folio;
        const char *mensaje; // nothing: the row is added
    };
    // A null message means that the row is added, and an empty one that nothing happens at all.
    // Neither shows a message, so the loop treats them alike and the count of one row after it
    // tells them apart.
    const Caso casos[] = {
        {"A", "1", nullptr},
        {"A", "99", "No existe ese documento"},
        {"A", "9", "Ese documento no está timbrado"},
        {"A", "uno", ""}, // not a number: nothing happens
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.folio);
        sink.messages.clear();
        escribe(r->txtSerieRelacionado, t(c.serie));
        escribe(r->txtFolioRelacionado, t(c.folio));
        QTest::keyClick(r->txtFolioRelacionado, Qt::Key_Return);
        if (!c.mensaje || !*c.mensaje) {
            EXPECT_TRUE(sink.messages.isEmpty());
        } else {
            ASSERT_FALSE(sink.messages.isEmpty());
            EXPECT_EQ(sink.messages.last().text, t(c.mensaje));
        }
    }
    ASSERT_EQ(r->relacionados().size(), 1);
    EXPECT_EQ(r->MSFGrelacionados->item(0, 0)->text(), t("04 - Sustitución de los CFDI previos"));
    EXPECT_EQ(r->MSFGrelacionados->item(0, 1)->text(), uuidFactura(1));
    EXPECT_TRUE(r->txtUUID->text().isEmpty());
    // A typed UUID, then the first row changed to another type.
    escribe(r->txtUUID, kUuid);
    QTest::keyClick(r->txtUUID, Qt::Key_Return);
    ASSERT_EQ(r->relacionados().size(), 2);
    r->MSFGrelacionados->selectRow(0);
    // The button brings the selected row back to the entry boxes. The next add then replaces that
    // row in its place: two rows remain, and the first one now has type 07.
    r->cmdModificaRelacionado->click();
    EXPECT_EQ(r->txtUUID->text(), uuidFactura(1));
    r->txtTipoRelacion->setCurrentIndex(
        r->txtTipoRelacion->findText(t("07 - CFDI por aplicación de anticipo")));
    r->cmdAgregaRelacionado->click();
    ASSERT_EQ(r->relacionados().size(), 2);
    EXPECT_EQ(r->relacionados().at(0).tipoRelacion, t("07"));
    EXPECT_EQ(r->relacionados().at(1).tipoRelacion, t("04"));
    // An empty UUID is refused.
    sink.messages.clear();
    // The entry was emptied by the change just made, so pressing the button again tries to add
    // nothing.
    r->cmdAgregaRelacionado->click();
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, t("El campo UUID es requerido"));
    EXPECT_EQ(r->relacionados().size(), 2);
    // Removing the second, then the last, which says the list is empty.
    r->MSFGrelacionados->selectRow(1);
    r->cmdEliminaRelacionado->click();
    EXPECT_EQ(r->relacionados().size(), 1);
    sink.messages.clear();
    r->MSFGrelacionados->selectRow(0);
    r->cmdEliminaRelacionado->click();
    EXPECT_TRUE(r->relacionados().isEmpty());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, t("No existen partidas de Comprobantes Relacionados"));

    // Ticked, the relation type is required (the change above cleared it); with it and no row,
    // the receipt is refused; with one it carries it.
    cliente();
    forma->txtFormaDePagoP->setEditText(t("03"));
    ASSERT_TRUE(agregaPorFolio("2"));
    ASSERT_EQ(r->txtTipoRelacion->currentIndex(), -1);
    sink.messages.clear();
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(forma->FolioDocumento(), 0);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, t("El campo TipoRelacion es requerido"));
    EXPECT_EQ(forma->focusWidget(), r->txtTipoRelacion);
    r->txtTipoRelacion->setCurrentIndex(
        r->txtTipoRelacion->findText(t("07 - CFDI por aplicación de anticipo")));
    sink.messages.clear();
    // The list was emptied above, so with the type chosen the next missing thing is the related
    // document itself.
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(forma->FolioDocumento(), 0);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, t("Debe insertar comprobantes relacionados en la factura"));
    escribe(r->txtSerieRelacionado, t("A"));
    escribe(r->txtFolioRelacionado, t("1"));
    // The button does what Return in the folio box did in the cases above.
    r->cmdBuscaRelacionado->click();
    // A relation type the catalog no longer holds (updated while the form was open) is refused.
    ejecuta(t("UPDATE CAT_TIPORELACION SET C_TIPORELACION = '77' WHERE C_TIPORELACION = '07'"));
    sink.messages.clear();
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(forma->FolioDocumento(), 0);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, t("El Tipo Relacion no es Válido."));
    EXPECT_EQ(sink.messages.last().title, t("TELORINR"));
    EXPECT_EQ(forma->focusWidget(), r->txtTipoRelacion);
    ejecuta(t("UPDATE CAT_TIPORELACION SET C_TIPORELACION = '07' WHERE C_TIPORELACION = '77'"));
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    ASSERT_EQ(forma->FolioDocumento(), 1) << sink.messages.last().text.toStdString();
    // The one related document, A 1, is saved under the receipt's own series and folio.
    EXPECT_EQ(valor(t("SELECT UUID FROM COMP_RELACIONADOS WHERE SERIE = 'P' AND FOLIO = 1")).toString(),
              uuidFactura(1));
    // The form starts again with the box cleared and the list empty.
    EXPECT_FALSE(r->chkTipoRelacion->isChecked());
    EXPECT_TRUE(r->relacionados().isEmpty());
}

TEST_P(frmPagosTest, theLegendsTheAccountLengthAndTheFoldingFramesOfTheHeader)
{
    // One legend is switched on and the other off, each with its text. A legend that is off must
    // stay out of the receipt even though its text exists.
    ejecuta(t("UPDATE VARSIS SET GARANTIA = 1, TGARANTIA = 'GARANTIA DE 30 DIAS', SERVICIO = 0, "
              "TSERVICIO = 'SERVICIO A DOMICILIO'"));
    nuevaForma();
    const auto c = [this](const char *nombre) { return forma->findChild<QCheckBox *>(t(nombre)); };
    ASSERT_NE(c("chkGarantia"), nullptr);
    EXPECT_TRUE(c("chkGarantia")->isChecked());
    EXPECT_FALSE(c("chkServicio")->isChecked());
    EXPECT_FALSE(c("chkServicio")->isEnabled());
    // The legend follows the box at the moment the receipt is read: unticked it is empty, ticked
    // again it returns whole.
    c("chkGarantia")->click();
    EXPECT_TRUE(forma->recibo().encabezado.leyendaGarantia.isEmpty());
    c("chkGarantia")->click();
    EXPECT_EQ(forma->recibo().encabezado.leyendaGarantia, t("GARANTIA DE 30 DIAS"));
    EXPECT_TRUE(forma->recibo().encabezado.leyendaServicio.isEmpty());

    // An account number is at least its last four characters.
    struct Cuenta {
        const char *texto;
        bool rechazada;
    };
    // The lengths around the limit: 1 and 3 characters are refused, 4 pass. An empty account
    // passes too, as the field is optional.
    for (const Cuenta &k :
         {Cuenta{"123", true}, Cuenta{"1", true}, Cuenta{"1234", false}, Cuenta{"", false}}) {
        sink.messages.clear();
        escribe(forma->txtNumCtaPag, t(k.texto));
        emit forma->txtNumCtaPag->editingFinished();
        EXPECT_EQ(!sink.messages.isEmpty(), k.rechazada) << k.texto;
        if (k.rechazada) {
            EXPECT_EQ(sink.messages.last().text,
                      t("En el NumDeCuenta La longitud minima para esta campo es de 4 digitos"));
            EXPECT_EQ(sink.messages.last().icon, platform::Icon::Information);
            // The focus returns to the account, so the operator can correct it at once.
            EXPECT_EQ(forma->focusWidget(), forma->txtNumCtaPag);
        }
    }
    // Lower case turns to capitals in the address and the account; the reference folio takes
    // digits only.
    escribe(forma->txtNumCtaPag, t("ab12"));
    EXPECT_EQ(forma->txtNumCtaPag->text(), t("AB12"));
    // The letter is dropped while typing, which leaves 12.
    escribe(forma->txtFolioAnterior, t("1a2"));
    EXPECT_EQ(forma->txtFolioAnterior->text(), t("12"));

    // The customer's address and the general data open folded and unfold with their buttons.
    for (capture::ui::PanelPlegable *marco : {forma->frameDatosCliente, forma->frameDatosGenerales}) {
        EXPECT_TRUE(marco->plegado()) << marco->objectName().toStdString();
        marco->alternador()->click();
        EXPECT_FALSE(marco->plegado()) << marco->objectName().toStdString();
    }

    // The general data and the legends go out with the receipt.
    escribe(forma->txtSerieAnterior, t("p"));
    escribe(forma->txtFolioAnterior, t("7"));
    cliente();
    forma->txtFormaDePagoP->setEditText(t("03"));
    ASSERT_TRUE(agregaPorFolio("1"));
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    ASSERT_EQ(forma->FolioDocumento(), 1) << sink.messages.last().text.toStdString();
    EXPECT_EQ(valor(t("SELECT GARANTIA FROM PAGOS WHERE SERIE = 'P' AND FOLIO = 1")).toString(),
              t("GARANTIA DE 30 DIAS"));
    EXPECT_EQ(valor(t("SELECT SERIEANTERIOR FROM PAGOS WHERE SERIE = 'P' AND FOLIO = 1")).toString(), t("P"));
    // INGRESOPOR is not typed anywhere in this test; the save itself writes PAGO.
    EXPECT_EQ(valor(t("SELECT INGRESOPOR FROM PAGOS WHERE SERIE = 'P' AND FOLIO = 1")).toString(), t("PAGO"));
}

namespace {

// Where a widget stands in the scrolled frame's view.
// Only heights count: the header scrolls down and up; how wide it is is the forms test's matter.
QRect enVista(const QScrollArea *fondo, const QWidget *w)
{
    // Every rectangle gets x 0 and width 1, so contains() against the viewport decides by height
    // alone.
    return {QPoint(0, w->mapTo(fondo->viewport(), QPoint(0, 0)).y()), QSize(1, w->height())};
}

} // namespace

// The header moves inside its tab: a panel unfolded out of sight is scrolled into view (whole,
// or from its title row when it is taller than the view), folding it again puts the panels below
// back where they were, and the bar moves the header.
TEST_P(frmPagosTest, theHeaderScrollsToTheUnfoldedPanelAndFoldsBack)
{
    nuevaForma();
    auto *fondo = forma->findChild<QScrollArea *>(t("frameFondoEncabezado"));
    ASSERT_NE(fondo, nullptr);
    // A view shorter than the header, as a small screen leaves it.
    fondo->setMaximumHeight(300);
    forma->show();
    // Layouts settle in steps, from the panel up to the scrolled frame.
    const auto asienta = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    };
    asienta();
    QWidget *movil = fondo->widget();
    ASSERT_EQ(movil->objectName(), t("frameMovilEncabezado"));
    QScrollBar *barra = fondo->verticalScrollBar();
    capture::ui::PanelPlegable *relacionados = forma->relacionadosPago->frameRelacionados;
    // Measured against the moving frame and not the view, so scrolling does not alter it and only
    // a change in the layout does.
    const int arribaRelacionados = relacionados->mapTo(movil, QPoint(0, 0)).y();
    const QRect vista = fondo->viewport()->rect();
    bool fueraDeVista = false;
    for (capture::ui::PanelPlegable *marco :
         {forma->frameDatosCliente, relacionados, forma->frameDatosGenerales}) {
        SCOPED_TRACE(marco->objectName().toStdString());
        // Back to the top before each panel, so that bringing it into view is the work of the
        // unfolding and not of an earlier scroll.
        barra->setValue(0);
        // Gathered over the three panels. If each were in view from the start, no scrolling would
        // be needed and the checks below would prove nothing; the expectation after the loop
        // guards against that.
        fueraDeVista = fueraDeVista || !vista.contains(enVista(fondo, marco));
        marco->alternador()->click();
        asienta();
        ASSERT_FALSE(marco->plegado());
        const QRect panel = enVista(fondo, marco);
        // A panel that fits must be seen whole. One taller than the view cannot be, so its top has
        // to stand at the view's upper edge, where its title row is.
        if (panel.height() <= vista.height())
            EXPECT_TRUE(vista.contains(panel))
                << panel.top() << ".." << panel.bottom() << " in " << vista.height();
        else
            EXPECT_EQ(panel.top(), 0);
        marco->alternador()->click();
        asienta();
        EXPECT_EQ(relacionados->mapTo(movil, QPoint(0, 0)).y(), arribaRelacionados);
    }
    EXPECT_TRUE(fueraDeVista) << "at this size a folded panel starts below the view";

    // One panel is left unfolded so that the header is taller than the view and the bar has a
    // range to move in.
    forma->frameDatosGenerales->alternador()->click();
    asienta();
    ASSERT_GT(barra->maximum(), 0);
    barra->setValue(barra->maximum());
    // At the end of the bar the header has moved up by exactly the bar's maximum.
    EXPECT_EQ(movil->y(), -barra->maximum());
}

// Payment receipts in the document browser: a saved, unstamped receipt completed by the stamping
// offer, its PDF, and its stamped XML duplicated.

#include "cfdi/SelloDb.h"
#include "support/DocumentosPagos.h"

#include <QFile>
#include <QPushButton>
#include <QTableWidget>

using documents::ui::frmDocumentos;
using pruebapagos::t;

namespace {

const QString kUuid = QStringLiteral("7C1D2E3F-4F50-4A6B-8C7D-9E0F1A2B3C4D");

class PagosDocumentosTest : public testsupport::BaseDocumentosPagos {
protected:
    // A payment receipt saved and sealed, whose stamping failed at the time.
    int reciboSinTimbrar() { return guardaPago(pagoDeHoy()); }

    // Takes the place of the base's two-argument opening: every document gets kUuid as its stamp,
    // and the save dialog accepts the proposed name inside the temporary folder. That is why the
    // duplicate is looked for below under the name the browser proposes, DuplicadoP1.XML.
    std::unique_ptr<frmDocumentos> abre()
    {
        return BaseDocumentosPagos::abre(
            kUuid, [this](const QString &propuesto) { return carpeta.filePath(propuesto); });
    }

    // Joins the first two columns with no space and adds the status from column 6, so series P,
    // folio 1 reads "P1 Sin Timbrar". A row past the end, or one whose first cell is unfilled,
    // gives an empty string, and the comparison then fails with a readable text.
    QString renglon(frmDocumentos *f, int r)
    {
        auto *grid = testsupport::hijo<QTableWidget>(f, "GridDocumentos");
        if (r >= grid->rowCount() || !grid->item(r, 0))
            return {};
        return grid->item(r, 0)->text() + grid->item(r, 1)->text() + QLatin1Char(' ') +
               grid->item(r, 6)->text();
    }
};
TELORINA_DB_TEST_SUITE(PagosDocumentosTest);

} // namespace

TEST_P(PagosDocumentosTest, theStampingOfferCompletesASavedUnstampedPaymentReceipt)
{
    const int folio = reciboSinTimbrar();
    ASSERT_EQ(folio, 1);
    auto f = abre();
    ASSERT_EQ(f->TablaDocumento(), t("PAGOS"));
    ASSERT_EQ(renglon(f.get(), 0), t("P1 Sin Timbrar"));
    testsupport::hijo<QTableWidget>(f.get(), "GridDocumentos")->setCurrentCell(0, 0);
    // Emptied after the window has opened, so that messages[0] below is the offer itself. No
    // answer is queued for its Yes/No question, yet stamping is expected to go ahead, so the test
    // relies on the default reply accepting it.
    sink.messages.clear();
    testsupport::hijo<QPushButton>(f.get(), "cmdVisualizarPDF")->click();

    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages[0].buttons, platform::Buttons::YesNo) << "the offer to stamp";
    ASSERT_EQ(solicitudes, 1) << testsupport::mensajes(sink);
    EXPECT_TRUE(solicitado.contains("pago20:Pagos")) << "the provider got the receipt's pre-stamp file";
    EXPECT_FALSE(solicitado.contains("tfd:TimbreFiscalDigital"));
    EXPECT_EQ(valor(t("SELECT UUID FROM DATOSELECTRONICA WHERE SERIE = 'P' AND FOLIO = 1")).toString(),
              kUuid);
    const QString final = carpetaPagos() + t("/P1.xml");
    const QByteArray xml = pruebacfdi::leeArchivo(final);
    EXPECT_TRUE(xml.contains("tfd:TimbreFiscalDigital"));
    // The original string comes from the database, where the sealing stored it, and is not derived
    // again from the file. The same string checks the series' file here and the duplicate further
    // down, so both must agree with what was sealed.
    auto cadena = cfdi::leeCadenaOriginal(db(), t("P"), 1);
    ASSERT_TRUE(cadena.ok() && cadena->has_value());
    const auto check = pruebacfdi::satCheck(final, **cadena);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(QFile::exists(carpetaPagos() + t("/P1.PDF"))) << testsupport::mensajes(sink);
    EXPECT_EQ(renglon(f.get(), 0), t("P1 Timbrada"));

    // The stamped receipt's XML is written again where the operator chooses.
    testsupport::hijo<QTableWidget>(f.get(), "GridDocumentos")->setCurrentCell(0, 0);
    sink.messages.clear();
    testsupport::hijo<QPushButton>(f.get(), "cmdDuplicadoXML")->click();
    const QString duplicado = carpeta.filePath(t("DuplicadoP1.XML"));
    ASSERT_TRUE(QFile::exists(duplicado)) << testsupport::mensajes(sink);
    const QByteArray copia = pruebacfdi::leeArchivo(duplicado);
    EXPECT_TRUE(copia.contains(kUuid.toUtf8()));
    EXPECT_TRUE(copia.contains("pago20:Pagos"));
    const auto checkCopia = pruebacfdi::satCheck(duplicado, **cadena);
    EXPECT_TRUE(checkCopia.ok) << checkCopia.salida.toStdString();
}

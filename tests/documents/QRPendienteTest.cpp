// A stamp whose QR cannot be made: the receipt stays stamped, the operator is told why, no PDF is
// written without the QR, and "Visualizar PDF" in the document browser makes both later.

#include "capture/BaseRecibo.h"
#include "pac/PacPrueba.h"
#include "payments/GeneraReciboPago.h"
#include "support/DocumentosPagos.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

namespace pruebaqrpendiente {

using documents::ui::frmDocumentos;
using testsupport::t;

// Each lease receipt's own stamp.
QString uuidRecibo(int folio)
{
    // Pads the folio to twelve digits in base 10, so folio 3 ends in 000000000003. Each receipt of
    // the loop gets a different UUID, and a QR or a file left by another case cannot pass for this
    // one.
    return t("8A1B2C3D-4E5F-4A6B-8C7D-%1").arg(folio, 12, 10, QLatin1Char('0'));
}
const QString kUuidPago = t("8B1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D");

// What the stored QR image of a document says, as a reader decodes it; "" without one.
QString qrDe(pruebacfdi::BaseCfdi40 &base, const QString &carpeta, const QString &serie, int folio)
{
    // The decoder takes a path, so the stored bytes go through qr.png, which is overwritten on
    // each call. An empty column returns before the file is touched; otherwise the picture of an
    // earlier document could be decoded in its place.
    const QByteArray imagen =
        base.valor(t("SELECT IMGCBBPAC FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"), {serie, folio})
            .toByteArray();
    if (imagen.isEmpty())
        return {};
    const QString archivo = carpeta + t("/qr.png");
    QFile f(archivo);
    // The text returned here is neither empty nor a verification address, so a failed write breaks
    // the tests that expect no QR as well as those that expect one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return t("(no se pudo escribir la imagen)");
    f.write(imagen);
    // Closing writes out what is still buffered; the decoder opens the same path next and could
    // otherwise read a cut image.
    f.close();
    return pruebapac::DecodificaQR(archivo);
}

// The verification text of a stamped document of the fixtures' issuer and customer, from values
// the test knows: the tax authority's page, the UUID, both RFCs, the total and the seal's end.
QString verificacion(const QString &uuid, const char *total, const QString &sello)
{
    // Only the last eight characters of the seal go into fe, and the total is passed as text
    // because its exact form counts: the lease receipt must read tt=1160.00, and another number of
    // decimals would not match.
    return pac::ConfiguracionPac{}.paginaVerificacion + t("?id=") + uuid +
           t("&re=EKU9003173C9&rr=URE180429TM6&tt=") + QString::fromLatin1(total) + t("&fe=") +
           sello.right(8);
}

// "Visualizar PDF" on the browser's row of `documento` ("A3").
void visualiza(frmDocumentos *f, const QString &documento)
{
    // The row is found by series and folio joined, not by position. If it is missing, fila stays
    // at -1 and the ASSERT leaves just this helper; the caller goes on, and its own expectations
    // then fail too.
    auto *grid = testsupport::hijo<QTableWidget>(f, "GridDocumentos");
    int fila = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() + grid->item(r, 1)->text() == documento)
            fila = r;
    ASSERT_GE(fila, 0) << documento.toStdString();
    grid->setCurrentCell(fila, 0);
    testsupport::hijo<QPushButton>(f, "cmdVisualizarPDF")->click();
}

// The warnings the operator read that speak of the QR.
QStringList avisosQR(const platform::RecordingSink &sink)
{
    // Filters by text because the same click may also report other things, such as a file written.
    // The tests can then count the QR warnings without depending on how many other messages there
    // were.
    QStringList out;
    for (const auto &m : sink.messages)
        if (m.text.contains(t("código QR")))
            out << m.text;
    return out;
}

// Showing a printout can leave top-level windows open after the browser form is gone. The list is
// a copy made before the first close, so closing a window does not change what the loop walks
// over.
void cierraVentanas()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
}

class QRPendienteRecibo : public pruebarecibo::BaseGeneracion {
protected:
    // Generation has to reach the printing step here. Without it the missing PDF would prove
    // nothing about the missing QR.
    bool imprime() const override { return true; }
    void TearDown() override
    {
        // The windows go first, while the session and the database that BaseGeneracion takes down
        // are still there.
        cierraVentanas();
        BaseGeneracion::TearDown();
    }
};
TELORINA_DB_TEST_SUITE(QRPendienteRecibo);

TEST_P(QRPendienteRecibo, aStampWithoutItsQrIsKeptToldAndPrintedOnlyOnceTheBrowserMakesTheQr)
{
    // The first and third cases begin with the same missing series. In the first nothing is put
    // back before the browser opens, so the browser must make the QR although no branch names
    // series A; in the third the damaged UUID stops it for another reason.
    const struct {
        const char *caso;
        const char *antes;                              // run before Generar
        std::function<void(const QString &)> alTimbrar; // the pre-stamp file, at the provider
        const char *razon;                              // what the notice of Generar says
        const char *despues;                            // run before "Visualizar PDF"
        const char *razonNavegador;                     // null: the browser makes the QR and the PDF
    } casos[] = {
        {"a series no branch names",
         "UPDATE SUCURSALES SET SERIEFACTURA = NULL",
         {},
         "ninguna sucursal tiene la serie A",
         nullptr,
         nullptr},
        {"the stamped file unreadable when the QR is made", nullptr,
         [](const QString &ruta) {
             // Runs while the provider is being called, so the stamp itself succeeds and only what
             // reads this file afterwards meets half a tag. The final XML is still expected to
             // hold the UUID.
             QFile f(ruta);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("<cfdi:Comprobante");
         },
         "no se pudo leer el XML", nullptr, nullptr},
        {"a stored UUID that is not one",
         "UPDATE SUCURSALES SET SERIEFACTURA = NULL",
         {},
         "ninguna sucursal tiene la serie A",
         "UPDATE DATOSELECTRONICA SET UUID = 'no-es-un-uuid' WHERE SERIE = 'A' AND FOLIO = 3",
         "no es un UUID"},
    };
    // Counts along with the folios the generation assigns: 1, 2, 3, which the check on r->folio
    // confirms. The third case has FOLIO = 3 written in its SQL, so adding or moving a case means
    // changing that number as well.
    int folio = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ++folio;
        const QString documento = t("A%1").arg(folio);
        const QString pdf = carpeta.filePath(documento + t(".PDF"));
        // Undoes the NULL that the previous case may have left. Without it the second case would
        // be refused for its series and would never show the reason of the unreadable file.
        ejecuta(t("UPDATE SUCURSALES SET SERIEFACTURA = 'A'"));
        if (c.antes)
            ejecuta(QString::fromLatin1(c.antes));
        const QString uuid = uuidRecibo(folio);
        auto g = entorno(testsupport::timbraSobreSello(db(), uuid, [&c](const pac::SolicitudTimbrado &s) {
            if (c.alTimbrar)
                c.alTimbrar(s.ruta);
        }));
        auto r = capture::GeneraRecibo(g, reciboRenta(sesion->ctx->db(), sesion->ctx->UsuarioActual));
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        ASSERT_EQ(r->folio, folio);
        EXPECT_EQ(
            valor(t("SELECT UUID FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"), {folio}).toString(),
            uuid)
            << "the stamp is kept";
        EXPECT_TRUE(pruebacfdi::leeArchivo(r->xml).contains(uuid.toUtf8())) << "its final XML is written";
        EXPECT_TRUE(r->timbrado);
        EXPECT_TRUE(r->sinQR);
        EXPECT_TRUE(r->aviso.startsWith(t("El recibo A%1 quedó timbrado").arg(folio)))
            << r->aviso.toStdString();
        EXPECT_TRUE(r->aviso.contains(QString::fromUtf8(c.razon))) << r->aviso.toStdString();
        EXPECT_TRUE(r->aviso.contains(t("Visualizar PDF"))) << r->aviso.toStdString();
        EXPECT_TRUE(r->pdf.isEmpty());
        EXPECT_FALSE(QFile::exists(pdf)) << "no PDF without the QR";
        // The absence is checked in the stored record too, because the browser decides from what
        // is stored and a bad image kept there could later be printed.
        EXPECT_TRUE(qrDe(*this, carpeta.path(), t("A"), folio).isEmpty());

        if (c.despues)
            ejecuta(QString::fromLatin1(c.despues));
        testsupport::NavegadorRecibos navegador(sink, scratch(), carpeta.path());
        auto &f = navegador.forma;
        sink.messages.clear();
        visualiza(f.get(), documento);
        if (c.razonNavegador) {
            const QStringList avisos = avisosQR(sink);
            ASSERT_EQ(avisos.size(), 1) << testsupport::mensajes(sink);
            EXPECT_TRUE(avisos[0].contains(QString::fromUtf8(c.razonNavegador))) << avisos[0].toStdString();
            EXPECT_FALSE(QFile::exists(pdf)) << "still no PDF without the QR";
            EXPECT_TRUE(qrDe(*this, carpeta.path(), t("A"), folio).isEmpty());
        } else {
            EXPECT_TRUE(avisosQR(sink).isEmpty()) << testsupport::mensajes(sink);
            const QString sello =
                valor(t("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"), {folio})
                    .toString();
            EXPECT_EQ(qrDe(*this, carpeta.path(), t("A"), folio), verificacion(uuid, "1160.00", sello));
            EXPECT_TRUE(QFile::exists(pdf)) << "the PDF, now with its QR";
        }
        // The form goes before the remaining windows are closed, and both before the next case,
        // which generates and prints again.
        f.reset();
        cierraVentanas();
    }
}

class QRPendientePago : public testsupport::BaseDocumentosPagos {
protected:
    void SetUp() override
    {
        BaseDocumentosPagos::SetUp();
        // A skip or a fatal failure inside the base's SetUp returns from that function alone.
        // Without this check the lines below would run with no database or session prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The session the payments form hands the road: the company key in its store, the series
        // registered under it.
        sesionForma = std::make_unique<testsupport::SesionGeneracion>(sink, scratch(), sesion.usuario);
        sesionForma->ctx->NombreEquipo = sesion.equipo;
        sesionForma->ctx->RFCContribuyente = t("EKU9003173C9");
        ASSERT_TRUE(sesionForma->abreYRegistraSeries());
        impresion = std::make_unique<printing::ui::EntornoImpresion>(sesionForma->ctx->db(), sink);
        impresion->carpetaPrograma = carpeta.path();
        // The printout needs both halves: the name in VARSIS and the picture of that name in the
        // folder given as carpetaPrograma just above.
        ejecuta(t("UPDATE VARSIS SET LOGOTIPO = 'logo.png'"));
        ASSERT_TRUE(testsupport::guardaLogoPrueba(carpeta.path()));
    }
    void TearDown() override
    {
        cierraVentanas();
        BaseDocumentosPagos::TearDown();
    }

    pac::ConfiguracionPac config;
    std::unique_ptr<printing::ui::EntornoImpresion> impresion;
    std::unique_ptr<testsupport::SesionGeneracion> sesionForma;
};
TELORINA_DB_TEST_SUITE(QRPendientePago);

TEST_P(QRPendientePago, aPaymentReceiptWhoseSeriesNoBranchNamesIsStampedWithoutPdfUntilTheBrowserMakesItsQr)
{
    // The branch names the lease series only; the payment series P is one of CLAFIEL's.
    ejecuta(t("UPDATE SUCURSALES SET SERIEFACTURA = 'A', SERIEPAGO = NULL"));
    // One client fills all three places of ClientesTimbrado below, so whichever provider the
    // settings choose, the answer is this stamp over the stored seal.
    const auto c = testsupport::timbraSobreSello(db(), kUuidPago);
    capture::EntornoDeForma g(*sesionForma->ctx, config, *impresion, pac::ClientesTimbrado{c, c, c});
    auto r = payments::GeneraReciboPago(g, reciboPago(pagoDeHoy()));
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    ASSERT_EQ(r->folio, 1);
    const QString pdf = carpetaPagos() + t("/P1.PDF");
    EXPECT_EQ(valor(t("SELECT UUID FROM DATOSELECTRONICA WHERE SERIE = 'P' AND FOLIO = 1")).toString(),
              kUuidPago);
    EXPECT_TRUE(r->timbrado);
    EXPECT_TRUE(r->sinQR);
    EXPECT_TRUE(r->aviso.startsWith(t("El recibo de pago P1 quedó timbrado"))) << r->aviso.toStdString();
    EXPECT_TRUE(r->aviso.contains(t("ninguna sucursal tiene la serie P"))) << r->aviso.toStdString();
    EXPECT_FALSE(QFile::exists(pdf)) << "no PDF without the QR";
    EXPECT_TRUE(qrDe(*this, carpeta.path(), t("P"), 1).isEmpty());

    auto f = abre(kUuidPago, [this](const QString &propuesto) { return carpeta.filePath(propuesto); });
    sink.messages.clear();
    visualiza(f.get(), t("P1"));
    EXPECT_TRUE(avisosQR(sink).isEmpty()) << testsupport::mensajes(sink);
    const QString sello =
        valor(t("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = 'P' AND FOLIO = 1")).toString();
    // A payment receipt carries a total of zero in its CFDI, the amount paid being in the payment
    // complement, so the QR must say tt=0.00 and not the amount received.
    EXPECT_EQ(qrDe(*this, carpeta.path(), t("P"), 1), verificacion(kUuidPago, "0.00", sello));
    EXPECT_TRUE(QFile::exists(pdf)) << "the PDF, now with its QR";
}

} // namespace pruebaqrpendiente

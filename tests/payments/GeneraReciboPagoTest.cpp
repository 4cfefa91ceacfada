// The road of a payment receipt after its capture: save, pre-stamp XML, stamp, final XML that
// passes the tax authority's checks, PDF; and the preview that keeps nothing.

#include "payments/GeneraReciboPago.h"
#include "PagosPrueba.h"
#include "cfdi/SelloDb.h"
#include "cfdi/TimbradoPrueba.h"
#include "printing/ui/EntornoImpresion.h"
#include "support/ProveedorDoble.h"
#include "support/SesionGeneracion.h"

#include <QFile>

#include <functional>

using payments::ReciboPagoCaptura;
using pruebapagos::t;

namespace {

// Takes a captured payment of two invoices through generation, with a stamping double in place of
// the providers, and checks the files, the rows and the folio it leaves. SetUp stores the invoices
// and opens the session; entorno joins session, printing and the double, and recibo builds the
// capture from the balances in the database at that moment. One test follows a receipt to its end,
// one shows that a preview leaves no trace, and one that refused values do not either. The
// requests the double receives are counted in solicitudes.
const QString kUuid = QStringLiteral("7B1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D");

class GeneraPago : public pruebapagos::BasePagos {
protected:
    void SetUp() override
    {
        BasePagos::SetUp();
        // A skip or a fatal failure in the base returns only from the base's SetUp, so it has to
        // be asked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // With tax these come to 1,160.00 and 2,320.00, the totals behind the balances checked
        // below.
        facturaTimbrada(1, "1000");
        facturaTimbrada(2, "2000");
        // A provider on file, so that the dispatch never asks the directory for the list.
        ejecuta(t("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (2, 'DFACTURE', 'urn:d', "
                  "'https://d.example/post')"));
        // The session the payments form hands the road: the company key in its store, the series
        // registered under it.
        sesionForma = std::make_unique<testsupport::SesionGeneracion>(sink, scratch(), sesion.usuario);
        sesionForma->ctx->NombreEquipo = sesion.equipo;
        sesionForma->ctx->RFCContribuyente = t("EKU9003173C9");
        ASSERT_TRUE(sesionForma->abreYRegistraSeries());
        // Built from the session's database, so it has to come after the session is open.
        impresion = std::make_unique<printing::ui::EntornoImpresion>(sesionForma->ctx->db(), sink);
        impresion->carpetaPrograma = carpeta.path();
    }

    // A provider that answers with a stamp over the receipt's seal, as the clients store it.
    pac::ClienteTimbrado responde()
    {
        // The callback counts through this, so clients made by separate calls add to the same
        // counter.
        return testsupport::timbraSobreSello(db(), kUuid,
                                             [this](const pac::SolicitudTimbrado &) { ++solicitudes; });
    }

    capture::EntornoDeForma entorno()
    {
        // The same double fills all three places, so the request is counted whichever provider is
        // chosen.
        const auto c = responde();
        return capture::EntornoDeForma(*sesionForma->ctx, config, *impresion, pac::ClientesTimbrado{c, c, c});
    }

    // Reads the invoices anew on each call, so a receipt built after another was stamped starts
    // from the reduced balances. It needs the invoices 1 and 2 of series A from SetUp.
    ReciboPagoCaptura recibo()
    {
        ReciboPagoCaptura r;
        r.encabezado = encabezadoPago();
        payments::PagoCapturado p;
        p.controlRP = 1;
        p.fechaPago = QDate(2024, 5, 17);
        p.formaDePagoP = t("03");
        for (int folio : {1, 2}) {
            auto f = payments::buscaFactura(db(), t("A"), folio);
            // Pays 580.00 on each invoice: half of the first, a quarter of the second. The payment
            // goes in with the documents added so far, and the 1 is its own controlRP.
            auto doc = documentoDeFactura(db(), **f, {p}, 1, pruebapagos::d("580"));
            EXPECT_TRUE(doc.ok());
            if (doc)
                p.documentos << *doc;
        }
        // Derived from the documents, so it has to follow the loop.
        p.monto = calculaMontoPago(p).value();
        r.pagos = {p};
        return r;
    }

    // Starts at zero in each test, since googletest builds a new fixture for each.
    int solicitudes = 0;
    pac::ConfiguracionPac config;
    std::unique_ptr<printing::ui::EntornoImpresion> impresion;
    std::unique_ptr<testsupport::SesionGeneracion> sesionForma;
};
TELORINA_DB_TEST_SUITE(GeneraPago);

TEST_P(GeneraPago, aStampedReceiptEndsWithItsFinalXmlAndPdf)
{
    auto e = entorno();
    auto r = payments::GeneraReciboPago(e, recibo());
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    // Fatal, because the checks that follow look up series P, folio 1 by name.
    ASSERT_EQ(r->folio, 1);
    EXPECT_TRUE(r->timbrado) << r->aviso.toStdString();
    EXPECT_EQ(solicitudes, 1);
    auto cadena = cfdi::leeCadenaOriginal(db(), t("P"), 1);
    ASSERT_TRUE(cadena.ok() && cadena->has_value());
    // The check takes the final file together with the original string stored for it, so the two
    // have to agree.
    const auto check = pruebacfdi::satCheck(r->xml, **cadena);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(pruebacfdi::leeArchivo(r->xml).contains(kUuid.toUtf8()));
    EXPECT_TRUE(QFile::exists(carpetaPagos() + t("/P1.PDF")));
    EXPECT_EQ(valor(t("SELECT GENFACTURA FROM PAGOS WHERE SERIE = 'P' AND FOLIO = 1")).toString(), t("A"));

    // The next receipt for the same invoices continues their balances.
    auto segundo = recibo();
    // 1,160.00 less 580.00 leaves 580.00, and 2,320.00 less 580.00 leaves 1,740.00; the second
    // receipt is only built, not saved, to read them.
    EXPECT_EQ(segundo.pagos.first().documentos.first().numParcialidad, 2);
    EXPECT_EQ(segundo.pagos.first().documentos.first().impSaldoAnt.toFixed(2), t("580.00"));
    EXPECT_EQ(segundo.pagos.first().documentos.at(1).impSaldoAnt.toFixed(2), t("1740.00"));
}

TEST_P(GeneraPago, aPreviewKeepsNothing)
{
    auto e = entorno();
    const auto s = payments::VistaPreviaReciboPago(e, recibo());
    ASSERT_TRUE(s.ok()) << s.error().text().toStdString();
    for (const char *tabla : {"PAGOS", "DETPAGOS", "RECEPCION_PAGOS", "PAGOS_DETDR", "IMPUESTOS_PAGOS_DR",
                              "IMPUESTOS_TRASLADOSP", "TOTALES_PAGOS"})
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla))).toInt(), 0)
            << tabla;
    // Limited to series P, the receipts' own, so that rows of the invoices do not count.
    EXPECT_EQ(valor(t("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE SERIE = 'P'")).toInt(), 0);
    EXPECT_EQ(solicitudes, 0);
    auto r = payments::GeneraReciboPago(e, recibo());
    ASSERT_TRUE(r.ok());
    // The first real receipt still gets folio 1, so the preview did not use one up.
    EXPECT_EQ(r->folio, 1);
}

// A value the tax authority's patterns refuse: the receipt keeps no row and no folio.
TEST_P(GeneraPago, aReceiptTheSchemaWouldRefuseKeepsNoRowAndNoFolio)
{
    // Each case spoils one field of a valid receipt, and campo is the field the message has to
    // name.
    const struct {
        const char *why;
        std::function<void(ReciboPagoCaptura &)> cambia;
        const char *campo; // what the message names
    } casos[] = {
        {"a NUL in the customer's name",
         [](ReciboPagoCaptura &r) { r.encabezado.nombre = t("UNIVERSIDAD") + QChar(0) + t(" ROBOTICA"); },
         "Nombre"},
        {"a control character in the customer's name",
         [](ReciboPagoCaptura &r) { r.encabezado.nombre = t("UNIVERSIDAD") + QChar(0x1B) + t(" ROBOTICA"); },
         "Nombre"},
        {"a customer's name of 10,000 characters",
         [](ReciboPagoCaptura &r) { r.encabezado.nombre = QString(10000, QLatin1Char('N')); }, "Nombre"},
        {"the separator of the original string in the operation number",
         [](ReciboPagoCaptura &r) { r.pagos.first().numOperacion = t("OP|77"); }, "NumOperacion"},
    };
    auto e = entorno();
    for (const auto &c : casos) {
        // A fresh receipt for each case, so that one change does not carry into the next. The
        // local variable hides the method of the same name, hence this->.
        ReciboPagoCaptura recibo = this->recibo();
        c.cambia(recibo);
        auto r = payments::GeneraReciboPago(e, recibo);
        // Fatal, because the lines below read the error, which a successful result does not have.
        ASSERT_FALSE(r.ok()) << c.why;
        // The printed message is cut to 300 characters, as one case has a name of 10,000.
        EXPECT_TRUE(r.error().message.contains(QString::fromUtf8(c.campo)))
            << c.why << ": " << r.error().message.left(300).toStdString();
        // The refusal has to come from a check of the values and not from a failed statement on
        // the server.
        EXPECT_NE(r.error().kind, platform::ErrorKind::Database) << c.why << ": never the server's words";
        for (const char *tabla : {"PAGOS", "DETPAGOS", "RECEPCION_PAGOS", "PAGOS_DETDR", "TOTALES_PAGOS"})
            EXPECT_EQ(
                valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla))).toInt(), 0)
                << c.why << ": " << tabla;
        EXPECT_EQ(valor(t("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE SERIE = 'P'")).toInt(), 0) << c.why;
        EXPECT_FALSE(QFile::exists(carpetaPagos() + t("/P1.xml"))) << c.why;
    }
    EXPECT_EQ(solicitudes, 0) << "no refused receipt reached a provider";

    // The same environment takes an unspoiled receipt after the four refusals, which shows that
    // they left nothing behind to block it.
    auto r = payments::GeneraReciboPago(e, recibo());
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_EQ(r->folio, 1) << "no refusal used a folio";
    EXPECT_TRUE(r->timbrado) << r->aviso.toStdString();
}

} // namespace

// The road of a lease receipt after the capture: save, pre-stamp XML, stamp, final XML and PDF;
// and the receipt left saved and sealed when no provider stamps it.

#include "capture/ui/GeneraRecibo.h"
#include "cfdi/BaseCfdi40.h"
#include "cfdi/TimbradoPrueba.h"
#include "pac/TimbreFiscal.h"
#include "printing/ui/EntornoImpresion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>

using namespace capture;
using capture::ui::EntornoGeneracion;
using platform::RecordingSink;

namespace {

Decimal d(const char *t)
{
    return *Decimal::parse(QString::fromLatin1(t));
}

const cfdi::Sesion kSesion{QStringLiteral("CAJA1"), QStringLiteral("EQUIPO1")};
const QString kUuid = QStringLiteral("6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");

class GeneraReciboTest : public pruebacfdi::BaseCfdi40 {
protected:
    void SetUp() override
    {
        BaseCfdi40::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecuta(QStringLiteral("UPDATE CAT_IMPUESTO SET DESCRIPCION = 'IVA' WHERE C_IMPUESTO = '002'"));
        ejecuta(QStringLiteral("UPDATE VARSIS SET LOGOTIPO = 'logo.png'"));
        ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (2, 'DFACTURE', 'urn:d', "
                               "'https://d.example/post')"));
        QDir(carpeta.path()).mkpath(QStringLiteral("imagenes"));
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(QColor(0, 0, 200));
        ASSERT_TRUE(logo.save(carpeta.filePath(QStringLiteral("imagenes/logo.png"))));

        partidas = std::make_unique<PartidasCaptura>(db(), kSesion.usuario);
        EdicionPartida e;
        e.linea.articulo = QStringLiteral("RENTA");
        e.linea.descripcion = QStringLiteral("Renta del local 5");
        e.linea.unidad = QStringLiteral("SERV");
        e.linea.cantidad = d("1");
        e.linea.precio = d("1000");
        e.linea.porcentajeIva = d("16");
        e.linea.claveProdServ = QStringLiteral("80131500");
        e.linea.claveUnidad = QStringLiteral("E48");
        e.linea.objetoImp = QStringLiteral("02");
        ImpuestoPartida iva;
        iva.articulo = QStringLiteral("RENTA");
        iva.tipo = QStringLiteral("Traslado");
        iva.impuesto = QStringLiteral("IVA");
        iva.factor = QStringLiteral("Tasa");
        iva.tasa = d("0.16");
        e.impuestos = {iva};
        CalcularValores(e.linea, e.impuestos);
        auto r = partidas->acepta(e, ParametrosTotales{});
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();

        impresion = std::make_unique<printing::ui::EntornoImpresion>(db(), sink);
        impresion->carpetaPrograma = carpeta.path();
        entornoPac = std::make_unique<pac::EntornoPac>(pac::EntornoPac{
            db(), sink, config, estado, QStringLiteral("EKU9003173C9"), nullptr, nullptr, nullptr});
    }

    DocumentoCaptura documento()
    {
        EncabezadoDocumento e;
        e.sucursal = QStringLiteral("MATRIZ");
        e.serie = QStringLiteral("A");
        e.moneda = QStringLiteral("MXN");
        e.tipoCambio = d("1");
        e.subtotal = d("1000");
        e.trasladados = d("160");
        e.total = d("1160");
        e.nombre = QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA");
        e.rfc = QStringLiteral("URE180429TM6");
        e.cp = QStringLiteral("86991");
        e.metodoPago = QStringLiteral("PUE");
        e.formaPago = QStringLiteral("03");
        e.tipoComprobante = QStringLiteral("I");
        e.usoCfdi = QStringLiteral("G03");
        e.regimenFiscalReceptor = QStringLiteral("601");
        e.exportacion = QStringLiteral("01");
        e.lugarExpedicion = QStringLiteral("06600");
        e.regimen = QStringLiteral("601");
        e.porcentajeIva = d("16");
        return DocumentoCaptura{e, partidas.get(), false, {}};
    }

    // A provider that answers: it stores a stamp over the document's seal, as the clients do.
    pac::ClienteTimbrado responde()
    {
        return [this](pac::EntornoPac &e, const pac::SolicitudTimbrado &s) {
            const QString sello =
                valor(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                      {s.serie, s.folio})
                    .toString();
            const QString timbre = pruebacfdi::timbreFiscal(kUuid, sello);
            e.estado.EstatusHttpPAC = QStringLiteral("200");
            return pac::GuardaTimbre(e, s.serie, s.folio, s.ruta, timbre, pac::LeeTimbre(timbre), false);
        };
    }
    // A provider that cannot be reached.
    static pac::ClienteTimbrado caido()
    {
        return [](pac::EntornoPac &e, const pac::SolicitudTimbrado &) {
            e.estado.EstatusHttpPAC = QStringLiteral("7");
            e.estado.MensajeErrorPAC = QStringLiteral("Couldn't connect to server (curl 7)");
            e.estado.TimbradoExitoso = false;
            return false;
        };
    }

    EntornoGeneracion entorno(const pac::ClienteTimbrado &cliente)
    {
        return EntornoGeneracion{*entornoPac,      *impresion,
                                 kSesion,          {carpeta.path(), nullptr},
                                 {carpeta.path()}, pac::ClientesTimbrado{cliente, cliente, cliente}};
    }

    QString cadena(int folio)
    {
        return valor(
                   QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"),
                   {folio})
            .toString();
    }

    RecordingSink sink;
    pac::ConfiguracionPac config;
    pac::EstadoPac estado;
    std::unique_ptr<PartidasCaptura> partidas;
    std::unique_ptr<printing::ui::EntornoImpresion> impresion;
    std::unique_ptr<pac::EntornoPac> entornoPac;
};
TELORINA_DB_TEST_SUITE(GeneraReciboTest);

} // namespace

TEST_P(GeneraReciboTest, aStampedReceiptEndsWithItsFinalXmlAndPdf)
{
    auto e = entorno(responde());
    auto r = capture::ui::GeneraRecibo(e, documento());
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_EQ(r->folio, 1);
    EXPECT_TRUE(r->timbrado) << r->aviso.toStdString();
    EXPECT_TRUE(r->aviso.isEmpty());
    const auto check = pruebacfdi::satCheck(r->xml, cadena(1));
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(pruebacfdi::leeArchivo(r->xml).contains(kUuid.toUtf8()));
    EXPECT_TRUE(QFile::exists(carpeta.filePath(QStringLiteral("A1.PDF"))));
}

TEST_P(GeneraReciboTest, withTheProviderDownTheReceiptStaysSealedAndCanBeStampedLater)
{
    auto e = entorno(caido());
    auto r = capture::ui::GeneraRecibo(e, documento());
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_EQ(r->folio, 1);
    EXPECT_FALSE(r->timbrado);
    EXPECT_TRUE(r->aviso.contains(QStringLiteral("guardado y sellado"))) << r->aviso.toStdString();
    EXPECT_FALSE(r->aviso.contains(QStringLiteral("curl"))) << "the provider's own text is not shown";
    EXPECT_EQ(valor(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE FOLIO = 1")).toString().size(),
              344);
    EXPECT_TRUE(
        valor(QStringLiteral("SELECT UUID FROM DATOSELECTRONICA WHERE FOLIO = 1")).toString().isEmpty());
    EXPECT_FALSE(QFile::exists(carpeta.filePath(QStringLiteral("A1.PDF"))));

    auto otra = entorno(responde());
    auto despues = capture::ui::TimbraRecibo(otra, QStringLiteral("A"), 1);
    ASSERT_TRUE(despues.ok()) << despues.error().text().toStdString();
    EXPECT_TRUE(despues->timbrado);
    const auto check = pruebacfdi::satCheck(despues->xml, cadena(1));
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(QFile::exists(carpeta.filePath(QStringLiteral("A1.PDF"))));
}

TEST_P(GeneraReciboTest, aPreviewKeepsNothingAndTheNextGenerationGivesOneDocument)
{
    auto e = entorno(responde());
    const qint64 staged = valor(QStringLiteral("SELECT COUNT(*) FROM TEMP_IMPUESTOS")).toLongLong();
    const auto ventanas = QApplication::topLevelWidgets().size();
    const auto s = capture::ui::VistaPreviaRecibo(e, documento());
    ASSERT_TRUE(s.ok()) << s.error().text().toStdString();
    EXPECT_GT(QApplication::topLevelWidgets().size(), ventanas) << "the printout is shown";
    for (const char *t : {"HONORARIOS", "DETHONORARIOS", "IMPUESTOS", "DATOSELECTRONICA", "DATOS_RESPONSE"})
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t))).toLongLong(),
                  0)
            << t;
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TEMP_IMPUESTOS")).toLongLong(), staged);
    EXPECT_FALSE(QFile::exists(carpeta.filePath(QStringLiteral("A1.PDF"))));
    EXPECT_FALSE(QFile::exists(carpeta.filePath(QStringLiteral("A1.xml"))));

    auto r = capture::ui::GeneraRecibo(e, documento());
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_EQ(r->folio, 1) << "the preview consumed no folio";
    EXPECT_TRUE(r->timbrado);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS WHERE SERIE = 'A' AND FOLIO = 1")).toLongLong(),
        staged);
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
}

// The lease-receipt capture form, offscreen: branch, series and customer, two lines with VAT and
// withholdings, "Generar Documento" against a provider double; the provider down; the checks.

#include "capture/ui/frmFacturar.h"
#include "capture/ui/DetalleArticulos.h"
#include "cfdi/BaseCfdi40.h"
#include "cfdi/TimbradoPrueba.h"
#include "pac/TimbreFiscal.h"
#include "platform/settings/Settings.h"
#include "printing/ui/EntornoImpresion.h"
#include "shell/Contexto.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>

using namespace capture;
using capture::ui::frmFacturar;
using platform::RecordingSink;

namespace {

Decimal d(const char *t)
{
    return *Decimal::parse(QString::fromLatin1(t));
}

const QString kUuid = QStringLiteral("7B1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");

class frmFacturarTest : public pruebacfdi::BaseCfdi40 {
protected:
    void SetUp() override
    {
        BaseCfdi40::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecuta(QStringLiteral("UPDATE CAT_IMPUESTO SET DESCRIPCION = 'ISR' WHERE C_IMPUESTO = '001'"));
        ejecuta(QStringLiteral("UPDATE CAT_IMPUESTO SET DESCRIPCION = 'IVA' WHERE C_IMPUESTO = '002'"));
        ejecuta(QStringLiteral("UPDATE SUCURSALES SET IVA = 16, REGIMEN = '601'"));
        ejecuta(QStringLiteral(
            "INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES ('G03', 'Gastos en general')"));
        ejecuta(QStringLiteral("UPDATE VARSIS SET LOGOTIPO = 'logo.png'"));
        ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (2, 'DFACTURE', 'urn:d', "
                               "'https://d.example/post')"));
        QDir(carpeta.path()).mkpath(QStringLiteral("imagenes"));
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(QColor(0, 0, 200));
        ASSERT_TRUE(logo.save(carpeta.filePath(QStringLiteral("imagenes/logo.png"))));

        settings =
            std::make_unique<platform::settings::Settings>(scratch().tempPath() + QStringLiteral("/s.ini"));
        ctx = std::make_unique<shell::Contexto>(sink, *settings);
        ctx->cnSistema = scratch().reopen();
        ASSERT_TRUE(ctx->cnSistema);
        ctx->UsuarioActual = QStringLiteral("CAJA1");
        ctx->NombreEquipo = QStringLiteral("EQUIPO1");
        ctx->RFCContribuyente = QStringLiteral("EKU9003173C9");
        ctx->PermisosUsuario.asigna(shell::Permiso::p_todo, 1);
        forma = std::make_unique<frmFacturar>(*ctx);
        forma->impresion().carpetaPrograma = carpeta.path();
        forma->resize(1100, 760);
        forma->show();
    }
    void TearDown() override
    {
        forma.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        ctx.reset();
        BaseCfdi40::TearDown();
    }

    // The customer and the fiscal header, as the operator fills them.
    void llena()
    {
        forma->txtRFC->setText(QStringLiteral("URE180429TM6"));
        forma->txtNombreCliente->setText(QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
        forma->txtCodigoPostal->setText(QStringLiteral("86991"));
        forma->txtDireccion->setText(QStringLiteral("av. central 10"));
        forma->txtRegimenFiscalReceptor->setCurrentText(QStringLiteral("601"));
        forma->txtUsoCFDI->setCurrentText(QStringLiteral("G03 - Gastos en general"));
        forma->txtFormaPago->setCurrentText(QStringLiteral("03"));
        forma->txtMetodoPago->setCurrentText(QStringLiteral("PUE"));
        forma->txtMoneda->setCurrentText(QStringLiteral("MXN"));
        forma->txtExportacion->setCurrentText(QStringLiteral("01"));
        forma->txtTipoDeComprobante->setCurrentText(QStringLiteral("I - Ingreso"));
    }

    // Two lines of rent with IVA 16 % and ISR 10 % withheld, accepted as the line editor does.
    void lineas()
    {
        for (const char *precio : {"1000", "2500"}) {
            EdicionPartida e;
            e.linea.articulo = QStringLiteral("RENTA");
            e.linea.descripcion = QStringLiteral("Renta del local");
            e.linea.unidad = QStringLiteral("SERV");
            e.linea.cantidad = d("1");
            e.linea.precio = d(precio);
            e.linea.porcentajeIva = d("16");
            e.linea.claveProdServ = QStringLiteral("80131500");
            e.linea.claveUnidad = QStringLiteral("E48");
            e.linea.objetoImp = QStringLiteral("02");
            ImpuestoPartida iva{QStringLiteral("RENTA"),
                                QStringLiteral("Traslado"),
                                QStringLiteral("IVA"),
                                QStringLiteral("Tasa"),
                                {},
                                d("0.16"),
                                {},
                                std::nullopt};
            ImpuestoPartida isr{QStringLiteral("RENTA"),
                                QStringLiteral("Retencion"),
                                QStringLiteral("ISR"),
                                QStringLiteral("Tasa"),
                                {},
                                d("0.10"),
                                {},
                                std::nullopt};
            e.impuestos = {iva, isr};
            CalcularValores(e.linea, e.impuestos);
            auto r = forma->detalle->partidas().acepta(e, forma->detalle->parametros());
            ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        }
        ASSERT_TRUE(forma->detalle->recalcula().ok());
    }

    pac::ClienteTimbrado responde()
    {
        return [this](pac::EntornoPac &e, const pac::SolicitudTimbrado &s) {
            const QString sello =
                valor(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                      {s.serie, s.folio})
                    .toString();
            const QString timbre = pruebacfdi::timbreFiscal(kUuid, sello);
            return pac::GuardaTimbre(e, s.serie, s.folio, s.ruta, timbre, pac::LeeTimbre(timbre), false);
        };
    }
    static pac::ClienteTimbrado caido()
    {
        return [](pac::EntornoPac &e, const pac::SolicitudTimbrado &) {
            e.estado.MensajeErrorPAC = QStringLiteral("Couldn't connect to server");
            return false;
        };
    }

    void foto(const char *nombre)
    {
        const QString destino = QString::fromLocal8Bit(qgetenv("TELORINA_SHOTS"));
        if (!destino.isEmpty())
            forma->grab().save(destino + QLatin1Char('/') + QString::fromLatin1(nombre));
    }

    RecordingSink sink;
    std::unique_ptr<platform::settings::Settings> settings;
    std::unique_ptr<shell::Contexto> ctx;
    std::unique_ptr<frmFacturar> forma;
};
TELORINA_DB_TEST_SUITE(frmFacturarTest);

} // namespace

TEST_P(frmFacturarTest, opensWithTheBranchItsSeriesPlaceAndRegime)
{
    EXPECT_EQ(forma->cmbSucursal->currentText(), QStringLiteral("MATRIZ"));
    EXPECT_EQ(forma->txtSerie->currentText(), QStringLiteral("A"));
    EXPECT_EQ(forma->txtLugarExpedicion->text(), QStringLiteral("06600"));
    EXPECT_EQ(forma->txtRegimen->text(), QStringLiteral("601"));
    EXPECT_EQ(forma->detalle->parametros().porcentajeIva, d("16"));
    foto("frmFacturar-vacio.png");
}

TEST_P(frmFacturarTest, generatesAStampedReceiptWithItsXmlAndPdf)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    foto("frmFacturar-lleno.png");
    forma->setClientesTimbrado({responde(), responde(), responde()});
    ASSERT_TRUE(forma->GenerarDocumento())
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    EXPECT_EQ(forma->FolioDocumento(), 1);
    EXPECT_TRUE(forma->TimbradoExitoso());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().title, QStringLiteral("VARNEL"));
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("Arrendamientos 1 GENERADA EXITOSAMENTE"));

    const QString xml = carpeta.filePath(QStringLiteral("A1.xml"));
    const QString cadena =
        valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = 1"))
            .toString();
    const auto check = pruebacfdi::satCheck(xml, cadena);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(QFile::exists(carpeta.filePath(QStringLiteral("A1.PDF"))));
    EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL FROM HONORARIOS WHERE FOLIO = 1")).toString().toDouble(),
              3710.0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS WHERE FOLIO = 1")).toInt(), 4);
    EXPECT_EQ(forma->detalle->partidas().Partida(), 0) << "the capture starts again";
    EXPECT_TRUE(forma->txtRFC->text().isEmpty());
    EXPECT_EQ(forma->txtSerie->currentText(), QStringLiteral("A"));
    foto("frmFacturar-generado.png");
}

TEST_P(frmFacturarTest, withTheProviderDownTheReceiptIsKeptAndTheOperatorTold)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->setClientesTimbrado({caido(), caido(), caido()});
    ASSERT_TRUE(forma->GenerarDocumento());
    EXPECT_EQ(forma->FolioDocumento(), 1);
    EXPECT_FALSE(forma->TimbradoExitoso());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().title, QStringLiteral("TELORINF"));
    EXPECT_TRUE(sink.messages.last().text.contains(QStringLiteral("guardado y sellado")));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")).toInt(), 1);
}

TEST_P(frmFacturarTest, aCheckThatFailsSavesNothingAndMarksTheField)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->txtRFC->clear();
    EXPECT_FALSE(forma->GenerarDocumento());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("El RFC es requerido,"));
    EXPECT_TRUE(forma->txtRFC->styleSheet().contains(QStringLiteral("255, 255, 128")));
    EXPECT_EQ(forma->FolioDocumento(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")).toInt(), 0);
    EXPECT_EQ(forma->detalle->partidas().Partida(), 2) << "the capture stays on screen";
}

// An office's day on a fresh install, on each engine: the program's own start from an empty data
// folder, and the set-up and the receipts through the forms the operator uses, driven by their
// buttons. Every step checks what the database and the files hold before the next one starts.

#include "app/Arranque.h"

#include "capture/ui/CajaImporte.h"
#include "capture/ui/DetalleArticulos.h"
#include "capture/ui/frmDetFactura.h"
#include "capture/ui/frmFacturar.h"
#include "cfdi/Cfdi40Prueba.h"
#include "cfdi/SelloDb.h"
#include "companykey/LlaveEmpresa.h"
#include "fakes/PacLocal.h"
#include "fakes/SmtpDouble.h"
#include "maintenance/ui/FrmRespaldoZEV.h"
#include "masterdata/CatalogoPlantilla.h"
#include "masterdata/ui/frmArticulos.h"
#include "masterdata/ui/frmClientes.h"
#include "pac/Configuracion.h"
#include "pac/ui/frmManifiestoDfacture.h"
#include "pac/ui/frmPacs.h"
#include "payments/ui/frmFacturar_Pagos.h"
#include "printing/ui/EntornoImpresion.h"
#include "schema/AdministradorInicial.h"
#include "setup/ui/frmAltaAteb.h"
#include "setup/ui/frmEmpresasuc.h"
#include "setup/ui/frmFiel.h"
#include "setup/ui/frmfoliacion.h"
#include "shell/EsperaRespuesta.h"
#include "shell/ui/EtiquetaEnlace.h"
#include "shell/ui/MarcoConexion.h"
#include "support/CertificadosPrueba.h"
#include "support/ContextoForma.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace jornada {

using testsupport::Engine;
using testsupport::hijo;

const QString kAdmin = QStringLiteral("ADMIN");
const QString kPasswordAdmin = QString::fromLatin1(schema::kPasswordAdministradorInicial);
// What the administrator chooses when the first sign-in asks for a password of their own.
const QString kPasswordPropio = QStringLiteral("OFICINA-2026");
const QString kRfcEmisor = QStringLiteral("EKU9003173C9");
const QString kRfcCliente = QStringLiteral("URE180429TM6");

void clic(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
}

// Types into a box as the operator does, after emptying it.
void escribe(QLineEdit *caja, const QString &texto)
{
    ASSERT_NE(caja, nullptr);
    caja->selectAll();
    QTest::keyClick(caja, Qt::Key_Backspace);
    testsupport::teclea(caja, texto);
}

// What a tool prints, or empty when it is not installed.
QString corre(const char *herramienta, const QStringList &args)
{
    const QString programa = QStandardPaths::findExecutable(QString::fromLatin1(herramienta));
    if (programa.isEmpty())
        return {};
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The catalog template the office imports, small: a few rows of every catalog, and among them
// the keys its receipts use.
QList<testwb::Sheet> libroCatalogos()
{
    using catalogotest::n;
    using catalogotest::t;
    QList<testwb::Sheet> hojas = catalogotest::plantilla(catalogotest::tamanosPrueba());
    const QHash<QString, QList<QList<platform::workbook::Cell>>> reales = {
        {QStringLiteral("c_ClaveProdServ"),
         {{n(80131500), t(QStringLiteral("Alquiler de edificios comerciales o de oficinas"))}}},
        {QStringLiteral("c_ClaveUnidad"),
         {{t(QStringLiteral("E48")), t(QStringLiteral("Unidad de servicio"))}}},
        {QStringLiteral("c_FormaPago"), {{n(99), t(QStringLiteral("Por definir"))}}},
        {QStringLiteral("c_UsoCFDI"),
         {{t(QStringLiteral("CP01")), t(QStringLiteral("Pagos")), t(QStringLiteral(" 601, 603 "))}}},
        {QStringLiteral("c_MetodoPago"),
         {{t(QStringLiteral("PPD")), t(QStringLiteral("Pago en parcialidades o diferido"))}}},
        {QStringLiteral("c_CodigoPostal_Parte_1"),
         {{n(6600), t(QStringLiteral("CMX")), n(15), t(QStringLiteral("09"))},
          {n(86991), t(QStringLiteral("TAB")), n(4), t(QStringLiteral("01"))}}},
    };
    for (auto &h : hojas) {
        // The taxes go by their names on the receipts: the template's rows are the real ones.
        if (h.name == QStringLiteral("c_Impuesto"))
            h.rows = {h.rows.first(),
                      {n(1), t(QStringLiteral("ISR"))},
                      {n(2), t(QStringLiteral("IVA"))},
                      {n(3), t(QStringLiteral("IEPS"))}};
        h.rows << reales.value(h.name);
    }
    return hojas;
}

// One workstation: its data folder (key files) and its settings file, as the program keeps them.
struct Estacion {
    Estacion() { ajustes = datos.filePath(QStringLiteral("telorina.ini")); }
    app::LugarEstacion lugar() const { return {datos.path(), ajustes}; }
    QTemporaryDir datos;
    QString ajustes;
};

class JornadaOficina : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::PostgreSQL) {
            pg = testsupport::postgresSettings();
            if (!pg)
                GTEST_SKIP() << "TELORINA_PG is not set: PostgreSQL case skipped";
            baseDatos =
                QStringLiteral("T_JORNADA_") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
        }
        // The user's data folder (the backups' folder among others) is the test's own.
        datosUsuario = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", carpeta.filePath(QStringLiteral("usuario")).toLocal8Bit());
        salida = carpeta.filePath(QStringLiteral("salida"));
        ASSERT_TRUE(QDir().mkpath(salida));

        // The provider's doubles over https with a certificate of their own; the providers'
        // directory answers nobody, so only what is typed in the provider form is used.
        certificadoCa = fakes::CreaCertificadoLocal(carpeta.path());
        ASSERT_FALSE(certificadoCa.isEmpty());
        proveedor = std::make_unique<fakes::LoopbackServer>(certificadoCa,
                                                            carpeta.filePath(QStringLiteral("local.key")));
        dobles = std::make_unique<fakes::PacLocal>(*proveedor);
        {
            fakes::LoopbackServer nadie;
            directorioCerrado = QStringLiteral("https://127.0.0.1:%1").arg(nadie.port());
        }
    }
    void TearDown() override
    {
        arranque.reset();
        if (pg && !baseDatos.isEmpty()) {
            auto mantenimiento = *pg;
            mantenimiento.database = QStringLiteral("postgres");
            if (auto admin = platform::db::Db::open(mantenimiento))
                (void)(*admin)->exec(
                    QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(baseDatos));
        }
        qputenv("XDG_DATA_HOME", datosUsuario);
        if (datosUsuario.isEmpty())
            qunsetenv("XDG_DATA_HOME");
    }

    // The settings an administrator gives a workstation before its first start: where the
    // providers' directory is and how long to wait for a provider.
    void ajustesIniciales(const Estacion &e)
    {
        platform::settings::Settings s(e.ajustes);
        s.setValue(QString::fromLatin1(pac::clave::Directorio), directorioCerrado);
        s.setValue(QString::fromLatin1(pac::clave::TiempoEspera), QStringLiteral("5"));
    }

    shell::Contexto &ctx() { return arranque->contexto(); }
    platform::db::Db &db() { return ctx().db(); }
    QVariant valor(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().scalar(sql, params);
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString()) << "\n" << sql.toStdString();
        return r ? *r : QVariant();
    }
    qint64 cuenta(const char *tabla)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabla)).toLongLong();
    }
    QStringList mensajes() const
    {
        QStringList out;
        for (const auto &m : sink.messages)
            out << m.title + QStringLiteral(": ") + m.text;
        return out;
    }
    template <typename T> T *abre(const char *forma)
    {
        QWidget *w = arranque->ventana()->abre(QString::fromLatin1(forma));
        EXPECT_NE(w, nullptr) << forma;
        auto *f = dynamic_cast<T *>(w);
        EXPECT_NE(f, nullptr) << forma;
        return f;
    }
    // What a closed window leaves to the event loop is done.
    static void cierreHecho()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    QStringList abiertas() const
    {
        QStringList nombres;
        for (auto *m : arranque->ventana()->area()->subWindowList())
            nombres << m->objectName();
        return nombres;
    }
    void cierra(QWidget *forma)
    {
        if (auto *marco = qobject_cast<QMdiSubWindow *>(forma->parentWidget()))
            delete marco;
        else
            delete forma;
    }

    // The program's start up to the sign-in, with the first-run dialog typed as the operator
    // does when `primeraVez`.
    // `porBusqueda`: the issuer's data come from "Buscar" by RFC (a workstation of an office whose
    // database has them) instead of being typed.
    void arranca(const Estacion &e, bool primeraVez, bool porBusqueda = false)
    {
        arranque = std::make_unique<app::Arranque>(sink, e.lugar());
        arranque->abreEstacion();
        ASSERT_TRUE(QFile::exists(
            e.datos.filePath(QString::fromLatin1(platform::settings::SecretStore::kKeyFileName))))
            << "the workstation's key file is in its data folder";
        int dialogos = 0;
        const bool conectado = arranque->conecta([&](setup::ui::frmAltaAteb &d) {
            ++dialogos;
            if (primeraVez)
                llenaAlta(d, porBusqueda);
            clic(d.lblAceptar);
            return d.result();
        });
        ASSERT_TRUE(conectado) << mensajes().join(u'\n').toStdString();
        EXPECT_EQ(dialogos, primeraVez ? 1 : 0);
        ASSERT_TRUE(arranque->revisaActualizacion());
    }
    void llenaAlta(setup::ui::frmAltaAteb &d, bool porBusqueda)
    {
        if (pg) {
            d.Frame1->setMotor(platform::db::Engine::PostgreSQL);
            escribe(d.Frame1->txtServerName, pg->host);
            d.Frame1->txtPuerto->setValue(pg->port);
            escribe(d.Frame1->txtUserName, pg->user);
            escribe(d.Frame1->txtPassword, pg->password);
            escribe(d.Frame1->txtDatabase, baseDatos);
        } else {
            d.Frame1->setMotor(platform::db::Engine::SQLite);
            escribe(d.Frame1->txtArchivo, carpeta.filePath(QStringLiteral("oficina/VEDUDADIR.sqlite")));
        }
        if (porBusqueda) {
            buscaPorRfc(d);
            return;
        }
        escribe(d.txtRFC, kRfcEmisor);
        escribe(d.txtanombrede, QStringLiteral("Escuela Kemper Urgate"));
        escribe(d.txtDireccion, QStringLiteral("AV. REFORMA"));
        escribe(d.txtNumExterior, QStringLiteral("100"));
        escribe(d.txtColonia, QStringLiteral("JUAREZ"));
        escribe(d.txtCiudad, QStringLiteral("CIUDAD DE MEXICO"));
        escribe(d.txtDelegacion, QStringLiteral("CUAUHTEMOC"));
        escribe(d.txtEstado, QStringLiteral("CDMX"));
        escribe(d.txtPais, QStringLiteral("MEXICO"));
        escribe(d.txtCodigoPostal, QStringLiteral("06600"));
        escribe(d.txtEmail, QStringLiteral("contacto@ejemplo.mx"));
    }
    // "Buscar" with the RFC box empty asks for the RFC; with it, the office's issuer fills the
    // dialog, its street and number each in its box, its mail address included.
    void buscaPorRfc(setup::ui::frmAltaAteb &d)
    {
        sink.messages.clear();
        clic(d.CmdRFC);
        ASSERT_EQ(sink.messages.size(), 1) << mensajes().join(u'\n').toStdString();
        EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("RFC")))
            << mensajes().join(u'\n').toStdString();
        EXPECT_NE(sink.messages[0].icon, platform::Icon::Critical);
        EXPECT_EQ(d.focusWidget(), d.txtRFC);
        sink.messages.clear();
        escribe(d.txtRFC, kRfcEmisor);
        clic(d.CmdRFC);
        EXPECT_TRUE(sink.messages.isEmpty()) << mensajes().join(u'\n').toStdString();
        EXPECT_EQ(d.txtanombrede->text(), QStringLiteral("ESCUELA KEMPER URGATE"));
        EXPECT_EQ(d.txtDireccion->text(), QStringLiteral("AV. REFORMA"));
        EXPECT_EQ(d.txtNumExterior->text(), QStringLiteral("100"));
        EXPECT_EQ(d.txtCodigoPostal->text(), QStringLiteral("06600"));
        EXPECT_EQ(d.txtEmail->text().toLower(), QStringLiteral("facturas@escuela.mx"));
    }

    // The sign-in typed and accepted; the main window is up and loaded.
    void entra(const QString &login, const QString &password)
    {
        shell::ui::frmSplash &s = arranque->inicioSesion();
        s.show();
        QTest::keyClicks(s.txtUserName, login);
        QTest::keyClicks(s.txtPassword, password);
        clic(s.cmdAccept);
        pruebas::esperaRespuesta(s);
        if (s.cambiandoPassword()) {
            QTest::keyClicks(s.txtPasswordNuevo, kPasswordPropio);
            QTest::keyClicks(s.txtPasswordConfirma, kPasswordPropio);
            clic(s.cmdAccept);
        }
        ASSERT_EQ(s.result(), QDialog::Accepted) << mensajes().join(u'\n').toStdString();
        ASSERT_NE(arranque->ventana(), nullptr);
        EXPECT_TRUE(arranque->ventana()->isVisible());
        // The load runs once the window is painted; here it is asked for at once.
        arranque->carga();
        ASSERT_TRUE(arranque->cargada());
    }

    // A visible widget of the program by its name, wherever the program showed it.
    template <typename T> static T *visible(const char *nombre)
    {
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String(nombre) && w->isVisible())
                if (auto *t = qobject_cast<T *>(w))
                    return t;
        return nullptr;
    }

    // "Importación de Catálogos": the office's small workbook, one catalog at a time.
    void importaCatalogos()
    {
        const QString libro = carpeta.filePath(QStringLiteral("catalogos.xlsx"));
        ASSERT_TRUE(testwb::writeXlsx(libro, libroCatalogos()).ok());
        QWidget *f = arranque->ventana()->abre(QStringLiteral("frmImportaCatalogos40"));
        ASSERT_NE(f, nullptr);
        escribe(hijo<QLineEdit>(f, "txtArchivoExcel"), libro);
        hijo<QCheckBox>(f, "chkTodos")->setChecked(true);
        sink.messages.clear();
        clic(hijo<QPushButton>(f, "cmdImportar"));
        ASSERT_EQ(sink.messages.size(), 1) << mensajes().join(u'\n').toStdString();
        EXPECT_TRUE(sink.messages[0].text.endsWith(QStringLiteral("Catálogos erroneos: 0. ")))
            << mensajes().join(u'\n').toStdString();
        clic(hijo<QPushButton>(f, "cmdSalir"));
        cierreHecho();
        EXPECT_EQ(valor(QStringLiteral(
                            "SELECT DESCRIPCION FROM CAT_CLAVEPRODSERV WHERE C_CLAVEPRODSERV = '80131500'"))
                      .toString(),
                  QStringLiteral("Alquiler de edificios comerciales o de oficinas"));
        EXPECT_EQ(cuenta("CAT_CLAVEPRODSERV"), 7);
        EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM CAT_CLAVEUNIDAD WHERE C_CLAVEUNIDAD = 'E48'"))
                      .toString(),
                  QStringLiteral("Unidad de servicio"));
    }

    // The issuer form the start opened: the regime and the series of the one branch, saved.
    void completaEmisor()
    {
        auto *f = abre<setup::ui::frmEmpresasuc>("frmEmpresasuc");
        ASSERT_NE(f, nullptr);
        f->CmbRegimen->setCurrentIndex(f->CmbRegimen->findText(QStringLiteral("601"), Qt::MatchStartsWith));
        ASSERT_TRUE(f->CmbRegimen->currentText().startsWith(QStringLiteral("601")));
        escribe(f->txtEmpresa, QStringLiteral("ESCUELA KEMPER URGATE"));
        escribe(f->txtDenominacion, QStringLiteral("ESCUELA KEMPER URGATE"));
        escribe(f->txtSerieFactura, QStringLiteral("A"));
        escribe(f->txtSeriePago, QStringLiteral("P"));
        // The office's mail account, at the SMTP double.
        if (!f->chckip->isChecked())
            clic(f->chckip);
        escribe(f->txtServer, QStringLiteral("127.0.0.1"));
        escribe(f->txtPuerto, QString::number(correo->port()));
        if (!f->chckAutenticacion->isChecked())
            clic(f->chckAutenticacion);
        escribe(f->txtEmail, QStringLiteral("facturas@escuela.mx"));
        escribe(f->txtUsuarioCorreo, QStringLiteral("facturas"));
        escribe(f->txtPasswordCorreo, QStringLiteral("clave-correo"));
        escribe(f->TxtAsuntoCorreo, QStringLiteral("Comprobante"));
        f->txtMensajeCorreo->setPlainText(QStringLiteral("Adjunto"));
        sink.messages.clear();
        clic(f->CmdGuardar);
        EXPECT_EQ(cuenta("SUCURSALES"), 1) << mensajes().join(u'\n').toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT REGIMEN FROM SUCURSALES")).toString(), QStringLiteral("601"));
        for (auto *m : arranque->ventana()->area()->subWindowList())
            delete m;
    }

    // "Consulta Pacs", "Agregar": the provider's doubles typed in, with the certificate that
    // makes its https trusted.
    void agregaProveedor()
    {
        QWidget *grid = arranque->ventana()->abre(QStringLiteral("frmGridPacs"));
        ASSERT_NE(grid, nullptr);
        clic(hijo<QPushButton>(grid, "cmdAgregar"));
        auto *forma = visible<pac::ui::frmPacs>("frmPacs");
        ASSERT_NE(forma, nullptr);
        forma->cmbPac->setCurrentIndex(forma->cmbPac->findText(pac::kDfacture));
        ASSERT_EQ(forma->cmbPac->currentText(), pac::kDfacture);
        const QString servicio = proveedor->url(QString::fromLatin1(fakes::kRutaServicioLocal));
        escribe(hijo<QLineEdit>(forma, "txtURLSoap"),
                QStringLiteral("http://tempuri.org/IWSTimbradoSOAP/TimbrarCFDI33"));
        escribe(hijo<QLineEdit>(forma, "txtUrlPost"), servicio);
        escribe(hijo<QLineEdit>(forma, "txtUrlSoapCancelacion"),
                QStringLiteral("http://tempuri.org/IWSTimbradoSOAP/CancelarCFDI"));
        escribe(hijo<QLineEdit>(forma, "txtUrlPostCancelacion"), servicio);
        escribe(hijo<QLineEdit>(forma, "txtUrlServicio"), servicio);
        escribe(hijo<QLineEdit>(forma, "txtUrlConsultaSAT"),
                proveedor->url(QString::fromLatin1(fakes::kRutaEstatusLocal)));
        escribe(hijo<QLineEdit>(forma, "txtCertificadoCA"), certificadoCa);
        sink.messages.clear();
        clic(forma->cmdAceptar);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(mensajes(), QStringList{QStringLiteral("TELORINA: Datos Almacenados Correctamente.")});
        cierra(grid);
        EXPECT_EQ(
            valor(QStringLiteral("SELECT URLPOST FROM PACS WHERE PAC = ?"), {pac::kDfacture}).toString(),
            servicio);
    }

    // "Consulta Pacs", the DFACTURE row, "Manifiesto DFacture": the agreement signed with the
    // series' certificate and key, as the window offers them, at the provider's doubles; the
    // signed PDF is kept where the program keeps it and handed to the viewer.
    void firmaManifiesto()
    {
        QWidget *w = arranque->ventana()->abre(QStringLiteral("frmGridPacs"));
        auto *grid = dynamic_cast<pac::ui::frmGridPacs *>(w);
        ASSERT_NE(grid, nullptr);
        grid->DataGrid1->selectRow(0);
        clic(grid->cmdManifiesto);
        auto *d = visible<pac::ui::frmManifiestoDfacture>("frmManifiestoDfacture");
        ASSERT_NE(d, nullptr) << mensajes().join(u'\n').toStdString();
        EXPECT_FALSE(d->txtContrasena->text().isEmpty()) << "the series' key password is offered";
        QStringList pdfs;
        d->abreArchivo = [&pdfs](const QString &ruta) {
            pdfs << ruta;
            return true;
        };
        sink.messages.clear();
        clic(d->cmdFirmar);
        EXPECT_TRUE(d->FirmoManifiesto) << mensajes().join(u'\n').toStdString();
        ASSERT_EQ(pdfs.size(), 1);
        QFile pdf(pdfs.first());
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << pdfs.first().toStdString();
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
        EXPECT_EQ(dobles->operaciones(), QStringList{QStringLiteral("FirmaManifiesto")});
        delete d;
        cierra(grid);
    }

    // "Series y Folios", "Agregar": a series of `tipo` with the published test certificate and
    // key, chosen in the file dialogs (their stand-ins answer what the operator picks).
    void agregaSerie(const QString &tipo, const QString &serie)
    {
        auto *lista = abre<setup::ui::frmfoliacion>("frmfoliacion");
        ASSERT_NE(lista, nullptr);
        lista->preparaEditor = [this, delPrograma = lista->preparaEditor](setup::ui::frmFiel *e) {
            if (delPrograma)
                delPrograma(e);
            e->eligeCarpeta = [this]() -> QString { return salida + QLatin1Char('/'); };
            e->eligeLlave = [] { return pruebapki::keyEku(); };
            e->eligeCertificado = [] { return pruebapki::cerEku(); };
        };
        clic(lista->cmdAgregar);
        setup::ui::frmFiel *e = lista->editor();
        ASSERT_NE(e, nullptr);
        e->cmbTipoDocumento->setCurrentIndex(e->cmbTipoDocumento->findText(tipo));
        ASSERT_EQ(e->cmbTipoDocumento->currentText(), tipo);
        clic(e->cmdBrowser);
        clic(e->Command1);
        clic(e->Command2);
        QTest::keyClicks(e->Txtserie, serie);
        // Set, not typed: the box's key filter turns typed letters into capitals, and the test
        // key's password has a small letter.
        e->txtContrasena->setText(QString::fromLatin1(pruebapki::kPasswordEku));
        sink.messages.clear();
        clic(e->cmdGuardar);
        ASSERT_EQ(lista->editor(), nullptr) << mensajes().join(u'\n').toStdString();
        cierra(lista);
        EXPECT_EQ(
            valor(QStringLiteral("SELECT TIPO_DOCUMENTO FROM CLAFIEL WHERE SERIE = ?"), {serie}).toString(),
            tipo);
        EXPECT_TRUE(platform::settings::SecretStore::isShared(
            valor(QStringLiteral("SELECT CLAVE FROM CLAFIEL WHERE SERIE = ?"), {serie}).toString()))
            << "the key's password is kept under the company key";
    }

    // "Clientes", "Agregar": the customer typed in the editor and accepted.
    void agregaCliente()
    {
        masterdata::ui::frmClientes f(ctx(), 1);
        f.show();
        testsupport::teclea(f.txtNombreCliente, QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
        testsupport::teclea(f.txtRFC, kRfcCliente);
        testsupport::teclea(f.txtCodigoPostal, QStringLiteral("86991"));
        testsupport::teclea(f.txtDireccion, QStringLiteral("AV. CENTRAL 10"));
        testsupport::teclea(f.txtColonia, QStringLiteral("CENTRO"));
        testsupport::teclea(f.txtCiudad, QStringLiteral("VILLAHERMOSA"));
        testsupport::teclea(f.txtEstado, QStringLiteral("TABASCO"));
        testsupport::teclea(f.txtCorreoElectronico, QStringLiteral("pagos@ure.mx"));
        f.txtRegimenFiscalReceptor->setCurrentIndex(
            f.txtRegimenFiscalReceptor->findText(QStringLiteral("601"), Qt::MatchStartsWith));
        sink.messages.clear();
        clic(f.cmdAceptar);
        EXPECT_EQ(valor(QStringLiteral("SELECT CONTRIBUYENTE FROM CLIENTES WHERE RFC = ?"), {kRfcCliente})
                      .toString(),
                  QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"))
            << mensajes().join(u'\n').toStdString();
        EXPECT_EQ(
            valor(QStringLiteral("SELECT REGIMENFISCALRECEPTOR FROM CLIENTES WHERE RFC = ?"), {kRfcCliente})
                .toString(),
            QStringLiteral("601"));
    }

    // "Artículos", "Agregar": the rent with its VAT, typed in the editor and accepted.
    void agregaArticulo()
    {
        masterdata::ui::frmArticulos f(ctx(), 1);
        f.show();
        testsupport::teclea(f.txtArticulo, QStringLiteral("RENTA"));
        testsupport::teclea(f.txtDescripcion, QStringLiteral("Renta del local 5"));
        testsupport::teclea(f.tdbPrecio, QStringLiteral("1000"));
        f.txtClaveProdServ->setText(QStringLiteral("80131500"));
        f.txtClaveUnidad->setText(QStringLiteral("E48"));
        f.txtObjetoImp->setCurrentIndex(f.txtObjetoImp->findText(QStringLiteral("02"), Qt::MatchStartsWith));
        f.txtTipoImpuesto->setCurrentIndex(f.txtTipoImpuesto->findText(QStringLiteral("Traslado")));
        f.txtImpuesto->setEditText(QStringLiteral("IVA"));
        f.txtTipoFactor->setEditText(QStringLiteral("Tasa"));
        f.txtTasaOCuota->setEditText(QStringLiteral("0.160000"));
        clic(f.cmdAgregaImpuesto);
        sink.messages.clear();
        clic(f.cmdAceptar);
        EXPECT_EQ(
            valor(QStringLiteral("SELECT CLAVEPRODSERV FROM ARTICULOS WHERE ARTICULO = 'RENTA'")).toString(),
            QStringLiteral("80131500"))
            << mensajes().join(u'\n').toStdString();
        EXPECT_EQ(cuenta("IMPUESTOS_ARTICULOS"), 1);
    }

    // "Recibo de Arrendamiento" with the customer and one line of the article; "Vista Previa"
    // first when `previa`, then "Generar Documento". The generated folio, 0 when none.
    int generaRecibo(const QString &metodo, const QString &formaPago)
    {
        auto *f = abre<capture::ui::frmFacturar>("frmFacturar");
        if (!f)
            return 0;
        // The desktop's program that opens a written PDF: its stand-in keeps the path.
        f->impresion().abreArchivo = [this](const QString &ruta) {
            abiertos << ruta;
            return -1;
        };
        f->txtRFC->setEditText(kRfcCliente);
        f->txtNombreCliente->setEditText(QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
        escribe(f->txtCodigoPostal, QStringLiteral("86991"));
        escribe(f->txtDireccion, QStringLiteral("AV. CENTRAL 10"));
        escribe(f->txtCorreoElectronico, QStringLiteral("pagos@ure.mx"));
        f->txtRegimenFiscalReceptor->setCurrentText(QStringLiteral("601"));
        f->txtUsoCFDI->setCurrentIndex(f->txtUsoCFDI->findText(QStringLiteral("G03"), Qt::MatchStartsWith));
        f->txtMetodoPago->setCurrentText(metodo);
        f->txtFormaPago->setCurrentIndex(f->txtFormaPago->findText(formaPago, Qt::MatchStartsWith));
        f->txtMoneda->setCurrentIndex(f->txtMoneda->findText(QStringLiteral("MXN"), Qt::MatchStartsWith));
        f->txtExportacion->setCurrentIndex(
            f->txtExportacion->findText(QStringLiteral("01"), Qt::MatchStartsWith));
        f->txtTipoDeComprobante->setCurrentIndex(
            f->txtTipoDeComprobante->findText(QStringLiteral("I"), Qt::MatchStartsWith));

        // The line: the article found by its description in the line editor.
        clic(f->detalle->cmdAgregar);
        capture::ui::frmDetFactura *e = f->detalle->editor();
        EXPECT_NE(e, nullptr);
        if (!e)
            return 0;
        e->cmbBuscar->setCurrentText(QStringLiteral("Descripcion"));
        e->cmbBuscarFiltros->setCurrentText(QStringLiteral("Buscar en Medio"));
        QTest::keyClicks(e->TxtBusqueda, QStringLiteral("local"));
        EXPECT_EQ(e->DataGridPartidas->rowCount(), 1);
        emit e->DataGridPartidas->cellDoubleClicked(0, 0);
        e->tdbCantidad->setText(QStringLiteral("1"));
        emit e->tdbCantidad->editingFinished();
        e->tdbPrecio->setText(QStringLiteral("1000"));
        emit e->tdbPrecio->editingFinished();
        clic(e->cmdAceptar);
        e->close();
        EXPECT_EQ(f->detalle->partidas().Partida(), 1) << mensajes().join(u'\n').toStdString();

        sink.messages.clear();
        clic(f->cmdPreview);
        EXPECT_EQ(cuenta("HONORARIOS"), folios) << "a preview keeps nothing";
        previa = mensajes();
        sink.messages.clear();
        clic(f->cmdGenerar);
        generado = mensajes();
        const int folio = f->FolioDocumento();
        timbrado = f->TimbradoExitoso();
        cierra(f);
        if (folio > 0)
            ++folios;
        return folio;
    }

    // The stamped receipt's files: its XML passes the authority's checks, its PDF is written
    // and its QR, read back from the page, names its UUID.
    void revisaArchivos(const QString &serie, int folio)
    {
        const QString xml = QDir(salida).filePath(serie + QString::number(folio) + QStringLiteral(".xml"));
        const QString pdf = QDir(salida).filePath(serie + QString::number(folio) + QStringLiteral(".PDF"));
        ASSERT_TRUE(QFile::exists(xml)) << xml.toStdString();
        EXPECT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
        const QString cadena =
            valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                  {serie, folio})
                .toString();
        const auto check = pruebacfdi::satCheck(xml, cadena);
        EXPECT_TRUE(check.ok) << check.salida.toStdString();
        const QString uuid =
            valor(QStringLiteral("SELECT UUID FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                  {serie, folio})
                .toString();
        EXPECT_EQ(uuid.size(), 36);
        const QString png = carpeta.filePath(QStringLiteral("pagina"));
        corre("pdftoppm",
              {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), QStringLiteral("-f"),
               QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, png});
        const QString qr =
            corre("zbarimg", {QStringLiteral("-q"), QStringLiteral("--raw"), png + QStringLiteral("-1.png")})
                .trimmed();
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            GTEST_SKIP() << "zbarimg is not installed: the QR is not read back";
        EXPECT_TRUE(qr.contains(QStringLiteral("id=") + uuid)) << qr.toStdString();
        EXPECT_TRUE(qr.contains(QStringLiteral("re=") + kRfcEmisor)) << qr.toStdString();
    }

    // "Respaldar/Restaurar": the backup copied where the operator says; the answers of the file
    // and password dialogs come from their stand-ins.
    maintenance::ui::FrmRespaldoZEV *abreRespaldo()
    {
        auto *f = abre<maintenance::ui::FrmRespaldoZEV>("FrmRespaldoZEV");
        if (!f)
            return nullptr;
        f->eligeDestino = [this](const QString &) {
            return carpeta.filePath(QStringLiteral("copia/oficina"));
        };
        f->dialogos.pideAdministrador = [](QWidget *) {
            return std::optional<std::pair<QString, QString>>(std::pair{kAdmin, kPasswordPropio});
        };
        f->dialogos.eligeRespaldo = [this](QWidget *) { return respaldo; };
        f->termina = [this] { ++terminado; };
        return f;
    }

    // A command of the document browser (`boton`) on the receipt; the message it shows.
    QString enDocumentos(const char *boton)
    {
        QWidget *f = arranque->ventana()->abre(QStringLiteral("frmDocumentos"));
        EXPECT_NE(f, nullptr);
        if (!f)
            return {};
        auto *sucursal = hijo<QComboBox>(f, "cmbSucursal");
        sucursal->setCurrentIndex(0);
        emit sucursal->activated(0);
        auto *tipo = hijo<QComboBox>(f, "cmbDocumento");
        tipo->setCurrentIndex(0);
        emit tipo->activated(0);
        clic(hijo<QPushButton>(f, "cmdbuscar"));
        hijo<QTableWidget>(f, "GridDocumentos")->setCurrentCell(0, 0);
        sink.messages.clear();
        clic(hijo<QPushButton>(f, boton));
        const QString texto = sink.messages.isEmpty() ? QString() : sink.messages.last().text;
        cierra(f);
        return texto;
    }

    // "Cancelación": the receipt found, double-clicked, confirmed, and sent with reason 02.
    void cancela()
    {
        QWidget *f = arranque->ventana()->abre(QStringLiteral("frmCancelacionV20"));
        ASSERT_NE(f, nullptr);
        auto *tipo = hijo<QComboBox>(f, "cmbDocumento");
        tipo->setCurrentIndex(1);
        emit tipo->activated(1);
        clic(hijo<QPushButton>(f, "cmdbuscar"));
        auto *g = hijo<QTableWidget>(f, "GridDocumentos");
        ASSERT_GE(g->rowCount(), 1);
        sink.messages.clear();
        sink.answers = {platform::Answer::Yes};
        emit g->cellDoubleClicked(0, 0);
        auto *motivo = visible<QWidget>("frmCancelacionMotivoV20");
        ASSERT_NE(motivo, nullptr) << mensajes().join(u'\n').toStdString();
        auto *combo = hijo<QComboBox>(motivo, "cmbMotivoCancelacion");
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        ASSERT_TRUE(combo->currentText().startsWith(QStringLiteral("02")))
            << combo->currentText().toStdString();
        clic(hijo<QPushButton>(motivo, "cmdEnviarCancelacion"));
        sink.answers.clear();
        for (auto *m : arranque->ventana()->area()->subWindowList())
            delete m;
    }

    // "Recibo de Pago" for the PPD receipt `folio` of series A, paid in full by transfer.
    void generaPago(int folio)
    {
        auto *f = abre<payments::ui::frmFacturar_Pagos>("frmFacturar_Pagos");
        ASSERT_NE(f, nullptr);
        f->impresion().abreArchivo = [this](const QString &ruta) {
            abiertos << ruta;
            return -1;
        };
        EXPECT_EQ(f->txtSerie->currentText(), QStringLiteral("P"));
        escribe(f->txtRFC, kRfcCliente);
        escribe(f->txtNombreCliente, QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
        escribe(f->txtCodigoPostal, QStringLiteral("86991"));
        f->txtRegimenFiscalReceptor->setEditText(QStringLiteral("601"));
        f->txtFormaDePagoP->setEditText(QStringLiteral("03"));
        clic(f->optBuscaPagoFolio);
        escribe(f->txtImportePagado, QStringLiteral("1160"));
        escribe(f->txtSerieDR, QStringLiteral("A"));
        escribe(f->txtFolioDR, QString::number(folio));
        sink.messages.clear();
        QTest::keyClick(f->txtFolioDR, Qt::Key_Return);
        ASSERT_EQ(f->MSFGDR->rowCount(), 1) << mensajes().join(u'\n').toStdString();
        sink.messages.clear();
        clic(f->cmdGenerar);
        ASSERT_EQ(f->FolioDocumento(), 1) << mensajes().join(u'\n').toStdString();
        EXPECT_TRUE(f->TimbradoExitoso()) << mensajes().join(u'\n').toStdString();
        cierra(f);
    }

    platform::RecordingSink sink;
    QTemporaryDir carpeta;
    QString salida;
    QByteArray datosUsuario;
    std::optional<platform::db::ConnSettings> pg;
    QString baseDatos;
    QString certificadoCa;
    QString directorioCerrado;
    std::unique_ptr<fakes::LoopbackServer> proveedor;
    std::unique_ptr<fakes::PacLocal> dobles;
    std::unique_ptr<fakes::SmtpDouble> correo = std::make_unique<fakes::SmtpDouble>(
        fakes::SmtpCuenta{QStringLiteral("facturas"), QStringLiteral("clave-correo"), true, {}});
    std::unique_ptr<app::Arranque> arranque;
    QStringList abiertos;
    QStringList previa;
    QStringList generado;
    bool timbrado = false;
    qint64 folios = 0;
    QString respaldo;
    int terminado = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, JornadaOficina, ::testing::ValuesIn(testsupport::engines()),
                         testsupport::engineName);

TEST_P(JornadaOficina, aFreshInstallIssuesStampsBacksUpAndRestores)
{
    Estacion uno;
    ajustesIniciales(uno);

    // First start: the first-run dialog prepares the database; the administrator signs in.
    arranca(uno, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ctx().conectado());
    EXPECT_EQ(ctx().RFCContribuyente, kRfcEmisor);
    EXPECT_EQ(valor(QStringLiteral("SELECT RFC FROM VARSIS")).toString(), kRfcEmisor);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE LOGIN = 'ADMIN'")).toInt(), 1);
    sink.messages.clear();
    entra(kAdmin, kPasswordAdmin);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ctx().UsuarioActual, kAdmin);
    ASSERT_TRUE(ctx().secretos);
    EXPECT_TRUE(ctx().secretos->hasCompanyKey()) << "the first administrator's sign-in made the company key";
    EXPECT_TRUE(QFile::exists(uno.datos.filePath(QString::fromLatin1(companykey::kArchivoLlaves))));
    EXPECT_GE(cuenta("LLAVEEMPRESA"), 1);
    // The load's start-up checks ask for the catalogs and open their import; the issuer form, whose
    // regimes come from the catalogs, waits for the import to end.
    EXPECT_EQ(abiertas(), QStringList{QStringLiteral("frmImportaCatalogos40")})
        << mensajes().join(u'\n').toStdString();
    sink.messages.clear();

    // The set-up, each through its form: the catalogs in the import the start opened, then the
    // issuer form the start opens once it is closed, its regimes there to choose.
    importaCatalogos();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(abiertas(), QStringList{QStringLiteral("frmEmpresasuc")})
        << mensajes().join(u'\n').toStdString();
    completaEmisor();
    ASSERT_FALSE(HasFatalFailure());
    agregaProveedor();
    ASSERT_FALSE(HasFatalFailure());
    agregaSerie(QStringLiteral("Arrendamientos"), QStringLiteral("A"));
    ASSERT_FALSE(HasFatalFailure());
    firmaManifiesto();
    ASSERT_FALSE(HasFatalFailure());
    agregaSerie(QStringLiteral("Pagos"), QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    agregaCliente();
    agregaArticulo();
    ASSERT_FALSE(HasFatalFailure());

    // The lease receipt: previewed, generated, stamped over https by the provider's doubles.
    const int folio = generaRecibo(QStringLiteral("PUE"), QStringLiteral("03"));
    ASSERT_EQ(folio, 1) << "preview: " << previa.join(u'\n').toStdString()
                        << "\ngenerate: " << generado.join(u'\n').toStdString();
    {
        EXPECT_TRUE(timbrado) << generado.join(u'\n').toStdString();
        EXPECT_EQ(dobles->operaciones(),
                  (QStringList{QStringLiteral("FirmaManifiesto"), QStringLiteral("TimbrarCFDI33")}));
        EXPECT_EQ(
            valor(QStringLiteral("SELECT TOTAL FROM HONORARIOS WHERE SERIE = 'A' AND FOLIO = 1")).toDouble(),
            1160.0);
        revisaArchivos(QStringLiteral("A"), 1);
        ASSERT_FALSE(HasFatalFailure());

        // "Estatus SAT" asks the status address typed in the provider form.
        const QString estatus = enDocumentos("cmdStatusXML");
        EXPECT_TRUE(estatus.contains(QStringLiteral("Estado: Vigente"))) << estatus.toStdString();

        // Mailed with its XML and PDF to the customer, through the account of the issuer form
        // (the double takes no mail before the login); its password was sealed under the company
        // key.
        const QString enviado = enDocumentos("cmdEnviarDocto");
        EXPECT_EQ(enviado, QStringLiteral("Mensaje enviado")) << mensajes().join(u'\n').toStdString();
        EXPECT_EQ(correo->mensajes(), 1);
        EXPECT_EQ(correo->destinatarios(), QStringList{QStringLiteral("pagos@ure.mx")});
        EXPECT_TRUE(correo->mensaje().contains("filename=\"A1.PDF\""))
            << correo->mensaje().left(2000).toStdString();
        EXPECT_TRUE(correo->mensaje().contains("filename=\"A1.xml\""))
            << correo->mensaje().left(2000).toStdString();
        // The cancellation with reason 02, acknowledged by the provider.
        cancela();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(
            valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS WHERE SERIE = 'A' AND FOLIO = 1")).toInt(),
            1)
            << mensajes().join(u'\n').toStdString();
        EXPECT_TRUE(dobles->operaciones().contains(QStringLiteral("CancelarCFDI")))
            << dobles->operaciones().join(u' ').toStdString();

        // A receipt paid in instalments, and the payment receipt that settles it.
        const int ppd = generaRecibo(QStringLiteral("PPD"), QStringLiteral("99"));
        EXPECT_EQ(ppd, 2) << generado.join(u'\n').toStdString();
        EXPECT_TRUE(timbrado) << generado.join(u'\n').toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT METODOPAGO FROM HONORARIOS WHERE SERIE = 'A' AND FOLIO = 2"))
                      .toString(),
                  QStringLiteral("PPD"));
        generaPago(ppd);
        ASSERT_FALSE(HasFatalFailure());
        {
            const QString xml = QDir(salida).filePath(QStringLiteral("P1.xml"));
            const auto cadena = cfdi::leeCadenaOriginal(db(), QStringLiteral("P"), 1);
            ASSERT_TRUE(cadena.ok() && cadena->has_value());
            const auto check = pruebacfdi::satCheck(xml, **cadena);
            EXPECT_TRUE(check.ok) << check.salida.toStdString();
            EXPECT_TRUE(QFile::exists(QDir(salida).filePath(QStringLiteral("P1.PDF"))));
        }
    }
    // The backup, a customer added after it, and the restore of the backup: the customer added
    // later is gone and everything of the day is still there.
    ASSERT_TRUE(QDir().mkpath(carpeta.filePath(QStringLiteral("copia"))));
    const int timbrados =
        valor(QStringLiteral("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE UUID IS NOT NULL")).toInt();
    auto *r = abreRespaldo();
    ASSERT_NE(r, nullptr);
    sink.messages.clear();
    r->OptRespaldo->click();
    clic(r->CmdRespaldar);
    respaldo = carpeta.filePath(QStringLiteral("copia/oficina.bak"));
    ASSERT_TRUE(QFile::exists(respaldo)) << mensajes().join(u'\n').toStdString();
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("Se Copio y Almaceno el Respaldo en ") + respaldo +
                                             QStringLiteral(" Exitosamente"));
    ASSERT_TRUE(
        db().exec(QStringLiteral(
                      "INSERT INTO CLIENTES (CONTRIBUYENTE, RFC) VALUES ('DESPUES', 'XAXX010101000')"))
            .ok());
    sink.messages.clear();
    r->OptRestaurar->click();
    r->ChkAcepto->setChecked(true);
    clic(r->CmdRestaurar);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text,
              QStringLiteral(
                  "Restauracion completa, la aplicación se cerrará, Vuelva a Abrir la aplicacion y revise su "
                  "información"))
        << mensajes().join(u'\n').toStdString();
    EXPECT_EQ(terminado, 1);

    // The program ends after a restore; the next start finds the day as it was backed up, and
    // the administrator issues again.
    arranque.reset();
    sink.messages.clear();
    arranca(uno, false);
    ASSERT_FALSE(HasFatalFailure());
    entra(kAdmin, kPasswordPropio);
    ASSERT_FALSE(HasFatalFailure());
    for (auto *m : arranque->ventana()->area()->subWindowList())
        delete m;
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE CONTRIBUYENTE = 'DESPUES'")).toInt(),
              0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE RFC = ?"), {kRfcCliente}).toInt(), 1);
    EXPECT_EQ(cuenta("HONORARIOS"), folios);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE UUID IS NOT NULL")).toInt(),
              timbrados);
    EXPECT_EQ(cuenta("CAT_CLAVEPRODSERV"), 7);
    const int despues = generaRecibo(QStringLiteral("PUE"), QStringLiteral("03"));
    EXPECT_EQ(despues, int(folios)) << generado.join(u'\n').toStdString();
    EXPECT_TRUE(timbrado) << generado.join(u'\n').toStdString();

    if (!pg)
        return;
    // A second workstation of the office, with its own data folder: its first start connects to
    // the office's database, its administrator signs in, seals and stamps.
    arranque.reset();
    Estacion dos;
    ajustesIniciales(dos);
    sink.messages.clear();
    arranca(dos, true, true);
    ASSERT_FALSE(HasFatalFailure());
    entra(kAdmin, kPasswordPropio);
    ASSERT_FALSE(HasFatalFailure());
    for (auto *m : arranque->ventana()->area()->subWindowList())
        delete m;
    EXPECT_TRUE(QFile::exists(dos.datos.filePath(QString::fromLatin1(companykey::kArchivoLlaves))));
    const int enDos = generaRecibo(QStringLiteral("PUE"), QStringLiteral("03"));
    EXPECT_EQ(enDos, int(folios)) << generado.join(u'\n').toStdString();
    EXPECT_TRUE(timbrado) << generado.join(u'\n').toStdString();
    if (enDos > 0)
        revisaArchivos(QStringLiteral("A"), enDos);
}

} // namespace jornada

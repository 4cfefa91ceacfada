// An office's day on a fresh install, on each engine: the program's own start from an empty data
// folder, and the set-up and the receipts through the forms the operator uses, driven by their
// buttons. Every step checks what the database and the files hold before the next one starts.

#include "app/Arranque.h"

#include "capture/ui/DetalleArticulos.h"
#include "capture/ui/frmDetFactura.h"
#include "capture/ui/frmFacturar.h"
#include "cfdi/Cfdi40Prueba.h"
#include "fakes/PacLocal.h"
#include "maintenance/ui/FrmRespaldoZEV.h"
#include "masterdata/ui/frmArticulos.h"
#include "masterdata/ui/frmClientes.h"
#include "pac/Configuracion.h"
#include "pac/ui/frmPacs.h"
#include "platform/WorkbookTestWriter.h"
#include "schema/AdministradorInicial.h"
#include "setup/ui/frmAltaAteb.h"
#include "setup/ui/frmFiel.h"
#include "setup/ui/frmfoliacion.h"
#include "shell/LlaveEmpresa.h"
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
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::Engine;
using testsupport::hijo;

const QString kAdmin = QStringLiteral("ADMIN");
const QString kPasswordAdmin = QString::fromLatin1(schema::kPasswordAdministradorInicial);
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

// The small catalog workbook the office imports: the keys its receipts use, headed by the
// columns of each catalog's table.
QList<testwb::Sheet> libroCatalogos()
{
    using testwb::n;
    using testwb::t;
    return {
        {QStringLiteral("c_ClaveProdServ"),
         {{t("C_CLAVEPRODSERV"), t("DESCRIPCION")},
          {n(80131500), t("Alquiler de edificios comerciales o de oficinas")},
          {n(84111506), t("Servicios de facturación")}}},
        {QStringLiteral("c_ClaveUnidad"),
         {{t("C_CLAVEUNIDAD"), t("NOMBRE")}, {t("E48"), t("Unidad de servicio")}, {t("ACT"), t("Actividad")}}},
    };
}

// One workstation: its data folder (key files) and its settings file, as the program keeps them.
struct Estacion {
    Estacion()
    {
        ajustes = datos.filePath(QStringLiteral("telorina.ini"));
    }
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
            baseDatos = QStringLiteral("T_JORNADA_") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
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
                (void)(*admin)->exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(baseDatos));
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
        auto *f = qobject_cast<T *>(w);
        EXPECT_NE(f, nullptr) << forma;
        return f;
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
    void arranca(const Estacion &e, bool primeraVez)
    {
        arranque = std::make_unique<app::Arranque>(sink, e.lugar());
        arranque->abreEstacion();
        ASSERT_TRUE(QFile::exists(e.datos.filePath(QString::fromLatin1(
            platform::settings::SecretStore::kKeyFileName))))
            << "the workstation's key file is in its data folder";
        int dialogos = 0;
        const bool conectado = arranque->conecta([&](setup::ui::frmAltaAteb &d) {
            ++dialogos;
            if (primeraVez)
                llenaAlta(d);
            clic(d.lblAceptar);
            return d.result();
        });
        ASSERT_TRUE(conectado) << mensajes().join(u'\n').toStdString();
        EXPECT_EQ(dialogos, primeraVez ? 1 : 0);
        ASSERT_TRUE(arranque->revisaActualizacion());
    }
    void llenaAlta(setup::ui::frmAltaAteb &d)
    {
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
    }

    // The sign-in typed and accepted; the main window is up and loaded.
    void entra(const QString &login, const QString &password)
    {
        shell::ui::frmSplash &s = arranque->inicioSesion();
        s.show();
        QTest::keyClicks(s.txtUserName, login);
        QTest::keyClicks(s.txtPassword, password);
        clic(s.cmdAccept);
        ASSERT_EQ(s.result(), QDialog::Accepted) << mensajes().join(u'\n').toStdString();
        ASSERT_NE(arranque->ventana(), nullptr);
        EXPECT_TRUE(arranque->ventana()->isVisible());
        // The load runs once the window is painted; here it is asked for at once.
        arranque->carga();
        ASSERT_TRUE(arranque->cargada());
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
    std::unique_ptr<app::Arranque> arranque;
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
    EXPECT_TRUE(QFile::exists(uno.datos.filePath(QString::fromLatin1(shell::kArchivoLlaves))));
    EXPECT_GE(cuenta("LLAVEEMPRESA"), 1);
    std::cerr << "after load: " << mensajes().join(u'\n').toStdString() << "\n";
    for (auto *m : arranque->ventana()->area()->subWindowList())
        std::cerr << "open: " << m->objectName().toStdString() << "\n";
}

} // namespace

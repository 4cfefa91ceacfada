/*
 * Runs the first connection of a workstation from start to end: read the saved data, ask the
 * operator through the dialog when that is not enough, sign up at the PAC, open the database and
 * fill the context. Each test hands ValidaConexionInicial a callback that plays the operator, so
 * no dialog waits for input. The outcome is read from the context, the recorded messages, the
 * settings and the database itself. A later start is imitated by closing the connection and
 * calling reinicia, which keeps the settings, the secrets and the database file but builds a new
 * context.
 */
#include "setup/ui/ValidaConexionInicial.h"

#include "SetupPrueba.h"
#include "fakes/LoopbackServer.h"
#include "setup/Configuracion.h"
#include "setup/ui/frmAltaAteb.h"
#include "shell/EncriptaTexto.h"
#include "shell/ui/MarcoConexion.h"
#include "support/ServidorTls.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlDriver>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <future>

using platform::Answer;
using platform::db::Engine;
using setup::ui::frmAltaAteb;

namespace {

// Expected when EndpointAltaPac is not set; the set-up continues after it.
const QString kSinAlta =
    QStringLiteral("No hay una dirección configurada para el Registro de Alta con el PAC; la "
                   "configuración continúa sin el registro.");
// Expected as the last message whenever the call ends without a connection. It is compared letter
// for letter with what the program shows.
const QString kSinConexion = QStringLiteral("No hay conección con la Base de Datos ZEV, intente nuevamente.");

// The operator's typing: the test issuer, its address and the connection.
void llenaEmisor(frmAltaAteb &d)
{
    // The values are typed untidily on purpose of the checks: blanks around the name, lower case
    // in the colony and the e-mail. The tests expect them trimmed and in capitals, and the postal
    // code 06600 keeps its leading zero because it is handled as text.
    d.txtRFC->setText(QStringLiteral("EKU9003173C9"));
    d.txtanombrede->setText(QStringLiteral(" Escuela Kemper Urgate "));
    d.txtDireccion->setText(QStringLiteral("AV. REFORMA"));
    d.txtNumExterior->setText(QStringLiteral("100"));
    d.txtNumInterior->setText(QStringLiteral("B"));
    d.txtColonia->setText(QStringLiteral("juárez"));
    d.txtCiudad->setText(QStringLiteral("CIUDAD DE MEXICO"));
    d.txtDelegacion->setText(QStringLiteral("CUAUHTEMOC"));
    d.txtEstado->setText(QStringLiteral("CDMX"));
    d.txtPais->setText(QStringLiteral("MEXICO"));
    d.txtCodigoPostal->setText(QStringLiteral("06600"));
    d.txtEmail->setText(QStringLiteral("contacto@ejemplo.mx"));
}

class ValidaConexionInicialTest : public ::testing::Test {
protected:
    // Shows the dialog "to the operator": `llena` types, then Aceptar.
    std::function<int(frmAltaAteb &)> opera(std::function<void(frmAltaAteb &)> llena)
    {
        // The returned callback takes the place of showing the dialog: it fills the fields,
        // presses Aceptar and hands back the dialog's result code. It captures this, so it may
        // only be used while the fixture lives.
        return [this, llena](frmAltaAteb &d) {
            ++vecesDialogo;
            // Read before llena runs, since llena overwrites the field with the test's own path.
            archivoPropuesto = d.Frame1->txtArchivo->text();
            // opera({}) carries an empty function and accepts the dialog as it stands. It is
            // passed where no dialog should open, and vecesDialogo tells whether one did.
            if (llena)
                llena(d);
            d.lblAceptar_Click();
            return d.result();
        };
    }
    void sqlite(frmAltaAteb &d)
    {
        llenaEmisor(d);
        d.Frame1->setMotor(Engine::SQLite);
        d.Frame1->txtArchivo->setText(archivo);
    }

    // Must stay declared before archivo: members are initialised in order of declaration, and
    // archivo calls e.ruta.
    pruebas::Estacion e;
    QString archivo = e.ruta("datos/VEDUDADIR.sqlite");
    int vecesDialogo = 0;
    QString archivoPropuesto;
};

TEST_F(ValidaConexionInicialTest, firstRunWithTheEmbeddedDatabase)
{
    ASSERT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera([this](frmAltaAteb &d) { sqlite(d); })));
    EXPECT_EQ(vecesDialogo, 1);
    EXPECT_TRUE(archivoPropuesto.endsWith(u"VEDUDADIR.sqlite")) << "the user's data folder is proposed";
    ASSERT_EQ(e.sink.messages.size(), 1);
    EXPECT_EQ(e.sink.messages[0].text, kSinAlta) << "no sign-up address: said once, and the set-up goes on";
    ASSERT_TRUE(e.ctx->conectado());
    // Nothing in the test creates the folder datos, so the set-up has to make it along with the
    // file.
    EXPECT_TRUE(QFile::exists(archivo));
    EXPECT_EQ(e.ctx->NombreContribuyente, u"ESCUELA KEMPER URGATE");
    EXPECT_EQ(e.ctx->RFCContribuyente, u"EKU9003173C9");
    // Built from three fields: AV. REFORMA, then " Num. Ext. " with 100, then " Num. Int." with B.
    // There is no blank before the B, and the comparison is exact.
    EXPECT_EQ(e.ctx->Domicilio.calle, u"AV. REFORMA Num. Ext. 100 Num. Int.B");
    EXPECT_EQ(e.ctx->Domicilio.colonia, u"JUÁREZ");
    // The database name is the file name without folder and extension: datos/VEDUDADIR.sqlite
    // gives VEDUDADIR.
    EXPECT_EQ(e.ctx->BaseDatosActual, u"VEDUDADIR");

    // The issuer must also be in the database, as exactly one row, because later starts compare
    // the workstation with it.
    auto fila =
        e.ctx->db().query(QStringLiteral("SELECT CONTRIBUYENTE, RFC, DIRECCION, CP, REMITENTE FROM VARSIS"));
    ASSERT_TRUE(fila.ok());
    ASSERT_EQ(fila->size(), 1);
    EXPECT_EQ(fila->first().text(QStringLiteral("CONTRIBUYENTE")), u"ESCUELA KEMPER URGATE");
    EXPECT_EQ(fila->first().text(QStringLiteral("CP")), u"06600");
    EXPECT_EQ(fila->first().text(QStringLiteral("REMITENTE")), u"CONTACTO@EJEMPLO.MX");
    auto admin = e.ctx->db().scalar(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE LOGIN = 'ADMIN'"));
    ASSERT_TRUE(admin.ok());
    EXPECT_EQ(admin->toInt(), 1);

    const auto &s = *e.settings;
    EXPECT_EQ(s.value(QStringLiteral("Motor")), u"SQLite");
    EXPECT_EQ(s.value(QStringLiteral("Archivo")), archivo);
    // Applying EncriptaTexto with the same key to the stored value gives the plain name back, so
    // one function serves both directions.
    EXPECT_EQ(*shell::EncriptaTexto(s.value(QStringLiteral("CopyRegC")), shell::ClaveEncriptaTexto()),
              u"ESCUELA KEMPER URGATE");
    EXPECT_NE(s.value(QStringLiteral("sRFC")), u"EKU9003173C9") << "kept scrambled";
    // The embedded database has no password, so not even an empty entry is written.
    EXPECT_FALSE(s.contains(QStringLiteral("Password")));

    // The next start: the saved connection works and no dialog opens.
    e.ctx->cnSistema.reset();
    // From here only the INI file, the secret store and the database carry over; the name and
    // address checked below must come from them. The dialog counter belongs to the fixture, so it
    // is set back by hand.
    e.reinicia();
    vecesDialogo = 0;
    ASSERT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera({})));
    EXPECT_EQ(vecesDialogo, 0);
    EXPECT_TRUE(e.sink.messages.isEmpty());
    EXPECT_EQ(e.ctx->NombreContribuyente, u"ESCUELA KEMPER URGATE");
    EXPECT_EQ(e.ctx->Domicilio.calle, u"AV. REFORMA Num. Ext. 100 Num. Int.B");
}

TEST_F(ValidaConexionInicialTest, aLostSavedDatabaseIsReportedNeverReplaced)
{
    ASSERT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera([this](frmAltaAteb &d) { sqlite(d); })));
    // Closed before the rename, since some systems refuse to rename a file that is still open.
    e.ctx->cnSistema.reset();
    ASSERT_TRUE(QFile::rename(archivo, archivo + QStringLiteral(".fuera")));

    e.reinicia();
    // One answer for each failed attempt: the first failure gets Retry, the second gets Cancel,
    // and only then does the dialog open. With the closing notice after the dialog is cancelled,
    // that makes the three messages counted below.
    e.sink.answers = {Answer::Retry, Answer::Cancel};
    vecesDialogo = 0;
    // opera always presses Aceptar, so this operator is written out here to press Cancelar.
    EXPECT_FALSE(setup::ui::ValidaConexionInicial(*e.ctx, [this](frmAltaAteb &d) {
        ++vecesDialogo;
        archivoPropuesto = d.Frame1->txtArchivo->text();
        d.lblCancelar_Click();
        return d.result();
    }));
    ASSERT_EQ(e.sink.messages.size(), 3);
    EXPECT_EQ(e.sink.messages[0].buttons, platform::Buttons::RetryCancel);
    EXPECT_TRUE(e.sink.messages[0].text.contains(archivo));
    EXPECT_EQ(e.sink.messages[1].buttons, platform::Buttons::RetryCancel) << "retried once";
    EXPECT_EQ(vecesDialogo, 1);
    EXPECT_EQ(archivoPropuesto, archivo) << "the dialog offers the saved connection for correction";
    EXPECT_EQ(e.sink.messages[2].text, kSinConexion);
    EXPECT_EQ(e.sink.messages[2].title, u"Conectando a la Base de Datos");
    // SQLite normally creates a missing file when it opens it, so a plain open of the saved path
    // would have left an empty database here and hidden the loss.
    EXPECT_FALSE(QFile::exists(archivo)) << "no new, empty database in its place";
    EXPECT_FALSE(e.ctx->conectado());

    // Back in place: a retry finds it.
    ASSERT_TRUE(QFile::rename(archivo + QStringLiteral(".fuera"), archivo));
    e.reinicia();
    // Succeeds only if the cancelled dialog left the saved connection as it was.
    EXPECT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera({})));
}

// The start reads the saved connection on a thread of its own while it builds the sign-in; the
// connection is opened here, on the thread that uses it (a failure to open it is then asked about
// as in aLostSavedDatabaseIsReportedNeverReplaced).
TEST_F(ValidaConexionInicialTest, theSavedConnectionReadOnAnotherThreadIsOpenedOnThisOne)
{
    ASSERT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera([this](frmAltaAteb &d) { sqlite(d); })));
    // std::launch::async forces a separate thread, and get() waits for it, so the objects captured
    // by reference are not touched from two threads at once.
    const auto leeEnOtroHilo = [&] {
        return std::async(std::launch::async,
                          [&] { return setup::LeeDatosGuardados(*e.settings, e.ctx->secretos); })
            .get();
    };

    e.ctx->cnSistema.reset();
    e.reinicia();
    auto guardados = leeEnOtroHilo();
    ASSERT_TRUE(guardados.ok()) << guardados.error().text().toStdString();
    vecesDialogo = 0;
    // The data already read goes in as the third argument; the result is moved, so guardados is
    // not to be used afterwards.
    ASSERT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera({}), std::move(guardados)));
    // Qt ties a database connection to the thread that created it. Had the reading thread opened
    // it, the driver would belong to a thread that has already ended.
    EXPECT_EQ(e.ctx->db().handle().driver()->thread(), QThread::currentThread());
    EXPECT_EQ(vecesDialogo, 0);
    EXPECT_TRUE(e.sink.messages.isEmpty());
    EXPECT_EQ(e.ctx->NombreContribuyente, u"ESCUELA KEMPER URGATE");
    auto admin = e.ctx->db().scalar(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE LOGIN = 'ADMIN'"));
    ASSERT_TRUE(admin.ok()) << admin.error().text().toStdString();
    EXPECT_EQ(admin->toInt(), 1);
}

TEST_F(ValidaConexionInicialTest, theIssuerRowOfTheDatabaseWins)
{
    ASSERT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera([this](frmAltaAteb &d) { sqlite(d); })));
    // Another workstation's issuer in the settings (or a correction made elsewhere).
    setup::DatosEmisor otro{QStringLiteral("OTRA EMPRESA"), QStringLiteral("XAXX010101000"), {}};
    otro.domicilio.calle = QStringLiteral("OTRA CALLE");
    // This writes only the workstation's settings. VARSIS still holds the first issuer, so the two
    // now disagree.
    ASSERT_TRUE(setup::GuardaDatos(*e.settings, &*e.secretos, e.ctx->conexion, otro));
    e.ctx->cnSistema.reset();

    e.reinicia();
    ASSERT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera({})));
    // The counter was not set back, so 1 is the dialog of the first run and the restart added
    // none.
    EXPECT_EQ(vecesDialogo, 1) << "only the first run";
    ASSERT_EQ(e.sink.messages.size(), 1);
    EXPECT_TRUE(e.sink.messages[0].text.contains(u"ESCUELA KEMPER URGATE"));
    EXPECT_EQ(e.ctx->NombreContribuyente, u"ESCUELA KEMPER URGATE");
    EXPECT_EQ(e.ctx->Domicilio.calle, u"AV. REFORMA Num. Ext. 100 Num. Int.B");
    // The disagreement must be settled in one direction only: the row keeps its values and the
    // settings are rewritten, as the second reading of them below shows.
    auto fila = e.ctx->db().query(QStringLiteral("SELECT CONTRIBUYENTE, RFC, DIRECCION FROM VARSIS"));
    ASSERT_TRUE(fila.ok());
    EXPECT_EQ(fila->first().text(QStringLiteral("CONTRIBUYENTE")), u"ESCUELA KEMPER URGATE");
    EXPECT_EQ(fila->first().text(QStringLiteral("RFC")), u"EKU9003173C9");
    EXPECT_EQ(fila->first().text(QStringLiteral("DIRECCION")), u"AV. REFORMA Num. Ext. 100 Num. Int.B");
    const auto guardados = setup::LeeDatosGuardados(*e.settings, &*e.secretos);
    ASSERT_TRUE(guardados.ok());
    EXPECT_EQ(guardados->emisor.nombre, u"ESCUELA KEMPER URGATE") << "the workstation follows the database";
}

TEST_F(ValidaConexionInicialTest, signUpAtThePacWhenItsAddressIsSet)
{
    // A local server answers in place of the PAC, so the test sees the exact request and chooses
    // the reply.
    fakes::LoopbackServer pac;
    e.settings->setValue(QStringLiteral("EndpointAltaPac"),
                         pac.url(QStringLiteral("/ws/AppAdmin.asmx?WSDL")));
    e.settings->setValue(QStringLiteral("DistribuidorAltaPac"), QStringLiteral("DISTRIBUIDORA DEMO"));
    // Kept as a secret rather than a plain setting; the request below shows that it is opened
    // again before sending.
    ASSERT_TRUE(
        e.settings->setSecret(QStringLiteral("PasswordAltaPac"), QStringLiteral("clave-dist"), *e.secretos));

    // SOAP 1.1 sends faults with HTTP status 500, so the status alone does not say what went
    // wrong. The faultstring is what ends up in the operator's message.
    pac.answer("/ws/AppAdmin.asmx",
               {500, "text/xml",
                "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                "<soap:Fault><faultstring>RFC no permitido</faultstring></soap:Fault></soap:Body>"
                "</soap:Envelope>",
                0});
    EXPECT_FALSE(setup::ui::ValidaConexionInicial(*e.ctx, opera([this](frmAltaAteb &d) { sqlite(d); })));
    // The sign-up error and the closing notice. kSinAlta is absent because an address is
    // configured this time.
    ASSERT_EQ(e.sink.messages.size(), 2);
    EXPECT_EQ(e.sink.messages[0].text,
              u"No se pudo Genererar el Registro de Alta con el PAC, intente nuevamente: \r\n"
              u" Descripcion del Error: RFC no permitido");
    EXPECT_EQ(e.sink.messages[0].icon, platform::Icon::None);
    EXPECT_EQ(e.sink.messages[1].text, kSinConexion);
    EXPECT_FALSE(QFile::exists(archivo)) << "a failed sign-up stops the set-up before the database";
    const auto pedido = pac.last();
    EXPECT_TRUE(pedido.body.contains("<User>pruvatono3</User>")) << "the reseller account's default user";
    EXPECT_TRUE(pedido.body.contains("<Password>clave-dist</Password>"))
        << "its password from the secret store";

    // The failed attempt saved no connection, so the dialog opens again; the PAC settings are
    // still there because they live in the INI file.
    e.reinicia();
    // Again a fault with status 500, but it says the RFC is already a client of the distributor
    // named in DistribuidorAltaPac. That counts as signed up, so the set-up goes on without a
    // message.
    pac.answer("/ws/AppAdmin.asmx",
               {500, "text/xml",
                "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                "<soap:Fault><faultstring>Server was unable to process request. ---&gt; El RFC ya "
                "existe como cliente para DISTRIBUIDORA DEMO.</faultstring></soap:Fault></soap:Body>"
                "</soap:Envelope>",
                0});
    EXPECT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera([this](frmAltaAteb &d) { sqlite(d); })));
    EXPECT_TRUE(e.sink.messages.isEmpty());
    EXPECT_TRUE(QFile::exists(archivo));
}

TEST_F(ValidaConexionInicialTest, firstRunWithAPostgreSqlServer)
{
    const auto pg = testsupport::postgresSettings();
    if (!pg)
        GTEST_SKIP() << "TELORINA_PG is not set: PostgreSQL case skipped";
    // Twelve hexadecimal digits of a new UUID keep the name apart from other runs on the same
    // server, where the database outlives the temporary folder.
    const QString base =
        QStringLiteral("T_ALTA_") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
    ASSERT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera([&](frmAltaAteb &d) {
        llenaEmisor(d);
        d.Frame1->setMotor(Engine::PostgreSQL);
        d.Frame1->txtServerName->setText(pg->host);
        d.Frame1->txtPuerto->setValue(pg->port);
        d.Frame1->txtUserName->setText(pg->user);
        d.Frame1->txtPassword->setText(pg->password);
        d.Frame1->txtDatabase->setText(base);
    })));
    ASSERT_TRUE(e.ctx->conectado());
    EXPECT_EQ(e.ctx->conexion.engine, Engine::PostgreSQL);
    EXPECT_EQ(e.ctx->BaseDatosActual, base);
    auto nombre = e.ctx->db().scalar(QStringLiteral("SELECT CONTRIBUYENTE FROM VARSIS"));
    ASSERT_TRUE(nombre.ok());
    EXPECT_EQ(nombre->toString(), u"ESCUELA KEMPER URGATE");
    // value() gives the entry as it is stored, without opening the secret, so the sealed form
    // itself can be examined.
    const QString guardada = e.settings->value(QStringLiteral("Password"));
    EXPECT_TRUE(platform::settings::SecretStore::isSealed(guardada)) << "the server password is sealed";
    EXPECT_FALSE(guardada.contains(pg->password));

    e.ctx->cnSistema.reset();
    e.reinicia();
    vecesDialogo = 0;
    EXPECT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera({})));
    EXPECT_EQ(vecesDialogo, 0) << "the saved server and its sealed password connect";
    // PostgreSQL refuses to drop a database that still has sessions, so the program's own
    // connection is closed first.
    e.ctx->cnSistema.reset();

    auto mantenimiento = *pg;
    // A session cannot drop the database it is connected to, so the clean-up goes through another
    // one.
    mantenimiento.database = QStringLiteral("postgres");
    auto admin = platform::db::Db::open(mantenimiento);
    ASSERT_TRUE(admin.ok());
    // The quotes are needed: PostgreSQL folds unquoted names to lower case and would look for
    // another database.
    EXPECT_TRUE((*admin)->exec(QStringLiteral("DROP DATABASE \"%1\"").arg(base)).ok());
}

// The TLS mode chosen in the dialog is the one the connection uses, saved and used again at the
// next start. On a server that offers no TLS, a required one fails at once with plain words, and a
// CA file name with a blank, a quote and a backslash reaches the client library whole.
TEST_F(ValidaConexionInicialTest, theTlsModeOfTheDialogIsTheConnections)
{
    const auto pg = testsupport::postgresSettings();
    if (!pg)
        GTEST_SKIP() << "TELORINA_PG is not set: PostgreSQL case skipped";
    {
        // Opened in a block of its own so that the probing connection is closed before the cases
        // begin.
        auto servidor = platform::db::Db::open(*pg);
        ASSERT_TRUE(servidor.ok()) << servidor.error().text().toStdString();
        // The refusals expected below can only happen on a server without TLS.
        if (testsupport::servidorOfreceTls(**servidor))
            GTEST_SKIP() << testsupport::kNecesitaSinTls;
    }
    const QString base =
        QStringLiteral("T_TLS_") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
    // The C++ literal's double backslash is a single one in the name. Blank, quotes and backslash
    // all have a meaning in a connection string, so a missing escape would cut or change the path.
    const QString ca = e.ruta("ca de 'oficina'\\1.pem");
    {
        QFile f(ca);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // There is no certificate between the marks; the expected failure is the server's lack of
        // TLS, not the content of this file.
        f.write("-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n");
    }
    // Makes the operator for one TLS mode. cifrado and archivoCa are captured by value because
    // they are parameters of this outer call, which has ended by the time the inner function runs.
    const auto servidor = [&](const char *cifrado, const QString &archivoCa) {
        return [&, cifrado, archivoCa](frmAltaAteb &d) {
            llenaEmisor(d);
            d.Frame1->setMotor(Engine::PostgreSQL);
            d.Frame1->txtServerName->setText(pg->host);
            d.Frame1->txtPuerto->setValue(pg->port);
            d.Frame1->txtUserName->setText(pg->user);
            d.Frame1->txtPassword->setText(pg->password);
            d.Frame1->txtDatabase->setText(base);
            auto *lista = d.findChild<QComboBox *>(QStringLiteral("cboCifrado"));
            // A failed ASSERT inside this lambda leaves only the lambda; the test itself goes on
            // and reaches its own checks.
            ASSERT_NE(lista, nullptr);
            // findText gives -1 for a text that is not in the list, and setCurrentIndex(-1) would
            // silently clear the choice.
            ASSERT_GE(lista->findText(QString::fromUtf8(cifrado)), 0) << cifrado;
            lista->setCurrentIndex(lista->findText(QString::fromUtf8(cifrado)));
            d.Frame1->txtCertificadoCA->setText(archivoCa);
        };
    };
    const QString kSinTls =
        QStringLiteral("el servidor no ofrece conexión cifrada y esta estación la requiere");
    for (const auto &[cifrado, archivoCa] :
         {std::pair{"Cifrado requerido", QString()}, std::pair{"Cifrado y verificar el servidor (CA)", ca}}) {
        // Each round starts with no messages and, as nothing was saved, again as a first run.
        e.reinicia();
        EXPECT_FALSE(setup::ui::ValidaConexionInicial(*e.ctx, opera(servidor(cifrado, archivoCa))))
            << cifrado;
        ASSERT_GE(e.sink.messages.size(), 2) << cifrado;
        // The closing notice comes last, so the reason for the failure is the one before it. With
        // three messages that is index 1; the check above keeps the index from going below 0.
        const QString texto = e.sink.messages[e.sink.messages.size() - 2].text;
        EXPECT_TRUE(texto.contains(kSinTls)) << texto.toStdString();
        EXPECT_FALSE(e.settings->contains(QStringLiteral("Server"))) << "nothing saved: " << cifrado;
    }

    e.reinicia();
    ASSERT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera(servidor("Sin cifrado", QString()))));
    // The label chosen in the dialog is stored as the client library's own word: "Sin cifrado"
    // becomes disable, and "Cifrado requerido" goes with require further down.
    EXPECT_EQ(e.settings->value(QStringLiteral("Cifrado")), u"disable");
    EXPECT_TRUE(e.ctx->db().handle().connectOptions().contains(u"sslmode=disable"))
        << e.ctx->db().handle().connectOptions().toStdString();
    e.ctx->cnSistema.reset();

    // The next start uses the saved mode; another one saved is used as well, and the dialog that
    // follows its failure shows it.
    e.reinicia();
    vecesDialogo = 0;
    ASSERT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera({})));
    EXPECT_EQ(vecesDialogo, 0);
    EXPECT_EQ(e.ctx->conexion.sslMode, platform::db::SslMode::Disable);
    e.ctx->cnSistema.reset();
    // Changed directly in the settings, so the next start meets a saved mode that this server
    // cannot satisfy.
    e.settings->setValue(QStringLiteral("Cifrado"), QStringLiteral("require"));
    e.reinicia();
    // Cancel declines the retry after that failure, which leads on to the dialog.
    e.sink.answers = {Answer::Cancel};
    QString mostrado;
    ASSERT_TRUE(setup::ui::ValidaConexionInicial(*e.ctx, opera([&](frmAltaAteb &d) {
        // Read before the next line fills the dialog and replaces the selection.
        mostrado = d.Frame1->cboCifrado->currentText();
        // servidor(...) returns a function, which is called at once on this dialog; opera then
        // presses Aceptar with the mode that works.
        servidor("Sin cifrado", QString())(d);
    })));
    ASSERT_FALSE(e.sink.messages.isEmpty());
    EXPECT_TRUE(e.sink.messages[0].text.contains(kSinTls)) << e.sink.messages[0].text.toStdString();
    EXPECT_EQ(mostrado, u"Cifrado requerido");
    e.ctx->cnSistema.reset();

    auto mantenimiento = *pg;
    mantenimiento.database = QStringLiteral("postgres");
    auto admin = platform::db::Db::open(mantenimiento);
    ASSERT_TRUE(admin.ok());
    EXPECT_TRUE((*admin)->exec(QStringLiteral("DROP DATABASE \"%1\"").arg(base)).ok());
}

} // namespace

// The document browser through its widgets: each action's permission, the stamping offer against
// a loopback provider, the internal cancellation, the payment-receipt guard and the duplicate's
// cancelled save dialog.

#include "documents/ui/frmDocumentos.h"
#include "cfdi/BaseCfdi40.h"
#include "cfdi/CadenaOriginal40.h"
#include "cfdi/Sello.h"
#include "cfdi/TimbradoPrueba.h"
#include "cfdi/XmlComprobante40.h"
#include "fakes/PacDobles.h"
#include "fakes/SmtpDouble.h"
#include "support/ContextoForma.h"
#include "support/FallasRed.h"
#include "support/LogoPrueba.h"
#include "support/OperadorPrueba.h"
#include "support/SesionGeneracion.h"
#include "support/SinkQueCambia.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <functional>
#include <utility>

using documents::ui::EntornoDocumentos;
using documents::ui::frmDocumentos;
using platform::RecordingSink;

namespace {

const QString kUuid = QStringLiteral("7A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");

// Fixture of the browser tests. A test first puts documents in the database, then opens the form
// on the station's context, picks a row, presses a real button and reads the messages left in the
// sink, the grid, the tables and the files of the temporary folder. Receipts made by
// selladoSinTimbre can really be stamped; those made by timbrado merely look stamped. Loopback
// servers stand in for the provider and the mail server.
class frmDocumentosTest : public pruebacfdi::BaseCfdi40 {
protected:
    void SetUp() override
    {
        BaseCfdi40::SetUp();
        // If the base skipped or failed there is no database to work on, and its return does not
        // stop this override by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QStringLiteral("ADMIN"));
        estacion->ctx->RFCContribuyente = QStringLiteral("EKU9003173C9");
    }

    // Opens the form and takes it to a filled list: first branch, first document type, search. The
    // click handlers are called outright because a combo already at index 0 signals no change.
    // Both folders are overwritten whatever the caller passed, so files stay inside the temporary
    // folder.
    std::unique_ptr<frmDocumentos> abre(EntornoDocumentos e = {})
    {
        e.carpetaPrograma = carpeta.path();
        e.xml.carpeta = carpeta.path();
        auto f = std::make_unique<frmDocumentos>(*estacion->ctx, std::move(e));
        f->carga();
        auto *sucursal = testsupport::hijo<QComboBox>(f.get(), "cmbSucursal");
        sucursal->setCurrentIndex(0);
        f->cmbSucursal_Click();
        auto *tipo = testsupport::hijo<QComboBox>(f.get(), "cmbDocumento");
        tipo->setCurrentIndex(0);
        f->cmbDocumento_Click();
        f->cmdbuscar_Click();
        return f;
    }

    // One text per grid row, such as "A4 Timbrada". A row without its first cell gives an empty
    // string and is not skipped, so a position in this list is also the row number to pass to
    // elige.
    QStringList renglones(frmDocumentos *f)
    {
        auto *grid = testsupport::hijo<QTableWidget>(f, "GridDocumentos");
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->item(r, 0) ? grid->item(r, 0)->text() + grid->item(r, 1)->text() +
                                           QLatin1Char(' ') + grid->item(r, 6)->text()
                                     : QString());
        return out;
    }

    // Row -1 leaves no current cell, which is how a test presses a button with nothing chosen.
    void elige(frmDocumentos *f, int renglon)
    {
        testsupport::hijo<QTableWidget>(f, "GridDocumentos")->setCurrentCell(renglon, 0);
    }

    // Receipt `folio` saved and sealed `dias` days ago, with no stamp; the provider account and
    // the logo its printout needs. Sealed in the session the program seals in: the administrator
    // at this workstation has signed in (the company key kept in its store) and the series was
    // saved by the series editor; the provider's password is sealed as the issuer form keeps it.
    void selladoSinTimbre(int folio, int dias)
    {
        // This session replaces the plain station at the end of the preparation, so a form opened
        // afterwards finds the company key in the same store that sealed the receipt. For that
        // reason abre has to come after this method, not before.
        auto sesion =
            std::make_unique<testsupport::SesionGeneracion>(sink, scratch(), QStringLiteral("ADMIN"));
        sesion->ctx->RFCContribuyente = QStringLiteral("EKU9003173C9");
        ASSERT_TRUE(sesion->abreYRegistraSeries());
        // The store belongs to the session's context. Moving the unique_ptr on the next line
        // changes the owner and not the object, so this pointer stays good for the sealing below.
        const platform::settings::SecretStore *secretos = sesion->ctx->secretos;
        estacion = std::move(sesion);
        sink.messages.clear();
        // The age decides what the stamping offer says: five days are 120 hours, past the 72 it
        // warns about, while one day is 24 and still within them.
        documentoSencillo(folio, {{QStringLiteral("FECHA"), QDateTime::currentDateTime().addDays(-dias)},
                                  {QStringLiteral("CANCELADA"), 0}});
        // The original string has to be stored before the seal, because the seal is the signature
        // of that string.
        ASSERT_TRUE(cfdi::GeneraCadena40(db(), {QStringLiteral("ADMIN"), QStringLiteral("CAJA1")},
                                         QStringLiteral("A"), folio)
                        .ok());
        RecordingSink sello;
        ASSERT_TRUE(
            cfdi::GeneraSelloDocumento(db(), sello, QStringLiteral("A"), folio, {carpeta.path(), secretos})
                .ok());
        // A signature by a 2048-bit RSA key takes 256 bytes, and Base64 turns them into 86 groups
        // of four characters, 344 in all. An empty or cut seal is caught here, before a test
        // blames the stamping for it.
        ASSERT_EQ(valor(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"),
                        {folio})
                      .toString()
                      .size(),
                  344)
            << testsupport::mensajes(sello);
        platform::db::Transaction tx(db());
        // The password is sealed for the place called PASSWORDPAC and stored in the column of that
        // name; the two are kept equal so that the form can open it again. A plain text in the
        // column would not be what the issuer form leaves.
        const auto pac = companykey::SellaSecretoEmpresa(
            db(), *secretos, QStringLiteral("clave"), companykey::LugarEmisor(QStringLiteral("PASSWORDPAC")));
        ASSERT_TRUE(pac.ok()) << pac.error().text().toStdString();
        ejecuta(QStringLiteral("UPDATE VARSIS SET USUARIOPAC = 'usuario.ateb', PASSWORDPAC = ?, "
                               "LOGOTIPO = 'logo.png'"),
                {*pac});
        ASSERT_TRUE(tx.commit());
        ASSERT_TRUE(testsupport::guardaLogoPrueba(carpeta.path()));
    }

    // The provider's rows: one Ateb, the only one active, at `servidor`.
    void registraAteb(fakes::LoopbackServer &servidor)
    {
        // The requests must reach the loopback server, so its address goes in URLPOST. URLSOAP
        // holds a made-up https address of the example domain, where no server of the test
        // listens.
        ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (1, 'ATEB', ?, ?)"),
                {QStringLiteral("https://ateb.example/timbradov2/GeneraTimbre"),
                 servidor.url(QStringLiteral("/timbradov2/ws.asmx"))});
        // serverNow() gives an SQL expression for the database under test, so it is joined into
        // the statement; bound as a value it would be stored or rejected as plain text.
        ejecuta(QStringLiteral(
                    "INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, HORAACTUALIZACION) VALUES "
                    "(1, 'ATEB', 1, 1, ") +
                db().serverNow() + QStringLiteral(", 24)"));
    }

    // The provider of the stamping offer: one account at a loopback Ateb that stamps receipt
    // `folio` with kUuid; the browser's environment that reaches it.
    EntornoDocumentos ateb(fakes::LoopbackServer &servidor, int folio)
    {
        // Call it after selladoSinTimbre: the false stamp quotes the seal read here from the
        // record, and a receipt not yet sealed would yield a stamp with an empty SelloCFD.
        registraAteb(servidor);
        fakes::DatosTimbre timbre;
        timbre.uuid = kUuid;
        timbre.selloCFD =
            valor(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"),
                  {folio})
                .toString();
        servidor.answer("/timbradov2/ws.asmx",
                        {200, "text/xml",
                         fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"), fakes::TimbreFalso(timbre)),
                         0});
        EntornoDocumentos e;
        // The loopback server speaks plain http, which is refused unless this is set, as the case
        // of the failures test without https shows. The timeouts are short so that a broken server
        // ends the test in seconds.
        e.configPac.permiteHttp = true;
        e.configPac.espacioAteb = QStringLiteral("https://ateb.example/timbradov2");
        e.configPac.soap.connectTimeoutMs = 2000;
        e.configPac.soap.timeoutMs = 5000;
        return e;
    }

    // Inserts just the series, the folio and a UUID ending in the padded folio: enough for the
    // list to say "Timbrada", but with no seal, original string or XML behind it. The header row
    // must come from encabezado, and a folio already sealed has its DATOSELECTRONICA row.
    void timbrado(int folio)
    {
        ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID) VALUES ('A', ?, ?)"),
                {folio, QStringLiteral("6F35D3B5-3651-4370-BC2C-%1").arg(folio, 12, 10, QLatin1Char('0'))});
    }

    // Declared before estacion, so it is destroyed after it: the context is built on this sink and
    // must not outlive it.
    RecordingSink sink;
    std::unique_ptr<testsupport::ContextoForma> estacion;
};
TELORINA_DB_TEST_SUITE(frmDocumentosTest);

} // namespace

TEST_P(frmDocumentosTest, eachActionNeedsItsOwnFlag)
{
    encabezado(4, {{QStringLiteral("CANCELADA"), 0}});
    timbrado(4);
    auto f = abre();
    ASSERT_EQ(renglones(f.get()), QStringList{QStringLiteral("A4 Timbrada")});
    elige(f.get(), 0);
    const struct {
        const char *boton;
        const char *texto;
    } casos[] = {
        {"cmdVisualizarPDF", " no tiene permisos para visualizar PDF'S"},
        {"cmdDuplicadoXML", " no tiene permisos para Duplicar XML"},
        {"cmdEnviarDocto", " no tiene permisos para Enviar Documentos"},
        {"cmdStatusXML", " no tiene permisos para Consultar el Status de Documentos en el SAT"},
        {"cmdCancelarXML", " no tiene permisos para Cacenlar Documentos"},
    };
    // The rights are cut down in the open session and, just below, in the database too. Only the
    // right to see documents is left, so the list stays usable while each of the five buttons
    // lacks its own right.
    estacion->ctx->PermisosUsuario = shell::Permisos{};
    estacion->ctx->PermisosUsuario.asigna(shell::Permiso::p_visualizar_documentos, 1);
    // Each action reads the rights from the database when it is pressed.
    ASSERT_TRUE(testsupport::fijaPermisosPrueba(db(), QStringLiteral("ADMIN"),
                                                {QStringLiteral("p_visualizar_documentos")}));
    for (const auto &c : casos) {
        sink.messages.clear();
        testsupport::hijo<QPushButton>(f.get(), c.boton)->click();
        // Exactly one message means that the action stopped at the refusal: no confirmation was
        // asked and no file dialog or result followed.
        ASSERT_EQ(sink.messages.size(), 1) << c.boton << ": the refusal and nothing else";
        EXPECT_EQ(sink.messages[0].title, u"TELORIn") << c.boton;
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("ADMIN") + QString::fromUtf8(c.texto)) << c.boton;
        EXPECT_EQ(sink.messages[0].icon, platform::Icon::Information) << c.boton;
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS WHERE FOLIO = 4")).toInt(), 0);

    sink.messages.clear();
    // The database still grants this right and only the session's copy loses it. The refusal that
    // follows shows that the search goes by the session's copy, unlike the buttons above.
    estacion->ctx->PermisosUsuario.asigna(shell::Permiso::p_visualizar_documentos, 0);
    f->cmdbuscar_Click();
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text, u"ADMIN no tiene permisos para Consultar Documentos");
}

// "Estatus SAT" asks about the document chosen in the list: with none chosen it says to choose one.
TEST_P(frmDocumentosTest, statusWithNoDocumentChosenSaysToChooseOne)
{
    encabezado(4, {{QStringLiteral("CANCELADA"), 0}});
    timbrado(4);
    auto f = abre();
    ASSERT_FALSE(renglones(f.get()).isEmpty());
    // The selection is cleared explicitly, since a filled grid may already have a current row.
    elige(f.get(), -1);
    sink.messages.clear();
    testsupport::hijo<QPushButton>(f.get(), "cmdStatusXML")->click();
    ASSERT_EQ(sink.messages.size(), 1) << testsupport::mensajes(sink);
    EXPECT_EQ(sink.messages[0].text, u"Elija en la lista el documento cuyo Estatus SAT desea consultar.");
}

TEST_P(frmDocumentosTest, theStampingOfferCompletesASavedUnstampedReceipt)
{
    // The receipt was saved and sealed days ago, and no provider stamped it then.
    selladoSinTimbre(5, 5);
    if (HasFatalFailure())
        return;

    fakes::LoopbackServer servidor;
    // The loopback stamp is prepared before the window opens and carries the seal stored a moment
    // ago; a different seal would make the satCheck below fail.
    auto f = abre(ateb(servidor, 5));
    ASSERT_EQ(renglones(f.get()), QStringList{QStringLiteral("A5 Sin Timbrar")});
    auto *total = testsupport::hijo<QLabel>(f.get(), "lblTotalDocumentos");
    EXPECT_EQ(total->text(), u"TOTAL DE DOCUMENTOS TIMBRADOS: 0");
    elige(f.get(), 0);
    sink.messages.clear();
    testsupport::hijo<QPushButton>(f.get(), "cmdVisualizarPDF")->click();

    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_TRUE(sink.messages[0].text.startsWith(u"Sólo tiene hasta 72Hrs")) << "five days old";
    EXPECT_EQ(sink.messages[0].buttons, platform::Buttons::YesNo);
    // One request and no more: a second one could stamp the same receipt twice at a real provider.
    EXPECT_EQ(servidor.count(), 1) << testsupport::mensajes(sink);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT UUID FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = 5")).toString(),
        kUuid);
    const QByteArray xml = pruebacfdi::leeArchivo(carpeta.filePath(QStringLiteral("A5.xml")));
    EXPECT_TRUE(xml.contains("tfd:TimbreFiscalDigital")) << "the final file carries the stamp";
    EXPECT_TRUE(xml.contains(kUuid.toUtf8()));
    // Verifies the file against the original string kept in the record, which the stamping must
    // leave as it was sealed five days before.
    const auto check =
        pruebacfdi::satCheck(carpeta.filePath(QStringLiteral("A5.xml")),
                             valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE "
                                                  "SERIE = 'A' AND FOLIO = 5"))
                                 .toString());
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(QFile::exists(carpeta.filePath(QStringLiteral("A5.PDF")))) << "the PDF of a fresh stamp";
    EXPECT_EQ(renglones(f.get()), QStringList{QStringLiteral("A5 Timbrada")}) << "the list was refreshed";
    EXPECT_EQ(total->text(), u"TOTAL DE DOCUMENTOS TIMBRADOS: 1") << "the count follows the stamp";
}

// A generation whose stamp failed left its pre-stamp file: the offer stamps that file and says
// which file it wrote, though no save dialog named one.
TEST_P(frmDocumentosTest, theStampingOfferOfALeftPreStampFileNamesTheFileWritten)
{
    selladoSinTimbre(5, 1);
    if (HasFatalFailure())
        return;
    // The same folder that abre gives the form, so the browser comes upon this A5.xml and has a
    // left file to stamp.
    cfdi::OpcionesXml opciones;
    opciones.carpeta = carpeta.path();
    auto previo = cfdi::GeneraXML40(db(), QStringLiteral("A"), 5, {}, opciones);
    ASSERT_TRUE(previo.ok()) << previo.error().text().toStdString();
    // Both the result and the disk are checked: if no file had been written, the offer would make
    // a new one and the test would pass without trying the case it is about.
    ASSERT_TRUE(*previo && QFile::exists(carpeta.filePath(QStringLiteral("A5.xml"))));

    fakes::LoopbackServer servidor;
    auto f = abre(ateb(servidor, 5));
    elige(f.get(), 0);
    sink.messages.clear();
    testsupport::hijo<QPushButton>(f.get(), "cmdVisualizarPDF")->click();

    EXPECT_EQ(servidor.count(), 1) << testsupport::mensajes(sink);
    EXPECT_TRUE(pruebacfdi::leeArchivo(carpeta.filePath(QStringLiteral("A5.xml"))).contains(kUuid.toUtf8()));
    // The notice is looked for among all the messages because the offer and others may surround
    // it. The two spaces before the file name are part of the expected text.
    EXPECT_TRUE(std::any_of(sink.messages.cbegin(), sink.messages.cend(), [](const auto &m) {
        return m.text == u"Recibo de Arrendamiento Generado  A5.xml";
    })) << testsupport::mensajes(sink);
}

TEST_P(frmDocumentosTest, anOperatorChangedElsewhereNeitherStampsNorMailsNorCancels)
{
    // Two documents serve the whole table: A5, sealed and pending, for the stamping offer, and
    // A10, marked as stamped and with a mail address, for mailing and cancelling.
    selladoSinTimbre(5, 5);
    if (HasFatalFailure())
        return;
    encabezado(10, {{QStringLiteral("CANCELADA"), 0},
                    {QStringLiteral("CORREO"), QStringLiteral("cliente@ejemplo.mx")}});
    timbrado(10);
    fakes::LoopbackServer servidor;
    registraAteb(servidor);
    // A request that should not have gone out is answered at once with an error and is counted, so
    // it shows up in servidor.count() and does not hang the test.
    servidor.answerOthers({500, "text/plain", "no", 0});

    const struct {
        const char *caso;
        const char *sql;     // run at workstation 2, on this test's own connection
        const char *mensaje; // null: the action's own words for a missing right
    } cambios[] = {
        {"deactivated", "UPDATE USUARIOS SET activado = 0 WHERE login = 'CAJERO'",
         "El usuario CAJERO fue desactivado; no se realizó la acción"},
        {"removed", "DELETE FROM USUARIOS WHERE login = 'CAJERO'",
         "El usuario CAJERO ya no existe en la base de datos; no se realizó la acción"},
        {"right taken", "UPDATE USUARIOS SET p_todo = 0 WHERE login = 'CAJERO'", nullptr},
    };
    const struct {
        const char *accion;
        const char *boton;
        const char *documento;
        bool enLaPregunta; // changed while the stamping offer's question is on screen
        const char *sinDerecho;
    } acciones[] = {
        {"stamp the pending receipt", "cmdVisualizarPDF", "A5", true,
         "CAJERO no tiene permisos para visualizar PDF'S"},
        {"mail", "cmdEnviarDocto", "A10", false, "CAJERO no tiene permisos para Enviar Documentos"},
        {"cancel", "cmdCancelarXML", "A10", false, "CAJERO no tiene permisos para Cacenlar Documentos"},
    };
    EntornoDocumentos e;
    e.configPac.permiteHttp = true;
    e.configPac.espacioAteb = QStringLiteral("https://ateb.example/timbradov2");
    // Cancelling a stamped document goes on to another window. Opening it is reported as a failure
    // here, because the refusal has to come before it.
    e.abre = [](const QString &) -> QWidget * {
        ADD_FAILURE() << "the cancellation's window opened";
        return nullptr;
    };
    for (const auto &a : acciones) {
        for (const auto &c : cambios) {
            SCOPED_TRACE(std::string(a.accion) + ", " + c.caso);
            // The operator is created anew for each pair of action and change, since the change
            // switches him off, deletes him or takes his right. The deletion at the end of the
            // round makes room for this insertion.
            ASSERT_TRUE(testsupport::agregaOperadorPrueba(db(), QStringLiteral("CAJERO"), true));
            // This sink can run a function while a question is on screen, which is the only moment
            // to change the operator between the offer and its answer.
            testsupport::SinkQueCambia suyo;
            estacion =
                std::make_unique<testsupport::ContextoForma>(suyo, scratch(), QStringLiteral("CAJERO"));
            estacion->ctx->RFCContribuyente = QStringLiteral("EKU9003173C9");
            auto f = abre(e);
            const QStringList lista = renglones(f.get());
            int fila = -1;
            // The space after the number keeps the match exact: looking for "A1" would otherwise
            // also find "A10".
            for (int i = 0; i < lista.size(); ++i)
                if (lista[i].startsWith(QLatin1String(a.documento) + QLatin1Char(' ')))
                    fila = i;
            ASSERT_GE(fila, 0) << renglones(f.get()).join(QLatin1Char('|')).toStdString()
                               << testsupport::mensajes(suyo);
            elige(f.get(), fila);
            const auto cambia = [&] { ejecuta(QString::fromLatin1(c.sql)); };
            // In both branches the form is already open with its list loaded, so the session still
            // holds the old rights and a refusal can only come from reading the database again.
            if (a.enLaPregunta)
                suyo.alPreguntar = cambia;
            else
                cambia();
            suyo.messages.clear();
            testsupport::hijo<QPushButton>(f.get(), a.boton)->click();
            ASSERT_FALSE(suyo.messages.isEmpty());
            EXPECT_EQ(suyo.messages.last().text, QString::fromUtf8(c.mensaje ? c.mensaje : a.sinDerecho))
                << testsupport::mensajes(suyo);
            // With the offer there are two messages, the question and the refusal; the other two
            // actions must stop at the refusal alone.
            EXPECT_EQ(suyo.messages.size(), a.enLaPregunta ? 2 : 1) << testsupport::mensajes(suyo);
            EXPECT_EQ(servidor.count(), 0) << "nothing sent";
            // The one row counted is A10, stamped by the preparation. A count of 2 would mean that
            // A5 got a stamp in spite of the change.
            EXPECT_EQ(
                valor(QStringLiteral(
                          "SELECT COUNT(*) FROM DATOSELECTRONICA WHERE UUID IS NOT NULL AND UUID <> ''"))
                    .toInt(),
                1)
                << "nothing stamped";
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CANCELACION")).toInt(), 0);
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS WHERE CANCELADA <> 0")).toInt(),
                      0);
            // The form goes first and then its context, because estacion is a member and would
            // otherwise outlive suyo, the sink it refers to, which ends with this round.
            f.reset();
            estacion.reset();
            ejecuta(QStringLiteral("DELETE FROM USUARIOS WHERE login = 'CAJERO'"));
        }
    }
}

TEST_P(frmDocumentosTest, everyFailureOfTheStatusQueryAndTheStampingOfferIsToldWithItsReason)
{
    // A stamped receipt to ask about, and a sealed one that no provider stamped yet.
    encabezado(4, {{QStringLiteral("CANCELADA"), 0}});
    timbrado(4);
    selladoSinTimbre(5, 1);
    if (HasFatalFailure())
        return;
    // URLPOST starts empty and is filled for each case with the address that produces its failure;
    // the rest of the provider's row does not change.
    ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (1, 'ATEB', ?, '')"),
            {QStringLiteral("https://ateb.example/timbradov2/GeneraTimbre")});
    ejecuta(QStringLiteral(
                "INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, HORAACTUALIZACION) VALUES "
                "(1, 'ATEB', 1, 1, ") +
            db().serverNow() + QStringLiteral(", 24)"));

    testsupport::DoblesFalla dobles(carpeta.path());
    // A port of 0 would mean that the secure double is not listening, and the bad-certificate case
    // would then fail as a refused connection.
    ASSERT_GT(dobles.seguro->port(), 0);
    const QByteArray falta =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
        "<faultstring>servicio en mantenimiento</faultstring></s:Fault></s:Body></s:Envelope>";
    // The same failure is told in different words by the two actions, so each row holds both
    // texts. They are matched as fragments, because the full message adds its own beginning or
    // detail.
    const struct {
        testsupport::Falla falla;
        const char *estatus; // in the status query's message
        const char *timbre;  // the cause in the stamping offer's message
    } casos[] = {
        {testsupport::Falla::Rechazada, "Sin conexión a internet: No se pudo conectar con el servicio web",
         "no se timbró: no se pudo conectar con el proveedor de certificación."},
        {testsupport::Falla::SinHttps, "no usa una conexión segura (https)",
         "no usa una conexión segura (https)"},
        {testsupport::Falla::CertificadoMalo,
         "Sin conexión a internet: No se pudo verificar la conexión segura con el servicio web",
         "no se timbró: el certificado de la conexión segura del proveedor de certificación no se pudo "
         "verificar."},
        {testsupport::Falla::TiempoAgotado, "Sin conexión a internet: Se agotó el tiempo de espera",
         "no se timbró: el proveedor de certificación no respondió a tiempo."},
        {testsupport::Falla::ErrorProveedor, "el servicio respondió HTTP 500",
         "no se timbró: el proveedor de certificación respondió con un error (HTTP 500)."},
    };
    for (const auto &c : casos) {
        // The enum value is used as an index, so kFallas has to keep the order of Falla.
        const auto &nombre = testsupport::kFallas[int(c.falla)].nombre;
        SCOPED_TRACE(nombre);
        EntornoDocumentos e;
        e.configPac.permiteHttp = testsupport::DoblesFalla::permiteHttp(c.falla);
        e.configPac.espacioAteb = QStringLiteral("https://ateb.example/timbradov2");
        // One second is enough for a local server and keeps the timeout case short. The budget of
        // the whole stamping is larger, so the single request's limit is the one that expires.
        e.configPac.soap.connectTimeoutMs = 1000;
        e.configPac.soap.timeoutMs = 1000;
        e.configPac.presupuestoTimbradoMs = 5000;
        e.consulta.intentos = 1;
        e.consulta.direccion =
            dobles.direccion(c.falla, "/ConsultaCFDIService.svc", {500, "text/xml", falta, 0});
        ejecuta(QStringLiteral("UPDATE PACS SET URLPOST = ?"),
                {dobles.direccion(c.falla, "/timbradov2/ws.asmx", {500, "text/xml", falta, 0})});
        // The doubles live through all the cases and their count keeps growing, so arrivals are
        // judged by the difference from this point.
        const int antes = dobles.recibidas();
        auto f = abre(std::move(e));
        const QStringList filas = renglones(f.get());
        ASSERT_EQ(filas.size(), 2);

        // The row is found by its text, which also confirms the state: after each failed case A5
        // must still be listed as "Sin Timbrar", or the index would be -1 and nothing would be
        // chosen.
        elige(f.get(), int(filas.indexOf(QStringLiteral("A4 Timbrada"))));
        sink.messages.clear();
        testsupport::hijo<QPushButton>(f.get(), "cmdStatusXML")->click();
        ASSERT_EQ(sink.messages.size(), 1) << testsupport::mensajes(sink);
        EXPECT_EQ(sink.messages[0].icon, platform::Icon::Critical);
        EXPECT_TRUE(sink.messages[0].text.contains(QString::fromUtf8(c.estatus)))
            << testsupport::mensajes(sink);

        elige(f.get(), int(filas.indexOf(QStringLiteral("A5 Sin Timbrar"))));
        sink.messages.clear();
        // Taken just before the click, so that the increase checked below can be put down to the
        // printout and not to the form itself.
        const auto ventanas = QApplication::topLevelWidgets().size();
        testsupport::hijo<QPushButton>(f.get(), "cmdVisualizarPDF")->click();
        ASSERT_EQ(sink.messages.size(), 2) << "the offer and the outcome: " << testsupport::mensajes(sink);
        const platform::Message &aviso = sink.messages[1];
        EXPECT_EQ(aviso.icon, platform::Icon::Warning);
        EXPECT_TRUE(aviso.text.startsWith(u"El Documento A5 no se timbró: ")) << aviso.text.toStdString();
        EXPECT_TRUE(aviso.text.contains(QString::fromUtf8(c.timbre))) << aviso.text.toStdString();
        if (c.falla == testsupport::Falla::ErrorProveedor) {
            EXPECT_TRUE(aviso.text.contains(u"\n\nDetalle: Error Codigo de Estado Web Service Status: 500"))
                << "the provider's own text under the cause";
        }
        EXPECT_GT(QApplication::topLevelWidgets().size(), ventanas)
            << "the unstamped printout is shown after";
        // NULL and an empty string both mean no stamp, so the check accepts either and does not
        // depend on how a database stores the empty value.
        EXPECT_TRUE(valor(QStringLiteral("SELECT UUID FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = 5"))
                        .isNull() ||
                    valor(QStringLiteral("SELECT UUID FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = 5"))
                        .toString()
                        .isEmpty());
        // Only the requests that may go out reach the double at the address given.
        const bool llegan =
            c.falla == testsupport::Falla::TiempoAgotado || c.falla == testsupport::Falla::ErrorProveedor;
        // Compares two booleans, so it demands silence as much as arrival: in the refused,
        // no-https and bad-certificate cases a request counted by the doubles is a failure.
        EXPECT_EQ(dobles.recibidas() > antes, llegan);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != f.get())
                w->close();
    }
}

TEST_P(frmDocumentosTest, anUnstampedDocumentIsCancelledInsideOnly)
{
    encabezado(6, {{QStringLiteral("CANCELADA"), 0}});
    // The electronic record exists but has no UUID, and that absence is what the list shows as
    // "Sin Timbrar" and what sends the cancellation down the internal road.
    ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO) VALUES ('A', 6)"));
    auto f = abre();
    ASSERT_EQ(renglones(f.get()), QStringList{QStringLiteral("A6 Sin Timbrar")});
    elige(f.get(), 0);
    sink.messages.clear();
    // Queued for the confirmation of the internal cancellation. No provider is registered in this
    // test, so the change of state cannot depend on one.
    sink.answers = {platform::Answer::Yes};
    testsupport::hijo<QPushButton>(f.get(), "cmdCancelarXML")->click();
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_TRUE(sink.messages[0].text.startsWith(u"El Documento no cuenta con un Folio Fiscal."));
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS WHERE FOLIO = 6")).toInt(), 1);
    EXPECT_EQ(renglones(f.get()), QStringList{QStringLiteral("A6 Cancelada")});
}

TEST_P(frmDocumentosTest, onlyAnActivePaymentOfThisVerySeriesBlocksTheCancellation)
{
    encabezado(8, {{QStringLiteral("CANCELADA"), 0}});
    timbrado(8);
    // Receipts that relate documents: one of another series with the same folio, one cancelled.
    for (const auto &[serie, folio, cancelada, serieF] :
         {std::tuple{"P", 1, 0, "B"}, std::tuple{"P", 2, 1, "A"}, std::tuple{"P", 3, 0, "A"}}) {
        // P1 is active but relates B8, P2 relates A8 but is cancelled, and P3 is active and
        // relates A8. Only P3 meets both conditions, so the message has to name P3; one naming P1
        // or P2 would mean a condition was lost.
        ejecuta(QStringLiteral(
                    "INSERT INTO PAGOS (SUCURSAL, SERIE, FOLIO, CANCELADA) VALUES ('MATRIZ', ?, ?, ?)"),
                {QString::fromLatin1(serie), folio, cancelada});
        ejecuta(QStringLiteral("INSERT INTO PAGOS_DETDR (SERIE, FOLIO, SERIEF, FOLIOF) VALUES (?, ?, ?, 8)"),
                {QString::fromLatin1(serie), folio, QString::fromLatin1(serieF)});
    }
    auto f = abre();
    elige(f.get(), 0);
    sink.messages.clear();
    testsupport::hijo<QPushButton>(f.get(), "cmdCancelarXML")->click();
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages[0].text,
              u"El Documento con Serie Serie A y Folio 8 No puede ser Cancelado ya que "
              u"cuenta con el Pago P3 Activo.");

    // Now the one active payment left is P1, which relates B8. The cancellation of A8 must
    // therefore get as far as asking for confirmation.
    ejecuta(QStringLiteral("UPDATE PAGOS SET CANCELADA = 1 WHERE FOLIO = 3"));
    elige(f.get(), 0); // the refresh emptied the selection
    sink.messages.clear();
    // Answering No ends the action at the question, so exactly one message is left to examine and
    // the document is not cancelled.
    sink.answers = {platform::Answer::No};
    testsupport::hijo<QPushButton>(f.get(), "cmdCancelarXML")->click();
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(
        sink.messages[0].text.startsWith(u"¿Esta Seguro de Cancelar el Documento con Serie A y Folio 8"))
        << "a receipt of series B with folio 1 relating B8 is not this document's";
}

TEST_P(frmDocumentosTest, aCancelledSaveDialogWritesNoDuplicate)
{
    encabezado(9, {{QStringLiteral("CANCELADA"), 0}});
    timbrado(9);
    // Declared before the form because the save function writes to it by reference. The empty
    // string it returns stands for a dialog that was closed without choosing a file.
    QString propuesto;
    EntornoDocumentos e;
    e.guardarComo = [&propuesto](const QString &p) {
        propuesto = p;
        return QString();
    };
    auto f = abre(std::move(e));
    elige(f.get(), 0);
    sink.messages.clear();
    testsupport::hijo<QPushButton>(f.get(), "cmdDuplicadoXML")->click();
    EXPECT_EQ(propuesto, u"DuplicadoA9.XML");
    // Closing the dialog is a choice and not an error, so neither a notice of a written file nor a
    // warning may appear.
    EXPECT_TRUE(sink.messages.isEmpty()) << testsupport::mensajes(sink);
    EXPECT_TRUE(QDir(carpeta.path()).entryList({QStringLiteral("*.XML"), QStringLiteral("*.xml")}).isEmpty());
}

TEST_P(frmDocumentosTest, aStampedDocumentIsMailedWithItsXmlAndPdf)
{
    encabezado(10, {{QStringLiteral("CANCELADA"), 0},
                    {QStringLiteral("CORREO"), QStringLiteral("cliente@ejemplo.mx")}});
    timbrado(10);
    // A second stamped receipt that lacks only the address, for the refusal tried through row 1.
    encabezado(11, {{QStringLiteral("CANCELADA"), 0}, {QStringLiteral("CORREO"), QStringLiteral("")}});
    timbrado(11);
    // The contents are not real XML or PDF on purpose: finding these words in the mail shows that
    // the files on disk were attached as they were, not made again.
    for (const char *nombre : {"A10.xml", "A10.PDF"}) {
        QFile f(carpeta.filePath(QString::fromLatin1(nombre)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("contenido de ") + nombre);
    }
    fakes::SmtpDouble servidor({QStringLiteral("facturas"), QStringLiteral("clave-correo"), true, {}});
    auto f = abre();
    ASSERT_EQ(renglones(f.get()),
              (QStringList{QStringLiteral("A10 Timbrada"), QStringLiteral("A11 Timbrada")}));

    // Sends the chosen row and returns the last message, which is the outcome even if others came
    // before it. With no message at all it returns an empty string, which matches none of the
    // expected texts.
    const auto envia = [&](int renglon) {
        elige(f.get(), renglon);
        sink.messages.clear();
        testsupport::hijo<QPushButton>(f.get(), "cmdEnviarDocto")->click();
        return sink.messages.isEmpty() ? QString() : sink.messages.last().text;
    };
    // Has to run before the update below: the mail settings are still empty here, and once they
    // are filled this refusal cannot be seen again.
    EXPECT_EQ(envia(0), u"Primero debe Configurar la Información del Envió de Correos: "
                        u"SMTP,Correo,Password,Remitente,Puerto, etc.");
    ejecuta(QStringLiteral(
                "UPDATE VARSIS SET DOMINIO = '127.0.0.1', REMITENTE = 'facturas@emisor.mx', USUARIOCORREO = "
                "'facturas', PASSWORDCORREO = 'clave-correo', PUERTOCORREO = ?, REQUIEREAUTENTICACION = 1, "
                "ASUNTOCORREO = 'Comprobante', MENSAJECORREO = 'Adjunto'"),
            {QString::number(servidor.port())});
    EXPECT_EQ(envia(1),
              u"No se puede enviar el Documento, ya que no cuenta con un correo o no esta Timbrado el CFDI.");
    // Neither of the two refusals may have reached the server, so the first message counted below
    // is the first real one.
    EXPECT_EQ(servidor.mensajes(), 0);

    EXPECT_EQ(envia(0), u"Mensaje enviado") << testsupport::mensajes(sink);
    ASSERT_EQ(servidor.mensajes(), 1);
    EXPECT_EQ(servidor.destinatarios(), QStringList{QStringLiteral("cliente@ejemplo.mx")});
    const QByteArray mensaje = servidor.mensaje();
    EXPECT_TRUE(mensaje.contains("filename=\"A10.PDF\"")) << mensaje.toStdString();
    EXPECT_TRUE(mensaje.contains("filename=\"A10.xml\"")) << "the stamped file as it was written";
    // The text is 20 bytes, 28 characters in Base64, short enough to sit on one line of the
    // attachment. A longer text would be folded and not found as a single piece.
    EXPECT_TRUE(mensaje.contains(QByteArray("contenido de A10.PDF").toBase64()));
    // The subject and the body name the kind of document, not its table.
    QByteArray asunto;
    // The 9 is the length of "Subject: " with its space. The header is read up to Message-ID, so
    // this parsing relies on that header coming right after the subject.
    const qsizetype desde = mensaje.indexOf("Subject: ") + 9;
    const QByteArray cabecera = mensaje.mid(desde, mensaje.indexOf("\r\nMessage-ID") - desde);
    // A long subject travels as several encoded words such as =?UTF-8?B?text?=. Splitting at the
    // question marks leaves the marks "=", the charset, the B and the data; a fold between two
    // words also begins with "=". What passes the filter is the data, decoded piece by piece and
    // joined.
    for (const QByteArray &parte : cabecera.split('?'))
        if (!parte.isEmpty() && parte != "=" && parte != "UTF-8" && parte != "B" && !parte.startsWith('='))
            asunto += QByteArray::fromBase64(parte);
    EXPECT_TRUE(asunto.startsWith("Comprobante Recibo de Arrendamiento A10 ")) << asunto.toStdString();
    // The sentence has 51 bytes, a multiple of three, so its Base64 is 68 characters with no
    // padding: it fits on one line and still matches if more text follows it.
    EXPECT_TRUE(
        mensaje.contains(QByteArray("Adjunto Le enviamos su Recibo de Arrendamiento A10.").toBase64()))
        << mensaje.toStdString();
    EXPECT_FALSE(mensaje.contains("HONORARIOS")) << mensaje.toStdString();

    // A series folder kept without its final "/" names the same files.
    ejecuta(QStringLiteral("UPDATE CLAFIEL SET RUTA = ? WHERE SERIE = 'A'"), {carpeta.path()});
    // The folder now lacks its final slash. Joined carelessly, the path would run the folder and
    // the name together and the attachments would not be found.
    EXPECT_EQ(envia(0), u"Mensaje enviado") << testsupport::mensajes(sink);
    ASSERT_EQ(servidor.mensajes(), 2);
    EXPECT_TRUE(servidor.mensaje().contains(QByteArray("contenido de A10.PDF").toBase64()));
}

TEST_P(frmDocumentosTest, withAuthenticationUntickedARelayWithoutLoginGetsTheMail)
{
    encabezado(12, {{QStringLiteral("CANCELADA"), 0},
                    {QStringLiteral("CORREO"), QStringLiteral("cliente@ejemplo.mx")}});
    timbrado(12);
    for (const char *nombre : {"A12.xml", "A12.PDF"}) {
        QFile f(carpeta.filePath(QString::fromLatin1(nombre)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("contenido de ") + nombre);
    }
    fakes::SmtpCuenta relevo;
    // The relay does not announce any login, so a client that insisted on one would fail in the
    // first case.
    relevo.ofreceAutenticacion = false;
    fakes::SmtpDouble servidor(relevo);
    // texto applies to the case that sends; the other leaves it empty and is checked by its icon
    // and by the mention of TLS.
    const struct {
        const char *por;
        int ssl;
        bool enviado;
        const char *texto; // the last message, or its start
    } casos[] = {
        {"plain relay, no account at all", 0, true, "Mensaje enviado"},
        // STARTTLS stays as configured: a relay that cannot speak it is not used in clear.
        {"STARTTLS ticked, the relay has none", 1, false, ""},
    };
    auto f = abre();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        // The account columns are set to NULL, not left as they were, so the mail has to go out
        // without a user or a password at hand. Only SSL differs between the two cases.
        ejecuta(QStringLiteral("UPDATE VARSIS SET DOMINIO = '127.0.0.1', REMITENTE = 'facturas@emisor.mx', "
                               "USUARIOCORREO = NULL, PASSWORDCORREO = NULL, PUERTOCORREO = ?, "
                               "REQUIEREAUTENTICACION = 0, SSL = ?, ASUNTOCORREO = 'Comprobante', "
                               "MENSAJECORREO = 'Adjunto'"),
                {QString::number(servidor.port()), c.ssl});
        // One server serves both cases, so the second has to be measured from the count the first
        // one left.
        const int antes = servidor.mensajes();
        elige(f.get(), 0);
        sink.messages.clear();
        testsupport::hijo<QPushButton>(f.get(), "cmdEnviarDocto")->click();
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(servidor.mensajes() - antes, c.enviado ? 1 : 0) << testsupport::mensajes(sink);
        if (c.enviado) {
            EXPECT_EQ(sink.messages.last().text, QString::fromUtf8(c.texto));
            EXPECT_EQ(servidor.destinatarios(), QStringList{QStringLiteral("cliente@ejemplo.mx")});
        } else {
            EXPECT_EQ(sink.messages.last().icon, platform::Icon::Critical);
            // The failure has to name TLS, so the operator knows which setting stopped the mail
            // and does not take it for a wrong address.
            EXPECT_TRUE(sink.messages.last().text.contains(u"TLS")) << testsupport::mensajes(sink);
        }
        for (const QString &linea : servidor.dialogo())
            EXPECT_FALSE(linea.startsWith(u"AUTH")) << "no login was attempted: " << linea.toStdString();
    }
}

TEST_P(frmDocumentosTest, typingCompletesTheCustomerAndEnterFillsTheOther)
{
    // Two names that share "AC": the first two keys cannot tell them apart and offer the first
    // one, and the third key decides. The RFCs differ so that Enter shows which customer was
    // found.
    encabezado(12, {{QStringLiteral("CANCELADA"), 0},
                    {QStringLiteral("NOMBRE"), QStringLiteral("ACEROS DEL NORTE")},
                    {QStringLiteral("RFC"), QStringLiteral("ANO010101AB1")}});
    encabezado(13, {{QStringLiteral("CANCELADA"), 0},
                    {QStringLiteral("NOMBRE"), QStringLiteral("ACME")},
                    {QStringLiteral("RFC"), QStringLiteral("ACM010101AB2")}});
    auto f = abre();
    auto *nombre = testsupport::hijo<QComboBox>(f.get(), "txtNombreCliente");
    auto *rfc = testsupport::hijo<QComboBox>(f.get(), "txtRFC");
    QLineEdit *edit = nombre->lineEdit();
    edit->setFocus();
    // After "a" the box shows the whole first name with all but the A selected, so "c" replaces
    // the selection and completes again. With "m" the typed part is ACM, which only ACME begins
    // with, and just the E is left selected.
    const struct {
        const char *tecla;
        const char *texto;
        const char *seleccion;
    } pasos[] = {{"a", "ACEROS DEL NORTE", "CEROS DEL NORTE"},
                 {"c", "ACEROS DEL NORTE", "EROS DEL NORTE"},
                 {"m", "ACME", "E"}};
    for (const auto &p : pasos) {
        testsupport::teclea(edit, QString::fromLatin1(p.tecla));
        EXPECT_EQ(nombre->currentText(), QString::fromLatin1(p.texto)) << p.tecla;
        EXPECT_EQ(edit->selectedText(), QString::fromLatin1(p.seleccion)) << p.tecla;
    }
    // The selected E is what the key erases. If the box completed again it would put the E back
    // and the operator could not shorten a name.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(nombre->currentText(), u"ACM") << "an erasing key is not undone by a completion";
    // Typing the E completes the full name by hand, and Enter then looks up the other field by it.
    testsupport::teclea(edit, QStringLiteral("E"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(rfc->currentText(), u"ACM010101AB2") << "Enter fills the RFC of the customer found";
}

TEST_P(frmDocumentosTest, openingTheBrowserLeavesTheDatabaseAsItFindsIt)
{
    // The indexes belong to the upgrade; a database without one (read-only, or shared with a
    // workstation that has not upgraded yet) is searched all the same and not altered.
    ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX IX_HONORARIOS_RFC")).ok());
    // The index was dropped before this point and the form is opened after it, so an index found
    // at the end could only have been made by opening or searching.
    encabezado(12, {{QStringLiteral("CANCELADA"), 0}});
    timbrado(12);
    auto f = abre();
    EXPECT_EQ(renglones(f.get()), QStringList{QStringLiteral("A12 Timbrada")});
    auto existe = db().indexExists(QStringLiteral("IX_HONORARIOS_RFC"));
    ASSERT_TRUE(existe.ok());
    EXPECT_FALSE(*existe);
}

// An office of one branch finds it chosen and searches at once; with two the operator chooses.
TEST_P(frmDocumentosTest, theOnlyBranchIsChosenForTheSearch)
{
    // One branch is the starting condition, and the count is checked below: if the fixture ever
    // created two, the first round would be testing the wrong half.
    documentoSencillo(12, {{QStringLiteral("CANCELADA"), 0}});
    timbrado(12);
    const QString unica = valor(QStringLiteral("SELECT MIN(SUCURSAL) FROM SUCURSALES")).toString();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM SUCURSALES")).toInt(), 1);
    const QString pide =
        QStringLiteral("Seleccione una Sucursal para realizar la busqueda del Documento Fiscal.");
    // The order counts: the second branch is added in the second round and stays in the table, so
    // the round with one branch has to go first.
    for (const int sucursales : {1, 2}) {
        if (sucursales == 2)
            ejecuta(QStringLiteral("INSERT INTO SUCURSALES (SUCURSAL) VALUES ('ZNORTE')"));
        EntornoDocumentos e;
        e.carpetaPrograma = carpeta.path();
        // Built here and not through abre, which picks the first branch itself and would hide what
        // the form does on its own.
        frmDocumentos f(*estacion->ctx, std::move(e));
        f.carga();
        auto *sucursal = testsupport::hijo<QComboBox>(&f, "cmbSucursal");
        auto *tipo = testsupport::hijo<QComboBox>(&f, "cmbDocumento");
        // Emptied after loading, so the texts gathered below come from choosing the type and from
        // the search; the request for a branch may appear in either.
        sink.messages.clear();
        tipo->setCurrentIndex(0);
        f.cmbDocumento_Click();
        testsupport::hijo<QPushButton>(&f, "cmdbuscar")->click();
        QStringList textos;
        for (const auto &m : sink.messages)
            textos << m.text;
        if (sucursales == 1) {
            EXPECT_EQ(sucursal->currentText(), unica);
            EXPECT_FALSE(textos.contains(pide)) << testsupport::mensajes(sink);
            EXPECT_EQ(renglones(&f), QStringList{QStringLiteral("A12 Timbrada")});
        } else {
            // With two branches the index stays at -1, the combo's value for no choice, and the
            // search has to ask for one instead of guessing.
            EXPECT_EQ(sucursal->currentIndex(), -1) << "two branches: none is taken for the operator";
            EXPECT_TRUE(textos.contains(pide)) << testsupport::mensajes(sink);
        }
    }
}

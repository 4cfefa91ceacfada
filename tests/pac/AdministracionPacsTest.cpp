/*
 * Drives the provider forms as a user would, with clicks and keystrokes, then checks the messages
 * gathered in sink and the rows left in PACS and USUARIOSPACS. The forms work from ctx, while the
 * checks query the scratch database themselves or call the pac functions that stamping and the
 * directory refresh use. The fixture builds settings, the secret store and the context before a
 * test opens its first form, and removes leftover windows before the context goes. A save is
 * followed by running the pending deletions, and a grid built beforehand must be reloaded with
 * actualiza() before its rows are read.
 */
#include "pac/AdministracionPacs.h"

#include "PacPrueba.h"
#include "fakes/PacProdigia.h"
#include "pac/ActualizaPacs.h"
#include "pac/Timbrado.h"
#include "pac/ui/frmManifiestoDfacture.h"
#include "pac/ui/frmPacs.h"
#include "pac/ui/frmUsuariosPacs.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"
#include "support/CertificadosPrueba.h"
#include "support/TextoCortado.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// Adds to the base fixture what the forms need: a settings file and a secret store inside carpeta,
// and a context that points at both. Members are destroyed in reverse order, so ctx and
// entornoForma, which refer to the settings and the secrets, go before them.
class AdministracionPacsTest : public pruebapac::BasePac {
protected:
    void SetUp() override
    {
        BasePac::SetUp();
        // A skip or fatal failure in the base only returns from its own SetUp, so it has to be
        // tested here before anything uses the database or carpeta.
        if (IsSkipped() || HasFatalFailure())
            return;
        settings = std::make_unique<platform::settings::Settings>(carpeta.filePath(QStringLiteral("s.ini")));
        auto abierto = platform::settings::SecretStore::open(carpeta.filePath(QStringLiteral("llaves")));
        ASSERT_TRUE(abierto.ok());
        secretos = std::make_unique<platform::settings::SecretStore>(std::move(*abierto));
        ctx = std::make_unique<shell::Contexto>(sink, *settings);
        // The forms get a connection of their own from reopen(), apart from the db() through which
        // the tests look at the result.
        ctx->cnSistema = scratch().reopen();
        ctx->secretos = secretos.get();
        ctx->RFCContribuyente = QStringLiteral("EKU9003173C9");
        // The seeded administrator at the keyboard: the providers' forms read his standing at their save.
        ctx->UsuarioActual = QStringLiteral("ADMIN");
        // Shares settings and secretos with the forms, so a password sealed by a form can be read
        // back here. The stamping test uses the base's entorno instead.
        entornoForma = std::make_unique<pac::EntornoPac>(pac::EntornoPac{
            db(), sink, config, estado, ctx->RFCContribuyente, secretos.get(), settings.get(), nullptr});
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early with its form still open. Such windows are deleted
        // here, before ctx is reset, because the forms were opened from grids built on *ctx; a
        // survivor would also be found by the next test's abierta().
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith(u"frm"))
                delete w;
        ctx.reset();
        BasePac::TearDown();
    }
    // The edit form the last button opened.
    template <typename T> T *abierta(const char *nombre)
    {
        // A closed form stays among the top-level widgets until its deferred deletion runs, so
        // visibility is part of the match. The result is also null when the name fits but the
        // class is not T, hence callers assert on it before use.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(nombre) && w->isVisible())
                return qobject_cast<T *>(w);
        return nullptr;
    }
    // Replaces the text of the named box with real key events. The box is cleared first because
    // typing inserts at the cursor; an empty texto therefore just leaves it empty. The ASSERT
    // returns from this helper alone, so after a wrong name the calling test carries on.
    static void escribe(QWidget *padre, const char *nombre, const QString &texto)
    {
        auto *caja = padre->findChild<QLineEdit *>(QString::fromLatin1(nombre));
        ASSERT_NE(caja, nullptr) << nombre;
        caja->clear();
        QTest::keyClicks(caja, texto);
    }
    // Reads the model rather than the view, so hidden columns are included and positions match the
    // model's column numbers.
    static QStringList fila(QTableView *grid, int n)
    {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            out << grid->model()->index(n, c).data().toString();
        return out;
    }
    // No event loop runs between a test's steps, so objects queued with deleteLater() would
    // linger. This delivers those deletions at once.
    static void cierraPendientes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<platform::settings::Settings> settings;
    std::unique_ptr<platform::settings::SecretStore> secretos;
    std::unique_ptr<shell::Contexto> ctx;
    std::unique_ptr<pac::EntornoPac> entornoForma;
};

// Both editors as their lists' "Agregar" opens them.
TEST_P(AdministracionPacsTest, theEditorsOpenWithTheirTextUncut)
{
    pac::ui::frmGridUsuariosPac cuentas(*ctx);
    QTest::mouseClick(cuentas.cmdAgregar, Qt::LeftButton);
    auto *cuenta = abierta<pac::ui::frmUsuariosPacs>("frmUsuariosPacs");
    ASSERT_NE(cuenta, nullptr);
    EXPECT_TRUE(testsupport::muestraSinCortes(cuenta, QStringLiteral("frmUsuariosPacs")));
    // The first editor is closed and its deletion run before the second list opens its own.
    cuenta->close();
    cierraPendientes();

    pac::ui::frmGridPacs pacs(*ctx);
    QTest::mouseClick(pacs.cmdAgregar, Qt::LeftButton);
    auto *direcciones = abierta<pac::ui::frmPacs>("frmPacs");
    ASSERT_NE(direcciones, nullptr);
    EXPECT_TRUE(testsupport::muestraSinCortes(direcciones, QStringLiteral("frmPacs")));
    direcciones->close();
    cierraPendientes();
}

// Follows one account from an empty grid through its creation and two changes. The password has to
// end in the secret store, not in the table, the grid or readable in the settings file.
TEST_P(AdministracionPacsTest, anAccountIsAddedAndChangedWithItsPasswordSealed)
{
    pac::ui::frmGridUsuariosPac grid(*ctx);
    EXPECT_EQ(grid.cmbBuscar->count(), 2) << "a password is no search key";
    QTest::mouseClick(grid.cmdModificar, Qt::LeftButton);
    EXPECT_EQ(abierta<pac::ui::frmUsuariosPacs>("frmUsuariosPacs"), nullptr) << "an empty grid opens nothing";

    QTest::mouseClick(grid.cmdAgregar, Qt::LeftButton);
    auto *forma = abierta<pac::ui::frmUsuariosPacs>("frmUsuariosPacs");
    ASSERT_NE(forma, nullptr);
    EXPECT_EQ(forma->txtPasswordPac->echoMode(), QLineEdit::Password);
    // This combo takes free text, unlike the one in the address form. The lower-case name must be
    // stored as PRODIGIA, which the query below relies on.
    forma->cmbPac->setEditText(QStringLiteral("prodigia"));
    escribe(forma, "txtUserPac", QStringLiteral("usuario.nuevo"));
    // The apostrophe checks that a quote in a password survives saving and reading back.
    escribe(forma, "txtPasswordPac", QStringLiteral("secreta'1"));
    escribe(forma, "txtContrato", QStringLiteral("C-1"));
    QTest::mouseClick(forma->CmdGuardar, Qt::LeftButton);
    cierraPendientes();
    ASSERT_EQ(sink.messages.size(), 1) << sink.messages.first().text.toStdString();
    EXPECT_EQ(sink.messages.first().text, u"Datos Almacenados Correctamente.");
    EXPECT_EQ(abierta<pac::ui::frmUsuariosPacs>("frmUsuariosPacs"), nullptr);

    // The conditions do the checking: PASSWORDPAC = '' is among them, so a password written to the
    // table would leave the query without its row and the user name would not match.
    EXPECT_EQ(valor(QStringLiteral("SELECT USUARIOPAC FROM USUARIOSPACS WHERE RFC = 'EKU9003173C9' AND PAC = "
                                   "'PRODIGIA' AND PASSWORDPAC = '' AND CONTRATO = 'C-1'"))
                  .toString(),
              u"usuario.nuevo");
    // valueOr({}) turns a failed read into an empty string, which then fails the comparison.
    EXPECT_EQ(
        pac::PasswordCuentaPac(*entornoForma, QStringLiteral("EKU9003173C9"), QStringLiteral("PRODIGIA"))
            .valueOr({}),
        u"secreta'1");
    QFile ini(carpeta.filePath(QStringLiteral("s.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Searches for the part before the apostrophe, so a file format that escapes quotes could not
    // hide a password written in plain text.
    EXPECT_FALSE(ini.readAll().contains("secreta")) << "kept sealed";

    // The grid was filled while the table was still empty; without the reload it would not show
    // the new row.
    grid.actualiza();
    ASSERT_EQ(grid.DataGrid1->model()->rowCount(), 1);
    // The asterisks are a fixed mask and not column data, since PASSWORDPAC is empty in this row.
    EXPECT_EQ(
        fila(grid.DataGrid1, 0),
        (QStringList{QStringLiteral("EKU9003173C9"), QStringLiteral("PRODIGIA"),
                     QStringLiteral("usuario.nuevo"), QStringLiteral("********"), QStringLiteral("C-1")}));

    // Changing: PAC and user fixed; an empty password keeps the kept one, a typed one replaces it.
    struct Cambio {
        // What is typed in the password box; empty means no change.
        const char *password;
        // What is typed in the contract box. Here empty is a real value and erases the stored
        // contract.
        const char *contrato;
        // The password that must be readable after saving.
        const char *queda;
    };
    // The first pass types nothing in either box: secreta'1 stays and the contract goes from C-1
    // to empty. The second replaces the password with otra and the contract with C-3. The order
    // matters, because the second pass would leave no secreta'1 for the first to keep.
    const Cambio cambios[] = {{"", "", "secreta'1"}, {"otra", "C-3", "otra"}};
    for (const auto &c : cambios) {
        sink.messages.clear();
        // No row is selected by hand: with a single row loaded, the button must already know which
        // account to open.
        QTest::mouseClick(grid.cmdModificar, Qt::LeftButton);
        forma = abierta<pac::ui::frmUsuariosPacs>("frmUsuariosPacs");
        ASSERT_NE(forma, nullptr);
        EXPECT_EQ(forma->windowTitle(), u"Modificando un Pac");
        EXPECT_FALSE(forma->cmbPac->isEnabled());
        EXPECT_FALSE(forma->txtUserPac->isEnabled());
        EXPECT_TRUE(forma->txtPasswordPac->text().isEmpty()) << "the kept password is never shown";
        EXPECT_EQ(forma->txtContrato->text(), u"C-1");
        escribe(forma, "txtPasswordPac", QString::fromLatin1(c.password));
        escribe(forma, "txtContrato", QString::fromLatin1(c.contrato));
        QTest::mouseClick(forma->CmdGuardar, Qt::LeftButton);
        cierraPendientes();
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages.first().text, u"Datos Modificados Correctamente.");
        EXPECT_EQ(
            valor(QStringLiteral("SELECT CONTRATO FROM USUARIOSPACS WHERE PAC = 'PRODIGIA'")).toString(),
            QString::fromLatin1(c.contrato));
        EXPECT_EQ(
            pac::PasswordCuentaPac(*entornoForma, QStringLiteral("EKU9003173C9"), QStringLiteral("PRODIGIA"))
                .valueOr({}),
            QString::fromLatin1(c.queda));
        // Puts the contract back so that the next pass again finds C-1 in the form. The password
        // is left as the pass stored it.
        ejecuta(QStringLiteral("UPDATE USUARIOSPACS SET CONTRATO = 'C-1'"));
        grid.actualiza();
    }
    // Two changes and still one row: saving an existing account updates it instead of inserting
    // another.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOSPACS")).toInt(), 1);
}

// Takes an address from the form to the stamping code: a refused save, a good one, a stamp sent to
// the typed address, and finally a change that must leave another provider's row alone.
TEST_P(AdministracionPacsTest, anEndpointAddedFromTheFormsReceivesTheNextStamp)
{
    pac::ui::frmGridPacs grid(*ctx);
    QTest::mouseClick(grid.cmdAgregar, Qt::LeftButton);
    auto *forma = abierta<pac::ui::frmPacs>("frmPacs");
    ASSERT_NE(forma, nullptr);
    EXPECT_EQ(forma->windowTitle(), u"Agregando un Pac");
    // ID and PRINCIPAL are not for the user to type; they are assigned on saving, as the stored
    // row shows further down.
    EXPECT_FALSE(forma->TDBNID->isEnabled());
    EXPECT_FALSE(forma->TDBNPrincipal->isEnabled());
    EXPECT_TRUE(forma->cmbPac->isEnabled());

    // Every empty required field is named by its label, all every time, and nothing is stored.
    EXPECT_EQ(forma->cmbPac->currentIndex(), -1);
    EXPECT_FALSE(forma->cmbPac->isEditable()) << "only a provider the program knows";
    QStringList conocidos;
    for (int i = 0; i < forma->cmbPac->count(); ++i)
        conocidos << forma->cmbPac->itemText(i);
    EXPECT_EQ(conocidos,
              (QStringList{QStringLiteral("ATEB"), QStringLiteral("DFACTURE"), QStringLiteral("PRODIGIA")}));
    // Three spaces must count as empty, so Url Post still appears among the missing fields.
    escribe(forma, "txtUrlPost", QStringLiteral("   "));
    QTest::mouseClick(forma->cmdAceptar, Qt::LeftButton);
    QStringList nombrados;
    for (const auto &m : sink.messages)
        nombrados << m.text;
    // Comparing the whole list fixes the order of the messages too, and shows that the check does
    // not stop at the first missing field.
    EXPECT_EQ(nombrados,
              (QStringList{QStringLiteral("El campo Nombre Pac es requerido: seleccione uno de los "
                                          "Pacs de la lista"),
                           QStringLiteral("El campo Url Soap es requerido"),
                           QStringLiteral("El campo Url Post es requerido"),
                           QStringLiteral("El campo Url Soap Cancelación es requerido"),
                           QStringLiteral("El campo Url Post Cancelación es requerido")}));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PACS")).toInt(), 0);
    ASSERT_NE(abierta<pac::ui::frmPacs>("frmPacs"), nullptr) << "the form stays open";

    sink.messages.clear();
    // On a combo that is not editable, setCurrentText() selects the matching entry; a name absent
    // from the list would change nothing.
    forma->cmbPac->setCurrentText(QStringLiteral("PRODIGIA"));
    escribe(forma, "txtURLSoap", QStringLiteral("urn:timbrado"));
    escribe(forma, "txtUrlPost", server.url(QStringLiteral("/nuevo/timbrado")));
    escribe(forma, "txtUrlSoapCancelacion", QStringLiteral("urn:cancelacion"));
    escribe(forma, "txtUrlPostCancelacion", server.url(QStringLiteral("/nuevo/cancelacion")));
    QTest::mouseClick(forma->cmdAceptar, Qt::LeftButton);
    cierraPendientes();
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().text, u"Datos Almacenados Correctamente.");
    // In an empty table the first row gets 1 as ID, PARTIDA and PRINCIPAL. Boxes left blank, such
    // as the one behind URLSOAPRET, are stored as empty strings, since a NULL would not satisfy =
    // ''.
    EXPECT_EQ(valor(QStringLiteral(
                        "SELECT COUNT(*) FROM PACS WHERE ID = 1 AND PARTIDA = 1 AND PRINCIPAL = 1 AND PAC = "
                        "'PRODIGIA' AND URLSOAPRET = '' AND USUARIOPAC = '' AND PASSWORDPAC = ''"))
                  .toInt(),
              1);

    grid.actualiza();
    ASSERT_EQ(grid.DataGrid1->model()->rowCount(), 1);
    EXPECT_FALSE(grid.DataGrid1->isColumnHidden(5)) << "the stamping address is shown";
    // Column 5 of the model holds the address typed in txtUrlPost.
    EXPECT_EQ(fila(grid.DataGrid1, 0).at(5), server.url(QStringLiteral("/nuevo/timbrado")));
    EXPECT_FALSE(grid.DataGrid1->isColumnHidden(8));

    // The stamping entry reads the new row: the stamp goes to the address typed in the form.
    ejecuta(QStringLiteral(
                "INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, HORAACTUALIZACION) VALUES "
                "(1, 'PRODIGIA', 1, 1, ") +
            db().serverNow() + QStringLiteral(", 24)"));
    const fakes::DatosTimbre timbre;
    // The answer is set for the typed path, and the check on server.last() confirms that the
    // request really went there.
    server.answer("/nuevo/timbrado",
                  {200, "text/xml",
                   fakes::RespuestaProdigia(
                       QStringLiteral("timbrado"),
                       fakes::ServicioTimbradoProdigia(QStringLiteral("true"), QStringLiteral("200"), {},
                                                       fakes::DocumentoTimbradoProdigia(timbre), timbre)),
                   0});
    // Runs on the base's entorno, which the form never touched, so the new address can reach it
    // only through the stored row.
    EXPECT_TRUE(pac::TimbraDocumento(*entorno, ruta, pruebapac::kSerie, pruebapac::kFolio))
        << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(server.last().path, "/nuevo/timbrado");
    EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), pruebapac::kUUID);

    // A change touches that row's addresses only.
    ejecuta(QStringLiteral(
        "INSERT INTO PACS (ID, PAC, PARTIDA, PRINCIPAL, URLPOST, PASSWORDPAC) VALUES (5, 'ATEB', 5, 5, "
        "'https://a.example/', 'x')"));
    // Loads the second row, whose one-character password must show the same eight asterisks,
    // giving no hint of its length.
    grid.actualiza();
    EXPECT_EQ(fila(grid.DataGrid1, 1).last(), u"********");
    // With two rows present the choice has to be explicit; row 0 is the PRODIGIA one, as the
    // form's combo confirms.
    grid.DataGrid1->selectRow(0);
    sink.messages.clear();
    QTest::mouseClick(grid.cmdModificar, Qt::LeftButton);
    forma = abierta<pac::ui::frmPacs>("frmPacs");
    ASSERT_NE(forma, nullptr);
    EXPECT_FALSE(forma->cmbPac->isEnabled());
    EXPECT_EQ(forma->cmbPac->currentText(), u"PRODIGIA");
    EXPECT_EQ(forma->txtUrlPost->text(), server.url(QStringLiteral("/nuevo/timbrado")));
    escribe(forma, "txtUrlPostRet", QStringLiteral("https://ret.example/"));
    QTest::mouseClick(forma->cmdAceptar, Qt::LeftButton);
    cierraPendientes();
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().text, u"Datos Modificados Correctamente.");
    EXPECT_EQ(valor(QStringLiteral("SELECT URLPOSTRET FROM PACS WHERE ID = 1")).toString(),
              u"https://ret.example/");
    // COALESCE lets a column that was never set compare as empty. Row 5 must not receive the
    // address just given to row 1.
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(URLPOSTRET, '') FROM PACS WHERE ID = 5")).toString(),
              u"");

    // The next ID follows the highest.
    EXPECT_EQ(pac::TraeIDMaximo(db()).valueOr(0), 6);
}

// Filters the grid by typing, with no button pressed: the text is turned to upper case and matched
// against the start of the chosen column.
TEST_P(AdministracionPacsTest, searchesByTheChosenColumn)
{
    ejecuta(QStringLiteral(
        "INSERT INTO PACS (ID, PAC, USUARIOPAC) VALUES (1, 'ATEB', 'ABC'), (2, 'DFACTURE', 'XAB'), "
        "(3, 'PRODIGIA', 'ABD')"));
    pac::ui::frmGridPacs grid(*ctx);
    struct Caso {
        const char *columna;
        const char *tecleado;
        QStringList pacs;
    };
    // Typing ab searches for AB: ABC and ABD match, XAB does not because AB is not at its start.
    // Likewise d finds DFACTURE but not PRODIGIA. The quote in the last case must neither break
    // the query nor find a row.
    const Caso casos[] = {
        {"USUARIOPAC", "ab", {QStringLiteral("ATEB"), QStringLiteral("PRODIGIA")}},
        {"PAC", "d", {QStringLiteral("DFACTURE")}},
        {"PAC", "", {QStringLiteral("ATEB"), QStringLiteral("DFACTURE"), QStringLiteral("PRODIGIA")}},
        {"PAC", "'%", {}},
    };
    for (const auto &c : casos) {
        // The column is chosen before typing, so the keystrokes already filter by it.
        grid.cmbBuscar->setCurrentText(QString::fromLatin1(c.columna));
        // In the case with no text no key is sent, so clearing the box must itself bring back the
        // rows that the previous case filtered out.
        grid.Text1->clear();
        QTest::keyClicks(grid.Text1, QString::fromLatin1(c.tecleado));
        EXPECT_EQ(grid.Text1->text(), QString::fromLatin1(c.tecleado).toUpper());
        // Column 1 is PAC. The lists are compared in order, so the rows' sequence counts as well.
        QStringList pacs;
        for (int i = 0; i < grid.DataGrid1->model()->rowCount(); ++i)
            pacs << grid.DataGrid1->model()->index(i, 1).data().toString();
        EXPECT_EQ(pacs, c.pacs) << c.columna << " " << c.tecleado;
    }
}

// Each case spoils a single box of an otherwise complete form, so exactly one message is expected
// and PACS must remain empty.
TEST_P(AdministracionPacsTest, badEntriesAreRefusedByTheirLabelsAndStoreNothing)
{
    QFile basura(carpeta.filePath(QStringLiteral("basura.pem")));
    ASSERT_TRUE(basura.open(QIODevice::WriteOnly));
    // The PEM markers are right but the body is not base64, so a check that looks just for the
    // markers would wrongly accept the file.
    basura.write("-----BEGIN CERTIFICATE-----\nno es base64\n-----END CERTIFICATE-----\n");
    basura.close();
    struct Caso {
        const char *caja;
        QString texto;
        // Left empty for the missing file: any text starts with an empty string, so that case
        // rests on there being one message and no stored row.
        QString mensaje; // its start
    };
    // The addresses fail for different reasons: the first has no scheme, the second has one other
    // than http or https, the third has no host. The certificate cases are a path that does not
    // exist, a broken PEM body and a file that is not in PEM format.
    const Caso casos[] = {
        {"txtUrlPost", QStringLiteral("127.0.0.1:8470/timbrado"),
         QStringLiteral("El campo Url Post no es una dirección válida: 127.0.0.1:8470/timbrado")},
        {"txtUrlServicio", QStringLiteral("ftp://127.0.0.1/acuses"),
         QStringLiteral("El campo Url Servicio (acuses) no es una dirección válida: ftp://127.0.0.1/acuses")},
        {"txtUrlConsultaSAT", QStringLiteral("https:///sin-host"),
         QStringLiteral("El campo Url Consulta Estatus SAT no es una dirección válida: https:///sin-host")},
        {"txtCertificadoCA", carpeta.filePath(QStringLiteral("no-existe.pem")), QString()},
        {"txtCertificadoCA", basura.fileName(),
         QStringLiteral("El archivo ") + basura.fileName() +
             QStringLiteral(" no contiene certificados en formato PEM")},
        {"txtCertificadoCA", pruebapki::cerEku(),
         QStringLiteral("El archivo ") + pruebapki::cerEku() +
             QStringLiteral(" no contiene certificados en formato PEM")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caja);
        pac::ui::frmGridPacs grid(*ctx);
        QTest::mouseClick(grid.cmdAgregar, Qt::LeftButton);
        auto *forma = abierta<pac::ui::frmPacs>("frmPacs");
        ASSERT_NE(forma, nullptr);
        forma->cmbPac->setCurrentText(QStringLiteral("DFACTURE"));
        escribe(forma, "txtURLSoap", QStringLiteral("urn:timbrado"));
        escribe(forma, "txtUrlPost", server.url(QStringLiteral("/t")));
        escribe(forma, "txtUrlSoapCancelacion", QStringLiteral("urn:cancelacion"));
        escribe(forma, "txtUrlPostCancelacion", server.url(QStringLiteral("/c")));
        // Typed last, over the valid value in the case of txtUrlPost, so the bad entry is what
        // gets submitted.
        escribe(forma, c.caja, c.texto);
        sink.messages.clear();
        QTest::mouseClick(forma->cmdAceptar, Qt::LeftButton);
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_TRUE(sink.messages.first().text.startsWith(c.mensaje))
            << sink.messages.first().text.toStdString();
        // Messages must use the label the user sees, never the control's name, which begins with
        // txt.
        EXPECT_FALSE(sink.messages.first().text.contains(QStringLiteral("txt")));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PACS")).toInt(), 0);
        // A refused save leaves the form open. It has to be closed here, or the next pass's
        // abierta() could return this old one.
        forma->close();
        cierraPendientes();
    }
}

// A row whose PAC is not in the combo's list has to be repairable: the combo is enabled with
// nothing selected, and saving is refused until a provider is chosen.
TEST_P(AdministracionPacsTest, aRowUnderAnUnknownNameIsChosenAnewAndTheSettingsOverridesAreShown)
{
    ejecuta(QStringLiteral(
        "INSERT INTO PACS (ID, PAC, PARTIDA, PRINCIPAL, URLSOAP, URLPOST, URLSOAPCAN, URLPOSTCAN) "
        "VALUES (1, 'MIPAC', 1, 1, 'urn:t', 'https://t.example/', 'urn:c', 'https://c.example/')"));
    // Set before the form opens, since the label is checked right after opening.
    settings->setValue(QString::fromLatin1(pac::clave::DireccionDfacture),
                       QStringLiteral("https://ajuste.example/"));
    pac::ui::frmGridPacs grid(*ctx);
    grid.DataGrid1->selectRow(0);
    QTest::mouseClick(grid.cmdModificar, Qt::LeftButton);
    auto *forma = abierta<pac::ui::frmPacs>("frmPacs");
    ASSERT_NE(forma, nullptr);
    EXPECT_TRUE(forma->cmbPac->isEnabled());
    EXPECT_EQ(forma->cmbPac->currentIndex(), -1);
    // isHidden() reads the label's own flag, regardless of whether its parents are on screen.
    EXPECT_FALSE(forma->lblAjustes->isHidden());
    EXPECT_TRUE(
        forma->lblAjustes->text().contains(QStringLiteral("DireccionDfacture = https://ajuste.example/")))
        << forma->lblAjustes->text().toStdString();
    sink.messages.clear();
    QTest::mouseClick(forma->cmdAceptar, Qt::LeftButton);
    // One message alone: the row's four addresses were loaded into the form and pass, so just the
    // provider is missing.
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.first().text.startsWith(QStringLiteral("El campo Nombre Pac es requerido")));
    forma->cmbPac->setCurrentText(QStringLiteral("ATEB"));
    sink.messages.clear();
    QTest::mouseClick(forma->cmdAceptar, Qt::LeftButton);
    cierraPendientes();
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().text, u"Datos Modificados Correctamente.");
    // Looked up by ID, which shows that the same row was renamed.
    EXPECT_EQ(valor(QStringLiteral("SELECT PAC FROM PACS WHERE ID = 1")).toString(), u"ATEB");
}

// The order the stamping tries: the directory's list once it has answered; before, the program's
// rows.
TEST_P(AdministracionPacsTest, theOrderComesFromTheDirectoryElseFromTheProgramsRows)
{
    struct Caso {
        // Explains the case in the trace of a failure.
        const char *por;
        QStringList multipac; // "PAC:ACTIVO:PRINCIPAL"
        QStringList pacs;     // "PAC:PRINCIPAL"
        QStringList orden;
    };
    // In the second case PRINCIPAL gives MIPAC 1, Prodigia 3, dfacture 7; MIPAC is dropped and the
    // rest come out in upper case as PRODIGIA, DFACTURE. In the third, PRODIGIA is inactive and
    // the program's DFACTURE row is ignored, leaving ATEB. In the last, the directory has a row
    // but none active, so the result is the same DFACTURE default as with nothing configured.
    const Caso casos[] = {
        {"nothing configured", {}, {}, {QStringLiteral("DFACTURE")}},
        {"the program's rows by PRINCIPAL, names in any case, unknown ones skipped",
         {},
         {QStringLiteral("dfacture:7"), QStringLiteral("MIPAC:1"), QStringLiteral("Prodigia:3")},
         {QStringLiteral("PRODIGIA"), QStringLiteral("DFACTURE")}},
        {"the directory's active rows rule",
         {QStringLiteral("ATEB:1:2"), QStringLiteral("PRODIGIA:0:1")},
         {QStringLiteral("DFACTURE:1")},
         {QStringLiteral("ATEB")}},
        {"a directory list that enables nobody still rules: its disabled PAC is not brought back",
         {QStringLiteral("ATEB:0:1")},
         {QStringLiteral("ATEB:1"), QStringLiteral("PRODIGIA:2")},
         {QStringLiteral("DFACTURE")}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        // The cases share one database, and a directory row left from an earlier case would
        // override the program's rows in the next.
        ejecuta(QStringLiteral("DELETE FROM ZEV_MULTIPAC"));
        ejecuta(QStringLiteral("DELETE FROM PACS"));
        int id = 0;
        // "ATEB:1:2" splits into PAC ATEB, ACTIVO 1 and PRINCIPAL 2.
        for (const QString &m : c.multipac)
            ejecuta(
                QStringLiteral("INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL) VALUES (?, ?, ?, ?)"),
                {++id, m.section(u':', 0, 0), m.section(u':', 1, 1).toInt(), m.section(u':', 2, 2).toInt()});
        // The numbering continues from the directory rows. A braced list is evaluated left to
        // right, so the id given for PARTIDA is the one just incremented for ID.
        for (const QString &p : c.pacs)
            ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, PARTIDA, PRINCIPAL) VALUES (?, ?, ?, ?)"),
                    {++id, p.section(u':', 0, 0), id, p.section(u':', 1, 1).toInt()});
        EXPECT_EQ(pac::CargaOrdenPacs(db()).pacs, c.orden);
    }
}

// The directory rewrites the addresses; what only the form knows stays with its provider.
TEST_P(AdministracionPacsTest, aDirectoryRefreshKeepsWhatTheFormAddedToAProvider)
{
    ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, PARTIDA, PRINCIPAL, URLPOST, URLSERVICIO, "
                           "URLCONSULTA, CERTIFICADOCA) VALUES "
                           "(1, 'DFACTURE', 1, 1, 'https://vieja.example/', 'https://acuses.example/', "
                           "'https://estatus.example/', "
                           "'PEM'), (2, 'ATEB', 2, 2, 'https://ateb.example/', NULL, NULL, NULL)"));
    pac::RegistroUrlPac d;
    d.id = 7;
    // Written in mixed case on purpose: it must still be matched with the stored DFACTURE row for
    // that row's extra values to carry over.
    d.pac = QStringLiteral("Dfacture");
    d.urlPost = QStringLiteral("https://nueva.example/");
    // Copied from d, then given its own id and name; the address stays the same.
    pac::RegistroUrlPac p = d;
    p.id = 8;
    p.pac = QStringLiteral("PRODIGIA");
    // The list replaces the table's contents: ATEB, absent from it, disappears, while PRODIGIA
    // comes in new.
    ASSERT_TRUE(pac::ReemplazaUrlsPacs(db(), {d, p}).ok());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PACS")).toInt(), 2) << "the directory's rows only";
    const auto s = pac::LeeServicioPac(db(), pac::kDfacture);
    // The result holds an optional, so both a failed read and a missing row must be ruled out
    // before (*s)-> is used.
    ASSERT_TRUE(s.ok() && s->has_value());
    // The address comes from the refresh; the next three values come from the row that existed
    // before it.
    EXPECT_EQ((*s)->direccion, u"https://nueva.example/");
    EXPECT_EQ((*s)->servicio, u"https://acuses.example/");
    EXPECT_EQ((*s)->consulta, u"https://estatus.example/");
    EXPECT_EQ((*s)->certificadoCA, "PEM");
    // PRODIGIA had no earlier row, so it must not inherit the values kept for DFACTURE.
    EXPECT_TRUE(valor(QStringLiteral("SELECT URLSERVICIO FROM PACS WHERE PAC = 'PRODIGIA'")).isNull());
}

// The provider's agreement is signed from its own row of "Consulta Pacs", and only from a DFACTURE row.
TEST_P(AdministracionPacsTest, theDfactureRowOpensTheProvidersAgreement)
{
    // Must be set before the agreement opens, because the window is expected to carry this name.
    ctx->NombreContribuyente = QStringLiteral("ESCUELA KEMPER URGATE");
    for (const char *nombre : {"PRODIGIA", "DFACTURE"}) {
        pac::EndpointPac p;
        p.pac = QString::fromLatin1(nombre);
        p.urlSoap = p.urlPost = p.urlSoapCan = p.urlPostCan = QStringLiteral("https://pac.example/");
        // Rows go in through the program's own function, which is told the user on whose behalf it
        // adds them.
        ASSERT_TRUE(pac::AgregaEndpointPac(db(), QStringLiteral("ADMIN"), p).ok());
    }
    pac::ui::frmGridPacs grid(*ctx);
    grid.show();
    ASSERT_EQ(grid.DataGrid1->model()->rowCount(), 2);
    for (int n = 0; n < 2; ++n) {
        grid.DataGrid1->selectRow(n);
        const QString pac = grid.DataGrid1->model()->index(n, 1).data().toString();
        EXPECT_EQ(grid.cmdManifiesto->isEnabled(), pac == u"DFACTURE") << pac.toStdString();
        // Clicked on both rows: on the PRODIGIA one the button is disabled, so the click must have
        // no effect.
        QTest::mouseClick(grid.cmdManifiesto, Qt::LeftButton);
        auto *manifiesto = abierta<pac::ui::frmManifiestoDfacture>("frmManifiestoDfacture");
        if (pac != u"DFACTURE") {
            EXPECT_EQ(manifiesto, nullptr) << "another provider has no agreement to sign";
            continue;
        }
        ASSERT_NE(manifiesto, nullptr);
        EXPECT_EQ(manifiesto->SRfcCliente, u"EKU9003173C9") << "the issuer signs";
        EXPECT_EQ(manifiesto->SNombreContribuyente, u"ESCUELA KEMPER URGATE");
        EXPECT_TRUE(manifiesto->cmdCancelar->isVisible()) << "opened by choice, it can wait";
        QTest::mouseClick(manifiesto->cmdCancelar, Qt::LeftButton);
        // Clears the cancelled window before checking that it is gone.
        cierraPendientes();
        EXPECT_EQ(abierta<pac::ui::frmManifiestoDfacture>("frmManifiestoDfacture"), nullptr);
    }
}

// TEST_P only defines the test bodies; they need an instantiation with parameters to run, which
// this line provides for the suite.
TELORINA_DB_TEST_SUITE(AdministracionPacsTest);

} // namespace

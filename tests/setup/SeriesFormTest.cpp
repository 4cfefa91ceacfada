/*
 * Works the list of invoice series and its editor as an operator would, against a test database,
 * and checks the CLAFIEL rows, the messages and which windows stay open. The list creates the
 * editor and passes it to preparaEditor, where the tests replace the folder, key and certificate
 * dialogs with fixed answers. An editor can only save once a branch exists, so most tests call
 * sucursal() before they open one. Permissions are read when the list is activated, and the sink
 * supplies the answers to questions and keeps the messages shown.
 */
#include "setup/ui/frmFiel.h"
#include "setup/ui/frmfoliacion.h"

#include "ContextoSetup.h"
#include "platform/settings/SecretStore.h"
#include "setup/Configuracion.h"
#include "shell/ui/FormHelpers.h"
#include "support/CertificadosPrueba.h"
#include "support/TextoCortado.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using setup::kPagos;
using setup::ui::frmFiel;
using setup::ui::frmfoliacion;

namespace {

// Shares one test certificate among all tests, while each test gets its own folders, issuer and
// open list.
class SeriesFormTest : public pruebasetup::FormSetup {
protected:
    static void SetUpTestSuite()
    {
        s_origen = std::make_unique<QTemporaryDir>();
        // Made once for the suite and only read afterwards. The result is optional, and each SetUp
        // asserts that it is there before a test relies on it.
        s_csd = pruebapki::creaCsd(s_origen->path(), QStringLiteral("csd"));
    }
    static void TearDownTestSuite() { s_origen.reset(); }

    void SetUp() override
    {
        FormSetup::SetUp();
        // A return from the base SetUp does not stop this one, so a skipped or failed start has to
        // be caught here.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(s_csd);
        programa = carpeta.filePath(QStringLiteral("programa"));
        salida = carpeta.filePath(QStringLiteral("salida"));
        ASSERT_TRUE(QDir().mkpath(programa) && QDir().mkpath(salida));
        // The issuer the test certificate was made for.
        ejecuta(
            QStringLiteral("INSERT INTO VARSIS (CONTRIBUYENTE, RFC) VALUES ('EMPRESA DE PRUEBA SA DE CV', "
                           "'EPR010101AB1')"));
        lista = std::make_unique<frmfoliacion>(*ctx);
        // The program's folder is kept apart from the chosen folder, so a test can tell that no
        // key or certificate was copied into it.
        lista->setCarpetaCsd(programa);
        // Runs for each editor the list opens, so the replacements hold for adding, changing and
        // deleting alike.
        lista->preparaEditor = [this](frmFiel *e) {
            e->eligeCarpeta = [this]() -> QString { return salida + QStringLiteral("/"); };
            e->eligeLlave = [] { return s_csd->key; };
            // Reads the field at the moment of the click, which lets a test swap the certificate
            // while the editor is open.
            e->eligeCertificado = [this] { return certificado; };
        };
        lista->show();
        activa(lista.get());
    }
    void TearDown() override
    {
        lista.reset();
        FormSetup::TearDown();
    }

    QStringList series()
    {
        QStringList out;
        // The grid has two layouts: the one-column list that Command3 brings up, and the full one
        // with the name in the third column.
        const int col = lista->FIELES->columnCount() == 1 ? 0 : 2;
        for (int i = 0; i < lista->FIELES->rowCount(); ++i)
            out << lista->FIELES->item(i, col)->text();
        return out;
    }
    frmFiel *editor()
    {
        auto *e = lista->editor();
        // Records a failure but still returns null, so a test that goes on to use the pointer has
        // to assert it first.
        EXPECT_NE(e, nullptr);
        return e;
    }
    // The branch, naming the series the tests add (A for its receipts, B for its payments).
    void sucursal()
    {
        // Only A and B are named, so C is a series that no branch knows.
        ejecuta(QStringLiteral("INSERT INTO SUCURSALES (SUCURSAL, SERIEFACTURA, SERIEPAGO) VALUES ('1', 'A', "
                               "'B')"));
    }
    // A series added through the editor with every file chosen in its dialogs.
    void agregaSerie(const char *nombre)
    {
        // A branch must exist already. Any failed assertion below leaves only this helper, not the
        // test that called it.
        click(lista->cmdAgregar);
        frmFiel *e = editor();
        ASSERT_NE(e, nullptr);
        click(e->cmdBrowser);
        click(e->Command1);
        click(e->Command2);
        // Typed key by key so that the field treats it as an operator's input; a typed "a" ends up
        // stored as A.
        QTest::keyClicks(e->Txtserie, QString::fromLatin1(nombre));
        e->txtContrasena->setText(QString::fromUtf8(s_csd->password));
        click(e->cmdGuardar);
        // A save that worked closes the editor, so one that is still there means a refusal, and
        // the messages say why.
        ASSERT_EQ(lista->editor(), nullptr) << pruebasetup::mensajes(sink);
    }

    static inline std::unique_ptr<QTemporaryDir> s_origen;
    static inline std::optional<pruebapki::Csd> s_csd;
    QString programa;
    QString salida;
    // Evaluated for each new test object, after the suite's certificate has been made. An empty
    // path stands for a dialog closed without a choice.
    QString certificado = s_csd ? s_csd->cer : QString();
    std::unique_ptr<frmfoliacion> lista;
};

TEST_P(SeriesFormTest, theListOpensOnAnEmptySeriesNameAndSearchesByNameOrKind)
{
    for (const auto &[serie, tipo] : {std::pair{"AB", "Pagos"}, {"A", "Arrendamientos"}, {"P", "Pagos"}})
        ejecuta(QStringLiteral(
                    "INSERT INTO CLAFIEL (SUCURSAL, TIPO_DOCUMENTO, SERIE, RUTA) VALUES ('1', ?, ?, '/r/')"),
                {QString::fromLatin1(tipo), QString::fromLatin1(serie)});
    // Every series shows at once, before anything is typed.
    lista = std::make_unique<frmfoliacion>(*ctx);
    lista->show();
    // Inserted as AB, A, P and shown as A, AB, P, so the list sorts by name.
    EXPECT_EQ(series(), (QStringList{QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("P")}));
    activa(lista.get());
    // Activating the window must not narrow the list to the empty search text.
    EXPECT_EQ(series().size(), 3);
    EXPECT_EQ(lista->cmbBusqueda->currentText(), QStringLiteral("Serie"));

    QTest::keyClicks(lista->txtBusqueda, QStringLiteral("a"));
    click(lista->cmdBuscar);
    // A search by name wants the whole name and ignores case: "a" finds A but not AB.
    EXPECT_EQ(series(), QStringList{QStringLiteral("A")});

    lista->cmbBusqueda->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, so after setCurrentIndex the signal
    // is sent by hand to switch the search field.
    emit lista->cmbBusqueda->activated(1);
    EXPECT_TRUE(lista->txtBusqueda->isHidden());
    EXPECT_FALSE(lista->cmbTipoDocumento->isHidden());
    EXPECT_EQ(lista->cmbTipoDocumento->currentText(), setup::kArrendamientos);
    // The blanks around the kind must be ignored for the search to find AB and P.
    lista->cmbTipoDocumento->setEditText(QStringLiteral(" Pagos "));
    click(lista->cmdBuscar);
    EXPECT_EQ(series(), (QStringList{QStringLiteral("AB"), QStringLiteral("P")}));

    click(lista->Command3);
    // Command3 drops the filter and changes the layout, so series() now reads the first column.
    EXPECT_EQ(lista->FIELES->columnCount(), 1);
    EXPECT_EQ(series().size(), 3);
}

TEST_P(SeriesFormTest, eachButtonAsksForItsFlagAndEmptyGridsDoNothing)
{
    entraSinPermisos(QStringLiteral("PEPE"));
    flags(QStringLiteral("PEPE"), {"p_visualizar_series"});
    // The form takes in the operator's flags when it is activated; until then it would go on with
    // those of the operator before.
    activa(lista.get());
    click(lista->cmdAgregar);
    click(lista->cmdModificar);
    ASSERT_EQ(sink.messages.size(), 2);
    for (const auto &m : sink.messages) {
        EXPECT_EQ(m.text, QStringLiteral("PEPE no tiene permisos para este modulo"));
        EXPECT_EQ(m.title, QStringLiteral("TELORIN"));
    }
    sink.messages.clear();
    click(lista->cmdEliminar);
    // Pressed through its own click(), which works although this button is hidden.
    lista->Command4->click();
    // PEPE may not delete either, yet no refusal appears: an empty grid ends the command before
    // the permission is looked at.
    EXPECT_TRUE(sink.messages.isEmpty()) << "an empty grid";
    EXPECT_EQ(lista->editor(), nullptr);

    // With a row to work on, the same two buttons now reach the permission check, and both are
    // refused.
    ejecuta(
        QStringLiteral("INSERT INTO CLAFIEL (SUCURSAL, TIPO_DOCUMENTO, SERIE) VALUES ('1', 'Pagos', 'P')"));
    lista->txtBusqueda->setText(QStringLiteral("P"));
    click(lista->cmdBuscar);
    click(lista->cmdEliminar);
    lista->Command4->click();
    EXPECT_EQ(sink.messages.size(), 2) << "deleting needs its own flag";
    EXPECT_EQ(cuenta(QStringLiteral("CLAFIEL")), 1);

    // A flag granted meanwhile counts from the next activation.
    flags(QStringLiteral("PEPE"), {"p_agregar_series"});
    sink.messages.clear();
    click(lista->cmdAgregar);
    // The new flag is already in the database, but the list still goes by what it read at its last
    // activation.
    EXPECT_FALSE(sink.messages.isEmpty());
    activa(lista.get());
    sink.messages.clear();
    // Without a branch the editor would open with a message of its own and spoil the check for
    // silence.
    sucursal();
    click(lista->cmdAgregar);
    EXPECT_TRUE(sink.messages.isEmpty()) << pruebasetup::mensajes(sink);
    EXPECT_NE(lista->editor(), nullptr);
}

TEST_P(SeriesFormTest, theEditorNeedsABranchFirst)
{
    // The fixture adds an issuer but no branch. The editor opens all the same, says what is
    // missing and shows an empty list of branches.
    click(lista->cmdAgregar);
    ASSERT_NE(editor(), nullptr);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Necesita primero dar de Alta una Sucursal"));
    EXPECT_EQ(editor()->windowTitle(), QStringLiteral("CSD Certificados Sellos Digitales"));
    EXPECT_EQ(editor()->cmbSucursal->count(), 0);
}

TEST_P(SeriesFormTest, aSeriesAddedThroughTheEditorKeepsItsFilesAndIsListed)
{
    sucursal();
    // Given in lower case on purpose: the row and the list must both show A.
    agregaSerie("a");
    // The operator is told, and the list shows the new series once the editor is gone.
    ASSERT_EQ(sink.messages.size(), 1) << pruebasetup::mensajes(sink);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("La Serie ha sido guardada."));
    // The closed editor waits for a deferred delete, which Qt handles in an event loop. None is
    // running here, so the pending deletes are sent by hand and the list can refresh.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(series(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(valor(QStringLiteral("SELECT SERIE FROM CLAFIEL")).toString(), QStringLiteral("A"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CERTIFICADO FROM CLAFIEL")).toString(),
              QStringLiteral("30001000000500009999"));
    EXPECT_EQ(valor(QStringLiteral("SELECT RUTA FROM CLAFIEL")).toString(),
              QString(salida + QStringLiteral("/")));
    EXPECT_EQ(valor(QStringLiteral("SELECT TIPO_DOCUMENTO FROM CLAFIEL")).toString(), setup::kArrendamientos);
    EXPECT_TRUE(platform::settings::SecretStore::isSealed(
        valor(QStringLiteral("SELECT CLAVE FROM CLAFIEL")).toString()));
    // The contents of the key and the certificate are kept in the row itself, which is why no
    // copies are needed in the program's folder.
    EXPECT_FALSE(valor(QStringLiteral("SELECT DATOSLLAVE FROM CLAFIEL")).toByteArray().isEmpty());
    EXPECT_FALSE(valor(QStringLiteral("SELECT DATOSCER FROM CLAFIEL")).toByteArray().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(programa).filePath(QStringLiteral("csd.key"))))
        << "nothing is copied into the program's folder";
    EXPECT_FALSE(QFileInfo::exists(QDir(programa).filePath(QStringLiteral("csd.cer"))));

    lista->txtBusqueda->setText(QStringLiteral("A"));
    activa(lista.get());
    EXPECT_EQ(series(), QStringList{QStringLiteral("A")});

    // A further series opens with the first one's CSD, its password masked.
    click(lista->cmdAgregar);
    frmFiel *e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Insertando Datos Hacienda"));
    EXPECT_EQ(e->txtllave->text(), QStringLiteral("csd.key"));
    EXPECT_EQ(e->TxtArchiCerti->text(), QStringLiteral("csd.cer"));
    EXPECT_EQ(e->TxtCertificado->text(), QStringLiteral("30001000000500009999"));
    // The field holds the real password and only its display is masked, so the next series can be
    // saved without typing it again.
    EXPECT_EQ(e->txtContrasena->text(), QString::fromUtf8(s_csd->password));
    EXPECT_EQ(e->txtContrasena->echoMode(), QLineEdit::Password);
    // The name and the folder belong to one series and are not carried over, unlike the
    // certificate.
    EXPECT_EQ(e->Txtserie->text(), QString());
    EXPECT_EQ(e->txtUbicacion->text(), QString());
    EXPECT_EQ(e->cmbTipoDocumento->currentText(), setup::kArrendamientos);
    // Pagos sets the kind and Otro matches none, so the kind stays at Pagos, which is also what
    // the row saved below must hold.
    e->cmbTipoDocumento->setEditText(QStringLiteral("Pagos"));
    e->cmbTipoDocumento->setEditText(QStringLiteral("Otro"));
    EXPECT_EQ(e->TipoDocumentoSerie, kPagos) << "any other text keeps the kind last set";
    QTest::keyClicks(e->Txtserie, QStringLiteral("P"));
    click(e->cmdBrowser);
    click(e->cmdGuardar);
    EXPECT_EQ(valor(QStringLiteral("SELECT TIPO_DOCUMENTO FROM CLAFIEL WHERE SERIE = 'P'")).toString(),
              kPagos);
}

TEST_P(SeriesFormTest, theEditorsChecksStopTheSaveInTheirOrder)
{
    sucursal();
    click(lista->cmdAgregar);
    frmFiel *e = editor();
    ASSERT_NE(e, nullptr);
    struct Paso {
        std::function<void()> prepara;
        const char *texto;
        const char *titulo;
        // The field that the failed check must colour as required; null where the step expects
        // none.
        QLineEdit *campo;
    };
    // The steps build on each other in the same editor: each one supplies what the check before it
    // missed, so the save gets one check further. Moving a step would change which message comes
    // first.
    const Paso pasos[] = {
        {[] {}, "El campo Ubicacion es requerido", "VARNEL (Validando  el campo Ubicacion)", e->txtUbicacion},
        {[&] { e->txtUbicacion->setText(carpeta.filePath(QStringLiteral("no/existe"))); },
         "Especifique una úbicacion valida", "VARNEL (validando úbicacion)", e->txtUbicacion},
        {[&] { click(e->cmdBrowser); }, "El campo llave es requerido", "VARNEL (Validando  el campo llave)",
         e->txtllave},
        {[&] { click(e->Command1); }, "El campo Certificado es requerido",
         "VARNEL (Validando  el campo Certificado)", e->TxtCertificado},
        {[&] { click(e->Command2); }, "El campo Contraseña es requerido",
         "VARNEL (Validando  el campo Contraseña)", e->txtContrasena},
        {[&] { e->txtContrasena->setText(QStringLiteral("mala")); },
         "La contraseña no corresponde al archivo key", nullptr, nullptr},
    };
    for (const auto &p : pasos) {
        p.prepara();
        // Cleared after the preparation, since the dialogs it opens may leave messages, and the
        // first one read below must come from the save.
        sink.messages.clear();
        click(e->cmdGuardar);
        ASSERT_FALSE(sink.messages.isEmpty()) << p.texto;
        EXPECT_EQ(sink.messages[0].text, QString::fromUtf8(p.texto));
        if (p.titulo) {
            EXPECT_EQ(sink.messages[0].title, QString::fromUtf8(p.titulo));
        }
        if (p.campo) {
            EXPECT_EQ(shell::ui::fondo(p.campo), shell::ui::kAmarilloRequerido) << p.texto;
        }
        // A refused save must leave the editor open, as the next step goes on with the same
        // pointer.
        EXPECT_NE(lista->editor(), nullptr) << "the editor stays open";
        EXPECT_EQ(cuenta(QStringLiteral("CLAFIEL")), 0);
    }
}

TEST_P(SeriesFormTest, aCertificateTheChecksRefuseChangesNothing)
{
    sucursal();
    click(lista->cmdAgregar);
    frmFiel *e = editor();
    ASSERT_NE(e, nullptr);
    // Swaps the file that the certificate dialog returns; the editor is already open and picks it
    // up at the click.
    certificado = pruebapki::cerVencido();
    click(e->Command2);
    EXPECT_FALSE(sink.messages.isEmpty());
    // A refused certificate leaves no trace in the number, the file name or the path, so a later
    // save cannot use half of it.
    EXPECT_EQ(e->TxtCertificado->text(), QString());
    EXPECT_EQ(e->TxtArchiCerti->text(), QString());
    EXPECT_EQ(e->RutaCertificado, QString());

    // A dialog closed without a file changes nothing either.
    certificado.clear();
    sink.messages.clear();
    click(e->Command2);
    EXPECT_TRUE(sink.messages.isEmpty());
}

// A name typed at the first start that the certificate does not hold: the operator is told the
// certificate's name and takes it, and the same certificate is then accepted and saved.
TEST_P(SeriesFormTest, aMistypedIssuerNameIsCorrectedFromTheCertificatesMessage)
{
    struct Caso {
        bool corrige;
        const char *nombreFinal;
    };
    // The refusal comes first and must leave the name as typed; the second round accepts the
    // correction and goes on to save a series.
    const Caso casos[] = {{false, "EMPRESA PRUEBA"}, {true, "EMPRESA DE PRUEBA SA DE CV"}};
    sucursal();
    for (const auto &c : casos) {
        // Only a correction this case opens counts, not one an earlier test left open.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("FrmReinicializarSistema"))
                delete w;
        // Puts the wrong name back for each round. The RFC is the right one, so the name is all
        // that separates the issuer from the certificate.
        ejecuta(QStringLiteral("UPDATE VARSIS SET CONTRIBUYENTE = 'EMPRESA PRUEBA', RFC = 'EPR010101AB1'"));
        click(lista->cmdAgregar);
        frmFiel *e = editor();
        ASSERT_NE(e, nullptr);
        sink.messages.clear();
        // Ok closes the message that the certificate is not the taxpayer's, and the second answer
        // says whether to take the name from it.
        sink.answers = {platform::Answer::Ok, c.corrige ? platform::Answer::Yes : platform::Answer::No};
        click(e->Command2);
        ASSERT_GE(sink.messages.size(), 2) << pruebasetup::mensajes(sink);
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("EL CERTIFICADO NO PERTENECE AL CONTRIBUYENTE"));
        EXPECT_TRUE(
            sink.messages[1].text.contains(QStringLiteral("EMPRESA DE PRUEBA SA DE CV (RFC EPR010101AB1)")))
            << sink.messages[1].text.toStdString();
        QWidget *correccion = nullptr;
        // Searched again after the click, and only among visible windows, so a window that was
        // closed but not yet deleted does not count.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("FrmReinicializarSistema") && w->isVisible())
                correccion = w;
        if (c.corrige) {
            ASSERT_NE(correccion, nullptr);
            EXPECT_TRUE(testsupport::muestraSinCortes(correccion, QStringLiteral("FrmReinicializarSistema")));
            for (const char *etiqueta : {"lblContribuyente", "lblRfc"}) {
                auto *l = correccion->findChild<QLabel *>(QString::fromLatin1(etiqueta));
                ASSERT_NE(l, nullptr) << etiqueta;
                EXPECT_TRUE(l->font().bold()) << etiqueta << ": a caption, bold as the group's";
            }
            auto *nombre = correccion->findChild<QLineEdit *>(QStringLiteral("txtContribuyente"));
            ASSERT_NE(nombre, nullptr);
            // The correction opens with the certificate's name already filled in, so the operator
            // only has to confirm it.
            EXPECT_EQ(nombre->text(), QStringLiteral("EMPRESA DE PRUEBA SA DE CV"));
            sink.messages.clear();
            click(correccion->findChild<QPushButton *>(QStringLiteral("CmdActualizarContribuyente")));
            EXPECT_EQ(sink.messages.size(), 2) << pruebasetup::mensajes(sink);
            EXPECT_FALSE(correccion->isVisible());
            // The name lives in three places: the running context, the saved settings and the
            // VARSIS table. All three are checked, as one left behind would bring the old name
            // back.
            EXPECT_EQ(ctx->NombreContribuyente, QStringLiteral("EMPRESA DE PRUEBA SA DE CV"));
            const auto guardados = setup::LeeDatosGuardados(*settings, ctx->secretos);
            ASSERT_TRUE(guardados.ok());
            EXPECT_EQ(guardados->emisor.nombre, QStringLiteral("EMPRESA DE PRUEBA SA DE CV"));
            EXPECT_EQ(e->RutaCertificado, certificado) << "the certificate is taken once the name is right";
            delete correccion;
        } else {
            EXPECT_EQ(correccion, nullptr);
            EXPECT_EQ(e->RutaCertificado, QString());
        }
        EXPECT_EQ(valor(QStringLiteral("SELECT CONTRIBUYENTE FROM VARSIS")).toString(),
                  QString::fromLatin1(c.nombreFinal));
        // Completes the editor without choosing the certificate again, which shows that the one
        // refused at first is now truly held. In the other round the editor is cancelled so that
        // the next can open its own.
        if (c.corrige) {
            click(e->Command1);
            click(e->cmdBrowser);
            QTest::keyClicks(e->Txtserie, QStringLiteral("A"));
            e->txtContrasena->setText(QString::fromUtf8(s_csd->password));
            click(e->cmdGuardar);
            EXPECT_EQ(lista->editor(), nullptr) << pruebasetup::mensajes(sink);
            EXPECT_EQ(cuenta(QStringLiteral("CLAFIEL")), 1);
        } else {
            click(e->cmdCancel);
        }
    }
}

// The editor as the list's buttons open it: to add beside a stored series, then to change it.
// A series that no branch names is stamped without its QR and PDF: the editor says so at its save,
// naming the series, the branch and the kind; a series a branch names goes without a word.
TEST_P(SeriesFormTest, aSeriesNoBranchNamesIsToldAtItsSave)
{
    sucursal();
    for (const char *serie : {"A", "C"}) {
        // Failures inside agregaSerie do not say which series was being added; the trace adds its
        // name.
        SCOPED_TRACE(serie);
        sink.messages.clear();
        agregaSerie(serie);
        // A fatal failure in the helper only ends the helper, so the test stops here before
        // reading its messages.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GE(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("La Serie ha sido guardada."));
        // A is the branch's invoice series, so saving it brings the confirmation and nothing more;
        // only C goes on to the warning.
        if (QByteArray(serie) == "A") {
            EXPECT_EQ(sink.messages.size(), 1) << pruebasetup::mensajes(sink);
            continue;
        }
        ASSERT_EQ(sink.messages.size(), 2) << pruebasetup::mensajes(sink);
        EXPECT_EQ(
            sink.messages[1].text,
            QStringLiteral("Ninguna sucursal nombra la Serie C: sus documentos se timbrarían sin su código "
                           "QR ni su PDF. Escríbala en los datos de la sucursal 1 (Formato de Impresión) "
                           "como su serie de Arrendamientos."));
        EXPECT_EQ(sink.messages[1].icon, platform::Icon::Warning);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(SeriesFormTest, theEditorOpensWithItsTextUncut)
{
    sucursal();
    agregaSerie("A");
    // The search leaves A in the grid, which gives the modify button a series to open.
    lista->txtBusqueda->setText(QStringLiteral("A"));
    click(lista->cmdBuscar);
    const struct {
        QPushButton *boton;
        const char *captura;
    } casos[] = {{lista->cmdAgregar, "frmFiel-agregar"}, {lista->cmdModificar, "frmFiel-modificar"}};
    for (const auto &c : casos) {
        click(c.boton);
        ASSERT_NE(editor(), nullptr) << c.captura;
        EXPECT_TRUE(testsupport::muestraSinCortes(editor(), QString::fromLatin1(c.captura)));
    }
}

TEST_P(SeriesFormTest, modifyAndDeleteWorkOnTheSeriesTheListShows)
{
    sucursal();
    agregaSerie("A");
    agregaSerie("B");
    // Two series exist, but only B is shown, so what follows must act on the row in the grid and
    // not on the first in the table.
    lista->txtBusqueda->setText(QStringLiteral("B"));
    click(lista->cmdBuscar);

    click(lista->cmdModificar);
    frmFiel *e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Modificando Datos Hacienda "));
    EXPECT_EQ(e->Txtserie->text(), QStringLiteral("B"));
    // The name cannot be edited here, so the save changes B's row and cannot turn it into another
    // series.
    EXPECT_TRUE(e->Txtserie->isReadOnly());
    EXPECT_TRUE(e->Chkactivar->isChecked());
    EXPECT_EQ(e->txtUbicacion->text(), QString(salida + QStringLiteral("/")));
    e->cmbTipoDocumento->setEditText(kPagos);
    sink.messages.clear();
    // Neither files nor password are given again; what the row already holds is enough to save the
    // new kind.
    click(e->cmdGuardar);
    EXPECT_EQ(lista->editor(), nullptr) << pruebasetup::mensajes(sink);
    EXPECT_EQ(valor(QStringLiteral("SELECT TIPO_DOCUMENTO FROM CLAFIEL WHERE SERIE = 'B'")).toString(),
              kPagos);

    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("La Serie ha sido guardada."));

    // The list's delete asks first; No leaves everything.
    sink.messages.clear();
    // A single No is queued, so it answers the first delete and is used up.
    sink.answers = {platform::Answer::No};
    click(lista->cmdEliminar);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("¿Desea Eliminar la Serie B? "));
    EXPECT_EQ(sink.messages[0].title, QStringLiteral("Confirmación"));
    EXPECT_EQ(cuenta(QStringLiteral("CLAFIEL")), 2);
    sink.messages.clear();
    // With no answer queued, the sink's default lets the delete go ahead, and a second message
    // confirms it.
    click(lista->cmdEliminar);
    ASSERT_EQ(sink.messages.size(), 2);
    EXPECT_EQ(sink.messages[1].text, QStringLiteral("La Serie ha sido eliminada."));
    // The list repeats its search for B and finds nothing, although A is still in the table.
    EXPECT_EQ(lista->FIELES->rowCount(), 0) << "searched again";
    EXPECT_EQ(cuenta(QStringLiteral("CLAFIEL")), 1);

    // The hidden delete through the editor.
    lista->txtBusqueda->setText(QStringLiteral("A"));
    click(lista->cmdBuscar);
    lista->Command4->click();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->windowTitle(), QStringLiteral("Borrando Datos Hacienda"));
    sink.messages.clear();
    // In this mode the editor's save button deletes the series it shows.
    click(editor()->cmdGuardar);
    EXPECT_EQ(cuenta(QStringLiteral("CLAFIEL")), 0);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("La Serie ha sido eliminada."));
}

TELORINA_DB_TEST_SUITE(SeriesFormTest);

} // namespace

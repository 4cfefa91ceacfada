/*
 * Drives the customer editor and the customer list with simulated keys and clicks, against a
 * database the fixture prepares for each case. The fixture builds a context whose messages go to a
 * recording sink, gives the user CAJERO the right to add customers and fills the payment-form and
 * regime catalogs. The cases then read the outcome from the widgets, from the recorded messages
 * and from the CLIENTES table. Editor cases cover modes, key filters, checks, rights and storage;
 * list cases cover searching, reloading, opening the editor and copying a chosen customer into a
 * capture form. A case that counts messages after several actions empties the sink before the
 * action it is about.
 */
#include "masterdata/ClienteDb.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmGridClientes.h"
#include "platform/settings/Settings.h"
#include "schema/Esquema.h"
#include "shell/Contexto.h"
#include "shell/Restauracion.h"
#include "shell/ui/FormHelpers.h"
#include "support/BaseEsquema.h"
#include "support/ContextoForma.h"
#include "support/OperadorPrueba.h"
#include "support/TestDb.h"
#include "support/TextoCortado.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using masterdata::Cliente;
using masterdata::ui::frmClientes;
using masterdata::ui::frmGridClientes;
using shell::Permiso;

namespace masterdata {
// GoogleTest finds this printer by argument-dependent lookup, so it has to live in the namespace
// of Cliente. A missing plazo prints as -1, and retIva and retIsr are printed with nothing between
// them, so "01" means that retIsr alone is set. Colonia, ciudad and estado are among the fields
// left out: customers that differ only there print alike.
static void PrintTo(const Cliente &c, std::ostream *os)
{
    *os << c.id << " " << c.contribuyente.toStdString() << " | " << c.rfc.toStdString() << " | "
        << c.direccion.toStdString() << " | " << c.cp.toStdString() << " | " << c.plazo.value_or(-1) << " | "
        << c.metodoPago.toStdString() << " | " << c.numCtaPag.toStdString() << " | " << c.retIva << c.retIsr
        << " | " << c.regimen.toStdString();
}
} // namespace masterdata

namespace {

// The schema's administrator, who stores the rows a case starts from.
const QString kAdminEsquema = QStringLiteral("ADMIN");

// The background expected on a box that failed its check; a box that passes is expected to be
// white.
const QColor kAmarillo(255, 255, 128);

std::string texto(const QString &s)
{
    return s.toStdString();
}

using testsupport::teclea;

// Fixture shared by the editor and list cases. It works in two roles: rows a case starts from are
// stored as the administrator, while the forms run as CAJERO, so preparing data does not depend on
// the rights under test.
class ClienteFormTest : public testsupport::BaseEsquema {
protected:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        // A skip or a fatal failure in the base set-up only ends that function, so it has to be
        // tested here. Returning early leaves ctx null, a state that exec and TearDown both
        // accept.
        if (IsSkipped() || HasFatalFailure())
            return;
        sink.messages.clear();
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QString());
        settings = estacion->settings.get();
        ctx = estacion->ctx.get();
        ASSERT_TRUE(ctx->cnSistema);
        // Set before the rights are stored, because they are stored under this name.
        ctx->UsuarioActual = QStringLiteral("CAJERO");
        // The editor's save reads the rights from the database: CAJERO may add, as the list lets him.
        ASSERT_TRUE(testsupport::fijaPermisosPrueba(
            ctx->db(), ctx->UsuarioActual,
            {QString::fromLatin1(shell::columnaPermiso(Permiso::p_agregar_clientes))}));
        // "Efectivo" has to be the first entry, since a case reads index 0, and the second
        // description has to keep its accent, since cases type it without one. A failed insert
        // ends only exec, but GoogleTest does not run a case body after a fatal failure in SetUp.
        for (const auto &[c, d] :
             {std::pair{"01", "Efectivo"}, std::pair{"03", "Transferencia electrónica de fondos"}})
            exec(QStringLiteral("INSERT INTO CAT_FORMAPAGO (C_FORMAPAGO, DESCRIPCION) VALUES (?, ?)"),
                 {QString::fromUtf8(c), QString::fromUtf8(d)});
        // Cases pick these by position: index 0 is 601 and index 1 is 605. 605 has the longest
        // description and is also the default regime in agrega, which is what the uncut-text case
        // relies on.
        for (const auto &[c, d] : {std::pair{"601", "General de Ley Personas Morales"},
                                   std::pair{"605", "Sueldos y Salarios e Ingresos Asimilados a Salarios"},
                                   std::pair{"616", "Sin obligaciones fiscales"}})
            exec(QStringLiteral("INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL, DESCRIPCION) VALUES (?, ?)"),
                 {QString::fromUtf8(c), QString::fromUtf8(d)});
    }
    // Also runs after a SetUp that returned early, where resetting the empty estacion does
    // nothing. ctx is cleared first because estacion owns what it points to, and the context is
    // gone before the base class tears down.
    void TearDown() override
    {
        ctx = nullptr;
        estacion.reset();
        DbTest::TearDown();
    }

    // Uses the context's connection once there is one, and the fixture's own before that. The
    // ASSERT leaves only this helper: the calling case is marked as failed but goes on with its
    // next line.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        auto r = ctx ? ctx->db().exec(sql, params) : db().exec(sql, params);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }
    // Replaces the user's rights in both places, the copy held by the context and the one in the
    // database that the editor's save reads, so that the two agree. An empty list takes every
    // right away.
    void permite(std::initializer_list<Permiso> flags)
    {
        ctx->PermisosUsuario = {};
        QStringList columnas;
        for (Permiso p : flags) {
            ctx->PermisosUsuario.asigna(p, 1);
            columnas << QString::fromLatin1(shell::columnaPermiso(p));
        }
        ASSERT_TRUE(testsupport::fijaPermisosPrueba(ctx->db(), ctx->UsuarioActual, columnas));
    }
    // A failed read is reported and gives an empty list. A case that expects an empty table
    // therefore still fails when the table could not be read.
    QList<Cliente> clientes()
    {
        auto r = masterdata::leeClientes(ctx->db());
        EXPECT_TRUE(r.ok());
        return r.valueOr({});
    }
    // Stores a customer directly, past the editor's checks and CAJERO's rights, and returns its
    // id, or 0 if the insert failed. The values are chosen to be recognised later: plazo 15,
    // account 9876, and retIsr set while retIva is not, so that swapped flags would show.
    qint64 agrega(const QString &nombre, const QString &rfc, const QString &regimen = QStringLiteral("605"))
    {
        Cliente c;
        c.contribuyente = nombre;
        c.rfc = rfc;
        c.direccion = QStringLiteral("REFORMA 1");
        c.colonia = QStringLiteral("CENTRO");
        c.ciudad = QStringLiteral("MERIDA");
        c.estado = QStringLiteral("YUCATAN");
        c.cp = QStringLiteral("97000");
        c.pais = QStringLiteral("MEXICO");
        c.delegacion = QStringLiteral("CENTRO");
        c.plazo = 15;
        c.metodoPago = QStringLiteral("Efectivo");
        c.numCtaPag = QStringLiteral("9876");
        c.regimen = regimen;
        c.retIsr = 1;
        return insertaCliente(ctx->db(), {kAdminEsquema, shell::MarcaLectura(ctx->db())}, c).valueOr(0);
    }

    // A complete customer typed into the editor.
    void llena(frmClientes &f)
    {
        // Typed in lower case on purpose: the boxes turn it into capitals, and the double space in
        // the address is reduced to one by the save. The country is left as the form loads it, and
        // the payment form stays empty, which the checks accept.
        teclea(f.txtNombreCliente, QStringLiteral("comercial o'brien"));
        teclea(f.txtRFC, QStringLiteral("cob010203ab1"));
        teclea(f.txtDireccion, QStringLiteral("av.  juárez 12"));
        teclea(f.txtColonia, QStringLiteral("centro"));
        teclea(f.txtCiudad, QStringLiteral("mérida"));
        teclea(f.txtEstado, QStringLiteral("yucatán"));
        teclea(f.txtCodigoPostal, QStringLiteral("97000"));
        f.txtRegimenFiscalReceptor->setCurrentIndex(0);
    }

    // Hands the widget a focus-out event directly, so its leave handler runs without a shown or
    // active window. sendEvent is synchronous, so the results can be checked on the next line; the
    // focus itself does not move.
    static void sale(QWidget *w)
    {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &e);
    }

    // Declared before estacion, which is built with it: members are destroyed in reverse order, so
    // the sink outlives the context that reports to it.
    platform::RecordingSink sink;
    // Owns the objects behind settings and ctx, which are plain borrowed pointers and must not be
    // used after estacion is reset.
    std::unique_ptr<testsupport::ContextoForma> estacion;
    platform::settings::Settings *settings = nullptr;
    shell::Contexto *ctx = nullptr;
};

// The editor's mode is a number: 1 adds, 2 modifies, 3 deletes. Deleting locks the entries but
// leaves both buttons working, and the customer's number stays locked in all three modes.
TEST_P(ClienteFormTest, loadFillsTheListsAndDisablesByMode)
{
    const struct {
        int accion;
        const char *titulo;
        bool entradas;
    } casos[] = {{1, "Agregando un cliente", true},
                 {2, "Modificando un cliente", true},
                 {3, "Eliminando un cliente", false}};
    for (const auto &c : casos) {
        frmClientes f(*ctx, c.accion);
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.titulo));
        EXPECT_FALSE(f.tdbCliente->isEnabled());
        for (QWidget *w :
             std::initializer_list<QWidget *>{f.txtNombreCliente, f.txtRFC, f.txtCodigoPostal, f.tdbPlazo,
                                              f.txtMetodoPago, f.txtRegimenFiscalReceptor, f.optNacional})
            EXPECT_EQ(w->isEnabled(), c.entradas) << texto(w->objectName()) << " in mode " << c.accion;
        EXPECT_TRUE(f.cmdAceptar->isEnabled());
        EXPECT_TRUE(f.Command2->isEnabled());
        EXPECT_EQ(f.txtPais->text(), QStringLiteral("MEXICO"));
        ASSERT_EQ(f.txtMetodoPago->count(), 2);
        EXPECT_EQ(f.txtMetodoPago->itemText(0), QStringLiteral("Efectivo"));
        // The lists are filled but nothing is chosen in them. A regime selected on loading would
        // get past the required-field check without the user having picked it.
        EXPECT_EQ(f.txtMetodoPago->currentText(), QString());
        ASSERT_EQ(f.txtRegimenFiscalReceptor->count(), 3);
        EXPECT_EQ(f.txtRegimenFiscalReceptor->itemText(0),
                  QStringLiteral("601 - General de Ley Personas Morales"));
        EXPECT_EQ(f.txtRegimenFiscalReceptor->currentIndex(), -1);
        // The form is not shown here, so isVisible would be false for any child. isVisibleTo asks
        // whether the box would appear if the form did.
        EXPECT_FALSE(f.ChkRetIVA->isVisibleTo(&f));
    }
}

// The editor as the list opens it, in each mode, with the longest regime of the list chosen.
TEST_P(ClienteFormTest, theEditorOpensWithItsTextUncut)
{
    agrega(QStringLiteral("COMERCIAL DEL SURESTE"), QStringLiteral("CSU010203AB1"));
    const Cliente guardado = clientes().value(0);
    for (int accion : {1, 2, 3}) {
        frmClientes f(*ctx, accion);
        // Adding starts from an empty form, so only modes 2 and 3 receive the stored customer,
        // whose regime 605 gives the longest text of the list.
        if (accion != 1)
            f.EscribeCliente(guardado, shell::MarcaLectura(ctx->db()));
        EXPECT_TRUE(testsupport::muestraSinCortes(&f, QStringLiteral("frmClientes-%1").arg(accion)));
    }
}

// One editor serves the whole table, and real key events are used because the filters act on
// typing, not on text set by code. Some boxes only drop characters, some also capitalise, and the
// mail and account boxes take these samples unchanged.
TEST_P(ClienteFormTest, keyFiltersOfTheBoxes)
{
    frmClientes f(*ctx, 1);
    const struct {
        QLineEdit *caja;
        const char *tecleado;
        const char *queda;
    } casos[] = {
        // The name takes what the authority's pattern takes: anything but "|".
        {f.txtNombreCliente, "peña & cía. <s.a.>", "PEÑA & CÍA. <S.A.>"},
        {f.txtNombreCliente, "müller holdings llc", "MÜLLER HOLDINGS LLC"},
        {f.txtRFC, "xa-xx 0101", "XAXX0101"},
        {f.txtCodigoPostal, "9a7.0x00", "97000"},
        {f.txtCodigoPostal, "123456", "97000"},
        // The payment form's names keep their accents ("Transferencia electrónica").
        {f.txtMetodoPago->lineEdit(), "tarjeta ñ/é-1,2.|", "TARJETA ÑÉ-1,2."},
        {f.txtCorreoElectronico, "Ventas@Example.com", "Ventas@Example.com"},
        {f.txtNumCtaPag, "ab-12", "ab-12"},
    };
    for (const auto &c : casos) {
        // The postal code is not emptied between its two rows. The first leaves "97000" once the
        // letters and the dot of "9a7.0x00" are dropped; typing "123456" into the box that already
        // holds five digits must then add nothing.
        if (c.caja != f.txtCodigoPostal || c.caja->text().isEmpty())
            c.caja->clear();
        teclea(c.caja, QString::fromUtf8(c.tecleado));
        EXPECT_EQ(c.caja->text(), QString::fromUtf8(c.queda)) << c.tecleado;
    }
    // The payment-form box takes no 100th character; Backspace still works.
    f.txtMetodoPago->setEditText(QString(99, u'A'));
    teclea(f.txtMetodoPago->lineEdit(), QStringLiteral("B"));
    EXPECT_EQ(f.txtMetodoPago->currentText().size(), 99);
    QTest::keyClick(f.txtMetodoPago->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(f.txtMetodoPago->currentText().size(), 98);
    // A key the filter accepts comes back with its own code.
    EXPECT_EQ(f.SoloLetras('C'), int('C'));

    // Stored texts are shown as they are, and typing does not filter what was already there.
    Cliente guardado;
    guardado.contribuyente = QStringLiteral("Müller <ü>");
    guardado.metodoPago = QStringLiteral("Tarjeta de crédito");
    f.EscribeCliente(guardado, shell::MarcaLectura(ctx->db()));
    EXPECT_EQ(f.txtNombreCliente->text(), guardado.contribuyente);
    EXPECT_EQ(f.txtMetodoPago->currentText(), guardado.metodoPago);
    // Moves the cursor to the end without selecting, so the next key appends. Only that key is
    // capitalised: "Müller <ü>" keeps its lower case and gains "X".
    f.txtNombreCliente->end(false);
    teclea(f.txtNombreCliente, QStringLiteral("x"));
    EXPECT_EQ(f.txtNombreCliente->text(), QStringLiteral("Müller <ü>X"));
}

// Each row takes a complete form, spoils one control and expects exactly one warning, with that
// control coloured and focused. Every row is refused, so the table must stay empty through the
// whole loop.
TEST_P(ClienteFormTest, checksStopAtTheFirstFailingBox)
{
    // A second regime of companies, after the others in the list.
    exec(QStringLiteral(
        "INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL, DESCRIPCION) VALUES ('603', 'Personas "
        "Morales con Fines no Lucrativos')"));
    // The control is given by its object name. Blanks alone count as an empty RFC, and
    // "COB010203AB" is the valid "COB010203AB1" without its last character. "personas morales" is
    // ambiguous only because of the 603 row added above, which shares those words with 601.
    const struct {
        const char *control;
        const char *valor; // typed after emptying the box
        const char *titulo;
        const char *mensaje;
    } casos[] = {
        {"txtNombreCliente", "", "VARNEL (Validando  el campo NombreCliente)",
         "El campo NombreCliente es requerido"},
        {"txtNombreCliente", "MÜLLER | HOLDINGS", "VARNEL (Validando  el campo NombreCliente)",
         "El campo NombreCliente no puede llevar el carácter \"|\""},
        {"txtRFC", "  ", "VARNEL (Validando  el campo RFC)", "El campo RFC es requerido"},
        {"txtRFC", "COB010203AB", "VARNEL (validando RFC)", "Configuracíon del RFC no valida"},
        {"txtDireccion", "", "VARNEL (Validando  el campo Direccion)", "El campo Direccion es requerido"},
        {"txtColonia", "", "VARNEL (Validando  el campo Colonia)", "El campo Colonia es requerido"},
        {"txtCiudad", "", "VARNEL (Validando  el campo Ciudad)", "El campo Ciudad es requerido"},
        {"txtEstado", "", "VARNEL (Validando  el campo Estado)", "El campo Estado es requerido"},
        {"txtCodigoPostal", "", "VARNEL (Validando  el campo CodigoPostal)",
         "El campo CodigoPostal es requerido"},
        {"txtPais", "", "VARNEL (Validando  el campo Pais)", "El campo Pais es requerido"},
        // The payment form is one of the catalog's, typed by its name, or none (saved as "NO
        // IDENTIFICADO"): a text that names none of them is never stored as the customer's.
        {"txtMetodoPago", "CHEQUE NOMINATIVO", "TELORINA",
         "El campo FormaPago no es válido: \"CHEQUE NOMINATIVO\" no está en la lista; elija uno de la "
         "lista."},
        {"txtRegimenFiscalReceptor", "", "VARNEL (Validando  el campo RegimenFiscalReceptor)",
         "El campo RegimenFiscalReceptor es requerido"},
        {"txtRegimenFiscalReceptor", "999", "TELORINA",
         "El campo RegimenFiscalReceptor no es válido: \"999\" no está en la lista; elija uno de la lista."},
        // Words found in two names, a beginning of a key, a beginning of a name: none is meant.
        {"txtRegimenFiscalReceptor", "personas morales", "TELORINA",
         "El campo RegimenFiscalReceptor no es válido: \"personas morales\" no está en la lista; elija uno "
         "de la lista."},
        {"txtRegimenFiscalReceptor", "60", "TELORINA",
         "El campo RegimenFiscalReceptor no es válido: \"60\" no está en la lista; elija uno de la lista."},
        {"txtMetodoPago", "transf", "TELORINA",
         "El campo FormaPago no es válido: \"transf\" no está en la lista; elija uno de la lista."},
    };
    for (const auto &c : casos) {
        frmClientes f(*ctx, 1);
        llena(f);
        QWidget *control = f.findChild<QWidget *>(QString::fromUtf8(c.control));
        ASSERT_TRUE(control) << c.control;
        // The text is set by code to get round the key filters. Typed in, the "|" would be dropped
        // from the name and the check for it would have nothing to find.
        if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setEditText(QString::fromUtf8(c.valor));
        else
            qobject_cast<QLineEdit *>(control)->setText(QString::fromUtf8(c.valor));
        sink.messages.clear();
        QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
        ASSERT_EQ(sink.messages.size(), 1) << c.control;
        EXPECT_EQ(sink.messages.first().title, QString::fromUtf8(c.titulo));
        EXPECT_EQ(sink.messages.first().text, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(sink.messages.first().icon, platform::Icon::Warning);
        EXPECT_EQ(shell::ui::fondo(control), kAmarillo) << c.control;
        // focusWidget gives the child that last asked for the focus, even though the form is not
        // shown or active.
        EXPECT_EQ(f.focusWidget(), control) << c.control;
        EXPECT_EQ(f.txtNombreCliente->text(), control == f.txtNombreCliente
                                                  ? QString::fromUtf8(c.valor)
                                                  : QStringLiteral("COMERCIAL O'BRIEN"))
            << "nothing is cleaned before the checks pass";
        EXPECT_TRUE(clientes().isEmpty()) << c.control;
    }
}

// Follows one customer from the keys to the stored row, including the fields left untouched: an
// unset plazo is stored as 0 and an empty payment form as "NO IDENTIFICADO".
TEST_P(ClienteFormTest, addCleansAndStoresTheCustomer)
{
    frmClientes f(*ctx, 1);
    llena(f);
    teclea(f.txtNumCtaPag, QStringLiteral("123"));
    // Replaces the regime 601 chosen by llena. The list shows code and description together, yet
    // only the code "605" must reach the column.
    f.txtRegimenFiscalReceptor->setCurrentIndex(1);
    QSignalSpy guardado(&f, &frmClientes::clienteGuardado);
    // Shown so that the visibility check after the click means something: a form that was not
    // opened would count as hidden without the save having closed it.
    f.show();
    QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(testsupport::soloInforma(sink, "Datos Almacenados Correctamente."));
    EXPECT_EQ(guardado.count(), 1);
    EXPECT_FALSE(f.isVisible());
    const auto lista = clientes();
    ASSERT_EQ(lista.size(), 1);
    const Cliente &c = lista.first();
    EXPECT_EQ(c.contribuyente, QStringLiteral("COMERCIAL O'BRIEN")) << "one apostrophe";
    EXPECT_EQ(c.rfc, QStringLiteral("COB010203AB1"));
    EXPECT_EQ(c.direccion, QStringLiteral("AV. JUÁREZ 12"));
    EXPECT_EQ(c.ciudad, QStringLiteral("MÉRIDA"));
    EXPECT_EQ(c.pais, QStringLiteral("MEXICO"));
    EXPECT_EQ(c.plazo, 0);
    EXPECT_EQ(c.metodoPago, QStringLiteral("NO IDENTIFICADO"));
    EXPECT_TRUE(f.txtMetodoPago->currentText().isEmpty()) << "no payment form is shown as none";
    EXPECT_EQ(c.numCtaPag, QStringLiteral("123")) << "a short account is stored all the same";
    EXPECT_EQ(c.regimen, QStringLiteral("605"));
    EXPECT_EQ(c.retIva, 0);
    EXPECT_EQ(c.retIsr, 0);
}

// A typed payment form is matched against the catalog's code or name, ignoring accents, case and
// surrounding blanks, and the catalog's own spelling is what gets stored. Whole words from the
// name are enough: "transferencia" is accepted here, while the cut word "transf" is refused in the
// checks case.
TEST_P(ClienteFormTest, aPaymentFormTypedByItsNameOrCodeIsStoredAsTheCatalogNamesIt)
{
    // The list shows the names alone; an office types the code as often as the name.
    for (const char *tecleado :
         {"transferencia electronica", "transferencia", "TRANSFERENCIA", "03", " 03 "}) {
        // Emptied on each pass, so the single row found afterwards comes from the spelling being
        // tried.
        exec(QStringLiteral("DELETE FROM CLIENTES"));
        frmClientes f(*ctx, 1);
        llena(f);
        teclea(f.txtMetodoPago->lineEdit(), QString::fromUtf8(tecleado));
        sink.messages.clear();
        QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
        EXPECT_TRUE(testsupport::soloInforma(sink, "Datos Almacenados Correctamente.")) << tecleado;
        const auto lista = clientes();
        ASSERT_EQ(lista.size(), 1) << tecleado;
        EXPECT_EQ(lista.first().metodoPago, QStringLiteral("Transferencia electrónica de fondos"))
            << tecleado;
    }
}

TEST_P(ClienteFormTest, aTypedRegimeLongerThanItsColumnIsRefused)
{
    frmClientes f(*ctx, 1);
    llena(f);
    f.txtRegimenFiscalReceptor->setEditText(QString(25, u'6'));
    QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.first().text.contains(QStringLiteral("RegimenFiscalReceptor")));
    EXPECT_EQ(f.focusWidget(), f.txtRegimenFiscalReceptor);
    EXPECT_TRUE(clientes().isEmpty());
    // Corrected in the same editor, which shows that a refused save leaves the form usable. The
    // bare code is matched to "616 - Sin obligaciones fiscales" and stored as "616".
    f.txtRegimenFiscalReceptor->setEditText(QStringLiteral("616"));
    sink.messages.clear();
    QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(testsupport::soloInforma(sink, "Datos Almacenados Correctamente."));
    ASSERT_EQ(clientes().size(), 1);
    EXPECT_EQ(clientes().first().regimen, QStringLiteral("616")) << "a typed code without description";
}

// Holding the rights for other customer actions does not help: each mode needs its own flag or
// p_todo. The refusal comes from the save, after the editor has already opened and been filled.
TEST_P(ClienteFormTest, modifyAndDeleteNeedTheirFlagOrAll)
{
    const struct {
        int accion;
        std::initializer_list<Permiso> flags;
        bool permitido;
    } casos[] = {
        {2, {}, false},
        {2, {Permiso::p_agregar_clientes, Permiso::p_eliminar_clientes}, false},
        {2, {Permiso::p_modificar_clientes}, true},
        {2, {Permiso::p_todo}, true},
        {3, {Permiso::p_modificar_clientes}, false},
        {3, {Permiso::p_eliminar_clientes}, true},
        {3, {Permiso::p_todo}, true},
    };
    for (const auto &c : casos) {
        exec(QStringLiteral("DELETE FROM CLIENTES"));
        agrega(QStringLiteral("ORIGINAL"), QStringLiteral("ORI010101AAA"));
        const Cliente antes = clientes().first();
        // Set on every pass because the rights of the previous row would otherwise remain, and a
        // p_todo left over would let the next row through.
        permite(c.flags);
        frmClientes f(*ctx, c.accion);
        f.EscribeCliente(antes, shell::MarcaLectura(ctx->db()));
        f.txtNombreCliente->setText(QStringLiteral("  CAMBIADO  "));
        sink.messages.clear();
        QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
        if (!c.permitido) {
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_EQ(sink.messages.first().title, QStringLiteral("TELORIN"));
            EXPECT_EQ(sink.messages.first().text,
                      QStringLiteral("CAJERO no tiene permisos para este modulo"));
            EXPECT_EQ(sink.messages.first().icon, platform::Icon::Information);
            EXPECT_EQ(clientes(), QList<Cliente>{antes});
            // The name was set as "  CAMBIADO  ". Finding it trimmed after a refusal shows the
            // order of the steps when modifying: the texts are cleaned first and the rights are
            // tested afterwards.
            if (c.accion == 2) {
                EXPECT_EQ(f.txtNombreCliente->text(), QStringLiteral("CAMBIADO"))
                    << "the cleaned text is shown";
            }
            continue;
        }
        EXPECT_TRUE(testsupport::soloInforma(sink, c.accion == 2 ? "Datos Modificados Correctamente."
                                                                 : "Datos Eliminados Correctamente."));
        if (c.accion == 2) {
            // The expected row is the old one with only the name changed, so a column lost or
            // reset by the update, such as retIsr = 1 or plazo = 15, makes the comparison fail.
            Cliente esperado = antes;
            esperado.contribuyente = QStringLiteral("CAMBIADO");
            EXPECT_EQ(clientes(), QList<Cliente>{esperado}) << "every column written back, flags kept";
        } else {
            EXPECT_TRUE(clientes().isEmpty());
        }
    }
}

// An incomplete customer must still be removable. The row holds nothing but the RFC "MAL", which
// the checks made when adding would refuse, so it is inserted with plain SQL.
TEST_P(ClienteFormTest, deleteRunsNoFieldCheck)
{
    permite({Permiso::p_eliminar_clientes});
    exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES (?)"), {QStringLiteral("MAL")});
    const Cliente c = clientes().first();
    frmClientes f(*ctx, 3);
    f.EscribeCliente(c, shell::MarcaLectura(ctx->db()));
    QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(testsupport::soloInforma(sink, "Datos Eliminados Correctamente."));
    EXPECT_TRUE(clientes().isEmpty());
}

// The options write the RFC, but the RFC does not choose the option. Leaving the box only ever
// clears them, and does so when the text is no longer a generic RFC.
TEST_P(ClienteFormTest, genericRfcOptions)
{
    frmClientes f(*ctx, 1);
    QTest::mouseClick(f.optNacional, Qt::LeftButton);
    EXPECT_EQ(f.txtRFC->text(), masterdata::kRfcNacional);
    EXPECT_TRUE(f.optNacional->isChecked());
    sale(f.txtRFC);
    EXPECT_TRUE(f.optNacional->isChecked()) << "leaving with a generic RFC keeps the option";
    QTest::mouseClick(f.optExtranjero, Qt::LeftButton);
    EXPECT_EQ(f.txtRFC->text(), masterdata::kRfcExtranjero);
    EXPECT_FALSE(f.optNacional->isChecked());
    EXPECT_TRUE(f.optExtranjero->isChecked());
    // Taking off the last character is enough to make the RFC an ordinary one, though an
    // incomplete one. The options clear on leaving, and no message about its shape appears.
    QTest::keyClick(f.txtRFC, Qt::Key_Backspace);
    sale(f.txtRFC);
    EXPECT_FALSE(f.optNacional->isChecked());
    EXPECT_FALSE(f.optExtranjero->isChecked()) << "any other RFC clears both";
    f.txtRFC->clear();
    teclea(f.txtRFC, masterdata::kRfcNacional);
    sale(f.txtRFC);
    EXPECT_FALSE(f.optNacional->isChecked()) << "typing a generic RFC selects neither";
    EXPECT_TRUE(sink.messages.isEmpty()) << "leaving the box does not test the RFC's shape";
}

// Leaving the box with one to three characters gives a warning. An empty account is accepted, and
// surrounding blanks do not count: " 12 " is four characters long but is still too short. The
// warning does not block saving, as the add case shows with "123".
TEST_P(ClienteFormTest, shortAccountIsWarnedWhenLeavingTheBox)
{
    frmClientes f(*ctx, 1);
    const struct {
        const char *cuenta;
        bool aviso;
    } casos[] = {{"123", true}, {"1", true}, {"", false}, {"1234", false}, {" 12 ", true}};
    // The same editor runs through all the rows, so the empty one, coming after "1", also proves
    // that the yellow is taken back to white.
    for (const auto &c : casos) {
        sink.messages.clear();
        f.txtNumCtaPag->setText(QString::fromUtf8(c.cuenta));
        sale(f.txtNumCtaPag);
        EXPECT_EQ(sink.messages.size(), c.aviso ? 1 : 0) << c.cuenta;
        if (c.aviso) {
            EXPECT_EQ(sink.messages.first().title, QStringLiteral("VARNEL"));
            EXPECT_EQ(sink.messages.first().text,
                      QStringLiteral("La longitud minima para esta campo es de 4 digitos"));
            EXPECT_EQ(f.focusWidget(), f.txtNumCtaPag);
        }
        EXPECT_EQ(shell::ui::fondo(f.txtNumCtaPag), c.aviso ? kAmarillo : QColor(Qt::white)) << c.cuenta;
        EXPECT_EQ(f.txtNumCtaPag->text(), QString::fromUtf8(c.cuenta)) << "the text is never changed";
    }
}

// The three customers are chosen to tell searches apart: two names begin with "BETA", one of them
// contains a "%", and the RFC of "BETAS" has nothing in common with its name.
TEST_P(ClienteFormTest, listLoadsSearchesAndComesBackToEveryCustomer)
{
    agrega(QStringLiteral("ACME"), QStringLiteral("ACM010101AAA"));
    agrega(QStringLiteral("BETA 50%"), QStringLiteral("BET010101AAA"));
    agrega(QStringLiteral("BETAS"), QStringLiteral("ZZZ010101AAA"));
    frmGridClientes lista(*ctx);
    auto *modelo = lista.DataGrid1->model();
    EXPECT_EQ(modelo->rowCount(), 3);
    EXPECT_EQ(modelo->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CLIENTE"));
    EXPECT_EQ(modelo->headerData(16, Qt::Horizontal).toString(), QStringLiteral("REGIMENFISCALRECEPTOR"));
    // Only the first four columns are shown. The rest stay in the model, where the regime can
    // still be read at index 16.
    for (int col = 0; col < modelo->columnCount(); ++col)
        EXPECT_EQ(lista.DataGrid1->isColumnHidden(col), col > 3) << col;
    EXPECT_EQ(lista.cmbBuscar->currentText(), QStringLiteral("Contribuyente"));
    EXPECT_TRUE(lista.cmdAgregar->isVisibleTo(&lista));

    teclea(lista.Text1, QStringLiteral("beta 5"));
    EXPECT_EQ(lista.Text1->text(), QStringLiteral("BETA 5"));
    ASSERT_EQ(modelo->rowCount(), 1);
    EXPECT_EQ(modelo->index(0, 2).data().toString(), QStringLiteral("BETA 50%"));
    lista.Text1->clear();
    // An unescaped quote would break the query and leave a message in the sink, so both the empty
    // result and the empty sink matter.
    teclea(lista.Text1, QStringLiteral("x'%"));
    EXPECT_EQ(modelo->rowCount(), 0) << "quotes and wildcards are plain text";
    EXPECT_TRUE(sink.messages.isEmpty());

    // Changing the search column leaves the shown rows alone until something is typed. "zz" then
    // finds "BETAS", which only its RFC ZZZ010101AAA can explain.
    lista.cmbBuscar->setCurrentIndex(1);
    EXPECT_EQ(modelo->rowCount(), 0) << "choosing RFC does not search by itself";
    lista.Text1->clear();
    teclea(lista.Text1, QStringLiteral("zz"));
    ASSERT_EQ(modelo->rowCount(), 1);
    EXPECT_EQ(modelo->index(0, 2).data().toString(), QStringLiteral("BETAS"));

    // Stored without the list knowing, so only a fresh read can show it. Activation drops the
    // filter and returns the search column to the name, giving 4 rows although the box still reads
    // "ZZ".
    agrega(QStringLiteral("NUEVO"), QStringLiteral("NUE010101AAA"));
    QEvent activa(QEvent::WindowActivate);
    QApplication::sendEvent(&lista, &activa);
    EXPECT_EQ(modelo->rowCount(), 4) << "activation shows every customer again";
    EXPECT_EQ(lista.cmbBuscar->currentText(), QStringLiteral("Contribuyente"));
    EXPECT_EQ(lista.Text1->text(), QStringLiteral("ZZ")) << "the old search text stays";
}

// Inside a work area, the list has to reload when its sub-window becomes the active one, even
// though the main window does not change. The area owns the sub-windows, and they own the widgets
// created here with new.
TEST_P(ClienteFormTest, listInsideTheWorkAreaReloadsWhenItsSubWindowActivates)
{
    QMdiArea area;
    auto *lista = new frmGridClientes(*ctx);
    QMdiSubWindow *sub = area.addSubWindow(lista);
    area.show();
    sub->show();
    EXPECT_EQ(lista->DataGrid1->model()->rowCount(), 0);
    agrega(QStringLiteral("NUEVO"), QStringLiteral("NUE010101AAA"));
    // A second sub-window has to take the activation first: activating the one that is already
    // active would change nothing and trigger no reload.
    auto *otra = area.addSubWindow(new QWidget);
    otra->show();
    area.setActiveSubWindow(otra);
    area.setActiveSubWindow(sub);
    EXPECT_EQ(lista->DataGrid1->model()->rowCount(), 1);
}

// Shows where each right is tested. The list refuses to open the editor for adding without the
// flag, but opens it for modifying or deleting with no rights at all, since those are tested on
// saving.
TEST_P(ClienteFormTest, listOpensTheEditorAndReloadsAfterASave)
{
    const qint64 id = agrega(QStringLiteral("ACME"), QStringLiteral("ACM010101AAA"), QStringLiteral("616"));
    frmGridClientes lista(*ctx);

    permite({});
    QTest::mouseClick(lista.cmdAgregar, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().text, QStringLiteral("CAJERO no tiene permisos para este modulo"));
    EXPECT_FALSE(lista.editor());

    permite({Permiso::p_todo});
    sink.messages.clear();
    QTest::mouseClick(lista.cmdAgregar, Qt::LeftButton);
    ASSERT_TRUE(lista.editor());
    EXPECT_EQ(lista.editor()->Accion, 1);
    EXPECT_TRUE(lista.editor()->isModal());
    llena(*lista.editor());
    QTest::mouseClick(lista.editor()->cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(testsupport::soloInforma(sink, "Datos Almacenados Correctamente."));
    EXPECT_EQ(lista.DataGrid1->model()->rowCount(), 2) << "the editor asked the list to reload";

    permite({});
    // Modify and delete act on the grid's current row, so one has to be made current first. Row 0
    // is ACME, the customer whose id was kept above.
    lista.DataGrid1->setCurrentIndex(lista.DataGrid1->model()->index(0, 0));
    QTest::mouseClick(lista.cmdModificar, Qt::LeftButton);
    frmClientes *editor = lista.editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->Accion, 2);
    EXPECT_EQ(editor->tdbCliente->value(), id);
    EXPECT_EQ(editor->txtNombreCliente->text(), QStringLiteral("ACME"));
    EXPECT_EQ(editor->tdbPlazo->value(), 15);
    EXPECT_EQ(editor->txtMetodoPago->currentText(), QStringLiteral("Efectivo"));
    EXPECT_TRUE(editor->ChkRetISR->isChecked());
    EXPECT_FALSE(editor->ChkRetIVA->isChecked());
    EXPECT_EQ(editor->txtRegimenFiscalReceptor->currentText(),
              QStringLiteral("616 - Sin obligaciones fiscales"));
    // Closed before the delete is requested, so that the editor found next is the one opened in
    // mode 3.
    editor->close();

    QTest::mouseClick(lista.cmdEliminar, Qt::LeftButton);
    ASSERT_TRUE(lista.editor());
    EXPECT_EQ(lista.editor()->Accion, 3) << "no flag is tested when opening for a delete";
    EXPECT_FALSE(lista.editor()->txtNombreCliente->isEnabled());
    lista.editor()->close();
}

TEST_P(ClienteFormTest, emptyGridOpensNoEditor)
{
    frmGridClientes lista(*ctx);
    // With every right granted, a missing editor can only come from the empty grid and not from a
    // refusal.
    permite({Permiso::p_todo});
    QTest::mouseClick(lista.cmdModificar, Qt::LeftButton);
    QTest::mouseClick(lista.cmdEliminar, Qt::LeftButton);
    EXPECT_FALSE(lista.editor());
    EXPECT_TRUE(sink.messages.isEmpty());
}

// Stands in for a capture form: its customer fields record the order of their changes, and the
// postal code refills the city list as the capture form does.
class CapturaFalsa : public QWidget {
public:
    // With conPlazo false there is no txtPlazo, standing for a capture form that lacks the field;
    // the copy has to pass over it. The fields are reachable only by object name, and they are
    // created in a different order from the one the copy must follow.
    explicit CapturaFalsa(bool conPlazo)
    {
        for (const char *n : {"txtRFC", "txtNombreCliente", "txtColonia", "txtCiudad", "txtEstado",
                              "txtDelegacion", "txtPais"}) {
            auto *c = new QComboBox(this);
            c->setEditable(true);
            c->setObjectName(QLatin1String(n));
            // Capturing n by value is enough: it points to a string literal, which outlives the
            // loop. Each change adds an entry, so a field written twice would appear twice.
            connect(c, &QComboBox::editTextChanged, this, [this, n] { orden << QLatin1String(n); });
        }
        QStringList cajas = {QStringLiteral("txtCodigoPostal"), QStringLiteral("txtDireccion"),
                             QStringLiteral("txtNumCtaPag")};
        if (conPlazo)
            cajas << QStringLiteral("txtPlazo");
        for (const QString &n : cajas) {
            auto *e = new QLineEdit(this);
            e->setObjectName(n);
            connect(e, &QLineEdit::textChanged, this, [this, n] { orden << n; });
        }
        // Connected after the recording slot, and slots run in connection order, so the postal
        // code is noted before the refill. The refill leaves "DEL CATALOGO" as the city: a copy
        // that wrote the city before the postal code would lose it.
        connect(findChild<QLineEdit *>(QStringLiteral("txtCodigoPostal")), &QLineEdit::textChanged, this,
                [this] {
                    auto *ciudad = findChild<QComboBox *>(QStringLiteral("txtCiudad"));
                    // Keeps the refill out of orden, which must hold only what the copy itself
                    // writes.
                    const QSignalBlocker bloqueo(ciudad);
                    ciudad->clear();
                    ciudad->addItem(QStringLiteral("DEL CATALOGO"));
                });
    }
    // The name must be that of a field the constructor made, because the last cast is used without
    // a test; txtPlazo may be asked for only when conPlazo was true.
    QString texto(const char *n) const
    {
        QWidget *w = findChild<QWidget *>(QLatin1String(n));
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        return qobject_cast<QLineEdit *>(w)->text();
    }
    QStringList orden;
};

// Double-clicks a row, or, with a negative row, an empty spot five pixels in from the lower right
// corner of the grid. The list is shown and pending events are run first, because visualRect needs
// a laid-out grid. The single click before makes the row current, and column 1 is used because
// hidden columns have no rectangle to click.
void dobleClic(frmGridClientes &lista, int fila)
{
    lista.show();
    QTest::qWait(0);
    if (fila >= 0)
        QTest::mouseClick(lista.DataGrid1->viewport(), Qt::LeftButton, {},
                          lista.DataGrid1->visualRect(lista.DataGrid1->model()->index(fila, 1)).center());
    const QRect r =
        fila >= 0 ? lista.DataGrid1->visualRect(lista.DataGrid1->model()->index(fila, 1))
                  : QRect(lista.DataGrid1->viewport()->rect().bottomRight() - QPoint(5, 5), QSize(1, 1));
    QTest::mouseDClick(lista.DataGrid1->viewport(), Qt::LeftButton, {}, r.center());
}

// Runs the choice against a capture form with txtPlazo and one without it. Row 1 is BETA, so a
// copy that always took the first row would fail.
TEST_P(ClienteFormTest, selectionCopiesTheCustomerIntoTheCaptureForm)
{
    agrega(QStringLiteral("ACME"), QStringLiteral("ACM010101AAA"));
    agrega(QStringLiteral("BETA"), QStringLiteral("BET010101AAA"));
    for (const bool conPlazo : {true, false}) {
        CapturaFalsa captura(conPlazo);
        auto *lista = new frmGridClientes(*ctx, frmGridClientes::kSeleccion, &captura);
        lista->setAttribute(Qt::WA_DeleteOnClose);
        // Becomes null when the list is destroyed, so the end of the list can be checked without
        // touching a dangling pointer.
        QPointer<frmGridClientes> vigia(lista);
        EXPECT_FALSE(lista->cmdAgregar->isVisibleTo(lista));
        EXPECT_FALSE(lista->cmdModificar->isVisibleTo(lista));
        EXPECT_FALSE(lista->cmdEliminar->isVisibleTo(lista));
        dobleClic(*lista, 1);
        // The order is part of the contract: the postal code comes before the city because
        // changing it refills the city list. With txtPlazo missing, its entry drops out and the
        // account follows the country directly.
        QStringList esperado = {QStringLiteral("txtRFC"),          QStringLiteral("txtNombreCliente"),
                                QStringLiteral("txtCodigoPostal"), QStringLiteral("txtDireccion"),
                                QStringLiteral("txtColonia"),      QStringLiteral("txtCiudad"),
                                QStringLiteral("txtEstado"),       QStringLiteral("txtDelegacion"),
                                QStringLiteral("txtPais")};
        if (conPlazo)
            esperado << QStringLiteral("txtPlazo");
        esperado << QStringLiteral("txtNumCtaPag");
        EXPECT_EQ(captura.orden, esperado);
        EXPECT_EQ(captura.texto("txtRFC"), QStringLiteral("BET010101AAA"));
        EXPECT_EQ(captura.texto("txtNombreCliente"), QStringLiteral("BETA"));
        EXPECT_EQ(captura.texto("txtCiudad"), QStringLiteral("MERIDA")) << "written after the postal code";
        EXPECT_EQ(captura.texto("txtCodigoPostal"), QStringLiteral("97000"));
        EXPECT_EQ(captura.texto("txtNumCtaPag"), QStringLiteral("9876"));
        if (conPlazo) {
            EXPECT_EQ(captura.texto("txtPlazo"), QStringLiteral("15"));
        }
        QTest::qWait(0);
        // Deferred deletions wait for an event loop to regain control, and none is running around
        // the test, so they are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(vigia.isNull()) << "the list closes after the copy";
    }
}

// The lists here live on the stack, so closing must only hide them; isVisible can then still be
// asked. Each block destroys its windows before the next begins.
TEST_P(ClienteFormTest, selectionEdgeCases)
{
    // An empty grid: the list closes and writes nothing.
    {
        CapturaFalsa captura(true);
        frmGridClientes lista(*ctx, frmGridClientes::kSeleccion, &captura);
        dobleClic(lista, -1);
        EXPECT_FALSE(lista.isVisible());
        EXPECT_TRUE(captura.orden.isEmpty());
    }
    agrega(QStringLiteral("ACME"), QStringLiteral("ACM010101AAA"));
    // Catalogue mode: a double click does nothing.
    {
        frmGridClientes lista(*ctx);
        dobleClic(lista, 0);
        EXPECT_TRUE(lista.isVisible());
    }
    // The capture form closed before the double click: nothing is written, the list closes.
    {
        // On the heap so that it can be destroyed while the list is still open. The list has to
        // notice that its target is gone instead of writing through the old pointer.
        auto *captura = new CapturaFalsa(true);
        frmGridClientes lista(*ctx, frmGridClientes::kSeleccion, captura);
        delete captura;
        dobleClic(lista, 0);
        EXPECT_FALSE(lista.isVisible());
    }
    // Two selection windows copy each into its own capture form.
    {
        // Shows that the target belongs to each list: choosing in lb fills b, while a stays
        // untouched and la stays open.
        CapturaFalsa a(true), b(false);
        frmGridClientes la(*ctx, frmGridClientes::kSeleccion, &a);
        frmGridClientes lb(*ctx, frmGridClientes::kSeleccion, &b);
        la.show();
        dobleClic(lb, 0);
        EXPECT_TRUE(a.orden.isEmpty());
        EXPECT_EQ(b.texto("txtNombreCliente"), QStringLiteral("ACME"));
        EXPECT_TRUE(la.isVisible());
    }
}

TEST_P(ClienteFormTest, searchFromACaptureFormInTheWorkArea)
{
    agrega(QStringLiteral("ACME"), QStringLiteral("ACM010101AAA"));
    QMdiArea area;
    auto *captura = new CapturaFalsa(true);
    area.addSubWindow(captura)->show();
    area.show();
    // Held through a QPointer because closing the sub-window destroys the list, and the case asks
    // about it afterwards.
    QPointer<frmGridClientes> lista = frmGridClientes::BuscaCliente(*ctx, captura);
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->Accion, frmGridClientes::kSeleccion);
    EXPECT_EQ(area.subWindowList().size(), 2) << "the list opens in the same work area";
    EXPECT_EQ(area.activeSubWindow(), lista->parentWidget());
    // The choice has to close the surrounding sub-window and not just the list, or the area would
    // keep an empty frame and still count two.
    dobleClic(*lista, 0);
    EXPECT_EQ(captura->texto("txtNombreCliente"), QStringLiteral("ACME"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lista.isNull()) << "its sub-window closed and took it along";
    EXPECT_EQ(area.subWindowList().size(), 1);
}

// TEST_P only defines the cases; they run for the parameters that an instantiation of the suite
// supplies, so a new case on this fixture needs no registration of its own.
TELORINA_DB_TEST_SUITE(ClienteFormTest);

} // namespace

// The customers' grids edited in place (the modify buttons), Sanofi's option buttons and frames,
// and the inputs' length limits.

#include "AddendaPrueba.h"
#include "addenda/ui/frmAddendaCliente.h"
#include "addenda/ui/frmAddendaLiverpool.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <vector>

using addenda::clientePorPalabra;
using addenda::Rango;
using pruebaaddenda::t;

namespace {

// Fixture for tests that drive the real forms through their widgets, found by object name. It adds
// to the stamped-document helpers a shell context with its own settings file and database
// connection, and a sink that records the messages raised.
class EdicionAddenda : public pruebaaddenda::PruebaAddenda {
public:
    void SetUp() override
    {
        // The base must run first, because scratch() is used right after it. A skip raised there
        // only returns from the base method, so it is checked here before the database is touched.
        PruebaAddenda::SetUp();
        if (IsSkipped())
            return;
        ajustes = std::make_unique<platform::settings::Settings>(scratch().tempPath() + t("/s.ini"));
        ctx = std::make_unique<shell::Contexto>(sink, *ajustes);
        // The form's connection is reopened on the same scratch database, so rows written through
        // the fixture's db() can be found by the form's search.
        ctx->cnSistema = scratch().reopen();
        ASSERT_TRUE(ctx->cnSistema);
    }
    // Each call builds a new form without a parent, owned by the caller, so no row, armed edit or
    // typed text passes from one case to the next.
    std::unique_ptr<addenda::ui::frmAddendaCliente> forma(const char *palabra)
    {
        const addenda::Cliente *c = clientePorPalabra(t(palabra));
        EXPECT_NE(c, nullptr) << palabra;
        return std::make_unique<addenda::ui::frmAddendaCliente>(*ctx, *c);
    }
    // Sets the text from code, not by key presses, so a line edit's validator does not filter it.
    // Only line edits and combo boxes are written; a widget of another kind is left alone without
    // a failure. Tests about typing use QTest::keyClicks instead.
    static void escribe(QWidget *f, const char *clave, const char *valor)
    {
        QWidget *w = f->findChild<QWidget *>(t(clave));
        ASSERT_NE(w, nullptr) << clave;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(t(valor));
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setEditText(t(valor));
    }
    static QString texto(QWidget *f, const char *clave)
    {
        QWidget *w = f->findChild<QWidget *>(t(clave));
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        return t("<none>");
    }
    // click() works on a hidden button too, but does nothing on a disabled one. The Dupont test
    // relies on the first of these.
    static void clic(QWidget *f, const QString &boton)
    {
        auto *b = f->findChild<QPushButton *>(boton);
        ASSERT_NE(b, nullptr) << boton.toStdString();
        b->click();
    }
    // Copies the grid's text, so a snapshot taken before an edit does not change with it. A cell
    // without an item reads as empty text, and a missing grid gives the same empty list as a grid
    // without rows.
    static QList<QStringList> filasDe(QWidget *f, const char *rejilla)
    {
        auto *tabla = f->findChild<QTableWidget *>(t(rejilla));
        QList<QStringList> out;
        if (!tabla)
            return out;
        for (int r = 0; r < tabla->rowCount(); ++r) {
            QStringList celdas;
            for (int k = 0; k < tabla->columnCount(); ++k)
                celdas << (tabla->item(r, k) ? tabla->item(r, k)->text() : QString());
            out << celdas;
        }
        return out;
    }

    // Members are destroyed in reverse order, so ctx goes before the settings and the sink it was
    // built from. Keep them declared in this order.
    platform::RecordingSink sink;
    std::unique_ptr<platform::settings::Settings> ajustes;
    std::unique_ptr<shell::Contexto> ctx;
};
TELORINA_DB_TEST_SUITE(EdicionAddenda);

using Entradas = std::vector<std::pair<const char *, const char *>>;

// One grid to edit, named by the object names of its form's widgets. Columns count from 0. The
// texts in cargado and antes are what the form shows, which can differ from what was typed in
// primera.
struct Edicion {
    const char *palabra;
    const char *rejilla;
    const char *agrega;
    const char *modifica;
    Entradas primera, segunda; // typed for the two rows added
    Entradas cambio;           // typed after the modify button on the first row
    Entradas cargado;          // what the modify button loaded from the first row
    int columna;               // a column the edit changes...
    const char *antes;         // ...from this...
    const char *despues;       // ...to this
    int fija = -1;             // a column the edit leaves as it was (-1: none)
};

const std::vector<Edicion> &ediciones()
{
    // For Sanofi, "1" typed as line number comes back as "0001" and "2" units as "2.00", because
    // the modify button loads the grid's text. The two COMMSA entries leave out fija, which then
    // stays at -1 and turns that check off.
    static const std::vector<Edicion> casos{
        {"SANOFI",
         "MSFGdetalle",
         "cmdAceptarSanofi",
         "cmdModificarSanofi",
         {{"tdbNumLinea", "1"},
          {"tdbUnidades", "2"},
          {"cmbUnidadMedida", "KG - KILOGRAMO"},
          {"txtDisponibleDet3", "X"}},
         {{"tdbNumLinea", "2"}, {"tdbUnidades", "5"}},
         {{"tdbUnidades", "7"}, {"cmbUnidadMedida", "L - LITRO"}},
         {{"tdbNumLinea", "0001"},
          {"tdbUnidades", "2.00"},
          {"cmbUnidadMedida", "KG - KILOGRAMO"},
          {"txtDisponibleDet3", "X"}},
         5,
         "2.00",
         "7.00",
         0},
        {"ASOFARMA",
         "MSFGFactura",
         "cmdRegistrar",
         "cmdModificar",
         {{"TDBNIvaAcreditable", "16"}, {"txtOtros", "A"}},
         {{"TDBNIvaDevengado", "4"}, {"txtOtros", "B"}},
         {{"TDBNIvaAcreditable", "0"}, {"TDBNIvaDevengado", "9"}},
         {{"TDBNIvaAcreditable", "16"}, {"txtOtros", "A"}},
         4,
         "0",
         "9",
         2},
        {"COMMSA",
         "MSFGCommsaDet",
         "cmdAddDetCommsa",
         "cmdUpdDetCommsa",
         {{"TxtPedido", "P1"}, {"TxtRecepcion", "R1"}},
         {{"TxtPedido", "P2"}, {"TxtRecepcion", "R2"}},
         {{"TxtRecepcion", "R9"}},
         {{"TxtPedido", "P1"}, {"TxtRecepcion", "R1"}},
         1,
         "R1",
         "R9"},
        {"COMMSA",
         "MSFGCommsaAnx",
         "cmdAddAnxCommsa",
         "cmdUpdAnxCommsa",
         {{"TxtArchivo", "a.pdf"}},
         {{"TxtArchivo", "b.pdf"}},
         {{"TxtArchivo", "c.pdf"}},
         {{"TxtArchivo", "a.pdf"}},
         0,
         "a.pdf",
         "c.pdf"},
    };
    return casos;
}

} // namespace

TEST_P(EdicionAddenda, theModifyButtonLoadsTheChosenRowAndTheNextAddRewritesItInPlace)
{
    // All the grids go through the same steps, each on a new form. The trace names the customer
    // and the grid, since COMMSA appears twice.
    for (const Edicion &c : ediciones()) {
        SCOPED_TRACE(std::string(c.palabra) + " " + c.rejilla);
        auto f = forma(c.palabra);
        auto *tabla = f->findChild<QTableWidget *>(t(c.rejilla));
        ASSERT_NE(tabla, nullptr);
        auto *modifica = f->findChild<QPushButton *>(t(c.modifica));
        ASSERT_NE(modifica, nullptr);
        // The form is never shown here, so isVisible() would be false for every widget. isHidden()
        // tells whether the button itself was hidden.
        EXPECT_FALSE(modifica->isHidden());

        // On an empty grid it arms nothing: the next add appends.
        modifica->click();
        for (const auto &[k, v] : c.primera)
            escribe(f.get(), k, v);
        clic(f.get(), t(c.agrega));
        for (const auto &[k, v] : c.segunda)
            escribe(f.get(), k, v);
        clic(f.get(), t(c.agrega));
        ASSERT_EQ(tabla->rowCount(), 2);
        // The snapshot is taken before the edit, and both rows are later compared with it.
        const QList<QStringList> antes = filasDe(f.get(), c.rejilla);
        EXPECT_EQ(antes[0].value(c.columna), t(c.antes));

        // The modify button works on the grid's current row, so the row must be made current
        // before the click.
        tabla->setCurrentCell(0, 0);
        modifica->click();
        // Checks the loaded inputs before anything is typed over them. Otherwise a button that
        // armed the edit without loading the row could go unnoticed.
        for (const auto &[k, v] : c.cargado)
            EXPECT_EQ(texto(f.get(), k), t(v)) << k;
        // Only the changed inputs are written. The others keep what was loaded, so the row is
        // rewritten from a mix of old and new values.
        for (const auto &[k, v] : c.cambio)
            escribe(f.get(), k, v);
        clic(f.get(), t(c.agrega));
        const QList<QStringList> despues = filasDe(f.get(), c.rejilla);
        ASSERT_EQ(despues.size(), 2) << "the edit added a row";
        EXPECT_EQ(despues[0].value(c.columna), t(c.despues));
        // Guards a cell that the edit has no reason to touch. For Sanofi this is column 0, while
        // column 5 goes from "2.00" to "7.00".
        if (c.fija >= 0) {
            EXPECT_EQ(despues[0].value(c.fija), antes[0].value(c.fija));
        }
        // The second row is compared whole, which catches an edit that lands on the wrong row or
        // spills into the next one.
        EXPECT_EQ(despues[1], antes[1]);

        // The edit is spent: the next add appends again.
        clic(f.get(), t(c.agrega));
        // Nothing is typed before this click: an add with the inputs as they stand still makes a
        // row, so the count goes from 2 to 3.
        EXPECT_EQ(tabla->rowCount(), 3);
        EXPECT_EQ(sink.messages.size(), 0u);
    }
}

// Follows the armed edit of one COMMSA grid while the other grid is used, and then while rows are
// removed. Both grids live on one form, so an armed row number shared between them would overwrite
// the wrong data.
TEST_P(EdicionAddenda, anEditArmedOnOneGridNeverLandsOnAnotherOrAfterARemoval)
{
    auto f = forma("COMMSA");
    escribe(f.get(), "TxtPedido", "P1");
    clic(f.get(), t("cmdAddDetCommsa"));
    escribe(f.get(), "TxtArchivo", "a.pdf");
    clic(f.get(), t("cmdAddAnxCommsa"));
    // Arms the edit on the only detail row, P1. It stays armed through the annex steps that
    // follow.
    f->findChild<QTableWidget *>(t("MSFGCommsaDet"))->setCurrentCell(0, 0);
    clic(f.get(), t("cmdUpdDetCommsa"));
    // The annex grid's add appends to its own grid and leaves the armed detail edit alone.
    escribe(f.get(), "TxtArchivo", "b.pdf");
    clic(f.get(), t("cmdAddAnxCommsa"));
    EXPECT_EQ(filasDe(f.get(), "MSFGCommsaAnx"), (QList<QStringList>{{t("a.pdf")}, {t("b.pdf")}}));
    escribe(f.get(), "TxtPedido", "P9");
    clic(f.get(), t("cmdAddDetCommsa"));
    // The edit armed before the annex add is still valid: P1 has become P9 and there is still one
    // row.
    EXPECT_EQ(filasDe(f.get(), "MSFGCommsaDet"), (QList<QStringList>{{t("P9"), t("")}}));

    // A removal disarms the edit: the next add appends instead of writing over a row moved up.
    escribe(f.get(), "TxtPedido", "P2");
    clic(f.get(), t("cmdAddDetCommsa"));
    auto *det = f->findChild<QTableWidget *>(t("MSFGCommsaDet"));
    // The grid now holds P9 and P2, and the edit is armed on row 1, P2. Removing row 0 moves P2 up
    // to row 0, so the armed number no longer points to it. The add of P3 must give P2, P3 and
    // leave P2 as it was.
    det->setCurrentCell(1, 0);
    clic(f.get(), t("cmdUpdDetCommsa"));
    det->setCurrentCell(0, 0);
    clic(f.get(), t("cmdDelDetCommsa"));
    escribe(f.get(), "TxtPedido", "P3");
    clic(f.get(), t("cmdAddDetCommsa"));
    EXPECT_EQ(filasDe(f.get(), "MSFGCommsaDet"), (QList<QStringList>{{t("P2"), t("")}, {t("P3"), t("")}}));
}

// Here the form has a modify button that takes no part in editing. The test clicks it anyway, to
// show that it neither loads a row nor arms an edit.
TEST_P(EdicionAddenda, dupontsModifyButtonIsHiddenAndDoesNothing)
{
    auto f = forma("DUPONT");
    auto *modifica = f->findChild<QPushButton *>(t("CmdModificarOrdenDeCompra"));
    ASSERT_NE(modifica, nullptr);
    EXPECT_TRUE(modifica->isHidden());
    clic(f.get(), t("CmdAgregarOrdenDeCompra"));
    escribe(f.get(), "TxtType", "XX");
    modifica->click();
    // Had the click loaded the first row, the text just typed would have been replaced.
    EXPECT_EQ(texto(f.get(), "TxtType"), t("XX"));
    clic(f.get(), t("CmdAgregarOrdenDeCompra"));
    // Two rows prove that the second add appended. An armed edit would have left one.
    EXPECT_EQ(f->findChild<QTableWidget *>(t("MSFlexGridOrdenDeCompra"))->rowCount(), 2);
}

// Runs the option's function directly on a list of rows, with no form and no database. The option
// also names its grid and the inputs to enable and disable, which are compared as data.
TEST(OpcionesSanofi, theOptionsReshapeEveryRowPresent)
{
    const addenda::Cliente *c = clientePorPalabra(t("SANOFI"));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->opciones.size(), 2);
    // Most cells that an option may rewrite start with a value other than the one it writes, such
    // as line "0007" or unit "KG - KILOGRAMO", so a change that does not happen shows up.
    const QStringList fila{t("ART"),        t("Desc"),       t("0007"),
                           t("0000000123"), t("0000000456"), t("3.00"),
                           t("10.00"),      t("30.00"),      t("KG - KILOGRAMO"),
                           t("16.00"),      t("4.80"),       t("0"),
                           t("0"),          t("0"),          t("0"),
                           t("0"),          t("0")};
    struct Caso {
        const char *opcion;
        std::vector<std::pair<int, const char *>> primera, segunda; // cells changed in each row
        QStringList habilita, deshabilita;
    };
    // The two options are mirror images: what one enables the other disables. Choosing one after
    // the other therefore undoes its locks.
    const QStringList porLinea{t("tdbNumLinea"), t("tdbUnidades"), t("cmbUnidadMedida"), t("tdbNumEntrada")};
    // optOrdenCompra only puts column 4 back to zeros. optSolicitudPago numbers the lines by
    // position, so two rows that both hold "0007" become "0001" and "0002", and it also resets
    // column 3, the units and the unit of measure.
    const Caso casos[] = {
        {"optOrdenCompra", {{4, "0000000000"}}, {{4, "0000000000"}}, porLinea, {t("tdbCuentaPuente")}},
        {"optSolicitudPago",
         {{2, "0001"}, {3, "0000000000"}, {5, "1.00"}, {8, "PZ - PIEZA"}},
         {{2, "0002"}, {3, "0000000000"}, {5, "1.00"}, {8, "PZ - PIEZA"}},
         {t("tdbCuentaPuente")},
         porLinea},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.opcion);
        const addenda::Opcion *o = nullptr;
        for (const addenda::Opcion &x : c->opciones)
            if (x.clave == t(k.opcion))
                o = &x;
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->rejilla, t("MSFGdetalle"));
        QList<QStringList> filas{fila, fila};
        // aplica changes the list it is given, so it gets its own copy of the rows and the
        // expected list is built from the untouched ones.
        o->aplica(filas);
        QList<QStringList> esperadas{fila, fila};
        for (const auto &[col, v] : k.primera)
            esperadas[0][col] = t(v);
        for (const auto &[col, v] : k.segunda)
            esperadas[1][col] = t(v);
        // Comparing whole rows also fails when an option changes a cell that is not in its list.
        EXPECT_EQ(filas, esperadas);
        EXPECT_EQ(o->habilita, k.habilita);
        EXPECT_EQ(o->deshabilita, k.deshabilita);
    }
}

// The same options seen through the form: the radio buttons rewrite the grid and lock inputs, but
// only once there are rows to act on.
TEST_P(EdicionAddenda, sanofisOptionButtonsActOnTheGridOnlyWhenItHasRows)
{
    auto f = forma("SANOFI");
    auto *solicitud = f->findChild<QRadioButton *>(t("optSolicitudPago"));
    auto *orden = f->findChild<QRadioButton *>(t("optOrdenCompra"));
    ASSERT_TRUE(solicitud && orden);
    EXPECT_FALSE(solicitud->isChecked() || orden->isChecked());
    auto *puente = f->findChild<QWidget *>(t("tdbCuentaPuente"));
    auto *linea = f->findChild<QWidget *>(t("tdbNumLinea"));
    // No rows: nothing is locked.
    solicitud->click();
    EXPECT_TRUE(linea->isEnabled());
    EXPECT_TRUE(puente->isEnabled());

    escribe(f.get(), "tdbNumLinea", "7");
    escribe(f.get(), "tdbCuentaPuente", "55");
    clic(f.get(), t("cmdAceptarSanofi"));
    clic(f.get(), t("cmdAceptarSanofi"));
    // Clicking a radio button that is already checked emits clicked but not toggled, so the form
    // has to react to the click itself for this second press to work.
    solicitud->click();
    const auto filas = filasDe(f.get(), "MSFGdetalle");
    ASSERT_EQ(filas.size(), 2);
    // Columns 2 to 5 of the first row. The line typed as 7 is renumbered to "0001" and the units
    // become "1.00", while the bridge account 55 is kept, filled up to ten digits. This option
    // does not touch column 4.
    EXPECT_EQ(filas[0].mid(2, 4), (QStringList{t("0001"), t("0000000000"), t("0000000055"), t("1.00")}));
    EXPECT_EQ(filas[1][2], t("0002"));
    EXPECT_FALSE(linea->isEnabled());
    EXPECT_TRUE(puente->isEnabled());
    orden->click();
    // Switching to the other option clears the account in column 4 that the first one had kept,
    // and swaps the locks.
    EXPECT_EQ(filasDe(f.get(), "MSFGdetalle")[0][4], t("0000000000"));
    EXPECT_TRUE(linea->isEnabled());
    EXPECT_FALSE(puente->isEnabled());
}

TEST_P(EdicionAddenda, sanofisHeaderAndDetailStandInTheirOwnFrames)
{
    auto f = forma("SANOFI");
    struct Lugar {
        const char *control;
        const char *marco;
    };
    const Lugar lugares[] = {
        {"txtserie", "Frame3"},
        {"TxtMoneda", "Frame2"},
        {"txtDisponibleEnc4", "Frame2"},
        {"optOrdenCompra", "Frame1"},
        {"tdbNumLinea", "frmDetSanofi"},
        {"cmbUnidadMedida", "frmDetSanofi"},
        {"txtDisponibleDet6", "frmDetSanofi"},
        {"MSFGdetalle", "frmDetSanofi"},
        {"cmdModificarSanofi", "frmDetSanofi"},
    };
    for (const Lugar &l : lugares) {
        QWidget *w = f->findChild<QWidget *>(t(l.control));
        ASSERT_NE(w, nullptr) << l.control;
        bool dentro = false;
        // Climbs through every ancestor instead of looking at the direct parent, so a control may
        // sit in an inner container of its frame.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            dentro = dentro || p->objectName() == t(l.marco);
        EXPECT_TRUE(dentro) << l.control << " is not in " << l.marco;
    }
    EXPECT_EQ(f->findChild<QGroupBox *>(t("Frame2"))->title(), t("Encabezado"));
    EXPECT_EQ(f->findChild<QGroupBox *>(t("frmDetSanofi"))->title(), t("Detalle:"));
}

// Presses real keys, five more than the limit, and counts what stays. With a limit of 4, nine keys
// are sent and four characters must remain.
TEST_P(EdicionAddenda, inputsTakeNoMoreCharactersThanTheirLimit)
{
    struct Limite {
        const char *palabra;
        const char *control;
        int largo;
    };
    const Limite limites[] = {
        {"SANOFI", "TxtMoneda", 130},
        {"SANOFI", "txtObservacionesSanofi", 50},
        {"SANOFI", "txtDisponibleEnc2", 17},
        {"SANOFI", "txtDisponibleDet5", 17},
        {"COMMSA", "TxtNumProv", 10},
        {"COMMSA", "TxtCorreo", 60},
        {"COMMSA", "TxtEjercicio", 4},
        {"MABE", "txtcp", 5},
        {"PEPSICO", "txtversion", 3},
        {"PEPSICO", "txtnombreaddenda", 10},
        {"PILGRIMS", "txtProveedor", 6},
        {"PILGRIMS", "txtUdeM", 2},
        {"PILGRIMS", "txtFacturaPedimiento", 15},
    };
    for (const Limite &l : limites) {
        SCOPED_TRACE(std::string(l.palabra) + " " + l.control);
        auto f = forma(l.palabra);
        QWidget *w = f->findChild<QWidget *>(t(l.control));
        ASSERT_NE(w, nullptr);
        // QPlainTextEdit has no maximum length property of its own, so the limit can only be seen
        // by typing. The same test serves a box of several lines.
        if (auto *varias = qobject_cast<QPlainTextEdit *>(w)) {
            varias->clear();
            QTest::keyClicks(varias, QString(l.largo + 5, u'9'));
            EXPECT_EQ(varias->toPlainText().size(), l.largo);
            continue;
        }
        QLineEdit *e = qobject_cast<QLineEdit *>(w);
        // A combo box takes text through its inner line edit. One that cannot be edited has none,
        // and the assertion below reports it.
        if (auto *c = qobject_cast<QComboBox *>(w))
            e = c->lineEdit();
        ASSERT_NE(e, nullptr);
        e->clear();
        QTest::keyClicks(e, QString(l.largo + 5, u'9'));
        EXPECT_EQ(e->text().size(), l.largo);
    }
}

// After an add the detail inputs return to their starting values, not simply to blank: Sanofi's
// unit goes back to "PZ - PIEZA" and its price to "0". Each entry uses a new form, so only one
// input is changed at a time.
TEST_P(EdicionAddenda, anAddedRowPutsTheDetailInputsBackToTheirStart)
{
    struct Vuelta {
        const char *palabra;
        const char *agrega;
        const char *control;
        const char *tecleado;
        const char *despues;
    };
    const Vuelta vueltas[] = {
        {"SANOFI", "cmdAceptarSanofi", "cmbUnidadMedida", "KG - KILOGRAMO", "PZ - PIEZA"},
        {"SANOFI", "cmdAceptarSanofi", "txtDisponibleDet2", "ABC", "0"},
        {"SANOFI", "cmdAceptarSanofi", "tdbPrecioUnitario", "12.5", "0"},
        {"ASOFARMA", "cmdRegistrar", "txtOtros", "X", "0"},
        {"ASOFARMA", "cmdRegistrar", "TDBNIvaDevengado", "4", "0"},
        {"COMMSA", "cmdAddDetCommsa", "TxtPedido", "P1", ""},
    };
    for (const Vuelta &v : vueltas) {
        SCOPED_TRACE(std::string(v.palabra) + " " + v.control);
        auto f = forma(v.palabra);
        escribe(f.get(), v.control, v.tecleado);
        clic(f.get(), t(v.agrega));
        EXPECT_EQ(texto(f.get(), v.control), t(v.despues));
    }
}

namespace {

// enMascara either returns the text the box should show or refuses the edit. Whole-number patterns
// are filled with zeros on the left while typing; patterns with decimals are left as typed and
// completed when the box is left.
TEST(MascaraNumero, aNumberBoxKeepsItsPatternAsTypedAndWhenLeft)
{
    struct Caso {
        const char *texto;
        const char *mascara;
        bool alTeclear;
        const char *esperado; // nullptr: the edit is refused
    };
    // A digit added at the end of a full box makes it one too long, and a leading zero is dropped
    // to make room: "00000000005" becomes "0000000005". "12345678901" has no such zero, so it is
    // refused. On leaving, "8.5" in "00.00" is filled on both sides to "08.50".
    const Caso casos[] = {
        {"0", "0000000000", true, "0000000000"},
        {"00000000005", "0000000000", true, "0000000005"}, // a digit typed at the end
        {"00000000053", "0000000000", true, "0000000053"},
        {"000000005", "0000000000", true, "0000000005"}, // one rubbed out
        {"12345678901", "0000000000", true, nullptr},    // more digits than the pattern
        {"00012", "0000", true, "0012"},
        {"-0012", "0000", true, "-0012"},
        {"-0000", "0000", true, "-0000"}, // minus first, digits next
        {"-", "0000", true, "-"},
        {"", "0000", true, ""},
        {"12.", "0000", true, nullptr}, // no point in a whole number
        {"1a", "0000", true, nullptr},
        {"16", "00.00", true, "16"}, // decimals: as typed until left
        {"16.", "00.00", true, "16."},
        {"16", "00.00", false, "16.00"},
        {"8.5", "00.00", false, "08.50"},
        {"0", "00.00", false, "00.00"},
        {"x", "00.00", false, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " in " + c.mascara + (c.alTeclear ? " typing" : " left"));
        const auto r = addenda::enMascara(t(c.texto), t(c.mascara), c.alTeclear);
        // A refusal is an empty optional, which is not the same as accepted text that is not yet a
        // number, such as a lone minus sign. That must pass, or a negative number could not be
        // started.
        if (!c.esperado)
            EXPECT_FALSE(r.has_value()) << r->toStdString();
        else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(*r, t(c.esperado));
        }
    }
}

// Adds a range to the pattern. The limits themselves are accepted, and the text is judged by its
// value as well as its length.
TEST(MascaraNumero, aNumberBoxRefusesWhatIsTypedOutsideItsRange)
{
    const Rango general{-99999, 99999};
    const Rango linea{-9999, 9999};
    const Rango tasa{-*platform::Decimal::parse(t("99.99")), *platform::Decimal::parse(t("99.99"))};
    // The third value limits the decimals. With 0 even the point is refused, so "9." fails; with
    // 2, "12." passes as a number still being typed and "12.345" fails.
    const Rango entero{-99, 99, 0};
    const Rango centavos{-99999, 99999, 2};
    struct Caso {
        const char *texto;
        const char *mascara;
        const Rango *rango;
        bool alTeclear;
        const char *esperado; // nullptr: the edit is refused
    };
    // "00000999999" would fit the ten-digit pattern once a leading zero is dropped, but 999999 is
    // above 99999, so the range refuses it. "99999.00" equals the limit and passes, while
    // "99999.01" does not. "1e3" is refused although its value would be in range.
    const Caso casos[] = {
        {"0000099999", "0000000000", &general, true, "0000099999"},
        {"00000999999", "0000000000", &general, true, nullptr}, // a sixth digit typed at the end
        {"-00000099999", "0000000000", &general, true, "-0000099999"},
        {"-100000", "0000000000", &general, true, nullptr},
        {"9999", "0000", &linea, true, "9999"},
        {"-9999", "0000", &linea, true, "-9999"},
        {"-10000", "0000", &linea, true, nullptr},
        {"99.99", "00.00", &tasa, true, "99.99"},
        {"-99.99", "00.00", &tasa, false, "-99.99"},
        {"99.991", "00.00", &tasa, true, nullptr},
        {"-100", "00.00", &tasa, false, nullptr},
        {"99999.00", "", &general, true, "99999.00"}, // no pattern: the text as typed
        {"-99999", "", &general, true, "-99999"},
        {"99999.01", "", &general, true, nullptr},
        {"-100000", "", &general, true, nullptr},
        {"-", "", &general, true, "-"}, // no number yet
        {"", "", &general, true, ""},
        {"1e3", "", &general, true, nullptr},
        {"-99", "", &entero, true, "-99"},
        {"9.", "", &entero, true, nullptr}, // no point in a whole number
        {".", "", &entero, true, nullptr},
        {"12.34", "", &centavos, true, "12.34"},
        {"12.", "", &centavos, true, "12."},
        {"12.345", "", &centavos, true, nullptr},
        {"-.5", "", &centavos, true, "-.5"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " in '" + c.mascara + (c.alTeclear ? "' typing" : "' left"));
        // The call needs no namespace because the Rango argument brings in addenda. The test above
        // passes only strings and a flag, so it has to name it.
        const auto r = enMascara(t(c.texto), t(c.mascara), c.alTeclear, *c.rango);
        if (!c.esperado)
            EXPECT_FALSE(r.has_value()) << r->toStdString();
        else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(*r, t(c.esperado));
        }
    }
}

} // namespace

// Checks that each form gives its number boxes the right range, using real keys and a paste where
// the previous tests call the function alone. Three steps per box: the limit is accepted, one more
// digit is refused, and a pasted value outside the range is refused.
TEST_P(EdicionAddenda, numberBoxesRefuseWhatIsTypedOutsideTheirRange)
{
    struct Caja {
        const char *palabra;
        const char *control;
        const char *limite; // typed over the whole box: taken...
        const char *visto;  // ...and shown so once the box is left
        const char *fuera;  // pasted over it: refused
    };
    // Boxes with a whole-number pattern show the limit filled with zeros, as "99999" does in
    // tdbNumOrden, and the others show it as typed. Some values in fuera fail by their decimals
    // and not by their size: "1.5" in tdbPosicion, "1.005" in TDBNIvaDevengado.
    const Caja cajas[] = {
        {"SANOFI", "tdbNumOrden", "99999", "0000099999", "100000"},
        {"SANOFI", "tdbNumProveedor", "-99999", "-0000099999", "-100000"},
        {"SANOFI", "tdbRetImpuesto", "99999.00", "99999.00", "99999.01"},
        {"SANOFI", "tdbImporteTotal", "-99999", "-99999", "-99999.5"},
        {"SANOFI", "tdbNumLinea", "-9999", "-9999", "-10000"},
        {"SANOFI", "tdbNumEntrada", "99999", "0000099999", "100000"},
        {"SANOFI", "tdbCuentaPuente", "-99999", "-0000099999", "-100000"},
        {"SANOFI", "tdbUnidades", "99999", "99999", "100000"},
        {"SANOFI", "tdbPrecioUnitario", "-99999", "-99999", "-100000"},
        {"SANOFI", "tdbImporteDetalle", "99999", "99999", "99999.1"},
        {"SANOFI", "tdbTasaIVA", "99.99", "99.99", "99.991"},
        {"SANOFI", "tdbTasaIVA", "-99.99", "-99.99", "-100"},
        {"SANOFI", "tdbImporteIVA", "99999", "99999", "123456"},
        {"ASOFARMA", "TDBNIvaAcreditable", "9999999999999.99", "9999999999999.99", "10000000000000"},
        {"ASOFARMA", "TDBNIvaDevengado", "-9999999999999.99", "-9999999999999.99", "1.005"},
        {"MABE", "tdbTipoCambio", "99999", "99999", "100000"},
        {"MABE", "TDBNtasatraslado", "-99999", "-99999", "-100000"},
        {"MABE", "TDBNImporteTraslado", "99999.00", "99999.00", "99999.01"},
        {"MABE", "TDBNSubTotalImporte", "-99999", "-99999", "-99999.01"},
        {"MABE", "TDBNTotalImporte", "99999", "99999", "100000"},
        {"PEPSICO", "TDBNTipoDoc", "99999", "99999", "100000"},
        {"PEPSICO", "TDBNIDProveedor", "-99999", "-99999", "-100000"},
        {"PEPSICO", "TDBNIDRecepcion", "99999", "99999", "100000"},
        {"PILGRIMS", "tdbPosicion", "99", "99", "100"},
        {"PILGRIMS", "tdbPosicion", "-99", "-99", "1.5"}, // whole numbers only
        {"PILGRIMS", "tdbCantidadAddenda", "99999999999.999", "99999999999.999", "100000000000"},
        {"PILGRIMS", "tdbCantidadAddenda", "-99999999999.999", "-99999999999.999", "1.0005"},
        {"PILGRIMS", "tdbPrecioAddenda", "99999999.99999", "99999999.99999", "100000000"},
        {"PILGRIMS", "tdbPrecioAddenda", "-99999999.99999", "-99999999.99999", "0.000001"},
        {"PILGRIMS", "tdbEntrada", "9999999999", "9999999999", "10000000000"},
        {"PILGRIMS", "tdbEntrada", "-9999999999", "-9999999999", "-1."},
        {"SANMINA", "txtTipoCambio", "99999", "99999", "100000"},
        {"SANMINA", "txtTipoCambio", "-99999", "-99999", "17.5x"},
        {"LIVERPOOL", "TDBNdesc", "99999.00", "99999.00", "99999.01"},
        {"LIVERPOOL", "TDBNdescglobal", "-99999", "-99999", "12.345"},
    };
    for (const Caja &c : cajas) {
        SCOPED_TRACE(std::string(c.palabra) + " " + c.control + " " + c.limite);
        std::unique_ptr<QWidget> f;
        // Liverpool has a form class of its own, so the pointer is held as a plain QWidget and the
        // box is found by name in either case.
        if (std::string(c.palabra) == "LIVERPOOL")
            f = std::make_unique<addenda::ui::frmAddendaLiverpool>(*ctx);
        else
            f = forma(c.palabra);
        f->show();
        auto *e = f->findChild<QLineEdit *>(t(c.control));
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, t(c.limite));
        // No focus change takes place in the test, so the signal that marks the end of editing is
        // sent by hand.
        emit e->editingFinished();
        EXPECT_EQ(e->text(), t(c.visto));
        // The caret goes to the end without selecting, so that the next digit is added to the
        // number and does not replace it.
        e->end(false);
        QTest::keyClicks(e, t("9")); // one more digit leaves the range
        EXPECT_EQ(e->text(), t(c.visto));
        e->selectAll();
        // insert() replaces the selection in one step and validates the result, as a paste does.
        // When the result is refused the old text stays, so the box must still show the limit.
        e->insert(t(c.fuera));
        EXPECT_EQ(e->text(), t(c.visto));
    }
}

TEST_P(EdicionAddenda, sanofisSearchShowsATotalBeyondWhatTheBoxTakesTypedAndWritesItWhole)
{
    timbrado(7);
    // Both totals are above 99999, the most these boxes accept from the keyboard. The change comes
    // after stamping, so only the table has the new amounts; the final file was already written.
    ejecuta(t("UPDATE HONORARIOS SET TOTAL = 150000, TOTALIMPUESTOSRETENIDOS = 100000.5 WHERE FOLIO = 7"));
    auto f = forma("SANOFI");
    escribe(f.get(), "txtserie", "A");
    escribe(f.get(), "txtFolio", "7");
    clic(f.get(), t("CmdBuscar"));
    ASSERT_TRUE(f->documento().encontrado());
    // The range applies to typing only. A value found by the search is shown whole, with two
    // decimals.
    EXPECT_EQ(texto(f.get(), "tdbImporteTotal"), t("150000.00"));
    EXPECT_EQ(texto(f.get(), "tdbRetImpuesto"), t("100000.50"));
    // The found document is passed along with the captured inputs, as this customer's addendum was
    // reached through the search.
    const QStringList lineas =
        armaAddenda(*clientePorPalabra(t("SANOFI")), f->captura(), f->documento()).lineas;
    // value() gives an empty string for an index past the end, so a fragment that is too short
    // fails the comparison without a crash. The lines count from 0.
    EXPECT_EQ(lineas.value(8), t("\t\t\t<sanofi:IMP_RETENCION>100000.50</sanofi:IMP_RETENCION>"));
    EXPECT_EQ(lineas.value(9), t("\t\t\t<sanofi:IMP_TOTAL>150000.00</sanofi:IMP_TOTAL>"));
}

TEST_P(EdicionAddenda, sanofisNumberBoxesShowTheirPatternWhileTyping)
{
    struct Tecleo {
        const char *control;
        const char *inicial;
        const char *tecleado; // typed over the whole box
        const char *visto;    // what the box shows after it is left
    };
    // Typing "12345" over "0000" goes through "0001", "0012", "0123" and "1234". Then no leading
    // zero is left to drop, so the 5 is refused. In "x9" the letter is refused and the digit still
    // goes in.
    const Tecleo tecleos[] = {
        {"tdbNumOrden", "0000000000", "53", "0000000053"},
        {"tdbNumProveedor", "0000000000", "7", "0000000007"},
        {"tdbNumLinea", "0000", "12345", "1234"}, // a full box refuses a fifth digit
        {"tdbNumEntrada", "0000000000", "x9", "0000000009"},
        {"tdbCuentaPuente", "0000000000", "", "0000000000"},
        {"tdbTasaIVA", "00.00", "16", "16.00"},
    };
    auto f = forma("SANOFI");
    f->show();
    for (const Tecleo &c : tecleos) {
        SCOPED_TRACE(c.control);
        auto *e = f->findChild<QLineEdit *>(t(c.control));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), t(c.inicial));
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, t(c.tecleado));
        emit e->editingFinished();
        EXPECT_EQ(e->text(), t(c.visto));
    }
    // While typing, not only once the box is left.
    auto *orden = f->findChild<QLineEdit *>(t("tdbNumOrden"));
    // Starts from a text shorter than the pattern and never sends editingFinished, so the ten
    // digits expected below must come from the key press.
    orden->setText(t("0"));
    orden->end(false);
    QTest::keyClicks(orden, t("4"));
    EXPECT_EQ(orden->text(), t("0000000004"));
    // A row added puts the box back to its pattern, and the row takes the patterned text.
    escribe(f.get(), "tdbNumLinea", "3");
    clic(f.get(), t("cmdAceptarSanofi"));
    // The input was set to "3" from code and never left, yet the row holds "0003" and the box is
    // back at "0000".
    EXPECT_EQ(texto(f.get(), "tdbNumLinea"), t("0000"));
    EXPECT_EQ(filasDe(f.get(), "MSFGdetalle").value(0).value(2), t("0003"));
}

// Follows a line break from the key press to the XML: the box must accept it, valores() must
// return it, and the fragment must keep it inside the element.
TEST_P(EdicionAddenda, sanofisObservationsTakeSeveralLinesIntoTheFragment)
{
    auto f = forma("SANOFI");
    auto *obs = f->findChild<QPlainTextEdit *>(t("txtObservacionesSanofi"));
    ASSERT_NE(obs, nullptr);
    obs->setFocus();
    QTest::keyClicks(obs, t("Entrega"));
    // Return adds one character, so the text is 7 + 1 + 7 = 15 long, well within the box's limit
    // of 50.
    QTest::keyClick(obs, Qt::Key_Return);
    QTest::keyClicks(obs, t("parcial"));
    EXPECT_EQ(f->valores().value(t("txtObservacionesSanofi")), t("Entrega\nparcial"));
    const addenda::Addenda a = armaAddenda(*clientePorPalabra(t("SANOFI")), f->captura());
    // The lines are joined before searching, so the check holds whether the fragment keeps the
    // two-line value in one entry or splits it.
    EXPECT_TRUE(
        a.lineas.join(u'\n').contains(t("<sanofi:OBSERVACIONES>Entrega\nparcial</sanofi:OBSERVACIONES>")))
        << a.lineas.join(u'\n').toStdString();
}

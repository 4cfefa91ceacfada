// The customers' addendum forms: each table entry searches a stamped receipt, validates its own
// fields and stores its fragment; and the fragments the entries build from typed values.

#include "AddendaPrueba.h"
#include "addenda/ui/frmAddendaCliente.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

using pruebaaddenda::t;

namespace addenda::ui {
// Declared by hand here, so the signature must match the definition the tests link with. It fills
// a registry, and the form test below takes each form's factory from it under the name held in
// Cliente::forma.
void registraFormularios(shell::ui::Formularios &, const shell::ui::EntornoFormularios &);
}

namespace {

// One customer's run through the form test. The keys of the values, the required input and the
// button are Qt object names looked up with findChild, so renaming a control on a form means
// changing its row here too.
struct Forma {
    const char *palabra;
    std::vector<std::pair<const char *, const char *>> valores; // typed into the inputs
    // A null pointer, paired with a null message, makes the test skip the refusal step for a
    // customer with no required input. The name may also be that of a table, which is then emptied
    // of its rows instead of its text.
    const char *faltante;                                       // a required input left empty...
    const char *mensaje;                                        // ...and the message it gives
    int lineas;                                                 // rows stored
    const char *linea;                                          // one line of them
    // Pressed after the typing and before the search, so the row it adds has to survive the search
    // to reach the stored addendum. Null means no button is pressed.
    const char *agrega = nullptr;                               // button adding the typed grid row
};

// The table is built on the first call and shared afterwards. The form test asserts that it has as
// many rows as addenda::clientes(), so registering a new customer without adding a row here fails
// that test.
const std::vector<Forma> &formas()
{
    // Some inputs are picked for an edge. The delivery note has angle brackets that must come back
    // escaped, " Memo Order " loses its outer blanks, and the quantity 1234.5 is stored as
    // 1,234.500. One partner number is a single blank: the required check refuses the empty text
    // but accepts that blank.
    static const std::vector<Forma> todas{
        {"GAMESA",
         {{"txtOrdenCompra", "OC-1"}, {"txtNotaDeEntrega", "NE<1>"}},
         "txtNotaDeEntrega",
         "La \"Nota de Entrega\" es requerida",
         4,
         "<NotadeEntrega>NE&lt;1&gt;</NotadeEntrega>"},
        {"FEMSA",
         {{"CmbClaseDeDocumento", "2=Consignación"},
          {"TxtNumeroDeSociedad", "S1"},
          {"TxtNumeroDeProveedor", "P1"},
          {"TxtNumeroDePedido", "45"},
          {"CmbMoneda", "MXN"},
          {"TxtNumeroDeEntrada", "E1"},
          {"TxtNumeroDeRemision", "R1"},
          {"TxtNumeroDeSocio", " "},
          {"TxtCentroDeCosto", "CC"}},
         "TxtNumeroDeSocio",
         "El \"Número de Socio\" es requerido",
         20,
         "<centro>CC</centro>"},
        // The search fills rate, currency, legal name and e-mail; the folio box is changed after it.
        {"SANMINA",
         {{"txtNoCliente", "C-9"}, {"txtPoNumber", "PO \"1\""}},
         "txtNoCliente",
         "El campo \"Código Cliente\" es requerido",
         1,
         "InternalInvoiceNumber=\"A7\" ExchangeRate=\"1.0000\" Currency=\"MXN\" CustomerCode=\"C-9\" "
         "LegalEntityName=\"UNIVERSIDAD ROBOTICA ESPAÑOLA\" email=\"pagos@ure.mx\" PONumber=\"PO "
         "&quot;1&quot;\"/>"},
        {"DUPONT",
         {{"CmdreferenceIdentification", " Memo Order "}, {"CmbentityType", "3 - LEASE_RECEIPT = Recibo"}},
         "MSFlexGridOrdenDeCompra",
         "El \"Orden de Identificación\" es requerida",
         22,
         "<referenceIdentification type=\"ON\">Memo Order</referenceIdentification>",
         "CmdAgregarOrdenDeCompra"},
        {"PILGRIMS",
         {{"txtProveedor", "777"},
          {"txtProceso", "01"},
          {"txtPedido", "PO77"},
          {"tdbPosicion", "10"},
          {"tdbCantidadAddenda", "1234.5"},
          {"txtUdeM", "KG"},
          {"tdbPrecioAddenda", "15.5"}},
         "txtProveedor",
         "El campo \"Proveedor\" es requerido",
         9,
         "<Cantidad>1,234.500</Cantidad>",
         "cmdAgregarAddenda"},
        // The search fills the UUID and the lines; the store reads the lines again.
        {"PEPSICO",
         {{"txtversion", "1"},
          {"TDBNTipoDoc", "1"},
          {"txtIdPedido", "P'1"},
          {"txtnombreaddenda", "PEPSICO"},
          {"TDBNIDProveedor", "55"},
          {"TDBNIDRecepcion", "66"}},
         "TDBNIDRecepcion",
         "El campo \"ID Recepción\" es requerido",
         9,
         "<Concepto importe=\"1000.00\" valorUnitario=\"1000.00\" descripcion=\"Renta del local 5\" "
         "unidad=\"Servicio\" cantidad=\"1.00\"/>"},
        // The search fills currency and totals and loads the lines; the form stays open.
        {"MABE",
         {{"txtordencompra", "OC'1"},
          {"txtcodigoproveedor", "P1"},
          {"txtcp", "06600"},
          {"txtplantaentrega", "Planta 2"},
          {"TDBNtasatraslado", "16"},
          {"TDBNImporteTraslado", "160"}},
         "txtcp",
         "El campo \"Código Postal\" es requerido",
         13,
         "<mabe:Detalle noLineaArticulo=\"1\" codigoArticulo=\"RENTA-01\" descripcion=\"Renta del local 5\" "
         "unidad=\"Ser\" cantidad=\"1\" precioSinIva=\"1000.00\" importeSinIva=\"1000.00\"/>"},
        {"COMMSA",
         {{"CmbEnviar", "1 - Factura con pedido"},
          {"CmbClase", "PE - Factura con pedido de compra"},
          {"CmbSociedad", "S001 - Altos Hornos de Mexico"},
          {"CmbNumDivision", "D002 - Unidad MICARE"},
          {"TxtCorreo", "a@b.mx"},
          {"cmbTipoMoneda", "PESOS"},
          {"TxtPedido", "P-1"},
          {"TxtRecepcion", "R-1"}},
         "cmbTipoMoneda",
         "El campo \"Moneda\" es requerido",
         10,
         "<ahmsa:Recepcion>R-1</ahmsa:Recepcion>",
         "cmdAddDetCommsa"},
        // No required input; the search loads the document's tax rows.
        {"ASOFARMA",
         {{"txtNoProveedor", "A47"}, {"txtTipoProveedor", "2"}, {"txtOrdenCompra", "OC-9"}},
         nullptr,
         nullptr,
         5,
         "<Partida noPartida=\"1\" ivaAcreditable=\"160.00\" ivaDevengado=\"0.00\""},
        // The search fills the currency and loads the line with its transferred tax.
        {"SANOFI",
         {{"TxtMoneda", "MXN"}, {"tdbNumOrden", "123"}},
         "TxtMoneda",
         "El campo \"Moneda\" es requerido",
         36,
         "<sanofi:TASA_IVA>16.00</sanofi:TASA_IVA>"},
    };
    return todas;
}

// An exchange rate as typed, and the attribute text the single line of the fragment must hold for
// it.
struct TipoSanmina {
    const char *tipo;
    const char *linea;
};

// Builds the fragment straight from typed values, with neither a form nor a database, so a failure
// here points at the formatting alone.
TEST(FragmentoSanmina, theExchangeRateKeepsFourToSixDecimals)
{
    // Short rates are padded to four decimals, so 17.5 gives 17.5000. Longer ones keep their own
    // digits: 17.12345 stays at five decimals and 17.123456 at six. Text that is not a number
    // passes through unchanged.
    const std::vector<TipoSanmina> casos{
        {"1", "ExchangeRate=\"1.0000\""},
        {"17.5", "ExchangeRate=\"17.5000\""},
        {"17.123456", "ExchangeRate=\"17.123456\""},
        {"17.12345", "ExchangeRate=\"17.12345\""},
        {"abc", "ExchangeRate=\"abc\""},
    };
    for (const TipoSanmina &c : casos) {
        SCOPED_TRACE(c.tipo);
        const addenda::Valores v{{t("txtTipoCambio"), t(c.tipo)}};
        // Series B and folio 12 are given apart and must come out joined as B12, the invoice
        // number checked at the end of the loop.
        const addenda::Addenda a =
            armaAddenda(*addenda::clientePorPalabra(t("SANMINA")), addenda::Captura{v},
                        addenda::DocumentoEncontrado{t("B"), 12, t("HONORARIOS"), t("DETHONORARIOS")});
        ASSERT_EQ(a.lineas.size(), 1);
        EXPECT_TRUE(a.lineas[0].contains(t(c.linea))) << a.lineas[0].toStdString();
        EXPECT_TRUE(a.lineas[0].contains(t("InternalInvoiceNumber=\"B12\""))) << a.lineas[0].toStdString();
    }
}

// Puts a value into a control according to its kind. Empty text removes a table's rows and clears
// a check box, while other text ticks the box. A table given non-empty text is left untouched,
// because none of the later casts match it; its rows must come from the form's add button. setText
// does not emit textEdited and is not held back by a validator, unlike real key presses.
void pon(QWidget *w, const QString &texto)
{
    if (auto *tabla = qobject_cast<QTableWidget *>(w); tabla && texto.isEmpty())
        tabla->setRowCount(0);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(texto);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setEditText(texto);
    else if (auto *k = qobject_cast<QCheckBox *>(w))
        k->setChecked(!texto.isEmpty());
}

// Adds to the database fixture the context that the forms are constructed with. Members are
// destroyed in reverse order, so ctx goes before the settings and the sink it was built from; keep
// ctx declared last.
class FormasAddenda : public pruebaaddenda::PruebaAddenda {
public:
    void SetUp() override
    {
        PruebaAddenda::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this test the rest
        // would go on to use a scratch database that may not be there.
        if (IsSkipped())
            return;
        // The settings file lies in the scratch folder, which keeps the tests away from the
        // settings of the user who runs them.
        ajustes = std::make_unique<platform::settings::Settings>(scratch().tempPath() + t("/s.ini"));
        ctx = std::make_unique<shell::Contexto>(sink, *ajustes);
        ctx->cnSistema = scratch().reopen();
        ASSERT_TRUE(ctx->cnSistema);
    }
    // The button must exist on the form, since the result of findChild is used directly. click()
    // runs directly connected slots before it returns, so messages and stored rows can be checked
    // on the next line.
    void clic(QWidget *f, const char *boton) { f->findChild<QPushButton *>(t(boton))->click(); }
    // Returns the recorded messages as "title | text" and empties the sink, so each check sees
    // just what arrived since the previous call. A message without a title therefore starts with "
    // | ".
    QStringList mensajes()
    {
        QStringList out;
        for (const auto &m : sink.messages)
            out << m.title + t(" | ") + m.text;
        sink.messages.clear();
        return out;
    }

    platform::RecordingSink sink;
    std::unique_ptr<platform::settings::Settings> ajustes;
    std::unique_ptr<shell::Contexto> ctx;
};
TELORINA_DB_TEST_SUITE(FormasAddenda);

// Takes each customer through the same order of steps: type, try to store with no search done,
// search, leave a required input empty, fill it again, store. The order matters because each step
// starts from the state the previous one left in the form.
TEST_P(FormasAddenda, everyCustomersFormSearchesValidatesAndStoresItsAddendum)
{
    timbrado(7);
    // The stamped receipt gets a known e-mail, which one customer's expected line repeats.
    ejecuta(t("UPDATE HONORARIOS SET CORREO = 'pagos@ure.mx' WHERE FOLIO = 7"));
    ASSERT_EQ(addenda::clientes().size(), qsizetype(formas().size()));
    for (const Forma &c : formas()) {
        SCOPED_TRACE(c.palabra);
        // All customers store to the same folio 7, so rows of the previous one would upset the
        // line count and the check that a refused store writes nothing.
        ejecuta(t("DELETE FROM ADDENDA"));
        const addenda::Cliente *cliente = addenda::clientePorPalabra(t(c.palabra));
        ASSERT_NE(cliente, nullptr);
        shell::ui::Formularios registrados;
        addenda::ui::registraFormularios(registrados, shell::ui::EntornoFormularios{*ctx, {}, nullptr});
        // Checked before the lookup, since an absent name would give no usable factory to call on
        // the next line.
        ASSERT_TRUE(registrados.contains(cliente->forma));
        // QPointer turns null when the widget is destroyed. That is how the end of the loop tells
        // a form that closed itself from one still open, and why deleting through it is harmless
        // in both cases.
        QPointer<QWidget> f = registrados.value(cliente->forma)();
        EXPECT_EQ(f->windowTitle(), cliente->titulo);
        // Typing comes before the search, so where the search fills the same box its value
        // replaces the typed one, and the other boxes must keep what was typed.
        for (const auto &[clave, valor] : c.valores) {
            QWidget *w = f->findChild<QWidget *>(t(clave));
            ASSERT_NE(w, nullptr) << clave;
            pon(w, t(valor));
        }
        if (c.agrega)
            clic(f, c.agrega);

        // The whole list is compared, so exactly one message may appear: the one for a missing
        // document, with no complaint about a field beside it.
        clic(f, "cmdAlmacenar"); // no search yet
        EXPECT_EQ(mensajes(), QStringList{t("Validando Controles | ") + addenda::mensajeSinDocumento()});
        f->findChild<QLineEdit *>(t("txtserie"))->setText(t("A"));
        f->findChild<QLineEdit *>(t("txtFolio"))->setText(t("7"));
        clic(f, "CmdBuscar");
        // A search that finds the document says nothing; an error in it would show up here and not
        // as a puzzling failure of the store.
        EXPECT_EQ(mensajes(), QStringList{});
        // Boxes edited after the search: the found document is still the one stored to.
        f->findChild<QLineEdit *>(t("txtFolio"))->setText(t("8"));

        if (c.faltante) { // a customer with required inputs
            QWidget *requerido = f->findChild<QWidget *>(t(c.faltante));
            // Clears the text, or drops all the rows when the required input is a table.
            pon(requerido, QString());
            clic(f, "cmdAlmacenar");
            EXPECT_EQ(mensajes(), QStringList{t("Validando Controles | ") + t(c.mensaje)});
            // A refused store must leave no rows behind, not even part of the fragment.
            EXPECT_EQ(filas(7), QStringList{});

            // Types the value back. The names are compared as string_view because == on two const
            // char pointers would compare addresses, not text.
            for (const auto &[clave, valor] : c.valores)
                if (std::string_view(clave) == c.faltante)
                    pon(requerido, t(valor));
            // A table has no entry among the typed values, so the loop above restores nothing for
            // it. Its row is added again from the inputs, which still hold their text.
            if (qobject_cast<QTableWidget *>(requerido))
                clic(f, c.agrega);
        }
        clic(f, "cmdAlmacenar");
        // The success message has no title, hence the leading separator.
        EXPECT_EQ(mensajes(), QStringList{t(" | ") + cliente->exito});
        const QStringList guardadas = filas(7);
        EXPECT_EQ(guardadas.size(), c.lineas);
        EXPECT_TRUE(guardadas.join(u'\n').contains(t(c.linea))) << guardadas.join(u'\n').toStdString();
        // The fragment must be in the receipt's file as well as in the table. The text is
        // converted to UTF-8 because the file is compared as bytes, and some expected lines hold
        // letters such as Ñ.
        EXPECT_TRUE(pruebacfdi::leeArchivo(archivo(7)).contains(t(c.linea).toUtf8()));
        // deleteLater takes effect only when its event is delivered, and no event loop runs here.
        // Without this call a form that closes after storing would still look alive on the next
        // line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(f.isNull(), cliente->cierraAlGuardar); // closed after the store, or open for the next
        delete f.data();
    }
}

// Uses simulated key presses, which go through the boxes' input rules; setText would bypass them.
// Typing 1a2 leaves 12, and ab becomes AB.
TEST_P(FormasAddenda, theFolioBoxTakesDigitsOnlyAndTheSeriesBoxUpperCase)
{
    const addenda::Cliente &c = addenda::clientes().first();
    auto *f = new addenda::ui::frmAddendaCliente(*ctx, c);
    auto *folio = f->findChild<QLineEdit *>(t("txtFolio"));
    QTest::keyClicks(folio, t("1a2"));
    EXPECT_EQ(folio->text(), t("12"));
    auto *serie = f->findChild<QLineEdit *>(t("txtserie"));
    QTest::keyClicks(serie, t("ab"));
    EXPECT_EQ(serie->text(), t("AB"));
    delete f;
}

// Typed values and just those lines of the fragment that a case is about; the total of 20 lines is
// checked for each case.
struct LineaFemsa {
    const char *caso;
    std::vector<std::pair<const char *, const char *>> valores;
    std::vector<std::pair<int, const char *>> lineas; // line number (1-based) and its text
};

TEST(FragmentoFemsa, theClassAndTheConsignmentBoxShapeTheLines)
{
    const std::vector<LineaFemsa> casos{
        {"consignment class",
         {{"CmbClaseDeDocumento", "2=Consignación"}, {"TxtCentroDeCosto", "CC"}},
         {{4, "<claseDoc>2</claseDoc>"}, {12, "<centro>CC</centro>"}}},
        {"invoice class",
         {{"CmbClaseDeDocumento", "1=Factura"}},
         {{4, "<claseDoc>1</claseDoc>"}, {12, "<centroCostos></centroCostos>"}}},
        {"a class typed by hand",
         {{"CmbClaseDeDocumento", "  x"}},
         {{4, "<claseDoc>x</claseDoc>"}, {12, "<centroCostos></centroCostos>"}}},
        {"an ampersand class", {{"CmbClaseDeDocumento", "&"}}, {{4, "<claseDoc>&amp;</claseDoc>"}}},
        {"dates with the box ticked",
         {{"ChkConsignacion", "1"}, {"CmbDiaInicio", "01"}, {"CmbMesInicio", "07"}, {"CmbAnoInicio", "2024"}},
         {{13, "<iniPerLiq>01/07/2024</iniPerLiq>"}, {14, "<finPerLiq>//</finPerLiq>"}}},
        {"dates with the box clear",
         {{"CmbDiaInicio", "01"}, {"CmbMesInicio", "07"}, {"CmbAnoInicio", "2024"}},
         {{13, "<iniPerLiq>01072024</iniPerLiq>"}, {14, "<finPerLiq></finPerLiq>"}}},
        {"blanks only",
         {{"TxtNumeroDeSocio", "   "}},
         {{1, "<Documento>"}, {11, "<noSocio></noSocio>"}, {20, "</Documento>"}}},
    };
    const addenda::Cliente &femsa = *addenda::clientePorPalabra(t("FEMSA"));
    for (const LineaFemsa &c : casos) {
        SCOPED_TRACE(c.caso);
        addenda::Valores v;
        for (const auto &[clave, valor] : c.valores)
            v.insert(t(clave), t(valor));
        // No document is passed, since the lines checked here come from the typed values alone.
        const addenda::Addenda a = armaAddenda(femsa, addenda::Captura{v});
        ASSERT_EQ(a.lineas.size(), 20);
        for (const auto &[n, texto] : c.lineas)
            EXPECT_EQ(a.lineas[n - 1], t(texto)) << n;
    }
}

} // namespace

namespace {

// Currency and cancelled flag to write into the receipt's header, and what the search should then
// read back.
struct DatosSanmina {
    const char *caso;
    const char *moneda;    // HONORARIOS.MONEDA
    const char *cancelada; // HONORARIOS.CANCELADA
    const char *codigo;    // currency read; nullptr: the document is not found
    double tipo;           // exchange rate read
};

TEST_P(FormasAddenda, sanminasSearchReadsTheHeaderOfAnUncancelledDocumentInAKnownCurrency)
{
    timbrado(7);
    // Gives the catalog an entry with a known code and description, so the same currency can be
    // looked up either way.
    ejecuta(t("INSERT INTO CAT_MONEDA (C_MONEDA, DESCRIPCION) VALUES ('XTS', 'Codigo de prueba')"));
    // The stored rate is 17.5 in every case, yet pesos must read 1: the rate column counts only
    // for other currencies. A currency given by its description comes back as its code, XTS.
    const std::vector<DatosSanmina> casos{
        {"pesos", "MXN", "0", "MXN", 1},
        {"another currency by its code", "XTS", "0", "XTS", 17.5},
        {"another currency by its description", "Codigo de prueba", "0", "XTS", 17.5},
        {"a currency the catalog lacks", "ZZZ", "0", nullptr, 0},
        {"cancelled", "MXN", "1", nullptr, 0},
    };
    // The document is found once, before any case changes the header. A refusal inside the loop
    // can therefore come only from LeeDatosSanmina.
    const auto d = addenda::BuscaDocumento(db(), t("A"), t("7"));
    ASSERT_TRUE(d.ok());
    for (const DatosSanmina &c : casos) {
        SCOPED_TRACE(c.caso);
        // Sets all three columns in each case, so nothing carries over from the case before.
        ejecuta(t("UPDATE HONORARIOS SET MONEDA = ?, TIPOCAMBIO = 17.5, CANCELADA = ? WHERE FOLIO = 7"),
                {t(c.moneda), t(c.cancelada).toInt()});
        const auto v = LeeDatosSanmina(db(), *d);
        if (!c.codigo) {
            ASSERT_FALSE(v.ok());
            EXPECT_EQ(v.error().message, t("No Existe un Documento con Serie A y con Folio 7."));
            continue;
        }
        ASSERT_TRUE(v.ok()) << v.error().text().toStdString();
        EXPECT_EQ(v->value(t("txtTipoMoneda")), t(c.codigo));
        EXPECT_DOUBLE_EQ(v->value(t("txtTipoCambio")).toDouble(), c.tipo);
        EXPECT_EQ(v->value(t("txtNomEnLegal")), t("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
    }
}

// A change to make to a freshly stamped receipt, and the grid rows the search should return for
// it.
struct DatosSanofi {
    const char *caso;
    std::function<void(FormasAddenda &)> prepara;
    QList<QStringList> filas; // empty: the document is not found
};

TEST_P(FormasAddenda, sanofisSearchGivesOneRowPerLineAndTransferredTaxOfThatLine)
{
    using F = FormasAddenda;
    // Seventeen cells in the order of the grid. The tenth and eleventh are the tax rate and its
    // amount, 16.00 and 160.00 on an amount of 1000.00.
    const QStringList primera{t("RENTA-01"),   t("Renta del local 5"),
                              t("0001"),       t("0000000000"),
                              t("0000000000"), t("1.00"),
                              t("1000.00"),    t("1000.00"),
                              t("PZ - PIEZA"), t("16.00"),
                              t("160.00"),     t("0"),
                              t("0"),          t("0"),
                              t("0"),          t("0"),
                              t("0")};
    // Only what differs on the second line is replaced: 2 units at 250 make 500.00, and 8 percent
    // of that is 40.00. The rate keeps two digits before the point, so 8 is written 08.00.
    QStringList segunda = primera;
    segunda[2] = t("0002");
    segunda[5] = t("2.00");
    segunda[6] = t("250.00");
    segunda[7] = t("500.00");
    segunda[9] = t("08.00");
    segunda[10] = t("40.00");
    // The second case would give extra rows if taxes were matched by document alone, or if
    // withholdings were not left out. Two rows are right: each line with its own transferred tax.
    const std::vector<DatosSanofi> casos{
        {"one line", [](F &) {}, {primera}},
        {"two lines, a withholding and a tax of another line",
         [](F &f) {
             f.linea(7, 2,
                     {{t("CANTIDAD"), 2},
                      {t("PRECIO"), pruebacfdi::dec("250")},
                      {t("IMPORTE"), pruebacfdi::dec("500")}});
             f.impuesto(7, 2, "Traslado", "002", "Tasa", pruebacfdi::dec("500"), pruebacfdi::dec("0.08"),
                        pruebacfdi::dec("40"), 2);
             f.impuesto(7, 1, "Retencion", "001", "Tasa", pruebacfdi::dec("1000"), pruebacfdi::dec("0.10"),
                        pruebacfdi::dec("100"), 3);
         },
         {primera, segunda}},
        {"cancelled", [](F &f) { f.ejecuta(t("UPDATE HONORARIOS SET CANCELADA = 1")); }, {}},
        {"a currency the catalog lacks",
         [](F &f) { f.ejecuta(t("UPDATE HONORARIOS SET MONEDA = 'ZZZ'")); },
         {}},
    };
    for (const DatosSanofi &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts from a new receipt, as the one before may have been cancelled or given
        // extra lines. The header rows go last, after the rows that depend on them.
        ejecuta(t("DELETE FROM DATOSELECTRONICA"));
        ejecuta(t("DELETE FROM IMPUESTOS"));
        ejecuta(t("DELETE FROM DETHONORARIOS"));
        ejecuta(t("DELETE FROM HONORARIOS"));
        timbrado(7);
        c.prepara(*this);
        const auto d = addenda::BuscaDocumento(db(), t("A"), t("7"));
        // The general search succeeds even for the cancelled receipt; it is LeeDatosSanofi that
        // turns it down below.
        ASSERT_TRUE(d.ok());
        const auto v = LeeDatosSanofi(db(), *d);
        if (c.filas.isEmpty()) {
            ASSERT_FALSE(v.ok());
            EXPECT_EQ(v.error().message, t("No Existe un Documento con Serie A y con Folio 7."));
            continue;
        }
        ASSERT_TRUE(v.ok()) << v.error().text().toStdString();
        EXPECT_EQ(v->rejillas.value(t("MSFGdetalle")), c.filas);
        EXPECT_EQ(v->valores.value(t("TxtMoneda")), t("MXN"));
        // Stays at 1160.00 in the two-line case too, although its rows add up to 1700.00 with tax,
        // so the total is not a sum of the rows.
        EXPECT_EQ(v->valores.value(t("tdbImporteTotal")), t("1160.00"));
    }
}

} // namespace

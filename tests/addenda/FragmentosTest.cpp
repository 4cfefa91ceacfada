// The fragments of the customers whose lines depend on grids and on the found document: which
// lines are written, in which order and with which number formats.

#include "addenda/Clientes.h"
#include "support/Literales.h"

#include <QDate>

#include <gtest/gtest.h>

#include <vector>

using addenda::Campo;
using addenda::Captura;
using addenda::Cliente;
using addenda::clientePorPalabra;
using addenda::DocumentoEncontrado;
using addenda::Rejilla;

namespace {

using testsupport::t;

using Pares = std::vector<std::pair<const char *, const char *>>;
using Filas = std::vector<std::vector<const char *>>;

// One case of a customer's fragment. The line count is checked in full, while only the lines of
// interest are compared, by number.
struct Caso {
    const char *caso;
    Pares valores;
    Filas filas;                                      // rows of the customer's grid
    int lineas;                                       // lines of the fragment
    std::vector<std::pair<int, const char *>> exacta; // line number (1-based) and its text
    // Guards against a line written where it should have been left out, such as an element for an
    // empty cell.
    std::vector<const char *> ausente = {};           // texts no line may hold
};

// Turns the literals of a case into the capture a form would hand over. It fills just the one grid
// it is given; a second grid has to be added by the caller.
Captura captura(const char *rejilla, const Caso &c)
{
    Captura k;
    // insert replaces an existing key, so the last pair with a given name wins. The con helpers
    // below rely on this when they append changes after the defaults.
    for (const auto &[clave, valor] : c.valores)
        k.valores.insert(t(clave), t(valor));
    // The lookup creates the grid's entry even for a case without rows, so such cases test an
    // empty grid and not an absent one. The reference stays valid because nothing else is added to
    // the map while it is in use.
    QList<QStringList> &filas = k.rejillas[t(rejilla)];
    for (const auto &f : c.filas) {
        QStringList celdas;
        for (const char *celda : f)
            celdas << t(celda);
        filas << celdas;
    }
    return k;
}

// The grid of a customer's form that adds rows from the other inputs.
const Rejilla *rejillaDe(const char *palabra)
{
    // Stays null when the customer is unknown or has no grid, which callers must check. The loop
    // does not stop at the first match, so with several grids the last one would be returned. The
    // pointer leads into the customer table and is not owned by the caller.
    const Rejilla *rejilla = nullptr;
    if (const Cliente *c = clientePorPalabra(t(palabra)))
        for (const Campo &campo : c->campos)
            if (campo.tipo == Campo::Tipo::Rejilla)
                rejilla = &campo.rejilla;
    return rejilla;
}

// Shared by the customers' tests: builds each case's fragment for the given document and checks
// the customer word, the number of lines, the chosen lines and the absent texts.
void revisa(const char *palabra, const char *rejilla, const std::vector<Caso> &casos,
            const DocumentoEncontrado &documento)
{
    const Cliente *cliente = clientePorPalabra(t(palabra));
    ASSERT_NE(cliente, nullptr);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        const addenda::Addenda a = armaAddenda(*cliente, captura(rejilla, c), documento);
        EXPECT_EQ(a.palabra, t(palabra));
        // An ASSERT so that the lines can be indexed afterwards. It leaves this function on a
        // wrong count, so later cases are not run, and it prints the whole fragment because the
        // count alone says little.
        ASSERT_EQ(a.lineas.size(), c.lineas) << a.lineas.join(u'\n').toStdString();
        for (const auto &[n, texto] : c.exacta)
            EXPECT_EQ(a.lineas[n - 1], t(texto)) << n;
        // Searched in the joined text, so a forbidden piece is found on whichever line it appears.
        for (const char *texto : c.ausente)
            EXPECT_FALSE(a.lineas.join(u'\n').contains(t(texto))) << texto;
    }
}

// Series A and folio 15, which fragments show joined as A15 or as the folio alone.
const DocumentoEncontrado kA15{t("A"), 15, t("HONORARIOS"), t("DETHONORARIOS")};

// Covers the parts of this fragment that depend on parsing the combo boxes' text, plus the grid,
// which adds one line per reference.
TEST(FragmentoDupont, entityTypeCreatorCurrencyAndReferencesShapeTheLines)
{
    // The values a case starts from. Combo texts have the form "number - CODE = description" or
    // "CODE = description", and only the code reaches the fragment.
    const Pares porDefecto{{"TxtRequestForPaymentType", "SimpleInvoiceType"},
                           {"TxtcontentVersion", "1.3.1"},
                           {"TxtdocumentStructureVersion", "AMC7.1"},
                           {"CmbdocumentStatus", "ORIGINAL"},
                           {"DTPDeliveryDate", "2026-12-14"},
                           {"CmbentityType", "1 - INVOICE = Factura"},
                           {"CmbCurrencyISOCoder", "MXN = Peso Mexicano"}};
    // Appends the changes and leaves the defaults in place; captura keeps the last pair of each
    // name, so a changed value overrides its default.
    auto con = [&](Pares cambios) {
        Pares p = porDefecto;
        for (const auto &c : cambios)
            p.push_back(c);
        return p;
    };
    // A fragment without references has 21 lines and each reference adds one, so the currency line
    // moves from 20 to 21 with the first. Equal references are both kept, after trimming. An
    // entity starting with 8 gives an empty element, and so does the currency "usd", while "USD =
    // Dolar" gives USD.
    const std::vector<Caso> casos{
        {"the defaults and one reference",
         porDefecto,
         {{"ON", "Memo Order"}},
         22,
         {{1, "<requestForPayment type=\"SimpleInvoiceType\" contentVersion=\"1.3.1\" "
              "documentStructureVersion=\"AMC7.1\" documentStatus=\"ORIGINAL\" DeliveryDate=\"2026-12-14\">"},
          {3, "<entityType>INVOICE</entityType>"},
          {4, "<uniqueCreatorIdentification>A15</uniqueCreatorIdentification>"},
          {7, "<referenceIdentification type=\"ON\">Memo Order</referenceIdentification>"},
          {8, "</orderIdentification>"},
          {21, "<currency currencyISOCode=\"MXN\"/>"},
          {22, "</requestForPayment>"}}},
        {"a lease receipt, two equal references trimmed",
         con({{"CmbentityType", "3 - LEASE_RECEIPT = Recibo de arrendamiento"}}),
         {{"ON", "  Consigna "}, {"ON", "Consigna"}},
         23,
         {{3, "<entityType>LEASE_RECEIPT</entityType>"},
          {7, "<referenceIdentification type=\"ON\">Consigna</referenceIdentification>"},
          {8, "<referenceIdentification type=\"ON\">Consigna</referenceIdentification>"}}},
        {"an entity typed without a leading digit from 1 to 7",
         con({{"CmbentityType", "8 - OTRO"}}),
         {{"ON", "X"}},
         22,
         {{3, "<entityType></entityType>"}}},
        {"a currency typed in lower case",
         con({{"CmbCurrencyISOCoder", "usd"}}),
         {},
         21,
         {{20, "<currency currencyISOCode=\"\"/>"}}},
        {"a currency entry",
         con({{"CmbCurrencyISOCoder", "USD = Dolar"}}),
         {},
         21,
         {{20, "<currency currencyISOCode=\"USD\"/>"}}},
        {"values that would break the line",
         con({{"Txtname", "A&B <S.A.>"}}),
         {{"O\"N", "1<2"}},
         22,
         {{7, "<referenceIdentification type=\"O&quot;N\">1&lt;2</referenceIdentification>"},
          {18, "<name>A&amp;B &lt;S.A.&gt;</name>"}}},
    };
    revisa("DUPONT", "MSFlexGridOrdenDeCompra", casos, kA15);
    // No series: the folio alone identifies the creator.
    const addenda::Addenda sinSerie =
        armaAddenda(*clientePorPalabra(t("DUPONT")), Captura{},
                    DocumentoEncontrado{QString(), 15, t("HONORARIOS"), t("DETHONORARIOS")});
    EXPECT_EQ(sinSerie.lineas.value(3), t("<uniqueCreatorIdentification>15</uniqueCreatorIdentification>"));
}

// Grid columns: Proveedor, Comprador, Proceso, Pedido, Posición, Material, Cantidad, UdeM, Precio,
// Entrada, Referencia, Pedimento, Factura P., Boletas.
TEST(FragmentoPilgrims, rowsComeLastFirstAndOnlyPositiveNumbersAreWritten)
{
    // Supplier and process go into the heading of the fragment, once, whatever the rows hold in
    // their own cells for them.
    const Pares cabecera{{"txtProveedor", "777"}, {"txtProceso", "01"}};
    const std::vector<Caso> casos{
        {"the worked example",
         cabecera,
         {{"777", "", "01", "PO77", "10", "", "2.000", "KG", "15.50", "0", "", "", "", ""}},
         9,
         {{1, "<Pilgrims>"},
          {2, "<Proveedor>777</Proveedor>"},
          {3, "<Proceso>01</Proceso>"},
          {4, "<Partida  Pedido=\"PO77\" Posicion=\"10\">"},
          {5, "<Cantidad>2.000</Cantidad>"},
          {6, "<Precio>15.50</Precio>"},
          {7, "<Referencia>AR25</Referencia>"},
          {8, "</Partida>"},
          {9, "</Pilgrims>"}},
         {"UdeM", "Entrada"}},
        {"a buyer, two rows in reverse order, only order and position",
         {{"txtProveedor", "777"}, {"txtComprador", " Ana "}, {"txtProceso", "01"}},
         {{"", "", "", "P1", "1", "", "0.000", "", "0.00", "0", "", "", "", ""},
          {"", "", "", "P2", "2", "", "-1.000", "10", "-3.00", "5", "X", "PD", "FP", "B"}},
         16,
         {{3, "<Comprador>Ana</Comprador>"},
          {5, "<Partida  Pedido=\"P2\" Posicion=\"2\">"},
          {6, "<UdeM>10</UdeM>"},
          {7, "<Entrada>5</Entrada>"},
          {8, "<Referencia>AR25</Referencia>"},
          {9, "<Pedimento>PD</Pedimento>"},
          {10, "<FacturaPedimento>FP</FacturaPedimento>"},
          {11, "<Boletas>B</Boletas>"},
          {12, "</Partida>"},
          {13, "<Partida  Pedido=\"P1\" Posicion=\"1\">"},
          {14, "<Referencia>AR25</Referencia>"},
          {15, "</Partida>"}},
         {"Cantidad", "Precio", ">X<"}},
        {"grouped numbers as the grid shows them",
         cabecera,
         {{"", "", "", "P<1>", "3", "M&1", "1,234.500", "", "1,234.567", "", "", "", "", ""}},
         10,
         {{4, "<Partida  Pedido=\"P&lt;1&gt;\" Posicion=\"3\">"},
          {5, "<Material>M&amp;1</Material>"},
          {6, "<Cantidad>1,234.500</Cantidad>"},
          {7, "<Precio>1,234.57</Precio>"}}},
    };
    revisa("PILGRIMS", "MSFGAddendaPilGrims", casos,
           DocumentoEncontrado{t("AR"), 25, t("HONORARIOS"), t("DETHONORARIOS")});
}

// Checks the function behind the form's add button by itself: it turns the other inputs into a
// grid row, or returns the message for the first thing missing.
TEST(FragmentoPilgrims, aRowIsAddedOnlyWithSupplierProcessOrderAndPosition)
{
    const Rejilla *rejilla = rejillaDe("PILGRIMS");
    ASSERT_NE(rejilla, nullptr);
    // A complete set of inputs, from which each refusal below spoils one. The blank after PO is
    // deliberate: it must still be in the row, since trimming is not done at this point.
    const addenda::Valores completos{{t("txtProveedor"), t("777")},
                                     {t("txtProceso"), t("01")},
                                     {t("txtPedido"), t("PO ")},
                                     {t("tdbPosicion"), t("10")},
                                     {t("tdbCantidadAddenda"), t("1234.5")},
                                     {t("tdbPrecioAddenda"), t("1234.567")},
                                     {t("tdbEntrada"), t("")}};
    const std::vector<std::pair<const char *, const char *>> faltas{{"txtProveedor", "Ingrese el Proveedor"},
                                                                    {"txtProceso", "Ingrese el Proceso"},
                                                                    {"txtPedido", "Ingrese el Pedido"},
                                                                    {"tdbPosicion", "Ingrese la posición"}};
    for (const auto &[clave, mensaje] : faltas) {
        SCOPED_TRACE(clave);
        addenda::Valores v = completos;
        // A text box counts as missing when it holds only blanks, and the number box when it is
        // zero, so each is spoiled in its own way. The copy in v keeps one case from affecting the
        // next.
        v.insert(t(clave), std::string_view(clave) == "tdbPosicion" ? t("0") : t("  "));
        const auto fila = rejilla->fila(v, 0);
        ASSERT_FALSE(fila.ok());
        EXPECT_EQ(fila.error().message, t(mensaje));
    }
    // With nothing spoiled the row has its fourteen cells. The price keeps three decimals here,
    // 1,234.567, and is cut to two only when the fragment is written. An empty entry becomes 0,
    // the value the fragment leaves out.
    const auto fila = rejilla->fila(completos, 0);
    ASSERT_TRUE(fila.ok());
    EXPECT_EQ(*fila,
              (QStringList{t("777"), QString(), t("01"), t("PO "), t("10"), QString(), t("1,234.500"),
                           QString(), t("1,234.567"), t("0"), QString(), QString(), QString(), QString()}));
}

// Conceptos: amount, price, description, unit, quantity as stored.
TEST(FragmentoPepsico, oneConceptPerLineWithItsNumberFormats)
{
    // Two numbers are typed in an unusual form on purpose: 1.0 must be written as 1, and 066 as
    // 66.
    const Pares cabecera{{"txtversion", "1"},       {"txtIdPedido", "O'1"}, {"txtnombreaddenda", "PEP"},
                         {"txtUUID", "U-1"},        {"TDBNTipoDoc", "1.0"}, {"TDBNIDProveedor", "55"},
                         {"TDBNIDRecepcion", "066"}};
    // Eight fixed lines plus one per concept. Quantities take two to four decimals: 1.5 gives
    // 1.50, 2.125 stays, 1.123456 gives 1.1235. The amount 1.005 must round to 1.01, which plain
    // rounding of the nearest binary double would miss, as that lies just under 1.005. A blank
    // unit becomes a dash and a padded one is trimmed.
    const std::vector<Caso> casos{
        {"one line",
         cabecera,
         {{"1000", "1000", "RENTA", "E48", "1"}},
         9,
         {{1, "\t\t<RequestCFD version=\"1\" idPedido=\"O&apos;1\" tipo=\"PEP\">"},
          {2, "\t\t<Documento folioUUID=\"U-1\" tipoDoc=\"1\"/>"},
          {3, "\t\t<Proveedor idProveedor=\"55\"/>"},
          {4, "\t\t<Recepciones>"},
          {5, "\t\t\t<Recepcion idRecepcion=\"66\">"},
          {6, "\t\t\t\t<Concepto importe=\"1000.00\" valorUnitario=\"1000.00\" descripcion=\"RENTA\" "
              "unidad=\"E48\" cantidad=\"1.00\"/>"},
          {7, "\t\t\t</Recepcion>"},
          {8, "\t\t</Recepciones>"},
          {9, "\t\t</RequestCFD>"}}},
        {"quantities, blank and padded units, escaped descriptions",
         cabecera,
         {{"1.005", "2.5", "A & B", "  ", "1.5"},
          {"0", "0", "O'Neil", " KGM ", "2.125"},
          {"1", "1", "x", "u", "1.123456"}},
         11,
         {{6,
           "\t\t\t\t<Concepto importe=\"1.01\" valorUnitario=\"2.50\" descripcion=\"A &amp; B\" unidad=\"-\" "
           "cantidad=\"1.50\"/>"},
          {7, "\t\t\t\t<Concepto importe=\"0.00\" valorUnitario=\"0.00\" descripcion=\"O&apos;Neil\" "
              "unidad=\"KGM\" cantidad=\"2.125\"/>"},
          {8, "\t\t\t\t<Concepto importe=\"1.00\" valorUnitario=\"1.00\" descripcion=\"x\" unidad=\"u\" "
              "cantidad=\"1.1235\"/>"}}},
        {"no lines", cabecera, {}, 8, {{6, "\t\t\t</Recepcion>"}}},
    };
    revisa("PEPSICO", "Conceptos", casos, kA15);
}

// Grid columns: article, description, line, entry, bridge account, units, price, amount, unit,
// VAT rate, VAT amount, six free values.
TEST(FragmentoSanofi, headerThenSeventeenLinesPerRow)
{
    // Numbers are given without padding so that the fragment has to supply it: order 123 is
    // written with ten digits, as 0000000123.
    const Pares cabecera{{"cmbTipoDocto", "01-Factura"}, {"TxtMoneda", "MXN"},
                         {"tdbNumOrden", "123"},         {"tdbNumProveedor", "45"},
                         {"tdbRetImpuesto", "0"},        {"tdbImporteTotal", "1160"},
                         {"txtCuentaCorreo", "a@b.mx"},  {"txtDisponibleEnc1", "0"}};
    auto con = [&](Pares cambios) {
        Pares p = cabecera;
        for (const auto &c : cambios)
            p.push_back(c);
        return p;
    };
    // A full row of seventeen cells, as the search loads it. Positions matter, since the fragment
    // reads the cells by column.
    const std::vector<const char *> fila{
        "RENTA-01", "Renta",  "0001", "0000000000", "0000000000", "1.00", "1000.00", "1000.00", "PZ - PIEZA",
        "16.00",    "160.00", "0",    "0",          "0",          "0",    "0",       "0"};
    // The second row differs in two cells: a unit without a description after it, and a free value
    // with outer blanks, a capital Ñ, an ampersand and quotes.
    std::vector<const char *> otra = fila;
    otra[8] = "KGM";
    otra[11] = " Ñu & 'x' ";
    const std::vector<Caso> casos{
        {"one row",
         cabecera,
         {fila},
         36,
         {{1, "<sanofi:sanofi xmlns:sanofi=\"http://www.sanofi.com.mx/addenda\" version=\"1.0\" "
              "xsi:schemaLocation=\"http://www.sanofi.com.mx/addenda "
              "http://www.sanofi.com.mx/addenda/sanofi.xsd\">"},
          {2, "\t<sanofi:Documento>"},
          {4, "\t\t\t<sanofi:TIPO_DOCTO>01</sanofi:TIPO_DOCTO>"},
          {5, "\t\t\t<sanofi:NUM_ORDEN>0000000123</sanofi:NUM_ORDEN>"},
          {6, "\t\t\t<sanofi:NUM_PROVEEDOR>0000000045</sanofi:NUM_PROVEEDOR>"},
          {7, "\t\t\t<sanofi:FCTCONV>1.0000</sanofi:FCTCONV>"},
          {10, "\t\t\t<sanofi:IMP_TOTAL>1160.00</sanofi:IMP_TOTAL>"},
          {16, "\t\t\t<sanofi:DISPONIBLE_4></sanofi:DISPONIBLE_4>"},
          {17, "\t\t</sanofi:header>"},
          {18, "\t\t<sanofi:details>"},
          {19, "\t\t\t<sanofi:NUM_LINEA>0001</sanofi:NUM_LINEA>"},
          {25, "\t\t\t<sanofi:UNIDAD_MEDIDA>PZ</sanofi:UNIDAD_MEDIDA>"},
          {26, "\t\t\t<sanofi:TASA_IVA>16.00</sanofi:TASA_IVA>"},
          {34, "\t\t</sanofi:details>"},
          {35, "\t</sanofi:Documento>"},
          {36, "</sanofi:sanofi>"}}},
        {"a typed type, a bare unit, escaped free values, two rows",
         con({{"cmbTipoDocto", "01"}, {"txtObservacionesSanofi", " Niño & Ñandú "}}),
         {fila, otra},
         53,
         {{4, "\t\t\t<sanofi:TIPO_DOCTO></sanofi:TIPO_DOCTO>"},
          {11, "\t\t\t<sanofi:OBSERVACIONES>Niño &amp; ñandú</sanofi:OBSERVACIONES>"},
          {42, "\t\t\t<sanofi:UNIDAD_MEDIDA>KGM</sanofi:UNIDAD_MEDIDA>"},
          {45, "\t\t\t<sanofi:DISPONIBLE_1>ñu &amp; &apos;x&apos;</sanofi:DISPONIBLE_1>"},
          {52, "\t</sanofi:Documento>"}}},
        {"no rows", cabecera, {}, 19, {{18, "\t</sanofi:Documento>"}}},
    };
    revisa("SANOFI", "MSFGdetalle", casos, kA15);
}

// The typed numbers are shaped as they enter the grid, to match the rows loaded by the search: 3
// becomes 0003, 77 is filled up to ten digits, an empty account becomes ten zeros and a rate of 8
// becomes 08.00.
TEST(FragmentoSanofi, aRowTypedInTheDetailFieldsTakesTheBoxesPatterns)
{
    const Rejilla *rejilla = rejillaDe("SANOFI");
    ASSERT_NE(rejilla, nullptr);
    // Line number 3 agrees with the row position 2 passed below, which counts from zero, and the
    // article made up for the row is likewise "Articulo 3".
    const addenda::Valores v{{t("tdbNumLinea"), t("3")},
                             {t("tdbNumEntrada"), t("77")},
                             {t("tdbCuentaPuente"), t("")},
                             {t("tdbUnidades"), t("2.5")},
                             {t("tdbPrecioUnitario"), t("10")},
                             {t("tdbImporteDetalle"), t("25")},
                             {t("cmbUnidadMedida"), t("KG - KILOGRAMO")},
                             {t("tdbTasaIVA"), t("8")},
                             {t("tdbImporteIVA"), t("2")},
                             {t("txtDisponibleDet1"), t("a")}};
    const auto fila = rejilla->fila(v, 2);
    ASSERT_TRUE(fila.ok());
    EXPECT_EQ(*fila, (QStringList{t("Articulo 3"), QString(), t("0003"), t("0000000077"), t("0000000000"),
                                  t("2.50"), t("10.00"), t("25.00"), t("KG - KILOGRAMO"), t("08.00"),
                                  t("2.00"), t("a"), QString(), QString(), QString(), QString(), QString()}));
}

// Conceptos: amount, price, description, unit, quantity, line number, article.
TEST(FragmentoMabe, oneDetailPerLineCurrencyAndDeliveryAttributes)
{
    // The fragment's opening line carries the current day, so the expected text cannot be a
    // literal. That line is checked apart from the table, after the shared checks.
    const QString hoy = QDate::currentDate().toString(t("yyyy-MM-dd"));
    // The rate of 17.5 is present even though the currency is pesos, to show that it is ignored
    // there.
    const Pares cabecera{{"txtTipoDocumento", "FACTURA"}, {"txtVersion", "2.0"},
                         {"txtordencompra", "O'1"},       {"txtcodigoproveedor", " P1 "},
                         {"txtplantaentrega", "PL"},      {"txtMoneda", "MXN"},
                         {"tdbTipoCambio", "17.5"},       {"txtImporteLetra", "MIL PESOS"},
                         {"txttipotraslado", "I.V.A"},    {"TDBNtasatraslado", "16"},
                         {"TDBNImporteTraslado", "48"},   {"TDBNSubTotalImporte", "300"},
                         {"TDBNTotalImporte", "348"}};
    auto con = [&](Pares cambios) {
        Pares p = cabecera;
        for (const auto &c : cambios)
            p.push_back(c);
        return p;
    };
    // Twelve fixed lines plus one per concept. Pesos are written with rate 1, dollars with
    // 17.5000, and euros at rate 0 have no rate attribute at all. In the details the unit is cut
    // to three characters, the 40-character description to 35, and the quantity 2.25 is written as
    // 2. An empty article or unit becomes a dash. Address parts appear only when filled in.
    const std::vector<Caso> casos{
        {"two lines",
         cabecera,
         {{"300", "100", "A & B", "PIEZA", "3", "1", ""},
          {"10", "4.444", "0123456789012345678901234567890123456789", "", "2.25", "2", "ART"}},
         14,
         {{2, "<mabe:Moneda tipoMoneda=\"MXN\" tipoCambio=\"1\" importeConLetra=\"MIL PESOS\"/>"},
          {3, "  <mabe:Proveedor codigo=\"P1\"/>"},
          {4, "  <mabe:Entrega plantaEntrega=\"PL\"/>"},
          {5, "<mabe:Detalles>"},
          {6, "<mabe:Detalle noLineaArticulo=\"1\" codigoArticulo=\"-\" descripcion=\"A &amp; B\" "
              "unidad=\"PIE\" "
              "cantidad=\"3\" precioSinIva=\"100.00\" importeSinIva=\"300.00\"/>"},
          {7, "<mabe:Detalle noLineaArticulo=\"2\" codigoArticulo=\"ART\" "
              "descripcion=\"01234567890123456789012345678901234\" unidad=\"-\" cantidad=\"2\" "
              "precioSinIva=\"4.44\" importeSinIva=\"10.00\"/>"},
          {8, "</mabe:Detalles>"},
          {9, "<mabe:Subtotal importe=\"300.00\"/>"},
          {11, "<mabe:Traslado tipo=\"I.V.A\" tasa=\"16\" importe=\"48.00\"/>"},
          {13, "<mabe:Total importe=\"348.00\"/>"},
          {14, "</mabe:Factura>"}}},
        {"dollars with a rate, a full address",
         con({{"txtMoneda", "USD"}, {"txtcalle", "Reforma"}, {"txtnointerior", " 4 "}, {"txtcp", "06600"}}),
         {},
         12,
         {{2, "<mabe:Moneda tipoMoneda=\"USD\" tipoCambio=\"17.5000\" importeConLetra=\"MIL PESOS\"/>"},
          {4, "  <mabe:Entrega plantaEntrega=\"PL\" calle=\"Reforma\" noInterior=\"4\" "
              "codigoPostal=\"06600\"/>"}}},
        {"euros with no rate",
         con({{"txtMoneda", "EUR"}, {"tdbTipoCambio", "0"}}),
         {},
         12,
         {{2, "<mabe:Moneda tipoMoneda=\"EUR\" importeConLetra=\"MIL PESOS\"/>"}}},
    };
    revisa("MABE", "Conceptos", casos, kA15);
    // Builds the first case again, just to look at the opening line, which holds the document's
    // folio without its series and an order number with its apostrophe escaped.
    const addenda::Addenda a =
        armaAddenda(*clientePorPalabra(t("MABE")), captura("Conceptos", casos[0]), kA15);
    EXPECT_EQ(a.lineas.value(0),
              t("<mabe:Factura xmlns:mabe=\"http://recepcionfe.mabempresa.com/cfd/addenda/v1\" "
                "xsi:schemaLocation=\"http://recepcionfe.mabempresa.com/cfd/addenda/v1 "
                "http://recepcionfe.mabempresa.com/cfd/addenda/v1/mabev1.xsd\" version=\"1.0\" "
                "tipoDocumento=\"FACTURA\" folio=\"15\" fecha=\"") +
                  hoy + t("\" ordenCompra=\"O&apos;1\" referencia1=\"\" referencia2=\"\"> "));
}

// Grid columns: article, number, kind, credited IVA, accrued IVA, other charges.
TEST(FragmentoAsofarma, oneEntryPerGridRowNumberedByItsPosition)
{
    // The supplier, its kind and the order all belong to the opening line; a value left out of a
    // case gives an empty attribute there.
    const Pares cabecera{{"txtNoProveedor", "A47"}, {"txtTipoProveedor", "2"}, {"txtOrdenCompra", "OC-9"}};
    // Four fixed lines plus one per row. The entry number is the row's position and not its second
    // cell: rows that say 2 and 3 are written as 1 and 2. IVA amounts get two decimals without
    // grouping, 1234.50, while the other charges are copied as text.
    const std::vector<Caso> casos{
        {"the worked example",
         cabecera,
         {{"RENTA-01", "1", "Traslado", "16", "0", "0"}},
         5,
         {{1, "\t\t<ASONIOSCOC tipoProveedor=\"2\" noProveedor=\"A47\" serie=\"AR\" folio=\"25\" "
              "ordenCompra=\"OC-9\">"},
          {2, "\t\t\t\t<Partidas>"},
          {3, "\t\t\t\t\t<Partida noPartida=\"1\" ivaAcreditable=\"16.00\" ivaDevengado=\"0.00\" Otros = "
              "\"0\"/>"},
          {4, "\t\t\t\t</Partidas>"},
          {5, "\t\t</ASONIOSCOC>"}}},
        {"no rows", cabecera, {}, 4, {{3, "\t\t\t\t</Partidas>"}}},
        {"rows numbered by position, amounts with two decimals, escaped",
         {{"txtNoProveedor", "A<1>"}},
         {{"X", "2", "", "1234.5", "0", ""}, {"Y", "3", "", "0", "7", "a&b"}},
         6,
         {{1, "\t\t<ASONIOSCOC tipoProveedor=\"\" noProveedor=\"A&lt;1&gt;\" serie=\"AR\" folio=\"25\" "
              "ordenCompra=\"\">"},
          {3, "\t\t\t\t\t<Partida noPartida=\"1\" ivaAcreditable=\"1234.50\" ivaDevengado=\"0.00\" Otros = "
              "\"\"/>"},
          {4, "\t\t\t\t\t<Partida noPartida=\"2\" ivaAcreditable=\"0.00\" ivaDevengado=\"7.00\" "
              "Otros = \"a&amp;b\"/>"}}},
    };
    revisa("ASOFARMA", "MSFGFactura", casos,
           DocumentoEncontrado{t("AR"), 25, t("HONORARIOS"), t("DETHONORARIOS")});

    const Cliente &c = *clientePorPalabra(t("ASOFARMA"));
    // Takes the grid to be the customer's last field; the next check stops the test if the order
    // of the fields changes.
    const Campo &rejilla = c.campos.last();
    ASSERT_EQ(rejilla.tipo, Campo::Tipo::Rejilla);
    // Credited and accrued amounts as typed, and the kind of row expected from them.
    struct Registro {
        const char *acreditable, *devengado, *tipo;
    };
    // The kind follows from the amounts. Any credited amount makes it a transfer, even with 3
    // accrued beside the 5; an accrued amount alone makes it a withholding; two zeros leave it
    // empty.
    for (const Registro &r :
         std::vector<Registro>{{"0", "0", ""}, {"5", "3", "Traslado"}, {"0", "3", "Retencion"}}) {
        SCOPED_TRACE(r.tipo);
        // The position passed is 2, counted from zero, so the row is numbered 3 and its article is
        // "ARTICULO 3". The amounts stay as typed, since the fragment gives them their decimals
        // later.
        const auto fila = rejilla.rejilla.fila({{t("TDBNIvaAcreditable"), t(r.acreditable)},
                                                {t("TDBNIvaDevengado"), t(r.devengado)},
                                                {t("txtOtros"), t("")}},
                                               2);
        ASSERT_TRUE(fila.ok());
        EXPECT_EQ(*fila, (QStringList{t("ARTICULO 3"), t("3"), t(r.tipo), t(r.acreditable), t(r.devengado),
                                      QString()}));
    }
}

// Grid columns: order, goods receipt.
TEST(FragmentoCommsa, consecutiveRowsOfOneOrderShareItsElementAndTickedBlocksAreWritten)
{
    // The division has blanks before its dash because its code is the first four characters, blank
    // included: "DIV " is expected in the heading. Sheet, account and period are filled in while
    // their boxes are clear, so they must not show up by themselves.
    const Pares cabecera{{"CmbEnviar", "1 - Factura con pedido"},
                         {"CmbClase", "PE - Factura con pedido de compra"},
                         {"CmbSociedad", "S001 - Altos Hornos de Mexico"},
                         {"CmbNumDivision", "DIV   - DIVISION"},
                         {"TxtNumProv", "0000000000"},
                         {"TxtCorreo", "a@b.mx"},
                         {"cmbTipoMoneda", "PESOS"},
                         {"TxtHServicio", "H1"},
                         {"TxtCtaxPag", "C1"},
                         {"TxtEjercicio", "2026"},
                         {"DTPinicio", "2026-12-01"},
                         {"DTPfin", "2026-12-31"}};
    auto con = [&](Pares cambios) {
        Pares p = cabecera;
        for (const auto &c : cambios)
            p.push_back(c);
        return p;
    };
    // Only neighbouring rows share an order element. A, A, B gives two elements and 14 lines,
    // while A, B, A opens A twice and gives 16. With the boxes ticked, four blocks follow the
    // orders inside the detail and the annexes come after it. A ticked box with an empty value
    // still writes its block, and the period dates are turned to day first, with dots.
    const std::vector<Caso> casos{
        {"orders A, A, B and no box ticked",
         cabecera,
         {{"A", "1"}, {"A", "2"}, {"B", "3"}},
         14,
         {{1, "<ahmsa:AddendaAHM xmlns:ahmsa=\"http://www.ahmsa.com/xsd/AddendaAHM1\" "
              "xsi:schemaLocation=\"http://www.ahmsa.com/xsd/AddendaAHM1 "
              "http://www.ahmsa.com/xsd/AddendaAHM1/AddendaAHM.xsd\" Version=\"1.0\">"},
          {2, "<ahmsa:Documento Tipo=\"1\" Clase=\"PE\">"},
          {3, "<ahmsa:Encabezado NumSociedad=\"S001\" NumDivision=\"DIV \" NumProveedor=\"0000000000\" "
              "Correo=\"a@b.mx\" Moneda=\"MXN\"/>"},
          {4, "<ahmsa:Detalle>"},
          {5, "<ahmsa:Pedido Num=\"A\">"},
          {6, "<ahmsa:Recepcion>1</ahmsa:Recepcion>"},
          {7, "<ahmsa:Recepcion>2</ahmsa:Recepcion>"},
          {8, "</ahmsa:Pedido>"},
          {9, "<ahmsa:Pedido Num=\"B\">"},
          {10, "<ahmsa:Recepcion>3</ahmsa:Recepcion>"},
          {11, "</ahmsa:Pedido>"},
          {12, "</ahmsa:Detalle>"},
          {13, "</ahmsa:Documento>"},
          {14, "</ahmsa:AddendaAHM>"}}},
        {"orders A, B, A",
         cabecera,
         {{"A", "1"}, {"B", "2"}, {"A", "3"}},
         16,
         {{5, "<ahmsa:Pedido Num=\"A\">"},
          {8, "<ahmsa:Pedido Num=\"B\">"},
          {11, "<ahmsa:Pedido Num=\"A\">"}}},
        {"every box ticked, no annex row, dollars",
         con({{"ChkHServicio", "1"},
              {"ChkTransporte", "1"},
              {"ChkCxPagar", "1"},
              {"ChkLiquidacion", "1"},
              {"ChkAnxs", "1"},
              {"cmbTipoMoneda", "DOLARES"},
              {"TxtCorreo", "a&b"}}),
         {{"A", "1"}},
         16,
         {{3, "<ahmsa:Encabezado NumSociedad=\"S001\" NumDivision=\"DIV \" NumProveedor=\"0000000000\" "
              "Correo=\"a&amp;b\" Moneda=\"USD\"/>"},
          {8, "<ahmsa:HojaServicio Num=\"H1\"/>"},
          {9, "<ahmsa:Transporte Num=\"\"/>"},
          {10, "<ahmsa:CtaxPag Num=\"C1\" Ejercicio=\"2026\"/>"},
          {11, "<ahmsa:Liquidacion FechaInicio=\"01.12.2026\" FechaFin=\"31.12.2026\"/>"},
          {12, "</ahmsa:Detalle>"},
          {13, "<ahmsa:Anexos>"},
          {14, "</ahmsa:Anexos>"}}},
    };
    revisa("COMMSA", "MSFGCommsaDet", casos, kA15);

    // Annex rows are written only with their box ticked.
    Caso anexos{"annexes", con({{"ChkAnxs", "1"}}), {}, 0, {}};
    Captura k = captura("MSFGCommsaDet", anexos);
    // captura fills one grid only, so the annex rows are put in directly.
    k.rejillas[t("MSFGCommsaAnx")] = {QStringList{t("f1.pdf")}, QStringList{t("f<2>.pdf")}};
    const Cliente &c = *clientePorPalabra(t("COMMSA"));
    const QStringList l = armaAddenda(c, k, kA15).lineas;
    EXPECT_EQ(l.mid(5, 4),
              (QStringList{t("<ahmsa:Anexos>"), t("<ahmsa:Anexo>f1.pdf</ahmsa:Anexo>"),
                           t("<ahmsa:Anexo>f&lt;2&gt;.pdf</ahmsa:Anexo>"), t("</ahmsa:Anexos>")}));
    // A missing key stands for a clear box. The annex rows stay in the capture, which shows that
    // the box alone decides; the text searched for matches the wrapping element as well as its
    // entries.
    k.valores.remove(t("ChkAnxs"));
    EXPECT_FALSE(armaAddenda(c, k, kA15).lineas.join(u'\n').contains(t("Anexo")));
}

// Inputs of a customer and the message its validation should give.
struct Requerido {
    const char *palabra;
    Pares valores;
    // Puts one row into each grid the customer has, so the test of the grid can be separated from
    // that of the fields.
    bool conFila;
    const char *mensaje; // empty: nothing missing
};

// Exercises the required-field check without a form. It returns a single message, empty when
// nothing is missing.
TEST(ValidaCampos, numberBoxesAtZeroAndEmptyGridsCountAsLeftEmpty)
{
    // A complete set, accepted as it stands in the first case; the next ones spoil one input each.
    const Pares pepsico{{"txtversion", "1"},     {"TDBNTipoDoc", "2"},      {"txtIdPedido", "P"},
                        {"txtUUID", "U"},        {"txtnombreaddenda", "N"}, {"TDBNIDProveedor", "3"},
                        {"TDBNIDRecepcion", "4"}};
    // Unlike the con helpers above, this one overwrites the value in place on its own copy. A name
    // that is not in the list changes nothing.
    auto con = [](Pares p, const char *clave, const char *valor) {
        for (auto &par : p)
            if (std::string_view(par.first) == clave)
                par.second = valor;
        return p;
    };
    // For a number box 0, 0.00 and empty text all count as missing, whereas the single blank in
    // the UUID box is accepted. With no inputs at all, one customer still lacks only its grid row.
    // With a blank supplier and no row, the message is the one about the grid.
    const std::vector<Requerido> casos{
        {"PEPSICO", pepsico, false, ""},
        {"PEPSICO", con(pepsico, "TDBNTipoDoc", "0"), false, "El campo \"Tipo Documeno\" es requerido"},
        {"PEPSICO", con(pepsico, "TDBNIDProveedor", "0.00"), false, "El campo \"ID Proveedor\" es requerido"},
        {"PEPSICO", con(pepsico, "TDBNIDRecepcion", ""), false, "El campo \"ID Recepción\" es requerido"},
        {"PEPSICO", con(pepsico, "txtUUID", " "), false, ""},
        {"DUPONT", {}, false, "El \"Orden de Identificación\" es requerida"},
        {"DUPONT", {}, true, ""},
        {"PILGRIMS",
         {{"txtProveedor", " "}, {"txtProceso", "01"}},
         false,
         "Es necesario agregar Partidas en la Tabla"},
        {"PILGRIMS", {{"txtProceso", "01"}}, true, "El campo \"Proveedor\" es requerido"},
    };
    for (const Requerido &c : casos) {
        SCOPED_TRACE(c.palabra);
        const Cliente &cliente = *clientePorPalabra(t(c.palabra));
        Captura k;
        for (const auto &[clave, valor] : c.valores)
            k.valores.insert(t(clave), t(valor));
        // A row with one cell is enough here: the check asks whether the grid has rows, not what
        // they hold.
        for (const Campo &campo : cliente.campos)
            if (campo.tipo == Campo::Tipo::Rejilla && c.conFila)
                k.rejillas[campo.clave] << QStringList{t("x")};
        EXPECT_EQ(validaCampos(cliente, k), t(c.mensaje));
    }
}

} // namespace

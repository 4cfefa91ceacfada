// The retail-detail addendum captured with a document: its lines, its staging under a temporary
// folio, its move to the saved document, and the stamped file that carries it.

#include "addenda/Liverpool.h"
#include "AddendaPrueba.h"
#include "addenda/ui/frmAddendaLiverpool.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"
#include "support/AvisosQt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

using addenda::DatosLiverpool;
using addenda::DocumentoLiverpool;
using pruebaaddenda::t;

namespace {

// The text must parse as a decimal, because the result is dereferenced without a test; the callers
// in this file pass plain literals such as "12.5".
platform::Decimal dec(const char *texto)
{
    return *platform::Decimal::parse(t(texto));
}

DatosLiverpool datosCompletos()
{
    // The fields are filled by position, so a field added to or moved in DatosLiverpool shifts
    // every value after it. The list choices keep their whole display text, with uneven spaces
    // around the equals sign, so the tests show that only the code before it gets written. The
    // seller GLN "123" is short on purpose, to exercise the zero fill.
    return DatosLiverpool{t("ORIGINAL"),
                          t("OC-77"),
                          QDate(2026, 12, 1),
                          t("ON  = NUMERO DE PEDIDO COMPRADOR"),
                          t("R1"),
                          t("CR-9"),
                          QDate(2026, 12, 2),
                          t("7504000107903"),
                          t("Compras 4"),
                          t("123"),
                          t("V-55"),
                          t("ALLOWANCE_GLOBAL"),
                          t("BILL_BACK =  Reclamacion"),
                          t("FC = Costes del Flete"),
                          dec("5"),
                          t("QD  =Cantidad de descuento"),
                          dec("12.5")};
}

DocumentoLiverpool documento(int partidas)
{
    // The subtotal stays 1000 whatever the number of items, so a total line showing 1000.00 comes
    // from this field and not from adding up the items.
    DocumentoLiverpool d{t("Arrendamientos"), t("MIL CIENTO SESENTA PESOS 00/100 M.N."), dec("1000"), {}};
    for (int i = 0; i < partidas; ++i)
        d.partidas << addenda::PartidaLiverpool{
            t("RENTA-01"), t("Renta del local 5"), t("1"), t("E48"), dec("1000"), dec("1000")};
    return d;
}

// One row of the line test: a change made to the complete sample, the total number of lines
// expected after it, and a few of those lines checked word for word.
struct LineaLiverpool {
    const char *caso;
    std::function<void(DatosLiverpool &, DocumentoLiverpool &)> cambia;
    int lineas;
    std::vector<std::pair<int, const char *>> exacta; // line number (1-based) and its text
};

TEST(FragmentoLiverpool, openingItemAndClosingLinesWithTheirValues)
{
    // Leaves the sample as built, which gives the plain two-item case.
    auto nada = [](DatosLiverpool &, DocumentoLiverpool &) {};
    const std::vector<LineaLiverpool> casos{
        {"no items",
         [](DatosLiverpool &, DocumentoLiverpool &d) { d.partidas.clear(); },
         47,
         {{1, "\t\t<detallista:detallista  contentVersion=\"1.3.1\" documentStatus=\"ORIGINAL\" "
              "documentStructureVersion=\"AMC8.1\" type=\"SimpleInvoiceType\""},
          {2, " xmlns:detallista=\"http://www.sat.gob.mx/detallista\" "
              "xsi:schemaLocation=\"http://www.sat.gob.mx/detallista "
              "http://www.sat.gob.mx/sitio_internet/cfd/detallista/detallista.xsd\" >"},
          {4, "\t\t\t<detallista:entityType> LEASE_RECEIPT</detallista:entityType>"},
          {11, "\t\t\t\t<detallista:ReferenceDate>2026-12-01</detallista:ReferenceDate>"},
          {14,
           "\t\t\t<detallista:referenceIdentification type=\"ON\">R1</detallista:referenceIdentification>"},
          {32, "\t\t\t<detallista:allowanceCharge allowanceChargeType=\"ALLOWANCE_GLOBAL\" "
               "settlementType=\"BILL_BACK\">"},
          {33, "\t\t\t\t<detallista:specialServicesType>FC</detallista:specialServicesType>"},
          {36, "\t\t\t\t\t\t\t<detallista:percentage>5.00</detallista:percentage>"},
          {40, "\t\t\t<detallista:totalAmount>"},
          {41, "\t\t\t\t<detallista:Amount>1000.00</detallista:Amount>"},
          {44, "\t\t\t\t\t<detallista:specialServicesType>QD</detallista:specialServicesType>"},
          {45, "\t\t\t\t\t<detallista:Amount>12.50</detallista:Amount>"},
          {47, "\t\t</detallista:detallista>"}}},
        {"two items",
         nada,
         95,
         {{40, "\t\t\t<detallista:lineItem type=\"SimpleInvoiceLineItemType\" number = \"1\">"},
          {42, "\t\t\t\t\t<detallista:gtin>RENTA-01</detallista:gtin>"},
          {48, "\t\t\t\t<detallista:invoicedQuantity unitOfMeasure=\"E48\">1</detallista:invoicedQuantity>"},
          {63, "\t\t\t</detallista:lineItem>"},
          {64, "\t\t\t<detallista:lineItem type=\"SimpleInvoiceLineItemType\" number = \"2\">"},
          {88, "\t\t\t<detallista:totalAmount>"},
          {95, "\t\t</detallista:detallista>"}}},
        {"both GLNs zero-filled to thirteen",
         [](DatosLiverpool &d, DocumentoLiverpool &) { d.glnComprador = t("123"); },
         95,
         {{21, "\t\t\t\t<detallista:gln>0000000000123</detallista:gln>"},
          {29, "\t\t\t\t<detallista:gln>0000000000123</detallista:gln>"}}},
        {"nothing chosen, a document type without an entity",
         [](DatosLiverpool &d, DocumentoLiverpool &doc) {
             // Empty choices still produce their lines, with an empty attribute or element, so the
             // count stays at 47. Refusing missing values is the job of RevisaLiverpool, not of
             // the line builder.
             d.estado.clear();
             d.tipoReferencia.clear();
             d.generado.clear();
             d.tipoDescuento.clear();
             d.descuentoGlobal.clear();
             d.glnVendedor.clear();
             // A document type with no matching entity leaves only the leading space inside
             // entityType, the same space that precedes LEASE_RECEIPT and CREDIT_NOTE in the other
             // cases.
             doc.tipoDocumento = t("Recibo");
             doc.partidas.clear();
         },
         47,
         {{1, "\t\t<detallista:detallista  contentVersion=\"1.3.1\" documentStatus=\"\" "
              "documentStructureVersion=\"AMC8.1\" type=\"SimpleInvoiceType\""},
          {4, "\t\t\t<detallista:entityType> </detallista:entityType>"},
          {14, "\t\t\t<detallista:referenceIdentification type=\"\">R1</detallista:referenceIdentification>"},
          {29, "\t\t\t\t<detallista:gln>0000000000000</detallista:gln>"},
          {32,
           "\t\t\t<detallista:allowanceCharge allowanceChargeType=\"ALLOWANCE_GLOBAL\" settlementType=\"\">"},
          {44, "\t\t\t\t\t<detallista:specialServicesType></detallista:specialServicesType>"}}},
        {"formats, cut description, escaped values",
         [](DatosLiverpool &d, DocumentoLiverpool &doc) {
             d.orden = t("A&B <1>");
             // Only the code before the equals sign is written: "OFF_INVOICE = Fuera de Factura"
             // gives OFF_INVOICE, and the "CK" below loses its two trailing spaces.
             d.generado = t("OFF_INVOICE = Fuera de Factura");
             d.tipoReferencia = t("CK  = NUMERO DE CHEQUE");
             doc.tipoDocumento = t("Nota de Crédito");
             doc.subtotal = dec("0.5");
             // The 40-character description is cut to its first 32, the quantity "2.500000" loses
             // its trailing zeros and becomes "2.5", and the quote in the item code is escaped.
             // One item gives 47 + 24 = 71 lines.
             doc.partidas = {addenda::PartidaLiverpool{t("A\"1"),
                                                       t("0123456789012345678901234567890123456789"),
                                                       t("2.500000"), t("H87"), dec("0.5"), dec("1.25")}};
         },
         71,
         {{4, "\t\t\t<detallista:entityType> CREDIT_NOTE</detallista:entityType>"},
          {10, "\t\t\t\t<detallista:referenceIdentification type=\"ON\">A&amp;B &lt;1&gt;"
               "</detallista:referenceIdentification>"},
          {14,
           "\t\t\t<detallista:referenceIdentification type=\"CK\">R1</detallista:referenceIdentification>"},
          {32, "\t\t\t<detallista:allowanceCharge allowanceChargeType=\"ALLOWANCE_GLOBAL\" "
               "settlementType=\"OFF_INVOICE\">"},
          {42, "\t\t\t\t\t<detallista:gtin>A&quot;1</detallista:gtin>"},
          {46, "\t\t\t\t\t\t<detallista:longText>01234567890123456789012345678901</detallista:longText>"},
          {48,
           "\t\t\t\t<detallista:invoicedQuantity unitOfMeasure=\"H87\">2.5</detallista:invoicedQuantity>"},
          {50, "\t\t\t\t\t<detallista:Amount>.50</detallista:Amount>"},
          {57, "\t\t\t\t\t\t<detallista:Amount>1.25</detallista:Amount>"},
          {65, "\t\t\t\t<detallista:Amount>0.50</detallista:Amount>"}}},
    };
    for (const LineaLiverpool &c : casos) {
        SCOPED_TRACE(c.caso);
        // Both samples are built anew for each case, so one case's changes don't reach the next.
        DatosLiverpool d = datosCompletos();
        DocumentoLiverpool doc = documento(2);
        c.cambia(d, doc);
        const QStringList l = lineasLiverpool(d, doc);
        // A wrong count ends the test here, before the indexing below could run past the end of
        // the list.
        ASSERT_EQ(l.size(), c.lineas);
        // The table counts lines from 1 and the list from 0, hence the n - 1; the line number is
        // printed on a mismatch.
        for (const auto &[n, texto] : c.exacta)
            EXPECT_EQ(l[n - 1], t(texto)) << n;
    }
}

// Identifies the owner of staged rows: the operator, matched against QUIEN, and the capture,
// matched against CAPTURA. The tests below vary one part at a time to show that both count.
const addenda::ClaveLiverpool kClave{QStringLiteral("CAJA1"), QStringLiteral("captura-1")};

class LiverpoolDb : public pruebaaddenda::PruebaAddenda {
public:
    // Returns the staged rows of every owner as "folio|series|line|name". QUIEN and CAPTURA are
    // left out, so two captures' rows for the same line look alike here and are told apart only by
    // their number.
    QStringList temporales()
    {
        // The order by folio and then line lets the tests rely on the first and last entries.
        auto r = db().query(
            t("SELECT FOLIO, SERIE, PARTIDA, NOMBREADDENDA FROM TEMP_ADDENDA ORDER BY FOLIO, PARTIDA"));
        EXPECT_TRUE(r.ok());
        QStringList out;
        // A failed query has already been reported above; the empty set merely lets the helper
        // return an empty list instead of reading a missing result.
        for (const auto &f : r ? *r : platform::db::Rows{})
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(f.integer(t("FOLIO")))
                       .arg(f.text(t("SERIE")))
                       .arg(f.integer(t("PARTIDA")))
                       .arg(f.text(t("NOMBREADDENDA")));
        return out;
    }
    // Stages a row of another series and addendum. It serves to raise the highest folio in the
    // table and to show that saving and discarding leave it alone.
    void temporal(int folio)
    {
        inserta(t("TEMP_ADDENDA"), {{t("SERIE"), t("OTRA")},
                                    {t("FOLIO"), folio},
                                    {t("PARTIDA"), 1},
                                    {t("NOMBREADDENDA"), t("X")},
                                    {t("NOMCAMPO"), QString()},
                                    {t("VALORCAMPO"), t("<x/>")}});
    }
    // A Liverpool row another workstation's capture staged under the same folio.
    void ajeno(int folio, const char *quien, const char *captura)
    {
        // Series and addendum name equal those GuardaLiverpool writes, so only QUIEN and CAPTURA
        // set this row apart from the test's own.
        inserta(t("TEMP_ADDENDA"), {{t("SERIE"), t("TEMPO")},
                                    {t("FOLIO"), folio},
                                    {t("PARTIDA"), 1},
                                    {t("NOMBREADDENDA"), t("LIVERPOOL")},
                                    {t("NOMCAMPO"), QString()},
                                    {t("VALORCAMPO"), t("<x/>")},
                                    {t("QUIEN"), t(quien)},
                                    {t("CAPTURA"), t(captura)}});
    }
};
TELORINA_DB_TEST_SUITE(LiverpoolDb);

// Folio 0 asks GuardaLiverpool for a new staging folio; any other value is the folio of an earlier
// save, whose rows are to be replaced.
TEST_P(LiverpoolDb, theStagingFolioIsOneAboveTheHighestAndASecondSaveReplacesItsRows)
{
    // With the table empty the first folio is 1, and a document without items stages one row for
    // each of its 47 lines.
    auto primera = GuardaLiverpool(db(), kClave, 0, datosCompletos(), documento(0));
    ASSERT_TRUE(primera.ok()) << primera.error().text().toStdString();
    EXPECT_EQ(primera->folioTemp, 1);
    EXPECT_EQ(temporales().size(), 47);
    EXPECT_EQ(temporales().first(), t("1|TEMPO|1|LIVERPOOL"));
    EXPECT_EQ(primera->glnBuyer, t("7504000107903"));
    // The GLNs come back as written to the lines, so "123" is already thirteen digits here. The
    // discount comes back as plain "12.5", although its line reads 12.50.
    EXPECT_EQ(primera->glnVendedor, t("0000000000123"));
    EXPECT_EQ(primera->importeDescGlobal, t("12.5"));

    // Emptied so that the next folio depends only on the two rows added below.
    ejecuta(t("DELETE FROM TEMP_ADDENDA"));
    temporal(3);
    temporal(7);
    // Folios 3 and 7 are taken, so the new one is 8: it goes above the highest and doesn't fill
    // the gap. Both rows belong to series OTRA, so the highest is taken over the whole table and
    // not only over Liverpool's rows.
    auto nueva = GuardaLiverpool(db(), kClave, 0, datosCompletos(), documento(1));
    ASSERT_TRUE(nueva.ok());
    EXPECT_EQ(nueva->folioTemp, 8);
    // Saved again in the same capture: every row of its folio replaced, lines from 1 again.
    auto otra = GuardaLiverpool(db(), kClave, 8, datosCompletos(), documento(2));
    ASSERT_TRUE(otra.ok());
    EXPECT_EQ(otra->folioTemp, 8);
    const QStringList filas = temporales();
    EXPECT_EQ(filas.size(), 2 + 95);
    EXPECT_EQ(filas.count(t("8|TEMPO|1|LIVERPOOL")), 1);
    EXPECT_EQ(filas.last(), t("8|TEMPO|95|LIVERPOOL"));

    // Discarding removes the folio's own rows and leaves those of the other folios.
    ASSERT_TRUE(DescartaLiverpool(db(), kClave, 8).ok());
    EXPECT_EQ(temporales(), (QStringList{t("3|OTRA|1|X"), t("7|OTRA|1|X")}));
}

// The other capture's row sits under the very folio this one saves, moves and discards, so the
// folio alone can't decide which rows to touch; each of the three steps has to match the owner
// too.
TEST_P(LiverpoolDb, anotherCapturesRowsUnderTheSameFolioAreNeverTouched)
{
    struct Caso {
        const char *quien;
        const char *captura;
        const char *porque;
    };
    // Each row differs from kClave in exactly one part, so a condition that dropped either QUIEN
    // or CAPTURA would fail one of the two cases.
    const Caso casos[] = {
        {"CAJA2", "captura-1", "another operator"},
        {"CAJA1", "captura-2", "the same login on another workstation"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        // Both cases share one database and reuse folio 1 and document A-9, so leftovers of the
        // first would spoil the counts of the second.
        ejecuta(t("DELETE FROM TEMP_ADDENDA"));
        ejecuta(t("DELETE FROM ADDENDA"));
        ajeno(1, c.quien, c.captura);
        // Folio 1 is passed outright instead of 0, which would have given folio 2 and avoided the
        // clash under test.
        auto propia = GuardaLiverpool(db(), kClave, 1, datosCompletos(), documento(0));
        ASSERT_TRUE(propia.ok()) << propia.error().text().toStdString();
        EXPECT_EQ(temporales().size(), 1 + 47) << "replacing its own rows keeps the other capture's";
        ASSERT_TRUE(TrasladaLiverpool(db(), kClave, 1, t("A"), 9).ok());
        // Exactly 47 rows arrive; 48 would mean that the other capture's row had been moved into
        // this document.
        EXPECT_EQ(valor(t("SELECT COUNT(*) FROM ADDENDA WHERE SERIE = 'A' AND FOLIO = 9")).toInt(), 47);
        EXPECT_EQ(temporales(), QStringList{t("1|TEMPO|1|LIVERPOOL")})
            << "the other capture's row stays staged";
        // The move has already taken this capture's rows, so discarding finds none of its own and
        // must still succeed without removing the other's.
        ASSERT_TRUE(DescartaLiverpool(db(), kClave, 1).ok());
        EXPECT_EQ(temporales(), QStringList{t("1|TEMPO|1|LIVERPOOL")});
    }
}

TEST_P(LiverpoolDb, theStampedFileCarriesTheRetailDetailAndItsStringAgrees)
{
    DatosLiverpool datos = datosCompletos();
    datos.glnComprador = t("7504000107"); // short: zero-filled once, for the file and the string
    auto staged = GuardaLiverpool(db(), kClave, 0, datos, documento(1));
    ASSERT_TRUE(staged.ok()) << staged.error().text().toStdString();
    // The move from staging to document A-7 is handed over as a callback. A failed ASSERT inside
    // it leaves only the lambda, so the checks below still run and report what is missing.
    timbrado(7, [&] { ASSERT_TRUE(TrasladaLiverpool(db(), kClave, staged->folioTemp, t("A"), 7).ok()); });
    EXPECT_EQ(temporales(), QStringList{});
    // One item gives 47 + 24 = 71 rows, now held under the document; the line above shows that
    // none stays staged.
    EXPECT_EQ(filas(7).size(), 71);

    const QByteArray xml = pruebacfdi::leeArchivo(archivo(7));
    const auto raiz = pruebacfdi::raizDe(xml);
    // The retail detail belongs under cfdi:Complemento. With no customer addendum saved yet, there
    // must be no cfdi:Addenda node either.
    const auto *complemento = pruebacfdi::hijo(raiz, "cfdi:Complemento");
    ASSERT_NE(complemento, nullptr);
    EXPECT_NE(pruebacfdi::hijo(*complemento, "detallista:detallista"), nullptr);
    EXPECT_EQ(pruebacfdi::hijo(raiz, "cfdi:Addenda"), nullptr);
    EXPECT_TRUE(xml.contains("<detallista:gln>0007504000107</detallista:gln>"));
    // The string must hold the same thirteen digits as the file: the ten of "7504000107" with
    // three zeros in front. If the two were filled separately and differed, the string would no
    // longer describe the file.
    EXPECT_TRUE(cadena(7).contains(t("|0007504000107|"))) << cadena(7).toStdString();
    const auto revision = pruebacfdi::satCheck(archivo(7), cadena(7));
    EXPECT_TRUE(revision.ok) << revision.salida.toStdString();

    // A customer addendum still goes on top of it.
    const auto r = GuardaAddenda(db(), busca(7), gamesa("OC", "NE"));
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    // The file is read again because saving the addendum rewrites it; the retail detail must
    // survive next to the new node.
    const QByteArray conAddenda = pruebacfdi::leeArchivo(archivo(7));
    EXPECT_TRUE(conAddenda.contains("<detallista:gln>0007504000107</detallista:gln>"));
    EXPECT_TRUE(conAddenda.contains("<OrdendeCompra>OC</OrdendeCompra>"));
}

// Fills the form's boxes and lists the schema requires.
void llenaForma(QWidget *f)
{
    // The names are the widgets' object names in the form. findChild gives null for a name it
    // doesn't find, so renaming a widget there means changing it here as well.
    const QPair<const char *, const char *> cajas[] = {
        {"TxtOrden", "OC-77"},          {"TXTTOKEN", "R1"},       {"TxtContraRecibo", "CR-9"},
        {"TxtCtoCompras", "Compras 4"}, {"TxtglnVendedor", "42"}, {"Text1", "V-55"},
    };
    for (const auto &c : cajas)
        f->findChild<QLineEdit *>(t(c.first))->setText(t(c.second));
    // The numbers are positions in each list, so reordering a list's entries changes what the form
    // tests save.
    const QPair<const char *, int> listas[] = {
        {"cmbfac", 0}, {"CMBTOKEN", 4}, {"cmbgenerado", 0}, {"CmbTDes", 4}};
    for (const auto &l : listas)
        f->findChild<QComboBox *>(t(l.first))->setCurrentIndex(l.second);
}

TEST(RevisaLiverpool, namesTheFirstRequiredValueLeftEmpty)
{
    // Pairs the label shown to the operator with a change that blanks that one value. The lambdas
    // capture nothing, which is what lets them convert to plain function pointers. Two rows use
    // only spaces, which must count as empty.
    const struct {
        const char *campo;
        void (*vacia)(DatosLiverpool &);
    } casos[] = {
        {"Tipo de Documento", [](DatosLiverpool &d) { d.estado.clear(); }},
        {"Numero de Orden de Compra o Pedido", [](DatosLiverpool &d) { d.orden = t("   "); }},
        {"Tipo", [](DatosLiverpool &d) { d.tipoReferencia.clear(); }},
        {"Folio", [](DatosLiverpool &d) { d.referencia.clear(); }},
        {"Folio ContraRecibo", [](DatosLiverpool &d) { d.contraRecibo.clear(); }},
        {"GLN Liverpool", [](DatosLiverpool &d) { d.glnComprador.clear(); }},
        {"Numero Contacto Compras", [](DatosLiverpool &d) { d.contactoCompras.clear(); }},
        {"GLN Vendedor", [](DatosLiverpool &d) { d.glnVendedor.clear(); }},
        {"Indicador de Cargo", [](DatosLiverpool &d) { d.indicadorCargo.clear(); }},
        {"Generado por", [](DatosLiverpool &d) { d.generado.clear(); }},
        {"Generado por", [](DatosLiverpool &d) { d.generado = t("   "); }},
        {"Tipo de Descuento", [](DatosLiverpool &d) { d.tipoDescuento.clear(); }},
    };
    // The complete sample must pass first; otherwise a message below might come from some value
    // other than the one blanked.
    EXPECT_FALSE(RevisaLiverpool(datosCompletos()).has_value());
    for (const auto &c : casos) {
        // Starting from a complete copy leaves a single value missing, so the message has to name
        // exactly that one.
        DatosLiverpool d = datosCompletos();
        c.vacia(d);
        const auto m = RevisaLiverpool(d);
        ASSERT_TRUE(m.has_value()) << c.campo;
        EXPECT_EQ(*m, t("El campo ") + t(c.campo) + t(" es requerido"));
    }
}

// Checks that the form applies the same required-value rule before anything is written, and that
// the operator gets the message through the context's sink.
TEST_P(LiverpoolDb, theFormRefusesAnEmptyRequiredValueAtSaveAndStagesNothing)
{
    platform::RecordingSink sink;
    platform::settings::Settings ajustes(scratch().tempPath() + t("/s.ini"));
    shell::Contexto ctx(sink, ajustes);
    ctx.cnSistema = scratch().reopen();
    ASSERT_TRUE(ctx.cnSistema);
    // Declared after the context, and so destroyed before it.
    auto f = std::make_unique<addenda::ui::frmAddendaLiverpool>(ctx);
    f->setFuente([] { return documento(1); });
    llenaForma(f.get());
    // Index -1 leaves the list with nothing selected. It has to come after llenaForma, which
    // selects entry 0.
    f->findChild<QComboBox *>(t("cmbgenerado"))->setCurrentIndex(-1);
    bool entregada = false;
    // The signal is what hands over a finished save, so the flag staying false shows that none was
    // announced.
    QObject::connect(f.get(), &addenda::ui::frmAddendaLiverpool::guardada, [&] { entregada = true; });
    f->findChild<QPushButton *>(t("cmdGuardar"))->click();
    EXPECT_FALSE(entregada);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text, t("El campo Generado por es requerido"));
    // Read through the fixture's own connection and not the form's, so it shows what is really in
    // the table.
    EXPECT_TRUE(temporales().isEmpty());
}

TEST_P(LiverpoolDb, theFormStagesWhatItHoldsAndHandsTheFolioBack)
{
    platform::RecordingSink sink;
    platform::settings::Settings ajustes(scratch().tempPath() + t("/s.ini"));
    shell::Contexto ctx(sink, ajustes);
    ctx.cnSistema = scratch().reopen();
    ASSERT_TRUE(ctx.cnSistema);
    auto *f = new addenda::ui::frmAddendaLiverpool(ctx);
    f->setFuente([] { return documento(1); });
    llenaForma(f);
    // Replaces the entry 0 chosen by llenaForma; entry 1 must reach the first staged line as
    // documentStatus "COPY", checked at the end.
    f->findChild<QComboBox *>(t("cmbfac"))->setCurrentIndex(1);
    // Filled by the handler below. It is connected without a context object, so it runs directly
    // inside click() and the values are ready when that returns.
    addenda::EntregaLiverpool entrega;
    QObject::connect(f, &addenda::ui::frmAddendaLiverpool::guardada,
                     [&](const addenda::EntregaLiverpool &e) { entrega = e; });
    f->findChild<QPushButton *>(t("cmdGuardar"))->click();
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(entrega.folioTemp, 1);
    // The "42" typed in the box comes back filled to thirteen digits, the same form as in the
    // staged lines.
    EXPECT_EQ(entrega.glnVendedor, t("0000000000042"));
    EXPECT_EQ(temporales().size(), 71);
    // PARTIDA 1 alone identifies the row, as this save is the only one in the table.
    auto primera = db().query(t("SELECT VALORCAMPO FROM TEMP_ADDENDA WHERE PARTIDA = 1"));
    ASSERT_TRUE(primera.ok() && !primera->isEmpty());
    EXPECT_TRUE(primera->first().text(t("VALORCAMPO")).contains(t("documentStatus=\"COPY\"")));
}

TEST_P(LiverpoolDb, aFailedSaveTellsTheOperatorPlainlyAndLogsTheDetail)
{
    platform::RecordingSink sink;
    platform::settings::Settings ajustes(scratch().tempPath() + t("/s.ini"));
    shell::Contexto ctx(sink, ajustes);
    ctx.cnSistema = scratch().reopen();
    ASSERT_TRUE(ctx.cnSistema);
    // Without the staging table the save fails in the database, after the form's values have
    // passed the required-value check.
    ejecuta(t("DROP TABLE TEMP_ADDENDA"));
    auto f = std::make_unique<addenda::ui::frmAddendaLiverpool>(ctx);
    f->setFuente([] { return documento(1); });
    llenaForma(f.get());
    bool entregada = false;
    QObject::connect(f.get(), &addenda::ui::frmAddendaLiverpool::guardada, [&] { entregada = true; });
    QString avisos;
    {
        // Collects Qt's log messages while the button is handled. Its text is copied out before
        // the block ends, because the collector goes away with it.
        testsupport::AvisosQt registro;
        f->findChild<QPushButton *>(t("cmdGuardar"))->click();
        avisos = registro.texto();
    }
    EXPECT_FALSE(entregada);
    ASSERT_EQ(sink.messages.size(), 1);
    // The operator sees only the fixed sentence; the table name belongs in the log and must not
    // appear on screen.
    EXPECT_EQ(sink.messages[0].text, addenda::ui::frmAddendaLiverpool::kNoGuardada);
    EXPECT_FALSE(sink.messages[0].text.contains(t("TEMP_ADDENDA")));
    // Case is ignored because database engines differ in how they spell a table name in their
    // error text.
    EXPECT_TRUE(avisos.contains(t("TEMP_ADDENDA"), Qt::CaseInsensitive)) << avisos.toStdString();
}

} // namespace

// The final file of a stamped lease receipt: rebuilt from the database with its stored seal and
// stamp, its complements and customer addenda, checked by sat-check.

#include "cfdi/XmlTimbrado40.h"
#include "BaseCfdi40.h"
#include "TimbradoPrueba.h"
#include "cfdi/CadenaOriginal40.h"
#include "cfdi/Sello.h"
#include "cfdi/XmlComprobante40.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

using cfdi::GeneraXMLTimbrado40;
using platform::xml::Element;
using pruebacfdi::dec;
using pruebacfdi::hijo;
using pruebacfdi::leeArchivo;
using pruebacfdi::t;

namespace {

// The folio is padded with zeros to the twelve digits of a UUID's last group, so folio 7 gives
// 6F35D3B5-3651-4370-BC2C-000000000007. Two folios therefore differ in their stamp's UUID, which
// the tests rely on when they put the stamp of folio 12 on document 11.
QString uuidDe(int folio)
{
    return QStringLiteral("6F35D3B5-3651-4370-BC2C-%1").arg(folio, 12, 10, QLatin1Char('0'));
}

// Fixture for series A. A test inserts the document's rows, then seals, stamps and writes, in that
// order: the seal is made over the stored original string, the stamp embeds the stored seal, and
// the writer reads both back from DATOSELECTRONICA. Rows for addenda may go in before or after the
// seal, since they are no part of the sealed string. Files land in the temporary folder carpeta as
// A followed by the folio.
class XmlTimbrado : public pruebacfdi::BaseCfdi40 {
public:
    // Original string, seal and pre-stamp file, as the capture's dispatch runs them.
    void sellaDocumento(int folio)
    {
        // The string comes first because the seal is computed from it. A failed ASSERT here ends
        // this helper but not the test that called it, so a test goes on with an unsealed document
        // and may report further failures; the first one reported is the one to read.
        const auto cadena = GeneraCadena40(db(), pruebacfdi::kSesion, QStringLiteral("A"), folio);
        ASSERT_TRUE(cadena.ok()) << cadena.error().text().toStdString();
        platform::RecordingSink sink;
        ASSERT_TRUE(cfdi::GeneraSelloDocumento(db(), sink, QStringLiteral("A"), folio).ok());
        // A message in the sink counts as a failure even when the seal call itself returned ok.
        // The text of the first message is read only when the list is not empty, because the
        // streamed part runs on failure.
        ASSERT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
        // Leaves the pre-stamp file at archivo(folio). Later steps depend on it being there: the
        // stamped file is expected at the same path, and several tests compare that path's bytes
        // before and after a call.
        auto previo = cfdi::GeneraXML40(db(), QStringLiteral("A"), folio);
        ASSERT_TRUE(previo.ok() && previo->has_value());
    }
    QString sello(int folio)
    {
        // Read from the database at the moment of the call, so after a test replaces SELLO this
        // returns the new seal. That is what lets timbra build a stamp over a seal changed by
        // hand.
        return valor(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"),
                     {folio})
            .toString();
    }
    QString cadenaGuardada(int folio)
    {
        return valor(
                   QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"),
                   {folio})
            .toString();
    }
    // What the stamping step stores for an accepted document.
    void timbra(int folio, const QString &timbre = {})
    {
        // Needs the sealed row: it is an UPDATE, and the default stamp is built over the seal read
        // back by sello(). The UUID column gets uuidDe(folio) even when a timbre is passed in, so
        // a test can store a stamp whose own UUID disagrees with the column. An empty timbre means
        // the default stamp and cannot be used to store an empty one.
        ejecuta(QStringLiteral(
                    "UPDATE DATOSELECTRONICA SET UUID = ?, TIMBRADO = ? WHERE SERIE = 'A' AND FOLIO = ?"),
                {uuidDe(folio),
                 timbre.isEmpty() ? pruebacfdi::timbreFiscal(uuidDe(folio), sello(folio)) : timbre, folio});
    }
    void sellaYTimbra(int folio)
    {
        sellaDocumento(folio);
        timbra(folio);
    }
    std::optional<cfdi::ArchivoTimbrado> escribe(int folio, const QString &destino = {})
    {
        // Two outcomes come back as nullopt: an error, which is also recorded as a test failure,
        // and a successful call that wrote no file. EXPECT is used because ASSERT cannot be used
        // in a function that returns a value; callers assert has_value() before they use the
        // result. An empty destino means the series' own folder.
        auto r = GeneraXMLTimbrado40(db(), QStringLiteral("A"), folio, destino);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text().toStdString());
        return r.ok() ? *r : std::nullopt;
    }
    QString ruta(const QString &nombre) const { return carpeta.path() + QLatin1Char('/') + nombre; }
    QString archivo(int folio) const { return ruta(QStringLiteral("A%1.xml").arg(folio)); }

    void addenda(int folio, int partida, const char *nombre, const char *campo, const QString &valorCampo)
    {
        // One row of an addendum. PARTIDA gives its place among the document's rows. With an empty
        // campo the value is a piece of markup; with a name in campo the value is plain text for a
        // field of that name.
        fila("ADDENDA",
             {{QStringLiteral("PARTIDA"), partida},
              {QStringLiteral("NOMBREADDENDA"), t(nombre)},
              {QStringLiteral("NOMCAMPO"), t(campo)},
              {QStringLiteral("VALORCAMPO"), valorCampo}},
             folio);
    }
    void impuestosLocales(int folio)
    {
        // A single local retention of 0.4 and nothing transferred. Both documents that use it are
        // created with TOTAL 1159.6, which is 1160 less this 0.4; a change to the amount here has
        // to be carried to those totals.
        fila("IMPLOCALES",
             {{QStringLiteral("VERSION"), t("1.0")},
              {QStringLiteral("TOTALRETENCIONES"), dec("0.4")},
              {QStringLiteral("IMPORTERETENCIONES"), dec("0.4")},
              {QStringLiteral("TASARETENCIONES"), dec("0.04")},
              {QStringLiteral("DESCRETENCIONES"), t("Cedular")},
              {QStringLiteral("TOTALTRASLADADOS"), 0},
              {QStringLiteral("IMPORTETRASLADADOS"), 0},
              {QStringLiteral("TASATRASLADADOS"), 0},
              {QStringLiteral("DESCTRASLADADOS"), QString()}},
             folio);
    }
    void notarios(int folio)
    {
        // The notaries' complement is spread over three tables tied by the folio: the deed, the
        // property, and the parties. The amounts agree with one another: 160 of IVA on a subtotal
        // of 1000.
        fila("NOTARIOSPUBLICOS",
             {{QStringLiteral("VERSION"), t("1.0")},
              {QStringLiteral("NUMINSTRUMENTONOTARIAL"), 1234},
              {QStringLiteral("FECHAINSTNOTARIAL"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
              {QStringLiteral("MONTOOPERACION"), dec("1500000")},
              {QStringLiteral("SUBTOTAL"), dec("1000")},
              {QStringLiteral("IVA"), dec("160")},
              {QStringLiteral("CURP"), t("AAAA800101HDFLRN09")},
              {QStringLiteral("NUMNOTARIA"), 12},
              {QStringLiteral("ENTIDADFEDERATIVA"), t("Ciudad de Mexico")},
              {QStringLiteral("COPROPIEDADENAJENANTE"), t("0")},
              {QStringLiteral("COPROPIEDADADQUIRIENTE"), t("0")}},
             folio);
        fila("DESCINMUEBLES",
             {{QStringLiteral("PARTIDA"), 1},
              {QStringLiteral("TIPOINMUEBLE"), t("Casa habitación")},
              {QStringLiteral("CALLE"), t("Insurgentes")},
              {QStringLiteral("MUNICIPIO"), t("Cuauhtémoc")},
              {QStringLiteral("ESTADO"), t("CIUDAD DE MEXICO")},
              {QStringLiteral("PAIS"), t("México")},
              {QStringLiteral("CODIGOPOSTAL"), t("06700")}},
             folio);
        // Seller and buyer share one table and the same PARTIDA, and are told apart by
        // ENAJENANTEOADQUIRIENTE alone. The two rows are otherwise identical.
        for (const char *quien : {"Enajenante", "Adquiriente"})
            fila("ENAJENANTESYADQUIRIENTES",
                 {{QStringLiteral("PARTIDA"), 1},
                  {QStringLiteral("ENAJENANTEOADQUIRIENTE"), t(quien)},
                  {QStringLiteral("NOMBRE"), t("JUAN")},
                  {QStringLiteral("APELLIDOPATERNO"), t("PEREZ")},
                  {QStringLiteral("RFC"), t("PEPJ800101AB1")},
                  {QStringLiteral("CURP"), t("PEPJ800101HDFRRN01")}},
                 folio);
    }
    // The Liverpool retail detail, stored line by line with the document.
    void liverpool(int folio)
    {
        // The commas, not the line breaks, separate the rows: neighbouring literals are joined by
        // the compiler, so the five pieces of the opening tag are one row. There are eight rows,
        // and since the first opens detallista:detallista and the last closes it, they form XML
        // only when joined in order.
        const char *lineas[] = {
            "\t\t<detallista:detallista contentVersion=\"1.3.1\" documentStatus=\"ORIGINAL\" "
            "documentStructureVersion=\"AMC8.1\" type=\"SimpleInvoiceType\" "
            "xmlns:detallista=\"http://www.sat.gob.mx/detallista\" "
            "xsi:schemaLocation=\"http://www.sat.gob.mx/"
            "detallista http://www.sat.gob.mx/sitio_internet/cfd/detallista/detallista.xsd\">",
            "\t\t<detallista:requestForPaymentIdentification><detallista:entityType>INVOICE"
            "</detallista:entityType></detallista:requestForPaymentIdentification>",
            "\t\t<detallista:orderIdentification><detallista:referenceIdentification type=\"ON\">4500123"
            "</detallista:referenceIdentification><detallista:ReferenceDate>2024-03-01"
            "</detallista:ReferenceDate></detallista:orderIdentification>",
            "\t\t<detallista:AdditionalInformation><detallista:referenceIdentification type=\"ON\">77"
            "</detallista:referenceIdentification></detallista:AdditionalInformation>",
            "\t\t<detallista:buyer><detallista:gln>7504000107903</detallista:gln></detallista:buyer>",
            "\t\t<detallista:seller><detallista:gln>0000001234567</detallista:gln>"
            "<detallista:alternatePartyIdentification type=\"SELLER_ASSIGNED_IDENTIFIER_FOR_A_PARTY\">998"
            "</detallista:alternatePartyIdentification></detallista:seller>",
            "\t\t<detallista:totalAmount><detallista:Amount>1000.00</detallista:Amount>"
            "</detallista:totalAmount>",
            "\t\t</detallista:detallista>"};
        // Incremented before use, so the eight rows take PARTIDA 1 to 8.
        int partida = 0;
        for (const char *l : lineas)
            addenda(folio, ++partida, "LIVERPOOL", "", t(l));
    }
    void femsa(int folio, int desde = 1)
    {
        // The rows are markup, so the ampersand is already written as an entity; the tests expect
        // it unchanged in the file, not escaped a second time.
        const char *lineas[] = {"<Documento>",
                                "<FacturaFemsa>",
                                "<noVersAdd>1</noVersAdd>",
                                "<noPedido>4500123 &amp; 7</noPedido>",
                                "</FacturaFemsa>",
                                "</Documento>"};
        // Starts one below desde because the loop increments first. With desde = 2 the six rows
        // take PARTIDA 2 to 7, which leaves 1 free for a row of another addendum that must come
        // first.
        int partida = desde - 1;
        for (const char *l : lineas)
            addenda(folio, ++partida, "FEMSA", "", t(l));
    }
};
TELORINA_DB_TEST_SUITE(XmlTimbrado);

// One kind of document for the first test. The preparing function receives the fixture and the
// folio as arguments, so the table can be built without a test object. The expected complements
// are compared as an exact ordered list, with the stamp added by the test.
struct Documento {
    const char *nombre;
    std::function<void(XmlTimbrado &, int)> prepara;
    std::vector<const char *> complementos; // children of cfdi:Complemento before the stamp
    std::vector<const char *> enRaiz;       // declarations the tidy-up moves to the root
};

// Entries share no folio: the caller passes a fresh one to prepara. A new kind of document needs
// its complements listed in the order they appear in the file, or the comparison of the children
// fails.
std::vector<Documento> documentos()
{
    using F = XmlTimbrado;
    return {
        {"no complement", [](F &f, int n) { f.documentoSencillo(n); }, {}, {}},
        {"local taxes, electoral, notaries and retail detail in one cfdi:Complemento",
         [](F &f, int n) {
             // COMPLEMENTO names just the electoral complement; the local taxes, the notaries and
             // the retail detail are expected in the file because their rows exist for the folio.
             // TOTAL is lowered to match the 0.4 retained by impuestosLocales.
             f.documentoSencillo(
                 n, {{QStringLiteral("COMPLEMENTO"), t("INE")}, {QStringLiteral("TOTAL"), dec("1159.6")}});
             f.impuestosLocales(n);
             f.electoral(n);
             f.notarios(n);
             // These rows go into the ADDENDA table, yet the element they form is expected among
             // the complements, after the notaries and before the stamp.
             f.liverpool(n);
         },
         {"implocal:ImpuestosLocales", "ine:INE", "notariospublicos:NotariosPublicos",
          "detallista:detallista"},
         {"xmlns:implocal", "xmlns:detallista", "xmlns:ine", "xmlns:notariospublicos"}},
        {"foreign trade",
         [](F &f, int n) {
             f.documentoExtranjero(n);
             f.comercioExterior(n);
         },
         {"cce20:ComercioExterior"},
         {"xmlns:cce20"}},
        {"partial construction services",
         [](F &f, int n) {
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t("SPCONSTRUCCION")}});
             f.fila("REGSPCONSTRUCCION",
                    {{QStringLiteral("IMBCALLE"), t("Juárez")},
                     {QStringLiteral("IMBMUNICIPIO"), t("Toluca")},
                     {QStringLiteral("IMBESTADO"), t("MEXICO")},
                     {QStringLiteral("IMBCODIGOPOSTAL"), t("50000")}},
                    n);
         },
         {"servicioparcial:parcialesconstruccion"},
         {"xmlns:servicioparcial"}},
        {"education complement of a line",
         [](F &f, int n) {
             // This complement belongs to a line of the receipt, so the list of children of the
             // document's cfdi:Complemento stays empty and just the stamp is expected there. Its
             // namespace declaration is still expected on the root.
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t("IEDU")}});
             f.fila("REGIEDU",
                    {{QStringLiteral("VERSION"), t("1.0")},
                     {QStringLiteral("NOMBREALUMNO"), t("MARIA LOPEZ")},
                     {QStringLiteral("CURP"), t("LODM100101MDFPZR09")},
                     {QStringLiteral("NIVELEDUCATIVO"), t("Primaria")},
                     {QStringLiteral("AUTRVOE"), t("RVOE-1")}},
                    n);
         },
         {},
         {"xmlns:iedu"}},
        {"global invoice",
         [](F &f, int n) {
             // A receipt to the general public: the generic RFC goes together with the name
             // PUBLICO EN GENERAL and with the row in INFORMACIONGLOBAL. It adds no complement, so
             // the stamp is the sole child expected in cfdi:Complemento.
             f.documentoSencillo(n, {{QStringLiteral("RFC"), t("XAXX010101000")},
                                     {QStringLiteral("NOMBRE"), t("PUBLICO EN GENERAL")}});
             f.fila("INFORMACIONGLOBAL",
                    {{QStringLiteral("Periodicidad"), t("05")},
                     {QStringLiteral("Meses"), t("13")},
                     {QStringLiteral("Año"), t("2024")}},
                    n);
         },
         {},
         {}},
    };
}

TEST_P(XmlTimbrado, everyKindOfStampedDocumentPassesTheTaxAuthoritysChecks)
{
    // Incremented before use, so the six documents take folios 601 to 606. Rows and files of one
    // kind cannot then mix with those of the next, although they share a database and a folder.
    int folio = 600;
    for (const auto &d : documentos()) {
        SCOPED_TRACE(d.nombre);
        d.prepara(*this, ++folio);
        sellaYTimbra(folio);
        const auto escrito = escribe(folio);
        ASSERT_TRUE(escrito.has_value());
        EXPECT_EQ(escrito->ruta, archivo(folio)) << "the stamped file replaces the pre-stamp file";
        EXPECT_TRUE(escrito->timbrado);
        EXPECT_TRUE(escrito->avisos.isEmpty());
        const QByteArray xml = leeArchivo(escrito->ruta);
        // The checker receives the string stored when the document was sealed, so the file is
        // compared with what was signed and not merely with itself.
        const auto r = pruebacfdi::satCheck(escrito->ruta, cadenaGuardada(folio));
        EXPECT_TRUE(r.ok) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("seal: ok"))) << r.salida.toStdString();

        const Element raiz = pruebacfdi::raizDe(xml);
        // Fatal on purpose: the next line dereferences the element found by name. One element and
        // not two also shows that the stamp was added to the complements' own container instead of
        // opening a second one.
        ASSERT_EQ(raiz.childrenNamed(QStringLiteral("cfdi:Complemento")).size(), 1u);
        const Element &comp = *hijo(raiz, "cfdi:Complemento");
        // The expected list is the table's complements plus the stamp. For a document without
        // complements it is just tfd:TimbreFiscalDigital, so an unexpected extra child fails as
        // well as an absent one.
        std::vector<QString> esperados;
        for (const char *c : d.complementos)
            esperados.push_back(t(c));
        esperados.push_back(QStringLiteral("tfd:TimbreFiscalDigital"));
        std::vector<QString> hijos;
        for (const auto &c : comp.children)
            hijos.push_back(c.name);
        EXPECT_EQ(hijos, esperados) << "complements in order, the stamp last";
        const Element &tfd = comp.children.back();
        EXPECT_EQ(tfd.attributeValue(QStringLiteral("UUID")), uuidDe(folio));
        // The stamp certifies one particular seal; this equality is what ties it to the document
        // around it.
        EXPECT_EQ(tfd.attributeValue(QStringLiteral("SelloCFD")),
                  raiz.attributeValue(QStringLiteral("Sello")));
        EXPECT_TRUE(tfd.hasAttribute(QStringLiteral("xmlns:tfd"))) << "the stamp keeps its declaration";
        // Both halves are needed: a declaration copied to the root but left on the complement
        // would pass the first check alone. The second looks at the children of cfdi:Complemento,
        // so for the education complement, which is not among them, just the root is tested.
        for (const char *decl : d.enRaiz) {
            EXPECT_TRUE(raiz.hasAttribute(t(decl))) << decl;
            for (const auto &c : comp.children)
                EXPECT_FALSE(c.hasAttribute(t(decl))) << decl << " left on " << c.name.toStdString();
        }
        // The root's own pairs come first, then those of the moved complements.
        EXPECT_TRUE(raiz.attributeValue(QStringLiteral("xsi:schemaLocation"))
                        .startsWith(QStringLiteral("http://www.sat.gob.mx/cfd/4 ")));
    }
}

TEST_P(XmlTimbrado, aStampedFileWithAnAddendumMatchesItsReference)
{
    // The folio is part of what the reference holds: the stamp's UUID ends in it. Another folio,
    // or other values in this document, requires a new reference file.
    documentoSencillo(7, {{QStringLiteral("COMPLEMENTO"), t("INE")}});
    electoral(7);
    sellaYTimbra(7);
    // Added after the seal and the stamp, which is possible because the addendum lies outside the
    // original string. The checks below confirm that the string and the seal still hold with it in
    // the file.
    femsa(7);
    const auto escrito = escribe(7);
    ASSERT_TRUE(escrito.has_value());
    const QByteArray xml = leeArchivo(escrito->ruta);
    pruebacfdi::comparaGolden(QStringLiteral("timbrado/A7.xml"), xml);

    // With the addendum present the test asks for two lines of the result, the string and the
    // seal. The overall verdict is asked of the same bytes with the addendum taken out.
    const auto conAddenda = pruebacfdi::satCheck(escrito->ruta, cadenaGuardada(7));
    EXPECT_TRUE(conAddenda.salida.contains(QStringLiteral("cadena matches expected: ok")))
        << conAddenda.salida.toStdString();
    EXPECT_TRUE(conAddenda.salida.contains(QStringLiteral("seal: ok"))) << conAddenda.salida.toStdString();
    const auto sin = pruebacfdi::satCheckSinAddenda(xml, cadenaGuardada(7));
    EXPECT_TRUE(sin.ok) << sin.salida.toStdString();
}

TEST_P(XmlTimbrado, anUnstampedDocumentKeepsItsComplementsAndGetsNoStamp)
{
    // The total is the one that goes with the 0.4 retained by the local taxes.
    documentoSencillo(8, {{QStringLiteral("TOTAL"), dec("1159.6")}});
    impuestosLocales(8);
    sellaDocumento(8);
    // A failed stamping attempt leaves its message in TIMBRADO and no UUID.
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET TIMBRADO = 'Error: servicio no disponible' "
                           "WHERE SERIE = 'A' AND FOLIO = 8"));
    const auto escrito = escribe(8);
    ASSERT_TRUE(escrito.has_value());
    // A file was returned, but flagged as not stamped: having a file and having a stamp are
    // separate answers, and a caller must look at both.
    EXPECT_FALSE(escrito->timbrado);
    const QByteArray xml = leeArchivo(escrito->ruta);
    const Element raiz = pruebacfdi::raizDe(xml);
    const Element *comp = hijo(raiz, "cfdi:Complemento");
    ASSERT_NE(comp, nullptr) << "the local taxes belong to the sealed string";
    // One child exactly: the local taxes are there and nothing was added in the stamp's place.
    ASSERT_EQ(comp->children.size(), 1u);
    EXPECT_EQ(comp->children.front().name, t("implocal:ImpuestosLocales"));
    EXPECT_FALSE(xml.contains("Error: servicio"));
    const auto r = pruebacfdi::satCheck(escrito->ruta, cadenaGuardada(8));
    EXPECT_TRUE(r.ok) << r.salida.toStdString();
}

TEST_P(XmlTimbrado, writesWhereTheSeriesOrTheCallerSaysAndNothingElse)
{
    documentoSencillo(25);
    sellaDocumento(25);
    // Taken before timbra, so these are the bytes of the pre-stamp file. It must not be empty, or
    // the later comparison could succeed with two files that could not be read.
    const QByteArray previo = leeArchivo(archivo(25));
    ASSERT_FALSE(previo.isEmpty());
    timbra(25);

    // A duplicate elsewhere leaves the series' folder alone.
    QDir().mkpath(ruta(QStringLiteral("copias")));
    const QString duplicado = ruta(QStringLiteral("copias/DuplicadoA25.XML"));
    // The path is passed with blanks around it and must come back without them, with the capitals
    // of its .XML extension kept.
    const auto copia = escribe(25, QStringLiteral("  ") + duplicado + QStringLiteral(" "));
    ASSERT_TRUE(copia.has_value());
    EXPECT_EQ(copia->ruta, duplicado);
    EXPECT_EQ(leeArchivo(archivo(25)), previo);
    // An exact list, so a temporary file left next to the duplicate fails the test too.
    EXPECT_EQ(QDir(ruta(QStringLiteral("copias"))).entryList(QDir::Files),
              QStringList{t("DuplicadoA25.XML")});

    // The same document written to the default place: this call does replace the pre-stamp file
    // that the duplicate left untouched.
    const auto final = escribe(25);
    ASSERT_TRUE(final.has_value());
    EXPECT_EQ(final->ruta, archivo(25));
    EXPECT_EQ(leeArchivo(archivo(25)), leeArchivo(duplicado)) << "one document, one content";
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files), QStringList{t("A25.xml")})
        << "no work file is left behind";
    // Every rewrite reads the database afresh: an addendum stored later shows up.
    femsa(25);
    ASSERT_TRUE(escribe(25).has_value());
    EXPECT_TRUE(leeArchivo(archivo(25)).contains("<noPedido>4500123 &amp; 7</noPedido>"));
}

TEST_P(XmlTimbrado, stopsWithoutAFileWhereThereIsNothingToWrite)
{
    // The document is fully sealed and stamped, so it would be written if the series' row stayed
    // as it is. What stops the writer below is therefore the change to CLAFIEL.
    documentoSencillo(30);
    sellaYTimbra(30);
    const QByteArray previo = leeArchivo(archivo(30));
    struct Caso {
        const char *por;
        const char *sql;
    };
    // Each statement alters the row of series A and leaves the document alone. The kind is matched
    // exactly, so arrendamientos with a small letter is not accepted as a lease series. The
    // certificate case also clears DATOSCER, so that neither the named file nor the stored content
    // can supply a certificate.
    const Caso casos[] = {
        {"a payment series", "UPDATE CLAFIEL SET TIPO_DOCUMENTO = 'Pagos' WHERE serie = 'A'"},
        {"the kind in other letter case",
         "UPDATE CLAFIEL SET TIPO_DOCUMENTO = 'arrendamientos' WHERE serie = 'A'"},
        {"no kind", "UPDATE CLAFIEL SET TIPO_DOCUMENTO = NULL WHERE serie = 'A'"},
        {"a certificate file that is not there",
         "UPDATE CLAFIEL SET archivocer = 'no-existe.cer', DATOSCER = NULL WHERE serie = 'A'"},
        {"a series without its row", "DELETE FROM CLAFIEL WHERE serie = 'A'"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        // Each case runs in its own transaction and is rolled back at the end, so the next one
        // starts from the original series row. This matters most for the last case, which deletes
        // it.
        platform::db::Transaction tx(db());
        ASSERT_TRUE(tx.begun().ok());
        ejecuta(t(c.sql));
        auto r = GeneraXMLTimbrado40(db(), QStringLiteral("A"), 30);
        // Success without a value, as opposed to an error: the caller is told that there was
        // nothing to write, and the file already in the folder keeps its bytes.
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        EXPECT_FALSE(r->has_value());
        EXPECT_EQ(leeArchivo(archivo(30)), previo);
        tx.rollback();
    }
}

TEST_P(XmlTimbrado, refusesToWriteAFileThatWouldNotVerify)
{
    documentoSencillo(11);
    sellaYTimbra(11);
    // Kept to put the file back after each case, because a database rollback does not restore a
    // file on disk.
    const QByteArray previo = leeArchivo(archivo(11));
    // Built before the cases run and captured by value, so the stamp variants derive from the
    // document's real seal. Each changes one thing in a stamp that would otherwise match.
    const QString tfd = pruebacfdi::timbreFiscal(uuidDe(11), sello(11));
    struct Caso {
        const char *por;
        std::function<void(XmlTimbrado &)> cambia;
        const char *mensaje;
    };
    // Each change breaks one link between the stored data and the file to be written: the values
    // and the string, the certificate and the seal, the stamp and its UUID, seal or form, or the
    // file and its owner. The expected text is a part of the message, not the whole of it.
    const Caso casos[] = {
        {"values changed since the string was sealed",
         [](XmlTimbrado &f) {
             f.ejecuta(t("UPDATE HONORARIOS SET NOMBRE = 'OTRO NOMBRE' WHERE FOLIO = 11"));
         },
         "Esta versión del programa no escribe el documento A11 como se selló"},
        {"a certificate replaced after the seal",
         [](XmlTimbrado &f) {
             // The name of the certificate and its stored content change together, so the series
             // consistently offers another certificate. The message must give the number of the
             // one used for the seal.
             f.ejecuta(
                 t("UPDATE CLAFIEL SET archivocer = 'CSD09_AAA010101AAA.cer', DATOSCER = ? WHERE serie "
                   "= 'A'"),
                 {pruebacfdi::contenidoPrueba(testsupport::satDir() + t("/certs/CSD09_AAA010101AAA.cer"))});
         },
         "El certificado de la serie ya no es el 30001000000500003416 con el que se selló el documento"},
        {"a stamp of another document",
         [tfd](XmlTimbrado &f) { f.timbra(11, QString(tfd).replace(uuidDe(11), uuidDe(12))); },
         "El timbre guardado no corresponde al documento"},
        {"a stamp over another seal",
         [](XmlTimbrado &f) { f.timbra(11, pruebacfdi::timbreFiscal(uuidDe(11), t("b3Rybw=="))); },
         "El timbre guardado no corresponde al documento"},
        {"a stamp that is not XML",
         [](XmlTimbrado &f) { f.timbra(11, t("307 - CFDI previamente timbrado")); },
         "El timbre guardado no corresponde al documento"},
        {"a stamp that declares entities",
         [tfd](XmlTimbrado &f) { f.timbra(11, t("<!DOCTYPE x [<!ENTITY e \"e\">]>") + tfd); },
         "El timbre guardado no corresponde al documento"},
        {"a stamp without its namespace",
         [tfd](XmlTimbrado &f) {
             // The prefix stays tfd and just the address bound to it changes, so this stamp is
             // well-formed XML with the expected element name. Recognising it by its prefix would
             // not be enough to refuse it.
             f.timbra(11, QString(tfd).replace(t("xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\""),
                                               t("xmlns:tfd=\"urn:otro\"")));
         },
         "El timbre guardado no corresponde al documento"},
        {"a document without its original string",
         [](XmlTimbrado &f) { f.ejecuta(t("DELETE FROM DATOSELECTRONICA WHERE FOLIO = 11")); },
         "Aun no se genera la Cadena Original del documento"},
        {"another document in the file of its name",
         [](XmlTimbrado &f) {
             // Series A1 with folio 1 and series A with folio 11 both give the name A11.xml. The
             // writer has to read the Serie and Folio inside the existing file to notice that it
             // belongs to another document.
             QFile otro(f.archivo(11));
             ASSERT_TRUE(otro.open(QIODevice::WriteOnly));
             otro.write("<cfdi:Comprobante Serie=\"A1\" Folio=\"1\"/>");
         },
         "pertenece al documento A11"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        platform::db::Transaction tx(db());
        ASSERT_TRUE(tx.begun().ok());
        c.cambia(*this);
        // Read after the change and not compared with previo, because the last case replaces the
        // file itself; what must survive is whatever was there when the writer was called.
        const QByteArray antes = leeArchivo(archivo(11));
        auto r = GeneraXMLTimbrado40(db(), QStringLiteral("A"), 11);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().message.contains(t(c.mensaje))) << r.error().message.toStdString();
        EXPECT_EQ(leeArchivo(archivo(11)), antes) << "the file stays as it was";
        tx.rollback();
        // Restores the file for the next case. The QFile declared below closes when the iteration
        // ends, and that flushes the bytes before the next case reads them.
        QFile::remove(archivo(11));
        QFile f(archivo(11));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(previo);
    }

    // The series' name would become part of a path: joined to the folder it gives ../X1.xml, one
    // level above it. The test inserts no document for this series, so the message expected shows
    // that the name is refused before a missing document is reported.
    ejecuta(QStringLiteral(
                "INSERT INTO CLAFIEL (serie, TIPO_DOCUMENTO, archivocer, ruta, DATOSCER) VALUES ('../X', "
                "'Arrendamientos', 'EKU9003173C9.cer', ?, ?)"),
            {QString(carpeta.path() + QLatin1Char('/')),
             pruebacfdi::contenidoPrueba(pruebacfdi::certificadoPrueba())});
    auto fuera = GeneraXMLTimbrado40(db(), QStringLiteral("../X"), 1);
    ASSERT_FALSE(fuera.ok());
    EXPECT_EQ(fuera.error().message, t("La serie ../X no puede formar el nombre de un archivo"));
}

// The issuer's neighbourhood and municipality typed without their accents: the earlier writer
// coded only a name equal but for letter case, found none and left both out; the writer in force
// codes them. The receipt as the earlier writer sealed and stamped it is written again as it was.
// Its street is as the earlier complement's form saved it, the numbers joined in (they are taken
// apart when the form fills the street now): it was sealed so, and the writer keeps it whole.
TEST_P(XmlTimbrado, aForeignTradeReceiptSealedUnderTheEarlierAddressRuleIsWrittenAgainAsSealed)
{
    documentoExtranjero(31);
    comercioExterior(31, {{QStringLiteral("ECOLONIA"), t("Juarez")},
                          {QStringLiteral("EMUNICIPIO"), t("CUAUHTEMOC")},
                          {QStringLiteral("ECALLE"), t("Av. Reforma Num. Ext. 222 Num. Int.5")}});
    sellaYTimbra(31);
    ASSERT_TRUE(escribe(31).has_value());
    const QByteArray vigente = leeArchivo(archivo(31));
    const QString selloVigente = sello(31);
    const qsizetype domicilio = vigente.indexOf("<cce20:Emisor");
    ASSERT_GE(domicilio, 0) << vigente.constData();
    // Cut from the opening of the issuer's element up to its closing tag, so that the checks on
    // the street below cannot be met by another address in the file.
    const QByteArray emisor =
        vigente.mid(domicilio, vigente.indexOf("</cce20:Emisor>", domicilio) - domicilio);
    EXPECT_TRUE(emisor.contains(" Calle=\"Av. Reforma Num. Ext. 222 Num. Int.5\"")) << emisor.constData();
    EXPECT_FALSE(emisor.contains("Numero")) << emisor.constData();
    // The leading blank belongs to the attribute's separator: removing it with the attribute
    // leaves one space between its neighbours, as if it had not been written. That matters because
    // the result is later compared byte for byte.
    const QByteArray codificados[] = {" Colonia=\"0001\"", " Municipio=\"015\""};
    QByteArray antes = vigente;
    for (const QByteArray &a : codificados) {
        // One occurrence in the whole file, because the replacement below acts on every match and
        // would also strip the code from another address.
        ASSERT_EQ(vigente.count(a), 1) << a.constData() << "\n" << vigente.constData();
        antes.replace(a, QByteArray());
    }

    // Sealed over the string the published transformation derives from the earlier file, with the
    // openssl tool, and stamped over that seal; the record and the series' copy as it left them.
    QTemporaryDir previo;
    const QString sinSello = previo.filePath(t("antes.xml"));
    {
        // The inner block closes the file, so its bytes are on disk before the transformation
        // reads it.
        QFile f(sinSello);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(antes);
    }
    const QString cadenaAntes = pruebacfdi::cadenaPublicada(sinSello);
    // Confirms that the two attributes removed take part in the original string. If both strings
    // were equal, the test would no longer exercise a document sealed under another rule.
    ASSERT_NE(cadenaAntes, cadenaGuardada(31));
    const QString selloAntes = pruebacfdi::firmaConOpenssl(cadenaAntes);
    ASSERT_FALSE(selloAntes.isEmpty());
    // Exactly these two places are replaced in the next line. The stamp must follow the new seal,
    // or its SelloCFD would name a seal the document no longer has.
    ASSERT_EQ(antes.count(selloVigente.toLatin1()), 2) << "the seal and the stamp's SelloCFD";
    antes.replace(selloVigente.toLatin1(), selloAntes.toLatin1());
    ejecuta(t("UPDATE DATOSELECTRONICA SET CADENAORIG = ?, SELLO = ? WHERE SERIE = 'A' AND FOLIO = 31"),
            {cadenaAntes, selloAntes});
    // Has to follow the UPDATE: the stamp is built over the seal read from the database, now the
    // earlier one. In the other order it would carry the current seal and not match the file.
    timbra(31);
    {
        QFile f(archivo(31));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(antes);
    }
    // Checks the hand-made file before the writer is tried on it, so a failure further down points
    // to the writer and not to the way this test built its example.
    const auto sellado = pruebacfdi::satCheck(archivo(31), cadenaAntes);
    ASSERT_TRUE(sellado.ok) << sellado.salida.toStdString();

    // Written elsewhere and over the series' copy: the stamped file byte for byte, and it verifies.
    for (const QString &destino : {ruta(t("Duplicado31.xml")), QString()}) {
        SCOPED_TRACE(destino.toStdString());
        // The duplicate is written first, while the series' copy is still the hand-made file; the
        // empty destination then rewrites that copy in place. Both must give the same bytes.
        const auto escrito = escribe(31, destino);
        ASSERT_TRUE(escrito.has_value());
        EXPECT_TRUE(leeArchivo(escrito->ruta) == antes) << leeArchivo(escrito->ruta).constData();
        const auto copia = pruebacfdi::satCheck(escrito->ruta, cadenaAntes);
        EXPECT_TRUE(copia.ok) << copia.salida.toStdString();
        EXPECT_TRUE(copia.salida.contains(t("seal: ok"))) << copia.salida.toStdString();
    }

    // A neighbourhood both rules code: no rule gives the sealed string. The operator is told plainly
    // that this version does not write it as sealed and where the sealed file is kept.
    ejecuta(t("UPDATE COMERCIOEXTERIOR SET ECOLONIA = 'Anzures' WHERE SERIE = 'A' AND FOLIO = 31"));
    // A path not used before, so its absence after the call shows that the refusal came without
    // leaving even a partial file.
    const QString otro = ruta(t("Otro31.xml"));
    auto r = GeneraXMLTimbrado40(db(), QStringLiteral("A"), 31, otro);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message,
              t("Esta versión del programa no escribe el documento A31 como se selló: el archivo no "
                "coincidiría con su sello, así que no se escribió el XML. El archivo sellado se guarda en ") +
                  archivo(31));
    EXPECT_FALSE(QFile::exists(otro));
    EXPECT_TRUE(leeArchivo(archivo(31)) == antes) << "the stamped file stays as it was";
}

TEST_P(XmlTimbrado, customerAddendaFollowTheLayoutOfTheirFirstRow)
{
    // Expected results of one layout. An empty addenda means that the element must be absent, and
    // an empty aviso that there must be no warning; otherwise aviso is the beginning of the one
    // warning expected.
    struct Caso {
        const char *por;
        std::function<void(XmlTimbrado &, int)> filas;
        const char *addenda; // the cfdi:Addenda element as written, markup only; "" for none
        const char *aviso;
    };
    const Caso casos[] = {
        {"no rows", [](XmlTimbrado &, int) {}, "", ""},
        {"only Liverpool rows, which travel inside cfdi:Complemento",
         [](XmlTimbrado &f, int n) { f.liverpool(n); }, "", ""},
        {"a customer fragment, in PARTIDA order",
         [](XmlTimbrado &f, int n) {
             // Inserted as 2, 1, 3 so that the order of insertion gives a wrong document. Read by
             // PARTIDA, the opening tag comes first and its prefix pm is declared for the child
             // inside it.
             f.addenda(n, 2, "PEMEX", "", t("<pm:Orden>77</pm:Orden>"));
             f.addenda(n, 1, "PEMEX", "", t("\t\t\t<pm:Pemex xmlns:pm=\"urn:pemex\">"));
             f.addenda(n, 3, "PEMEX", "", t("</pm:Pemex>"));
         },
         "<cfdi:Addenda><pm:Pemex xmlns:pm=\"urn:pemex\"><pm:Orden>77</pm:Orden></pm:Pemex></cfdi:Addenda>",
         ""},
        {"two addenda merged under the first one's layout",
         [](XmlTimbrado &f, int n) {
             // LOREAL takes PARTIDA 1 and the six FEMSA rows 2 to 7. Both fragments end up side by
             // side in a single cfdi:Addenda, the first one's layout ruling the whole.
             f.addenda(n, 1, "LOREAL", "", t("<Loreal>1</Loreal>"));
             f.femsa(n, 2);
         },
         "<cfdi:Addenda><Loreal>1</Loreal><Documento><FacturaFemsa><noVersAdd>1</noVersAdd>"
         "<noPedido>4500123 &amp; 7</noPedido></FacturaFemsa></Documento></cfdi:Addenda>",
         ""},
        {"the capture's free addendum",
         [](XmlTimbrado &f, int n) {
             // The title becomes an element and each field name a child of it. Values are plain
             // text here, so A&B is escaped by the writer, unlike in the fragments. A capital Ñ
             // comes out as ñ in the title, the field names and the values, while the Ú of NÚMERO
             // stays as it is.
             f.addenda(n, 1, "PEDIDOÑ", "NÚMERO", t("A&B"));
             f.addenda(n, 2, "PEDIDOÑ", "AÑO", t("2024 Ñ"));
         },
         "<cfdi:Addenda><cfdi:Documento><PEDIDOñ><NÚMERO>A&amp;B</NÚMERO><AñO>2024 ñ</AñO></PEDIDOñ>"
         "</cfdi:Documento></cfdi:Addenda>",
         ""},
        {"a customer's name in other letter case is a free addendum",
         [](XmlTimbrado &f, int n) { f.addenda(n, 1, "Femsa", "Pedido", t("9")); },
         "<cfdi:Addenda><cfdi:Documento><Femsa><Pedido>9</Pedido></Femsa></cfdi:Documento></cfdi:Addenda>",
         ""},
        {"a fragment with a bare ampersand",
         [](XmlTimbrado &f, int n) {
             // A fragment is taken as markup, so this ampersand is not escaped for the customer
             // and makes it invalid XML. The receipt is still written and stamped; the addendum
             // alone is left out, with a warning that names it.
             f.addenda(n, 1, "MABE", "", t("<Mabe>"));
             f.addenda(n, 2, "MABE", "", t("<Ref>A & B</Ref>"));
             f.addenda(n, 3, "MABE", "", t("</Mabe>"));
         },
         "", "La addenda MABE no se incluyó en el archivo: no es un XML válido"},
        {"field rows under a fragment name",
         [](XmlTimbrado &f, int n) { f.addenda(n, 1, "COMPLEMENTO_SANOFI", "Pedido", t("123")); }, "",
         "La addenda COMPLEMENTO_SANOFI no se incluyó en el archivo: no es un XML válido"},
        {"a free addendum without a title",
         [](XmlTimbrado &f, int n) { f.addenda(n, 1, "", "Pedido", t("1")); }, "",
         "La addenda sin título no se incluyó en el archivo: no es un XML válido"},
        {"a field name with blanks",
         [](XmlTimbrado &f, int n) { f.addenda(n, 1, "COMPRAS", "NUM PEDIDO", t("1")); }, "",
         "La addenda COMPRAS no se incluyó en el archivo: no es un XML válido"},
        {"a fragment with an undeclared prefix",
         [](XmlTimbrado &f, int n) { f.addenda(n, 1, "DUPONT", "", t("<dp:Dupont/>")); }, "",
         "La addenda DUPONT no se incluyó en el archivo: no es un XML válido"},
    };
    // The eleven cases take folios 701 to 711. The stray rows added for another document use the
    // folio plus 1000, that is 1701 to 1711, and so do not meet a folio of a later case.
    int folio = 700;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        documentoSencillo(++folio);
        c.filas(*this, folio);
        // Rows of another document never appear.
        addenda(folio + 1000, 1, "FEMSA", "", t("<Otro/>"));
        sellaYTimbra(folio);
        const auto escrito = escribe(folio);
        ASSERT_TRUE(escrito.has_value());
        const QByteArray xml = leeArchivo(escrito->ruta);
        const Element raiz = pruebacfdi::raizDe(xml);
        // From here to the end of the iteration this variable hides the fixture's method of the
        // same name, so rows have to be added before this point.
        const Element *addenda = hijo(raiz, "cfdi:Addenda");
        if (*c.addenda == '\0') {
            EXPECT_EQ(addenda, nullptr);
        } else {
            ASSERT_NE(addenda, nullptr);
            // Compares addresses: the pointer found by name must be the root's last child itself,
            // not an equal element elsewhere.
            EXPECT_EQ(&raiz.children.back(), addenda) << "the addenda close the document";
            // Byte order mark, indentation and CRLF are turned off so that the element comes out
            // as one line, comparable with the literal in the table.
            platform::xml::WriteOptions plano;
            plano.byteOrderMark = false;
            plano.indent = false;
            plano.crlf = false;
            auto texto = platform::xml::write(*addenda, plano);
            ASSERT_TRUE(texto.ok());
            // Drops what precedes the first closing mark of the XML declaration and then the
            // blanks around the element.
            EXPECT_EQ(QString::fromUtf8(*texto).section(t("?>"), 1).trimmed().toStdString(),
                      std::string(c.addenda));
        }
        if (*c.aviso == '\0') {
            EXPECT_TRUE(escrito->avisos.isEmpty());
        } else {
            // Fatal, since the next line reads the first warning. Just its beginning is compared,
            // which leaves the writer free to add detail after it.
            ASSERT_EQ(escrito->avisos.size(), 1);
            EXPECT_TRUE(escrito->avisos.first().startsWith(t(c.aviso)))
                << escrito->avisos.first().toStdString();
        }
        // Holds for the rejected addenda too: leaving one out must not cost the document its
        // stamp.
        EXPECT_EQ(hijo(raiz, "cfdi:Complemento")->children.back().name, t("tfd:TimbreFiscalDigital"));
    }
}

} // namespace

// A folio issued again (after a restore took its stamped document out of the database) meets the
// files of the document the tax authority stamped under it: they are kept aside with the stamp's
// UUID in their names and the operator is told, never replaced. The document's own files are
// rewritten in place.
TEST_P(XmlTimbrado, aStampedFileOfAnotherStampIsKeptAsideNeverReplaced)
{
    documentoSencillo(14);
    sellaYTimbra(14);
    ASSERT_TRUE(escribe(14));
    const QByteArray timbrado = leeArchivo(archivo(14));
    // Makes sure the saved bytes really carry the UUID, because both the names of the files set
    // aside and the later checks turn on it.
    ASSERT_TRUE(timbrado.contains(uuidDe(14).toLatin1()));
    // Stands for the printed copy next to the XML. Its extension is in capitals and must be kept
    // so when the file is renamed.
    QFile pdf(ruta(QStringLiteral("A14.PDF")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("PDF del timbrado");
    pdf.close();

    // Its own stamp again: written in place, nothing set aside.
    auto propio = escribe(14);
    ASSERT_TRUE(propio);
    EXPECT_TRUE(propio->avisos.isEmpty()) << propio->avisos.join(u'\n').toStdString();
    // Lists afresh at each call the files whose name has a dash after the folio, which the
    // document's own A14.xml and A14.PDF lack. It is sorted by name, so the result can be compared
    // with a fixed list.
    const auto apartados = [&] {
        return QDir(carpeta.path()).entryList({QStringLiteral("A14-*")}, QDir::Files, QDir::Name);
    };
    EXPECT_TRUE(apartados().isEmpty());

    // The database forgets the stamp; the folio's next document writes its pre-stamp file.
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = NULL, TIMBRADO = NULL WHERE FOLIO = 14"));
    // The list is handed over by pointer and filled during the call, so it has to outlive it.
    QStringList avisos;
    cfdi::OpcionesXml opciones;
    opciones.avisos = &avisos;
    auto previo = GeneraXML40(db(), QStringLiteral("A"), 14, {}, opciones);
    ASSERT_TRUE(previo.ok() && previo->has_value()) << (previo ? "" : previo.error().text().toStdString());
    EXPECT_FALSE(leeArchivo(archivo(14)).contains(uuidDe(14).toLatin1())) << "the new pre-stamp file";
    // The UUID goes between the document's name and the extension, and the PDF sorts before the
    // xml. Both names use the stamp's UUID although the database no longer holds it, so it has to
    // come from the stamped file.
    const QStringList esperados = {QStringLiteral("A14-%1.PDF").arg(uuidDe(14)),
                                   QStringLiteral("A14-%1.xml").arg(uuidDe(14))};
    EXPECT_EQ(apartados(), esperados);
    EXPECT_EQ(leeArchivo(ruta(esperados.at(1))), timbrado) << "the stamped file, byte for byte";
    EXPECT_EQ(leeArchivo(ruta(esperados.at(0))), QByteArray("PDF del timbrado"));
    // The PDF is moved, not copied; left behind, it would pass for the printed copy of the folio's
    // new document.
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("A14.PDF"))));
    // Two files are set aside but the operator gets one notice, which names the UUID and the kept
    // XML.
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().contains(uuidDe(14))) << avisos.first().toStdString();
    EXPECT_TRUE(avisos.first().contains(esperados.at(1))) << avisos.first().toStdString();
}

// A customer's addendum stored on a stamped lease receipt: the search, the rows and the final
// file written again with cfdi:Addenda, and every refusal leaving rows and file as they were.

#include "AddendaPrueba.h"
#include "cfdi33/Cfdi33Prueba.h"

#include <functional>

using addenda::Addenda;
using addenda::BuscaDocumento;
using addenda::Captura;
using addenda::clientePorPalabra;
using addenda::DocumentoEncontrado;
using addenda::Valores;
using pruebaaddenda::t;
using pruebacfdi::leeArchivo;

namespace {

// Drives the addendum store from both ends: a folio is stamped, BuscaDocumento turns series and
// folio into a DocumentoEncontrado, and GuardaAddenda takes that with an Addenda, replaces the
// document's rows in ADDENDA and writes its stamped file again. The tests then read both results
// back, the rows through filas and the file through leeArchivo and the XML helpers, and run the
// SAT check against the string the document was sealed over. Order matters throughout: a folio has
// to be stamped before it can be found, and found before an addendum can be stored on it.
class MarcoAddenda : public pruebaaddenda::PruebaAddenda {};
TELORINA_DB_TEST_SUITE(MarcoAddenda);

// The opening line expected as row 1 of a GAMESA addendum built with type 1 and version 1.0. Rows
// are compared as exact text, so the order of the attributes and the single blanks between them
// count.
const char *kLinea1 = "<AddendaCFDServicios xmlns=\"http://www.sat.gob.mx/cfd/2\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" TipoDocumento=\"1\" Version=\"1.0\">";

TEST_P(MarcoAddenda, aStoredAddendumIsInTheRowsAndInTheStampedFile)
{
    timbrado(7);
    fila(8, 1, "GAMESA", "", t("<otro/>")); // another document's rows: never touched
    // The order number goes in with two blanks on each side and with raw &, < and >. Row 2 must
    // hold it trimmed and escaped once, and the parsed file must give back "4500 & <77>"; escaping
    // it twice would leave "&amp;" in the parsed text.
    const auto ruta = GuardaAddenda(db(), busca(7), gamesa("  4500 & <77>  ", "NE-1"));
    ASSERT_TRUE(ruta.ok()) << ruta.error().text().toStdString();
    EXPECT_EQ(*ruta, archivo(7));
    // Each row reads as number, customer word, a field that is empty here, and one line of the
    // fragment. Numbering starts at 1 and follows the order of the lines, since the file's
    // fragment is made of them.
    EXPECT_EQ(filas(7), (QStringList{QStringLiteral("1|GAMESA||") + t(kLinea1),
                                     t("2|GAMESA||<OrdendeCompra>4500 &amp; &lt;77&gt;</OrdendeCompra>"),
                                     t("3|GAMESA||<NotadeEntrega>NE-1</NotadeEntrega>"),
                                     t("4|GAMESA||</AddendaCFDServicios>")}));
    EXPECT_EQ(filas(8), QStringList{t("1|GAMESA||<otro/>")});
    EXPECT_EQ(t(kLinea1).size(), 188);

    const QByteArray xml = leeArchivo(archivo(7));
    const auto raiz = pruebacfdi::raizDe(xml);
    const auto *addenda = pruebacfdi::hijo(raiz, "cfdi:Addenda");
    ASSERT_NE(addenda, nullptr);
    const auto *servicios = pruebacfdi::hijo(*addenda, "AddendaCFDServicios");
    ASSERT_NE(servicios, nullptr);
    EXPECT_EQ(servicios->attributeValue(t("TipoDocumento")), t("1"));
    ASSERT_NE(pruebacfdi::hijo(*servicios, "OrdendeCompra"), nullptr);
    EXPECT_EQ(pruebacfdi::hijo(*servicios, "OrdendeCompra")->text, t("4500 & <77>"));
    // The stamp sits in cfdi:Complemento, so writing the file again must carry it over along with
    // the new cfdi:Addenda.
    const auto *complemento = pruebacfdi::hijo(raiz, "cfdi:Complemento");
    ASSERT_NE(complemento, nullptr);
    EXPECT_NE(pruebacfdi::hijo(*complemento, "tfd:TimbreFiscalDigital"), nullptr);

    // With the addendum in place only two lines of the check's output are required: the original
    // string and the seal. The copy without the addendum, checked next, must pass as a whole.
    const auto revision = pruebacfdi::satCheck(archivo(7), cadena(7));
    EXPECT_TRUE(revision.salida.contains(t("cadena matches expected: ok"))) << revision.salida.toStdString();
    EXPECT_TRUE(revision.salida.contains(t("seal: ok"))) << revision.salida.toStdString();
    const auto sin = pruebacfdi::satCheckSinAddenda(xml, cadena(7));
    EXPECT_TRUE(sin.ok) << sin.salida.toStdString();
}

TEST_P(MarcoAddenda, storingAgainReplacesTheCustomersRowsAndItsOwnFreeRows)
{
    timbrado(7);
    // Row 9 lies outside the numbers 1 to 4 that a GAMESA addendum fills, so overwriting by number
    // would leave it behind and filas would give five rows, not four.
    fila(7, 9, "GAMESA", "Pedido", t("viejo")); // the capture's free addendum under the same word
    ASSERT_TRUE(GuardaAddenda(db(), busca(7), gamesa("1", "1")).ok());
    // A line far longer than the old 200-character column is kept whole.
    const std::string larga(600, '9');
    const auto segunda = GuardaAddenda(db(), busca(7), gamesa(larga.c_str(), "N2"));
    ASSERT_TRUE(segunda.ok()) << segunda.error().text().toStdString();
    const QStringList f = filas(7);
    // Stops here on a wrong count, because f[1] is read next.
    ASSERT_EQ(f.size(), 4);
    // 600 digits between tags of 15 and 16 characters make a line of 631, which must come back
    // uncut from the row and from the file.
    const QString linea = t("<OrdendeCompra>") + QString::fromStdString(larga) + t("</OrdendeCompra>");
    EXPECT_EQ(f[1], t("2|GAMESA||") + linea);
    const QByteArray xml = leeArchivo(archivo(7));
    EXPECT_TRUE(xml.contains(linea.toUtf8()));
    EXPECT_TRUE(xml.contains("<NotadeEntrega>N2</NotadeEntrega>"));
}

struct Rechazo {
    const char *caso;
    std::function<void(MarcoAddenda &)> prepara; // after a first Gamesa store on folio 7
    // Called only after prepara has run, so the search sees the database as the case left it. The
    // fixture comes in as an argument because the table's lambdas capture nothing.
    std::function<DocumentoEncontrado(MarcoAddenda &)> documento;
    std::function<Addenda()> addenda;
    const char *mensaje; // start of the error's message
};

TEST_P(MarcoAddenda, aRefusedOrFailedStoreLeavesTheRowsAndTheFileAsTheyWere)
{
    using F = MarcoAddenda;
    auto nada = [](F &) {};
    auto encontrado = [](F &f) { return f.busca(7); };
    // Values unlike the "1", "1" stored first: if a refused store wrote anything, the rows or the
    // file would differ from the copy taken before it.
    auto otraGamesa = [] { return F::gamesa("999", "999"); };
    const std::vector<Rechazo> casos{
        {"store without a search", nada, [](F &) { return DocumentoEncontrado{}; }, otraGamesa,
         "Busque la Serie y Folio donde se agregará la Addenda. Dar Click en Buscar."},
        {"a payment receipt", nada,
         [](F &) {
             return DocumentoEncontrado{t("A"), 7, t("PAGOS"), t("DETPAGOS")};
         },
         otraGamesa, "La Addenda GAMESA no se puede agregar a un recibo de pago"},
        {"another customer's addendum already there", nada, encontrado,
         [] {
             return Addenda{t("FEMSA"), {t("<Documento>"), t("</Documento>")}};
         },
         "El documento A7 ya tiene la Addenda GAMESA"},
        {"the capture's free addendum already there",
         [](F &f) { f.ejecuta(t("UPDATE ADDENDA SET NOMBREADDENDA = 'PEDIDO' WHERE FOLIO = 7")); },
         encontrado, otraGamesa, "El documento A7 ya tiene la Addenda PEDIDO"},
        {"a fragment that is not well-formed", nada, encontrado,
         [] {
             return Addenda{
                 t("GAMESA"),
                 {t("<AddendaCFDServicios>"), t("<Orden>A & B</Orden>"), t("</AddendaCFDServicios>")}};
         },
         "La addenda GAMESA no se incluyó en el archivo"},
        {"the rewrite fails: the data no longer gives the sealed string",
         [](F &f) {
             // One extra "|" on the stored string is enough: what the document's data gives again
             // no longer equals it, and the store must stop before it changes the rows or the
             // file.
             f.ejecuta(t("UPDATE DATOSELECTRONICA SET CADENAORIG = ? WHERE SERIE = 'A' AND FOLIO = 7"),
                       {QVariant(f.cadena(7) + t("|"))});
         },
         encontrado, otraGamesa, "Esta versión del programa no escribe el documento A7 como se selló"},
        {"the rewrite fails: the file belongs to another document",
         [](F &f) {
             f.timbrado(8);
             // QFile::copy does not overwrite, so folio 7's file has to go before folio 8's can
             // take its name.
             QFile::remove(f.archivo(7));
             ASSERT_TRUE(QFile::copy(f.archivo(8), f.archivo(7)));
         },
         encontrado, otraGamesa, "El archivo"},
    };
    for (const Rechazo &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts from empty tables and no file, since the one before may have renamed
        // the addendum or altered the sealed string. The detail tables are emptied before
        // HONORARIOS.
        ejecuta(t("DELETE FROM ADDENDA"));
        ejecuta(t("DELETE FROM DATOSELECTRONICA"));
        ejecuta(t("DELETE FROM IMPUESTOS"));
        ejecuta(t("DELETE FROM DETHONORARIOS"));
        ejecuta(t("DELETE FROM HONORARIOS"));
        QFile::remove(archivo(7));
        timbrado(7);
        ASSERT_TRUE(GuardaAddenda(db(), busca(7), gamesa("1", "1")).ok());
        c.prepara(*this);
        // Taken after prepara, so the case's own changes, such as rows renamed to PEDIDO, count as
        // the state to keep.
        const QStringList antes = filas(7);
        const QByteArray archivoAntes = leeArchivo(archivo(7));
        const auto r = GuardaAddenda(db(), c.documento(*this), c.addenda());
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().message.startsWith(t(c.mensaje))) << r.error().text().toStdString();
        EXPECT_EQ(filas(7), antes);
        EXPECT_EQ(leeArchivo(archivo(7)), archivoAntes);
    }
}

struct Busqueda {
    const char *caso;
    const char *serie;
    const char *folio;
    int folioMaximo;
    const char *mensaje;
};

TEST_P(MarcoAddenda, theSearchFindsOnlyAStampedDocumentOfAKnownKind)
{
    timbrado(7);
    documentoSencillo(8); // saved, never stamped
    // Makes series X known but of a kind the search does not take, so it must get the same answer
    // as a series that does not exist.
    ejecuta(t("INSERT INTO CLAFIEL (SERIE, TIPO_DOCUMENTO) VALUES ('X', 'Notas')"));
    // The quote in "Z'" must be handled as plain data: the answer is the ordinary unknown series
    // message, not a database error. Folio 8 exists unstamped and folio 9 does not exist, yet both
    // are answered alike.
    const std::vector<Busqueda> casos{
        {"empty folio", "A", "", 32767, "Ingrese el Folio."},
        {"pasted letters", "A", "7;DROP TABLE ADDENDA", 32767, "El Folio debe ser un número de 1 a 32767."},
        {"beyond a 16-bit folio", "A", "40000", 32767, "El Folio debe ser un número de 1 a 32767."},
        {"unknown series", "Z'", "7", 32767, "No Existe un Tipo de Documento."},
        {"series of another kind", "X", "7", 32767, "No Existe un Tipo de Documento."},
        {"not stamped", "A", "8", 32767, "No Existe un Documento con Serie A y con Folio 8."},
        {"no such document", "A", "9", 32767, "No Existe un Documento con Serie A y con Folio 9."},
    };
    for (const Busqueda &c : casos) {
        SCOPED_TRACE(c.caso);
        const auto r = BuscaDocumento(db(), t(c.serie), t(c.folio), {c.folioMaximo});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, t(c.mensaje));
    }
    // The same limit with a stamped folio succeeds, which shows that the refusals above come from
    // their own input. The result also names the document and detail tables of the series.
    const auto d = BuscaDocumento(db(), t("A"), t("7"), {32767});
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->tablaDocumento, t("HONORARIOS"));
    EXPECT_EQ(d->tablaDetalle, t("DETHONORARIOS"));
    EXPECT_EQ(d->folio, 7);
}

// A document stamped as CFDI 3.3 takes its addendum in a file written again as 3.3: the string it
// was sealed over is a 3.3 one, which no 4.0 rewrite reproduces.
class MarcoAddenda33 : public pruebacfdi33::BaseCfdi33 {};
TELORINA_DB_TEST_SUITE(MarcoAddenda33);

TEST_P(MarcoAddenda33, anAddendumOnAStoredDocumentIsWrittenWithTheWriterOfItsVersion)
{
    documento33(7);
    // Kept from the sealing itself, so the checks below compare the rewritten file with the string
    // that was really sealed.
    const QString cadena = sellaYTimbra(7, documento());
    ASSERT_TRUE(escribe(documento(), 7).has_value());
    auto encontrado = BuscaDocumento(db(), t("A"), QStringLiteral("7"));
    ASSERT_TRUE(encontrado.ok()) << encontrado.error().text().toStdString();
    // Keyed by the names of the capture's fields; armaAddenda builds the fragment from these and
    // the customer found by its word.
    const Valores v{{t("txtVersion"), t("1.0")},
                    {t("txtTipoDocumento"), t("1")},
                    {t("txtOrdenCompra"), t("4500")},
                    {t("txtNotaDeEntrega"), t("NE-1")}};
    const auto ruta =
        GuardaAddenda(db(), *encontrado, armaAddenda(*clientePorPalabra(t("GAMESA")), Captura{v}));
    ASSERT_TRUE(ruta.ok()) << ruta.error().text().toStdString();
    EXPECT_EQ(*ruta, archivo(7));

    const QByteArray xml = leeArchivo(archivo(7));
    const auto raiz = pruebacfdi::raizDe(xml);
    // Shows which writer was used: a 4.0 rewrite would carry another Version here.
    EXPECT_EQ(raiz.attributeValue(t("Version")), t("3.3"));
    const auto *addenda = pruebacfdi::hijo(raiz, "cfdi:Addenda");
    ASSERT_NE(addenda, nullptr);
    ASSERT_NE(pruebacfdi::hijo(*addenda, "AddendaCFDServicios"), nullptr);
    const auto revision = pruebacfdi::satCheck(archivo(7), cadena);
    EXPECT_TRUE(revision.salida.contains(t("cadena matches expected: ok"))) << revision.salida.toStdString();
    EXPECT_TRUE(revision.salida.contains(t("seal: ok"))) << revision.salida.toStdString();
    const auto sin = pruebacfdi::satCheckSinAddenda(xml, cadena);
    EXPECT_TRUE(sin.ok) << sin.salida.toStdString();
}

} // namespace

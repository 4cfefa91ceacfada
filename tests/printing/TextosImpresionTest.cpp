/*
 * Checks the helpers that turn stored values into printed text, file names, page counts, tax
 * summaries and footer heights. No database or report is involved: each test passes values
 * straight in and compares what comes back, mostly from tables of cases. The tables record edge
 * cases such as blank fields, odd spellings and unusual paths, so a changed expectation means
 * changed output on the printed documents.
 */
#include "printing/TextosImpresion.h"
#include "printing/ConsultaImpresion.h"
#include "printing/ConsultasReporte.h"
#include "printing/Exportacion.h"

#include <QDir>

#include <gtest/gtest.h>

using platform::Decimal;
using printing::LineaDireccionEmisor;
using printing::ResumeImpuestos;
using printing::RutaImagen;
using printing::TextoSinAcentos;

namespace {

// Decodes the literals as UTF-8, which the accented cases need to compare correctly.
QString q(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(TextosImpresion, promissoryNoteTerms)
{
    struct Caso {
        const char *pagare;
        const char *tasa;
        const char *plazo;
    };
    // The text before the first slash is the rate and always gets a percent sign, even when it is
    // empty. What follows is the term, with further slashes dropped, so 5/3/0 gives 30. Without a
    // slash there is no term.
    const Caso casos[] = {
        {"5/30", "5%", "30"},
        {"5", "5%", ""},
        {"5/3/0", "5%", "30"},
        {"/30", "%", "30"},
        {"2.5/15 dias", "2.5%", "15 dias"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(printing::TasaPagare(q(c.pagare)), q(c.tasa)) << c.pagare;
        EXPECT_EQ(printing::PlazoPagare(q(c.pagare)), q(c.plazo)) << c.pagare;
    }
    const QDateTime fecha(QDate(2024, 1, 15), QTime(10, 0));
    EXPECT_EQ(printing::FechaPagare(fecha), q("15 de ene"));
    // From 15 January, 16 days reach the 31st and the other 14 end on 14 February. The next case
    // crosses the year: 11 days to 31 December, then 4 more.
    EXPECT_EQ(printing::VencimientoPagare(fecha, 30), q("14/02/2024"));
    EXPECT_EQ(printing::VencimientoPagare(QDateTime(QDate(2024, 12, 20), QTime()), 15), q("04/01/2025"));
}

TEST(TextosImpresion, issuerBlock)
{
    // The groups are a prefix, six digits and three final characters. The prefix has four letters
    // in a key of 13 and three in a key of 12. A text that is too short keeps both hyphens around
    // empty groups.
    EXPECT_EQ(printing::RfcConGuiones(q("XAXX010101000")), q("XAXX-010101-000"));
    EXPECT_EQ(printing::RfcConGuiones(q("EKU9003173C9")), q("EKU-900317-3C9"));
    EXPECT_EQ(printing::RfcConGuiones(q("ABC")), q("ABC--"));
    struct CasoLinea {
        const char *cp, *lada, *telefono, *esperado;
    };
    // Blank parts vanish together with their labels, and a lone space counts as blank. An area
    // code prints only with a telephone, and a telephone without one loses the parentheses.
    const CasoLinea lineas[] = {
        {"64000", "81", "83000000", "RFC: EKU-900317-3C9 C.P. 64000 TEL:(81) 83000000"},
        {"64000", "", "", "RFC: EKU-900317-3C9 C.P. 64000"},
        {"64000", "81", "", "RFC: EKU-900317-3C9 C.P. 64000"},
        {"64000", "", "83000000", "RFC: EKU-900317-3C9 C.P. 64000 TEL:83000000"},
        {"", "81", "83000000", "RFC: EKU-900317-3C9 TEL:(81) 83000000"},
        {" ", " ", " ", "RFC: EKU-900317-3C9"},
    };
    for (const auto &l : lineas)
        EXPECT_EQ(printing::LineaRfcEmisor(q("EKU9003173C9"), q(l.cp), q(l.lada), q(l.telefono)),
                  q(l.esperado))
            << l.esperado;
    EXPECT_EQ(LineaDireccionEmisor(q("AV. JUAREZ 10"), q("CENTRO")), q("AV. JUAREZ 10 COL. CENTRO"));
    EXPECT_EQ(LineaDireccionEmisor(q("AV. JUAREZ 10"), q("")), q("AV. JUAREZ 10"));
    EXPECT_EQ(LineaDireccionEmisor(q("AV. JUAREZ 10"), q("COL. CENTRO")), q("AV. JUAREZ 10COL. CENTRO"));
    // The street as the set-up stores it with its numbers, printed as an address is written.
    EXPECT_EQ(LineaDireccionEmisor(q("AVENIDA JUAREZ Num. Ext.120"), q("CENTRO")),
              q("AVENIDA JUAREZ 120 COL. CENTRO"));
    // The label of the outer number disappears, with or without a space after it, while that of
    // the inner number becomes INT.
    EXPECT_EQ(LineaDireccionEmisor(q("AVENIDA JUAREZ Num. Ext. 120 Num. Int.5"), q("")),
              q("AVENIDA JUAREZ 120 INT. 5"));
    EXPECT_EQ(LineaDireccionEmisor(q("AVENIDA JUAREZ Num. Int.5"), q("")), q("AVENIDA JUAREZ INT. 5"));
    // The district is left out when it equals the city or is empty; otherwise it follows after
    // DELEG.
    EXPECT_EQ(printing::LineaCiudadEmisor(q("MONTERREY"), q("NUEVO LEON"), q("MONTERREY")),
              q("MONTERREY,NUEVO LEON"));
    EXPECT_EQ(printing::LineaCiudadEmisor(q("MEXICO"), q("CDMX"), q("COYOACAN")),
              q("MEXICO,CDMX DELEG. COYOACAN"));
    EXPECT_EQ(printing::LineaCiudadEmisor(q("MEXICO"), q("CDMX"), q("")), q("MEXICO,CDMX"));
    EXPECT_EQ(printing::TituloDocumento(q("A"), 15), q("A  15"));
    // FolioConEspacio brings its own leading blank, so this text has three spaces where
    // TituloDocumento has two.
    EXPECT_EQ(q("A") + q("  ") + printing::FolioConEspacio(15), q("A   15"));
}

TEST(TextosImpresion, amountInWordsByExactCurrency)
{
    struct Caso {
        const char *moneda;
        const char *palabra;
    };
    // The match is exact in case and blanks: MXN with a trailing space finds no word, and neither
    // does Euro, although EUR and Euros do.
    const Caso casos[] = {
        {"MXN", "PESOS"}, {"Peso Mexicano", "PESOS"}, {"USD", "DOLARES"}, {"Dolar Americano", "DOLARES"},
        {"EUR", "EUROS"}, {"Euros", "EUROS"},         {"mxn", ""},        {"MXN ", ""},
        {"Euro", ""}};
    for (const Caso &c : casos)
        EXPECT_EQ(printing::PalabraMoneda(q(c.moneda)), q(c.palabra)) << c.moneda;
    EXPECT_EQ(printing::ImporteConLetra(Decimal(1160), q("MXN")),
              q("( UN MIL CIENTO SESENTA PESOS 00/100 M.N.)"));
    // Without a currency word the whole text is empty, not just the word.
    EXPECT_EQ(printing::ImporteConLetra(Decimal(1160), q("mxn")), QString());
    // This check accepts other spellings than PalabraMoneda: Euro passes here but has no word
    // there, while EUR and Euros are the reverse. The two cannot replace each other.
    for (const char *m : {"Euro", "EUROS", "E", " Euro "})
        EXPECT_TRUE(printing::EsMonedaEuro(q(m))) << m;
    for (const char *m : {"EUR", "euro", "Euros", "MXN"})
        EXPECT_FALSE(printing::EsMonedaEuro(q(m))) << m;
}

TEST(TextosImpresion, pagesOfSixteenLines)
{
    // Lines are divided by 16 and rounded up, with a minimum of one page: 16 lines fit on one, 17
    // need two, and 0 still gives one.
    const std::pair<double, int> casos[] = {{0, 1},  {1, 1},  {16, 1}, {17, 2},
                                            {32, 2}, {33, 3}, {48, 3}, {49, 4}};
    for (const auto &[lineas, paginas] : casos)
        EXPECT_EQ(printing::PaginasDe(lineas), paginas) << lineas;
    // The second argument replaces the default of 16 lines per page, so the step moves to 25 and
    // 49.
    const std::pair<double, int> cfd[] = {{0, 1}, {23, 1}, {24, 1}, {25, 2}, {48, 2}, {49, 3}};
    for (const auto &[lineas, paginas] : cfd)
        EXPECT_EQ(printing::PaginasDe(lineas, 24), paginas) << lineas;
}

TEST(TextosImpresion, filesOfTheOutput)
{
    // The series' folder as the operator typed it, with or without its final separator.
    const std::pair<const char *, const char *> pdf[] = {
        {"/srv/cfdi/", "/srv/cfdi/A125.PDF"},
        {"/srv/cfdi", "/srv/cfdi/A125.PDF"},
        {"out", "out/A125.PDF"},
        {"", "A125.PDF"},
        {"C:\\CFDI\\", "C:/CFDI/A125.PDF"},
        {"C:\\CFDI", "C:/CFDI/A125.PDF"},
    };
    // Backslashes become slashes and a missing separator is added, except for an empty folder,
    // where a slash in front would point to the root.
    for (const auto &[carpeta, archivo] : pdf)
        EXPECT_EQ(*printing::ArchivoPdf(q(carpeta), q("A"), 125), q(archivo)) << carpeta;
    // The series becomes part of the file name, so separators, a colon or two dots in it are
    // refused; they could lead out of the folder.
    for (const char *serie : {"../A", "A/B", "A\\B", "..", "A:"})
        EXPECT_FALSE(printing::ArchivoPdf(q("/srv/cfdi/"), q(serie), 1).ok()) << serie;

    struct Ext {
        const char *archivo;
        const char *extension;
        bool agrega;
        const char *resultado;
    };
    // Only a dot after the last separator or drive colon starts an extension, so docs.2024 stays
    // whole. A final dot is reused rather than doubled. With agrega false, a name without an
    // extension stays as it is.
    const Ext casos[] = {
        {"recibo.txt", "pdf", true, "recibo.pdf"},
        {"C:\\docs.2024\\recibo", "pdf", true, "C:\\docs.2024\\recibo.pdf"},
        {"/home/docs.2024/recibo", "pdf", true, "/home/docs.2024/recibo.pdf"},
        {"recibo.", "pdf", true, "recibo.pdf"},
        {"recibo.doc", "rtf", true, "recibo.rtf"},
        {"recibo", "rtf", false, "recibo"},
        {"C:recibo", "rtf", true, "C:recibo.rtf"},
    };
    for (const Ext &c : casos)
        EXPECT_EQ(printing::ChangeFileExtension(q(c.archivo), q(c.extension), c.agrega), q(c.resultado))
            << c.archivo;

    const QString imagenes = QDir(q("/opt/programa")).filePath(q("imagenes"));
    EXPECT_EQ(RutaImagen(q("/opt/programa"), q("logo.png")), imagenes + q("/logo.png"));
    // Only the last part of the stored path is kept, whichever separator it uses, so the result
    // stays inside imagenes. Two dots alone name no file and give an empty path.
    EXPECT_EQ(RutaImagen(q("/opt/programa"), q("../../etc/passwd")), imagenes + q("/passwd"));
    EXPECT_EQ(RutaImagen(q("/opt/programa"), q("C:\\fotos\\cupon.jpg")), imagenes + q("/cupon.jpg"));
    EXPECT_EQ(RutaImagen(q("/opt/programa"), q("..")), QString());

    // Reads the number at the start and ignores what follows. Decimals are rounded, so 2.6 gives
    // 3, and text without a leading number gives 0.
    const std::pair<const char *, int> numeros[] = {{"59", 59}, {"12abc", 12}, {"abc", 0},
                                                    {"2.6", 3}, {" 7 ", 7},    {"", 0}};
    for (const auto &[t, n] : numeros)
        EXPECT_EQ(printing::NumeroInicial(q(t)), n) << t;
    EXPECT_EQ(ExtensionDe(printing::FormatoExportacion::Excel), q("xlsx"));
}

TEST(TextosImpresion, catalogTextsWithoutAccents)
{
    // Case, accents and trailing blanks do not count in the comparison, but a leading blank does.
    EXPECT_EQ(TextoSinAcentos(q("Método  ")), TextoSinAcentos(q("METODO")));
    EXPECT_EQ(TextoSinAcentos(q("Peso Mexicano")), TextoSinAcentos(q("peso mexicano ")));
    EXPECT_NE(TextoSinAcentos(q(" Peso")), TextoSinAcentos(q("Peso")));
    EXPECT_EQ(TextoSinAcentos(q("Año")), TextoSinAcentos(q("ANO")));
}

TEST(TextosImpresion, taxSummaryRules)
{
    auto s = [](const char *impuesto, const char *factor, const char *importe) {
        return printing::SumaImpuesto{q(impuesto), q(factor), *Decimal::parse(q(importe))};
    };
    // Transferred IVA is any text holding IVA or 002; IEPS and ISR only by equality.
    printing::ResumenImpuestos r =
        ResumeImpuestos({s("IVA 16%", "Tasa", "10"), s("002", "Tasa", "5"), s("IEPS 8%", "Tasa", "3"),
                         s("003", "Tasa", "4"), s("ISR", "Exento", "0")},
                        {});
    // 10 from "IVA 16%" plus 5 from code 002.
    EXPECT_EQ(r.ivaTrasladado, Decimal(15));
    // Only code 003 counts. The 3 under "IEPS 8%" is left out because that text is not equal to
    // the name or the code.
    EXPECT_EQ(r.iepsTrasladado, Decimal(4));
    EXPECT_TRUE(r.isrExento);
    EXPECT_FALSE(r.muestraIsrTrasladado());
    EXPECT_FALSE(r.muestraIvaRetenido());

    // A zero IVA line shows with a zero; a zero retention too.
    r = ResumeImpuestos({s("002", "Tasa", "0")}, {s("001", "", "0")});
    // Whether a line shows depends on a matching row being present, not on its amount.
    EXPECT_TRUE(r.muestraIvaTrasladado());
    EXPECT_TRUE(r.muestraIsrRetenido());
    EXPECT_TRUE(r.isrRetenido.isZero());

    // Retentions of one tax stored by code and by name add up; an unknown text counts nowhere.
    r = ResumeImpuestos({}, {s("002", "", "100"), s("IVA", "", "60"), s("IVA RET", "", "7")});
    // 100 + 60. The 7 under "IVA RET" is left out: retentions match by equality, unlike
    // transferred IVA, where containing the name is enough.
    EXPECT_EQ(r.ivaRetenido, Decimal(160));
    EXPECT_FALSE(r.muestraIepsRetenido());
    // Exempt IVA sets its own line only.
    r = ResumeImpuestos({s("IVA", "Exento", "0")}, {});
    EXPECT_TRUE(r.ivaExento);
    EXPECT_FALSE(r.muestraIvaTrasladado());
}

TEST(TextosImpresion, paymentReportFooterHeights)
{
    struct Caso {
        bool pagare, garantia, cupon, servicio, promocion;
        int altura; // 0: the stored height stays
    };
    // Without a note, a single item sets its own height, and several items give no height unless
    // the promotion is among them. With a note, the item that reaches furthest down decides, and
    // the note alone takes 6855.
    const Caso casos[] = {
        {false, false, false, false, false, 3570}, {false, true, false, false, false, 7500},
        {false, false, true, false, false, 8925},  {false, false, false, true, false, 9450},
        {false, false, false, false, true, 10895}, {false, true, true, true, true, 10895},
        {false, true, true, false, false, 0},      {false, true, true, true, false, 0},
        {true, false, false, false, false, 6855},  {true, false, true, false, false, 8925},
        {true, true, true, true, true, 10895},     {true, true, true, false, true, 10895},
    };
    for (const Caso &c : casos) {
        const auto h = printing::AlturaPiePago(c.pagare, c.garantia, c.cupon, c.servicio, c.promocion);
        // A missing result means that the caller keeps the layout's height. Zero can represent it
        // in the table because no case expects a real height of zero.
        EXPECT_EQ(h.value_or(0), c.altura) << c.pagare << c.garantia << c.cupon << c.servicio << c.promocion;
    }
}

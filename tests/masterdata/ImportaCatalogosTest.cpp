// The catalog import from generated template workbooks in both formats: every catalog's masks,
// cleaning and duplicate rule, the failures and their boxes, and that a failed import leaves the
// catalog as it was.
#include "CatalogoFixture.h"

#include <QDir>
#include <QFile>

namespace {

// Builds the sheets of a catalog from the catalog's own definition, writes them to a workbook and
// imports it, so a test states just its rows. The base fixture supplies the database, the context,
// the folder and the sink that collects the message boxes.
class ImportaCatalogos : public catalogotest::CatalogoTest {
protected:
    // Sheets of one catalog: its header row from the catalog's columns, then the rows given per
    // sheet (a catalog over several sheets gets one list per sheet).
    QList<catalogotest::Sheet> hojasDe(const QString &nombre,
                                       const QList<QList<QList<catalogotest::Cell>>> &filasPorHoja,
                                       const QStringList &encabezados = {})
    {
        // The name must be a catalog's exact name, because its columns and sheets are read right
        // below. The check is an EXPECT since googletest's ASSERT macros need a function that
        // returns void.
        const masterdata::Catalogo *cat = masterdata::buscaCatalogo(nombre);
        EXPECT_TRUE(cat) << nombre.toStdString();
        QList<catalogotest::Cell> encabezado;
        // With headings given, value(k) yields an empty text for a column beyond their end. Two
        // headings for the three-column Pais therefore leave the third header cell blank, which is
        // how a workbook without that column is imitated.
        for (int k = 0; k < int(cat->columnas.size()); ++k)
            encabezado << catalogotest::t(encabezados.isEmpty() ? cat->columnas[size_t(k)].encabezado
                                                                : encabezados.value(k));
        QList<catalogotest::Sheet> hojas;
        // The catalog decides how many sheets there are, not the rows passed in.
        for (int h = 0; h < cat->hojas.size(); ++h) {
            catalogotest::Sheet s{cat->hojas[h], {encabezado}};
            // A sheet with no list of its own gets the header row alone, so a missing or empty
            // list means "present but without rows". A sheet that is absent has to be removed from
            // the result by the test.
            s.rows << filasPorHoja.value(h);
            hojas << s;
        }
        return hojas;
    }

    // Runs one import and returns its verdict; the boxes it showed stay in the sink, which is not
    // cleared here, so a caller that counts them clears it first.
    bool importa(const QString &nombre, const QList<catalogotest::Sheet> &hojas, bool xls)
    {
        auto c = ctx();
        // The counter gives each workbook a file name of its own, so no import can meet the file
        // of an earlier one.
        return ImportaCatalogo(c, libro(QStringLiteral("libro%1").arg(++m_n), hojas, xls), nombre);
    }

    // An ASSERT leaves only the function it stands in: after a failed seed the test is marked
    // failed but goes on.
    void siembra(const QString &sql) { ASSERT_TRUE(db().exec(sql).ok()) << sql.toStdString(); }

    // Starts at 0 for each test, as googletest builds a new fixture object every time.
    int m_n = 0;
};
TELORINA_DB_TEST_SUITE(ImportaCatalogos);

TEST_P(ImportaCatalogos, theTemplateInBothFormatsFillsTheSameTables)
{
    const auto hojas = plantilla(catalogotest::tamanosPrueba());
    // Indexed by the bool of the loop: 0 holds the dumps from .xlsx, 1 those from .xls.
    QHash<QString, QStringList> porFormato[2];
    // The second round imports over the rows of the first. The count below must be the same in
    // both rounds, so an import that added to the old rows instead of replacing them would fail.
    for (const bool xls : {false, true}) {
        const QString ruta = libro(QStringLiteral("Plantilla"), hojas, xls);
        // One session serves all the catalogs taken from one workbook, and the other format gets a
        // new one. It is declared before the context, which keeps a pointer to it, so it is
        // destroyed after it.
        masterdata::SesionLibro sesion;
        auto c = ctx();
        c.sesion = &sesion;
        for (const QString &nombre : masterdata::nombresCatalogos40())
            EXPECT_TRUE(ImportaCatalogo(c, ruta, nombre)) << nombre.toStdString() << (xls ? " xls" : " xlsx");
        // Success is silent: after every catalog of the round the sink must still be empty.
        EXPECT_TRUE(sink.messages.isEmpty()) << catalogotest::textos(sink);
        for (const masterdata::Catalogo &cat : masterdata::catalogos40()) {
            porFormato[xls][cat.nombre] = volcado(cat.tabla);
            EXPECT_EQ(cuenta(cat.tabla), catalogotest::tamanosPrueba().de(cat.nombre))
                << cat.nombre.toStdString();
            // The schema made them; the import dropped them for its load and built them again.
            for (int i = 0; i < cat.indices.size(); ++i)
                EXPECT_TRUE(db().indexExists(schema::nombreIndiceCatalogo(cat.tabla, i)).valueOr(false))
                    << cat.tabla.toStdString() << " " << i;
        }
    }
    // The counts alone would miss a cell that the two readers deliver differently, such as a
    // number with or without decimals; here the dumped rows themselves must agree.
    for (const masterdata::Catalogo &cat : masterdata::catalogos40())
        EXPECT_EQ(porFormato[0][cat.nombre], porFormato[1][cat.nombre]) << cat.nombre.toStdString();

    // A few rows as the template's cells become them: masks, cleaning, numbers.
    const auto &v = porFormato[0];
    EXPECT_TRUE(v[QStringLiteral("Aduana")].contains(QStringLiteral("01|ADUANA DE PRUEBA Ñ 0")));
    EXPECT_TRUE(v[QStringLiteral("ClaveProdServ")].contains(QStringLiteral("10101500|Producto número 0")));
    // A dumped row is its columns joined by bars. The postal code has its five digits and the last
    // column its two, while the third column, 6, has no mask.
    EXPECT_TRUE(v[QStringLiteral("CodigoPostal")].contains(QStringLiteral("01005|AGU|6|01")));
    EXPECT_TRUE(v[QStringLiteral("Colonia")].contains(QStringLiteral("0009|01002|Colonia 8")));
    EXPECT_TRUE(
        v[QStringLiteral("EntidadesFederativas")].contains(QStringLiteral("01|EntidadesFederativas 0")));
    // Six columns, the third and the last of them empty: two bars in a row, or one at the end,
    // stand for an empty column.
    EXPECT_TRUE(v[QStringLiteral("FraccionArancelaria")].contains(
        QStringLiteral("0001011001|Fracción 1o 0||01|IGI|")));
    EXPECT_TRUE(v[QStringLiteral("Impuesto")].contains(QStringLiteral("003|IMP 2")));
    EXPECT_TRUE(v[QStringLiteral("Moneda")].contains(QStringLiteral("MXN|Moneda 0|2|35")));
    // Each column has its own width: two digits for the customs office, four for the next, six for
    // the last. The year goes through as it is.
    EXPECT_TRUE(v[QStringLiteral("NumPedimentoAduana")].contains(QStringLiteral("02|0002|2020|000006")));
    EXPECT_TRUE(v[QStringLiteral("PatenteAduanal")].contains(QStringLiteral("1")));
    EXPECT_TRUE(v[QStringLiteral("TasaOCuota")].contains(QStringLiteral("Fijo|0|0.16|IVA|Tasa|Sí|No")));
    EXPECT_TRUE(v[QStringLiteral("TipoCadenaPago")].contains(QStringLiteral("01|TipoCadenaPago 0")));
    EXPECT_TRUE(v[QStringLiteral("TipoDeComprobante")].contains(QStringLiteral("N|Nómina|999999|0")));
    EXPECT_TRUE(v[QStringLiteral("UsoCFDI")].contains(QStringLiteral("G03|Uso 0|601, 603")));
}

// Each case gives a few cells and the rows they must become, for both formats. The cases are
// chosen where two readings are possible: number or text, repeated or not, cleaned or raw.
TEST_P(ImportaCatalogos, eachCatalogWritesItsMasksCleaningAndDuplicateRule)
{
    struct Caso {
        const char *catalogo;
        // Three levels of braces: sheets, their rows, the cells of a row. One brace too few turns
        // rows into sheets.
        QList<QList<QList<catalogotest::Cell>>> hojas;
        // In any order, since the list is sorted before it is compared. It is a list and not a
        // set, because catalogs without a duplicate rule must keep equal rows twice.
        QStringList esperado;
        const char *por;
    };
    const auto q = [](const char *s) { return QString::fromUtf8(s); };
    // Duplicates are judged on the value after masking, and the first row wins: the number 1
    // becomes 01, meets the text "01" and keeps X. For TasaOCuota 0.16 and "0.160" are one number,
    // hence one row. Where whole rows count, as in CodigoPostal, the check runs across sheets: the
    // last row of the second sheet repeats the first sheet's and is dropped. For Moneda a
    // variation of 35 stays 35, while 0.135 is stored as 14, which is 13.5 rounded to a whole
    // number.
    const Caso casos[] = {
        {"Aduana",
         {{{catalogotest::n(1), catalogotest::t(q("X"))},
           {catalogotest::t(q("01")), catalogotest::t(q("Y"))}}},
         {q("01|X")},
         "1 and \"01\" are both key 01"},
        {"Aduana",
         {{{catalogotest::n(123), catalogotest::t(q("A"))},
           {catalogotest::t(q("A1")), catalogotest::t(q("B"))},
           {catalogotest::Cell{}, catalogotest::t(q("C"))},
           {catalogotest::t(q("")), catalogotest::t(q("D"))}}},
         {q("|C"), q("123|A"), q("A1|B")},
         "no digit cut, a text key plain, one empty key kept"},
        {"ClaveProdServ",
         {{{catalogotest::n(101), catalogotest::t(q("X"))}, {catalogotest::n(102), catalogotest::t(q("X"))}}},
         {q("00000101|X"), q("00000102|X")},
         "two keys with one description are two products"},
        {"ClaveProdServ",
         {{{catalogotest::n(101), catalogotest::t(q("X"))},
           {catalogotest::t(q("00000101")), catalogotest::t(q("Y"))}}},
         {q("00000101|X")},
         "a repeated key is dropped"},
        {"ClaveUnidad",
         {{{catalogotest::t(q("A1")), catalogotest::t(q("Viga"))},
           {catalogotest::t(q("A2")), catalogotest::t(q("Viga"))},
           {catalogotest::t(q("a1 ")), catalogotest::t(q("Z"))}}},
         {q("A1|Viga"), q("A2|Viga")},
         "by key, compared without case and trailing blanks"},
        {"ClaveUnidad",
         {{{catalogotest::t(q("Ñ1")), catalogotest::t(q("Año"))},
           {catalogotest::t(q("ñ1  ")), catalogotest::t(q("Z"))},
           {catalogotest::t(q("N1")), catalogotest::t(q("Y"))}}},
         {q("N1|Y"), q("Ñ1|Año")},
         "an accented key too, and it is not its plain letter"},
        {"Impuesto",
         {{{catalogotest::n(2), catalogotest::t(q("X"))},
           {catalogotest::n(2), catalogotest::t(q("Y"))},
           {catalogotest::n(2), catalogotest::t(q("X"))}}},
         {q("002|X"), q("002|Y")},
         "key and description"},
        {"CodigoPostal",
         {{{catalogotest::n(1000), catalogotest::t(q("AGU")), catalogotest::n(1), catalogotest::t(q("01"))}},
          {{catalogotest::n(1000), catalogotest::t(q("AGU")), catalogotest::n(2), catalogotest::t(q("01"))},
           {catalogotest::n(1000), catalogotest::t(q("AGU")), catalogotest::n(1), catalogotest::t(q("01"))}}},
         {q("01000|AGU|1|01"), q("01000|AGU|2|01")},
         "whole rows over both sheets"},
        {"NumPedimentoAduana",
         {{{catalogotest::n(1), catalogotest::n(12), catalogotest::n(2020), catalogotest::n(5)},
           {catalogotest::n(1), catalogotest::n(12), catalogotest::n(2020), catalogotest::n(5)},
           {catalogotest::n(1), catalogotest::n(12), catalogotest::n(2021), catalogotest::n(5)}}},
         {q("01|0012|2020|000005"), q("01|0012|2021|000005")},
         "four masked columns, whole rows"},
        {"Moneda",
         {{{catalogotest::t(q("AAA")), catalogotest::t(q("X")), catalogotest::n(2), catalogotest::n(35)},
           {catalogotest::t(q("BBB")), catalogotest::t(q("Y")), catalogotest::n(2), catalogotest::Cell{}},
           {catalogotest::t(q("CCC")), catalogotest::t(q("Z")), catalogotest::n(0), catalogotest::n(0.135)}}},
         {q("AAA|X|2|35"), q("BBB|Y|2|0"), q("CCC|Z|0|14")},
         "decimals and variation as numbers"},
        {"TasaOCuota",
         {{{catalogotest::t(q("Fijo")), catalogotest::t(q("")), catalogotest::n(0.16),
            catalogotest::t(q("IVA")), catalogotest::t(q("Tasa")), catalogotest::t(q("Sí")),
            catalogotest::t(q("No"))},
           {catalogotest::t(q("Fijo")), catalogotest::t(q("")), catalogotest::t(q("0.160")),
            catalogotest::t(q("IVA")), catalogotest::t(q("Tasa")), catalogotest::t(q("Sí")),
            catalogotest::t(q("No"))},
           {catalogotest::t(q(" Rango ")), catalogotest::n(0), catalogotest::n(0.16),
            catalogotest::t(q("IEPS")), catalogotest::t(q("Tasa")), catalogotest::t(q("Si")),
            catalogotest::t(q("No"))}}},
         {q(" Rango |0|0.16|IEPS|Tasa|Si|No"), q("Fijo||0.16|IVA|Tasa|Sí|No")},
         "raw cells, the maximum as a number"},
        {"TipoDeComprobante",
         {{{catalogotest::t(q("I")), catalogotest::t(q("Ingreso")), catalogotest::n(999),
            catalogotest::t(q(""))}}},
         {q("I|Ingreso|999|0")},
         "an empty quoted whole number is 0"},
        {"TipoFactor",
         {{{catalogotest::t(q(" Tasa "))}, {catalogotest::t(q("Cuota"))}}},
         {q(" Tasa "), q("Cuota")},
         "a raw key keeps its blanks"},
        {"UsoCFDI",
         {{{catalogotest::t(q("G03")), catalogotest::t(q("Gastos  en\tgeneral")),
            catalogotest::t(q(" 601, 603 "))}}},
         {q("G03|Gastos engeneral|601, 603")},
         "description and regimes cleaned"},
        {"Exportacion", {{{catalogotest::n(1), catalogotest::t(q("X"))}}}, {q("01|X")}, "mask 00"},
        {"ObjetoImp", {{{catalogotest::n(1), catalogotest::t(q("X"))}}}, {q("1|X")}, "no mask"},
        {"TipoCadenaPago",
         {{{catalogotest::n(1), catalogotest::t(q("SPEI"))}}},
         {q("01|SPEI")},
         "mask #####00"},
        {"MotivoTraslado",
         {{{catalogotest::n(1), catalogotest::t(q("X"))},
           {catalogotest::t(q("01")), catalogotest::t(q("Y"))}}},
         {q("01|X")},
         "foreign trade, by key"},
        {"FraccionArancelaria",
         {{{catalogotest::n(12), catalogotest::t(q("X")), catalogotest::t(q("")), catalogotest::n(6),
            catalogotest::t(q("")), catalogotest::t(q(""))},
           {catalogotest::t(q("12")), catalogotest::t(q("Y")), catalogotest::t(q("")), catalogotest::n(1),
            catalogotest::t(q("")), catalogotest::t(q(""))}}},
         {q("0000000012|X||06||")},
         "ten-digit key, two-digit unit"},
        {"Colonia",
         {{{catalogotest::n(1), catalogotest::n(1000), catalogotest::t(q("X"))}},
          {{catalogotest::n(1), catalogotest::n(1000), catalogotest::t(q("X"))}},
          {{catalogotest::n(2), catalogotest::n(1000), catalogotest::t(q("Y"))}}},
         {q("0001|01000|X"), q("0001|01000|X"), q("0002|01000|Y")},
         "every row over three sheets"},
        {"Municipio",
         {{{catalogotest::n(1), catalogotest::t(q("A")), catalogotest::t(q("X"))},
           {catalogotest::n(1), catalogotest::t(q("B")), catalogotest::t(q("Y"))}}},
         {q("001|A|X"), q("001|B|Y")},
         "no duplicate check"},
        {"Localidad",
         {{{catalogotest::n(1), catalogotest::t(q("AGU")), catalogotest::t(q("L"))}}},
         {q("01|AGU|L")},
         "mask 00"},
        {"Estados",
         {{{catalogotest::t(q("A")), catalogotest::t(q("B")), catalogotest::t(q("X"))},
           {catalogotest::t(q("A")), catalogotest::t(q("C")), catalogotest::t(q("Y"))}}},
         {q("A|B|X")},
         "by state code alone"},
        {"ClavePedimento",
         {{{catalogotest::n(1), catalogotest::t(q("  NÚMERO  1º “A”  "))},
           {catalogotest::t(q("01")), catalogotest::t(q("25°C tapón"))}}},
         {q("01|25oC tapón"), q("1|NUMERO 1o A")},
         "key as read, foreign-trade cleaning"},
        {"EntidadesFederativas",
         {{{catalogotest::t(q("01")), catalogotest::t(q("AGUASCALIENTES"))},
           {catalogotest::t(q("01")), catalogotest::t(q("AGUASCALIENTES"))}}},
         {q("01|AGUASCALIENTES"), q("01|AGUASCALIENTES")},
         "notaries: every row"},
        {"Aduana",
         {{{catalogotest::t(q("0'1")), catalogotest::t(q("O'Higgins"))}}},
         {q("0'1|OHiggins")},
         "a quote in a key is a value, not SQL"},
        {"Pais",
         {{{catalogotest::t(q("USA")), catalogotest::t(q("Estados Unidos (los)")),
            catalogotest::t(q("[0-9]{9}"))},
           {catalogotest::t(q("NLD")), catalogotest::t(q("Países Bajos (los)")),
            catalogotest::t(q("[0-9]{8}B[0-9]{2}|[A-Z]{2}[0-9]{9}B[0-9]{2} "))}}},
         {q("USA|Estados Unidos (los)|[0-9]{9}"),
          q("NLD|Países Bajos (los)|[0-9]{8}B[0-9]{2}|[A-Z]{2}[0-9]{9}B[0-9]{2} ")},
         "the tax number's pattern kept as published"},
    };
    for (const auto &c : casos) {
        const QString nombre = QString::fromLatin1(c.catalogo);
        // Both formats go into the same table with no clearing in between, and several cases share
        // a catalog. The exact comparison below thus also proves that each import removes the rows
        // of the one before.
        for (const bool xls : {false, true}) {
            // Emptied for the failure message: it then prints the boxes of this import alone.
            sink.messages.clear();
            EXPECT_TRUE(importa(nombre, hojasDe(nombre, c.hojas), xls))
                << c.por << catalogotest::textos(sink);
            QStringList esperado = c.esperado;
            // The dump is compared as a sorted list, so the expected rows are put in the same
            // order. Blanks sort before letters: " Rango " comes ahead of "Fijo", whatever order
            // the case lists them in.
            esperado.sort();
            EXPECT_EQ(volcado(masterdata::buscaCatalogo(nombre)->tabla), esperado)
                << c.por << (xls ? " (xls)" : " (xlsx)");
        }
    }
}

TEST_P(ImportaCatalogos, headersAreMatchedTrimmedAndIgnoringCase)
{
    // The headings differ from the catalog's in case and in the blanks around them. The numeric
    // key 7 must still arrive masked as 07, so the column was really found and not merely
    // tolerated.
    EXPECT_TRUE(importa(QStringLiteral("Aduana"),
                        hojasDe(QStringLiteral("Aduana"),
                                {{{catalogotest::n(7), catalogotest::t(QStringLiteral("X"))}}},
                                {QStringLiteral(" c_Aduana "), QStringLiteral(" descripcion ")}),
                        false))
        << catalogotest::textos(sink);
    EXPECT_EQ(volcado(QStringLiteral("CAT_ADUANA")), QStringList{QStringLiteral("07|X")});
}

// A workbook made before the country catalog kept the tax number's pattern still imports its
// countries, without a pattern.
TEST_P(ImportaCatalogos, aCountrySheetWithoutThePatternStillImports)
{
    // Only two headings are passed for three columns, so the header row ends in a blank cell and
    // the rows are one cell short.
    EXPECT_TRUE(importa(QStringLiteral("Pais"),
                        hojasDe(QStringLiteral("Pais"),
                                {{{catalogotest::t(QStringLiteral("USA")),
                                   catalogotest::t(QStringLiteral("Estados Unidos (los)"))}}},
                                {QStringLiteral("C_PAIS"), QStringLiteral("DESCRIPCION")}),
                        false))
        << catalogotest::textos(sink);
    // The bar at the end is the third column, present in the table and empty.
    EXPECT_EQ(volcado(QStringLiteral("CAT_PAIS")), QStringList{QStringLiteral("USA|Estados Unidos (los)|")});
}

// Each failure shows its boxes and leaves the catalog with the rows it had.
TEST_P(ImportaCatalogos, failuresShowTheirBoxesAndKeepThePreviousRows)
{
    using platform::Icon;
    // The seeded row as the dump prints it. A case that wrote anything would show 01|X or nothing
    // at all in its place.
    const QString previa = QStringLiteral("99|PREVIA");
    const auto aduana = [&](const QList<QList<catalogotest::Cell>> &filas) {
        return hojasDe(QStringLiteral("Aduana"), {filas});
    };
    // A row that imports well, so that a case using it can fail only for its file, its sheet or
    // its name.
    const QList<QList<catalogotest::Cell>> unaFila{
        {catalogotest::n(1), catalogotest::t(QStringLiteral("X"))}};

    // Besides being used as it is, this workbook supplies the bytes for the misnamed and the
    // damaged files.
    const QString bueno = libro(QStringLiteral("bueno"), aduana(unaFila), false);
    QFile f(bueno);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xlsx = f.readAll();
    const QString csv = dir.filePath(QStringLiteral("catalogo.csv"));
    // The content is still a valid workbook; only the extension differs. The refusal therefore
    // comes from the file's name, before its content matters.
    QFile::copy(bueno, csv);
    // Writes the bytes and returns the full path. The file is closed when the lambda ends, so
    // everything is on disk before an import opens it.
    const auto guarda = [&](const QString &nombre, const QByteArray &b) {
        QFile g(dir.filePath(nombre));
        EXPECT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(b);
        return g.fileName();
    };
    // A .xlsx is a zip archive, whose directory stands at the end. Half of the file has lost it
    // and cannot be opened.
    const QString xlsxDanado = guarda(QStringLiteral("danado.xlsx"), xlsx.left(xlsx.size() / 2));
    const QByteArray xls = testwb::xlsBytes(aduana(unaFila));
    // The extension is in capitals on purpose: the case expects the .xls reader's own message, so
    // the extension must be recognised without regard to case.
    const QString xlsDanado = guarda(QStringLiteral("danado.XLS"), xls.left(xls.size() / 3));

    // The key column alone. With DESCRIPCION in no sheet, the import refuses without a box; with
    // the heading in another sheet, as in the next workbook, it shows a reading error that names
    // the sheet and the column.
    QList<catalogotest::Sheet> sinDescripcion{
        {QStringLiteral("c_Aduana"), {{catalogotest::t(QStringLiteral("C_ADUANA"))}, {catalogotest::n(1)}}}};
    QList<catalogotest::Sheet> descripcionEnOtraHoja = sinDescripcion;
    descripcionEnOtraHoja << catalogotest::Sheet{QStringLiteral("Otra"),
                                                 {{catalogotest::t(QStringLiteral("DESCRIPCION"))}}};
    QList<catalogotest::Sheet> conOtraHoja = aduana(unaFila);
    // One letter more than the catalog's sheet name: a name that merely begins like it must not be
    // accepted.
    conOtraHoja[0].name = QStringLiteral("c_Aduanas");

    const QString prov = masterdata::texto::kTituloProveedor, tel = masterdata::texto::kTelorin;
    struct Esperado {
        QString titulo;
        QString texto; // the box's text begins with it
    };
    // An empty cajas is an expectation too: the import must fail without showing anything.
    struct Caso {
        const char *por;
        QString ruta;
        QString nombre;
        QList<Esperado> cajas;
    };
    // Two kinds of failure are told apart. A path that is no file, a column in no sheet and a name
    // that is not exactly a catalog's return false in silence; the rest explain themselves. A
    // workbook that cannot be opened shows two boxes, the provider's first. The name holding SQL
    // must be looked up as plain text: the dump afterwards still finds the table with its row.
    const Caso casos[] = {
        {"no such file", dir.filePath(QStringLiteral("no-existe.xlsx")), QStringLiteral("Aduana"), {}},
        {"a folder", dir.path(), QStringLiteral("Aduana"), {}},
        {"a file type with no reader",
         csv,
         QStringLiteral("Aduana"),
         {{prov, masterdata::texto::kSinProveedor}, {tel, masterdata::texto::kNoProveedorServicios}}},
        {"a damaged .xlsx",
         xlsxDanado,
         QStringLiteral("Aduana"),
         {{prov,
           masterdata::texto::kSinProveedor + QStringLiteral("\n\nEl libro de Excel (.xlsx) está dañado")},
          {tel, masterdata::texto::kNoProveedorServicios}}},
        {"a damaged .xls",
         xlsDanado,
         QStringLiteral("Aduana"),
         {{prov, masterdata::texto::kSinProveedor +
                     QStringLiteral("\n\nEl archivo no es un libro de Excel 97-2003 válido")},
          {tel, masterdata::texto::kNoProveedorServicios}}},
        {"no sheet of the catalog",
         libro(QStringLiteral("otra"), conOtraHoja, false),
         QStringLiteral("Aduana"),
         {{tel, masterdata::texto::kSinHoja}}},
        {"a column named by no sheet",
         libro(QStringLiteral("sinDesc"), sinDescripcion, false),
         QStringLiteral("Aduana"),
         {}},
        {"a column named only by another sheet",
         libro(QStringLiteral("otraHoja"), descripcionEnOtraHoja, true),
         QStringLiteral("Aduana"),
         {{QStringLiteral("Importaciòn de Catálogo"),
           masterdata::texto::kErrorLectura +
               QStringLiteral("\n\nLa hoja c_Aduana no tiene la columna DESCRIPCION")}}},
        {"a sheet with its header only",
         libro(QStringLiteral("vacia"), aduana({}), true),
         QStringLiteral("Aduana"),
         {{tel, masterdata::texto::kSinRegistros}}},
        {"the name in another case", bueno, QStringLiteral("aduana"), {}},
        {"a name of no catalog", bueno, QStringLiteral("Aduana'; DROP TABLE CAT_ADUANA; --"), {}},
        {"a description wider than its column",
         libro(QStringLiteral("ancha"),
               aduana({{catalogotest::n(1), catalogotest::t(QString(201, QLatin1Char('x')))}}), false),
         QStringLiteral("Aduana"),
         {{tel, QStringLiteral("No se pudo guardar el catálogo Aduana; conserva sus datos anteriores.")}}},
    };
    for (const auto &c : casos) {
        // Cleared and seeded again for each case, so that a case which damaged the table is
        // reported once and does not fail all those after it.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM CAT_ADUANA")).ok());
        siembra(QStringLiteral("INSERT INTO CAT_ADUANA(C_ADUANA,DESCRIPCION) VALUES('99','PREVIA')"));
        sink.messages.clear();
        auto k = ctx();
        EXPECT_FALSE(ImportaCatalogo(k, c.ruta, c.nombre)) << c.por;
        EXPECT_EQ(volcado(QStringLiteral("CAT_ADUANA")), QStringList{previa}) << c.por;
        // Fatal, because the loop below indexes the messages by the expected boxes. For the silent
        // cases this comparison of sizes is the whole check.
        ASSERT_EQ(sink.messages.size(), c.cajas.size()) << c.por << "\n" << catalogotest::textos(sink);
        for (int i = 0; i < c.cajas.size(); ++i) {
            EXPECT_EQ(sink.messages[i].title, c.cajas[i].titulo) << c.por;
            // Only the beginning is compared: a box may go on with details from the reader or the
            // engine, which can differ between them.
            EXPECT_TRUE(sink.messages[i].text.startsWith(c.cajas[i].texto))
                << c.por << ": " << sink.messages[i].text.toStdString();
        }
    }
}

TEST_P(ImportaCatalogos, catalogsOverSeveralSheetsNeedEveryPartWithRows)
{
    // One known row in each of the two tables; no case is meant to replace it.
    siembra(QStringLiteral("INSERT INTO CAT_CODIGOPOSTAL VALUES('99999','X','1','01')"));
    siembra(QStringLiteral("INSERT INTO CAT_COLONIA VALUES('0001','99999','PREVIA')"));
    const QList<QList<catalogotest::Cell>> cp{{catalogotest::n(1000), catalogotest::t(QStringLiteral("AGU")),
                                               catalogotest::n(1), catalogotest::t(QStringLiteral("01"))}};
    const QList<QList<catalogotest::Cell>> col{
        {catalogotest::n(1), catalogotest::n(1000), catalogotest::t(QStringLiteral("X"))}};

    struct Caso {
        const char *por;
        QString nombre;
        QList<catalogotest::Sheet> hojas;
        QString caja;
    };
    // Built whole and then cut, since hojasDe makes a sheet for each part. Removing a sheet gives
    // the missing-sheet box, while an empty list of rows keeps the sheet and gives the no-records
    // box.
    auto soloParte1 = hojasDe(QStringLiteral("CodigoPostal"), {cp, cp});
    soloParte1.removeLast();
    auto dosDeTres = hojasDe(QStringLiteral("Colonia"), {col, col, col});
    // The middle sheet goes, so the first and the last are there: finding both ends is not enough.
    dosDeTres.removeAt(1);
    const Caso casos[] = {
        {"postal codes without their second sheet", QStringLiteral("CodigoPostal"), soloParte1,
         masterdata::texto::kSinHoja},
        {"neighbourhoods with two of three sheets", QStringLiteral("Colonia"), dosDeTres,
         masterdata::texto::kSinHoja},
        {"postal codes whose first sheet is empty", QStringLiteral("CodigoPostal"),
         hojasDe(QStringLiteral("CodigoPostal"), {{}, cp}), masterdata::texto::kSinRegistros},
        {"neighbourhoods whose middle sheet is empty", QStringLiteral("Colonia"),
         hojasDe(QStringLiteral("Colonia"), {col, {}, col}), masterdata::texto::kSinRegistros},
    };
    for (const auto &c : casos)
        for (const bool xls : {false, true}) {
            sink.messages.clear();
            EXPECT_FALSE(importa(c.nombre, c.hojas, xls)) << c.por;
            // One box for the whole catalog, not one for each sheet.
            ASSERT_EQ(sink.messages.size(), 1) << c.por << catalogotest::textos(sink);
            EXPECT_EQ(sink.messages[0].text, c.caja) << c.por;
        }
    // Checked once, after all the cases: nothing is seeded again between them, so rows lost or
    // replaced in any of the runs would still show here.
    EXPECT_EQ(volcado(QStringLiteral("CAT_CODIGOPOSTAL")), QStringList{QStringLiteral("99999|X|1|01")});
    EXPECT_EQ(volcado(QStringLiteral("CAT_COLONIA")), QStringList{QStringLiteral("0001|99999|PREVIA")});
}

// The cells are read correctly as cells, but their values do not fit the columns. The title of the
// box tells at which stage the import gave up.
TEST_P(ImportaCatalogos, valuesTheColumnCannotTakeFailTheImportAndKeepTheRows)
{
    // Each of the three tables starts with a row of its own, so "kept" cannot be confused with
    // "empty".
    siembra(QStringLiteral("INSERT INTO CAT_MONEDA VALUES('OLD','PREVIA',2,35)"));
    siembra(QStringLiteral("INSERT INTO CAT_TIPODECOMPROBANTE VALUES('I','PREVIA',1,1)"));
    siembra(QStringLiteral("INSERT INTO CAT_TASAOCUOTA VALUES('Fijo','0',0.16,'IVA','Tasa','Sí','No')"));
    struct Caso {
        const char *por;
        QString nombre;
        QList<catalogotest::Cell> fila;
        QString titulo;
        QString texto;
    };
    // Title of the failures met while a value is converted on reading; the one below belongs to
    // those met when the row is saved.
    const QString lectura = QStringLiteral("Importaciòn de Catálogo");
    const QString guardar = masterdata::texto::kTelorin;
    // The variation is converted while reading, so "abc" fails there, and so does 40000, beyond
    // the 32767 a signed 16-bit number holds. The others reach the save. Emptiness depends on the
    // column: an empty variation is stored as 0 and so is an empty whole number of
    // TipoDeComprobante, as an earlier test shows, but empty decimals or an empty maximum rate
    // make the save fail.
    const Caso casos[] = {
        {"a variation that is no number",
         QStringLiteral("Moneda"),
         {catalogotest::t(QStringLiteral("AAA")), catalogotest::t(QStringLiteral("X")), catalogotest::n(2),
          catalogotest::t(QStringLiteral("abc"))},
         lectura,
         masterdata::texto::kErrorLectura},
        {"a variation beyond 16 bits",
         QStringLiteral("Moneda"),
         {catalogotest::t(QStringLiteral("AAA")), catalogotest::t(QStringLiteral("X")), catalogotest::n(2),
          catalogotest::n(40000)},
         lectura,
         masterdata::texto::kErrorLectura},
        {"empty decimals, a bare number",
         QStringLiteral("Moneda"),
         {catalogotest::t(QStringLiteral("AAA")), catalogotest::t(QStringLiteral("X")), catalogotest::Cell{},
          catalogotest::n(1)},
         guardar,
         QStringLiteral("No se pudo guardar el catálogo Moneda")},
        {"a maximum that is no whole number",
         QStringLiteral("TipoDeComprobante"),
         {catalogotest::t(QStringLiteral("I")), catalogotest::t(QStringLiteral("X")),
          catalogotest::t(QStringLiteral("mucho")), catalogotest::n(1)},
         guardar,
         QStringLiteral("No se pudo guardar el catálogo TipoDeComprobante")},
        {"an empty maximum rate, a bare number",
         QStringLiteral("TasaOCuota"),
         {catalogotest::t(QStringLiteral("Fijo")), catalogotest::t(QString()), catalogotest::Cell{},
          catalogotest::t(QStringLiteral("IVA")), catalogotest::t(QStringLiteral("Tasa")),
          catalogotest::t(QStringLiteral("Sí")), catalogotest::t(QStringLiteral("No"))},
         guardar,
         QStringLiteral("No se pudo guardar el catálogo TasaOCuota")},
    };
    for (const auto &c : casos) {
        const QString tabla = masterdata::buscaCatalogo(c.nombre)->tabla;
        // Taken from the table itself, since the cases use three different ones; it must be read
        // before the import.
        const QStringList antes = volcado(tabla);
        sink.messages.clear();
        EXPECT_FALSE(importa(c.nombre, hojasDe(c.nombre, {{c.fila}}), false)) << c.por;
        EXPECT_EQ(volcado(tabla), antes) << c.por;
        // Fatal, as the lines below read the first message.
        ASSERT_EQ(sink.messages.size(), 1) << c.por << catalogotest::textos(sink);
        EXPECT_EQ(sink.messages[0].title, c.titulo) << c.por;
        EXPECT_TRUE(sink.messages[0].text.startsWith(c.texto))
            << c.por << ": " << sink.messages[0].text.toStdString();
    }
}

// Rows are written while the sheets are still being read: a failure to read that comes after
// thousands of rows, or after a value the table cannot take, still leaves the catalog as it was and
// shows only the reading's box, as when a catalog was read whole before it was written.
TEST_P(ImportaCatalogos, aReadFailureAfterWrittenRowsKeepsTheRowsAndShowsOnlyTheReadBox)
{
    siembra(QStringLiteral("INSERT INTO CAT_MONEDA VALUES('OLD','PREVIA',2,35)"));
    // A good row with a key that depends on i, so none of the thousands is dropped as a duplicate
    // before it is written.
    const auto moneda = [](int i) {
        return QList<catalogotest::Cell>{catalogotest::t(QStringLiteral("M%1").arg(i)),
                                         catalogotest::t(QStringLiteral("X")), catalogotest::n(2),
                                         catalogotest::n(5)};
    };
    // Fails while it is read: the variation is no number.
    const QList<catalogotest::Cell> sinVariacion{catalogotest::t(QStringLiteral("BAD")),
                                                 catalogotest::t(QStringLiteral("X")), catalogotest::n(2),
                                                 catalogotest::t(QStringLiteral("abc"))};
    // Reads well and fails when it is written: the decimals are empty. Alone, such a row gives the
    // box of the save.
    const QList<catalogotest::Cell> sinDecimales{catalogotest::t(QStringLiteral("AAA")),
                                                 catalogotest::t(QStringLiteral("X")), catalogotest::Cell{},
                                                 catalogotest::n(1)};
    struct Caso {
        const char *por;
        QList<QList<catalogotest::Cell>> filas;
    };
    QList<QList<catalogotest::Cell>> muchas;
    // Enough rows for writing to have begun when the bad one is reached; with a handful, a reader
    // that gathers rows before sending them might not have written any.
    for (int i = 0; i < 3000; ++i)
        muchas << moneda(i);
    // Not const, because the bad row is appended to the first case after the table is built.
    Caso casos[] = {
        {"3,000 good rows, then a variation that is no number", muchas},
        {"a value the table cannot take, then a variation that is no number", {sinDecimales, sinVariacion}},
    };
    casos[0].filas << sinVariacion;
    // The second case has both failures in order, the write's first and the read's after it. The
    // import must go on reading past the value that could not be written, or it would never find
    // the error it has to report.
    for (const auto &c : casos)
        for (const bool xls : {false, true}) {
            sink.messages.clear();
            EXPECT_FALSE(importa(QStringLiteral("Moneda"), hojasDe(QStringLiteral("Moneda"), {c.filas}), xls))
                << c.por;
            EXPECT_EQ(volcado(QStringLiteral("CAT_MONEDA")), QStringList{QStringLiteral("OLD|PREVIA|2|35")})
                << c.por;
            // Exactly one: the failed write of the second case must not add its own box to that of
            // the reading.
            ASSERT_EQ(sink.messages.size(), 1) << c.por << catalogotest::textos(sink);
            EXPECT_EQ(sink.messages[0].title, QStringLiteral("Importaciòn de Catálogo")) << c.por;
            EXPECT_TRUE(sink.messages[0].text.startsWith(masterdata::texto::kErrorLectura)) << c.por;
        }
}

// The catalogs' look-up indexes are the schema's list: each of its tables is a catalog of the
// import, and only the two catalogs that are never looked up by a key go without one.
TEST(CatalogosIndices, theSchemasListServesTheImportsCatalogs)
{
    // Filled from the import's catalogs and compared with the schema's list below. No database is
    // needed, hence a plain TEST and not one run per engine.
    QStringList tablas;
    QStringList sinIndices;
    for (const masterdata::Catalogo &cat : masterdata::catalogos40()) {
        tablas << cat.tabla;
        if (cat.indices.isEmpty())
            sinIndices << cat.nombre;
    }
    // An index on a table the import does not know would never be dropped and rebuilt by a load,
    // so each table in the schema's list must be found among the catalogs.
    for (const auto &i : schema::indicesCatalogos())
        EXPECT_TRUE(tablas.contains(QString::fromLatin1(i.tabla)))
            << i.tabla << " is no catalog of the import";
    // The comparison includes order, so the two names stand as catalogos40() lists them. A new
    // catalog without an index fails here until it is added deliberately.
    EXPECT_EQ(sinIndices, (QStringList{QStringLiteral("TasaOCuota"), QStringLiteral("TipoFactor")}));
}

TEST_P(ImportaCatalogos, eachEntryServesOnlyItsOwnCatalogs)
{
    // The template holds the sheets of all the catalogs, so a false below comes from the entry
    // refusing the name and not from a sheet that is not there.
    const QString ruta = libro(QStringLiteral("Plantilla"), plantilla(catalogotest::tamanosPrueba()), false);
    auto c = ctx();
    // Each entry is tried with a catalog of its own and with one that is not. Aduana and Colonia
    // are used in both directions between the first two entries: what one takes, the other
    // refuses.
    EXPECT_TRUE(ImportaCatalogo33(c, ruta, QStringLiteral("Aduana")));
    EXPECT_FALSE(ImportaCatalogo33(c, ruta, QStringLiteral("Colonia")));
    EXPECT_TRUE(ImportaCatalogoCE(c, ruta, QStringLiteral("Colonia")));
    EXPECT_FALSE(ImportaCatalogoCE(c, ruta, QStringLiteral("Aduana")));
    EXPECT_TRUE(ImportaCatalogoTipoCadenaPago(c, ruta, QStringLiteral("TipoCadenaPago")));
    EXPECT_FALSE(ImportaCatalogoTipoCadenaPago(c, ruta, QStringLiteral("Aduana")));
    EXPECT_TRUE(ImportaCatalogoNotarios(c, ruta, QStringLiteral("TipoInmueble")));
    EXPECT_FALSE(ImportaCatalogoNotarios(c, ruta, QStringLiteral("Pais")));
    // Covers the refusals as well as the successes: a name that belongs to another entry is turned
    // away without a box.
    EXPECT_TRUE(sink.messages.isEmpty()) << catalogotest::textos(sink);
}

} // namespace

// A large catalog whose last row the column cannot take: the rows already sent to the engine go
// with the transaction, and the catalog's index stands before, after a failure and after success.
TEST_P(ImportaCatalogos, aLateFailureInALargeCatalogKeepsTheRowsAndTheIndex)
{
    // Written out instead of being asked of the schema, so a change in how index names are formed
    // is noticed here.
    const QString indice = QStringLiteral("IX_CAT_CLAVEUNIDAD_1");
    // Makes n good rows with distinct keys, U0 onward, and a tab inside each name for the cleaning
    // to remove. On request it adds a last row whose key of 21 characters is too wide for the
    // column.
    const auto filas = [](int n, bool malaAlFinal) {
        QList<QList<catalogotest::Cell>> f;
        for (int i = 0; i < n; ++i)
            f << QList<catalogotest::Cell>{catalogotest::t(QStringLiteral("U%1").arg(i)),
                                           catalogotest::t(QStringLiteral("Unidad\t%1").arg(i))};
        if (malaAlFinal)
            f << QList<catalogotest::Cell>{catalogotest::t(QString(21, QLatin1Char('X'))),
                                           catalogotest::t(QStringLiteral("demasiado larga"))};
        return f;
    };
    // The starting state has to be certain: without the index here, finding it later would say
    // nothing about its being rebuilt.
    ASSERT_TRUE(db().indexExists(indice).valueOr(false)) << "the schema's upgrade made it";
    // The earlier rows come from an import and not from an INSERT, so the index has already been
    // through one load when the failure is tried.
    ASSERT_TRUE(importa(QStringLiteral("ClaveUnidad"),
                        hojasDe(QStringLiteral("ClaveUnidad"), {filas(3, false)}), false));
    ASSERT_TRUE(db().indexExists(indice).valueOr(false));
    const QStringList antes = volcado(QStringLiteral("CAT_CLAVEUNIDAD"));
    ASSERT_EQ(antes.size(), 3);

    // The bad row is the last of 6001, so the failure comes when the old rows are gone, the index
    // is dropped and thousands of new rows have been sent. All of it must be undone together.
    EXPECT_FALSE(importa(QStringLiteral("ClaveUnidad"),
                         hojasDe(QStringLiteral("ClaveUnidad"), {filas(6000, true)}), false));
    EXPECT_EQ(volcado(QStringLiteral("CAT_CLAVEUNIDAD")), antes);
    EXPECT_TRUE(db().indexExists(indice).valueOr(false)) << "the index dropped for the load came back";

    // The same rows without the bad one, on the same connection: the failed import must have ended
    // its transaction, or this one could not succeed.
    EXPECT_TRUE(importa(QStringLiteral("ClaveUnidad"),
                        hojasDe(QStringLiteral("ClaveUnidad"), {filas(6000, false)}), false));
    // The keys are distinct, so the duplicate rule may drop none of the 6000.
    EXPECT_EQ(cuenta(QStringLiteral("CAT_CLAVEUNIDAD")), 6000);
    EXPECT_TRUE(db().indexExists(indice).valueOr(false));
    // The index serves the look-up by name (the rows' tabs were cleaned away).
    auto r = db().scalar(QStringLiteral("SELECT C_CLAVEUNIDAD FROM CAT_CLAVEUNIDAD WHERE NOMBRE = ?"),
                         {QStringLiteral("Unidad5999")});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->toString(), QStringLiteral("U5999"));
}

/*
 * Runs the article storage functions against a test database and checks the rows they leave in
 * ARTICULOS and IMPUESTOS_ARTICULOS, together with the catalog lookups for keys, factors and
 * rates. A typical case stages tax rows in an ImpuestosArticulo, passes them with an Articulo to
 * guardaArticulo, and reads the outcome back through leeArticulos or plain SQL. The ID comes from
 * the add: it has to be copied into the Articulo before that object is compared with a stored one,
 * modified or deleted. Rows that a case needs but guardaArticulo would not write, such as NULL
 * columns or catalog entries, go in through exec.
 */
#include "masterdata/ArticuloDb.h"
#include "schema/Esquema.h"
#include "shell/Restauracion.h"
#include "support/BaseEsquema.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using masterdata::Articulo;
using masterdata::BusquedaArticulo;
using masterdata::CambioTasa;
using masterdata::CatalogoClaves;
using masterdata::ImpuestosArticulo;
using masterdata::leeArticulos;
using masterdata::ModoArticulo;
using platform::Decimal;

namespace {

// The result is unwrapped without a check, so the text has to be a number that Decimal::parse
// accepts; use it for literals only.
Decimal dec(const char *texto)
{
    return Decimal::parse(QString::fromLatin1(texto)).value();
}

// Fills the row by position, so the argument order has to follow the fields of ImpuestoArticulo.
// The rate stays text: an expected row read from the database must spell it with six decimals,
// "0.100000" and not "0.1". Without a partida the row stands for one not stored yet.
masterdata::ImpuestoArticulo fila(const char *tipo, const char *impuesto, const char *factor,
                                  const char *tasa, std::optional<int> partida = std::nullopt)
{
    return {QString::fromUtf8(tipo), QString::fromUtf8(impuesto), QString::fromUtf8(factor),
            QString::fromUtf8(tasa), partida};
}

class ArticuloDbTest : public testsupport::BaseEsquema {
protected:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        // A skip or a fatal assertion in the base SetUp returns from that function alone, so its
        // outcome has to be asked for here before any further preparation is added below.
        if (IsSkipped() || HasFatalFailure())
            return;
    }

    // ASSERT_TRUE needs a void function and leaves only this helper. After a failed statement the
    // calling test is marked as failed but runs on, so later failures in it may be mere
    // consequences.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().exec(sql, params);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }

    // The schema's administrator saves, as the article editor saves for him.
    shell::Guardante admin() { return {QStringLiteral("ADMIN"), shell::MarcaLectura(db())}; }

    // The text fields get values that differ from one another, so comparing the whole struct after
    // a read shows a column that was dropped or swapped. gravado and pgravado keep their defaults,
    // and the ID is still to be set.
    Articulo articulo(const char *codigo)
    {
        Articulo a;
        a.articulo = QString::fromUtf8(codigo);
        a.descripcion = QStringLiteral("RENTA DE LOCAL");
        a.unidad = QStringLiteral("SERV");
        a.precio = dec("1234.5");
        a.descripDescuento = QStringLiteral("Descuento:");
        a.pdescuento = dec("5");
        a.claveProdServ = QStringLiteral("80131500");
        a.claveUnidad = QStringLiteral("E48");
        a.objetoImp = QStringLiteral("02");
        return a;
    }

    // (PARTIDA, tipo, impuesto, factor, tasa) of an article's rows, by PARTIDA.
    QStringList impuestos(qint64 id)
    {
        // Plain SQL instead of leeImpuestosArticulo, so that a mistake in that reader cannot cover
        // up one in the writing. ARTICULO is selected too because the tax rows carry their own
        // copy of the article's code.
        auto filas = db().query(
            QStringLiteral("SELECT PARTIDA, ARTICULO, RETENCIONOTRASLADO, IMPUESTO, TIPOFACTOR, "
                           "TASAOCUOTA FROM IMPUESTOS_ARTICULOS WHERE IDARTICULO = ? ORDER BY PARTIDA"),
            {id});
        // EXPECT and not ASSERT, since this function returns a value. A failed query therefore
        // gives an empty list, which a caller that expects no rows would take for a match, though
        // the test still fails here.
        EXPECT_TRUE(filas.ok());
        QStringList out;
        if (filas)
            for (const auto &r : *filas)
                out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(r.text(QStringLiteral("PARTIDA")), r.text(QStringLiteral("ARTICULO")),
                                r.text(QStringLiteral("RETENCIONOTRASLADO")),
                                r.text(QStringLiteral("IMPUESTO")), r.text(QStringLiteral("TIPOFACTOR")),
                                Decimal::fromVariant(r.value(QStringLiteral("TASAOCUOTA")))
                                    .value()
                                    .toFixed(6));
        return out;
    }

    platform::RecordingSink sink;
};

TEST_P(ArticuloDbTest, addWritesTheArticleAndItsTaxesUnderItsOwnId)
{
    // Another article already carries an empty code: reading the new ID back by code would have
    // found the wrong one.
    exec(QStringLiteral("INSERT INTO ARTICULOS (ARTICULO, DESCRIPCION) VALUES (?, ?)"),
         {QStringLiteral("R1"), QStringLiteral("OTRO")});

    // The order of the agrega calls settles the numbering: these rows become PARTIDA 1, 2 and 3
    // when they are saved.
    ImpuestosArticulo imp;
    imp.agrega(fila("Traslado", "IVA", "Tasa", "0.160000"));
    imp.agrega(fila("Retencion", "ISR", "Tasa", "0.1"));
    // An exempt row has no rate text at all. The save has to take the empty text as zero and not
    // as an invalid number; the row is expected back as 0.000000.
    imp.agrega(fila("Traslado", "IEPS", "Exento", ""));
    // The apostrophe shows that the code reaches the statements as data, both in ARTICULOS and in
    // the copies kept in the tax rows.
    Articulo a = articulo("R1'B");
    auto id = guardaArticulo(db(), admin(), ModoArticulo::Agregar, a, imp);
    ASSERT_TRUE(id.ok()) << id.error().text().toStdString();
    a.id = *id;

    auto lista = leeArticulos(db());
    ASSERT_TRUE(lista.ok());
    ASSERT_EQ(lista->size(), 2);
    // R1 was stored first and also sorts before R1'B, so position 1 is the new article whether the
    // list runs by ID or by code.
    EXPECT_EQ(lista->at(1), a);
    EXPECT_EQ(impuestos(a.id), (QStringList{QStringLiteral("1 R1'B Traslado IVA Tasa 0.160000"),
                                            QStringLiteral("2 R1'B Retencion ISR Tasa 0.100000"),
                                            QStringLiteral("3 R1'B Traslado IEPS Exento 0.000000")}));

    auto leidos = masterdata::leeImpuestosArticulo(db(), a.id);
    ASSERT_TRUE(leidos.ok());
    ASSERT_EQ(leidos->size(), 3);
    // Reading back changes two things about the staged row: its rate has become "0.100000" and it
    // has received its PARTIDA, 2.
    EXPECT_EQ(leidos->at(1), fila("Retencion", "ISR", "Tasa", "0.100000", 2));
}

TEST_P(ArticuloDbTest, modifyUpdatesKeptRowsInsertsNewOnesAndDeletesRemovedOnesLast)
{
    ImpuestosArticulo imp;
    imp.agrega(fila("Traslado", "IVA", "Tasa", "0.16"));
    imp.agrega(fila("Retencion", "ISR", "Tasa", "0.10"));
    imp.agrega(fila("Retencion", "IVA", "Tasa", "0.106667"));
    Articulo a = articulo("A1");
    auto id = guardaArticulo(db(), admin(), ModoArticulo::Agregar, a, imp);
    ASSERT_TRUE(id.ok());
    a.id = *id;

    ImpuestosArticulo editado;
    auto leidos = masterdata::leeImpuestosArticulo(db(), a.id);
    ASSERT_TRUE(leidos.ok());
    // The stored rows come in with their PARTIDA, by which the save can tell a row to update from
    // one to insert.
    for (const auto &f : *leidos)
        editado.cargaFila(f);
    // The argument is a position in the staged list, not a PARTIDA, and the positions close up at
    // once. Position 1 is PARTIDA 2 in this call and PARTIDA 3 in the next one.
    editado.elimina(1);               // stored row 2
    ASSERT_TRUE(editado.modifica(1)); // stored row 3
    // With a change pending from modifica, this agrega replaces the chosen row, so 0.106667
    // becomes 0.04 and PARTIDA 3 is kept. That ends the change, and the two calls after it append.
    editado.agrega(fila("Retencion", "IVA", "Tasa", "0.04"));
    editado.agrega(fila("Traslado", "IEPS", "Tasa", "0.08"));
    editado.agrega(fila("Traslado", "IEPS", "Cuota", "1.5"));
    // A new code has to reach the tax rows as well, including the first one, whose tax data was
    // not edited.
    a.articulo = QStringLiteral("A1-NUEVO");
    a.precio = dec("99.99");
    ASSERT_TRUE(guardaArticulo(db(), admin(), ModoArticulo::Modificar, a, editado).ok());

    // New rows number on from the highest stored PARTIDA, 3, and so get 4 and 5. The gap left by
    // the removed 2 is not filled.
    EXPECT_EQ(impuestos(a.id), (QStringList{QStringLiteral("1 A1-NUEVO Traslado IVA Tasa 0.160000"),
                                            QStringLiteral("3 A1-NUEVO Retencion IVA Tasa 0.040000"),
                                            QStringLiteral("4 A1-NUEVO Traslado IEPS Tasa 0.080000"),
                                            QStringLiteral("5 A1-NUEVO Traslado IEPS Cuota 1.500000")}));
    auto lista = leeArticulos(db());
    ASSERT_TRUE(lista.ok());
    EXPECT_EQ(lista->first(), a);
}

TEST_P(ArticuloDbTest, firstTaxOfAnArticleWithoutRowsIsNumberOne)
{
    Articulo a = articulo("SIN");
    auto id = guardaArticulo(db(), admin(), ModoArticulo::Agregar, a, {});
    ASSERT_TRUE(id.ok());
    a.id = *id;
    EXPECT_TRUE(impuestos(a.id).isEmpty());
    ImpuestosArticulo imp;
    imp.agrega(fila("Traslado", "IVA", "Tasa", "0.16"));
    // The article has no highest PARTIDA to count on from, and the save must then start at 1
    // instead of failing or storing no number.
    ASSERT_TRUE(guardaArticulo(db(), admin(), ModoArticulo::Modificar, a, imp).ok());
    EXPECT_EQ(impuestos(a.id), QStringList{QStringLiteral("1 SIN Traslado IVA Tasa 0.160000")});
}

TEST_P(ArticuloDbTest, deleteRemovesTheArticleAndAllItsTaxes)
{
    ImpuestosArticulo imp;
    imp.agrega(fila("Traslado", "IVA", "Tasa", "0.16"));
    imp.agrega(fila("Traslado", "IEPS", "Tasa", "0.08"));
    Articulo a = articulo("BORRAR");
    a.id = guardaArticulo(db(), admin(), ModoArticulo::Agregar, a, imp).value();
    Articulo b = articulo("QUEDA");
    // Both articles carry the same two taxes, so a delete that picked its rows by tax data and not
    // by article would also empty this one.
    b.id = guardaArticulo(db(), admin(), ModoArticulo::Agregar, b, imp).value();

    // Whatever the grid shows, every tax row of the article goes.
    ASSERT_TRUE(guardaArticulo(db(), admin(), ModoArticulo::Eliminar, a, {}).ok());
    EXPECT_TRUE(impuestos(a.id).isEmpty());
    EXPECT_EQ(impuestos(b.id).size(), 2);
    auto lista = leeArticulos(db());
    ASSERT_TRUE(lista.ok());
    ASSERT_EQ(lista->size(), 1);
    EXPECT_EQ(lista->first().articulo, QStringLiteral("QUEDA"));
}

TEST_P(ArticuloDbTest, aFailingTaxRowUndoesTheWholeSave)
{
    ImpuestosArticulo imp;
    imp.agrega(fila("Traslado", "IVA", "Tasa", "0.16"));
    // The bad rate stands in the second row, after a valid one. If rows are written one by one, an
    // article and a tax row already exist when the failure comes, and both have to be taken back.
    imp.agrega(fila("Traslado", "IVA", "Tasa", "no es numero"));
    auto id = guardaArticulo(db(), admin(), ModoArticulo::Agregar, articulo("X"), imp);
    EXPECT_FALSE(id.ok());
    auto lista = leeArticulos(db());
    ASSERT_TRUE(lista.ok());
    EXPECT_TRUE(lista->isEmpty()) << "no article is left without its taxes";
    // The whole table is counted because a failed save returns no ID to look for.
    auto n = db().scalar(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS_ARTICULOS"));
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n->toInt(), 0);
}

TEST_P(ArticuloDbTest, nullCarriedColumnsReadAsTheListShowsThem)
{
    exec(QStringLiteral("INSERT INTO ARTICULOS (ARTICULO, DESCRIPCION, PRECIO) VALUES (?, ?, ?)"),
         {QStringLiteral("VIEJO"), QStringLiteral("DE ANTES"), QStringLiteral("10.5")});
    // The NULLs are set by an UPDATE because columns merely left out of the INSERT would take
    // whatever default the schema declares. No WHERE is needed, as the row above is the only
    // article.
    exec(QStringLiteral("UPDATE ARTICULOS SET GRAVADO = NULL, PGRAVADO = NULL, DESCRIPDESCUENTO = NULL, "
                        "PDESCUENTO = NULL"));
    auto lista = leeArticulos(db());
    ASSERT_TRUE(lista.ok());
    ASSERT_EQ(lista->size(), 1);
    const Articulo &a = lista->first();
    EXPECT_EQ(a.gravado, 0);
    EXPECT_EQ(a.pgravado, Decimal(0));
    EXPECT_EQ(a.descripDescuento, QStringLiteral("Descuento:"));
    EXPECT_EQ(a.pdescuento, Decimal(0));
    // Qt treats a null and an empty QString as equal, so this comparison accepts either for a
    // column without a value.
    EXPECT_EQ(a.claveProdServ, QString());
    EXPECT_EQ(a.objetoImp, QString());
    EXPECT_EQ(a.precio, dec("10.5"));
}

TEST_P(ArticuloDbTest, codeIsFreeUnlessAnotherArticleCarriesIt)
{
    const qint64 uno = guardaArticulo(db(), admin(), ModoArticulo::Agregar, articulo("COD-1"), {}).value();
    const qint64 dos = guardaArticulo(db(), admin(), ModoArticulo::Agregar, articulo("COD-2"), {}).value();
    // propio is the ID of the article being edited, or 0 for a new one, and a match on that ID
    // does not count. COD-1 asked for by uno finds only uno itself and is free; asked for by dos
    // it finds uno and is taken.
    const struct {
        const char *codigo;
        qint64 propio;
        bool libre;
        const char *por;
    } casos[] = {
        {"COD-1", 0, false, "a new article with a used code"},
        {"cod-1", 0, false, "letter case aside"},
        {"COD-1  ", 0, false, "trailing blanks aside"},
        {"COD-3", 0, true, "an unused code"},
        {"", 0, true, "an empty code no article carries"},
        {"COD-1", uno, true, "an article keeps its own code"},
        {"COD-1", dos, false, "a code carried by exactly one other article"},
    };
    for (const auto &c : casos) {
        auto libre = masterdata::codigoArticuloLibre(db(), QString::fromUtf8(c.codigo), c.propio);
        ASSERT_TRUE(libre.ok());
        EXPECT_EQ(*libre, c.libre) << c.por;
    }
}

TEST_P(ArticuloDbTest, searchIsAPrefixMatch)
{
    Articulo a = articulo("REN-01");
    a.descripcion = QStringLiteral("RENTA 100% LOCAL");
    guardaArticulo(db(), admin(), ModoArticulo::Agregar, a, {}).value();
    // The two codes differ in the very character that LIKE treats as a wildcard. Unescaped, the
    // search text "REN_" would also bring REN-01. "LOCAL" ends the first description without
    // beginning it, so that search finds nothing.
    a = articulo("REN_02");
    a.descripcion = QStringLiteral("RENTA BODEGA");
    guardaArticulo(db(), admin(), ModoArticulo::Agregar, a, {}).value();
    a = articulo("MANT");
    a.descripcion = QStringLiteral("MANTENIMIENTO");
    guardaArticulo(db(), admin(), ModoArticulo::Agregar, a, {}).value();

    const struct {
        BusquedaArticulo campo;
        const char *texto;
        QStringList codigos;
    } casos[] = {
        {BusquedaArticulo::Articulo, "REN", {QStringLiteral("REN-01"), QStringLiteral("REN_02")}},
        {BusquedaArticulo::Articulo, "REN_", {QStringLiteral("REN_02")}},
        {BusquedaArticulo::Articulo, "man", {QStringLiteral("MANT")}},
        {BusquedaArticulo::Descripcion, "RENTA 100%", {QStringLiteral("REN-01")}},
        {BusquedaArticulo::Descripcion, "LOCAL", {}},
    };
    for (const auto &c : casos) {
        auto r = buscaArticulos(db(), c.campo, QString::fromUtf8(c.texto));
        ASSERT_TRUE(r.ok());
        QStringList codigos;
        for (const auto &x : *r)
            codigos << x.articulo;
        // The comparison takes in the order of the results too: REN-01 is expected before REN_02.
        EXPECT_EQ(codigos, c.codigos) << c.texto;
    }
}

TEST_P(ArticuloDbTest, catalogKeyByCodeOrDescription)
{
    exec(QStringLiteral("INSERT INTO CAT_CLAVEPRODSERV (C_CLAVEPRODSERV, DESCRIPCION) VALUES (?, ?)"),
         {QStringLiteral("80131500"), QStringLiteral("Alquiler y arrendamiento de propiedades")});
    exec(QStringLiteral("INSERT INTO CAT_CLAVEPRODSERV (C_CLAVEPRODSERV, DESCRIPCION) VALUES (?, ?)"),
         {QStringLiteral("84111506"), QStringLiteral("Servicios de facturación")});
    exec(QStringLiteral("INSERT INTO CAT_CLAVEUNIDAD (C_CLAVEUNIDAD, NOMBRE) VALUES (?, ?)"),
         {QStringLiteral("E48"), QStringLiteral("Unidad de servicio")});
    // A text may be the code or the description, and in both cases the code is what comes back.
    // The comparison is on the whole text within one catalog, so "8013150", one digit short of a
    // stored code, finds nothing.
    const struct {
        CatalogoClaves catalogo;
        const char *texto;
        const char *clave;
        const char *por;
    } casos[] = {
        {CatalogoClaves::ClaveProdServ, "80131500", "80131500", "the code"},
        {CatalogoClaves::ClaveProdServ, "Servicios de facturación", "84111506", "the description"},
        {CatalogoClaves::ClaveProdServ, "SERVICIOS DE FACTURACION", "84111506", "case and accents ignored"},
        {CatalogoClaves::ClaveProdServ, "Servicios de facturación  ", "84111506", "trailing blanks ignored"},
        {CatalogoClaves::ClaveProdServ, "Servicios de", "", "no prefix match"},
        {CatalogoClaves::ClaveProdServ, "8013150", "", "an unknown code"},
        {CatalogoClaves::ClaveProdServ, "", "", "an empty text"},
        {CatalogoClaves::ClaveProdServ, "E48", "", "a unit key is no product key"},
        {CatalogoClaves::ClaveUnidad, "e48", "E48", "unit code, case ignored"},
        {CatalogoClaves::ClaveUnidad, "unidad de servicio", "E48", "unit name"},
        {CatalogoClaves::ClaveUnidad, "x' OR '1'='1", "", "quotes are plain text"},
    };
    for (const auto &c : casos) {
        // A text without a match is a successful call with an empty key. ok() alone therefore does
        // not say that the key exists.
        auto clave = TraeClaveCatalogo(db(), QString::fromUtf8(c.texto), c.catalogo);
        ASSERT_TRUE(clave.ok()) << clave.error().text().toStdString();
        EXPECT_EQ(*clave, QString::fromUtf8(c.clave)) << c.por;
        auto conocido = TraeClaveCatalogoTexto(db(), QString::fromUtf8(c.texto), c.catalogo);
        ASSERT_TRUE(conocido.ok());
        // The second function gives the same answer as a flag; an empty clave in the table stands
        // for false.
        EXPECT_EQ(*conocido, *c.clave != '\0') << c.por;
    }
}

TEST_P(ArticuloDbTest, ratesAndFactorsFollowTheChosenTaxAndType)
{
    for (const char *f : {"Tasa", "Cuota", "Exento"})
        exec(QStringLiteral("INSERT INTO CAT_TIPOFACTOR (C_TIPOFACTOR) VALUES (?)"), {QString::fromUtf8(f)});
    // Yes is written both as "Sí" and as "Si" in the two flag columns, since both spellings have
    // to count. The expected rate lists further down follow the order of these rows.
    const struct {
        const char *rango, *maximo, *impuesto, *factor, *traslado, *retencion;
    } tasas[] = {
        {"Fijo", "0.160000", "IVA", "Tasa", "Sí", "No"},
        {"Fijo", "0.080000", "IVA", "Tasa", "Si", "No"},
        {"Rango", "0.160000", "IVA", "Tasa", "No", "Sí"},
        {"Fijo", "0.000000", "IVA", "Exento", "Sí", "No"},
        {"Rango", "0.350000", "ISR", "Tasa", "No", "Si"},
        {"Fijo", "0.265000", "IEPS", "Tasa", "Sí", "Sí"},
        {"Rango", "43.770000", "IEPS", "Cuota", "Sí", "Sí"},
    };
    for (const auto &t : tasas)
        exec(QStringLiteral(
                 "INSERT INTO CAT_TASAOCUOTA (RANGOOFIJO, C_TASAOCUOTA_VALORMAXIMO, IMPUESTO, FACTOR, "
                 "TRASLADO, RETENCION) VALUES (?, ?, ?, ?, ?, ?)"),
             {QString::fromUtf8(t.rango), QString::fromUtf8(t.maximo), QString::fromUtf8(t.impuesto),
              QString::fromUtf8(t.factor), QString::fromUtf8(t.traslado), QString::fromUtf8(t.retencion)});

    auto todos = masterdata::leeTiposFactorArticulo(db(), masterdata::kTraslado);
    ASSERT_TRUE(todos.ok());
    EXPECT_EQ(*todos,
              (QStringList{QStringLiteral("Tasa"), QStringLiteral("Cuota"), QStringLiteral("Exento")}));
    auto retenidos = masterdata::leeTiposFactorArticulo(db(), masterdata::kRetencion);
    ASSERT_TRUE(retenidos.ok());
    EXPECT_EQ(*retenidos, (QStringList{QStringLiteral("Tasa"), QStringLiteral("Cuota")}))
        << "no Exento withheld";

    // The fourth case in numbers: the withheld rows with factor Tasa are the ranges 0.16 and 0.35
    // and the fixed 0.265, which gives Rango, Rango, 0.265000 and the bound 0.35. Without a range
    // row the bound stays 0.
    const struct {
        CambioTasa cambio;
        const char *impuesto, *factor, *tipo;
        QStringList items;
        const char *maximo;
        const char *por;
    } casos[] = {
        {CambioTasa::Impuesto,
         "IVA",
         "",
         "Traslado",
         {QStringLiteral("0.160000"), QStringLiteral("0.080000"), QStringLiteral("0.000000")},
         "0",
         "an empty factor matches every factor; Si and Sí both count"},
        {CambioTasa::Impuesto,
         "iva",
         "Ta",
         "Retencion",
         {QStringLiteral("Rango")},
         "0.16",
         "withheld IVA is a range"},
        {CambioTasa::Factor, "IVA", "Exento", "Traslado", {QStringLiteral("0.000000")}, "0", "exempt"},
        {CambioTasa::Factor,
         "",
         "Tasa",
         "Retencion",
         {QStringLiteral("Rango"), QStringLiteral("Rango"), QStringLiteral("0.265000")},
         "0.35",
         "an empty tax matches every tax; the bound is the last range's"},
        {CambioTasa::Factor,
         "IEPS",
         "Cuota",
         "",
         {QStringLiteral("Rango")},
         "43.77",
         "no type: no flag condition"},
        {CambioTasa::Impuesto, "IVA'", "", "Traslado", {}, "0", "a quote in a typed tax is plain text"},
        {CambioTasa::Factor, "IV%", "Tasa", "Traslado", {}, "0", "a percent sign is no wildcard"},
    };
    for (const auto &c : casos) {
        auto filas = leeTasasArticulo(db(), c.cambio, QString::fromUtf8(c.impuesto),
                                      QString::fromUtf8(c.factor), QString::fromUtf8(c.tipo));
        ASSERT_TRUE(filas.ok()) << filas.error().text().toStdString();
        // Fixed rows turn into their rate as text and ranges into the word Rango, so the upper
        // limit of a range survives only in maximo.
        const auto lista = armaListaTasas(*filas);
        EXPECT_EQ(lista.items, c.items) << c.por;
        EXPECT_EQ(lista.maximo, dec(c.maximo)) << c.por;
    }
}

// TEST_P bodies run only for the parameters their suite is instantiated with, which is the purpose
// of this line.
TELORINA_DB_TEST_SUITE(ArticuloDbTest);

} // namespace

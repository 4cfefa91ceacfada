// The catalog look-ups: the combos' lists and their default entries, the filters between uses and
// regimes, the voucher types by document, the getters, the printed descriptions and the key
// search, on small catalogs written straight into the tables.
#include "CatalogoFixture.h"

#include "masterdata/CatalogoConsultas.h"

using masterdata::CatalogoClaves;
using masterdata::Relleno;

namespace {

class CatalogoConsultas : public catalogotest::CatalogoTest {
protected:
    void SetUp() override
    {
        CatalogoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows go in out of order, 02 before 01 for instance, so a sorted result can only come
        // from the look-up. Some rows exist for one edge each: a use with an empty regime list
        // beside one with NULL, a tax object without description, a rate of 0.16 entered twice and
        // a second "pago" in lower case. No row is written for the periodicities, which serve as
        // the empty catalog.
        const char *sentencias[] = {
            "INSERT INTO CAT_MONEDA VALUES('USD','Dolar americano',2,500),('MXN','Peso Mexicano',2,500),"
            "('EUR','Euro',2,500)",
            "INSERT INTO CAT_PAIS (C_PAIS, DESCRIPCION) VALUES('MEX','México'),('USA','Estados "
            "Unidos'),('ABW','Aruba')",
            "INSERT INTO CAT_FORMAPAGO VALUES('99','Por definir'),('01','Efectivo'),('03','Transferencia')",
            "INSERT INTO CAT_EXPORTACION VALUES('02','Definitiva'),('01','No aplica')",
            "INSERT INTO CAT_TASAOCUOTA VALUES('Fijo','0',0.16,'IVA','Tasa','Sí','Sí'),"
            "('Fijo','0',0.08,'IEPS','Tasa','Sí','No'),('Fijo','0',0.16,'IVA','Tasa','No','Sí')",
            "INSERT INTO CAT_ADUANA VALUES('02','AGUA PRIETA'),('01','ACAPULCO')",
            "INSERT INTO CAT_IMPUESTO VALUES('002','IVA'),('001','ISR')",
            "INSERT INTO CAT_TIPODECOMPROBANTE "
            "VALUES('T','Traslado',0,0),('I','Ingreso',1,1),('P','Pago',0,0),"
            "('E','Egreso',1,1),('N','Nómina',1,1),('X','pago',0,0)",
            "INSERT INTO CAT_MESES "
            "VALUES('01','Enero'),('02','Febrero'),('12','Diciembre'),('13','Enero-Febrero'),"
            "('18','Noviembre-Diciembre')",
            "INSERT INTO CAT_REGIMENFISCAL VALUES('612','Personas Físicas'),('601','General de Ley Personas "
            "Morales'),"
            "('603','Personas Morales con Fines no Lucrativos'),('616','Sin obligaciones fiscales')",
            "INSERT INTO CAT_USOCFDI VALUES('G03','Gastos en general','601, 603, 612'),"
            "('S01','Sin efectos fiscales',''),('CN01','Nómina',''),('P01','Por definir',NULL),"
            "('D01','Honorarios médicos','612'),('G01','Adquisición de mercancías','601,603')",
            "INSERT INTO CAT_METODOPAGO VALUES('PUE','Pago en una sola exhibición'),"
            "('PPD','Pago en parcialidades o diferido')",
            "INSERT INTO CAT_CLAVEPRODSERV VALUES('01010101','No existe en el catálogo'),"
            "('80131500','Alquiler y arrendamiento de propiedades'),('80131502','Arrendamiento de locales "
            "comerciales')",
            "INSERT INTO CAT_CLAVEUNIDAD VALUES('H87','Pieza'),('E48','Unidad de "
            "servicio'),('ACT','Actividad'),"
            "('XBG','Bolsa')",
            "INSERT INTO CAT_CODIGOPOSTAL VALUES('01000','CMX','010','01')",
            "INSERT INTO CAT_PATENTEADUANAL VALUES('1234')",
            "INSERT INTO CAT_OBJETOIMP VALUES('01',NULL),('02','Sí objeto de impuesto.')",
        };
        for (const char *s : sentencias)
            ASSERT_TRUE(db().exec(QString::fromUtf8(s)).ok()) << s;
    }
    // Turns each step into its kind and its text, such as "texto I - Ingreso", so one comparison
    // of lists checks what is done to the combo and in which order.
    static QStringList textos(const QList<masterdata::PasoCombo> &pasos)
    {
        QStringList out;
        for (const auto &p : pasos)
            out << (p.tipo == masterdata::PasoCombo::Tipo::FijaTexto ? QStringLiteral("texto ")
                                                                     : QStringLiteral("entrada ")) +
                       p.texto;
        return out;
    }
};
TELORINA_DB_TEST_SUITE(CatalogoConsultas);

QStringList L(std::initializer_list<const char *> s)
{
    QStringList out;
    for (const char *x : s)
        out << QString::fromUtf8(x);
    return out;
}

TEST_P(CatalogoConsultas, fillersListTheirCatalogAndSelectByCode)
{
    struct Caso {
        Relleno relleno;
        QStringList entradas;
        int seleccion;
        const char *por;
    };
    // The selection is an index into the list as sorted, so the same peso is 2 where currencies go
    // by description (Dolar, Euro, Peso) and 1 where they go by code (EUR, MXN, USD). A value of
    // -1 means the filler leaves the combo without a choice.
    const Caso casos[] = {
        {Relleno::Moneda, L({"USD - Dolar americano", "EUR - Euro", "MXN - Peso Mexicano"}), 2,
         "peso by code, not position"},
        {Relleno::MonedaDR, L({"EUR - Euro", "MXN - Peso Mexicano", "USD - Dolar americano"}), 1, "by code"},
        {Relleno::PaisResidencia, L({"ABW - Aruba", "USA - Estados Unidos", "MEX - México"}), 2,
         "México by code"},
        {Relleno::PaisResidenciaP, L({"Aruba", "Estados Unidos", "México"}), 2, "descriptions alone"},
        {Relleno::FormaPago, L({"01 - Efectivo", "03 - Transferencia", "99 - Por definir"}), -1, "by code"},
        {Relleno::FormaPagoP, L({"01 - Efectivo", "03 - Transferencia"}), -1, "without Por definir"},
        {Relleno::Exportacion, L({"01 - No aplica", "02 - Definitiva"}), 0, "the first selected"},
        {Relleno::ObjetoImp, L({"01 - ", "02 - Sí objeto de impuesto."}), 0, "NULL description as empty"},
        {Relleno::TasaOCuota, L({"0.080000", "0.160000", "0.160000"}), -1, "six decimals, repeats kept"},
        {Relleno::Aduana, L({"ACAPULCO", "AGUA PRIETA"}), -1, "descriptions by description"},
        {Relleno::Impuesto, L({"ISR", "IVA"}), -1, "descriptions by code"},
        {Relleno::PatenteAduanal, L({"1234"}), -1, "codes alone"},
        {Relleno::Periodicidad, {}, -1, "an empty catalog: nothing, no selection"},
    };
    for (const auto &c : casos) {
        // Called without its namespace: the compiler finds it through the type of the Relleno
        // argument. The key search functions further down are found the same way, through
        // CatalogoClaves.
        auto l = leeListaCatalogo(db(), c.relleno);
        // Has to stop the test on failure, because the next lines read the list through the
        // result.
        ASSERT_TRUE(l.ok()) << c.por << l.error().text().toStdString();
        EXPECT_EQ(l->entradas, c.entradas) << c.por;
        EXPECT_EQ(l->seleccion, c.seleccion) << c.por;
    }
}

TEST_P(CatalogoConsultas, voucherTypesFollowTheDocument)
{
    // This look-up gives the text before the entry for both documents. The assigning one further
    // down does so for Ingreso only, and the combos' handlers can see that difference.
    EXPECT_EQ(textos(*masterdata::leeTipoDeComprobante(db(), QStringLiteral("Arrendamientos"))),
              L({"texto I - Ingreso", "entrada I - Ingreso"}));
    EXPECT_EQ(textos(*masterdata::leeTipoDeComprobante(db(), QStringLiteral("Recibo de Pago"))),
              L({"texto P - Pago", "entrada P - Pago"}));
    // A document with no voucher type of its own gives no steps and is not an error.
    EXPECT_TRUE(masterdata::leeTipoDeComprobante(db(), QStringLiteral("Factura Global"))->isEmpty());

    // The type is found by its description in any case, so the row X, written "pago", is listed
    // beside P.
    EXPECT_EQ(masterdata::leeTiposDeComprobanteP(db(), QStringLiteral("Recibo de Pago"))->entradas,
              L({"P - Pago", "X - pago"}));
    EXPECT_EQ(masterdata::leeTiposDeComprobanteP(db(), QStringLiteral("Nota de Crédito"))->entradas,
              L({"E - Egreso"}));
    EXPECT_TRUE(
        masterdata::leeTiposDeComprobanteP(db(), QStringLiteral("Factura Global"))->entradas.isEmpty());

    // Ingreso sets the text first; Pago and Traslado add the entry first. Making the three alike
    // would change what a handler of the text change finds in the combo.
    EXPECT_EQ(textos(*masterdata::leeAsignaTipoDeComprobanteP(db(), QStringLiteral("Factura"))),
              L({"texto I - Ingreso", "entrada I - Ingreso"}));
    EXPECT_EQ(textos(*masterdata::leeAsignaTipoDeComprobanteP(db(), QStringLiteral("Recibo de Pago"))),
              L({"entrada P - Pago", "texto P - Pago"}));
    EXPECT_EQ(textos(*masterdata::leeAsignaTipoDeComprobanteP(db(), QStringLiteral("Traslado"))),
              L({"entrada T - Traslado", "texto T - Traslado"}));
}

TEST_P(CatalogoConsultas, monthsFollowThePeriodicity)
{
    // Periodicity 05 takes the entries that cover two months, here 13 and 18, and 04 takes the
    // single months. An empty periodicity does not filter at all.
    EXPECT_EQ(masterdata::leeMesesPorPeriodicidad(db(), QStringLiteral("05"))->claves, L({"13", "18"}));
    EXPECT_EQ(masterdata::leeMesesPorPeriodicidad(db(), QString())->claves,
              L({"01", "02", "12", "13", "18"}));
    EXPECT_EQ(masterdata::leeMesesPorPeriodicidad(db(), QStringLiteral("04"))->claves, L({"01", "02", "12"}));
}

TEST_P(CatalogoConsultas, usesAndRegimesNarrowEachOther)
{
    // G03 keeps its list with blanks after the commas and G01 without them, and both must be found
    // for 601. S01 has an empty list, so it is not offered for a given regime, though it does
    // appear when no regime is given.
    EXPECT_EQ(masterdata::leeUsosPorRegimen(db(), QStringLiteral("601"))->claves, L({"G01", "G03"}));
    EXPECT_EQ(masterdata::leeUsosPorRegimen(db(), QString())->claves, L({"CN01", "D01", "G01", "G03", "S01"}))
        << "every use whose list is not NULL";
    // Unlike the look-up above, this one also keeps P01, whose list is NULL, when no regime is
    // given.
    EXPECT_EQ(masterdata::leeUsosCFDIP(db(), QString())->claves,
              L({"CN01", "D01", "G01", "G03", "P01", "S01"}));

    struct Caso {
        const char *uso;
        QStringList regimenes;
    };
    // The order is compared too. G03 lists 601, 603, 612, yet 612 comes first because that row was
    // inserted first. S01 and CN01 both have an empty list, so only the key itself can explain why
    // one gets every regime and the other none.
    const Caso casos[] = {
        {"G03", L({"612", "601", "603"})},        // the regimes of the list, as the table returns them
        {"S01", L({"612", "601", "603", "616"})}, // an empty list: every regime
        {"CN01", {}},                             // but none for CN01
        {"ZZ", {}},                               // no use
    };
    for (const auto &c : casos)
        EXPECT_EQ(masterdata::leeRegimenesPorUso(db(), QString::fromLatin1(c.uso))->claves, c.regimenes)
            << c.uso;

    // A list that is not regime numbers is refused, not spliced into a statement.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE CAT_USOCFDI SET C_REGIMENFISCALRECEPTOR='601);DELETE FROM "
                                         "CAT_REGIMENFISCAL;--' WHERE C_USOCFDI='D01'"))
                    .ok());
    // The refusal has to be an error, not an empty list, which would look like a use without
    // regimes. The count that follows shows that the four regimes are still there.
    EXPECT_FALSE(masterdata::leeRegimenesPorUso(db(), QStringLiteral("D01")).ok());
    EXPECT_EQ(cuenta(QStringLiteral("CAT_REGIMENFISCAL")), 4);

    // Here the caller hands over the list of regimes itself, and the result is sorted by key. An
    // empty list stands for all of them, not for none.
    EXPECT_EQ(masterdata::leeRegimenesFiscalesP(db(), QStringLiteral("601,612"))->claves, L({"601", "612"}));
    EXPECT_EQ(masterdata::leeRegimenesFiscalesP(db(), QString())->claves, L({"601", "603", "612", "616"}));
}

TEST_P(CatalogoConsultas, gettersAndTheCustomersRegime)
{
    EXPECT_EQ(*masterdata::TraeRegimenFiscalTexto(db(), QStringLiteral("601")),
              QStringLiteral("601 - General de Ley Personas Morales"));
    // The key is found in any case, and the text shows it as the table has it, S01, not as it was
    // asked for.
    EXPECT_EQ(*masterdata::TraeUsoCFDITexto(db(), QStringLiteral("s01")),
              QStringLiteral("S01 - Sin efectos fiscales"));
    EXPECT_EQ(*masterdata::TraeMetodoPagoTexto(db(), QStringLiteral("PUE")),
              QStringLiteral("PUE - Pago en una sola exhibición"));
    // The apostrophe must reach the statement as part of the value. No method has that key, so the
    // answer is an empty text.
    EXPECT_EQ(*masterdata::TraeMetodoPagoTexto(db(), QStringLiteral("X'Y")), QString());

    // A and B share one RFC on purpose: the regime is saved by RFC, so both rows must receive it,
    // while C must stay as it was.
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO CLIENTES(CONTRIBUYENTE,RFC) VALUES('A','XAXX010101000'),"
                                 "('B','XAXX010101000'),('C','EKU9003173C9')"))
            .ok());
    ASSERT_TRUE(
        masterdata::GuardaRegimenCliente(db(), QStringLiteral("XAXX010101000"), QStringLiteral("616")).ok());
    // An RFC that no customer has is not an error and adds no customer, which the three rows read
    // back below confirm.
    ASSERT_TRUE(
        masterdata::GuardaRegimenCliente(db(), QStringLiteral("NOEXISTE"), QStringLiteral("601")).ok());
    auto filas = db().query(
        QStringLiteral("SELECT CONTRIBUYENTE, REGIMENFISCALRECEPTOR FROM CLIENTES ORDER BY CONTRIBUYENTE"));
    ASSERT_TRUE(filas.ok());
    QStringList r;
    for (const auto &f : *filas)
        r << f.text(QStringLiteral("CONTRIBUYENTE")) + QLatin1Char('=') +
                 f.text(QStringLiteral("REGIMENFISCALRECEPTOR"));
    EXPECT_EQ(r, L({"A=616", "B=616", "C="}));
}

TEST_P(CatalogoConsultas, printedDescriptionsComeFromTheColumnMap)
{
    struct Caso {
        const char *tabla;
        const char *alias;
        const char *clave;
        const char *texto;
    };
    // The alias chooses the column that is searched, while the text printed is still key and
    // description: "Euro" looked up by Descripcion gives "EUR - Euro". The key is trimmed and its
    // case ignored, but the table's name must match exactly, so "cat_moneda" finds nothing. A
    // catalog with codes alone prints "1234 - ", with the separator and nothing after it.
    const Caso casos[] = {
        {"CAT_MONEDA", "Clave", " MXN ", "MXN - Peso Mexicano"},
        {"CAT_MONEDA", "Descripcion", "Euro", "EUR - Euro"},
        {"cat_moneda", "Clave", "MXN", ""},
        {"CAT_TIPOFACTOR", "Clave", "Tasa", ""},
        {"CAT_MONEDA", "Clave", "ZZZ", ""},
        {"CAT_MONEDA", "Clave", "M'XN", ""},
        {"CAT_OBJETOIMP", "Clave", "01", "01 - "},
        {"CAT_CODIGOPOSTAL", "Estado", "", "01000 - CMX"},
        {"CAT_NUMPEDIMENTOADUANA", "Clave", "01", ""},
        {"CAT_PATENTEADUANAL", "Clave", "1234", "1234 - "},
        {"CAT_CLAVEUNIDAD", "Clave", "h87", "H87 - Pieza"},
    };
    for (const auto &c : casos) {
        auto t = masterdata::TraeDescripcionCatalogoPDF(
            db(), QString::fromLatin1(c.tabla), QString::fromLatin1(c.alias), QString::fromLatin1(c.clave));
        // A key or table that gives nothing must still succeed with an empty text; only then can
        // the value be read on the next line.
        ASSERT_TRUE(t.ok()) << c.tabla << " " << c.clave << t.error().text().toStdString();
        EXPECT_EQ(*t, QString::fromUtf8(c.texto)) << c.tabla << " " << c.alias << " " << c.clave;
    }
}

TEST_P(CatalogoConsultas, keySearchNarrowsByKeyOrDescription)
{
    const auto claves = [&](CatalogoClaves c, bool porDescripcion, const char *texto) {
        auto filas = buscaClaves(db(), c, porDescripcion, QString::fromUtf8(texto));
        // A fatal assertion cannot be used in a lambda that returns a value, so a failed search is
        // recorded here and goes on as an empty list.
        EXPECT_TRUE(filas.ok());
        QStringList out;
        for (const auto &f : filas.valueOr({}))
            out << f.clave;
        // The other searches promise no order, so their keys are sorted before comparing and the
        // expected lists must be written sorted. Unit names are left as returned, since their
        // order is part of what is checked.
        if (!(c == CatalogoClaves::ClaveUnidad && porDescripcion))
            out.sort(); // only the unit-name search asks for an order
        return out;
    };
    EXPECT_EQ(leeCatalogoClaves(db(), CatalogoClaves::ClaveProdServ)->size(), 3);
    EXPECT_EQ(claves(CatalogoClaves::ClaveProdServ, false, "8013"), L({"80131500", "80131502"}));
    EXPECT_EQ(claves(CatalogoClaves::ClaveProdServ, true, "ARRENDAMIENTO"), L({"80131500", "80131502"}))
        << "anywhere in the description, any case";
    // The text is used as a LIKE pattern, so a lone % matches every description; an apostrophe, as
    // in the next case, is plain text that matches none.
    EXPECT_EQ(claves(CatalogoClaves::ClaveProdServ, true, "%"), L({"01010101", "80131500", "80131502"}));
    EXPECT_EQ(claves(CatalogoClaves::ClaveProdServ, true, "l'x"), QStringList());
    EXPECT_EQ(claves(CatalogoClaves::ClaveUnidad, true, ""), L({"ACT", "XBG", "H87", "E48"}))
        << "in order of names";
    EXPECT_EQ(claves(CatalogoClaves::ClaveUnidad, true, "Uni"), L({"E48"})) << "names that begin with it";
    // "dad" is inside both Actividad and Unidad, so the empty result shows that unit names match
    // from their beginning only, unlike product descriptions.
    EXPECT_EQ(claves(CatalogoClaves::ClaveUnidad, true, "dad"), QStringList());
    EXPECT_EQ(claves(CatalogoClaves::ClaveUnidad, false, "x"), L({"XBG"}));
    EXPECT_EQ(masterdata::catalogoClaves(QStringLiteral("claveprodserv")), CatalogoClaves::ClaveProdServ);
    // Aduana is a catalog with a filler, but not one the key search covers, so its name gives no
    // value instead of a default one.
    EXPECT_FALSE(masterdata::catalogoClaves(QStringLiteral("Aduana")).has_value());
}

} // namespace

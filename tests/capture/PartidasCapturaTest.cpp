/*
 * Drives the staging of a document's lines against a database: lines built with nueva() are
 * accepted, read back, changed and deleted through PartidasCaptura, and the outcome is compared as
 * exact rows and decimal amounts. Accepting a line writes its taxes and customs rows to temporary
 * tables under the operator, a folio and the capture, and totales() then works out the document's
 * sums. Checks look at the object's counters and at the tables behind it, because both must move
 * together on success and stay put on failure. The last two tests cover the editor's look-ups and
 * the article search, which need no capture.
 */
#include "CapturaFixture.h"

#include "masterdata/ArticuloDb.h"
#include "shell/NumeroALetras.h"

using capturatest::d;
using capture::Aceptacion;
using capture::PartidasCaptura;

namespace {

class PartidasCapturaTest : public capturatest::CapturaTest {
protected:
    // The capture's staged taxes as "CONTROL|PARTIDA|tipo|impuesto|clave|tasa|importe".
    QStringList impuestosDe(PartidasCaptura &c)
    {
        // ASSERT cannot be used in a function that returns a value, so a failed read is recorded
        // with EXPECT and answered with an empty list. A later isEmpty() check may then still
        // pass, but the test has already failed.
        auto filas = c.impuestos();
        EXPECT_TRUE(filas.ok()) << (filas ? "" : filas.error().text().toStdString());
        QStringList out;
        if (!filas)
            return out;
        // The five texts go through one arg() call, which fills %3 to %7 in a single pass; chained
        // calls could take a %n inside a value for a placeholder. Rates are listed without
        // trailing zeros: 0.10 typed comes back as 0.1.
        for (const auto &i : *filas)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(i.control)
                       .arg(i.partida)
                       .arg(i.tipo, i.impuesto, i.clave, i.tasa.toString(), i.importe.toString());
        return out;
    }
    capture::TotalesDocumento totales(PartidasCaptura &c, capture::ParametrosTotales p = pesos())
    {
        auto t = c.totales(p);
        EXPECT_TRUE(t.ok()) << (t ? "" : t.error().text().toStdString());
        return t ? *t : capture::TotalesDocumento{};
    }
    void acepta(PartidasCaptura &c, const capture::EdicionPartida &e, Aceptacion esperada)
    {
        auto r = c.acepta(e, pesos());
        // A fatal assertion leaves this helper but not the test that called it. It still has to be
        // fatal, because the next line dereferences the result.
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        EXPECT_EQ(*r, esperada);
    }
};

TEST_P(PartidasCapturaTest, aNewLineStagesItsTaxesUnderTheCapture)
{
    PartidasCaptura c(db(), QStringLiteral("CAJA1"));
    // Quantity 2, price 100: IVA 16 % transferred and ISR 10 % withheld on the base 200.
    acepta(c,
           nueva("2", "100",
                 {impuesto("Traslado", "IVA", "0.16", "0", "0"),
                  impuesto("Retencion", "isr", "0.10", "0", "0")}),
           Aceptacion::Agregada);
    // The three counters mean different things and agree here by chance of being first: Partida()
    // counts lines, partidaID() follows the control numbers given out, and the folio groups the
    // capture's staged rows, with 0 meaning none is held.
    EXPECT_EQ(c.Partida(), 1);
    EXPECT_EQ(c.partidaID(), 1);
    EXPECT_EQ(c.FolioTempImpuestos(), 1);
    EXPECT_EQ(c.FolioTempAduanas(), 0) << "a line without customs rows leaves that folio free";
    // The tax name stays as typed ("isr") while the code beside it is looked up without regard to
    // case, giving 001. Amounts are 200 x 0.16 = 32 and 200 x 0.10 = 20, so the total below is 200
    // + 32 - 20 = 212.
    EXPECT_EQ(impuestosDe(c),
              capturatest::lista({"1|1|Traslado|IVA|002|0.16|32", "1|2|Retencion|isr|001|0.1|20"}));
    const auto t = totales(c);
    EXPECT_EQ(t.subtotal, d("200"));
    EXPECT_EQ(t.trasladados, d("32"));
    EXPECT_EQ(t.retenidos, d("20"));
    EXPECT_EQ(t.total, d("212"));
    EXPECT_EQ(t.letra, shell::NumeroALetras(d("212"), QStringLiteral("PESOS")));

    // A line that is no object of tax stages nothing, whatever its tax rows hold.
    acepta(c, nueva("1", "50", {impuesto("Traslado", "IVA", "0.16", "0", "0")}, "01"), Aceptacion::Agregada);
    EXPECT_EQ(impuestosDe(c).size(), 2);
    EXPECT_EQ(c.partidas().at(1).control, 2);
    EXPECT_EQ(totales(c).total, d("262"));
}

TEST_P(PartidasCapturaTest, theWorkedTotalsOfTwoLines)
{
    PartidasCaptura c(db(), QStringLiteral("CAJA1"));
    auto primera = nueva("1", "1000", {impuesto("Traslado", "IVA", "0.16", "0", "0")});
    primera.linea.porcentajeDscto = d("10");
    // The discount is set after nueva() has built the line, so the line and its tax rows are
    // worked out again before staging: 1000 less 10 % leaves a base of 900 and an IVA of 144.
    CalcularValores(primera.linea, primera.impuestos);
    acepta(c, primera, Aceptacion::Agregada);
    acepta(c, nueva("1", "500", {impuesto("Traslado", "IVA", "0.16", "0", "0")}), Aceptacion::Agregada);
    const auto t = totales(c);
    // The subtotal is taken before the discount: 1000 + 500 = 1500. The tax is 144 + 80 = 224, the
    // second line adding 500 x 0.16, and the total is 1500 - 100 + 224 = 1624.
    EXPECT_EQ(t.subtotal, d("1500"));
    EXPECT_EQ(t.descuento, d("100"));
    EXPECT_EQ(t.trasladados, d("224"));
    EXPECT_EQ(t.retenidos, d("0"));
    EXPECT_EQ(t.total, d("1624"));
    // Worked out from the rate in the parameters and the discounted subtotal, 0.01 x 16 x 1400,
    // apart from the staged rows. It equals trasladados here because both lines carry that same
    // rate.
    EXPECT_EQ(t.impuesto, d("224")) << "0.01 x the branch rate x 1,400.00";
    EXPECT_EQ(t.letra, shell::NumeroALetras(d("1624"), QStringLiteral("PESOS")));
    EXPECT_EQ(c.partidas().at(0).datos.descripcion, u"RENTA DE LOCAL") << "no discount note in the record";
}

TEST_P(PartidasCapturaTest, eachTaxGroupIsRoundedOnce)
{
    struct Caso {
        const char *tasa1, *tasa2;
        const char *trasladados;
        const char *por;
    };
    const Caso casos[] = {
        {"0.16", "0.16", "0.01", "0.004 + 0.004 at one rate: one group of 0.008"},
        {"0.16", "0.08", "0", "at two rates: two groups of 0.00"},
    };
    for (const auto &k : casos) {
        PartidasCaptura c(db(), QStringLiteral("CAJA1"));
        auto e = nueva("1", "0.025", {});
        // Base and amount are given outright, so each row holds 0.004, too small to survive
        // rounding alone. What decides the result is whether the rows are added before rounding
        // (0.008 becomes 0.01) or rounded apart (0.00 twice).
        e.impuestos = {impuesto("Traslado", "IVA", k.tasa1, "0.025", "0.004"),
                       impuesto("Traslado", "IVA", k.tasa2, "0.025", "0.004")};
        acepta(c, e, Aceptacion::Agregada);
        const auto t = totales(c);
        EXPECT_EQ(t.trasladados, d(k.trasladados)) << k.por;
        EXPECT_EQ(t.subtotal, d("0.03")) << "0.025 rounds half away from zero";
        EXPECT_EQ(t.total, (d("0.03") + d(k.trasladados))) << k.por;
        // The staged rows live in the tables and not in the object, so they are deleted before the
        // next case opens a capture under the same login.
        ASSERT_TRUE(c.descarta().ok());
    }
}

TEST_P(PartidasCapturaTest, changingALineUpdatesAddsAndDeletesItsStagedTaxes)
{
    PartidasCaptura c(db(), QStringLiteral("CAJA1"));
    acepta(
        c,
        nueva("2", "100",
              {impuesto("Traslado", "IVA", "0.16", "0", "0"), impuesto("Retencion", "ISR", "0.10", "0", "0"),
               impuesto("Traslado", "IEPS", "0.08", "0", "0")}),
        Aceptacion::Agregada);

    // Lines are addressed by their position from zero, not by control number: position 0 is the
    // line whose control number is 1.
    auto leida = c.leePartida(0);
    ASSERT_TRUE(leida.ok());
    EXPECT_EQ(leida->modo, capture::ModoEditor::Modificar);
    EXPECT_EQ(leida->impuestos.size(), 3);
    EXPECT_EQ(leida->linea.base, d("200"));

    capture::EditorPartida editor;
    editor.abreCambio(leida->control, leida->impuestos, leida->aduanas);
    editor.impuestos().elimina(2); // IEPS goes
    // Opens the second row for change, so the next agrega() replaces it in place and keeps its
    // number 2, while the agrega() after that adds a new row. Without this call both would be
    // additions.
    ASSERT_TRUE(editor.impuestos().modifica(1));
    editor.impuestos().agrega(impuesto("Retencion", "ISR", "0.05", "0", "0"));
    editor.impuestos().agrega(impuesto("Retencion", "002", "0.106667", "0", "0")); // IVA typed by code
    capture::CapturaPartida linea = leida->linea;
    linea.cantidad = d("3");
    // The new quantity changes the base of every tax row, so the amounts are worked out again on
    // the editor's own rows before edicion() packs them for acceptance.
    CalcularValores(linea, editor.impuestos().filas());
    acepta(c, editor.edicion(linea), Aceptacion::Modificada);

    EXPECT_EQ(c.Partida(), 1);
    EXPECT_EQ(c.partidaID(), 1) << "a change takes no control number";
    // With 3 x 100 = 300 as base the rows are 48, 15 and 32.0001. The added row is number 4, not
    // 3: the number of the deleted IEPS row is not reused. Rounded by group, the withheld taxes
    // are 15 + 32.00 = 47, and 300 + 48 - 47 = 301.
    EXPECT_EQ(impuestosDe(c),
              capturatest::lista({"1|1|Traslado|IVA|002|0.16|48", "1|2|Retencion|ISR|001|0.05|15",
                                  "1|4|Retencion|002|002|0.106667|32.0001"}));
    const auto t = totales(c);
    EXPECT_EQ(t.subtotal, d("300"));
    EXPECT_EQ(t.retenidos, d("47")) << "the tax typed by code is counted: 15 + 32.00";
    EXPECT_EQ(t.total, d("301"));
}

TEST_P(PartidasCapturaTest, aLineNoLongerObjectOfTaxLosesItsTaxes)
{
    PartidasCaptura c(db(), QStringLiteral("CAJA1"));
    acepta(c, nueva("1", "100", {impuesto("Traslado", "IVA", "0.16", "0", "0")}), Aceptacion::Agregada);
    acepta(c, nueva("1", "10", {impuesto("Traslado", "IVA", "0.16", "0", "0")}), Aceptacion::Agregada);
    auto leida = c.leePartida(0);
    ASSERT_TRUE(leida.ok());
    leida->linea.objetoImp = QStringLiteral("01");
    // The edit still carries its tax row; the code 01 alone makes the acceptance delete what was
    // staged. The second line keeps its 1.6, so the total is 100 + 10 + 1.6 = 111.6.
    acepta(c, *leida, Aceptacion::Modificada);
    EXPECT_EQ(impuestosDe(c), capturatest::lista({"2|1|Traslado|IVA|002|0.16|1.6"}));
    EXPECT_EQ(totales(c).total, d("111.6"));

    // The other line too: nothing staged is left, so the folio is released.
    auto segunda = c.leePartida(1);
    ASSERT_TRUE(segunda.ok());
    segunda->linea.objetoImp = QStringLiteral("01");
    acepta(c, *segunda, Aceptacion::Modificada);
    EXPECT_TRUE(impuestosDe(c).isEmpty());
    EXPECT_EQ(c.FolioTempImpuestos(), 0);
}

TEST_P(PartidasCapturaTest, deletingLinesKeepsControlNumbersAndReleasesFolios)
{
    PartidasCaptura c(db(), QStringLiteral("CAJA1"));
    for (const char *precio : {"100", "200", "300"}) {
        auto e = nueva("1", precio, {impuesto("Traslado", "IVA", "0.16", "0", "0")});
        capture::AduanaPartida a;
        a.articulo = QStringLiteral("RENTA");
        a.fecha = QDate(2026, 1, 15);
        a.aduana = QStringLiteral("AEROPUERTO ");
        a.patente = QStringLiteral("3429");
        a.numero = QStringLiteral("6001234");
        e.aduanas = {a};
        acepta(c, e, Aceptacion::Agregada);
    }
    // The customs number is put together from the year of the date (26), the customs house (47),
    // the patent and the number, with two blanks between the parts. The name was typed with a
    // trailing blank and must be stored without it.
    EXPECT_EQ(
        cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_DATOSADUANALES WHERE NOPEDIMENTOCONCATENADO = ? "
                              "AND ADUANA = 'AEROPUERTO'"),
               {QStringLiteral("26  47  3429  6001234")}),
        3);

    // Position 1 holds control number 2. The remaining lines keep 1 and 3, so from here on
    // position and control number no longer run in step, and staged rows must be matched by the
    // latter.
    ASSERT_TRUE(c.elimina(1).ok());
    EXPECT_EQ(c.Partida(), 2);
    EXPECT_EQ(c.partidas().at(0).control, 1);
    EXPECT_EQ(c.partidas().at(1).control, 3);
    EXPECT_EQ(impuestosDe(c),
              capturatest::lista({"1|1|Traslado|IVA|002|0.16|16", "3|1|Traslado|IVA|002|0.16|48"}));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_DATOSADUANALES WHERE CONTROL = 2")), 0);
    acepta(c, nueva("1", "1", {impuesto("Traslado", "IVA", "0.16", "0", "0")}), Aceptacion::Agregada);
    EXPECT_EQ(c.partidas().at(2).control, 4) << "a control number is never given twice";

    // Later lines move up after each deletion, so position 0 is deleted three times. Counting
    // upwards would run past the end of the list.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c.elimina(0).ok());
    EXPECT_EQ(c.Partida(), 0);
    EXPECT_EQ(c.FolioTempImpuestos(), 0);
    EXPECT_EQ(c.FolioTempAduanas(), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_IMPUESTOS")), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_DATOSADUANALES")), 0);
    const auto t = totales(c);
    EXPECT_EQ(t.total, d("0"));
    EXPECT_EQ(t.subtotal, d("0"));
    EXPECT_FALSE(c.elimina(0).ok()) << "no line left";
}

TEST_P(PartidasCapturaTest, aChangeOfADeletedLineNeverAddsIt)
{
    // The editor was opened to change line 1; meanwhile the line was deleted on the capture form.
    PartidasCaptura c(db(), QStringLiteral("CAJA1"));
    acepta(c, nueva("1", "100", {impuesto("Traslado", "IVA", "0.16", "0", "0")}), Aceptacion::Agregada);
    auto leida = c.leePartida(0);
    ASSERT_TRUE(leida.ok());
    ASSERT_TRUE(c.elimina(0).ok());
    // Called directly because the acepta() helper asserts success. The edit still says Modificar
    // with control number 1, and a missing line has to give an error rather than turn the change
    // into an addition.
    auto r = c.acepta(*leida, pesos());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(c.Partida(), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_IMPUESTOS")), 0);
}

TEST_P(PartidasCapturaTest, aFailedAcceptanceStagesNothingAndChangesNothing)
{
    const auto conAduana = [](const char *precio) {
        auto e = nueva("1", precio, {impuesto("Traslado", "IVA", "0.16", "0", "0")});
        capture::AduanaPartida a;
        a.fecha = QDate(2026, 1, 1);
        a.aduana = QStringLiteral("AEROPUERTO");
        a.patente = QStringLiteral("3429");
        a.numero = QStringLiteral("1");
        e.aduanas = {a};
        return e;
    };
    PartidasCaptura c(db(), QStringLiteral("CAJA1"));
    acepta(c, conAduana("100"), Aceptacion::Agregada);
    // The customs rows cannot be written: the taxes written before them must not stay.
    exec("DROP TABLE TEMP_DATOSADUANALES");
    EXPECT_FALSE(c.acepta(conAduana("50"), pesos()).ok());
    // Memory has to match the undone tables: the refused line is not counted and control number 2
    // is not used up.
    EXPECT_EQ(c.Partida(), 1);
    EXPECT_EQ(c.partidaID(), 1);
    EXPECT_EQ(impuestosDe(c), capturatest::lista({"1|1|Traslado|IVA|002|0.16|16"}));

    EXPECT_FALSE(c.elimina(0).ok()) << "its customs rows cannot be deleted";
    EXPECT_EQ(c.Partida(), 1) << "the line stays with its taxes";
    EXPECT_EQ(impuestosDe(c).size(), 1);
}

TEST_P(PartidasCapturaTest, theAmountLimitOfTheDocument)
{
    PartidasCaptura c(db(), QStringLiteral("CAJA1"));
    // The lines carry no tax, so the document's amount is just their sum: 9999999999999 + 0.99 =
    // 9999999999999.99 is admitted, and one cent more is not. Going over is a regular answer,
    // ExcedeLimite, and not an error.
    acepta(c, nueva("1", "9999999999999", {}, "01"), Aceptacion::Agregada);
    acepta(c, nueva("1", "0.99", {}, "01"), Aceptacion::Agregada) /* exactly the limit */;
    acepta(c, nueva("1", "0.01", {}, "01"), Aceptacion::ExcedeLimite);
    EXPECT_EQ(c.Partida(), 2) << "a refused line changes nothing";
    EXPECT_EQ(c.partidaID(), 2);
}

TEST_P(PartidasCapturaTest, localTaxesStagedForTheDocumentEnterTheTotal)
{
    PartidasCaptura c(db(), QStringLiteral("CAJA1"));
    acepta(c, nueva("1", "1000", {impuesto("Traslado", "IVA", "0.16", "0", "0")}), Aceptacion::Agregada);
    const char *insert =
        "INSERT INTO TEMP_IMPLOCALES (SERIE, FOLIO, TOTALTRASLADADOS, IMPORTETRASLADADOS, "
        "TOTALRETENCIONES, IMPORTERETENCIONES, QUIEN, CAPTURA) VALUES ('', 0, ?, ?, ?, ?, ?, ?)";
    exec(insert, {u8("20"), u8("20"), u8("0"), u8("0"), u8("CAJA1"), c.captura()});
    exec(insert, {u8("0"), u8("0"), u8("5.5"), u8("5.5"), u8("CAJA1"), c.captura()});
    exec(insert,
         {u8("99"), u8("99"), u8("0"), u8("0"), u8("OTRA"), c.captura()}); // another operator's capture
    exec(insert,
         {u8("77"), u8("77"), u8("0"), u8("0"), u8("CAJA1"), u8("otra")}); // one login, another capture
    // Rows count when both QUIEN and CAPTURA match, which leaves out the 99 and the 77. The rest
    // gives 1000 + 160 + 20 - 5.5 = 1174.5.
    const auto t = totales(c);
    EXPECT_EQ(t.localesTrasladados, d("20"));
    EXPECT_EQ(t.localesRetenidos, d("5.5"));
    EXPECT_EQ(t.total, d("1174.5"));
}

TEST_P(PartidasCapturaTest, twoCapturesSideBySide)
{
    // Two operators, and one operator on a second workstation: three captures at once.
    auto otraEstacion = scratch().reopen();
    ASSERT_TRUE(otraEstacion);
    PartidasCaptura a(db(), QStringLiteral("CAJA1"));
    PartidasCaptura b(db(), QStringLiteral("CAJA2"));
    // Typed in lower case on purpose: caja1 must count as the same operator as CAJA1, or it would
    // start again at folio 1 instead of taking 2.
    PartidasCaptura a2(*otraEstacion, QStringLiteral("caja1"));
    acepta(a, nueva("1", "100", {impuesto("Traslado", "IVA", "0.16", "0", "0")}), Aceptacion::Agregada);
    acepta(b, nueva("1", "200", {impuesto("Traslado", "IVA", "0.16", "0", "0")}), Aceptacion::Agregada);
    acepta(a2, nueva("1", "300", {impuesto("Traslado", "IVA", "0.16", "0", "0")}), Aceptacion::Agregada);
    EXPECT_EQ(a.FolioTempImpuestos(), 1);
    EXPECT_EQ(b.FolioTempImpuestos(), 1) << "folios are per operator";
    EXPECT_EQ(a2.FolioTempImpuestos(), 2) << "the same login takes the next folio";

    EXPECT_EQ(impuestosDe(a), capturatest::lista({"1|1|Traslado|IVA|002|0.16|16"}));
    EXPECT_EQ(impuestosDe(b), capturatest::lista({"1|1|Traslado|IVA|002|0.16|32"}));
    EXPECT_EQ(impuestosDe(a2), capturatest::lista({"1|1|Traslado|IVA|002|0.16|48"}));
    EXPECT_EQ(totales(a).total, d("116"));
    EXPECT_EQ(totales(b).total, d("232"));

    // Two workstations of one login that read the same next folio at once: the rows of the other
    // capture share operator, folio and control number, and still stay apart.
    exec(
        "INSERT INTO TEMP_IMPUESTOS (CONTROL, PARTIDA, RETENCIONOTRASLADO, IMPUESTO, TIPOFACTOR, TASAOCUOTA, "
        "IMPORTE, FOLIO_TEMP, QUIEN, CAPTURA, C_IMPUESTO) VALUES (1, 1, 'Traslado', 'IVA', 'Tasa', 0.16, "
        "500, "
        "1, 'CAJA1', 'otra', '002')");
    // The row of 500 inserted by hand differs from this capture's own row in CAPTURA alone, so
    // filtering by operator, folio and control number would list both.
    EXPECT_EQ(impuestosDe(a), capturatest::lista({"1|1|Traslado|IVA|002|0.16|16"}));
    EXPECT_EQ(totales(a).total, d("116"));

    ASSERT_TRUE(a.elimina(0).ok());
    EXPECT_EQ(impuestosDe(b).size(), 1) << "a deletion touches only its own capture";
    EXPECT_EQ(impuestosDe(a2).size(), 1);
    ASSERT_TRUE(b.descarta().ok());
    EXPECT_EQ(impuestosDe(a2).size(), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_IMPUESTOS WHERE CAPTURA <> 'otra'")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_IMPUESTOS WHERE CAPTURA = 'otra'")), 1);

    // A folio released and taken again by one workstation never meets the other's rows.
    acepta(a, nueva("1", "100", {impuesto("Traslado", "IVA", "0.16", "0", "0")}), Aceptacion::Agregada);
    // Folio 1 is still held by the row inserted by hand and folio 2 by the second workstation, so
    // the next one for this login is 3, although this capture had released its own 1.
    EXPECT_EQ(a.FolioTempImpuestos(), 3);
    EXPECT_EQ(totales(a2).total, d("348"));
}

TEST_P(PartidasCapturaTest, lookUpsOfTheEditor)
{
    exec(
        "INSERT INTO DETHONORARIOS (FOLIO, SERIE, PARTIDA, ARTICULO, DESCRIPCION, PRECIO, UNIDAD, OBJETOIMP) "
        "VALUES (1, 'A', 1, 'LOC1', 'LOCAL 1', 1500.5, 'SERV', '02')");
    exec("INSERT INTO DETHONORARIOS (FOLIO, SERIE, PARTIDA, ARTICULO, DESCRIPCION, PRECIO, UNIDAD) "
         "VALUES (1, 'A', 2, 'LOC''2', 'LOCAL 2', 10, 'PZA')");
    auto h = capture::leeHistorialArticulo(db(), QStringLiteral(" LOC1 "));
    ASSERT_TRUE(h.ok());
    ASSERT_TRUE(h->has_value());
    EXPECT_EQ((*h)->descripcion, u"LOCAL 1");
    EXPECT_EQ((*h)->precio, d("1500.5"));
    EXPECT_EQ((*h)->objetoImp, QStringLiteral("02"));
    h = capture::leeHistorialArticulo(db(), QStringLiteral("LOC'2"));
    ASSERT_TRUE(h.ok() && h->has_value()) << "a quote is a value like any other";
    EXPECT_FALSE((*h)->objetoImp) << "a NULL ObjetoImp leaves the combo alone";
    h = capture::leeHistorialArticulo(db(), QStringLiteral("NUNCA"));
    ASSERT_TRUE(h.ok());
    // Two levels are told apart: a failed query is an error, while an article without history is a
    // good result holding no value.
    EXPECT_FALSE(h->has_value());

    auto patentes = capture::leePatentesAduana(db(), QStringLiteral("AEROPUERTO"));
    ASSERT_TRUE(patentes.ok());
    EXPECT_EQ(*patentes, capturatest::lista({"3429"}));
    EXPECT_EQ(capture::claveImpuesto(db(), QStringLiteral("iva")).valueOr({}), u"002");
    EXPECT_EQ(capture::claveImpuesto(db(), QStringLiteral("001")).valueOr({}), u"001");
    // An unknown tax is a good result with an empty code. The fallback "x" proves it, since it
    // would show up here if the quote had broken the query.
    EXPECT_EQ(capture::claveImpuesto(db(), QStringLiteral("IVA'")).valueOr(QStringLiteral("x")), u"");
}

TEST_P(PartidasCapturaTest, theArticleListSearchesWhereTheFilterSays)
{
    for (const auto &[descripcion, codigo] :
         {std::pair{"RENTA LOCAL", "R1"}, std::pair{"LOCAL RENTA", "L2"}, std::pair{"BODEGA 100%", "B3"},
          std::pair{"RENTA BODEGA", "A4"}})
        exec("INSERT INTO ARTICULOS (DESCRIPCION, ARTICULO, PRECIO) VALUES (?, ?, 1)",
             {u8(descripcion), u8(codigo)});
    using masterdata::BusquedaArticulo;
    using masterdata::PosicionBusqueda;
    struct Caso {
        BusquedaArticulo campo;
        PosicionBusqueda posicion;
        const char *texto;
        const char *codigos; // in the list's order
    };
    // Matching ignores case, Medio also finds the text at either end, and results are ordered by
    // the field searched: LOCAL RENTA, RENTA BODEGA, RENTA LOCAL gives L2 A4 R1. A typed % is a
    // plain character; as a wildcard it would list all four articles instead of B3.
    const Caso casos[] = {
        {BusquedaArticulo::Descripcion, PosicionBusqueda::Inicio, "renta", "A4 R1"},
        {BusquedaArticulo::Descripcion, PosicionBusqueda::Medio, "RENTA", "L2 A4 R1"},
        {BusquedaArticulo::Descripcion, PosicionBusqueda::Final, "renta", "L2"},
        {BusquedaArticulo::Descripcion, PosicionBusqueda::Final, "0%", "B3"},
        {BusquedaArticulo::Descripcion, PosicionBusqueda::Medio, "%", "B3"},
        {BusquedaArticulo::Articulo, PosicionBusqueda::Inicio, "", "A4 B3 L2 R1"},
        {BusquedaArticulo::Articulo, PosicionBusqueda::Medio, "'", ""},
    };
    for (const auto &c : casos) {
        auto lista = masterdata::buscaArticulos(db(), c.campo, c.posicion, u8(c.texto));
        ASSERT_TRUE(lista.ok()) << c.texto;
        QStringList codigos;
        for (const auto &a : *lista)
            codigos << a.articulo;
        EXPECT_EQ(codigos.join(u' '), u8(c.codigos)) << c.texto;
    }
    EXPECT_EQ(masterdata::posicionBusqueda(QStringLiteral("Buscar en Medio")), PosicionBusqueda::Medio);
    EXPECT_EQ(masterdata::posicionBusqueda(QStringLiteral("cualquier texto")), PosicionBusqueda::Inicio);
}

TELORINA_DB_TEST_SUITE(PartidasCapturaTest);

} // namespace

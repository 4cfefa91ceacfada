/*
 * Prints receipts with the 4.0 report and checks them in two ways: the finished document tells
 * what was printed, while the report's controls and sections tell the layout left when the run
 * ended. All tests but the last go through imprime, which stores a receipt under a new folio, lets
 * a callback add or change rows, then prepares and shows the report. The Corrida it returns holds
 * report and document together, so a test can compare several runs. Changes to settings or shared
 * tables last for the later runs of a test, which makes the order of its runs matter.
 */
#include "printing/ui/ArFactura40.h"
#include "printing/BaseImpresion.h"
#include "printing/ui/ImprimeFactura.h"

using printing::ui::ArFactura40;
using printing::ui::PreparaFactura;
using printing::ui::ReporteFactura;
using pruebaimpresion::elementos;
using pruebaimpresion::Linea;
using pruebaimpresion::Recibo;
using pruebaimpresion::texto;

namespace {

class ArFactura40Test : public pruebaimpresion::BaseImpresion {
protected:
    // The result of one run. Controls and sections keep the state they had after the last line was
    // laid out, so a value read through f need not hold for the earlier lines; the document keeps
    // what was printed for each of them.
    struct Corrida {
        std::unique_ptr<ReporteFactura> f;
        std::shared_ptr<const platform::report::Document> doc;
        // The cast is unchecked. It holds because imprime asks for version 4.0, and it needs a
        // non-null f.
        ArFactura40 *ar() const { return static_cast<ArFactura40 *>(f.get()); }
        platform::report::Control &c(const char *n) const { return f->ctl(n); }
        QString t(const char *n) const { return texto(*doc, n); }
        // Looks for the control among the printed elements instead of reading its visible flag, so
        // it also covers a control that was printed for an earlier line and hidden for a later
        // one.
        bool impreso(const char *n) const { return !elementos(*doc, QString::fromLatin1(n)).isEmpty(); }
    };

    // Stores the receipt under a folio of its own, runs its printout (kept open, not shown).
    Corrida imprime(Recibo r, const std::function<void(int folio)> &antes = {})
    {
        // The receipt is a copy and any folio set by the caller is replaced, so the same Recibo
        // can be printed again and again in one test without two runs sharing rows. The first run
        // gets 301.
        r.folio = ++m_folio;
        guarda(r);
        // The callback runs between storing and preparing: an UPDATE needs the receipt's row to
        // exist already, and added rows must be there before the report reads its data. It
        // receives the folio because the caller cannot know it earlier.
        if (antes)
            antes(r.folio);
        auto f = PreparaFactura(entorno(), QStringLiteral("4.0"), r.serie, r.folio,
                                {.opcion = 0, .mantenAbierto = true});
        EXPECT_TRUE(f.ok()) << (f ? "" : f.error().text().toStdString());
        // The empty Corrida has neither report nor document, and its helpers dereference both, so
        // a test that wants to stop cleanly asserts on f first.
        if (!f)
            return {};
        const auto st = (*f)->Show();
        EXPECT_TRUE(st.ok()) << (st ? "" : st.error().text().toStdString());
        Corrida c;
        // The document is fetched before the report is moved, since the moved-from pointer would
        // be null. Sharing it lets the caller read the document through k.doc directly.
        c.doc = (*f)->reporte().document();
        c.f = std::move(*f);
        return c;
    }

    // Counting starts above 300, which keeps generated folios away from 90, which one test stores
    // by hand. GoogleTest builds a new fixture for each test, so the count starts over each time.
    int m_folio = 300;
};

// Replaces just the taxes of a default line; quantity, price and amount keep their defaults. An
// empty list gives a line with no taxes at all.
Linea linea(std::initializer_list<QStringList> impuestos)
{
    Linea l;
    l.impuestos = impuestos;
    return l;
}

// The rate is always 0.160000, whatever the tax or factor, so the sums expected below rest on the
// stored amounts. A line with amount 0 is expected to print $0.00 although its rate says 16 %.
QStringList imp(const char *tipo, const char *impuesto, const char *factor, const char *importe)
{
    return {QString::fromLatin1(tipo), QString::fromLatin1(impuesto), QString::fromLatin1(factor),
            QStringLiteral("0.160000"), QString::fromLatin1(importe)};
}

} // namespace

TELORINA_DB_TEST_SUITE(ArFactura40Test);

TEST_P(ArFactura40Test, headerTitleAndVoucherType)
{
    struct Caso {
        const char *tipo;
        const char *rfc;
        const char *nombre;
        const char *titulo;
        const char *tipoComprobante;
    };
    // The global title needs three things at once: type I, one of the two generic tax ids and
    // exactly the name PUBLICO EN GENERAL. The third row breaks the name and the fourth the id,
    // and both fall back to the lease title. Type E takes the credit note title even with a
    // generic receiver, and type T keeps the lease title but leaves TipoDeComprobante empty.
    const Caso casos[] = {
        {"I", "XAXX010101000", "PUBLICO EN GENERAL", "FACTURA GLOBAL", "I"},
        {"I", "XEXX010101000", "PUBLICO EN GENERAL", "FACTURA GLOBAL", "I"},
        {"I", "XAXX010101000", "PUBLICO", "RECIBO DE ARRENDAMIENTO", "I"},
        {"I", "CACX7605101P8", "PUBLICO EN GENERAL", "RECIBO DE ARRENDAMIENTO", "I"},
        {"E", "XAXX010101000", "PUBLICO EN GENERAL", "NOTA DE CRÉDITO", "E"},
        {"T", "CACX7605101P8", "XOCHILT", "RECIBO DE ARRENDAMIENTO", ""},
    };
    for (const Caso &c : casos) {
        Recibo r;
        r.tipo = QString::fromLatin1(c.tipo);
        r.rfc = QString::fromLatin1(c.rfc);
        r.nombre = QString::fromLatin1(c.nombre);
        const Corrida k = imprime(r);
        ASSERT_TRUE(k.f);
        // The title is decoded as UTF-8 because of the É in the credit note; read as Latin-1 it
        // would become two characters and never match.
        EXPECT_EQ(k.t("lblFactura"), QString::fromUtf8(c.titulo)) << c.tipo << c.rfc << c.nombre;
        EXPECT_EQ(k.ar()->TipoDeComprobante, QString::fromLatin1(c.tipoComprobante)) << c.tipo;
    }
}

TEST_P(ArFactura40Test, headerPlaceGlobalInformationAndCatalogKeys)
{
    Recibo r;
    // The first run is the baseline, with no global information and an issuer without the extra
    // number. It must come before the updates below, which change tables shared by all receipts.
    Corrida k = imprime(r);
    EXPECT_EQ(k.f->sec("ReportHeader").height, 4880);
    EXPECT_FALSE(k.impreso("lblInformacionGlobal"));
    EXPECT_EQ(k.t("txtExpedidoEn"), QStringLiteral("64000 - MONTERREY, NUEVO LEON"));
    EXPECT_EQ(k.t("txtRegimenFiscalReceptor"),
              QStringLiteral("612 - Personas Físicas con Actividades Empresariales y Profesionales"));
    EXPECT_EQ(k.t("txtUsoCFDI"), QStringLiteral("G03 - Gastos en general"));
    // The issuer has no FacAtrAdquirente number: neither caption nor field.
    EXPECT_FALSE(k.impreso("lblFacAtrAdquierente"));

    ejecuta(QStringLiteral("UPDATE VARSIS SET FACATRADQUIRENTE='0123456789'"));
    // Every branch moves to another postal code, so 64000 no longer finds a city. The place of
    // issue then prints as the bare code, without the dash and the name seen in the first run.
    ejecuta(QStringLiteral("UPDATE SUCURSALES SET CP='01000'"));
    k = imprime(r, [this](int folio) {
        inserta("INFORMACIONGLOBAL", {{"Serie", QStringLiteral("A")},
                                      {"Folio", folio},
                                      {"Periodicidad", QStringLiteral("04")},
                                      {"Meses", QStringLiteral("01")},
                                      {"Año", QStringLiteral("2024")}});
        // This goes through the callback because the row carries the new folio, which exists only
        // once imprime has stored the receipt.
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET REGIMEN='999' WHERE FOLIO=?"), {folio});
    });
    // The header is 745 taller than the 4880 of the first run.
    EXPECT_EQ(k.f->sec("ReportHeader").height, 5625);
    EXPECT_EQ(k.t("lblInformacionGlobal"), QStringLiteral("Información Global"));
    EXPECT_EQ(k.t("txtPeriodicidad"), QStringLiteral("04 - Mensual"));
    EXPECT_EQ(k.t("txtMeses"), QStringLiteral("01 - Enero"));
    EXPECT_EQ(k.t("txtAnio"), QStringLiteral("2024"));
    EXPECT_EQ(k.t("lblFacAtrAdquierente"), QStringLiteral("FacAtrAdquirente:"));
    EXPECT_EQ(k.t("txtFacAtrAdquierente"), QStringLiteral("0123456789"));
    EXPECT_EQ(k.t("txtExpedidoEn"), QStringLiteral("64000")); // no branch with that postal code
    EXPECT_FALSE(k.impreso("txtRegimen"));                    // a regime the catalog does not know
}

TEST_P(ArFactura40Test, detailLines)
{
    // A line with nothing to show but its tax object. The default taxes have to be cleared by
    // hand, or the line would still carry them.
    Linea sinNada;
    sinNada.cantidad = QStringLiteral("0");
    sinNada.precio = QStringLiteral("0");
    sinNada.importe = QStringLiteral("0");
    sinNada.objetoImp = QStringLiteral("01");
    sinNada.impuestos.clear();
    Linea soloPrecio = sinNada;
    soloPrecio.precio = QStringLiteral("100");
    Linea conPredial;
    conPredial.clavePredial = QStringLiteral("CP-0001");
    Recibo r;
    r.lineas = {sinNada, soloPrecio, conPredial};
    const Corrida k = imprime(r, [this](int folio) {
        inserta("DATOSADUANALES", {{"SERIE", QStringLiteral("A")},
                                   {"FOLIO", folio},
                                   {"CONTROL", 3},
                                   {"FECHAPEDIMENTO", QDateTime(QDate(2023, 12, 24), QTime())},
                                   {"NOPEDIMENTOCONCATENADO", QStringLiteral("23  47  3807  8003832")}});
    });
    ASSERT_TRUE(k.f);
    EXPECT_EQ(k.f->DAduanales, 1);
    QStringList cantidades, precios, importes, objetos;
    for (const auto *i : elementos(*k.doc, QStringLiteral("Field27")))
        cantidades << i->text;
    for (const auto *i : elementos(*k.doc, QStringLiteral("txtPrecio")))
        precios << i->text;
    for (const auto *i : elementos(*k.doc, QStringLiteral("Field25")))
        importes << i->text;
    for (const auto *i : elementos(*k.doc, QStringLiteral("txtObjetoImp")))
        objetos << i->text;
    // Zero values print nothing instead of 0.00, so each list is shorter than the three lines.
    // Quantity and amount come from the third line alone, the price from the second and third,
    // while the tax object prints for all three.
    EXPECT_EQ(cantidades, QStringList{QStringLiteral("1")});
    EXPECT_EQ(precios, (QStringList{QStringLiteral("100.00"), QStringLiteral("10,000.00")}));
    EXPECT_EQ(importes, QStringList{QStringLiteral("10,000.00")});
    EXPECT_EQ(objetos, (QStringList{QStringLiteral("01 - No objeto de impuesto."),
                                    QStringLiteral("01 - No objeto de impuesto."),
                                    QStringLiteral("02 - Sí objeto de impuesto.")}));
    // Only the line subject to tax prints its taxes; only the third has a property account.
    EXPECT_EQ(elementos(*k.doc, QStringLiteral("Label7")).size(), 1);
    EXPECT_EQ(texto(*k.doc, "txtImporteImpuesto"), QStringLiteral("1,600.00"));
    EXPECT_EQ(texto(*k.doc, "txtTasaOCuota"), QStringLiteral("0.160000"));
    // The property account uses the same controls as the customs data. One single caption, with
    // the property text, shows that the customs row of this line was read, as DAduanales is 1, but
    // not printed.
    EXPECT_EQ(elementos(*k.doc, QStringLiteral("lblFechaPedimento")).size(), 1);
    EXPECT_EQ(texto(*k.doc, "lblFechaPedimento"), QStringLiteral("Cuenta Predial"));
    EXPECT_EQ(texto(*k.doc, "txtFechaPedimento"), QStringLiteral("CP-0001"));
    EXPECT_TRUE(k.c("SubClavPredial").visible);
    EXPECT_EQ(k.f->sec("Detail").height, 1185);

    // The customs data print only while the capture form asks for the detail of taxes.
    entorno().DetalleImpuestosPDF = 1;
    // The second run has a folio of its own, so the customs row has to be stored again under it.
    const Corrida conAduanas = imprime(r, [this](int folio) {
        inserta("DATOSADUANALES", {{"SERIE", QStringLiteral("A")},
                                   {"FOLIO", folio},
                                   {"CONTROL", 3},
                                   {"FECHAPEDIMENTO", QDateTime(QDate(2023, 12, 24), QTime())},
                                   {"NOPEDIMENTOCONCATENADO", QStringLiteral("23  47  3807  8003832")}});
    });
    EXPECT_TRUE(conAduanas.doc->texts(0).contains(QStringLiteral("Datos Aduanales")));
    QStringList fechas;
    for (const auto *i : elementos(*conAduanas.doc, QStringLiteral("txtFechaPedimento")))
        fechas << i->text;
    // The list is searched instead of compared whole, because the property account prints through
    // the same control. The date 24 December 2023 comes out month first.
    EXPECT_TRUE(fechas.contains(QStringLiteral("12/24/2023")));
    // k still holds the document of the first run, so it can be read after the setting has
    // changed.
    EXPECT_FALSE(k.doc->texts(0).contains(QStringLiteral("Datos Aduanales")));
}

// The catalog's name of the usual lease key takes two lines in its box: both print whole, and the
// line's object and taxes move down below them instead of being drawn over the second.
TEST_P(ArFactura40Test, aLongProductNameTakesTheLinesItNeeds)
{
    const QString nombre = QStringLiteral("Alquiler y arrendamiento de propiedades o edificaciones");
    // The new name is written before printing, and only for the key that the default receipt uses.
    ejecuta(QStringLiteral("UPDATE CAT_CLAVEPRODSERV SET DESCRIPCION = ? WHERE C_CLAVEPRODSERV = '80131500'"),
            {nombre});
    const Corrida k = imprime(Recibo());
    const auto claves = elementos(*k.doc, QStringLiteral("txtClaveProdServ"));
    ASSERT_EQ(claves.size(), 1);
    const auto &clave = *claves.first();
    QStringList lineas;
    for (const auto &l : clave.lines) {
        // The line ends are trimmed so that joining the lines with one space rebuilds the original
        // text; a lost or repeated word would then show in the comparison.
        lineas << l.text.trimmed();
        // Baselines count from the box's top, which clips what it draws.
        EXPECT_LE(l.baseline, clave.rect.height()) << "a line cut by its box: " << l.text.toStdString();
    }
    // With fewer than two lines nothing would have wrapped, and the checks on overlap below would
    // prove little.
    EXPECT_GE(lineas.size(), 2);
    EXPECT_EQ(lineas.join(u' '), QStringLiteral("80131500 - ") + nombre);
    for (const char *abajo : {"lblObjetoImp", "txtObjetoImp", "txtImporteImpuesto"}) {
        const auto e = elementos(*k.doc, QString::fromLatin1(abajo));
        // first() must not be called on an empty list, so a missing control ends the test here
        // with its name.
        ASSERT_FALSE(e.isEmpty()) << abajo;
        EXPECT_GE(e.first()->rect.top(), clave.rect.bottom()) << abajo << " drawn over the product's name";
    }
}

TEST_P(ArFactura40Test, lineWithoutPropertyAccountShrinks)
{
    Linea con;
    con.clavePredial = QStringLiteral("CP-9");
    Linea sinImpuestos;
    sinImpuestos.objetoImp = QStringLiteral("01");
    Recibo r;
    // The line with the account comes first on purpose. It lays the section out at its full 1185,
    // and the next one, with neither account nor taxes, must bring it down to 585 instead of
    // inheriting the earlier height.
    r.lineas = {con, sinImpuestos};
    const Corrida k = imprime(r);
    EXPECT_EQ(k.f->sec("Detail").height, 585);
    EXPECT_FALSE(k.c("SubClavPredial").visible);
    // A line without property account still shows its taxes.
    r.lineas = {con, Linea()};
    const Corrida conImpuestos = imprime(r);
    EXPECT_EQ(conImpuestos.f->sec("Detail").height, conImpuestos.c("SubImpuestos").bottom());
    // Both lines keep their taxes, which shows that dropping the property block does not drop the
    // tax block above it.
    EXPECT_EQ(elementos(*conImpuestos.doc, QStringLiteral("txtImporteImpuesto")).size(), 2);
    // A later line with a property account shows it again.
    r.lineas = {sinImpuestos, con};
    const Corrida k2 = imprime(r);
    EXPECT_EQ(k2.f->sec("Detail").height, 1185);
    EXPECT_EQ(texto(*k2.doc, "txtFechaPedimento"), QStringLiteral("CP-9"));
}

TEST_P(ArFactura40Test, taxSummaryLines)
{
    // One case of the tax summary: the stored lines and currency, the controls that must print,
    // those that must not, and exact texts for some of them.
    struct Caso {
        const char *por;
        QList<Linea> lineas;
        const char *moneda;
        QList<const char *> muestra; // controls printed
        QList<const char *> oculta;  // controls not printed
        QList<QPair<const char *, const char *>> textos;
    };
    const QList<const char *> todos = {"lblTituloIvaTras",     "lblIvaExento",     "lblTituloIepsTras",
                                       "lblIepsExento",        "lblTituloIsrTras", "lblIsrExento",
                                       "lblTituloIvaRet",      "lblTituloIepsRet", "lblTituloIsrRet",
                                       "lblImpuestosRetenidos"};
    auto menos = [&todos](const QList<const char *> &m) {
        QList<const char *> o;
        // The names are compared with qstrcmp because == on two char pointers compares addresses,
        // not text.
        for (const char *t : todos)
            if (std::none_of(m.begin(), m.end(), [t](const char *x) { return qstrcmp(x, t) == 0; }))
                o << t;
        return o;
    };
    // Unlike the 3.3 printout, this one counts code and name as the same tax: 002 with IVA, 003
    // with IEPS. Rates and quotas of one tax share a line, so 800 + 265 + 35 gives $1,100.00,
    // while an exempt tax has a line of its own. The currency sign follows the stored word Euro,
    // not the code EUR.
    const QList<Caso> casos = {
        {"IVA at 16 % only",
         {linea({imp("Traslado", "002", "Tasa", "1600")})},
         "MXN",
         {"lblTituloIvaTras", "txtIvaTras"},
         menos({"lblTituloIvaTras"}),
         {{"txtIvaTras", "$1,600.00"}, {"Field18", "$10,000.00"}, {"Field28", "$11,600.00"}}},
        {"IVA at 16 % and at 0 % sum into one line",
         {linea({imp("Traslado", "002", "Tasa", "1600")}), linea({imp("Traslado", "IVA", "Tasa", "0")})},
         "MXN",
         {"lblTituloIvaTras"},
         menos({"lblTituloIvaTras"}),
         {{"txtIvaTras", "$1,600.00"}}},
        {"IVA at 0 % only prints a zero",
         {linea({imp("Traslado", "002", "Tasa", "0")})},
         "MXN",
         {"lblTituloIvaTras"},
         menos({"lblTituloIvaTras"}),
         {{"txtIvaTras", "$0.00"}}},
        {"exempt IVA only",
         {linea({imp("Traslado", "002", "Exento", "0")})},
         "MXN",
         {"lblIvaExento"},
         menos({"lblIvaExento"}),
         {{"txtIvaExento", "$0.00"}}},
        {"zero ISR retention prints among the retained",
         {linea({imp("Traslado", "002", "Tasa", "1600"), imp("Retencion", "001", "Tasa", "0")})},
         "MXN",
         {"lblTituloIsrRet", "lblImpuestosRetenidos"},
         menos({"lblTituloIvaTras", "lblTituloIsrRet", "lblImpuestosRetenidos"}),
         {{"txtIsrRet", "$0.00"}}},
        {"a retention stored by code and by name adds up",
         {linea({imp("Retencion", "002", "Tasa", "100")}), linea({imp("Retencion", "IVA", "Tasa", "60")})},
         "MXN",
         {"lblTituloIvaRet", "lblImpuestosRetenidos"},
         menos({"lblTituloIvaRet", "lblImpuestosRetenidos"}),
         {{"txtIvaRet", "$160.00"}}},
        {"euros",
         {linea({imp("Traslado", "002", "Tasa", "1600")})},
         "Euro",
         {"lblTituloIvaTras"},
         menos({"lblTituloIvaTras"}),
         {{"Field18", "€10,000.00"}, {"Field28", "€11,600.00"}, {"txtIvaTras", "€1,600.00"}}},
        {"the code EUR is not taken for euros",
         {linea({imp("Traslado", "002", "Tasa", "1600")})},
         "EUR",
         {"lblTituloIvaTras"},
         menos({"lblTituloIvaTras"}),
         {{"Field18", "$10,000.00"}, {"txtIvaTras", "$1,600.00"}}},
        // IEPS at two rates and at a quota, on several lines, sums into its one line; the IVA beside
        // it keeps its own amount.
        {"IEPS at rates and a quota sum into one line",
         {linea({imp("Traslado", "002", "Tasa", "1600"), imp("Traslado", "003", "Tasa", "800")}),
          linea({imp("Traslado", "003", "Tasa", "265")}), linea({imp("Traslado", "003", "Cuota", "35")})},
         "MXN",
         {"lblTituloIvaTras", "lblTituloIepsTras"},
         menos({"lblTituloIvaTras", "lblTituloIepsTras"}),
         {{"txtIvaTras", "$1,600.00"}, {"txtIepsTras", "$1,100.00"}}},
        {"IEPS stored by name and by code adds up",
         {linea({imp("Traslado", "IEPS", "Tasa", "100.25")}),
          linea({imp("Traslado", "003", "Tasa", "50.50")})},
         "MXN",
         {"lblTituloIepsTras"},
         menos({"lblTituloIepsTras"}),
         {{"txtIepsTras", "$150.75"}}},
        {"no line taxes at all", {linea({})}, "MXN", {}, todos, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.por);
        Recibo r;
        r.lineas = c.lineas;
        r.moneda = QString::fromLatin1(c.moneda);
        const Corrida k = imprime(r);
        ASSERT_TRUE(k.f);
        for (const char *n : c.muestra)
            EXPECT_TRUE(k.impreso(n)) << n;
        for (const char *n : c.oculta)
            EXPECT_FALSE(k.impreso(n)) << n;
        // The expected texts are decoded as UTF-8, as the euro sign does not exist in Latin-1.
        for (const auto &[n, v] : c.textos)
            EXPECT_EQ(k.t(n), QString::fromUtf8(v)) << n;
    }
}

TEST_P(ArFactura40Test, footerRestacking)
{
    // IVA only: the hidden lines below it all stand at its bottom; the retained lines 270 further
    // down (the hidden ISR-exempt label's height), the local-tax rows with them, the total one row
    // and 100 twips below.
    Recibo r;
    Corrida k = imprime(r);
    // The bottom of the IVA line is the reference from which the positions below are counted.
    const int iva = k.c("lblTituloIvaTras").top + k.c("lblTituloIvaTras").height;
    EXPECT_EQ(k.c("lblIsrExento").top, iva);
    EXPECT_EQ(k.c("lblTituloIvaRet").top, iva + 270);
    EXPECT_EQ(k.c("txtIvaRet").top, iva + 270);
    EXPECT_EQ(k.c("txtDescTraslados").top, iva + 270);
    EXPECT_EQ(k.c("txtRetenciones4").top, iva + 270);
    // The total ends up 565 below the IVA line: 270 for the label, 195 for one row and 100 of
    // space.
    EXPECT_EQ(k.c("Field28").top, iva + 270 + 195 + 100);
    // Empty observations take no room: the payment method stands 190 under the total.
    EXPECT_EQ(k.c("Field33").height, 0);
    EXPECT_EQ(k.c("Label78").top, k.c("Field28").bottom() + 190);
    EXPECT_EQ(k.c("imgCBB").top, k.c("Label78").top + 60);
    EXPECT_EQ(k.c("Field9").top, k.c("Label30").bottom());
    EXPECT_EQ(k.c("Shape6").height, k.c("Field16").bottom() + 200);
    // The frame is sized from the last field inside it and the section from the frame, so anything
    // that moves the fields must happen before both heights are set.
    EXPECT_EQ(k.f->sec("GroupFooter2").height, k.c("Shape6").bottom() + 30);

    // One local transfer: the total two rows and 100 below that row; observations below the
    // total push the payment method 90 under them; an unknown payment form prints nothing.
    r.observaciones = QStringLiteral("Renta del mes de enero");
    r.formaPago = QStringLiteral("99");
    // The row holds one transferred tax and a retention of zero, so it fills a transfer slot and
    // leaves the retention slot unprinted.
    k = imprime(r, [this](int folio) {
        inserta("IMPLOCALES", {{"SERIE", QStringLiteral("A")},
                               {"FOLIO", folio},
                               {"TOTALTRASLADADOS", QStringLiteral("300")},
                               {"IMPORTETRASLADADOS", QStringLiteral("300")},
                               {"TASATRASLADADOS", QStringLiteral("3")},
                               {"DESCTRASLADADOS", QStringLiteral("ISH")},
                               {"TOTALRETENCIONES", QStringLiteral("0")},
                               {"IMPORTERETENCIONES", QStringLiteral("0")},
                               {"TASARETENCIONES", QStringLiteral("0")},
                               {"DESCRETENCIONES", QString()}});
    });
    EXPECT_EQ(k.t("txtDescTraslados"), QStringLiteral("ISH"));
    EXPECT_EQ(k.t("txtTasaTraslado"), QStringLiteral("3.00"));
    EXPECT_EQ(k.t("lblporc1"), QStringLiteral("%"));
    EXPECT_EQ(k.t("txtTotalTraslados"), QStringLiteral("$300.00"));
    EXPECT_FALSE(k.impreso("txtDescRetenciones"));
    // With one local tax the total stands 490 below its row, that is 2 × 195 + 100.
    EXPECT_EQ(k.c("Field28").top, k.c("txtDescTraslados").top + 2 * 195 + 100);
    // The payment method is placed under whichever ends lower, the observations or the total, so a
    // short note cannot pull it up over the total.
    const int inferior = std::max(k.c("Field33").bottom(), k.c("Field28").bottom());
    EXPECT_EQ(k.c("Label78").top, inferior + 90);
    EXPECT_FALSE(k.impreso("txtFormaPago"));
}

TEST_P(ArFactura40Test, localTaxSlots)
{
    Recibo r;
    const Corrida k = imprime(r, [this](int folio) {
        // Five transfers meet four slots: T1 to T4 fill them in order and T5 is dropped. Only the
        // first row withholds anything, so R1 takes the first retention slot and R2 to R5, with
        // totals of 0, leave the second empty.
        for (int i = 1; i <= 5; ++i)
            inserta("IMPLOCALES", {{"SERIE", QStringLiteral("A")},
                                   {"FOLIO", folio},
                                   {"TOTALTRASLADADOS", QString::number(i * 10)},
                                   {"IMPORTETRASLADADOS", QString::number(i * 10)},
                                   {"TASATRASLADADOS", QStringLiteral("1")},
                                   {"DESCTRASLADADOS", QStringLiteral("T%1").arg(i)},
                                   {"TOTALRETENCIONES", i == 1 ? QStringLiteral("5") : QStringLiteral("0")},
                                   {"IMPORTERETENCIONES", i == 1 ? QStringLiteral("5") : QStringLiteral("0")},
                                   {"TASARETENCIONES", QStringLiteral("0.5")},
                                   {"DESCRETENCIONES", QStringLiteral("R%1").arg(i)}});
        // A zero total prints nothing.
        inserta("IMPLOCALES", {{"SERIE", QStringLiteral("A")},
                               {"FOLIO", folio},
                               {"TOTALTRASLADADOS", QStringLiteral("0")},
                               {"IMPORTETRASLADADOS", QStringLiteral("8")},
                               {"DESCTRASLADADOS", QStringLiteral("CERO")}});
    });
    QStringList desc;
    for (const char *n : {"txtDescTraslados", "txtDescTraslados2", "txtDescTraslados3", "txtDescTraslados4"})
        desc << k.t(n);
    EXPECT_EQ(desc, (QStringList{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                                 QStringLiteral("T4")}));
    EXPECT_EQ(k.t("txtDescRetenciones"), QStringLiteral("R1"));
    EXPECT_EQ(k.t("txtRetenciones"), QStringLiteral("$5.00"));
    EXPECT_FALSE(k.impreso("txtDescRetenciones2"));
    EXPECT_FALSE(k.doc->texts(0).contains(QStringLiteral("T5")));
    EXPECT_FALSE(k.doc->texts(0).contains(QStringLiteral("CERO")));
}

TEST_P(ArFactura40Test, relatedDocumentsAndEducationComplement)
{
    Recibo previo;
    previo.folio = 90;
    previo.uuid = QStringLiteral("11111111-2222-3333-4444-555555555555");
    // Stored with guarda directly, since imprime would replace folio 90 by a generated one.
    guarda(previo);
    Recibo r;
    r.relacionados = 1;
    r.complemento = QStringLiteral("IEDU");
    const Corrida k = imprime(r, [this](int folio) {
        // The first UUID is that of the receipt stored above, the second belongs to none. Both
        // rows must print their UUID, but only the first can be traced to a series and a folio.
        for (const char *u : {"11111111-2222-3333-4444-555555555555", "99999999-8888-7777-6666-555555555555"})
            inserta("COMP_RELACIONADOS",
                    {{"SERIE", QStringLiteral("A")},
                     {"FOLIO", folio},
                     {"TIPORELACION", QStringLiteral("04 - Sustitución de los CFDI previos")},
                     {"UUID", QString::fromLatin1(u)}});
        inserta("REGIEDU", {{"SERIE", QStringLiteral("A")},
                            {"FOLIO", folio},
                            {"NOMBREALUMNO", QStringLiteral("ANA LOPEZ")},
                            {"CURP", QStringLiteral("LOPA000101MNLPRN09")}});
    });
    ASSERT_TRUE(k.f);
    EXPECT_TRUE(k.doc->texts(0).contains(QStringLiteral("CFDI Relacionados:")));
    QStringList series, folios;
    for (const auto *i : elementos(*k.doc, QStringLiteral("fldSerie")))
        series << i->text;
    for (const auto *i : elementos(*k.doc, QStringLiteral("fldFolio")))
        folios << i->text;
    // The document issued here shows its series and folio; the foreign one none (not "Serie").
    EXPECT_EQ(series, QStringList{QStringLiteral("A")});
    EXPECT_EQ(folios, QStringList{QStringLiteral("90")});
    EXPECT_EQ(elementos(*k.doc, QStringLiteral("fldUUID")).size(), 2);
    EXPECT_EQ(k.t("Label101"), QStringLiteral("DATOS COMPLEMENTO IEDU"));
    EXPECT_EQ(k.t("Field56"), QStringLiteral("ANA LOPEZ"));

    // Related rows print only when the header says it has related documents.
    r.relacionados = 0;
    r.complemento.clear();
    // A related row is stored here too, so its absence from the printout comes from the header's
    // count of 0 and not from a lack of data.
    const Corrida sin = imprime(r, [this](int folio) {
        inserta("COMP_RELACIONADOS",
                {{"SERIE", QStringLiteral("A")}, {"FOLIO", folio}, {"UUID", QStringLiteral("X")}});
    });
    EXPECT_FALSE(sin.doc->texts(0).contains(QStringLiteral("CFDI Relacionados:")));
    EXPECT_FALSE(sin.impreso("Label101"));
}

TEST_P(ArFactura40Test, lastPageOfAGenericReceiverWithoutBreakdown)
{
    Recibo r;
    r.rfc = QStringLiteral("XAXX010101000");
    r.folio = 777;
    guarda(r);
    // The same stored receipt is prepared twice and only desglose changes. The test calls
    // PreparaFactura itself because imprime does not pass that option and would assign another
    // folio.
    for (int desglose : {0, 1}) {
        auto f = PreparaFactura(entorno(), QStringLiteral("4.0"), QStringLiteral("A"), 777,
                                {.opcion = 0, .desglose = desglose, .mantenAbierto = true});
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE((*f)->Show().ok());
        // The control's text is compared with 0.00 and the outcome with the option, so one line
        // covers both directions: without breakdown the text must be 0.00, with it anything else.
        EXPECT_EQ((*f)->ctl("Field18").text == QLatin1String("0.00"), desglose == 0) << desglose;
        EXPECT_EQ((*f)->ctl("Field21").text == QLatin1String("0.00"), desglose == 0) << desglose;
    }
}

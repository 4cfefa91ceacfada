// The original string of a saved lease receipt: its storage, the resolution of the header's codes
// and the rules of every node, read from the database.

#include "BaseCfdi40.h"
#include "cfdi/CadenaOriginal40.h"
#include "cfdi/LeeComprobante.h"
#include "cfdi/ResuelveValores.h"

#include <functional>

using pruebacfdi::dec;
using pruebacfdi::kSesion;
using pruebacfdi::t;

namespace {

// Two routes to the same string are exercised here. `cadena` reads a document and formats it in
// memory, while the tests call the four-argument GeneraCadena40 themselves when the storing
// counts. Comparing the two results shows that what was stored is what the reader and the
// formatter give.
class GeneraCadena : public pruebacfdi::BaseCfdi40 {
protected:
    // Nothing is stored on this path, so it can be called before or after a save without changing
    // what the row counts say. A failed read is reported and gives an empty string. That report
    // matters, because an empty string would satisfy a check that some text is absent.
    QString cadena(int folio)
    {
        auto c = cfdi::leeComprobante40(db(), QStringLiteral("A"), folio);
        EXPECT_TRUE(c.ok()) << (c ? "" : c.error().text().toStdString());
        return c ? GeneraCadena40(*c) : QString();
    }
    // The table name goes in with `arg` because SQL cannot bind an identifier, so callers pass
    // literals, while the folio is bound. The table must have SERIE and FOLIO columns, and rows of
    // a series other than A are not counted.
    qint64 cuenta(const char *tabla, int folio)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SERIE = 'A' AND FOLIO = ?")
                         .arg(QString::fromLatin1(tabla)),
                     {folio})
            .toLongLong();
    }
};
TELORINA_DB_TEST_SUITE(GeneraCadena);

// Document 9 with the foreign-trade complement, its row changed by `cambios`.
void exportacion(GeneraCadena &f, const QVariantMap &cambios)
{
    // The header has to name the complement in COMPLEMENTO, besides the row in COMERCIOEXTERIOR.
    // `cambios` goes to the second one, so a case can spoil a foreign-trade field and leave the
    // header as it was.
    f.documentoSencillo(9, {{QStringLiteral("COMPLEMENTO"), t("CExterior")}});
    f.comercioExterior(9, cambios);
}

// The document is stored once, compared field by field, changed, and stored again. The second half
// relies on the first: `esperada` is built while the name is still the original one, and it serves
// as the reference after the UPDATE.
TEST_P(GeneraCadena, storesTheStringOnceWithItsElectronicRecord)
{
    // An accent and an apostrophe in the name make a change of encoding or a doubled quote visible
    // once the text has gone to the database and back.
    documentoSencillo(7, {{QStringLiteral("NOMBRE"), t("PANADERÍA O'HIGGINS")}});
    ASSERT_TRUE(GeneraCadena40(db(), kSesion, QStringLiteral("A"), 7).ok());

    auto filas = db().query(QStringLiteral("SELECT * FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = 7"));
    ASSERT_TRUE(filas.ok());
    ASSERT_EQ(filas->size(), 1);
    const auto &r = filas->first();
    // This must be computed before the UPDATE below. Built afterwards it would carry OTRO, and the
    // last comparison would no longer tell a kept string from a rebuilt one.
    const QString esperada = cadena(7);
    EXPECT_EQ(r.text(QStringLiteral("CADENAORIG")), esperada);
    EXPECT_TRUE(esperada.contains(t("|PANADERÍA O'HIGGINS|"))) << "an apostrophe is stored once";
    // The string opens with two bars, then version, series, folio, date, payment form, certificate
    // number and terms. The certificate number has no trailing blank here, although the record
    // checked below keeps the blank, so the trimming belongs to the string and not to the stored
    // column.
    EXPECT_TRUE(esperada.startsWith(t("||4.0|A|7|2024-03-05T10:20:30|03|30001000000500003416|CONTADO|")));
    EXPECT_EQ(r.text(QStringLiteral("QUE")), t("A"));
    EXPECT_EQ(r.text(QStringLiteral("QUIEN")), t("ADMIN"));
    EXPECT_EQ(r.text(QStringLiteral("DONDE")), t("CAJA1"));
    EXPECT_EQ(r.text(QStringLiteral("NOCERTIFICADO")), t("30001000000500003416 "))
        << "as the series stores it";
    EXPECT_TRUE(r.dateTime(QStringLiteral("CUANDO")).isValid());
    // Qt treats a null QString and an empty one as equal, so this accepts either an empty text or
    // no text in these columns. The image column after the loop is held to a stricter rule and
    // must be NULL.
    for (const char *vacia : {"SELLO", "CERTIFICADO", "TIMBRADO", "UUID", "CODIGOCANCELACION"})
        EXPECT_EQ(r.text(QString::fromLatin1(vacia)), QString()) << vacia;
    EXPECT_TRUE(r.isNull(QStringLiteral("IMGCBBPAC")));
    EXPECT_EQ(cuenta("DATOS_RESPONSE", 7), 1);

    // Once stored, the string stays: a later call, even after the data changed, rebuilds nothing.
    ejecuta(QStringLiteral("UPDATE HONORARIOS SET NOMBRE = 'OTRO' WHERE FOLIO = 7"));
    // A rebuild would put OTRO in place of the old name and change CADENAORIG. The call still
    // reports success, and the two counts stay at 1, so repeating it adds no second record.
    ASSERT_TRUE(GeneraCadena40(db(), kSesion, QStringLiteral("A"), 7).ok());
    EXPECT_EQ(valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE FOLIO = 7")).toString(),
              esperada);
    EXPECT_EQ(cuenta("DATOSELECTRONICA", 7), 1);
    EXPECT_EQ(cuenta("DATOS_RESPONSE", 7), 1);
}

// Two outcomes are told apart. A series of another kind is a success that stores nothing, and a
// document that cannot be built is an error that stores nothing. The counts of both tables are
// checked each time, so half a record would show.
TEST_P(GeneraCadena, storesNothingForOtherKindsOfSeriesOrAFailedBuild)
{
    documentoSencillo(8);
    struct Caso {
        const char *tipo; // NULL: the series has no CLAFIEL row
        bool falla;
    };
    // The entry without a type comes last because it deletes the CLAFIEL rows, and an UPDATE after
    // it would find nothing to change. The lower-case "arrendamientos" must not match
    // "Arrendamientos", so the comparison of the type respects letter case.
    const Caso casos[] = {{"Pagos", false}, {"", false}, {"arrendamientos", false}, {nullptr, false}};
    for (const auto &c : casos) {
        if (c.tipo)
            ejecuta(QStringLiteral("UPDATE CLAFIEL SET TIPO_DOCUMENTO = ? WHERE serie = 'A'"),
                    {QString::fromLatin1(c.tipo)});
        else
            ejecuta(QStringLiteral("DELETE FROM CLAFIEL"));
        // The result has to be ok although nothing is stored, so a caller cannot take success as
        // proof that a record exists.
        EXPECT_TRUE(GeneraCadena40(db(), kSesion, QStringLiteral("A"), 8).ok())
            << (c.tipo ? c.tipo : "no row");
        EXPECT_EQ(cuenta("DATOSELECTRONICA", 8), 0) << (c.tipo ? c.tipo : "no row");
        EXPECT_EQ(cuenta("DATOS_RESPONSE", 8), 0);
    }

    // A line whose product key left the catalog would be written short: nothing is stored, and a
    // later call, once the catalog is right, builds the string.
    ejecuta(QStringLiteral(
        "INSERT INTO CLAFIEL (serie, TIPO_DOCUMENTO, CERTIFICADO) VALUES ('A', 'Arrendamientos', '1')"));
    // The key is changed on the line and not in the catalog, so the line is complete and only the
    // look-up fails. The message must name the line and the key, which lets the user find it.
    ejecuta(QStringLiteral("UPDATE DETHONORARIOS SET CLAVEPRODSERV = '99999999' WHERE FOLIO = 8"));
    const auto s = GeneraCadena40(db(), kSesion, QStringLiteral("A"), 8);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message.toStdString(),
              "La partida 1: la clave de producto o servicio \"99999999\" no está en el catálogo del SAT");
    EXPECT_EQ(cuenta("DATOSELECTRONICA", 8), 0);
    EXPECT_EQ(cuenta("DATOS_RESPONSE", 8), 0);
    // Adding the key is the one change before the call is repeated. Its success shows that the
    // failed attempt left nothing behind that would make the next one stop early or keep an old
    // result.
    ejecuta(QStringLiteral("INSERT INTO CAT_CLAVEPRODSERV (C_CLAVEPRODSERV) VALUES ('99999999')"));
    EXPECT_TRUE(GeneraCadena40(db(), kSesion, QStringLiteral("A"), 8).ok());
    EXPECT_EQ(cuenta("DATOSELECTRONICA", 8), 1);
}

// The read is one transaction of its own, or a part of the caller's: a save that reads its
// document back sees its own rows, and a read that fails does not undo the save.
TEST_P(GeneraCadena, readsInOneTransactionOrInsideTheCallersSave)
{
    // The document exists before the transaction starts, so the first read inside can differ from
    // the committed data just by the UPDATE made within the same transaction.
    documentoSencillo(1);
    {
        // The inner block sets the life of the guard. The transaction is finished when the block
        // ends, so the SELECT after it sees committed data, and the later checks can begin a
        // transaction of their own.
        platform::db::Transaction guardado(db());
        ASSERT_TRUE(guardado.begun().ok());
        ejecuta(QStringLiteral("UPDATE DETHONORARIOS SET DESCRIPCION = 'Renta de junio' WHERE SERIE = 'A' "
                               "AND FOLIO = 1"));
        // The new description is not committed yet. The read finds it because it runs on the same
        // connection and inside the caller's transaction.
        EXPECT_TRUE(cadena(1).contains(QStringLiteral("|Renta de junio|")));
        // Document 9 does not exist, so this read fails on purpose in the middle of the save. The
        // UPDATE and the commit that follow would not hold if the failure rolled back the outer
        // transaction, and the RFC read after the block confirms that they did.
        EXPECT_FALSE(cfdi::leeComprobante40(db(), QStringLiteral("A"), 9).ok());
        ejecuta(
            QStringLiteral("UPDATE HONORARIOS SET RFC = 'XAXX010101000' WHERE SERIE = 'A' AND FOLIO = 1"));
        EXPECT_TRUE(guardado.commit().ok()) << "a failed read inside leaves the save whole";
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT RFC FROM HONORARIOS WHERE SERIE = 'A' AND FOLIO = 1")).toString(),
              QStringLiteral("XAXX010101000"));

    // On its own, a failed read leaves no transaction open behind it.
    EXPECT_FALSE(cfdi::leeComprobante40(db(), QStringLiteral("A"), 9).ok());
    // Beginning, changing and committing right after a failed read is the proof that the read
    // closed what it had opened. The final count shows that the commit took effect and was not
    // swallowed by an outer transaction.
    platform::db::Transaction despues(db());
    ASSERT_TRUE(despues.begun().ok());
    ejecuta(QStringLiteral("DELETE FROM IMPUESTOS WHERE SERIE = 'A' AND FOLIO = 1"));
    EXPECT_TRUE(despues.commit().ok());
    EXPECT_EQ(cuenta("IMPUESTOS", 1), 0);
}

// Cases share folio 9 and go through the storing call, not through `cadena`, so the test covers
// the error text and also the absence of a record.
TEST_P(GeneraCadena, refusesDocumentsItCannotWriteWhole)
{
    // `prepara` receives the fixture and builds the broken document. `mensaje` is compared whole,
    // accents and quotes included, so changing a message in the program means changing it here
    // too.
    struct Caso {
        const char *por;
        std::function<void(GeneraCadena &)> prepara;
        const char *mensaje;
    };
    // Apart from the first case, which has no document, and the missing issuer, a case damages one
    // thing in a document that could otherwise be written. That way the expected message cannot
    // come from another check that happens to run earlier.
    const Caso casos[] = {
        {"no header row", [](GeneraCadena &) {}, "No existe el documento A9"},
        {"no date",
         [](GeneraCadena &f) {
             // An empty QVariant stores NULL. The entry replaces the value the helper would have
             // used for that column, and the rest of the document stays complete.
             f.documentoSencillo(9, {{QStringLiteral("FECHA"), QVariant()}});
         },
         "El documento A9 no tiene FECHA"},
        {"no total",
         [](GeneraCadena &f) {
             f.documentoSencillo(9, {{QStringLiteral("TOTAL"), QVariant()}});
         },
         "El documento A9 no tiene TOTAL"},
        {"foreign currency without rate",
         [](GeneraCadena &f) {
             // A currency such as USD needs its rate in the string, so NULL is an error here. For
             // MXN no rate is written at all, as a case of the node table shows.
             f.documentoSencillo(
                 9, {{QStringLiteral("MONEDA"), t("USD")}, {QStringLiteral("TIPOCAMBIO"), QVariant()}});
         },
         "El documento A9 no tiene TIPOCAMBIO"},
        {"currency without decimals",
         [](GeneraCadena &f) {
             // The row leaves DECIMALES out, which is not the same as having no row. A currency
             // missing from the catalog resolves to an empty mask, and a negative number of
             // decimals to none, but a known currency without the figure stops the build.
             f.ejecuta(QStringLiteral("INSERT INTO CAT_MONEDA (C_MONEDA) VALUES ('EUR')"));
             f.documentoSencillo(9, {{QStringLiteral("MONEDA"), t("EUR")}});
         },
         "La moneda EUR no tiene decimales en el catálogo"},
        {"line without amount",
         [](GeneraCadena &f) {
             f.encabezado(9);
             f.linea(9, 1, {{QStringLiteral("IMPORTE"), QVariant()}});
         },
         "La partida 1 no tiene IMPORTE"},
        {"unit not in the catalog",
         [](GeneraCadena &f) {
             f.encabezado(9);
             f.linea(9, 1, {{QStringLiteral("CLAVEUNIDAD"), t("XYZ")}});
         },
         "La partida 1: la clave de unidad \"XYZ\" no está en el catálogo del SAT"},
        {"object of tax not in the catalog",
         [](GeneraCadena &f) {
             f.encabezado(9);
             // NULL is read as an empty code and then fails the catalog look-up, which is why the
             // message shows a pair of empty quotes and does not say that the field is missing.
             f.linea(9, 1, {{QStringLiteral("OBJETOIMP"), QVariant()}});
         },
         "La partida 1: el objeto de impuesto \"\" no está en el catálogo del SAT"},
        {"tax not in the catalog",
         [](GeneraCadena &f) {
             f.encabezado(9);
             f.linea(9, 1);
             f.impuesto(9, 1, "Traslado", "009", "Tasa", dec("1000"), dec("0.16"), dec("160"));
         },
         "La partida 1: el impuesto \"009\" no está en el catálogo del SAT"},
        {"rate missing",
         [](GeneraCadena &f) {
             f.encabezado(9);
             f.linea(9, 1);
             // With the factor Tasa the rate is required. An Exento row may leave both rate and
             // amount NULL, and the node table relies on that, so this check depends on the
             // factor.
             f.impuesto(9, 1, "Retencion", "001", "Tasa", dec("1000"), QVariant(), dec("100"));
         },
         "La partida 1 no tiene TASAOCUOTA"},
        {"issuer missing",
         [](GeneraCadena &f) {
             // VARSIS holds the issuer, who is shared by the cases, so the loop has to put a row
             // back once this one is done.
             f.ejecuta(QStringLiteral("DELETE FROM VARSIS"));
             f.documentoSencillo(9);
         },
         "No están capturados los datos del contribuyente"},
        {"malformed Liverpool fragment",
         [](GeneraCadena &f) {
             f.documentoSencillo(9);
             // The element is left open and the ampersand is bare, so the text is not well-formed
             // XML. The failure must come back as an error that names the addenda, not as a string
             // without the retail fields.
             f.inserta(QStringLiteral("ADDENDA"),
                       {{QStringLiteral("SERIE"), t("A")},
                        {QStringLiteral("FOLIO"), 9},
                        {QStringLiteral("PARTIDA"), 1},
                        {QStringLiteral("NOMBREADDENDA"), t("LIVERPOOL")},
                        {QStringLiteral("VALORCAMPO"), t("<detallista:detallista>A & B")}});
         },
         "La addenda Liverpool del documento no es un XML válido"},
        // Foreign trade 2.0 requires what 1.1 left optional.
        {"foreign trade without customs key",
         [](GeneraCadena &f) {
             // Blank text counts as missing. The next case stores NULL in another required column
             // and gets the same kind of message, so the two forms of absence are both covered.
             exportacion(f, {{QStringLiteral("CLAVEDEPEDIMENTO"), t("")}});
         },
         "El complemento de comercio exterior no tiene CLAVEDEPEDIMENTO"},
        {"foreign trade without certificate of origin",
         [](GeneraCadena &f) {
             exportacion(f, {{QStringLiteral("CERTIFICADOORIGEN"), QVariant()}});
         },
         "El complemento de comercio exterior no tiene CERTIFICADOORIGEN"},
        {"foreign trade without dollar rate",
         [](GeneraCadena &f) {
             // Zero is a stored value, so a test for NULL would let it through. The rule is that
             // the rate must be greater than zero.
             exportacion(f, {{QStringLiteral("TIPOCAMBIOUSD"), dec("0")}});
         },
         "El complemento de comercio exterior no tiene un TIPOCAMBIOUSD mayor a cero"},
        {"foreign trade without goods, as a 1.1 operation A was captured",
         [](GeneraCadena &f) {
             // The goods inserted with the complement are deleted afterwards. They are required
             // even when the row still carries operation type A, so the stored type does not
             // excuse their absence.
             exportacion(f, {{QStringLiteral("TIPOOPERACION"), t("A")}});
             f.ejecuta(QStringLiteral("DELETE FROM COMERCIOEXTERIORMERCANCIA"));
         },
         "El complemento de comercio exterior no tiene mercancías"},
    };
    // The tables that hold document 9 are emptied before each case, so one broken document cannot
    // leak into the next. DATOSELECTRONICA needs no cleaning while the refusals hold. A stored
    // string would also make a later call return early with success.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        ejecuta(QStringLiteral("DELETE FROM HONORARIOS"));
        ejecuta(QStringLiteral("DELETE FROM DETHONORARIOS"));
        ejecuta(QStringLiteral("DELETE FROM IMPUESTOS"));
        ejecuta(QStringLiteral("DELETE FROM ADDENDA"));
        ejecuta(QStringLiteral("DELETE FROM COMERCIOEXTERIOR"));
        ejecuta(QStringLiteral("DELETE FROM COMERCIOEXTERIORMERCANCIA"));
        c.prepara(*this);
        const auto s = GeneraCadena40(db(), kSesion, QStringLiteral("A"), 9);
        // This one has to stop the test, since the next line reads the error and a successful
        // result has none.
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().message.toStdString(), std::string(c.mensaje));
        EXPECT_EQ(cuenta("DATOSELECTRONICA", 9), 0);
        // The case without an issuer is recognised by its message, and a row is put back for the
        // cases after it. The name differs from the one the fixture starts with, which does no
        // harm because the messages do not mention the issuer.
        if (QString::fromUtf8(c.mensaje).startsWith(QStringLiteral("No están")))
            ejecuta(QStringLiteral("INSERT INTO VARSIS (RFC, Denominacion) VALUES ('EKU9003173C9', 'X')"));
    }
}

// ---- Resolution of the header's values -------------------------------------------------------

class Resolucion : public pruebacfdi::BaseCfdi40 {};
TELORINA_DB_TEST_SUITE(Resolucion);

// A case needs just a header: it is stored, read back as a row and passed to
// ResuelveValoresComprobante, and one resolved field is compared. No lines or taxes are inserted,
// so the resolution must depend on the header row and the catalogs alone.
TEST_P(Resolucion, settlesTheHeaderCodesAgainstTheCatalogs)
{
    // The extra currency reaches the branch for a negative number of decimals, which must give the
    // mask without decimals.
    ejecuta(QStringLiteral("INSERT INTO CAT_MONEDA (C_MONEDA, DECIMALES) VALUES ('NEG', -1)"));
    struct Caso {
        const char *por;
        QVariantMap cambios;
        // The getter turns the field under test into text, whatever its type, so that one table
        // can hold masks, codes, a flag and numbers. The flag is written as "sí" or "no".
        std::function<QString(const cfdi::ValoresComprobante &)> campo;
        const char *esperado;
    };
    using V = cfdi::ValoresComprobante;
    const auto mascara = [](const V &v) { return v.mascaraImporte; };
    const auto moneda = [](const V &v) { return v.moneda; };
    const auto condiciones = [](const V &v) { return v.condicionesDePago; };
    const auto lugar = [](const V &v) { return v.lugarExpedicion; };
    const auto publico = [](const V &v) {
        return v.publicoEnGeneral ? QStringLiteral("sí") : QStringLiteral("no");
    };
    const auto exportacion = [](const V &v) { return v.exportacion; };
    // Codes missing from their catalogs are treated differently. A currency is carried but has no
    // mask, a payment form or voucher type becomes empty, an export code stays as stored with its
    // blank, and the use of CFDI is passed on. The branch's postal code wins over the stored one:
    // 06600 replaces 01000 unless the branch is unknown. The general public needs both the generic
    // RFC and the full name. Letter case, accents and a trailing blank are forgiven, but "PUBLICO
    // GENERAL" is not.
    const Caso casos[] = {
        {"two decimals", {{QStringLiteral("MONEDA"), t("USD")}}, mascara, "#################0.00"},
        {"no decimals", {{QStringLiteral("MONEDA"), t("JPY")}}, mascara, "#################0"},
        {"six decimals", {{QStringLiteral("MONEDA"), t("BTC")}}, mascara, "#################0.000000"},
        {"negative decimals", {{QStringLiteral("MONEDA"), t("NEG")}}, mascara, "#################0"},
        {"currency not in the catalog: no mask", {{QStringLiteral("MONEDA"), t("ZZZ")}}, mascara, ""},
        {"currency not in the catalog: carried", {{QStringLiteral("MONEDA"), t("ZZZ")}}, moneda, "ZZZ"},
        {"trailing blank of the old column", {{QStringLiteral("MONEDA"), t("MXN ")}}, moneda, "MXN"},
        {"leading blank", {{QStringLiteral("MONEDA"), t(" usd")}}, moneda, "USD"},
        {"PUE pays at once", {{QStringLiteral("METODOPAGO"), t("PUE")}}, condiciones, "CONTADO"},
        {"PPD pays later", {{QStringLiteral("METODOPAGO"), t("PPD")}}, condiciones, "CREDITO"},
        {"a transfer has no terms", {{QStringLiteral("TIPODECOMPROBANTE"), t("T")}}, condiciones, ""},
        {"a payment has no terms", {{QStringLiteral("TIPODECOMPROBANTE"), t("P")}}, condiciones, ""},
        {"payment form not in the catalog",
         {{QStringLiteral("FORMAPAGO"), t("98")}},
         [](const V &v) { return v.formaPago; },
         ""},
        {"voucher type not in the catalog",
         {{QStringLiteral("TIPODECOMPROBANTE"), t("Z")}},
         [](const V &v) { return v.tipoDeComprobante; },
         ""},
        {"branch postal code rules", {{QStringLiteral("LUGAREXPEDICION"), t("01000")}}, lugar, "06600"},
        {"unknown branch keeps the stored code",
         {{QStringLiteral("SUCURSAL"), t("OTRA")}, {QStringLiteral("LUGAREXPEDICION"), t("01000")}},
         lugar,
         "01000"},
        {"general public",
         {{QStringLiteral("RFC"), t("XAXX010101000")}, {QStringLiteral("NOMBRE"), t("PUBLICO EN GENERAL")}},
         publico,
         "sí"},
        {"other letter case and an accent",
         {{QStringLiteral("RFC"), t("XAXX010101000")}, {QStringLiteral("NOMBRE"), t("Público en General")}},
         publico,
         "sí"},
        {"trailing blank",
         {{QStringLiteral("RFC"), t("XAXX010101000")}, {QStringLiteral("NOMBRE"), t("PUBLICO EN GENERAL ")}},
         publico,
         "sí"},
        {"lower-case RFC",
         {{QStringLiteral("RFC"), t("xaxx010101000")}, {QStringLiteral("NOMBRE"), t("PUBLICO EN GENERAL")}},
         publico,
         "sí"},
        {"another name",
         {{QStringLiteral("RFC"), t("XAXX010101000")}, {QStringLiteral("NOMBRE"), t("PUBLICO GENERAL")}},
         publico,
         "no"},
        {"foreign generic RFC",
         {{QStringLiteral("RFC"), t("XEXX010101000")}, {QStringLiteral("NOMBRE"), t("PUBLICO EN GENERAL")}},
         publico,
         "no"},
        {"NULL totals read as 0",
         {{QStringLiteral("TOTALIMPUESTOSTRASLADADOS"), QVariant()},
          {QStringLiteral("COMP_RELACIONADOS"), QVariant()}},
         [](const V &v) -> QString {
             // The two values are joined to check both at once: a decimal 0 prints as "0" and the
             // integer 0 as "0", hence "00". A NULL total therefore reads as zero and not as an
             // error.
             return v.totalImpuestosTrasladados.toString() + QString::number(v.compRelacionados);
         },
         "00"},
        {"export code trimmed for the look-up",
         {{QStringLiteral("Exportacion"), t(" 02")}},
         exportacion,
         "02"},
        {"export code not in the catalog kept as stored",
         {{QStringLiteral("Exportacion"), t(" 09")}},
         exportacion,
         " 09"},
        {"use of CFDI carried as captured",
         {{QStringLiteral("USOCFDI"), t("ZZZ")}},
         [](const V &v) { return v.usoCFDI; },
         "ZZZ"},
    };
    // The counter is raised before use, so the cases take folios from 101 and stay below the 200
    // and 201 used afterwards. Distinct folios matter because the header is queried by folio
    // without its series.
    int folio = 100;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        encabezado(++folio, c.cambios);
        auto h = db().query(QStringLiteral("SELECT * FROM HONORARIOS WHERE FOLIO = ?"), {folio});
        ASSERT_TRUE(h.ok() && h->size() == 1);
        auto v = cfdi::ResuelveValoresComprobante(db(), h->first());
        ASSERT_TRUE(v.ok()) << v.error().text().toStdString();
        // Both sides become UTF-8 std::string, which gtest prints readably on failure. A null
        // QString and an empty one give the same text here, so "" stands for either.
        EXPECT_EQ(c.campo(*v).toStdString(), QString::fromUtf8(c.esperado).toStdString());
    }

    // A branch whose postal code is "0" takes the stored place of issue, or nothing.
    ejecuta(QStringLiteral("UPDATE SUCURSALES SET CP = '0'"));
    // The UPDATE above comes after the table because the branch cases there need the postal code
    // 06600. With "0" the branch counts as having none: header 200 falls back to its stored 01000,
    // and header 201, where that is NULL, ends up empty.
    encabezado(200, {{QStringLiteral("LUGAREXPEDICION"), t("01000")}});
    encabezado(201, {{QStringLiteral("LUGAREXPEDICION"), QVariant()}});
    for (const auto &[folioCp, esperado] : {std::pair{200, "01000"}, std::pair{201, ""}}) {
        auto h = db().query(QStringLiteral("SELECT * FROM HONORARIOS WHERE FOLIO = ?"), {folioCp});
        ASSERT_TRUE(h.ok() && h->size() == 1);
        auto v = cfdi::ResuelveValoresComprobante(db(), h->first());
        ASSERT_TRUE(v.ok());
        EXPECT_EQ(v->lugarExpedicion.toStdString(), std::string(esperado));
    }
}

// ---- The nodes of the original string ----------------------------------------------------------

struct CasoCadena {
    const char *por;
    // The function receives the folio it must use. Inserting under another one would leave the
    // document that is read afterwards incomplete or missing.
    std::function<void(GeneraCadena &, int)> prepara;
    // Fragments include the bars around the values, so they check neighbours and order as well as
    // presence. Two bars at the end of a fragment can pin the end of the string, but in the middle
    // they mean an empty field.
    std::vector<const char *> contiene;
    // Texts that must not appear, usually a stored value that the rules leave out. They carry bars
    // where the bare digits could turn up inside another value.
    std::vector<const char *> noContiene;
};

// The case that uses this also sets the header's COMP_RELACIONADOS column to 1. The column and the
// table share their name but are separate data.
void relacionado(GeneraCadena &f, int folio, const char *tipo, const char *uuid)
{
    f.inserta(QStringLiteral("COMP_RELACIONADOS"), {{QStringLiteral("SERIE"), t("A")},
                                                    {QStringLiteral("FOLIO"), folio},
                                                    {QStringLiteral("TIPORELACION"), t(tipo)},
                                                    {QStringLiteral("UUID"), t(uuid)}});
}

// `control` is also used as PARTIDA, which ties the customs number to the line with that number.
// For example, a 2 puts it on the second line.
void aduana(GeneraCadena &f, int folio, int control, const char *numero)
{
    f.inserta(QStringLiteral("DATOSADUANALES"), {{QStringLiteral("SERIE"), t("A")},
                                                 {QStringLiteral("FOLIO"), folio},
                                                 {QStringLiteral("CONTROL"), control},
                                                 {QStringLiteral("PARTIDA"), control},
                                                 {QStringLiteral("NOPEDIMENTOCONCATENADO"), t(numero)}});
}

// One IMPLOCALES row has columns for both kinds of tax, so the kind that is not wanted is filled
// with zeros and an empty description. `total` repeats the total of the kind on its rows: two
// retention rows with 20 each are expected as 20.00, not 40.00.
void local(GeneraCadena &f, int folio, bool retencion, const char *desc, const char *tasa,
           const char *importe, const char *total)
{
    // `p` is the ending of the columns that receive the values and `o` that of the opposite kind.
    // With a retention, "TASA" plus `p` gives TASARETENCIONES. The descriptions follow another
    // pattern, DESC plus the kind, and are chosen separately.
    const QString p = retencion ? QStringLiteral("RETENCIONES") : QStringLiteral("TRASLADADOS");
    const QString o = retencion ? QStringLiteral("TRASLADADOS") : QStringLiteral("RETENCIONES");
    f.inserta(
        QStringLiteral("IMPLOCALES"),
        {{QStringLiteral("SERIE"), t("A")},
         {QStringLiteral("FOLIO"), folio},
         {QStringLiteral("VERSION"), t("1.0")},
         {QStringLiteral("TOTAL") + p, dec(total)},
         {QStringLiteral("IMPORTE") + p, dec(importe)},
         {QStringLiteral("TASA") + p, dec(tasa)},
         {(retencion ? QStringLiteral("DESCRETENCIONES") : QStringLiteral("DESCTRASLADADOS")), t(desc)},
         {QStringLiteral("TOTAL") + o, 0},
         {QStringLiteral("IMPORTE") + o, 0},
         {QStringLiteral("TASA") + o, 0},
         {(retencion ? QStringLiteral("DESCTRASLADADOS") : QStringLiteral("DESCRETENCIONES")), QString()}});
}

// Fields that do not apply are passed as empty text, not NULL. Which stored fields reach the
// string depends on the process and the committee, so cases may fill in values that must stay out.
void ine(GeneraCadena &f, int folio, int partida, const char *proceso, const char *comite, const char *contab,
         const char *entidad, const char *ambito, const char *idContab)
{
    f.inserta(QStringLiteral("REGINE"), {{QStringLiteral("SERIE"), t("A")},
                                         {QStringLiteral("FOLIO"), folio},
                                         {QStringLiteral("PARTIDA"), partida},
                                         {QStringLiteral("TIPOPROCESO"), t(proceso)},
                                         {QStringLiteral("TIPOCOMITE"), t(comite)},
                                         {QStringLiteral("CONTABILIDAD"), t(contab)},
                                         {QStringLiteral("CLAVEENTIDAD"), t(entidad)},
                                         {QStringLiteral("AMBITO"), t(ambito)},
                                         {QStringLiteral("IDCONTABILIDAD"), t(idContab)}});
}

// The use, the tax regime and the postal code stored here differ from what the string must carry.
// The expected receiver has 06600, 616 and S01, so G03, 601 or 86991 in that place would mean that
// the stored values were copied.
const QVariantMap kPublico{{QStringLiteral("RFC"), t("XAXX010101000")},
                           {QStringLiteral("NOMBRE"), t("PUBLICO EN GENERAL")},
                           {QStringLiteral("USOCFDI"), t("G03")},
                           {QStringLiteral("RegimenFiscalReceptor"), t("601")},
                           {QStringLiteral("CP"), t("86991")}};

// Months and year are fixed, so with the periodicity 05 the global node is expected as 05, 13,
// 2024, in that order.
void global(GeneraCadena &f, int folio, const char *periodicidad)
{
    f.inserta(QStringLiteral("INFORMACIONGLOBAL"), {{QStringLiteral("Serie"), t("A")},
                                                    {QStringLiteral("Folio"), folio},
                                                    {QStringLiteral("Periodicidad"), t(periodicidad)},
                                                    {QStringLiteral("Meses"), t("13")},
                                                    {QStringLiteral("Año"), t("2024")}});
}

// A foreign-trade row with the issuer's Mexican address and one good.
void cce(GeneraCadena &f, int folio, const QVariantMap &cambios)
{
    // Three layers build the row: the shared base, the fields this file needs, and `cambios` last,
    // so that a case has the final word on a column. Applying them in another order would let a
    // default hide the value under test.
    QVariantMap r = pruebacfdi::exportacionCce();
    r.insert({{QStringLiteral("SERIE"), t("A")},
              {QStringLiteral("FOLIO"), folio},
              {QStringLiteral("ECURP"), t("PEPJ800101HDFRRN01")},
              {QStringLiteral("ECOLONIA"), t("Juárez")},
              {QStringLiteral("PNUMREGIDTRIB"), t("OWN-1")},
              {QStringLiteral("PRESIDENCIAFISCAL"), t("México")}});
    for (auto it = cambios.begin(); it != cambios.end(); ++it)
        r.insert(it.key(), it.value());
    f.inserta(QStringLiteral("COMERCIOEXTERIOR"), r);
    // NOIDENTIFICACION repeats the article of the default line, RENTA-01. The two dollar amounts
    // have two decimals, and the case about wider decimals overwrites them after the insertion.
    f.inserta(QStringLiteral("COMERCIOEXTERIORMERCANCIA"),
              {{QStringLiteral("SERIE"), t("A")},
               {QStringLiteral("FOLIO"), folio},
               {QStringLiteral("NOIDENTIFICACION"), t("RENTA-01")},
               {QStringLiteral("UNIDADADUANA"), t("06")},
               {QStringLiteral("VALORUNITARIOADUANA"), dec("57.14")},
               {QStringLiteral("VALORDOLARES"), dec("57.14")}});
}

// The rate has four decimals, so the expected 17.123400 shows that it is padded to six and not
// written with the currency's two.
const QVariantMap kDolares{{QStringLiteral("MONEDA"), t("USD")},
                           {QStringLiteral("TIPOCAMBIO"), dec("17.1234")}};

// The cases share one database and run in order. Their documents are kept apart by folio, but
// changes to the series, the branch or the issuer affect the following cases until the loop that
// runs them puts the values back.
std::vector<CasoCadena> casosCadena()
{
    using F = GeneraCadena;
    return {
        {"transfer: amounts 0, no payment fields",
         [](F &f, int n) {
             // The stored discount of 5 and the ordinary totals have to disappear. A transfer
             // writes 0.00 for subtotal and total and leaves out payment form, terms, method,
             // discount and tax summary.
             f.documentoSencillo(
                 n, {{QStringLiteral("TIPODECOMPROBANTE"), t("T")}, {QStringLiteral("DESCUENTO"), dec("5")}});
         },
         {"|30001000000500003416|0.00|MXN|0.00|T|01|06600|"},
         {"|03|", "CONTADO", "|PUE|", "|5.00|", "|160.00|"}},
        {"foreign currency: the rate with six decimals",
         [](F &f, int n) { f.documentoSencillo(n, kDolares); },
         {"|1000.00|USD|17.123400|1160.00|I|"},
         {}},
        {"MXN and XXX carry no rate",
         [](F &f, int n) {
             // The rate is stored, yet for MXN it must not be written. Both ways it could be
             // formatted, with two and with six decimals, are ruled out.
             f.documentoSencillo(n, {{QStringLiteral("TIPOCAMBIO"), dec("17")}});
         },
         {"|1000.00|MXN|1160.00|"},
         {"|17.00|", "|17.000000|"}},
        {"a discount of 12.5",
         [](F &f, int n) {
             // The currency's mask completes the amount to 12.50. The discount stands between the
             // subtotal and the currency.
             f.documentoSencillo(n, {{QStringLiteral("DESCUENTO"), dec("12.5")}});
         },
         {"|1000.00|12.50|MXN|"},
         {}},
        {"empty optional fields leave no field, empty required ones leave an empty field",
         [](F &f, int n) {
             // The certificate is required, so its NULL gives the empty field between 03 and
             // CREDITO. Export code and place of issue do the same after I, hence three bars in a
             // row. The payment method is optional and leaves no field. The branch must have "0",
             // because otherwise its postal code would fill the place of issue.
             f.ejecuta(QStringLiteral("UPDATE CLAFIEL SET CERTIFICADO = NULL"));
             f.ejecuta(QStringLiteral("UPDATE SUCURSALES SET CP = '0'"));
             f.documentoSencillo(n, {{QStringLiteral("METODOPAGO"), QVariant()},
                                     {QStringLiteral("LUGAREXPEDICION"), QVariant()},
                                     {QStringLiteral("Exportacion"), QVariant()}});
         },
         {"|03||CREDITO|", "|I|||EKU9003173C9|"},
         {}},
        {"general public: global information first, generic receiver, generic line",
         [](F &f, int n) {
             f.encabezado(n, kPublico);
             global(f, n, "05");
             // The stored line is replaced by a generic one: key 01010101, quantity 1, unit ACT,
             // description Venta. With a quantity of 1 the unit price becomes the whole amount, so
             // 3 at 100 is written as 300.000000 twice. The article code stays, and the property
             // account is dropped.
             f.linea(n, 1,
                     {{QStringLiteral("CANTIDAD"), 3},
                      {QStringLiteral("PRECIO"), dec("100")},
                      {QStringLiteral("IMPORTE"), dec("300")},
                      {QStringLiteral("CLAVEPREDIAL"), t("123")}});
             f.impuesto(n, 1, "Traslado", "002", "Tasa", dec("300"), dec("0.16"), dec("48"));
             // The retention and the customs number that follows belong to the stored line and
             // must not reach the generic one. The summary keeps the transferred 48.00 but closes
             // with 160.00, the header's total and not the sum of the rows.
             f.impuesto(n, 1, "Retencion", "001", "Tasa", dec("300"), dec("0.10"), dec("30"));
             aduana(f, n, 1, "21  47  3807  8003832");
         },
         {"|PUE|06600|05|13|2024|EKU9003173C9|ESCUELA KEMPER URGATE|621|XAXX010101000|PUBLICO EN "
          "GENERAL|06600|616|S01|",
          "|01010101|RENTA-01|1.000000|ACT|Venta|300.000000|300.000000|02|300.000000|002|Tasa|0.160000|48."
          "000000|"
          "300.00|002|Tasa|0.160000|48.00|160.00||"},
         {"|001|", "3807", "|123|", "Servicio"}},
        {"general public in other letter case: the global node, the name as the tax authority writes it",
         [](F &f, int n) {
             QVariantMap h = kPublico;
             h.insert(QStringLiteral("NOMBRE"), t("Público en General"));
             f.documentoSencillo(n, h);
             global(f, n, "05");
         },
         {"|06600|05|13|2024|", "|621|XAXX010101000|PUBLICO EN GENERAL|06600|616|S01|"},
         {"|G03|", "Público"}},
        {"related documents: types in order, UUIDs in order",
         [](F &f, int n) {
             // The rows go in out of order, so the sorted result cannot come from the order of
             // insertion. Type 01 precedes 04, the UUIDs ascend within a type, and the type is
             // written once for its group.
             f.documentoSencillo(n, {{QStringLiteral("COMP_RELACIONADOS"), 1}});
             relacionado(f, n, "04", "BBBBBBBB-0000-0000-0000-000000000002");
             relacionado(f, n, "01", "AAAAAAAA-0000-0000-0000-000000000002");
             relacionado(f, n, "04", "BBBBBBBB-0000-0000-0000-000000000001");
             relacionado(f, n, "01", "AAAAAAAA-0000-0000-0000-000000000001");
         },
         {"|06600|01|AAAAAAAA-0000-0000-0000-000000000001|AAAAAAAA-0000-0000-0000-000000000002|04|"
          "BBBBBBBB-0000-0000-0000-000000000001|BBBBBBBB-0000-0000-0000-000000000002|EKU9003173C9|"},
         {}},
        {"foreign receiver with the foreign-trade complement: residence and registration",
         [](F &f, int n) {
             f.documentoSencillo(n, {{QStringLiteral("RFC"), t("XEXX010101000")},
                                     {QStringLiteral("COMPLEMENTO"), t("CExterior")},
                                     {QStringLiteral("RESIDENCIAFISCAL"), t("USA")},
                                     {QStringLiteral("NUMREGIDTRIB"), t("123456789")}});
             aduana(f, n, 1, "21  47  3807  8003832");
         },
         {"|XEXX010101000|UNIVERSIDAD ROBOTICA ESPAÑOLA|06600|USA|123456789|616|S01|"},
         {"3807"}},
        {"foreign receiver without registration: neither",
         [](F &f, int n) {
             // The residence is stored but there is no registration number. The two go together,
             // so USA is left out as well.
             f.documentoSencillo(n, {{QStringLiteral("RFC"), t("XEXX010101000")},
                                     {QStringLiteral("COMPLEMENTO"), t("CExterior")},
                                     {QStringLiteral("RESIDENCIAFISCAL"), t("USA")}});
         },
         {"|06600|616|S01|"},
         {"|USA|"}},
        {"issuer's name with an apostrophe, no attribute of the acquirer",
         [](F &f, int n) {
             // The doubled quote is SQL escaping and stores a single apostrophe. The name is
             // written in capitals with its inner blanks reduced to one, and an attribute made of
             // blanks counts as absent, so the regime 601 is followed directly by the receiver.
             f.ejecuta(QStringLiteral(
                 "UPDATE VARSIS SET Denominacion = 'o''brien  y asociados', FacAtrAdquirente = '  '"));
             f.documentoSencillo(n);
         },
         {"|EKU9003173C9|O'BRIEN Y ASOCIADOS|601|URE180429TM6|"},
         {}},
        {"lines: object 01 carries no taxes, exempt, codes and rates, small discount, customs, property",
         [](F &f, int n) {
             f.encabezado(n);
             // Object 01 means that the line writes no taxes, even though a tax row exists for it.
             // That is why 160.000000 must be missing.
             f.linea(n, 1, {{QStringLiteral("OBJETOIMP"), t("01")}});
             f.impuesto(n, 1, "Traslado", "002", "Tasa", dec("1000"), dec("0.16"), dec("160"));
             // The acute accent used as an apostrophe in the article becomes a real one. Runs of
             // blanks in the description shrink to one, but its letter case is kept. A property
             // account made of blanks leaves no field, and a discount of 0.01 is still written.
             f.linea(n, 2,
                     {{QStringLiteral("ARTICULO"), t("O'HARA\u00B4S")},
                      {QStringLiteral("DESCUENTOART"), dec("0.01")},
                      {QStringLiteral("DESCRIPCION"), t("l'été  de   Ana")},
                      {QStringLiteral("CLAVEPREDIAL"), t("   ")}});
             // An exempt tax writes base, code and factor, with no rate or amount. The code 2 is
             // completed to 002 in the string.
             f.impuesto(n, 2, "Traslado", "2", "Exento", dec("1000"), QVariant(), QVariant());
             f.impuesto(n, 2, "Retencion", "001", "Tasa", dec("1000"), dec("0.1"), dec("100"));
             aduana(f, n, 2, "21  47  3807  8003832");
             // The look-up uses the code as the row has it, so the catalog needs a 2 besides 002,
             // or the document would be refused as with "009". Inserting it last is fine because
             // nothing is read until the preparation ends.
             f.ejecuta(QStringLiteral("INSERT INTO CAT_IMPUESTO (C_IMPUESTO) VALUES ('2')"));
         },
         {"|Renta del local 5|1000.000000|1000.000000|01|80131500|O'HARA'S|",
          "|l'été de "
          "Ana|1000.000000|1000.000000|0.010000|02|1000.000000|002|Exento|1000.000000|001|Tasa|0.100000|"
          "100.000000|21 47 3807 8003832|001|100.00|0.00|1000.00|002|Exento||"},
         {"|160.000000|"}},
        {"summary: groups by tax, factor and rate; the header's totals",
         [](F &f, int n) {
             // The rows add up to 320, so the 999.99 at the end of the string can only come from
             // the header. The summary does not recalculate the total.
             f.encabezado(n, {{QStringLiteral("TOTALIMPUESTOSTRASLADADOS"), dec("999.99")}});
             for (int p = 1; p <= 4; ++p)
                 f.linea(n, p);
             // Two rows at 0.16 merge into base 2000.00 and amount 320.00. The zero rate and
             // Exento have the same tax and base but stay apart: the first writes 0.000000 and
             // 0.00, the second neither. Merging them would lose the difference between taxed at
             // zero and exempt.
             f.impuesto(n, 1, "Traslado", "002", "Tasa", dec("1000"), dec("0.16"), dec("160"));
             f.impuesto(n, 2, "Traslado", "002", "Tasa", dec("1000"), dec("0.16"), dec("160"));
             f.impuesto(n, 3, "Traslado", "002", "Tasa", dec("1000"), dec("0"), dec("0"));
             f.impuesto(n, 4, "Traslado", "002", "Exento", dec("1000"), QVariant(), QVariant());
         },
         {"|1000.00|002|Exento|1000.00|002|Tasa|0.000000|0.00|2000.00|002|Tasa|0.160000|320.00|999.99||"},
         {}},
        {"no tax rows: no summary",
         [](F &f, int n) {
             // Without tax rows the string ends right after the line, and the total of 160.00 kept
             // in the header is not written on its own.
             f.encabezado(n);
             f.linea(n, 1, {{QStringLiteral("OBJETOIMP"), t("01")}});
         },
         {"|1000.000000|01||"},
         {"|160.00|"}},
        {"local taxes: retentions before transfers, totals, rounding, zero rows left out",
         [](F &f, int n) {
             // The transferred tax goes in first but is written after the retention. The rate
             // 1.127 is rounded to 1.13, the description loses its outer blanks, and the row with
             // amount 0 is dropped. The ampersand stays as it is, because the string is plain text
             // and not XML.
             f.documentoSencillo(n, {{QStringLiteral("TIPODECOMPROBANTE"), t("T")}});
             local(f, n, false, "ISH & más", "3", "30", "30");
             local(f, n, true, " Obra ", "1.127", "20", "20");
             local(f, n, true, "Cero", "1", "0", "20");
         },
         {"|T|01|06600|", "|1.0|20.00|30.00|Obra|1.13|20.00|ISH & más|3.00|30.00||"},
         {"Cero"}},
        {"only transferred local taxes: retentions total 0.00",
         [](F &f, int n) {
             f.documentoSencillo(n);
             // The description is required, so an empty one leaves an empty field before 3.00. The
             // total of retentions is written as 0.00 although there are none.
             local(f, n, false, "", "3", "30", "30");
         },
         {"|160.00|1.0|0.00|30.00||3.00|30.00||"},
         {}},
        {"electoral, national executive committee: no entities",
         [](F &f, int n) {
             // The blanks around the code are trimmed before it is compared. For this committee
             // the node ends with the accounting number CONT1, without an entity.
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t(" INE ")}});
             ine(f, n, 0, "Ordinario", "Ejecutivo Nacional", "CONT1", "", "", "");
         },
         {"|160.00|1.1|Ordinario|Ejecutivo Nacional|CONT1||"},
         {}},
        {"electoral campaign with two entities, after the local taxes",
         [](F &f, int n) {
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t("INE")}});
             local(f, n, false, "ISH", "3", "30", "30");
             // The rows are inserted in reverse, and the string puts AGU before BCN, which follows
             // PARTIDA. The empty accounting number of BCN leaves no field.
             ine(f, n, 2, "Campaña", "", "", "BCN", "Federal", "");
             ine(f, n, 1, "Campaña", "", "", "AGU", "Local", "ID1");
         },
         {"|ISH|3.00|30.00|1.1|Campaña|AGU|Local|ID1|BCN|Federal||"},
         {}},
        {"electoral state committee: committee and accounts, no scope",
         [](F &f, int n) {
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t("INE")}});
             // The accounting value X and the scope are stored but do not apply to a state
             // committee. The entity is followed directly by its own accounting number, ID1.
             ine(f, n, 1, "Ordinario", "Ejecutivo Estatal", "X", "AGU", "Local", "ID1");
         },
         {"|1.1|Ordinario|Ejecutivo Estatal|AGU|ID1||"},
         {"Local"}},
        {"the code in lower case, or without rows, selects nothing",
         [](F &f, int n) {
             // Blanks are forgiven in the complement's code, but letter case is not. The row
             // exists, so the code alone decides that nothing is written.
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t("ine")}});
             ine(f, n, 1, "Campaña", "", "", "AGU", "Local", "ID1");
         },
         {"|160.00||"},
         {"|1.1|"}},
        {"foreign trade 2.0 of a natural person: CURP; a stored 1.1 operation type and subdivision stay out",
         [](F &f, int n) {
             // An RFC of 13 characters belongs to a natural person, and then the CURP is written
             // before the address. The version is 2.0 even though the row says 1.1. The operation
             // type A and the subdivision are kept out.
             f.ejecuta(QStringLiteral("UPDATE VARSIS SET RFC = 'PEPJ800101AB1'"));
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t("CExterior")}});
             cce(f, n,
                 {{QStringLiteral("TIPOOPERACION"), t("A")},
                  {QStringLiteral("MOTIVOTRASLADO"), t("02")},
                  {QStringLiteral("VERSION"), t("1.1")}});
         },
         {"|160.00|2.0|02|A1|0|FOB|17.50|57.14|PEPJ800101HDFRRN01|Av. Reforma|0001|015|CMX|MEX|06600|"
          "RENTA-01|06|57.14|57.14||"},
         {"|1.1|", "|2.0|02|A|", "|FOB|0|"}},
        {"foreign trade of a company: no CURP; a transfer for its owner carries the owner",
         [](F &f, int n) {
             // The issuer's RFC has 12 characters, so the CURP is left out although the row has
             // one. Transfer reason 05 adds the owner's registration after the address, with the
             // country as MEX where the row says México. The previous case stores the same owner
             // but uses reason 02, and does not write it.
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t("CExterior")},
                                     {QStringLiteral("TIPODECOMPROBANTE"), t("T")}});
             cce(f, n, {{QStringLiteral("MOTIVOTRASLADO"), t("05")}});
         },
         {"|2.0|05|A1|0|FOB|17.50|57.14|Av. "
          "Reforma|0001|015|CMX|MEX|06600|OWN-1|MEX|RENTA-01|06|57.14|57.14||"},
         {"PEPJ800101HDFRRN01"}},
        {"foreign trade 2.0 writes the goods' wider decimals",
         [](F &f, int n) {
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t("CExterior")}});
             cce(f, n, {});
             // The amounts are changed for this folio alone, so the other cases keep 57.14. They
             // are written with the decimals they have, six and four, and are not cut or padded to
             // a common width.
             f.ejecuta(QStringLiteral("UPDATE COMERCIOEXTERIORMERCANCIA SET VALORUNITARIOADUANA = 57.142857, "
                                      "VALORDOLARES = 57.1429 WHERE FOLIO = %1")
                           .arg(n));
         },
         {"|RENTA-01|06|57.142857|57.1429||"},
         {}},
        {"construction services without their row, a notary of an unknown state",
         [](F &f, int n) {
             // The complement is named but has no row of its own, and the notary's state is not a
             // real one. Neither is an error: the string ends after the tax summary.
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t("SPCONSTRUCCION")}});
             f.inserta(QStringLiteral("NOTARIOSPUBLICOS"),
                       {{QStringLiteral("SERIE"), t("A")},
                        {QStringLiteral("FOLIO"), n},
                        {QStringLiteral("ENTIDADFEDERATIVA"), t("ATLANTIDA")}});
         },
         {"|160.00||"},
         {"|1.0|"}},
        {"education complement once, after the last line",
         [](F &f, int n) {
             f.encabezado(n, {{QStringLiteral("COMPLEMENTO"), t("IEDU")}});
             f.linea(n, 1, {{QStringLiteral("OBJETOIMP"), t("01")}});
             // The article COLEGIATURA is on the second line, and the education fields follow that
             // line. They are expected once, not once per line. The payer's RFC, stored as CORTO,
             // is left out.
             f.linea(
                 n, 2,
                 {{QStringLiteral("OBJETOIMP"), t("01")}, {QStringLiteral("ARTICULO"), t("COLEGIATURA")}});
             f.inserta(QStringLiteral("REGIEDU"), {{QStringLiteral("SERIE"), t("A")},
                                                   {QStringLiteral("FOLIO"), n},
                                                   {QStringLiteral("NOMBREALUMNO"), t("MARIA LOPEZ")},
                                                   {QStringLiteral("CURP"), t("LODM100101MDFPZR09")},
                                                   {QStringLiteral("NIVELEDUCATIVO"), t("Primaria")},
                                                   {QStringLiteral("AUTRVOE"), t("RVOE-1")},
                                                   {QStringLiteral("RFCPAGO"), t("CORTO")}});
         },
         {"|01|80131500|COLEGIATURA|1.000000|E48|Servicio|Renta del local 5|1000.000000|1000.000000|01|1.0|"
          "MARIA LOPEZ|LODM100101MDFPZR09|Primaria|RVOE-1||"},
         {"CORTO"}},
        {"a Liverpool row anywhere gives the retail-detail fields",
         [](F &f, int n) {
             f.documentoSencillo(n);
             // The retail fragment is stored in pieces, one per row, and even its opening tag is
             // split over two of them. No row is valid XML by itself, so the text has to be joined
             // before it is parsed. Blanks in a value are reduced as elsewhere, giving "45 00".
             const QStringList lineas = {
                 t("\t\t<detallista:detallista documentStructureVersion=\"AMC8.1\""),
                 t(" xmlns:detallista=\"http://www.sat.gob.mx/detallista\" >"),
                 t("\t\t\t<detallista:orderIdentification><detallista:referenceIdentification type=\"ON\">  "
                   "45  00 "
                   "</detallista:referenceIdentification></detallista:orderIdentification>"),
                 t("\t\t\t<detallista:buyer><detallista:gln>7504000107903</detallista:gln></"
                   "detallista:buyer>"),
                 t("\t\t</detallista:detallista>")};
             // A row of another addenda comes first, so looking at the first row alone would miss
             // the Liverpool ones. Its text must not be mixed into the fragment either.
             f.inserta(QStringLiteral("ADDENDA"), {{QStringLiteral("SERIE"), t("A")},
                                                   {QStringLiteral("FOLIO"), n},
                                                   {QStringLiteral("PARTIDA"), 1},
                                                   {QStringLiteral("NOMBREADDENDA"), t("SANOFI")},
                                                   {QStringLiteral("VALORCAMPO"), t("<otra/>")}});
             // The pieces take PARTIDA 2 to 6, after the row above, and that number records the
             // order in which they have to be joined.
             for (int i = 0; i < lineas.size(); ++i)
                 f.inserta(QStringLiteral("ADDENDA"), {{QStringLiteral("SERIE"), t("A")},
                                                       {QStringLiteral("FOLIO"), n},
                                                       {QStringLiteral("PARTIDA"), i + 2},
                                                       {QStringLiteral("NOMBREADDENDA"), t("LIVERPOOL")},
                                                       {QStringLiteral("VALORCAMPO"), lineas.at(i)}});
         },
         {"|160.00|AMC8.1|45 00|7504000107903|||||"},
         {}},
    };
}

TEST_P(GeneraCadena, writesEveryNodeByItsRules)
{
    // The folio is raised before use, so the first case is document 301. A fresh number per case
    // replaces the cleaning of tables done for the refused documents.
    int folio = 300;
    for (const auto &c : casosCadena()) {
        SCOPED_TRACE(c.por);
        ++folio;
        c.prepara(*this, folio);
        // The string is built in memory, so the cases neither depend on a stored record nor leave
        // one.
        const QString s = cadena(folio);
        // These checks do not stop the test, so one run shows the missing and the extra fragments
        // of a case together, along with the whole string.
        for (const char *parte : c.contiene)
            EXPECT_TRUE(s.contains(QString::fromUtf8(parte)))
                << "falta: " << parte << "\nen: " << s.toStdString();
        for (const char *parte : c.noContiene)
            EXPECT_FALSE(s.contains(QString::fromUtf8(parte)))
                << "sobra: " << parte << "\nen: " << s.toStdString();
        // Shared rows that some cases alter are put back here. Without this, the natural person's
        // RFC would still be in VARSIS for the company case, which would then write a CURP.
        ejecuta(QStringLiteral("UPDATE CLAFIEL SET CERTIFICADO = '30001000000500003416'"));
        ejecuta(QStringLiteral("UPDATE SUCURSALES SET CP = '06600'"));
        // The issuer is stored in mixed and lower case, while the cases expect EKU9003173C9 and
        // ESCUELA KEMPER URGATE. Writing the stored text unchanged would therefore fail them.
        ejecuta(QStringLiteral("UPDATE VARSIS SET RFC = 'eku9003173c9', Denominacion = 'Escuela Kemper "
                               "Urgate', FacAtrAdquirente = NULL"));
    }
}

} // namespace

/*
 * Prepares a database in which lease receipts can be stored and gives tests short calls to write
 * them. SetUp fills the catalogs first, then the issuer, branch and series, so a test body only
 * has to add its documents. The header and line builders start from a map of default columns, lay
 * the caller's changes over it and hand the result to inserta, which turns it into one INSERT run
 * by ejecuta. Series and folio tie the rows of a receipt together, so the calls that build one
 * document must all get the same folio. Nothing here calculates: amounts are stored as given, and
 * a test that changes one must change those that depend on it.
 */
#pragma once

// A database with the program's whole schema, the SAT catalog rows the lease receipts below use,
// the issuer, a branch and series "A" with the test CSD; and builders of lease receipts.

#include "Cfdi40Prueba.h"
#include "platform/text/Base64.h"
#include "schema/Esquema.h"
#include "support/BaseEsquema.h"
#include "support/Literales.h"
#include "support/TestDb.h"

#include <QDateTime>
#include <QFileInfo>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace pruebacfdi {

// Passes a decimal as its text, so that 57.14 reaches the query without a detour through a binary
// double.
inline QVariant dec(const char *texto)
{
    return QString::fromLatin1(texto);
}

using testsupport::t;

inline const cfdi::Sesion kSesion{QStringLiteral("ADMIN"), QStringLiteral("CAJA1")};

// The foreign-trade row's terms of a definitive export and its issuer's address in Mexico City.
inline QVariantMap exportacionCce()
{
    // The total in dollars is the 1000 pesos of the default line at this exchange rate: 1000 /
    // 17.5 = 57.142857, rounded to 57.14.
    return {
        {QStringLiteral("TIPOOPERACION"), t("2")},       {QStringLiteral("CLAVEDEPEDIMENTO"), t("A1")},
        {QStringLiteral("CERTIFICADOORIGEN"), t("0")},   {QStringLiteral("INCOTERM"), t("FOB")},
        {QStringLiteral("SUBDIVISION"), t("0")},         {QStringLiteral("TIPOCAMBIOUSD"), dec("17.5")},
        {QStringLiteral("TOTALUSD"), dec("57.14")},      {QStringLiteral("ECALLE"), t("Av. Reforma")},
        {QStringLiteral("EMUNICIPIO"), t("Cuauhtémoc")}, {QStringLiteral("EESTADO"), t("Ciudad de México")},
        {QStringLiteral("EPAIS"), t("México")},          {QStringLiteral("ECODIGOPOSTAL"), t("06600")}};
}

class BaseCfdi40 : public testsupport::BaseEsquema {
public:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        // A skip or a fatal failure in the base class only returns from its own SetUp, so it must
        // be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(carpeta.isValid());
        catalogos();
        // The two names differ, so a test can tell from which column an issuer's name was taken.
        // The RFC is kept in lower case here, while the file names of the test CSD have it in
        // upper case.
        ejecuta(QStringLiteral("INSERT INTO VARSIS (RFC, Denominacion, CONTRIBUYENTE) VALUES (?, ?, ?)"),
                {QStringLiteral("eku9003173c9"), QStringLiteral("Escuela Kemper Urgate"),
                 QStringLiteral("ESCUELA KEMPER URGATE SA DE CV")});
        ejecuta(QStringLiteral(
            "INSERT INTO SUCURSALES (SUCURSAL, DESCRIPCION, CP) VALUES ('MATRIZ', 'Matriz', '06600')"));
        // The six marks are, in order, key file name, certificate file name, password in Base64,
        // folder, key bytes and certificate bytes. The folder ends in a slash so that a file name
        // can be appended to it. SetUp copies no file there; the contents are only in the last two
        // columns. The certificate number carries a trailing blank, which its reader has to cope
        // with. An unreadable test file does not stop this insert: contenidoPrueba then gives
        // empty bytes.
        ejecuta(QStringLiteral(
                    "INSERT INTO CLAFIEL (serie, TIPO_DOCUMENTO, SUCURSAL, CERTIFICADO, archivo, archivocer, "
                    "clave, ruta, DATOSLLAVE, DATOSCER) VALUES ('A', 'Arrendamientos', 'MATRIZ', "
                    "'30001000000500003416 ', ?, ?, ?, ?, ?, ?)"),
                {QFileInfo(llavePrueba()).fileName(), QFileInfo(certificadoPrueba()).fileName(),
                 platform::text::CodificaBase64(kContrasenaPrueba),
                 QString(carpeta.path() + QLatin1Char('/')), contenidoPrueba(llavePrueba()),
                 contenidoPrueba(certificadoPrueba())});
    }

    // A failed statement is fatal for the test, but the assertion returns only from this method.
    // The calling builder goes on with its next statement, so the first failure reported is the
    // one to look at.
    void ejecuta(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().exec(sql, params);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString() << "\n" << sql.toStdString();
    }

    // Uses EXPECT because a gtest ASSERT cannot stand in a method that returns a value. After a
    // failed query the test goes on with a null QVariant.
    QVariant valor(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().scalar(sql, params);
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        return r ? *r : QVariant();
    }

    // Walks the map once and fills the three lists in step, so each mark meets its own value:
    // {FOLIO: 7, SERIE: "A"} gives (FOLIO,SERIE) VALUES (?,?) with 7 and "A". Values are bound,
    // but the table and column names go into the SQL text as they are and must come from the test
    // code.
    void inserta(const QString &tabla, const QVariantMap &valores)
    {
        QStringList columnas;
        QStringList marcas;
        QVariantList params;
        for (auto it = valores.begin(); it != valores.end(); ++it) {
            columnas << it.key();
            marcas << QStringLiteral("?");
            params << it.value();
        }
        ejecuta(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(tabla, columnas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                params);
    }

    // A lease receipt of series A, income, MXN, paid in one payment; `cambios` overrides columns.
    void encabezado(int folio, const QVariantMap &cambios = {})
    {
        // The amounts agree with each other and with the line and tax of documentoSencillo: 1000 +
        // 160 = 1160. Keys are case-sensitive in the map, so an override must spell a column
        // exactly as here; "total" would not replace TOTAL but put the column into the INSERT a
        // second time.
        QVariantMap h{{QStringLiteral("SUCURSAL"), QStringLiteral("MATRIZ")},
                      {QStringLiteral("SERIE"), QStringLiteral("A")},
                      {QStringLiteral("FOLIO"), folio},
                      {QStringLiteral("FECHA"), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))},
                      {QStringLiteral("MONEDA"), QStringLiteral("MXN")},
                      {QStringLiteral("TIPOCAMBIO"), 1},
                      {QStringLiteral("SUBTOTAL"), dec("1000")},
                      {QStringLiteral("DESCUENTO"), 0},
                      {QStringLiteral("TOTAL"), dec("1160")},
                      {QStringLiteral("RFC"), QStringLiteral("URE180429TM6")},
                      {QStringLiteral("NOMBRE"), QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA")},
                      {QStringLiteral("CP"), QStringLiteral("86991")},
                      {QStringLiteral("METODOPAGO"), QStringLiteral("PUE")},
                      {QStringLiteral("LUGAREXPEDICION"), QStringLiteral("06600")},
                      {QStringLiteral("REGIMEN"), QStringLiteral("601")},
                      {QStringLiteral("FORMAPAGO"), QStringLiteral("03")},
                      {QStringLiteral("TIPODECOMPROBANTE"), QStringLiteral("I")},
                      {QStringLiteral("COMP_RELACIONADOS"), 0},
                      {QStringLiteral("USOCFDI"), QStringLiteral("G03")},
                      {QStringLiteral("RegimenFiscalReceptor"), QStringLiteral("601")},
                      {QStringLiteral("Exportacion"), QStringLiteral("01")},
                      {QStringLiteral("VersionCFDI"), QStringLiteral("4.0")},
                      {QStringLiteral("TOTALIMPUESTOSTRASLADADOS"), dec("160")},
                      {QStringLiteral("TOTALIMPUESTOSRETENIDOS"), 0}};
        // Runs after the defaults because insert replaces the value of a key that is already
        // there; keys not among the defaults are added as further columns.
        for (auto it = cambios.begin(); it != cambios.end(); ++it)
            h.insert(it.key(), it.value());
        inserta(QStringLiteral("HONORARIOS"), h);
    }

    // One line; its taxes and customs rows refer to it by CONTROL (= partida here).
    void linea(int folio, int partida, const QVariantMap &cambios = {})
    {
        // CONTROL is set from the argument, so overriding PARTIDA alone does not move it. A second
        // line of the same folio needs another partida, or the taxes of both would refer to one
        // CONTROL. With a changed CANTIDAD or PRECIO, IMPORTE has to be overridden too.
        QVariantMap l{{QStringLiteral("SERIE"), QStringLiteral("A")},
                      {QStringLiteral("FOLIO"), folio},
                      {QStringLiteral("PARTIDA"), partida},
                      {QStringLiteral("CONTROL"), partida},
                      {QStringLiteral("ARTICULO"), QStringLiteral("RENTA-01")},
                      {QStringLiteral("DESCRIPCION"), QStringLiteral("Renta del local 5")},
                      {QStringLiteral("CANTIDAD"), 1},
                      {QStringLiteral("UNIDAD"), QStringLiteral("Servicio")},
                      {QStringLiteral("PRECIO"), dec("1000")},
                      {QStringLiteral("IMPORTE"), dec("1000")},
                      {QStringLiteral("DESCUENTOART"), 0},
                      {QStringLiteral("CLAVEPRODSERV"), QStringLiteral("80131500")},
                      {QStringLiteral("CLAVEUNIDAD"), QStringLiteral("E48")},
                      {QStringLiteral("OBJETOIMP"), QStringLiteral("02")}};
        for (auto it = cambios.begin(); it != cambios.end(); ++it)
            l.insert(it.key(), it.value());
        inserta(QStringLiteral("DETHONORARIOS"), l);
    }

    // `control` names the line the tax belongs to, while `partida` is stored beside it and stays 1
    // unless given. Base, rate and amount are QVariants, so a null one can be passed where a tax
    // has no rate or amount. The amount is not derived: for 1000 at 0.16 the caller passes 160.
    void impuesto(int folio, int control, const char *clase, const char *impuesto, const char *factor,
                  const QVariant &base, const QVariant &tasa, const QVariant &importe, int partida = 1)
    {
        inserta(QStringLiteral("IMPUESTOS"),
                {{QStringLiteral("SERIE"), QStringLiteral("A")},
                 {QStringLiteral("FOLIO"), folio},
                 {QStringLiteral("CONTROL"), control},
                 {QStringLiteral("PARTIDA"), partida},
                 {QStringLiteral("RETENCIONOTRASLADO"), QString::fromLatin1(clase)},
                 {QStringLiteral("IMPUESTO"), QString::fromLatin1(impuesto)},
                 {QStringLiteral("TIPOFACTOR"), QString::fromLatin1(factor)},
                 {QStringLiteral("BASE"), base},
                 {QStringLiteral("TASAOCUOTA"), tasa},
                 {QStringLiteral("IMPORTE"), importe}});
    }

    // A document of one line of 1000 with IVA 16 %: the shape most cases start from.
    void documentoSencillo(int folio, const QVariantMap &cambios = {})
    {
        // The changes reach the header only. The line and its tax stay at 1000 and 160, so a test
        // that overrides the totals has to build its own line and tax.
        encabezado(folio, cambios);
        linea(folio, 1);
        impuesto(folio, 1, "Traslado", "002", "Tasa", dec("1000"), dec("0.16"), dec("160"));
    }

    // A row of one of a document's tables.
    void fila(const char *tabla, const QVariantMap &valores, int folio, const char *serie = "A")
    {
        // Works on a copy and sets the two key columns last, so the arguments win over a SERIE or
        // FOLIO in `valores`. In encabezado it is the caller's map that wins.
        QVariantMap v = valores;
        v.insert(QStringLiteral("SERIE"), t(serie));
        v.insert(QStringLiteral("FOLIO"), folio);
        inserta(QString::fromLatin1(tabla), v);
    }

    // The electoral complement: one ordinary process of a state committee.
    void electoral(int folio)
    {
        fila("REGINE",
             {{QStringLiteral("PARTIDA"), 1},
              {QStringLiteral("TIPOPROCESO"), t("Ordinario")},
              {QStringLiteral("TIPOCOMITE"), t("Ejecutivo Estatal")},
              {QStringLiteral("CLAVEENTIDAD"), t("AGU")},
              {QStringLiteral("IDCONTABILIDAD"), t("12345")}},
             folio);
    }

    // A foreign-trade complement as captured: a definitive export, the issuer in Mexico City, the
    // receiver in Texas, and the good that the lease line RENTA-01 is; `cambios` overrides or adds
    // columns of the complement's row.
    void comercioExterior(int folio, const QVariantMap &cambios = {})
    {
        // Three layers, each over the one before: the common export terms, the receiver, then the
        // caller's changes. The country is stored by its description, which is spelled as in
        // CAT_PAIS, where it leads to USA.
        QVariantMap r = exportacionCce();
        r.insert({{QStringLiteral("RCALLE"), t("Main St")},
                  {QStringLiteral("RESTADO"), t("Tex")},
                  {QStringLiteral("RPAIS"), t("Estados Unidos (los)")},
                  {QStringLiteral("RCODIGOPOSTAL"), t("73301")}});
        for (auto it = cambios.begin(); it != cambios.end(); ++it)
            r.insert(it.key(), it.value());
        fila("COMERCIOEXTERIOR", r, folio);
        // The goods row is fixed and takes nothing from `cambios`. One unit at 57.14 gives the
        // 57.14 of TOTALUSD, so overriding that total makes the two rows differ.
        fila("COMERCIOEXTERIORMERCANCIA",
             {{QStringLiteral("PARTIDA"), 1},
              {QStringLiteral("NOIDENTIFICACION"), t("RENTA-01")},
              {QStringLiteral("FRACCIONARANCELARIA"), t("8471300101")},
              {QStringLiteral("CANTIDADADUANA"), dec("1")},
              {QStringLiteral("UNIDADADUANA"), t("06")},
              {QStringLiteral("VALORUNITARIOADUANA"), dec("57.14")},
              {QStringLiteral("VALORDOLARES"), dec("57.14")}},
             folio);
    }

    // A 4.0 lease receipt to a foreign receiver, exported, with the foreign-trade complement.
    void documentoExtranjero(int folio)
    {
        // Writes the header, line and tax only; COMPLEMENTO just names the complement, whose rows
        // come from a call to comercioExterior with the same folio. The tax number has nine digits
        // to match the pattern [0-9]{9} that CAT_PAIS holds for USA.
        documentoSencillo(folio, {{QStringLiteral("RFC"), t("XEXX010101000")},
                                  {QStringLiteral("NOMBRE"), t("ACME INC")},
                                  {QStringLiteral("COMPLEMENTO"), t("CExterior")},
                                  {QStringLiteral("Exportacion"), t("02")},
                                  {QStringLiteral("RESIDENCIAFISCAL"), t("USA")},
                                  {QStringLiteral("NUMREGIDTRIB"), t("123456789")},
                                  {QStringLiteral("USOCFDI"), t("G01")}});
    }

    // gtest builds a new fixture for each test, so each one gets its own folder, which is deleted
    // together with the fixture.
    QTemporaryDir carpeta;

private:
    // Each catalog gets just a few rows. A test that needs another key has to insert it itself,
    // and one that wants an unknown key must pick one not listed here.
    void catalogos()
    {
        const auto filas = [this](const char *tabla, const char *columnas,
                                  std::initializer_list<QVariantList> valores) {
            const QString cols = QString::fromLatin1(columnas);
            // One mark per column, counted from the commas: "C_MONEDA,DECIMALES" has one comma and
            // gives "?,?". Each row must therefore hold as many values as the list has names.
            const QString marcas =
                QStringList(cols.count(QLatin1Char(',')) + 1, QStringLiteral("?")).join(QLatin1Char(','));
            for (const auto &v : valores)
                ejecuta(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(QString::fromLatin1(tabla), cols, marcas),
                        v);
        };
        const auto s = [](const char *t) { return QVariant(QString::fromUtf8(t)); };
        filas("CAT_FORMAPAGO", "C_FORMAPAGO", {{s("01")}, {s("03")}, {s("99")}});
        // The currencies differ in their decimals, from 0 to 6, so that the writing of amounts can
        // be tested beyond the usual two.
        filas("CAT_MONEDA", "C_MONEDA,DECIMALES",
              {{s("MXN"), 2},
               {s("USD"), 2},
               {s("XXX"), 0},
               {s("JPY"), 0},
               {s("KWD"), 3},
               {s("CLF"), 4},
               {s("BTC"), 6}});
        filas("CAT_TIPODECOMPROBANTE", "C_TIPODECOMPROBANTE", {{s("I")}, {s("E")}, {s("T")}, {s("P")}});
        filas("CAT_METODOPAGO", "C_METODOPAGO", {{s("PUE")}, {s("PPD")}});
        filas("CAT_REGIMENFISCAL", "C_REGIMENFISCAL", {{s("601")}, {s("612")}, {s("616")}, {s("621")}});
        filas("CAT_EXPORTACION", "C_EXPORTACION", {{s("01")}, {s("02")}});
        filas("CAT_CLAVEPRODSERV", "C_CLAVEPRODSERV", {{s("80131500")}, {s("01010101")}, {s("86121500")}});
        filas("CAT_CLAVEUNIDAD", "C_CLAVEUNIDAD", {{s("E48")}, {s("H87")}, {s("ACT")}});
        filas("CAT_OBJETOIMP", "C_OBJETOIMP", {{s("01")}, {s("02")}, {s("03")}});
        filas("CAT_IMPUESTO", "C_IMPUESTO", {{s("001")}, {s("002")}, {s("003")}});
        // As the authority's catalog has them: the United States with the pattern of its numbers.
        filas("CAT_PAIS", "C_PAIS,DESCRIPCION,FORMATOREGIDTRIB",
              {{s("MEX"), s("México"), s("")}, {s("USA"), s("Estados Unidos (los)"), s("[0-9]{9}")}});
        filas("CAT_ESTADOS", "C_ESTADO,C_PAIS,C_DESCRIPCION",
              {{s("CMX"), s("MEX"), s("Ciudad de México")}, {s("TX"), s("USA"), s("Texas")}});
        // Both rows share the postal code 06600, so the code alone does not single out one of
        // them.
        filas("CAT_COLONIA", "CLAVECOLONIA,CLAVECP,DESCOLONIA",
              {{s("0001"), s("06600"), s("Juárez")}, {s("0002"), s("06600"), s("Anzures")}});
        // The keys form a chain with the neighbouring catalogs: 06600 leads to state CMX and
        // municipality 015, which are the Ciudad de México and Cuauhtémoc of the issuer's address
        // in exportacionCce.
        filas("CAT_CODIGOPOSTAL", "C_CODIGOPOSTAL,C_ESTADO,C_MUNICIPIO,C_LOCALIDAD",
              {{s("06600"), s("CMX"), s("015"), s("01")}});
        filas("CAT_MUNICIPIO", "C_MUNICIPIO,C_ESTADO,C_DESCRIPCION", {{s("015"), s("CMX"), s("Cuauhtémoc")}});
        // This catalog has its own keys and spelling: Mexico City is 09 in capitals without
        // accents here, but CMX in CAT_ESTADOS.
        filas("CAT_ENTIDADESFEDERATIVAS", "CLAVE,DESCRIPCION",
              {{s("09"), s("CIUDAD DE MEXICO")}, {s("15"), s("MEXICO")}});
        filas("CAT_TIPOINMUEBLE", "CLAVE,DESCRIPCION", {{s("03"), s("Casa habitación")}});
    }
};

} // namespace pruebacfdi

// A database of the first layout (only the base tables, as the first edition created them, with
// rows in them) brought to the current schema by one start.
#include "EsquemaFixture.h"

#include "platform/text/Decimal.h"

#include <QDateTime>

using platform::db::ColumnDef;
using platform::db::ColumnType;
using platform::db::SqlType;
using platform::db::TableDef;

namespace {

// The base tables exactly as the first edition declared them (series of 5 characters in the
// electronic data, QUIEN of 15, the operators' first layout, narrow addenda).
ColumnDef col(const char *n, ColumnType t, bool nulo = true)
{
    // Nullable defaults to true, so callers pass false just for the key columns and the few others
    // the first layout declares NOT NULL. Identity is not set here; the one column that needs it
    // gets it on the returned copy.
    ColumnDef c;
    c.name = QString::fromUtf8(n);
    c.type = t;
    c.nullable = nulo;
    return c;
}
// V, C and D let the column lists below read like a table declaration: V(20) is varchar(20), C(4)
// is char(4), and D(12, 4) is a decimal of twelve digits with four after the point, so at most
// eight before it.
ColumnType V(int n)
{
    return ColumnType::varchar(n);
}
ColumnType C(int n)
{
    return ColumnType::chr(n);
}
ColumnType D(int p, int s)
{
    return ColumnType::decimal(p, s);
}
// These are built once during static initialisation and copied into the columns that use them. The
// functions that read them run from SetUp, after that has finished; a static object in this file
// that called primeraEdicion would have to be declared below them.
const ColumnType I = ColumnType::of(SqlType::Int);
const ColumnType B = ColumnType::of(SqlType::Bit);
const ColumnType M = ColumnType::of(SqlType::Money);
const ColumnType DT = ColumnType::of(SqlType::DateTime);

// Both lists come in by value and are moved on, so a caller's named list is copied once and a
// temporary not at all. Leaving pk out gives an empty list, a table without a primary key, which
// is the case for most tables of this layout.
TableDef tabla(const char *n, QList<ColumnDef> cols, QStringList pk = {})
{
    return TableDef{QString::fromUtf8(n), std::move(cols), std::move(pk)};
}

// Builds the thirteen tables afresh on each call and keeps no state, so SetUp can call it once to
// create them and again to count their rows. Column order matters where filasPrimeraEdicion
// inserts without naming columns: USUARIOS, CADENAS and ADDENDA take their values by position, so
// moving, adding or removing a column there means changing the matching row too.
QList<TableDef> primeraEdicion()
{
    // One definition is copied into both ARTICULOS and CLIENTES. With identity set the database
    // numbers the rows itself, and the inserts for these two tables leave ID out; the later checks
    // for the values 1, 2 and 3 rest on that.
    ColumnDef identidad = col("ID", I, false);
    identidad.identity = true;
    // LOGIN is NOT NULL yet not a key, because USUARIOS is built below without a key list.
    QList<ColumnDef> usuarios = {col("LOGIN", V(20), false), col("PASSWORD", V(20)), col("NOMBRE", V(200))};
    // Nineteen integer flags follow the three text columns, which makes the twenty-two values of
    // the USUARIOS insert. Their positions count: PTODOS is the ninth and ACTIVADO the nineteenth,
    // and filasPrimeraEdicion sets them by those numbers. PDOCUMENTOS alone is NOT NULL, while
    // PDOCUMENTO without the S is a separate, nullable flag. The QLatin1String wrapper makes the
    // test compare text; two bare const char pointers would compare addresses.
    for (const char *f :
         {"PCONTRIBUYENTE", "PSUCURSAL", "PFOLIACION", "PIMPORTAR", "PDOCUMENTOS", "PDOCUMENTO", "PREPORTES",
          "PUSUARIOS", "PTODOS", "PREIMP", "PXML", "PPOLIZA", "PCANCELAR", "PMAIL", "PFAGREGAR",
          "PFMODIFICAR", "PFELIMINAR", "PRESPALDO", "ACTIVADO"})
        usuarios << col(f, I, QLatin1String(f) != QLatin1String("PDOCUMENTOS"));
    // Name and type are enough here, since each of these columns is nullable and the table has no
    // key. The one VARSIS row fills only four columns by name, so the rest start out NULL, and the
    // order of this list does not affect that insert.
    QList<ColumnDef> varsis;
    for (const auto &[n, t] :
         std::initializer_list<std::pair<const char *, ColumnType>>{{"EMPRESA", V(150)},
                                                                    {"CONTRIBUYENTE", V(150)},
                                                                    {"DIRECCION", V(150)},
                                                                    {"COLONIA", V(150)},
                                                                    {"CIUDAD", V(100)},
                                                                    {"DELEGACION", V(150)},
                                                                    {"ESTADO", V(100)},
                                                                    {"PAIS", V(150)},
                                                                    {"CP", V(10)},
                                                                    {"LADA", V(10)},
                                                                    {"TELEFONO", V(15)},
                                                                    {"TELEFONO2", V(15)},
                                                                    {"FAX", V(15)},
                                                                    {"RFC", V(30)},
                                                                    {"LOGOTIPO", V(250)},
                                                                    {"DOMINIO", V(100)},
                                                                    {"REMITENTE", V(100)},
                                                                    {"USUARIOCORREO", V(50)},
                                                                    {"PASSWORDCORREO", V(50)},
                                                                    {"PUERTOCORREO", V(10)},
                                                                    {"USUARIOPAC", V(100)},
                                                                    {"PASSWORDPAC", V(100)},
                                                                    {"SERVICIO", B},
                                                                    {"PAGARE", B},
                                                                    {"GARANTIA", B},
                                                                    {"PROMOCIONES", B},
                                                                    {"CUPONES", B},
                                                                    {"TSERVICIO", V(2500)},
                                                                    {"TGARANTIA", V(2500)},
                                                                    {"TPROMOCIONES", V(2500)},
                                                                    {"TCUPONES", V(2500)},
                                                                    {"LIMITEDIA", I},
                                                                    {"LIMITEDIAFOLIO", I},
                                                                    {"MENSAJEFOLIO", V(200)},
                                                                    {"LIMITEDIAARCHIVO", I},
                                                                    {"MENSAJECERTIFICADO", V(200)},
                                                                    {"REQUIEREAUTENTICACION", B},
                                                                    {"PINTERES", M},
                                                                    {"PPLAZO", V(50)},
                                                                    {"DESGLOCE", I},
                                                                    {"QUE", C(1)},
                                                                    {"QUIEN", V(15)},
                                                                    {"CUANDO", DT},
                                                                    {"DONDE", V(20)}})
        varsis << col(n, t);
    // Some columns here share a name with VARSIS but not a type: PAGARE, GARANTIA and SERVICIO are
    // bits there and text here. MONEDA is char(4), one wider than the codes stored in it, so a
    // value such as USD may come back padded with a blank.
    QList<ColumnDef> honorarios;
    for (const auto &[n, t] :
         std::initializer_list<std::pair<const char *, ColumnType>>{{"CANCELADA", B},
                                                                    {"SUCURSAL", V(10)},
                                                                    {"FOLIO", I},
                                                                    {"SERIE", V(10)},
                                                                    {"MONEDA", C(4)},
                                                                    {"TIPOCAMBIO", M},
                                                                    {"FECHA", DT},
                                                                    {"SUBTOTAL", M},
                                                                    {"TOTALIMPUESTO", M},
                                                                    {"DESCUENTO", M},
                                                                    {"TOTAL", M},
                                                                    {"IEPS", M},
                                                                    {"CLIENTE", V(50)},
                                                                    {"NOMBRE", V(200)},
                                                                    {"DIRECCION", V(200)},
                                                                    {"COLONIA", V(200)},
                                                                    {"CIUDAD", V(200)},
                                                                    {"ESTADO", V(100)},
                                                                    {"DELEGACION", V(100)},
                                                                    {"CP", V(10)},
                                                                    {"RFC", V(20)},
                                                                    {"PAIS", V(150)},
                                                                    {"PLAZO", I},
                                                                    {"VENDEDOR", I},
                                                                    {"NOMVENDEDOR", V(200)},
                                                                    {"FOLIOANTERIOR", I},
                                                                    {"SERIEANTERIOR", V(10)},
                                                                    {"CORREO", V(500)},
                                                                    {"OBSERVACIONES", V(5000)},
                                                                    {"GENFACTURA", V(2)},
                                                                    {"INGRESOPOR", V(200)},
                                                                    {"RETIVA", M},
                                                                    {"RETISR", M},
                                                                    {"PORCENTAJEIVA", I},
                                                                    {"PORCENTAJERETIVA", I},
                                                                    {"PORCENTAJERETISR", I},
                                                                    {"IMPUESTOPARTIDA", I},
                                                                    {"PAGARE", V(100)},
                                                                    {"GARANTIA", V(2500)},
                                                                    {"SERVICIO", V(2500)},
                                                                    {"PROMOCION", V(500)},
                                                                    {"CUPON", V(500)},
                                                                    {"DESGLOCE", I},
                                                                    {"TIPOADD", I},
                                                                    {"QUE", V(1)},
                                                                    {"QUIEN", V(20)},
                                                                    {"CUANDO", DT},
                                                                    {"DONDE", V(20)}}) {
        // The three columns of the primary key must be NOT NULL, and this picks them out by name
        // while the rest stay nullable. The same three names are given as the key list in the
        // tabla call for honorarios, so a change to the key has to be made in both places.
        const bool clave = QLatin1String(n) == QLatin1String("SUCURSAL") ||
                           QLatin1String(n) == QLatin1String("FOLIO") ||
                           QLatin1String(n) == QLatin1String("SERIE");
        honorarios << col(n, t, !clave);
    }
    // SERIEFACTURA is what ties a branch to a row of CLAFIEL: the update is expected to match it
    // with the serie column there, which is why the sample branch carries A in it.
    QList<ColumnDef> sucursales;
    for (const auto &[n, t] :
         std::initializer_list<std::pair<const char *, ColumnType>>{{"SUCURSAL", V(10)},
                                                                    {"DESCRIPCION", V(250)},
                                                                    {"DIRECCION", V(250)},
                                                                    {"COLONIA", V(100)},
                                                                    {"CIUDAD", V(100)},
                                                                    {"ESTADO", V(100)},
                                                                    {"DELEGACION", V(100)},
                                                                    {"PAIS", V(25)},
                                                                    {"LADA", V(10)},
                                                                    {"TELEFONO", V(15)},
                                                                    {"TELEFONO2", V(15)},
                                                                    {"FAX", V(15)},
                                                                    {"CP", V(10)},
                                                                    {"SERIEFACTURA", V(10)},
                                                                    {"SERIENOTACREDITO", V(10)},
                                                                    {"SERIENOTACARGO", V(10)},
                                                                    {"SERIENOTADESCUENTO", V(10)},
                                                                    {"SERIETRASLADO", V(10)},
                                                                    {"IVA", I},
                                                                    {"RETIVA", I},
                                                                    {"RETISR", I},
                                                                    {"QUE", C(1)},
                                                                    {"QUIEN", V(15)},
                                                                    {"CUANDO", DT},
                                                                    {"DONDE", V(20)}})
        sucursales << col(n, t);

    // The spelling of names is part of the layout: honorarios is created in lower case, as are the
    // columns of CLAFIEL, while the tests ask for HONORARIOS. SERIE also has different widths, 5
    // characters in DATOSELECTRONICA, 10 in honorarios and 50 in DETHONORARIOS, and the key test
    // relies on the first of these growing.
    return {
        tabla("CLAFIEL", {col("archivo", V(100)), col("archivocer", V(100)), col("clave", V(50)),
                          col("ruta", V(200)), col("serie", V(10)), col("servidor", V(200))}),
        tabla("CADENAS", {col("SERIE", V(10)), col("FOLIO", I), col("PARTIDA", I), col("CADENA", V(5000))}),
        tabla("APROBACION",
              {col("SERIE", V(10), false), col("ANIOAPROB", I, false), col("NOAPROB", V(50), false),
               col("SELLO", V(500)), col("CERTIFICADO", V(150)), col("ARCHCERTIFCADO", V(300)),
               col("CONTRAS", V(100)), col("FECHA", DT), col("INICIAL", I), col("FINAL", I), col("ACTIVO", B),
               col("FOLIOS", I), col("FOLIOSGENERADOS", I), col("QUIEN", V(20)), col("DONDE", V(15)),
               col("CUANDO", DT)},
              {QStringLiteral("SERIE"), QStringLiteral("ANIOAPROB"), QStringLiteral("NOAPROB")}),
        tabla("ADDENDA", {col("FOLIO", I), col("SERIE", V(10)), col("PARTIDA", I),
                          col("NOMBREADDENDA", V(20)), col("NOMCAMPO", V(100)), col("VALORCAMPO", V(200))}),
        tabla("USUARIOS", usuarios),
        tabla("VARSIS", varsis),
        tabla("honorarios", honorarios,
              {QStringLiteral("SUCURSAL"), QStringLiteral("SERIE"), QStringLiteral("FOLIO")}),
        tabla("DATOSELECTRONICA",
              {col("FOLIO", I, false),
               col("SERIE", V(5), false),
               col("ANIOAPROB", I),
               col("NOAPROB", V(50)),
               col("CADENAORIG", V(8000)),
               col("SELLO", V(5000)),
               col("CERTIFICADO", V(5000)),
               col("SERIECERTIFICADO", V(150)),
               col("QUE", V(1)),
               col("QUIEN", V(15)),
               col("CUANDO", DT),
               col("DONDE", V(15)),
               col("POLIZA", I),
               col("NOCERTIFICADO", V(50)),
               col("ZUVORIZ", I),
               col("NOFOLIOS", I),
               col("GENERADOS", I),
               col("TIMBRADO", V(2000)),
               col("SELLOSAT", V(1000)),
               col("CERTIFICADOSAT", V(50)),
               col("FECHATIMBRADO", V(50)),
               col("UUID", V(50)),
               col("IMGCBBPAC", ColumnType::of(SqlType::Image))},
              {QStringLiteral("FOLIO"), QStringLiteral("SERIE")}),
        tabla("DETHONORARIOS",
              {col("FOLIO", I), col("SERIE", V(50)), col("PARTIDA", I), col("CANTIDAD", D(12, 4)),
               col("ARTICULO", V(50)), col("DESCRIPCION", V(1500)), col("PRECIO", M), col("IMPORTE", M),
               col("NUMEROPREDIAL", V(200)), col("UNIDAD", V(50)), col("IMPUESTO", M), col("DESCUENTOART", M),
               col("QUE", C(1)), col("QUIEN", V(15)), col("CUANDO", DT), col("DONDE", V(20))}),
        tabla("SUCURSALES", sucursales),
        tabla("DATOSADUANALES",
              {col("SERIE", V(10)), col("FOLIO", I), col("ARTICULO", V(25)), col("NOPEDIMENTO", V(30)),
               col("FECHAPEDIMENTO", DT), col("ADUANA", V(200))}),
        tabla("ARTICULOS", {identidad, col("ARTICULO", V(25)), col("DESCRIPCION", V(1500)),
                            col("UNIDAD", V(10)), col("PRECIO", M)}),
        tabla("CLIENTES",
              {identidad, col("CONTRIBUYENTE", V(200)), col("RFC", V(15)), col("DIRECCION", V(200)),
               col("COLONIA", V(200)), col("CIUDAD", V(200)), col("DELEGACION", V(100)), col("CP", V(50)),
               col("ESTADO", V(100)), col("PAIS", V(150)), col("PLAZO", I), col("CORREO", V(500))}),
    };
}

// One fixed moment is used for all the dates in the rows, so the data does not depend on the day
// the tests run.
const QDateTime kCuando(QDate(2024, 1, 2), QTime(10, 0));
// Stored once, in the active APROBACION row for series A, and expected after the update in the
// CLAFIEL rows of both A and P.
const QString kCertificado = QStringLiteral("00001000000500000001");
// Nine hundred characters fit the varchar(1000) of the first layout but come close to its limit,
// so a conversion that shortened the column would show up when the whole text is compared.
const QString kSelloSat = QString(900, QLatin1Char('s'));

// Pairs one statement with its values in placeholder order. The two constructors let the list
// below mix plain literals, read as UTF-8, with the shared QString that inserts both operators.
struct Fila {
    Fila(const char *s, QVariantList v) : sql(QString::fromUtf8(s)), valores(std::move(v)) {}
    Fila(QString s, QVariantList v) : sql(std::move(s)), valores(std::move(v)) {}
    QString sql;
    QVariantList valores;
};

// Gives each of the thirteen tables at least one row, so a table that loses its content during the
// update cannot go unnoticed. CLAFIEL, USUARIOS, honorarios and ARTICULOS get two rows each.
// Amounts such as 1234.5678 are written as text, not as double literals, which keeps the expected
// digits exact.
QList<Fila> filasPrimeraEdicion()
{
    // The first three values fill LOGIN, PASSWORD and NOMBRE; the loop then appends the flags, so
    // these must stay in front and in this order.
    QVariantList admin = {QStringLiteral("ADMIN"), QStringLiteral("CLAVE"), QStringLiteral("Administrador")};
    QVariantList operador = {QStringLiteral("CAJA"), QStringLiteral("OTRA"), QStringLiteral("Cajero")};
    // Here i is the place of a flag in the list of primeraEdicion, counted from 1. The
    // administrator gets 1 in the ninth, PTODOS, and the nineteenth, ACTIVADO; the cashier gets 1
    // in the fifth, PDOCUMENTOS, and the nineteenth. The others are 0 and not NULL, as PDOCUMENTOS
    // requires a value in both rows.
    for (int i = 1; i <= 19; ++i) {
        admin << ((i == 9 || i == 19) ? 1 : 0);
        operador << ((i == 5 || i == 19) ? 1 : 0);
    }
    // Without a column list the values go in by position, so there must be one placeholder for
    // each column of USUARIOS: 3 texts and 19 flags, 22 in all.
    const QString usuarios =
        QStringLiteral("INSERT INTO USUARIOS VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // The rows are linked by their values. Series A is the invoice series of branch 1 and has an
    // approval, while series P has neither, so the two CLAFIEL rows take different paths through
    // the update. Folio 1 of series A has a receipt, a detail line, electronic data, an addenda
    // and a customs entry; folio 2 has only the receipt.
    return {
        {"INSERT INTO CLAFIEL (archivo, archivocer, clave, ruta, serie, servidor) VALUES (?,?,?,?,?,?)",
         {QStringLiteral("csd.key"), QStringLiteral("csd.cer"), QStringLiteral("cGFzcw=="),
          QStringLiteral("/salida/"), QStringLiteral("A"), QString()}},
        {"INSERT INTO CLAFIEL (archivo, archivocer, clave, ruta, serie, servidor) VALUES (?,?,?,?,?,?)",
         {QStringLiteral("csd.key"), QStringLiteral("csd.cer"), QStringLiteral("cGFzcw=="),
          QStringLiteral("/pagos/"), QStringLiteral("P"), QString()}},
        {"INSERT INTO CADENAS VALUES (?,?,?,?)", {QStringLiteral("A"), 1, 1, QStringLiteral("||1|renta|")}},
        {"INSERT INTO APROBACION (SERIE, ANIOAPROB, NOAPROB, CERTIFICADO, ACTIVO, QUIEN, CUANDO) VALUES "
         "(?,?,?,?,?,?,?)",
         {QStringLiteral("A"), 2024, QStringLiteral("1"), kCertificado, 1, QStringLiteral("ADMIN"), kCuando}},
        {"INSERT INTO ADDENDA VALUES (?,?,?,?,?,?)",
         {1, QStringLiteral("A"), 1, QStringLiteral("LIVERPOOL"), QStringLiteral("Orden"),
          QStringLiteral("123")}},
        {usuarios, admin},
        {usuarios, operador},
        {"INSERT INTO VARSIS (EMPRESA, RFC, PINTERES, QUIEN) VALUES (?,?,?,?)",
         {QStringLiteral("Arrendadora"), QStringLiteral("EKU9003173C9"), QStringLiteral("2.5"),
          QStringLiteral("ADMIN")}},
        {"INSERT INTO honorarios (SUCURSAL, FOLIO, SERIE, MONEDA, TOTAL, FECHA, NOMBRE) VALUES "
         "(?,?,?,?,?,?,?)",
         {QStringLiteral("1"), 1, QStringLiteral("A"), QStringLiteral("USD"), QStringLiteral("1160.25"),
          kCuando, QStringLiteral("Inquilino")}},
        {"INSERT INTO honorarios (SUCURSAL, FOLIO, SERIE, MONEDA, TOTAL, FECHA, NOMBRE) VALUES "
         "(?,?,?,?,?,?,?)",
         {QStringLiteral("1"), 2, QStringLiteral("A"), QStringLiteral("MXN"), QStringLiteral("580"), kCuando,
          QStringLiteral("Inquilino")}},
        {"INSERT INTO DATOSELECTRONICA (FOLIO, SERIE, CADENAORIG, SELLO, SELLOSAT, UUID, QUIEN) VALUES "
         "(?,?,?,?,?,?,?)",
         {1, QStringLiteral("A"), QStringLiteral("||1|A|"), QStringLiteral("c2VsbG8="), kSelloSat,
          QStringLiteral("6F1E2D3C-0000-4000-8000-000000000001"), QStringLiteral("ADMIN")}},
        {"INSERT INTO DETHONORARIOS (FOLIO, SERIE, PARTIDA, CANTIDAD, ARTICULO, PRECIO, IMPORTE, "
         "DESCUENTOART) "
         "VALUES (?,?,?,?,?,?,?,?)",
         {1, QStringLiteral("A"), 1, QStringLiteral("1.5"), QStringLiteral("RENTA"),
          QStringLiteral("1234.5678"), QStringLiteral("1851.8517"), QStringLiteral("0")}},
        {"INSERT INTO SUCURSALES (SUCURSAL, DESCRIPCION, SERIEFACTURA, IVA, QUIEN) VALUES (?,?,?,?,?)",
         {QStringLiteral("1"), QStringLiteral("Matriz"), QStringLiteral("A"), 16, QStringLiteral("ADMIN")}},
        {"INSERT INTO DATOSADUANALES (SERIE, FOLIO, ARTICULO, NOPEDIMENTO, FECHAPEDIMENTO) VALUES "
         "(?,?,?,?,?)",
         {QStringLiteral("A"), 1, QStringLiteral("RENTA"), QStringLiteral("24 47 3807 4001234"), kCuando}},
        {"INSERT INTO ARTICULOS (ARTICULO, DESCRIPCION, UNIDAD, PRECIO) VALUES (?,?,?,?)",
         {QStringLiteral("RENTA"), QStringLiteral("Renta mensual"), QStringLiteral("MES"),
          QStringLiteral("1000")}},
        {"INSERT INTO ARTICULOS (ARTICULO, DESCRIPCION, UNIDAD, PRECIO) VALUES (?,?,?,?)",
         {QStringLiteral("MANTTO"), QStringLiteral("Mantenimiento"), QStringLiteral("MES"),
          QStringLiteral("250")}},
        {"INSERT INTO CLIENTES (CONTRIBUYENTE, RFC, CP) VALUES (?,?,?)",
         {QStringLiteral("Inquilino"), QStringLiteral("XAXX010101000"), QStringLiteral("06000")}},
    };
}

// Puts the first layout and its rows in place before each test and remembers the row counts. It
// does not run the update: each test calls actualizaEsquema itself, so the work under test happens
// inside the test body.
class BaseAnterior : public schematest::EsquemaTest {
protected:
    void SetUp() override
    {
        EsquemaTest::SetUp();
        // A skip requested in the base SetUp only returns from that function, so control comes
        // back here. Without this check the code would go on to use a database that may not have
        // been opened.
        if (IsSkipped())
            return;
        // All tables are made before any row goes in. A failed ASSERT leaves SetUp at once, and
        // googletest then does not run the test body, so no test works on a half-built layout.
        for (const auto &t : primeraEdicion())
            ASSERT_TRUE(db().createTable(t).ok()) << t.name.toStdString();
        // The statement goes into the failure message along with the error, because the rows share
        // this one line and could not be told apart otherwise.
        for (const auto &f : filasPrimeraEdicion()) {
            auto r = db().exec(f.sql, f.valores);
            ASSERT_TRUE(r.ok()) << f.sql.toStdString() << ": " << r.error().text().toStdString();
        }
        // The counts come from the database and not from the length of the row list, so new sample
        // rows need no change here. Keys are stored in upper case, which turns honorarios into
        // HONORARIOS, the name the tests query after the update.
        for (const auto &t : primeraEdicion())
            antes.insert(t.name.toUpper(), cuenta(t.name));
    }

    // Uses EXPECT because a function that returns a value cannot contain ASSERT. A failed query is
    // recorded and yields an empty string, so the test goes on. A NULL also reads as an empty
    // string; a check that has to tell NULL from empty text must ask the row with isNull.
    QString texto(const QString &sql, const QVariantList &valores = {})
    {
        auto v = db().scalar(sql, valores);
        EXPECT_TRUE(v.ok()) << sql.toStdString();
        return v ? v->toString() : QString();
    }
    // Goes through Decimal and not through double, so that 1234.5678 is compared as exact digits.
    // A failed query passes an empty QVariant on to the conversion, and a failed conversion
    // returns a default Decimal; either failure is recorded without stopping the test.
    platform::Decimal numero(const QString &sql)
    {
        auto v = db().scalar(sql);
        EXPECT_TRUE(v.ok()) << sql.toStdString();
        auto d = platform::Decimal::fromVariant(v ? *v : QVariant());
        EXPECT_TRUE(d.ok()) << sql.toStdString();
        return d ? *d : platform::Decimal();
    }

    // Row count of each table before the update, by upper-case name. SetUp fills it last, so it
    // covers all the sample rows.
    QMap<QString, qint64> antes;
};
TELORINA_DB_TEST_SUITE(BaseAnterior);

// Compares the updated database with the same reference listing that the simultaneous start test
// uses for a newly created one, so an upgraded and a new database have to end up alike. Indexes
// are checked by a separate call.
TEST_P(BaseAnterior, oneStartBringsItToTheGoldenListing)
{
    auto e = entorno();
    schema::actualizaEsquema(e);
    EXPECT_TRUE(sink.messages.isEmpty()) << schematest::textos(sink);
    const QString d = schematest::diferencias(schematest::listadoReferencia(), schematest::listado(db()));
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
    EXPECT_EQ(schematest::indicesQueFaltan(db()), QStringList());

    // The count is taken after the first update and must stand still through the second. Comparing
    // two readings, and not expecting zero, leaves out the statements that created the old tables
    // and upgraded them. A step that repeats its change on a finished schema would raise the
    // number and fail here.
    const int ddl = db().ddlCount();
    schema::actualizaEsquema(e);
    EXPECT_EQ(db().ddlCount(), ddl) << "a second start changes nothing";
}

// Checks counts for the tables first, then single values in columns whose type changes, since a
// rebuild could keep the number of rows and still damage what is in them.
TEST_P(BaseAnterior, everyRowIsKeptWithItsValues)
{
    auto e = entorno();
    schema::actualizaEsquema(e);
    for (auto it = antes.begin(); it != antes.end(); ++it) {
        // USUARIOS is the exception: it goes in with two operators and comes out with the
        // administrator alone, which a later test checks.
        if (it.key() == QLatin1String("USUARIOS"))
            continue;
        EXPECT_EQ(cuenta(it.key()), it.value()) << it.key().toStdString();
    }
    // Retyped columns keep their values: money and decimal(12,4) as exact decimals, char(4) as text.
    EXPECT_EQ(numero(QStringLiteral("SELECT PRECIO FROM DETHONORARIOS")).toString(),
              platform::Decimal::parse(QStringLiteral("1234.5678"))->toString());
    // Both sides are printed by Decimal, so the comparison does not depend on how a driver formats
    // the number, for example with 1.5 given back as 1.5000.
    EXPECT_EQ(numero(QStringLiteral("SELECT CANTIDAD FROM DETHONORARIOS")).toString(),
              platform::Decimal::parse(QStringLiteral("1.5"))->toString());
    // A char(4) column may pad the three letters with a blank; trimming accepts both the padded
    // and the plain form.
    EXPECT_EQ(texto(QStringLiteral("SELECT MONEDA FROM HONORARIOS WHERE FOLIO=1")).trimmed(),
              QStringLiteral("USD"));
    EXPECT_EQ(numero(QStringLiteral("SELECT TOTAL FROM HONORARIOS WHERE FOLIO=1")).toString(),
              platform::Decimal::parse(QStringLiteral("1160.25"))->toString());
    // Compares all 900 characters, so a cut at any point fails.
    EXPECT_EQ(texto(QStringLiteral("SELECT SELLOSAT FROM DATOSELECTRONICA")), kSelloSat);
    EXPECT_EQ(texto(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA")), QStringLiteral("||1|A|"));
    EXPECT_EQ(texto(QStringLiteral("SELECT NOPEDIMENTO FROM DATOSADUANALES")),
              QStringLiteral("24 47 3807 4001234"));
    // The rows were inserted without an ID and numbered 1 and 2. A rebuild that copied them
    // without their IDs could number them anew, so the values are checked as well as the count.
    auto ids = db().query(QStringLiteral("SELECT ID FROM ARTICULOS ORDER BY ID"));
    ASSERT_TRUE(ids.ok());
    // Must be an ASSERT, because the next lines read positions 0 and 1 and would go past the end
    // of a shorter result.
    ASSERT_EQ(ids->size(), 2);
    EXPECT_EQ(ids->at(0).integer(QStringLiteral("ID")), 1);
    EXPECT_EQ(ids->at(1).integer(QStringLiteral("ID")), 2);
}

// Covers what old rows hold in columns they did not have before: a starting value, a value worked
// out from other tables, or NULL.
TEST_P(BaseAnterior, addedColumnsGetTheirStartingValues)
{
    auto e = entorno();
    schema::actualizaEsquema(e);
    struct Caso {
        const char *sql;
        const char *esperado;
    };
    // Each query has to give a single value. CLIENTES and VARSIS hold one row, so they need no
    // WHERE; ARTICULOS and CLAFIEL hold two and are narrowed by article or series. Numbers are
    // compared as text, so a zero is written "0". The certificate expected for P comes from the
    // approval of A, since P has none of its own.
    const Caso casos[] = {
        {"SELECT METODOPAGO FROM CLIENTES", ""},
        {"SELECT RETIVA FROM CLIENTES", "0"},
        {"SELECT GRAVADO FROM ARTICULOS WHERE ARTICULO='RENTA'", "0"},
        {"SELECT DESCRIPDESCUENTO FROM ARTICULOS WHERE ARTICULO='MANTTO'", "DESCUENTO"},
        {"SELECT LEYENDA3 FROM VARSIS", ""},
        {"SELECT SSL FROM VARSIS", "0"},
        {"SELECT PROVEEDORCORREO FROM VARSIS", "Otro"},
        {"SELECT ASUNTOCORREO FROM VARSIS", "Envío del Comprobante Fiscal Digital:"},
        {"SELECT MENSAJECORREO FROM VARSIS", "Gracias por ser nuestro cliente."},
        // The series conversions: the branch's invoice series becomes a lease-receipt series of
        // the branch, and every series takes the active certificate.
        {"SELECT TIPO_DOCUMENTO FROM CLAFIEL WHERE serie='A'", "Arrendamientos"},
        {"SELECT SUCURSAL FROM CLAFIEL WHERE serie='A'", "1"},
        {"SELECT CERTIFICADO FROM CLAFIEL WHERE serie='A'", "00001000000500000001"},
        {"SELECT CERTIFICADO FROM CLAFIEL WHERE serie='P'", "00001000000500000001"},
    };
    // The expected text is read as UTF-8 because one of the subjects contains an accented letter.
    // The query is printed on failure to show which case it was.
    for (const auto &c : casos)
        EXPECT_EQ(texto(QString::fromUtf8(c.sql)), QString::fromUtf8(c.esperado)) << c.sql;
    // Reads the row directly because texto would turn a NULL into an empty string, and here the
    // difference matters: P must have no document type at all.
    auto p = db().query(QStringLiteral("SELECT TIPO_DOCUMENTO, SUCURSAL FROM CLAFIEL WHERE serie='P'"));
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p->size(), 1);
    EXPECT_TRUE(p->first().isNull(QStringLiteral("TIPO_DOCUMENTO")))
        << "no branch names P as its invoice series";
    // Columns added without a starting value stay NULL in the old rows.
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM HONORARIOS WHERE VersionCFDI IS NULL"))->size() ==
                2);
}

// Unlike the other tables, USUARIOS is not carried over. The operator CAJA disappears, and ADMIN
// is the only login left after the update.
TEST_P(BaseAnterior, theOperatorsTableIsRebuiltWithTheAdministratorOnly)
{
    auto e = entorno();
    schema::actualizaEsquema(e);
    // The column p_todo does not exist in the first layout, which has PTODOS, so the query itself
    // fails if the table was left as it was.
    auto filas = db().query(QStringLiteral("SELECT login, password, p_todo FROM USUARIOS"));
    ASSERT_TRUE(filas.ok());
    ASSERT_EQ(filas->size(), 1);
    EXPECT_EQ(filas->first().text(QStringLiteral("login")), QStringLiteral("ADMIN"));
    // The old row held CLAVE as plain text; the new one must hold the test hash, which shows that
    // the administrator was created anew and not copied.
    EXPECT_EQ(filas->first().text(QStringLiteral("password")), schematest::kHashPrueba);
    EXPECT_EQ(filas->first().integer(QStringLiteral("p_todo")), 1);
}

// A table rebuilt by copying its rows can lose its key or its numbering without any row changing.
// The inserts here probe for that: a duplicate must be refused and a near duplicate accepted.
TEST_P(BaseAnterior, rebuiltTablesKeepTheirKeys)
{
    auto e = entorno();
    schema::actualizaEsquema(e);
    // HONORARIOS and DATOSELECTRONICA were rebuilt on SQLite to change column types.
    EXPECT_FALSE(
        db().exec(QStringLiteral("INSERT INTO HONORARIOS (SUCURSAL, FOLIO, SERIE) VALUES ('1', 1, 'A')"))
            .ok());
    // Differs from the existing receipt only in the branch, so it is accepted only if SUCURSAL is
    // still part of the key. A key of series and folio alone would refuse it.
    EXPECT_TRUE(
        db().exec(QStringLiteral("INSERT INTO HONORARIOS (SUCURSAL, FOLIO, SERIE) VALUES ('2', 1, 'A')"))
            .ok());
    // Folio 1 of series A already has its electronic data, so this must fail on the key. The
    // insert after it uses folio 1 again with a ten-letter series, twice the old width. SQLite
    // itself does not enforce varchar lengths, so the width matters on servers that do.
    EXPECT_FALSE(
        db().exec(QStringLiteral("INSERT INTO DATOSELECTRONICA (FOLIO, SERIE) VALUES (1, 'A')")).ok());
    // A series of ten characters now fits the electronic data.
    EXPECT_TRUE(
        db().exec(QStringLiteral("INSERT INTO DATOSELECTRONICA (FOLIO, SERIE) VALUES (1, 'ARRENDAMTO')"))
            .ok());
    // No ID is given, so the database has to supply it. The sample articles hold 1 and 2, and the
    // new one must get 3: a lost identity would leave NULL and a maximum of 2, while a counter
    // that had started again would repeat a number.
    auto nuevo = db().exec(QStringLiteral("INSERT INTO ARTICULOS (ARTICULO) VALUES ('OTRO')"));
    ASSERT_TRUE(nuevo.ok());
    EXPECT_EQ(texto(QStringLiteral("SELECT MAX(ID) FROM ARTICULOS")), QStringLiteral("3"));
}

} // namespace

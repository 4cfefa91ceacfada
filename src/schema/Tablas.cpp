/*
 * Describes the tables of the database as data and finds a layout by its name. Small helpers build
 * the columns and tables, one function per group appends its tables to a list, and catalogo()
 * joins the groups once and indexes them by upper-case name. The steps ask for a layout through
 * tabla, or for whole lists through the other accessors. Nothing here touches a database: a table
 * that already exists is changed by a step, so a new column usually needs both a line here and a
 * step. The current operators table is kept apart, because the base list has an earlier one under
 * the same name.
 */
#include "schema/Tablas.h"

#include <QHash>

namespace schema {

using platform::db::ColumnDef;
using platform::db::ColumnType;
using platform::db::SqlType;
using platform::db::TableDef;

namespace tipo {
// The length counts bytes in SQL Server, and 8000 is the most a varchar(n) can declare; longer
// texts need varcharMax or text.
ColumnType varchar(int n)
{
    return ColumnType::varchar(n);
}
// Fixed width: SQL Server pads a shorter value with blanks, so code comparing it in memory may
// have to trim it.
ColumnType chr(int n)
{
    return ColumnType::chr(n);
}
// p is the total of digits and s those after the point: decimal(19, 6) leaves 13 digits for the
// whole part, decimal(18, 2) leaves 16.
ColumnType decimal(int p, int s)
{
    return ColumnType::decimal(p, s);
}
ColumnType entero()
{
    return ColumnType::of(SqlType::Int);
}
ColumnType tinyint()
{
    return ColumnType::of(SqlType::TinyInt);
}
ColumnType bit()
{
    return ColumnType::of(SqlType::Bit);
}
// Four decimals in SQL Server; values that need six, such as rates, use decimal instead.
ColumnType money()
{
    return ColumnType::of(SqlType::Money);
}
ColumnType datetime()
{
    return ColumnType::of(SqlType::DateTime);
}
// Accurate to the minute, so two events within the same minute may be stored as equal.
ColumnType smalldatetime()
{
    return ColumnType::of(SqlType::SmallDateTime);
}
// For texts that may pass the 8000 bytes of a plain varchar, such as the stamping error that step
// 6 adds.
ColumnType varcharMax()
{
    return ColumnType::of(SqlType::VarCharMax);
}
// The older large text type of SQL Server. It cannot be compared with = in a query without a cast,
// which matters when filtering by the columns that use it.
ColumnType text()
{
    return ColumnType::of(SqlType::Text);
}
ColumnType xml()
{
    return ColumnType::of(SqlType::Xml);
}
ColumnType image()
{
    return ColumnType::of(SqlType::Image);
}
} // namespace tipo

// Builds a column with a name and a type, leaving the other properties at the defaults of
// ColumnDef. The steps use it for the columns they add, the catalogue through c and nn.
ColumnDef columna(const char *nombre, const ColumnType &t)
{
    ColumnDef d;
    // Read as UTF-8 because one name in the catalogue, Año, is not plain ASCII.
    d.name = QString::fromUtf8(nombre);
    d.type = t;
    return d;
}

namespace {

// These one and two letter forms keep the long lists below readable; each passes straight to its
// namesake in tipo, so a type is defined in one place.
ColumnType V(int n)
{
    return tipo::varchar(n);
}
ColumnType C(int n)
{
    return tipo::chr(n);
}
ColumnType D(int p, int s)
{
    return tipo::decimal(p, s);
}
ColumnType I()
{
    return tipo::entero();
}
ColumnType B()
{
    return tipo::bit();
}
ColumnType M()
{
    return tipo::money();
}
ColumnType DT()
{
    return tipo::datetime();
}

ColumnDef c(const char *n, const ColumnType &t)
{
    return columna(n, t);
}

// A column that refuses NULL. The columns of the primary keys below are declared this way, and so
// are most rights of the operators.
ColumnDef nn(const char *n, const ColumnType &t)
{
    ColumnDef d = columna(n, t);
    d.nullable = false;
    return d;
}

// SQL Server's int IDENTITY(1,1) NOT NULL, declared with no key.
ColumnDef identidad(const char *n)
{
    // Starts from nn, so the column is int and refuses NULL. The server assigns the numbers: an
    // ordinary insert leaves the column out.
    ColumnDef d = nn(n, I());
    d.identity = true;
    return d;
}

// Without pk the table has no primary key, which is the case for nearly all of them: the server
// then accepts repeated rows, and keeping them out is up to the code that writes.
TableDef t(const char *nombre, QList<ColumnDef> cols, const QStringList &pk = {})
{
    TableDef d;
    d.name = QString::fromUtf8(nombre);
    // The list was taken by value, so it can be moved into the definition without touching the
    // caller's. Shared lists such as respuesta are used for several tables this way.
    d.columns = std::move(cols);
    d.primaryKey = pk;
    return d;
}

// Turns the literal names of a key into the list that t takes, in the order given, which becomes
// the order of the key's columns.
QStringList k(std::initializer_list<const char *> cols)
{
    QStringList out;
    for (const char *n : cols)
        out.append(QString::fromUtf8(n));
    return out;
}

// QUIEN holds the operator's login, tipo::varchar(20) in the operators table; the 15 characters that
// some tables declared cut longer logins, so every QUIEN takes the login's width.
ColumnDef quien(const char *n = "QUIEN")
{
    // The name can be passed in for tables that spell it otherwise, as INFORMACIONGLOBAL does with
    // Quien.
    return c(n, V(20));
}

// ---- Base tables of a new database --------------------------------------------------------

QList<TableDef> base()
{
    // This group is also handed out by itself through tablasBase, so a table added here joins both
    // that list and the full one.
    QList<TableDef> out;
    // kAnchoSecreto is the shared width of the stored secrets, here and in VARSIS, PACS and
    // USUARIOSPACS. A new form of storing them that takes more room has to raise the constant, and
    // existing columns need a step.
    out << t("CLAFIEL", {c("archivo", V(100)), c("archivocer", V(100)), c("clave", V(kAnchoSecreto)),
                         c("ruta", V(200)), c("serie", V(10)), c("servidor", V(200))});
    out << t("CADENAS", {c("SERIE", V(10)), c("FOLIO", I()), c("PARTIDA", I()), c("CADENA", V(5000))});
    // The key joins series, year and approval number, so a series can have several approvals: the
    // same SERIE and ANIOAPROB with another NOAPROB is a new row.
    out << t("APROBACION",
             {nn("SERIE", V(10)), nn("ANIOAPROB", I()), nn("NOAPROB", V(50)), c("SELLO", V(500)),
              c("CERTIFICADO", V(150)), c("ARCHCERTIFCADO", V(300)), c("CONTRAS", V(100)), c("FECHA", DT()),
              c("INICIAL", I()), c("FINAL", I()), c("ACTIVO", B()), c("FOLIOS", I()),
              c("FOLIOSGENERADOS", I()), c("QUIEN", V(20)), c("DONDE", V(15)), c("CUANDO", DT())},
             k({"SERIE", "ANIOAPROB", "NOAPROB"}));
    // The saved addendum takes the staged rows of TEMP_ADDENDA whole, so its texts are as wide
    // as the staging table's.
    out << t("ADDENDA", {c("FOLIO", I()), c("SERIE", V(10)), c("PARTIDA", I()), c("NOMBREADDENDA", V(200)),
                         c("NOMCAMPO", V(8000)), c("VALORCAMPO", V(8000))});
    // The earlier layout of the operators. It is the one tabla returns for USUARIOS; the current
    // one comes from tablaUsuariosActual. Both give the password the width kAnchoHashPassword, so
    // a hash that fits one fits the other.
    out << t("USUARIOS", {nn("LOGIN", V(20)),    c("PASSWORD", V(kAnchoHashPassword)),
                          c("NOMBRE", V(200)),   c("PCONTRIBUYENTE", I()),
                          c("PSUCURSAL", I()),   c("PFOLIACION", I()),
                          c("PIMPORTAR", I()),   nn("PDOCUMENTOS", I()),
                          c("PDOCUMENTO", I()),  c("PREPORTES", I()),
                          c("PUSUARIOS", I()),   c("PTODOS", I()),
                          c("PREIMP", I()),      c("PXML", I()),
                          c("PPOLIZA", I()),     c("PCANCELAR", I()),
                          c("PMAIL", I()),       c("PFAGREGAR", I()),
                          c("PFMODIFICAR", I()), c("PFELIMINAR", I()),
                          c("PRESPALDO", I()),   c("ACTIVADO", I())});
    // LOGOTIPO is a text of up to 250 characters. The image itself goes in DATOSLOGOTIPO, which is
    // not listed here: step 31 adds it, to new databases as well.
    out << t("VARSIS", {c("EMPRESA", V(150)),
                        c("CONTRIBUYENTE", V(150)),
                        c("DIRECCION", V(150)),
                        c("COLONIA", V(150)),
                        c("CIUDAD", V(100)),
                        c("DELEGACION", V(150)),
                        c("ESTADO", V(100)),
                        c("PAIS", V(150)),
                        c("CP", V(10)),
                        c("LADA", V(10)),
                        c("TELEFONO", V(15)),
                        c("TELEFONO2", V(15)),
                        c("FAX", V(15)),
                        c("RFC", V(30)),
                        c("LOGOTIPO", V(250)),
                        c("DOMINIO", V(100)),
                        c("REMITENTE", V(100)),
                        c("USUARIOCORREO", V(50)),
                        c("PASSWORDCORREO", V(kAnchoSecreto)),
                        c("PUERTOCORREO", V(10)),
                        c("USUARIOPAC", V(100)),
                        c("PASSWORDPAC", V(kAnchoSecreto)),
                        c("SERVICIO", B()),
                        c("PAGARE", B()),
                        c("GARANTIA", B()),
                        c("PROMOCIONES", B()),
                        c("CUPONES", B()),
                        c("TSERVICIO", V(2500)),
                        c("TGARANTIA", V(2500)),
                        c("TPROMOCIONES", V(2500)),
                        c("TCUPONES", V(2500)),
                        c("LIMITEDIA", I()),
                        c("LIMITEDIAFOLIO", I()),
                        c("MENSAJEFOLIO", V(200)),
                        c("LIMITEDIAARCHIVO", I()),
                        c("MENSAJECERTIFICADO", V(200)),
                        c("REQUIEREAUTENTICACION", B()),
                        c("PINTERES", M()),
                        c("PPLAZO", V(50)),
                        c("DESGLOCE", I()),
                        c("QUE", C(1)),
                        quien(),
                        c("CUANDO", DT()),
                        c("DONDE", V(20))});
    // The name is in lower case, yet tabla finds it under any spelling because both sides are
    // turned to upper case. The key is branch, series and folio, so the same series and folio may
    // repeat in another branch. MONEDA is char(4): a three-letter code such as MXN is stored with
    // a blank behind it. The exchange rate has six decimals, the amounts the four of money.
    out << t("honorarios",
             {c("CANCELADA", B()),
              nn("SUCURSAL", V(10)),
              nn("FOLIO", I()),
              nn("SERIE", V(10)),
              c("MONEDA", C(4)),
              c("TIPOCAMBIO", D(19, 6)),
              c("FECHA", DT()),
              c("SUBTOTAL", M()),
              c("TOTALIMPUESTO", M()),
              c("DESCUENTO", M()),
              c("TOTAL", M()),
              c("IEPS", M()),
              c("CLIENTE", V(50)),
              c("NOMBRE", V(200)),
              c("DIRECCION", V(200)),
              c("COLONIA", V(200)),
              c("CIUDAD", V(200)),
              c("ESTADO", V(100)),
              c("DELEGACION", V(100)),
              c("CP", V(10)),
              c("RFC", V(20)),
              c("PAIS", V(150)),
              c("PLAZO", I()),
              c("VENDEDOR", I()),
              c("NOMVENDEDOR", V(200)),
              c("FOLIOANTERIOR", I()),
              c("SERIEANTERIOR", V(10)),
              c("CORREO", V(500)),
              c("OBSERVACIONES", V(5000)),
              c("GENFACTURA", V(2)),
              c("INGRESOPOR", V(200)),
              c("RETIVA", M()),
              c("RETISR", M()),
              c("PORCENTAJEIVA", I()),
              c("PORCENTAJERETIVA", I()),
              c("PORCENTAJERETISR", I()),
              c("IMPUESTOPARTIDA", I()),
              c("PAGARE", V(100)),
              c("GARANTIA", V(2500)),
              c("SERVICIO", V(2500)),
              c("PROMOCION", V(500)),
              c("CUPON", V(500)),
              c("DESGLOCE", I()),
              c("TIPOADD", I()),
              c("QUE", V(1)),
              c("QUIEN", V(20)),
              c("CUANDO", DT()),
              c("DONDE", V(20))},
             k({"SUCURSAL", "SERIE", "FOLIO"}));
    // SERIE takes the series' 10 characters here as everywhere else: the 5 the table once
    // declared refused the electronic data of any longer series after its header was saved.
    out << t("DATOSELECTRONICA",
             {nn("FOLIO", I()),
              nn("SERIE", V(10)),
              c("ANIOAPROB", I()),
              c("NOAPROB", V(50)),
              c("CADENAORIG", V(8000)),
              c("SELLO", V(5000)),
              c("CERTIFICADO", V(5000)),
              c("SERIECERTIFICADO", V(150)),
              c("QUE", V(1)),
              quien(),
              c("CUANDO", DT()),
              c("DONDE", V(15)),
              c("POLIZA", I()),
              c("NOCERTIFICADO", V(50)),
              c("ZUVORIZ", I()),
              c("NOFOLIOS", I()),
              c("GENERADOS", I()),
              c("TIMBRADO", V(2000)),
              c("SELLOSAT", V(1000)),
              c("CERTIFICADOSAT", V(50)),
              c("FECHATIMBRADO", V(50)),
              c("UUID", V(50)),
              c("IMGCBBPAC", tipo::image())},
             k({"FOLIO", "SERIE"}));
    // The lines have no key and no SUCURSAL: they meet their header by SERIE and FOLIO alone.
    // CANTIDAD holds up to 99,999,999.9999, four decimals.
    out << t("DETHONORARIOS",
             {c("FOLIO", I()), c("SERIE", V(50)), c("PARTIDA", I()), c("CANTIDAD", D(12, 4)),
              c("ARTICULO", V(50)), c("DESCRIPCION", V(1500)), c("PRECIO", M()), c("IMPORTE", M()),
              c("NUMEROPREDIAL", V(200)), c("UNIDAD", V(50)), c("IMPUESTO", M()), c("DESCUENTOART", M()),
              c("QUE", C(1)), quien(), c("CUANDO", DT()), c("DONDE", V(20))});
    // The series columns have the 10 characters of SERIE in the documents, and SUCURSAL the 10 it
    // has in their headers; widening one side alone would let through values that the other
    // refuses.
    out << t("SUCURSALES", {c("SUCURSAL", V(10)),
                            c("DESCRIPCION", V(250)),
                            c("DIRECCION", V(250)),
                            c("COLONIA", V(100)),
                            c("CIUDAD", V(100)),
                            c("ESTADO", V(100)),
                            c("DELEGACION", V(100)),
                            c("PAIS", V(25)),
                            c("LADA", V(10)),
                            c("TELEFONO", V(15)),
                            c("TELEFONO2", V(15)),
                            c("FAX", V(15)),
                            c("CP", V(10)),
                            c("SERIEFACTURA", V(10)),
                            c("SERIENOTACREDITO", V(10)),
                            c("SERIENOTACARGO", V(10)),
                            c("SERIENOTADESCUENTO", V(10)),
                            c("SERIETRASLADO", V(10)),
                            c("IVA", I()),
                            c("RETIVA", I()),
                            c("RETISR", I()),
                            c("QUE", C(1)),
                            quien(),
                            c("CUANDO", DT()),
                            c("DONDE", V(20))});
    // The date is a real datetime here but text in TEMP_DATOSADUANALES. Moving a staged row
    // converts it, and the server refuses a text it cannot read as a date under its current date
    // format.
    out << t("DATOSADUANALES", {c("SERIE", V(10)), c("FOLIO", I()), c("ARTICULO", V(25)),
                                c("NOPEDIMENTO", V(30)), c("FECHAPEDIMENTO", DT()), c("ADUANA", V(200))});
    // ID numbers the rows but is no primary key, and nothing makes ARTICULO unique either: the
    // table accepts the same article code twice.
    out << t("ARTICULOS", {identidad("ID"), c("ARTICULO", V(25)), c("DESCRIPCION", V(1500)),
                           c("UNIDAD", V(10)), c("PRECIO", M())});
    // The name, CORREO and the address columns from DIRECCION to DELEGACION, ESTADO and PAIS are
    // as wide as their counterparts in honorarios and PAGOS, so a client's values fit when copied
    // into a document. Widen them together.
    out << t("CLIENTES",
             {identidad("ID"), c("CONTRIBUYENTE", V(200)), c("RFC", V(15)), c("DIRECCION", V(200)),
              c("COLONIA", V(200)), c("CIUDAD", V(200)), c("DELEGACION", V(100)), c("CP", V(50)),
              c("ESTADO", V(100)), c("PAIS", V(150)), c("PLAZO", I()), c("CORREO", V(500))});
    return out;
}

// ---- Tables of the upgrade steps ----------------------------------------------------------

void catalogos33(QList<TableDef> &out)
{
    // The codes in these catalogues are text, although many look like numbers: a payment form 01
    // kept as an integer would come back as 1 and no longer match the code in the invoice.
    out << t("CAT_ADUANA", {c("C_ADUANA", V(10)), c("DESCRIPCION", V(200))});
    out << t("CAT_CLAVEPRODSERV", {c("C_CLAVEPRODSERV", V(20)), c("DESCRIPCION", V(200))});
    // The text is in NOMBRE here, where most catalogues of this group have DESCRIPCION, so a query
    // written for all of them needs this exception.
    out << t("CAT_CLAVEUNIDAD", {c("C_CLAVEUNIDAD", V(20)), c("NOMBRE", V(200))});
    // Postal codes may begin with zero, as 01000 in Mexico City does, so the code must stay text.
    // State, municipality and locality are codes too, to be looked up in their own catalogues.
    out << t("CAT_CODIGOPOSTAL", {c("C_CODIGOPOSTAL", V(10)), c("C_ESTADO", V(10)), c("C_MUNICIPIO", V(10)),
                                  c("C_LOCALIDAD", V(10))});
    out << t("CAT_FORMAPAGO", {c("C_FORMAPAGO", V(10)), c("DESCRIPCION", V(200))});
    out << t("CAT_IMPUESTO", {c("C_IMPUESTO", V(10)), c("DESCRIPCION", V(100))});
    out << t("CAT_METODOPAGO", {c("C_METODOPAGO", V(10)), c("DESCRIPCION", V(200))});
    // PORCENTAJEVARIACION is an integer, so it takes whole percentages; DECIMALES gives the number
    // of decimals of the currency.
    out << t("CAT_MONEDA", {c("C_MONEDA", V(10)), c("DESCRIPCION", V(200)), c("DECIMALES", I()),
                            c("PORCENTAJEVARIACION", I())});
    // All four columns are text, EJERCICIO and CANTIDAD included: compared as they are, "10" sorts
    // before "9".
    out << t("CAT_NUMPEDIMENTOADUANA",
             {c("C_ADUANA", V(10)), c("PATENTE", V(10)), c("EJERCICIO", V(10)), c("CANTIDAD", V(10))});
    out << t("CAT_PAIS", {c("C_PAIS", V(10)), c("DESCRIPCION", V(100))});
    out << t("CAT_PATENTEADUANAL", {c("C_PATENTEADUANAL", V(10))});
    out << t("CAT_REGIMENFISCAL", {c("C_REGIMENFISCAL", V(10)), c("DESCRIPCION", V(200))});
    // The lower bound is text and the upper one decimal(18,6), so code that checks a rate against
    // both has to allow for two types.
    out << t("CAT_TASAOCUOTA", {c("RANGOOFIJO", V(20)), c("C_TASAOCUOTA_VALORMINIMO", V(20)),
                                c("C_TASAOCUOTA_VALORMAXIMO", D(18, 6)), c("IMPUESTO", V(10)),
                                c("FACTOR", V(10)), c("TRASLADO", V(10)), c("RETENCION", V(10))});
    out << t("CAT_TIPODECOMPROBANTE", {c("C_TIPODECOMPROBANTE", V(10)), c("DESCRIPCION", V(50)),
                                       c("VALORMAXIMO", I()), c("VALORMAXIMONDS", I())});
    // The code is a readable word by itself, so there is no description column to join to.
    out << t("CAT_TIPOFACTOR", {c("C_TIPOFACTOR", V(20))});
    out << t("CAT_TIPORELACION", {c("C_TIPORELACION", V(10)), c("DESCRIPCION", V(100))});
    out << t("CAT_USOCFDI", {c("C_USOCFDI", V(10)), c("DESCRIPCION", V(200))});
    out << t("CAT_TIPOCADENAPAGO", {c("C_TIPOCADENA", V(10)), c("DESCRIPCION", V(200))});
}

void documentos33(QList<TableDef> &out)
{
    // No key and no line number: a document related to three others can take three rows with the
    // same SERIE and FOLIO that differ in UUID.
    out << t("COMP_RELACIONADOS", {c("FOLIO", I()), c("SERIE", V(10)), c("TIPORELACION", V(200)),
                                   c("UUID", V(100)), c("FECHA", DT())});
    // CONTROL and PARTIDA tie a tax to its line, so one line can have several rows. The rate has
    // six decimals, enough for the 0.160000 that CFDI writes for 16 per cent.
    out << t("IMPUESTOS", {c("SERIE", V(10)), c("FOLIO", I()), c("CONTROL", I()), c("PARTIDA", I()),
                           c("ARTICULO", V(25)), c("RETENCIONOTRASLADO", V(10)), c("BASE", M()),
                           c("IMPUESTO", V(10)), c("DESCRIPCIONIMPUESTO", V(100)), c("TIPOFACTOR", V(20)),
                           c("TASAOCUOTA", D(19, 6)), c("IMPORTE", D(19, 6))});
    // There is no SERIE or FOLIO here. FOLIO_Temp and QUIEN tell staged rows apart instead, so a
    // query that empties or reads this table has to filter by the operator, or it reaches the rows
    // of others. BASE is staged with six decimals.
    out << t("TEMP_IMPUESTOS",
             {c("CONTROL", I()), c("PARTIDA", I()), c("ARTICULO", V(25)), c("RETENCIONOTRASLADO", V(10)),
              c("BASE", D(19, 6)), c("IMPUESTO", V(10)), c("DESCRIPCIONIMPUESTO", V(100)),
              c("TIPOFACTOR", V(20)), c("TASAOCUOTA", D(19, 6)), c("IMPORTE", D(19, 6)), c("FOLIO_Temp", I()),
              quien()});
    // FECHAPEDIMENTO is text while staged. The request number is present both in parts and joined,
    // in a column of 200, while the saved table has 30 for NOPEDIMENTO.
    out << t("TEMP_DATOSADUANALES",
             {c("FOLIO", I()), c("SERIE", V(50)), c("ARTICULO", V(25)), c("NOPEDIMENTO", V(30)),
              c("FECHAPEDIMENTO", V(30)), c("ADUANA", V(200)), c("PATENTE", V(200)), c("CONTROL", I()),
              c("PARTIDA", I()), c("NOPEDIMENTOCONCATENADO", V(200)), c("FOLIO_Temp", I()), quien()});
    // Fourteen columns of 8000 declare far more than the 8060 bytes of a SQL Server row; the table
    // works because long varchar values may be stored outside the row. The two times are text as
    // well, so ordering by them compares characters and not dates. Step 6 adds the error and the
    // provider of the last attempt.
    out << t("DATOS_RESPONSE",
             {c("SERIE", V(10)), c("FOLIO", I()), c("ENCABEZADO", V(8000)), c("TRACKID", V(8000)),
              c("REQUESTDATETIME", V(8000)), c("IPCALLER", V(8000)), c("CLIENTEID", V(8000)),
              c("ESTATUS", V(8000)), c("ID", V(8000)), c("DETAIL", V(8000)), c("AMBIENTE", V(8000)),
              c("XMLNS", V(8000)), c("CFDIID", V(8000)), c("FECHAHORA", V(8000)), c("RFCEMISOR", V(8000)),
              c("RFCRECEPTOR", V(8000))});
    // A payment has its own row apart from the receipt's header in PAGOS and meets it by SERIE and
    // FOLIO. The rate takes six decimals and the amounts two. RFCEMISORCTAORD is exactly as wide
    // as the longest RFC, 13 characters, so the value must arrive without blanks or separators.
    // The certificate is text, free of the varchar limit.
    out << t("RECEPCION_PAGOS", {c("SERIE", V(50)),
                                 c("FOLIO", I()),
                                 c("VERSION", V(5)),
                                 c("FECHAPAGO", DT()),
                                 c("FORMADEPAGOP", V(200)),
                                 c("MONEDAP", V(100)),
                                 c("TIPOCAMBIOP", D(18, 6)),
                                 c("MONTO", D(18, 2)),
                                 c("NUMOPERACION", V(50)),
                                 c("RFCEMISORCTAORD", V(13)),
                                 c("NOMBANEXTORD", V(500)),
                                 c("CTAORDENANTE", V(500)),
                                 c("RFCEMISORCTABEN", V(15)),
                                 c("CTABENEFICIARIO", V(500)),
                                 c("TIPOCADPAGO", V(50)),
                                 c("CERTPAGO", tipo::text()),
                                 c("CADPAGO", V(8000)),
                                 c("SELLOPAGO", V(8000)),
                                 c("TOTALIMPUESTOSTRASLADADOS", D(18, 2)),
                                 c("TOTALIMPUESTOSRETENIDOS", D(18, 2))});
    // SERIE is the receipt's series, 10 characters in PAGOS; the 5 declared here refused the
    // paid documents of a longer series after the receipt's header was saved.
    out << t("PAGOS_DETDR",
             {c("SERIE", V(10)), c("FOLIO", I()), c("PARTIDA", I()), c("IDDOCUMENTO", V(50)),
              c("SERIEF", V(10)), c("FOLIOF", I()), c("MONEDADR", V(200)), c("TIPOCAMBIODR", D(18, 6)),
              c("METODOPAGODR", V(200)), c("NUMPARCIALIDAD", I()), c("IMPSALDOANT", D(18, 2)),
              c("IMPPAGADO", D(18, 2)), c("IMPSALDOINSOLUTO", D(18, 2))});
    // The same columns in the same order as IMPUESTOS, with IMPORTE as money instead of six
    // decimals; keep both lists in step when adding one.
    out << t("PAGOS_IMPUESTOS", {c("SERIE", V(10)), c("FOLIO", I()), c("CONTROL", I()), c("PARTIDA", I()),
                                 c("ARTICULO", V(25)), c("RETENCIONOTRASLADO", V(10)), c("BASE", M()),
                                 c("IMPUESTO", V(10)), c("DESCRIPCIONIMPUESTO", V(100)),
                                 c("TIPOFACTOR", V(20)), c("TASAOCUOTA", D(18, 6)), c("IMPORTE", M())});
    // The taxes that an article carries by default, one row per tax. IDARTICULO has the type of
    // ARTICULOS.ID, but no foreign key is declared, so deleting an article leaves its rows here
    // unless the code removes them. The tax columns are as wide as in TEMP_IMPUESTOS, so they can
    // be copied there.
    out << t("IMPUESTOS_ARTICULOS",
             {c("PARTIDA", I()), c("IDARTICULO", I()), c("ARTICULO", V(25)), c("RETENCIONOTRASLADO", V(10)),
              c("IMPUESTO", V(10)), c("TIPOFACTOR", V(20)), c("TASAOCUOTA", D(18, 6))});
    // Follows the header of honorarios and has the same three key columns, but it is a table of
    // its own: a receipt and an invoice can share branch, series and folio without a clash. MONEDA
    // is varchar(200) here and not char(4), so it comes back without padding. COMP_RELACIONADOS is
    // an integer column that shares its name with the table of related documents.
    out << t("PAGOS",
             {c("CANCELADA", B()),
              nn("SUCURSAL", V(10)),
              nn("FOLIO", I()),
              nn("SERIE", V(10)),
              c("MONEDA", V(200)),
              c("TIPOCAMBIO", D(19, 6)),
              c("FECHA", DT()),
              c("SUBTOTAL", M()),
              c("TOTALIMPUESTO", M()),
              c("DESCUENTO", M()),
              c("DESCRIPDESCUENTO", V(50)),
              c("TOTAL", M()),
              c("IEPS", M()),
              c("PORCENTAJEIEPS", M()),
              c("CLIENTE", V(50)),
              c("NOMBRE", V(200)),
              c("DIRECCION", V(200)),
              c("COLONIA", V(200)),
              c("CIUDAD", V(200)),
              c("ESTADO", V(100)),
              c("DELEGACION", V(100)),
              c("CP", V(10)),
              c("RFC", V(20)),
              c("PAIS", V(150)),
              c("PLAZO", I()),
              c("VENDEDOR", I()),
              c("NOMVENDEDOR", V(200)),
              c("FOLIOANTERIOR", I()),
              c("SERIEANTERIOR", V(10)),
              c("CORREO", V(500)),
              c("OBSERVACIONES", V(5000)),
              c("GENFACTURA", V(2)),
              c("INGRESOPOR", V(200)),
              c("PORCENTAJEIVA", I()),
              c("PORCENTAJERETIVA", I()),
              c("PORCENTAJERETISR", I()),
              c("IMPUESTOPARTIDA", I()),
              c("PAGARE", V(100)),
              c("GARANTIA", V(2500)),
              c("SERVICIO", V(2500)),
              c("PROMOCION", V(500)),
              c("CUPON", V(500)),
              c("DESGLOCE", I()),
              c("TIPOADD", I()),
              c("RETIVA", M()),
              c("RETISR", M()),
              c("RETENCION1", M()),
              c("RETENCION2", M()),
              c("DESCRIPRET1", V(50)),
              c("DESCRIPRET2", V(50)),
              c("LETRA", V(250)),
              c("QUE", V(1)),
              c("QUIEN", V(20)),
              c("CUANDO", DT()),
              c("DONDE", V(20)),
              c("METODOPAGO", V(200)),
              c("LUGAREXPEDICION", V(200)),
              c("REGIMEN", V(100)),
              c("NUMCTAPAG", V(100)),
              c("FORMAPAGO", V(200)),
              c("TIPODECOMPROBANTE", V(50)),
              c("CONFIRMACION", V(100)),
              c("COMP_RELACIONADOS", I()),
              c("RESIDENCIAFISCAL", V(100)),
              c("NUMREGIDTRIB", V(50)),
              c("USOCFDI", V(500)),
              c("TOTALIMPUESTOSTRASLADADOS", D(19, 6)),
              c("TOTALIMPUESTOSRETENIDOS", D(19, 6)),
              c("ADDENDA", V(20)),
              c("COMPLEMENTO", V(20))},
             k({"SUCURSAL", "SERIE", "Folio"}));
    // Quantity, price, discount and amount have six decimals, while IMPUESTO is money with four.
    // CONTROL appears in PAGOS_IMPUESTOS too, next to PARTIDA, to tie taxes to a line.
    out << t("DETPAGOS",
             {c("FOLIO", I()), c("SERIE", V(10)), c("PARTIDA", I()), c("ARTICULO", V(25)),
              c("DESCRIPCION", V(1500)), c("CANTIDAD", D(19, 6)), c("UNIDAD", V(10)), c("PRECIO", D(19, 6)),
              c("IMPUESTO", M()), c("DESCUENTOART", D(19, 6)), c("IMPORTE", D(19, 6)), c("QUE", C(1)),
              quien(), c("CUANDO", DT()), c("DONDE", V(20)), c("CLAVEPRODSERV", V(200)),
              c("CLAVEUNIDAD", V(200)), c("CONTROL", I()), c("CLAVEPREDIAL", V(200))});
    // From PARTIDA to IMPSALDOINSOLUTO the columns repeat PAGOS_DETDR with the same types, so
    // staged rows move without conversion; a change in one belongs in the other. Series and folio
    // of the receipt are absent, and the last four columns exist only while staging.
    out << t("TEMP_PAGOS_DETDR",
             {c("PARTIDA", I()), c("IDDOCUMENTO", V(50)), c("SERIEF", V(10)), c("FOLIOF", I()),
              c("MONEDADR", V(200)), c("TIPOCAMBIODR", D(18, 6)), c("METODOPAGODR", V(200)),
              c("NUMPARCIALIDAD", I()), c("IMPSALDOANT", D(18, 2)), c("IMPPAGADO", D(18, 2)),
              c("IMPSALDOINSOLUTO", D(18, 2)), c("ESTA_EN_EL_SISTEMA", B()), c("CONTROL_RP", I()),
              c("FOLIO_Temp", I()), quien()});
    // The addresses are text, so their length is not bounded by a varchar. Step 30 adds three more
    // columns to this table, which a new database therefore gets from that step and not from here.
    out << t("PACS",
             {c("ID", I()), c("PAC", V(50)), c("PARTIDA", I()), c("PRINCIPAL", I()),
              c("URLSOAP", tipo::text()), c("URLPOST", tipo::text()), c("URLSOAPCAN", tipo::text()),
              c("URLPOSTCAN", tipo::text()), c("URLSOAPRET", tipo::text()), c("URLPOSTRET", tipo::text()),
              c("URLSOAPRETCAN", tipo::text()), c("URLPOSTRETCAN", tipo::text()), c("USUARIOPAC", V(50)),
              c("PASSWORDPAC", V(kAnchoSecreto))});
    // Credentials per taxpayer and provider. No key guards the pair RFC and PAC, so code that
    // saves them has to look for an existing row first.
    out << t("USUARIOSPACS", {c("RFC", V(50)), c("PAC", V(50)), c("USUARIOPAC", V(50)),
                              c("PASSWORDPAC", V(kAnchoSecreto)), c("CONTRATO", V(8000))});
}

// The staging tables of the complements below carry the operator's login (QUIEN, last): the
// capture forms empty and re-key their staged rows, and without the login one workstation took
// or deleted another's.
void complementos(QList<TableDef> &out)
{
    // Has the columns and text widths of ADDENDA, so a staged text is never too long for its saved
    // copy, plus QUIEN at the end.
    out << t("TEMP_ADDENDA",
             {c("FOLIO", I()), c("SERIE", V(50)), c("PARTIDA", I()), c("NOMBREADDENDA", V(200)),
              c("NOMCAMPO", V(8000)), c("VALORCAMPO", V(8000)), quien()});

    // Meant to hold a single row, but nothing in the layout enforces it: step 6 inserts the row
    // when the count is zero, and later changes have to be updates.
    out << t("ESTADO_ACTUALIZACION", {c("ACTUALIZACION_DISPONIBLE", I()), c("VERSION_ACTUALIZACION", V(20)),
                                      c("DESCRIPCION_ACTUALIZACION", V(8000)),
                                      c("URL_ACTUALIZACION", V(8000)), c("CUANDO", tipo::smalldatetime())});
    // ID refuses NULL and is not an identity, so each insert has to supply its number.
    out << t("ZEV_MULTIPAC", {nn("ID", I()), c("PAC", V(200)), c("ACTIVO", I()), c("PRINCIPAL", I()),
                              c("FECHA", tipo::smalldatetime()), c("HORAACTUALIZACION", I())});

    // One list for both tables: a column added here reaches PPENDIENTES and ARECHAZO alike. It
    // must not be called RSOCIAL or RSOCIALREC, the names by which step 10 recognises the earlier
    // layouts and removes the tables.
    const QList<ColumnDef> respuesta = {c("UUID", V(100)), c("RESPUESTA", V(15)), c("STATUS", V(100)),
                                        c("FECHA", DT())};
    out << t("PPENDIENTES", respuesta);
    out << t("ARECHAZO", respuesta);
    // Pairs the UUID of a document with that of a related one, UUIDREL, so a document with several
    // relations takes several rows. RSOCIALREC is barred here too, for the same reason as above.
    out << t("CRELACIONADO",
             {c("RELACIONADOS", I()), c("UUID", V(100)), c("UUIDREL", V(100)), c("RFCEMISOR", V(20)),
              c("STATUS", V(100)), c("TIPORELACIONADO", V(20)), c("FECHA", DT())});
    // Created by step 18 and outside the reach of step 10, so its rows are not removed with the
    // older cancellation tables. UUIDSustituye is as wide as UUID, since it holds the same kind of
    // value.
    out << t("CANCELACION",
             {c("Sucursal", V(20)), c("Serie", V(20)), c("Folio", I()), c("Partida", I()), c("UUID", V(100)),
              c("RFCReceptor", V(15)), c("Motivo", V(200)), c("UUIDSustituye", V(100)), c("Total", D(18, 2)),
              c("CodigoCancelacion", V(50)), c("AcuseCancelacion", V(8000)), c("Que", V(2)),
              c("Quien", V(20)), c("Cuando", DT()), c("Donde", V(20))});

    // Shared by the saved table and its staging copy. TASARETENCIONES is declared with two
    // decimals, but step 12 turns it into decimal(19,6) in both tables right after creating them;
    // the other rate keeps its two.
    const QList<ColumnDef> impLocales = {c("SERIE", V(20)),
                                         c("FOLIO", I()),
                                         c("VERSION", V(50)),
                                         c("TOTALTRASLADADOS", D(19, 2)),
                                         c("IMPORTETRASLADADOS", D(19, 2)),
                                         c("TASATRASLADADOS", D(19, 2)),
                                         c("DESCTRASLADADOS", V(100)),
                                         c("TOTALRETENCIONES", D(19, 2)),
                                         c("IMPORTERETENCIONES", D(19, 2)),
                                         c("TASARETENCIONES", D(19, 2)),
                                         c("DESCRETENCIONES", V(100))};
    // The sum makes a new list, so impLocales itself stays without QUIEN and the saved table below
    // does not get the operator's column.
    out << t("TEMP_IMPLOCALES", impLocales + QList<ColumnDef>{quien()});
    out << t("IMPLOCALES", impLocales);

    const QList<ColumnDef> ine = {
        c("SERIE", V(10)),        c("FOLIO", I()),        c("PARTIDA", I()),
        c("TIPOPROCESO", V(50)),  c("TIPOCOMITE", V(50)), c("CONTABILIDAD", V(50)),
        c("CLAVEENTIDAD", V(50)), c("AMBITO", V(50)),     c("IDCONTABILIDAD", V(50))};
    out << t("REGINE", ine);
    // FOLIO_TEMP goes in front here, so each column stands one place further than in REGINE:
    // copying between the two has to name the columns instead of relying on their position.
    out << t("TEMP_REGINE", QList<ColumnDef>{c("FOLIO_TEMP", I())} + ine + QList<ColumnDef>{quien()});

    // One list for COMERCIOEXTERIOR and its staging table, so the header moves from one to the
    // other without loss of width or decimals. The columns of the parties are told apart by their
    // first letter: E, P, R and D. CERTIFICADOORIGEN and SUBDIVISION take a single character, so
    // they hold a code and not a word.
    const QList<ColumnDef> ceEncabezado = {
        c("SERIE", V(10)),
        c("FOLIO", I()),
        c("VERSION", V(5)),
        c("MOTIVOTRASLADO", V(50)),
        c("TIPOOPERACION", V(50)),
        c("CLAVEDEPEDIMENTO", V(50)),
        c("CERTIFICADOORIGEN", V(1)),
        c("NUMEROCERTIFICADOORIGEN", V(50)),
        c("NUMEROEXPORTADORCONFIABLE", V(50)),
        c("INCOTERM", V(50)),
        c("SUBDIVISION", V(1)),
        c("OBSERVACIONES", V(300)),
        // The rate is captured with six decimals and printed with up to six: the saved header
        // keeps them all instead of rounding the staged rate to two.
        c("TIPOCAMBIOUSD", D(18, 6)),
        c("TOTALUSD", D(18, 2)),
        c("ECURP", V(20)),
        c("ECALLE", V(100)),
        c("ENUMEXTERIOR", V(50)),
        c("ENUMINTERIOR", V(50)),
        c("ECOLONIA", V(50)),
        c("ELOCALIDAD", V(50)),
        c("EREFERENCIA", V(100)),
        c("EMUNICIPIO", V(100)),
        c("EESTADO", V(50)),
        c("EPAIS", V(50)),
        c("ECODIGOPOSTAL", V(50)),
        c("PNUMREGIDTRIB", V(50)),
        c("PRESIDENCIAFISCAL", V(100)),
        c("RNUMREGIDTRIB", V(50)),
        c("RCALLE", V(100)),
        c("RNUMEROEXTERIOR", V(50)),
        c("RNUMEROINTERIOR", V(50)),
        c("RCOLONIA", V(120)),
        c("RLOCALIDAD", V(120)),
        c("RREFERENCIA", V(50)),
        c("RMUNICIPIO", V(120)),
        c("RESTADO", V(50)),
        c("RPAIS", V(50)),
        c("RCODIGOPOSTAL", V(12)),
        c("DNUMREGIDTRIB", V(50)),
        c("DNOMBRE", V(300)),
        c("DCALLE", V(100)),
        c("DNUMEROEXTERIOR", V(50)),
        c("DNUMEROINTERIOR", V(50)),
        c("DCOLONIA", V(120)),
        c("DLOCALIDAD", V(120)),
        c("DREFERENCIA", V(50)),
        c("DMUNICIPIO", V(120)),
        c("DESTADO", V(50)),
        c("DPAIS", V(50)),
        c("DCODIGOPOSTAL", V(12)),
    };
    // The scales differ by column: three decimals for the quantity, six for the unit value, four
    // for the dollars. A line of 2.5 units at 10.123456 comes to 25.30864 and is kept as 25.3086.
    const QList<ColumnDef> ceMercancia = {c("SERIE", V(10)),
                                          c("FOLIO", I()),
                                          c("PARTIDA", I()),
                                          c("NOIDENTIFICACION", V(50)),
                                          c("FRACCIONARANCELARIA", V(50)),
                                          c("CANTIDADADUANA", D(18, 3)),
                                          c("UNIDADADUANA", V(50)),
                                          c("VALORUNITARIOADUANA", D(18, 6)),
                                          c("VALORDOLARES", D(18, 4))};
    // PARTIDA and NOIDENTIFICACION have the same types as in the goods above and tie a description
    // to its line; one line can have several.
    const QList<ColumnDef> ceDescripciones = {
        c("SERIE", V(10)), c("FOLIO", I()),    c("PARTIDA", I()),     c("NOIDENTIFICACION", V(50)),
        c("MARCA", V(50)), c("MODELO", V(50)), c("SUBMODELO", V(50)), c("NUMEROSERIE", V(50))};
    out << t("COMERCIOEXTERIOR", ceEncabezado);
    out << t("COMERCIOEXTERIORMERCANCIA", ceMercancia);
    out << t("DESCRIPCIONESESPECIFICAS", ceDescripciones);
    // Step 14 creates this table and the next two as a set and looks only for this one, so a
    // fourth staging table added here would not reach databases that have the first.
    out << t("TEMP_COMERCIOEXTERIOR", ceEncabezado + QList<ColumnDef>{quien()});
    out << t("TEMP_CE_MERCANCIA", ceMercancia + QList<ColumnDef>{quien()});
    out << t("TEMP_CE_DESCESPECIFICAS", ceDescripciones + QList<ColumnDef>{quien()});

    out << t("CAT_CLAVEPEDIMENTO", {c("C_CLAVEPEDIMENTO", V(50)), c("C_DESCRIPCION", V(1000))});
    // A colony code is unique only within its postal code, so a lookup needs both CLAVECOLONIA and
    // CLAVECP. The text is in DESCOLONIA, unlike in the neighbouring catalogues.
    out << t("CAT_COLONIA", {c("CLAVECOLONIA", V(50)), c("CLAVECP", V(50)), c("DESCOLONIA", V(1000))});
    // The country belongs to the lookup: the list covers states of more than one, and a code says
    // nothing without C_PAIS.
    out << t("CAT_ESTADOS", {c("C_ESTADO", V(50)), c("C_PAIS", V(50)), c("C_DESCRIPCION", V(1000))});
    out << t("CAT_FRACCIONARANCELARIA",
             {c("C_FRACCIONARANCELARIA", V(50)), c("C_DESCRIPCION", V(5000)), c("C_CRITERIO", V(50)),
              c("C_UNIDAD", V(50)), c("C_IMPUESTO", V(50)), c("C_EXP", V(50))});
    // DESCRIPCION here, C_DESCRIPCION in most of its neighbours: queries cannot share the column
    // name.
    out << t("CAT_INCOTERM", {c("C_INCOTERM", V(10)), c("DESCRIPCION", V(500))});
    out << t("CAT_LOCALIDAD", {c("C_LOCALIDAD", V(50)), c("C_ESTADO", V(50)), c("C_DESCRIPCION", V(1000))});
    out << t("CAT_MOTIVOTRASLADO", {c("C_MOTIVOTRASLADO", V(50)), c("C_DESCRIPCION", V(1000))});
    // Municipality codes start again in each state, so 001 alone matches many rows; C_ESTADO has
    // to be part of the condition. The same column is in CAT_LOCALIDAD for the same use.
    out << t("CAT_MUNICIPIO", {c("C_MUNICIPIO", V(50)), c("C_ESTADO", V(50)), c("C_DESCRIPCION", V(5000))});
    out << t("CAT_TIPOOPERACION", {c("C_TIPOOPERACION", V(50)), c("C_DESCRIPCION", V(1000))});
    out << t("CAT_UNIDADADUANA", {c("C_UNIDADMEDIDA", V(50)), c("C_DESCRIPCION", V(100))});

    // Two catalogues of step 15 with the same shape; a column added for one of them needs a list
    // of its own.
    const QList<ColumnDef> claveDescripcion = {c("CLAVE", V(10)), c("DESCRIPCION", V(200))};
    out << t("CAT_TIPOINMUEBLE", claveDescripcion);
    out << t("CAT_ENTIDADESFEDERATIVAS", claveDescripcion);
    // The notary's data have the same types as in the notario list below, so they can be copied
    // into a document without being cut.
    out << t("DATOSNOTARIO", {c("CURP", V(50)), c("NUMNOTARIA", I()), c("ENTIDADFEDERATIVA", V(200)),
                              c("ADSCRIPCION", V(300))});
    // The notary tables are put together from parts: documento goes in front of the saved ones,
    // and staging behind the temporary ones. PARTIDA is thus the third column of DESCINMUEBLES and
    // the first of TEMP_DESCINMUEBLES, and a copy must name its columns.
    const QList<ColumnDef> documento = {c("SERIE", V(10)), c("FOLIO", I())};
    const QList<ColumnDef> staging = {c("FOLIO_Temp", I()), quien()};
    // No PARTIDA here, unlike the two lists below: the deed is described once per document, while
    // properties and persons can be several. Amounts have six decimals.
    const QList<ColumnDef> notario = {c("VERSION", V(50)),
                                      c("NUMINSTRUMENTONOTARIAL", I()),
                                      c("FECHAINSTNOTARIAL", DT()),
                                      c("MONTOOPERACION", D(19, 6)),
                                      c("SUBTOTAL", D(19, 6)),
                                      c("IVA", D(19, 6)),
                                      c("CURP", V(50)),
                                      c("NUMNOTARIA", I()),
                                      c("ENTIDADFEDERATIVA", V(200)),
                                      c("ADSCRIPCION", V(300)),
                                      c("COPROPIEDADENAJENANTE", V(10)),
                                      c("COPROPIEDADADQUIRIENTE", V(10))};
    const QList<ColumnDef> inmueble = {
        c("PARTIDA", I()),      c("TIPOINMUEBLE", V(200)), c("CALLE", V(200)),     c("NOEXTERIOR", V(100)),
        c("NOINTERIOR", V(50)), c("COLONIA", V(200)),      c("LOCALIDAD", V(200)), c("REFERENCIA", V(200)),
        c("MUNICIPIO", V(200)), c("ESTADO", V(200)),       c("PAIS", V(200)),      c("CODIGOPOSTAL", V(20))};
    // Both sides of the sale share one table, and ENAJENANTEOADQUIRIENTE tells them apart, so a
    // query for one side has to filter by it. PORCENTAJE has six decimals, which lets a third be
    // kept as 33.333333.
    const QList<ColumnDef> persona = {c("PARTIDA", I()),
                                      c("ENAJENANTEOADQUIRIENTE", V(20)),
                                      c("NOMBRE", V(300)),
                                      c("APELLIDOPATERNO", V(300)),
                                      c("APELLIDOMATERNO", V(300)),
                                      c("RFC", V(50)),
                                      c("CURP", V(50)),
                                      c("PORCENTAJE", D(19, 6))};
    out << t("NOTARIOSPUBLICOS", documento + notario);
    out << t("TEMP_NOTARIOSPUBLICOS", notario + staging);
    out << t("DESCINMUEBLES", documento + inmueble);
    out << t("TEMP_DESCINMUEBLES", inmueble + staging);
    out << t("ENAJENANTESYADQUIRIENTES", documento + persona);
    out << t("TEMP_ENAJENANTESYADQUIRIENTES", persona + staging);

    // Used for REGSPCONSTRUCCION and its staging copy, which step 16 creates together. There is no
    // PARTIDA, so the layout offers no way to number several works in one document.
    const QList<ColumnDef> spc = {
        c("SERIE", V(10)),          c("FOLIO", I()),           c("VERSION", V(5)),
        c("NUMPERLICOAUT", V(50)),  c("IMBCALLE", V(150)),     c("IMBNUMEXTERIOR", V(55)),
        c("IMBNUMINTERIOR", V(30)), c("IMBCOLONIA", V(100)),   c("IMBLOCALIDAD", V(100)),
        c("IMBREFERENCIA", V(100)), c("IMBMUNICIPIO", V(100)), c("IMBESTADO", V(100)),
        c("IMBCODIGOPOSTAL", V(50))};
    out << t("REGSPCONSTRUCCION", spc);
    out << t("TEMP_REGSPCONSTRUCCION", spc + QList<ColumnDef>{quien()});

    // Shared by the pair that step 17 creates. The 20 characters of CURP leave room for the 18
    // that one has.
    const QList<ColumnDef> iedu = {c("SERIE", V(10)),         c("FOLIO", I()),    c("VERSION", V(5)),
                                   c("NOMBREALUMNO", V(500)), c("CURP", V(20)),   c("NIVELEDUCATIVO", V(200)),
                                   c("AUTRVOE", V(100)),      c("RFCPAGO", V(20))};
    out << t("REGIEDU", iedu);
    out << t("TEMP_REGIEDU", iedu + QList<ColumnDef>{quien()});
}

void cfdi40(QList<TableDef> &out)
{
    // Text codes again, as in the earlier catalogues: 01 must not turn into 1.
    out << t("CAT_EXPORTACION", {c("C_EXPORTACION", V(20)), c("DESCRIPCION", V(200))});
    out << t("CAT_PERIODICIDAD", {c("C_PERIODICIDAD", V(20)), c("DESCRIPCION", V(200))});
    out << t("CAT_MESES", {c("C_MESES", V(20)), c("DESCRIPCION", V(200))});
    out << t("CAT_OBJETOIMP", {c("C_OBJETOIMP", V(20)), c("DESCRIPCION", V(200))});

    // The column Año depends on the source being saved as UTF-8 and on columna reading it so; in
    // another encoding the table would get a different name for it, and queries would miss the
    // column.
    out << t("INFORMACIONGLOBAL", {c("Sucursal", V(20)), c("Serie", V(20)), c("Folio", I()),
                                   c("Periodicidad", V(50)), c("Meses", V(50)), c("Año", V(4)),
                                   c("Que", C(1)), quien("Quien"), c("Cuando", DT()), c("Donde", V(15))});
    // One row of totals per receipt, with two decimals, as the Pagos 2.0 complement asks of its
    // totals. Exempt VAT has a base but no tax column, since no tax arises from it.
    out << t("Totales_pagos",
             {c("Serie", V(50)), c("Folio", I()), c("Total_retenciones_iva", D(18, 2)),
              c("Total_retenciones_isr", D(18, 2)), c("Total_retenciones_ieps", D(18, 2)),
              c("Total_traslado_base_iva16", D(18, 2)), c("Total_traslado_iva16", D(18, 2)),
              c("Total_traslado_base_iva8", D(18, 2)), c("Total_traslado_iva8", D(18, 2)),
              c("Total_traslado_base_iva0", D(18, 2)), c("Total_traslado_iva0", D(18, 2)),
              c("Total_traslado_base_iva_exento", D(18, 2)), c("Monto_total_pagos", D(18, 2)), c("Que", V(1)),
              c("Quien", V(20)), c("Cuando", DT()), c("Donde", V(20))});
    // The part common to the saved and the staged taxes of a paid document. Control_rp appears in
    // TEMP_PAGOS_DETDR too and marks the payment, Partida_dr the document within it and
    // Partida_impuesto the tax within that.
    const QList<ColumnDef> impuestoDr = {
        c("Tipo_impuesto", V(30)), c("Base", D(18, 6)),        c("Impuesto", V(30)),
        c("Tipo_factor", V(30)),   c("Tasa_ocuota", D(18, 6)), c("Importe", D(18, 6)),
        c("Control_rp", I()),      c("Partida_dr", I()),       c("Partida_impuesto", I())};
    // Document first here, FOLIO_Temp and QUIEN last in the staging table below, as in the notary
    // tables: the positions differ, so a copy has to name the columns.
    out << t("Impuestos_pagos_dr", QList<ColumnDef>{c("Serie", V(50)), c("Folio", I())} + impuestoDr);
    out << t("Temp_Impuestos_pagos_dr", impuestoDr + QList<ColumnDef>{c("FOLIO_Temp", I()), quien()});
    // Retentions of a payment have a tax and an amount and nothing else, as in the Pagos 2.0
    // complement; base, factor and rate appear only with the transfers below.
    out << t("Impuestos_retencionesp", {c("Serie", V(50)), c("Folio", I()), c("Partida_rp", I()),
                                        c("Partida", I()), c("Impuestop", V(10)), c("Importep", D(18, 6))});
    out << t("Impuestos_trasladosp",
             {c("Serie", V(50)), c("Folio", I()), c("Partida_rp", I()), c("Partida", I()),
              c("Basep", D(18, 6)), c("Tipofactorp", V(20)), c("Impuestop", V(50)),
              c("Tasaocuotap", D(18, 6)), c("Importep", D(18, 6))});
}

// The operators table in its current layout. PIMPORTACAT, which the CFDI 3.3 step adds to any
// USUARIOS without it, stands at the end from the start, so that one load brings a database
// to the layout it keeps.
TableDef usuarios()
{
    // The column names are in lower case, unlike LOGIN and PASSWORD of the earlier layout. SQL
    // Server takes them as equal under the usual case-insensitive collation.
    QList<ColumnDef> cols = {identidad("id"), nn("login", V(20)), nn("password", V(kAnchoHashPassword)),
                             c("nombre", V(200))};
    // These columns refuse NULL and are given no default here, so an insert has to supply a value
    // for each. Adding a name to this list also means adding it to the code that creates
    // operators, and a step for existing tables.
    for (const char *n : {"sucursal",
                          "Activado",
                          "p_todo",
                          "p_agregar_contribuyente",
                          "p_modificar_contribuyente",
                          "p_eliminar_contribuyente",
                          "p_visualizar_contribuyente",
                          "p_agregar_sucursales",
                          "p_modificar_sucursales",
                          "p_eliminar_sucursales",
                          "p_visualizar_sucursales",
                          "p_agregar_series",
                          "p_modificar_series",
                          "p_eliminar_series",
                          "p_visualizar_series",
                          "p_generar_documentos",
                          "p_visualizar_documentos",
                          "p_regenerar_documentos",
                          "p_agregar_clientes",
                          "p_modificar_clientes",
                          "p_eliminar_clientes",
                          "p_visualizar_clientes",
                          "p_agregar_articulos",
                          "p_modificar_articulos",
                          "p_eliminar_articulos",
                          "p_visualizar_articulos",
                          "p_agregar_usuarios",
                          "p_modificar_usuarios",
                          "p_eliminar_usuarios",
                          "p_visualizar_usuarios",
                          "p_visualizarpdf_documentos",
                          "p_duplicadoxml_documentos",
                          "p_enviar_documentos",
                          "p_cancelar_documentos",
                          "p_statussat_documentos",
                          "p_importar_documentos",
                          "p_importar_catalogos",
                          "p_respaldo_info",
                          "p_reportes"})
        cols.append(nn(n, I()));
    // Nullable, unlike the rights above: a column added to a table that already has rows needs to
    // admit NULL or bring a default. Code that reads it must expect NULL.
    cols.append(c("PIMPORTACAT", I()));
    // Restoring replaces the operators and their rights too, so it has a right of its own; it
    // comes last, where the upgrade of an existing table adds it.
    cols.append(c("p_restaurar_info", I()));
    // The name is the same as in the base list, which is why this layout is not appended there:
    // the index has one position per name, and the two would compete for it.
    return t("USUARIOS", cols);
}

// Everything the accessors hand out. It is filled once in catalogo() and reached only through
// const references afterwards, so callers may keep a reference to a layout.
struct Catalogo {
    QList<TableDef> base;
    // Begins with a copy of the base tables, so those have the same position in both lists.
    QList<TableDef> todas;
    QHash<QString, int> indice; // upper-case name -> position in `todas`
    TableDef usuariosActual;
};

const Catalogo &catalogo()
{
    // A local static: built at the first call, and by the rules of C++ built once even if several
    // threads arrive together. Inside the lambda c is the catalogue and hides the column helper of
    // that name.
    static const Catalogo cat = [] {
        Catalogo c;
        c.base = base();
        c.todas = c.base;
        // The groups are appended before the index is made, because it stores positions. A new
        // group has to be added here, above the loop; placed after it, its tables would be in the
        // list but not found by name.
        catalogos33(c.todas);
        documentos33(c.todas);
        complementos(c.todas);
        cfdi40(c.todas);
        // insert replaces an equal key, so of two tables whose names differ only in case the later
        // one would be found and the earlier hidden. Names have to be unique regardless of case.
        for (int i = 0; i < c.todas.size(); ++i)
            c.indice.insert(c.todas.at(i).name.toUpper(), i);
        c.usuariosActual = usuarios();
        return c;
    }();
    return cat;
}

} // namespace

const TableDef &tabla(const QString &nombre)
{
    const auto &cat = catalogo();
    // Upper case on both sides: "honorarios", "HONORARIOS" and "Honorarios" lead to the same
    // layout.
    const auto it = cat.indice.constFind(nombre.toUpper());
    // Stops a debug build at a misspelt name and shows it. In a release build the assertion is
    // compiled out, and the branch below answers instead.
    Q_ASSERT_X(it != cat.indice.constEnd(), "schema::tabla", qPrintable(nombre));
    if (it == cat.indice.constEnd()) {
        // A layout without columns: creating it fails and the step reports the failure.
        static const TableDef vacia;
        return vacia;
    }
    // The reference points into the static list, which is not changed after it is built, so it
    // stays valid while the program runs.
    return cat.todas.at(it.value());
}

const QList<TableDef> &tablasBase()
{
    // Includes USUARIOS in its earlier layout; code that creates the operators in the current one
    // takes it from tablaUsuariosActual.
    return catalogo().base;
}

const QList<TableDef> &todasLasTablas()
{
    // Base tables first, then the groups in the order in which catalogo() appended them. The
    // current operators layout is not among them.
    return catalogo().todas;
}

const TableDef &tablaUsuariosActual()
{
    return catalogo().usuariosActual;
}

} // namespace schema

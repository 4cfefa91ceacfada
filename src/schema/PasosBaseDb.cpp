// Steps 1 to 5 of the schema sequence: the base-table columns, the CFDI 3.3 tables and columns,
// the type changes and the foreign-trade tables.
#include "schema/Esquema.h"
#include "schema/Tablas.h"

namespace schema {

using platform::db::ColumnInfo;
using platform::db::ColumnType;
using platform::db::SqlType;

namespace {

// Compares the type name the database reports, without regard to case, so "VARCHAR" and "varchar"
// are the same type here.
bool esTipo(const ColumnInfo &c, const char *nombre)
{
    return c.typeName.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

// The mail body's starting text: it serves a lease receipt and a payment receipt alike.
const QString kMensajeCorreo = QStringLiteral("Gracias por ser nuestro cliente.");

// Where a Part declared a column narrower than what other Parts store in it, the column takes
// the wider width. Only a text or decimal column found narrower is changed.
void ensancha(Paso &p, const char *tablaNombre, const char *columnaNombre, const ColumnType &tipo)
{
    // A missing column is passed over in silence. A failed probe also changes nothing, but it has
    // set the indicator, so the caller's next check reports it.
    ColumnInfo c;
    if (p.columna(q(tablaNombre), q(columnaNombre), &c) != Sonda::Existe)
        return;
    // Stays false for a target that is neither text nor decimal, and for a column of another kind
    // than the target: a money column is not touched by a decimal target.
    bool angosta = false;
    if (tipo.type == SqlType::VarChar)
        angosta =
            (c.type.type == SqlType::VarChar || c.type.type == SqlType::Char) && c.type.length < tipo.length;
    else if (tipo.type == SqlType::Decimal)
        angosta = c.type.type == SqlType::Decimal &&
                  (c.type.scale < tipo.scale || c.type.precision < tipo.precision);
    // With a target of varchar(20), a char(10) or varchar(10) column is changed and a varchar(50)
    // keeps its width. With decimal(18, 6), a decimal(18, 2) is changed because its scale 2 is
    // below 6.
    if (angosta)
        p.cambiaTipo(q(tablaNombre), q(columnaNombre), tipo);
}

} // namespace

// ---- 1 --------------------------------------------------------------------------------------

namespace {

// The receipt's, the document data's and the branch's columns of the first CFDI editions.
void columnasRecibo(Paso &p)
{
    // Adds missing columns first and corrects types afterwards, so that columns added here pass
    // through the same type tests as old ones. The checks in between divide the failures into
    // separate messages.
    const QString honorarios = QStringLiteral("HONORARIOS");
    const QString datos = QStringLiteral("DATOSELECTRONICA");
    ColumnInfo info;

    // The receipt's payment, place and regime columns, and the branch's regime.
    Sonda s = p.columna(honorarios, QStringLiteral("METODOPAGO"));
    // Reports a failed probe by itself. It clears the indicator but not s, so the block below
    // still runs after a failure, and the check that follows speaks only of the added columns.
    p.revisa(titulo::VARNEL, texto::conexionAlter("HONORARIOS"));
    // METODOPAGO alone decides for all five columns, the branch's REGIMEN included; the others are
    // not probed.
    if (s != Sonda::Existe) {
        p.agrega(QStringLiteral("SUCURSALES"), columna("REGIMEN", tipo::varchar(100)));
        p.agrega(honorarios, columna("METODOPAGO", tipo::varchar(200)));
        p.agrega(honorarios, columna("LUGAREXPEDICION", tipo::varchar(200)));
        p.agrega(honorarios, columna("REGIMEN", tipo::varchar(100)));
        p.agrega(honorarios, columna("NUMCTAPAG", tipo::varchar(100)));
    }
    p.revisa(titulo::VARNEL, texto::conexionAlter("HONORARIOS"));

    // The cancellation columns: the acknowledgement arrives as XML and is kept as text.
    s = p.columna(datos, QStringLiteral("ACUSECANCELACION"));
    // No check stands between this probe and the next one, so a failure here or in the two
    // additions is reported together with the second probe.
    if (s != Sonda::Existe) {
        p.agrega(datos, columna("ACUSECANCELACION", tipo::xml()));
        p.agrega(datos, columna("CODIGOCANCELACION", tipo::varchar(20)));
    }
    // Probed again because the block above may have just added the column as xml. In that case the
    // same run turns it into varchar(8000), and later runs find no xml and leave it alone.
    s = p.columna(datos, QStringLiteral("ACUSECANCELACION"), &info);
    p.revisa(titulo::VARNEM, texto::conexionAlter("DATOSELECTRONICA"));
    // After a failed probe the type is unknown, so the change is tried; cambiaTipo() probes once
    // more and sends nothing if the column already has the type.
    if (s == Sonda::Fallo || (s == Sonda::Existe && esTipo(info, "xml")))
        p.cambiaTipo(datos, QStringLiteral("ACUSECANCELACION"), tipo::varchar(8000));
    p.revisa(titulo::VARNEL, texto::alter());

    // The payment-method width.
    s = p.columna(honorarios, QStringLiteral("METODOPAGO"), &info);
    // The limit is 100 and not the target of 200: a varchar(50) goes to 200, while a varchar(100)
    // or the varchar(200) added above stays as it is. NUMCTAPAG follows the result for METODOPAGO
    // without a test of its own.
    if (s == Sonda::Fallo || (s == Sonda::Existe && esTipo(info, "varchar") && info.maxLength < 100)) {
        p.cambiaTipo(honorarios, QStringLiteral("METODOPAGO"), tipo::varchar(200));
        p.cambiaTipo(honorarios, QStringLiteral("NUMCTAPAG"), tipo::varchar(100));
    }
    p.revisa(titulo::VARNEL, texto::alter());
}

// The customer's, the issuer's and the article's columns.
void columnasCatalogos(Paso &p)
{
    // The customer's payment columns, empty in every customer that exists.
    const QString clientes = QStringLiteral("CLIENTES");
    // METODOPAGO stands for NUMCTAPAG as well. The updates have no WHERE and write to every
    // customer, so they must stay inside this condition; outside it, each run would blank what had
    // been entered.
    if (p.columna(clientes, QStringLiteral("METODOPAGO")) != Sonda::Existe) {
        p.agrega(clientes, columna("METODOPAGO", tipo::varchar(100)));
        p.ejecuta(QStringLiteral("UPDATE CLIENTES SET METODOPAGO=?"), {QStringLiteral("")});
        p.agrega(clientes, columna("NUMCTAPAG", tipo::varchar(100)));
        p.ejecuta(QStringLiteral("UPDATE CLIENTES SET NUMCTAPAG=?"), {QStringLiteral("")});
    }
    p.revisa(titulo::VARNEL, texto::alter());

    // The customer's withholdings.
    if (p.columna(clientes, QStringLiteral("RETIVA")) != Sonda::Existe) {
        p.agrega(clientes, columna("RETIVA", tipo::entero()));
        p.agrega(clientes, columna("RETISR", tipo::entero()));
        // One statement fills both columns, so it has to come after both additions.
        p.ejecuta(QStringLiteral("UPDATE CLIENTES SET RETIVA=?, RETISR=?"), {0, 0});
    }
    p.revisa(titulo::VARNEL, texto::alter());

    // The issuer's printed legends.
    const QString varsis = QStringLiteral("VARSIS");
    if (p.columna(varsis, QStringLiteral("LEYENDA1")) != Sonda::Existe) {
        // LEYENDA1 was probed for all three. The column name goes into the SQL through arg()
        // because a name cannot be a bound parameter; the value is bound.
        for (const char *leyenda : {"LEYENDA1", "LEYENDA2", "LEYENDA3"}) {
            p.agrega(varsis, columna(leyenda, tipo::varchar(1500)));
            p.ejecuta(QStringLiteral("UPDATE VARSIS SET %1=?").arg(q(leyenda)), {QStringLiteral("")});
        }
    }
    p.revisa(titulo::TELORIN, texto::alterPara("LEYENDA1 Y LEYENDA2"));

    // The article's tax and discount columns.
    const QString articulos = QStringLiteral("ARTICULOS");
    // GRAVADO decides for the four columns. Each is filled right after it is added: zero for the
    // flag and the two amounts, the word DESCUENTO for the discount's description.
    if (p.columna(articulos, QStringLiteral("GRAVADO")) != Sonda::Existe) {
        p.agrega(articulos, columna("GRAVADO", tipo::tinyint()));
        p.ejecuta(QStringLiteral("UPDATE ARTICULOS SET GRAVADO=?"), {0});
        p.agrega(articulos, columna("PGRAVADO", tipo::money()));
        p.ejecuta(QStringLiteral("UPDATE ARTICULOS SET PGRAVADO=?"), {0});
        p.agrega(articulos, columna("DESCRIPDESCUENTO", tipo::varchar(50)));
        p.ejecuta(QStringLiteral("UPDATE ARTICULOS SET DESCRIPDESCUENTO=?"), {QStringLiteral("DESCUENTO")});
        p.agrega(articulos, columna("PDESCUENTO", tipo::money()));
        p.ejecuta(QStringLiteral("UPDATE ARTICULOS SET PDESCUENTO=?"), {0});
    }
    p.revisa(titulo::VARNEL, texto::alter());
}

// Widens the seal columns, adds the mail settings and replaces the old starting text of the mail
// body. That replacement stands outside the SSL condition, so it runs each time; it matches only
// the exact old sentence, and once that is replaced a further run finds nothing to change.
void sellosYCorreo(Paso &p)
{
    const QString datos = QStringLiteral("DATOSELECTRONICA");
    const QString varsis = QStringLiteral("VARSIS");
    ColumnInfo info;
    // The seal widths; a failure here is reported by the next check.
    Sonda s = p.columna(datos, QStringLiteral("SELLOSAT"), &info);
    // SELLOSAT decides for the four columns, but cambiaTipo() compares each one's own type, so a
    // column that is already varchar(8000) costs no statement. A SELLOSAT of varchar(4000) starts
    // the change; one of varchar(5000) does not.
    if (s == Sonda::Fallo || (s == Sonda::Existe && esTipo(info, "varchar") && info.maxLength < 5000)) {
        for (const char *col : {"SELLOSAT", "SELLO", "TIMBRADO", "CERTIFICADO"})
            p.cambiaTipo(datos, q(col), tipo::varchar(8000));
    }

    // The issuer's mail settings.
    if (p.columna(varsis, QStringLiteral("SSL")) != Sonda::Existe) {
        p.agrega(varsis, columna("SSL", tipo::bit()));
        p.ejecuta(QStringLiteral("UPDATE VARSIS SET SSL=?"), {0});
        p.agrega(varsis, columna("PROVEEDORCORREO", tipo::varchar(500)));
        p.ejecuta(QStringLiteral("UPDATE VARSIS SET PROVEEDORCORREO=?"), {QStringLiteral("Otro")});
        p.agrega(varsis, columna("ASUNTOCORREO", tipo::varchar(3000)));
        p.ejecuta(QStringLiteral("UPDATE VARSIS SET ASUNTOCORREO=?"),
                  {QStringLiteral("Envío del Comprobante Fiscal Digital:")});
        p.agrega(varsis, columna("MENSAJECORREO", tipo::varchar(8000)));
        p.ejecuta(QStringLiteral("UPDATE VARSIS SET MENSAJECORREO=?"), {kMensajeCorreo});
    }
    // The first starting text thanked a lease's customer for a purchase; a text the issuer wrote
    // is left alone.
    p.ejecuta(QStringLiteral("UPDATE VARSIS SET MENSAJECORREO=? WHERE MENSAJECORREO=?"),
              {kMensajeCorreo, QStringLiteral("Gracias por ser nuestro cliente, agradecemos su compra.")});
    p.revisa(titulo::VARNEL, texto::alter());
}

// Creates the table or, when it is there, adds the one column it may lack. A table created in this
// run is not probed for QUIEN.
void tablaAddenda(Paso &p)
{
    // The addendum staging table, with the operator's login on every staged row.
    const QString tempAddenda = QStringLiteral("TEMP_ADDENDA");
    Sonda s = p.tabla(tempAddenda);
    p.revisa(titulo::ZEV, texto::conexionCreate("ZUVORIZ"));
    // A failed probe of the table leads to the creation, but for QUIEN only a definite Falta leads
    // to the addition. A failed column probe changes nothing and is reported by the check below.
    if (s != Sonda::Existe)
        p.crea(tempAddenda);
    else if (p.columna(tempAddenda, QStringLiteral("QUIEN")) == Sonda::Falta)
        p.agrega(tempAddenda, columna("QUIEN", tipo::varchar(20)));
    // Covers the creation, the column probe and the addition alike, with one text.
    p.revisa(titulo::TELORIN, texto::create());
}

} // namespace

// The four groups share one Paso and therefore one indicator. Each group ends with a check, which
// leaves the indicator clear for the next; a statement added after a group's last check would be
// reported under the next group's title.
void ActualizaEstructura(Entorno &e)
{
    Paso p(e);
    columnasRecibo(p);
    columnasCatalogos(p);
    sellosYCorreo(p);
    tablaAddenda(p);
}

// ---- 2 --------------------------------------------------------------------------------------

void CreaTablasCFDI33(Entorno &e)
{
    // One table to create, with the titles of its two possible messages. A null conexion goes with
    // a null tituloSonda, and neither is then read.
    struct Orden {
        const char *tabla;
        const char *conexion; // the word of the probe's message; none: no message
        const char *tituloSonda;
        const char *tituloCrea;
    };
    static const Orden kOrden[] = {
        {"CAT_ADUANA", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_CLAVEPRODSERV", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_CLAVEUNIDAD", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_CODIGOPOSTAL", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_FORMAPAGO", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_IMPUESTO", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_METODOPAGO", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_MONEDA", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_NUMPEDIMENTOADUANA", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_PAIS", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_PATENTEADUANAL", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_REGIMENFISCAL", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_TASAOCUOTA", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_TIPODECOMPROBANTE", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_TIPOFACTOR", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_TIPORELACION", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"CAT_USOCFDI", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"COMP_RELACIONADOS", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"IMPUESTOS", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"TEMP_IMPUESTOS", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"TEMP_DATOSADUANALES", "ZUVORIZ", titulo::VARNELF, titulo::TELORIN},
        {"DATOS_RESPONSE", "ZUVORIZ", titulo::VARNELF, titulo::TELORIN},
        {"CAT_TIPOCADENAPAGO", "ZUVORIZ", titulo::TELORIN, titulo::TELORIN},
        {"RECEPCION_PAGOS", "ZUVORIZ", titulo::TELORIN, titulo::TELORIN},
        {"PAGOS_DETDR", "VIDUVUZOF", titulo::TELORIN, titulo::TELORIN},
        {"PAGOS_IMPUESTOS", "VIDUVUZOF", titulo::TELORIN, titulo::TELORIN},
        {"IMPUESTOS_ARTICULOS", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"PAGOS", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"DETPAGOS", "ZUVORIZ", titulo::VARNELF, titulo::VARNELF},
        {"TEMP_PAGOS_DETDR", "VIDUVUZOF", titulo::TELORIN, titulo::TELORIN},
        {"PACS", nullptr, nullptr, titulo::TELORIN},
        {"USUARIOSPACS", nullptr, nullptr, titulo::TELORIN},
    };
    // Uses avisa() and limpia() where the other steps use revisa(), because whether a message is
    // shown depends on the row and not on the indicator alone.
    Paso p(e);
    for (const auto &o : kOrden) {
        const QString nombre = q(o.tabla);
        const Sonda s = p.tabla(nombre);
        // A failed probe is announced here when the row has a word for it, and the creation is
        // still tried below. One table can so give two messages, one for the probe and one for the
        // creation.
        if (s == Sonda::Fallo && o.conexion)
            p.avisa(o.tituloSonda, texto::conexionCreate(o.conexion));
        // Needed for PACS and USUARIOSPACS, whose failed probe gives no message: the log keeps the
        // error and the indicator does not carry over.
        p.limpia();
        if (s != Sonda::Existe && !p.crea(nombre))
            p.avisa(o.tituloCrea, texto::create());
        p.limpia();
    }
}

// ---- 3 --------------------------------------------------------------------------------------

void AgregaColumnasCFDI33(Entorno &e)
{
    // Carries its own table because a block may add columns to more than one: the probe of
    // TEMP_IMPUESTOS.FOLIO_Temp also decides for two columns of TEMP_DATOSADUANALES.
    struct Agregada {
        const char *tabla;
        const char *columna;
        ColumnType tipo;
    };
    // The probed column must be among the added ones, or the block would run again each time.
    struct Bloque {
        const char *tabla;
        const char *sonda;
        QList<Agregada> columnas;
    };
    // The order counts: the loop below shows messages by position, so a block inserted among the
    // first three changes which failures the user sees.
    const QList<Bloque> bloques = {
        {"USUARIOS", "PIMPORTACAT", {{"USUARIOS", "PIMPORTACAT", tipo::entero()}}},
        {"ARTICULOS", "CLAVEPRODSERV", {{"ARTICULOS", "CLAVEPRODSERV", tipo::varchar(200)}}},
        {"ARTICULOS", "CLAVEUNIDAD", {{"ARTICULOS", "CLAVEUNIDAD", tipo::varchar(200)}}},
        {"HONORARIOS", "FORMAPAGO", {{"HONORARIOS", "FORMAPAGO", tipo::varchar(200)}}},
        {"HONORARIOS", "TIPODECOMPROBANTE", {{"HONORARIOS", "TIPODECOMPROBANTE", tipo::varchar(50)}}},
        {"HONORARIOS", "CONFIRMACION", {{"HONORARIOS", "CONFIRMACION", tipo::varchar(100)}}},
        {"HONORARIOS", "COMP_RELACIONADOS", {{"HONORARIOS", "COMP_RELACIONADOS", tipo::entero()}}},
        {"HONORARIOS", "RESIDENCIAFISCAL", {{"HONORARIOS", "RESIDENCIAFISCAL", tipo::varchar(100)}}},
        {"HONORARIOS", "NUMREGIDTRIB", {{"HONORARIOS", "NUMREGIDTRIB", tipo::varchar(50)}}},
        {"HONORARIOS", "USOCFDI", {{"HONORARIOS", "USOCFDI", tipo::varchar(500)}}},
        {"DETHONORARIOS", "CLAVEPRODSERV", {{"DETHONORARIOS", "CLAVEPRODSERV", tipo::varchar(200)}}},
        {"DETHONORARIOS", "CLAVEUNIDAD", {{"DETHONORARIOS", "CLAVEUNIDAD", tipo::varchar(200)}}},
        {"DETHONORARIOS", "CONTROL", {{"DETHONORARIOS", "CONTROL", tipo::entero()}}},
        {"DATOSADUANALES",
         "PATENTE",
         {{"DATOSADUANALES", "PATENTE", tipo::varchar(200)},
          {"DATOSADUANALES", "CONTROL", tipo::entero()},
          {"DATOSADUANALES", "PARTIDA", tipo::entero()},
          {"DATOSADUANALES", "NOPEDIMENTOCONCATENADO", tipo::varchar(200)}}},
        {"DETHONORARIOS", "CLAVEPREDIAL", {{"DETHONORARIOS", "CLAVEPREDIAL", tipo::varchar(200)}}},
        {"HONORARIOS",
         "TOTALIMPUESTOSTRASLADADOS",
         {{"HONORARIOS", "TOTALIMPUESTOSTRASLADADOS", tipo::decimal(19, 6)}}},
        {"HONORARIOS",
         "TOTALIMPUESTOSRETENIDOS",
         {{"HONORARIOS", "TOTALIMPUESTOSRETENIDOS", tipo::decimal(19, 6)}}},
        {"SUCURSALES", "SERIEPAGO", {{"SUCURSALES", "SERIEPAGO", tipo::varchar(10)}}},
        {"TEMP_IMPUESTOS",
         "FOLIO_Temp",
         {{"TEMP_IMPUESTOS", "FOLIO_Temp", tipo::entero()},
          {"TEMP_DATOSADUANALES", "FOLIO_Temp", tipo::entero()},
          {"TEMP_IMPUESTOS", "QUIEN", tipo::varchar(20)},
          {"TEMP_DATOSADUANALES", "QUIEN", tipo::varchar(20)}}},
        {"USUARIOS", "p_restaurar_info", {{"USUARIOS", "p_restaurar_info", tipo::entero()}}},
    };
    Paso p(e);
    // Goes by index and not by element, because the check at the end of the body needs the
    // position.
    for (int i = 0; i < bloques.size(); ++i) {
        const Bloque &b = bloques.at(i);
        // A missing column and a failed probe both lead to the additions. The block's other
        // columns are not probed one by one.
        if (p.columna(q(b.tabla), q(b.sonda)) != Sonda::Existe) {
            for (const auto &a : b.columnas)
                p.agrega(q(a.tabla), columna(a.columna, a.tipo));
        }
        // Only blocks 0, 1 and 2 are followed by a check: PIMPORTACAT, CLAVEPRODSERV and
        // CLAVEUNIDAD of ARTICULOS. From the fourth block on, a failure goes to the log alone, and
        // the indicator ends with p.
        if (i < 3)
            p.revisa(titulo::TELORIN, texto::alterPara("USUARIOS"));
    }
}

// ---- 4 --------------------------------------------------------------------------------------

void AmpliaTiposColumnas(Entorno &e)
{
    // Each change follows the same path: probe the column, test its present type, change it if the
    // test holds, then check. The tests read the database's type name and length; cambiaTipo()
    // then compares the full type, so a test that holds for a column already changed sends no
    // statement.
    Paso p(e);
    // Shared by prueba and by the loop over the tax tables. It describes the last column found, so
    // it must be read before the next probe.
    ColumnInfo c;
    const ColumnType d196 = tipo::decimal(19, 6);
    // The three checks differ only in title and text; each one clears the indicator for what
    // follows.
    const auto checkA = [&p] { p.revisa(titulo::VARNELF, texto::conexionCreate("ZUVORIZ")); };
    const auto checkB = [&p] { p.revisa(titulo::TELORINR, texto::conexionAlter("IMPUESTOS")); };
    const auto checkC = [&p] { p.revisa(titulo::TELORINR, texto::alter()); };
    // A failed probe counts as a row for which the test holds.
    const auto prueba = [&](const char *t, const char *col, auto test) {
        // Gives the probe's result together with the decision. The test runs only after Existe,
        // when c has just been filled; after Fallo the decision is true without reading c.
        const Sonda s = p.columna(q(t), q(col), &c);
        return std::pair{s, s == Sonda::Fallo || (s == Sonda::Existe && test(c))};
    };

    // The receipt's currency, from a short char to text.
    if (prueba("HONORARIOS", "MONEDA", [](const ColumnInfo &i) {
            // A char(10) becomes varchar(200). A column that is already varchar fails the type
            // test, so later runs leave it alone.
            return esTipo(i, "char") && i.maxLength < 200;
        }).second)
        p.cambiaTipo(QStringLiteral("HONORARIOS"), QStringLiteral("MONEDA"), tipo::varchar(200));
    checkA();

    // The line's quantity and amounts, exact with six decimals.
    if (prueba("DETHONORARIOS", "CANTIDAD", [](const ColumnInfo &i) {
            // A column that already is decimal(19, 6) may pass this test too; cambiaTipo() sees
            // the equal type and makes no statement.
            return esTipo(i, "int") || (esTipo(i, "decimal") && i.maxLength == 9);
        }).second)
        p.cambiaTipo(QStringLiteral("DETHONORARIOS"), QStringLiteral("CANTIDAD"), d196);
    checkA();
    // Money keeps four decimals, so a price of 0.123456 would be stored as 0.1235. decimal(19, 6)
    // keeps all six and leaves 13 digits before the point.
    const auto esMoney = [](const ColumnInfo &i) { return esTipo(i, "money"); };
    if (prueba("DETHONORARIOS", "PRECIO", esMoney).second)
        p.cambiaTipo(QStringLiteral("DETHONORARIOS"), QStringLiteral("PRECIO"), d196);
    checkA();
    if (prueba("DETHONORARIOS", "DESCUENTOART", esMoney).second)
        p.cambiaTipo(QStringLiteral("DETHONORARIOS"), QStringLiteral("DESCUENTOART"), d196);
    checkA();
    auto r = prueba("DETHONORARIOS", "IMPORTE", esMoney);
    if (r.second)
        p.cambiaTipo(QStringLiteral("DETHONORARIOS"), QStringLiteral("IMPORTE"), d196);
    // With the column missing, nothing has failed since the check before, so there is nothing to
    // report.
    if (r.first != Sonda::Falta)
        checkA();

    // The line taxes; the test looks at BASE alone.
    for (const char *t : {"IMPUESTOS", "TEMP_IMPUESTOS"}) {
        // The probe is kept apart from the changes so that each has its own message: checkB
        // reports the probe, checkC the two changes.
        const Sonda s = p.columna(q(t), QStringLiteral("BASE"), &c);
        checkB();
        // s still holds the probe's result although checkB has cleared the indicator, so a failed
        // probe leads to both changes here too.
        if (s == Sonda::Fallo || (s == Sonda::Existe && esMoney(c))) {
            p.cambiaTipo(q(t), QStringLiteral("BASE"), d196);
            p.cambiaTipo(q(t), QStringLiteral("IMPORTE"), d196);
        }
        checkC();
    }

    // The receipt's tax totals.
    r = prueba("HONORARIOS", "TOTALIMPUESTOSTRASLADADOS",
               [](const ColumnInfo &i) { return esTipo(i, "decimal") && i.maxLength == 9; });
    // TOTALIMPUESTOSTRASLADADOS decides for TOTALIMPUESTOSRETENIDOS as well; the second is not
    // tested.
    if (r.second) {
        p.cambiaTipo(QStringLiteral("HONORARIOS"), QStringLiteral("TOTALIMPUESTOSTRASLADADOS"), d196);
        p.cambiaTipo(QStringLiteral("HONORARIOS"), QStringLiteral("TOTALIMPUESTOSRETENIDOS"), d196);
    }
    if (r.first != Sonda::Falta)
        checkA();

    // Columns declared narrower than what is stored in them; reported by the next check.
    ensancha(p, "DATOSELECTRONICA", "SERIE", tipo::varchar(10));
    ensancha(p, "PAGOS_DETDR", "SERIE", tipo::varchar(10));
    // The same login width in five tables. A table where QUIEN is already 20 or wider is left
    // alone, and one without the column is passed over.
    for (const char *t : {"VARSIS", "DATOSELECTRONICA", "DETHONORARIOS", "SUCURSALES", "DETPAGOS"})
        ensancha(p, t, "QUIEN", tipo::varchar(20));
    ensancha(p, "ADDENDA", "NOMBREADDENDA", tipo::varchar(200));
    ensancha(p, "ADDENDA", "NOMCAMPO", tipo::varchar(8000));
    ensancha(p, "ADDENDA", "VALORCAMPO", tipo::varchar(8000));
    // The columns for keys and passwords share one constant, so a change of that width reaches all
    // of them at the next run. It can only widen: a smaller value changes nothing.
    ensancha(p, "CLAFIEL", "clave", tipo::varchar(kAnchoSecreto));
    for (const char *t : {"VARSIS", "PACS", "USUARIOSPACS"})
        ensancha(p, t, "PASSWORDPAC", tipo::varchar(kAnchoSecreto));
    ensancha(p, "VARSIS", "PASSWORDCORREO", tipo::varchar(kAnchoSecreto));

    // The original string, of any length.
    if (prueba("DATOSELECTRONICA", "CADENAORIG", [](const ColumnInfo &) { return true; }).second)
        p.cambiaTipo(QStringLiteral("DATOSELECTRONICA"), QStringLiteral("CADENAORIG"), tipo::varcharMax());
    // This check also covers the widenings above, which have none of their own: several failures
    // among them and the original string give one message.
    checkA();

    // The tax names; the test looks at the rate catalog alone, which changes last.
    if (prueba("CAT_TASAOCUOTA", "IMPUESTO", [](const ColumnInfo &i) {
            return esTipo(i, "varchar") && i.maxLength < 50;
        }).second) {
        // The rate catalog must stay last because the test reads it. If the run is cut off before
        // that change, the test holds again next time and the list is repeated, with the columns
        // already at varchar(50) skipped. No check follows, so failures here are only logged.
        p.cambiaTipo(QStringLiteral("IMPUESTOS"), QStringLiteral("IMPUESTO"), tipo::varchar(50));
        p.cambiaTipo(QStringLiteral("TEMP_IMPUESTOS"), QStringLiteral("IMPUESTO"), tipo::varchar(50));
        p.cambiaTipo(QStringLiteral("IMPUESTOS_ARTICULOS"), QStringLiteral("IMPUESTO"), tipo::varchar(50));
        p.cambiaTipo(QStringLiteral("CAT_IMPUESTO"), QStringLiteral("DESCRIPCION"), tipo::varchar(50));
        p.cambiaTipo(QStringLiteral("CAT_TASAOCUOTA"), QStringLiteral("IMPUESTO"), tipo::varchar(50));
    }
}

// ---- 5 --------------------------------------------------------------------------------------

void CreaTablasComercioExterior(Entorno &e)
{
    // The complement's tables come first, then single columns of the receipt and the issuer, then
    // the catalogs. The three checks keep the messages apart by title and text.
    Paso p(e);
    const auto check1 = [&p] { p.revisa(titulo::TELORIN, texto::conexionCreate("ZUVORIZ")); };
    const auto check2 = [&p] { p.revisa(titulo::VARNELF, texto::conexionCreate("ZUVORIZ")); };
    const auto check3 = [&p] { p.revisa(titulo::VARNELF, texto::create()); };

    // The complement's tables; the header's probe stands for all three.
    const Sonda s = p.tabla(QStringLiteral("COMERCIOEXTERIOR"));
    check1();
    // A failed probe counts as missing here, so all three creations are tried. The widenings run
    // only when the header table was found, not for tables created in this run.
    if (s != Sonda::Existe) {
        p.crea(QStringLiteral("COMERCIOEXTERIOR"));
        p.crea(QStringLiteral("COMERCIOEXTERIORMERCANCIA"));
        p.crea(QStringLiteral("DESCRIPCIONESESPECIFICAS"));
    } else {
        // The saved exchange rate keeps the staged rate's six decimals.
        ensancha(p, "COMERCIOEXTERIOR", "TIPOCAMBIOUSD", tipo::decimal(18, 6));
        // Foreign trade 2.0 takes six decimals in a good's unit value and four in its dollars,
        // staged or saved.
        for (const char *t : {"COMERCIOEXTERIORMERCANCIA", "TEMP_CE_MERCANCIA"}) {
            // A decimal(18, 2) found here becomes decimal(18, 6), with 12 digits left before the
            // point. VALORDOLARES keeps 14, as it takes four decimals. Both the saved and the
            // staged table are changed, so that a value is not cut on its way from one to the
            // other.
            ensancha(p, t, "VALORUNITARIOADUANA", tipo::decimal(18, 6));
            ensancha(p, t, "VALORDOLARES", tipo::decimal(18, 4));
        }
    }
    // Reports the creations and the widenings alike, whichever branch ran.
    check2();

    // Needs only a width, since each column in the list is text: an ancho of 50 becomes
    // varchar(50).
    struct Agregada {
        const char *tabla;
        const char *columna;
        int ancho;
    };
    static const Agregada kColumnas[] = {
        {"HONORARIOS", "ADDENDA", 20},
        {"HONORARIOS", "COMPLEMENTO", 20},
        {"VARSIS", "CURP", 20},
        {"VARSIS", "REFERENCIA", 50},
    };
    for (const auto &a : kColumnas) {
        // Each column is probed by itself, so one that is missing is added whatever the state of
        // the others. An existing column keeps its width, even when ancho is larger.
        if (p.columna(q(a.tabla), q(a.columna)) != Sonda::Existe)
            p.agrega(q(a.tabla), columna(a.columna, tipo::varchar(a.ancho)));
        // Inside the loop, so a failed probe and a failed addition of the same column give one
        // message, and two failing columns give two.
        check2();
    }

    for (const char *catalogo :
         {"CAT_CLAVEPEDIMENTO", "CAT_COLONIA", "CAT_ESTADOS", "CAT_FRACCIONARANCELARIA", "CAT_INCOTERM",
          "CAT_LOCALIDAD", "CAT_MOTIVOTRASLADO", "CAT_MUNICIPIO", "CAT_TIPOOPERACION", "CAT_UNIDADADUANA"}) {
        // The result is kept because check2 clears the indicator before the creation is decided. A
        // failed probe is reported there and the creation still tried, with check3 reporting its
        // failure separately.
        const Sonda sc = p.tabla(q(catalogo));
        check2();
        if (sc != Sonda::Existe)
            p.crea(q(catalogo));
        check3();
    }
}

} // namespace schema

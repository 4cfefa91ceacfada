/*
 * Holds the lists of indexes for the document, payment and catalog tables, and creates the ones a
 * database lacks. The three entry points at the end walk one list each: document and payment
 * indexes carry fixed names, while a catalog's index names are built from the table and the
 * position of the expression. Each index goes through the same probe by name and, when absent, the
 * same CREATE INDEX statement. Failures end in the log, so one index that cannot be made does not
 * keep the next from being tried.
 */
#include "schema/Esquema.h"

namespace schema {

namespace {

// Gives the SQL text of an index on the lower-cased column, so C_PAIS becomes lower(C_PAIS). A
// database can use such an index only for a search written with the same expression.
QString lower(const char *columna)
{
    return QStringLiteral("lower(%1)").arg(QLatin1String(columna));
}

// An index only speeds the searches up: a failure is logged, and the start goes on without a
// message; the next start tries again.
void creaSiFalta(Entorno &e, const QString &nombre, const QString &tabla, const QString &columnas)
{
    // Only the name is looked up: changing the columns of a listed index under its old name has no
    // effect on a database that already has it.
    auto existe = e.db.indexExists(nombre);
    platform::Status s = existe ? platform::Status{} : platform::Status{existe.error()};
    // A failed probe leaves its own error in s and skips the creation; an index that is found
    // leaves s as success.
    if (existe && !*existe)
        s = creaIndice(e.db, nombre, tabla, columnas);
    if (!s)
        qCWarning(lcSchema, "index %s: %s", qUtf8Printable(nombre), qUtf8Printable(s.error().text()));
}

void creaSiFaltan(Entorno &e, const QList<IndiceEsquema> &indices)
{
    for (const auto &i : indices)
        creaSiFalta(e, QString::fromLatin1(i.nombre), QString::fromLatin1(i.tabla),
                    i.columnas.join(QStringLiteral(", ")));
}

} // namespace

const QList<IndiceEsquema> &indicesEsquema()
{
    static const QList<IndiceEsquema> indices = {
        {"IX_HONORARIOS_FOLIO", "HONORARIOS", {QStringLiteral("SUCURSAL"), QStringLiteral("FOLIO")}},
        {"IX_HONORARIOS_FECHA", "HONORARIOS", {QStringLiteral("SUCURSAL"), QStringLiteral("FECHA")}},
        {"IX_HONORARIOS_RFC", "HONORARIOS", {QStringLiteral("RFC")}},
        {"IX_PAGOS_FOLIO", "PAGOS", {QStringLiteral("SUCURSAL"), QStringLiteral("FOLIO")}},
        {"IX_PAGOS_FECHA", "PAGOS", {QStringLiteral("SUCURSAL"), QStringLiteral("FECHA")}},
        {"IX_PAGOS_RFC", "PAGOS", {QStringLiteral("RFC")}},
        {"IX_DATOSELECTRONICA_CODIGO", "DATOSELECTRONICA", {QStringLiteral("CODIGOCANCELACION")}},
    };
    return indices;
}

const QList<IndiceEsquema> &indicesPagos()
{
    static const QList<IndiceEsquema> indices = {
        {"IX_PAGOS_DETDR_DOCUMENTO", "PAGOS_DETDR", {QStringLiteral("SERIEF"), QStringLiteral("FOLIOF")}},
    };
    return indices;
}

const QList<IndicesCatalogo> &indicesCatalogos()
{
    static const QList<IndicesCatalogo> indices = {
        {"CAT_ADUANA", {lower("C_ADUANA")}},
        {"CAT_CLAVEPEDIMENTO", {lower("C_CLAVEPEDIMENTO")}},
        {"CAT_CLAVEPRODSERV", {lower("C_CLAVEPRODSERV")}},
        {"CAT_CLAVEUNIDAD", {lower("C_CLAVEUNIDAD"), QStringLiteral("NOMBRE")}},
        {"CAT_CODIGOPOSTAL", {lower("C_CODIGOPOSTAL")}},
        // Neighbourhoods are looked up by postal code, not by their own key.
        {"CAT_COLONIA", {lower("CLAVECP")}},
        {"CAT_ENTIDADESFEDERATIVAS", {lower("CLAVE"), lower("DESCRIPCION")}},
        {"CAT_ESTADOS", {lower("C_ESTADO")}},
        {"CAT_EXPORTACION", {lower("C_EXPORTACION")}},
        {"CAT_FORMAPAGO", {lower("C_FORMAPAGO")}},
        {"CAT_FRACCIONARANCELARIA", {lower("C_FRACCIONARANCELARIA")}},
        {"CAT_INCOTERM", {lower("C_INCOTERM")}},
        {"CAT_IMPUESTO", {lower("C_IMPUESTO")}},
        {"CAT_LOCALIDAD", {lower("C_LOCALIDAD")}},
        {"CAT_MESES", {lower("C_MESES")}},
        {"CAT_METODOPAGO", {lower("C_METODOPAGO")}},
        {"CAT_MONEDA", {lower("C_MONEDA")}},
        {"CAT_MOTIVOTRASLADO", {lower("C_MOTIVOTRASLADO")}},
        {"CAT_MUNICIPIO", {lower("C_MUNICIPIO")}},
        {"CAT_NUMPEDIMENTOADUANA", {lower("C_ADUANA")}},
        {"CAT_OBJETOIMP", {lower("C_OBJETOIMP")}},
        // and by name, for the notaries
        {"CAT_PAIS", {lower("C_PAIS"), lower("DESCRIPCION")}},
        {"CAT_PATENTEADUANAL", {lower("C_PATENTEADUANAL")}},
        {"CAT_PERIODICIDAD", {lower("C_PERIODICIDAD")}},
        {"CAT_REGIMENFISCAL", {lower("C_REGIMENFISCAL")}},
        {"CAT_TIPOCADENAPAGO", {lower("C_TIPOCADENA")}},
        {"CAT_TIPODECOMPROBANTE", {lower("C_TIPODECOMPROBANTE")}},
        {"CAT_TIPOINMUEBLE", {lower("CLAVE"), lower("DESCRIPCION")}},
        {"CAT_TIPOOPERACION", {lower("C_TIPOOPERACION")}},
        {"CAT_TIPORELACION", {lower("C_TIPORELACION")}},
        {"CAT_UNIDADADUANA", {lower("C_UNIDADMEDIDA")}},
        {"CAT_USOCFDI", {lower("C_USOCFDI")}},
    };
    return indices;
}

// Matches the table without regard to case, so cat_pais gives lower(C_PAIS) and
// lower(DESCRIPCION). A table that is not listed gives an empty list.
QStringList indicesCatalogo(const QString &tabla)
{
    for (const auto &i : indicesCatalogos())
        if (tabla.compare(QLatin1String(i.tabla), Qt::CaseInsensitive) == 0)
            return i.expresiones;
    return {};
}

// i counts from 0 and the name from 1: CAT_PAIS with i = 1 gives IX_CAT_PAIS_2. As the name
// depends on the position, a new expression belongs at the end of its table's list; put in front,
// it would take the name of an index that exists and be skipped.
QString nombreIndiceCatalogo(const QString &tabla, int i)
{
    return QStringLiteral("IX_%1_%2").arg(tabla).arg(i + 1);
}

// The names and columns go into the statement as text, because identifiers cannot be bound as
// parameters.
platform::Status creaIndice(platform::db::Db &db, const QString &nombre, const QString &tabla,
                            const QString &columnas)
{
    if (auto r = db.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(nombre, tabla, columnas)); !r)
        return r.error();
    return {};
}

void CreaIndicesDocumentos(Entorno &e)
{
    creaSiFaltan(e, indicesEsquema());
}

void CreaIndicesCatalogos(Entorno &e)
{
    for (const auto &c : indicesCatalogos()) {
        const QString tabla = QString::fromLatin1(c.tabla);
        for (int i = 0; i < c.expresiones.size(); ++i)
            creaSiFalta(e, nombreIndiceCatalogo(tabla, i), tabla, c.expresiones.at(i));
    }
}

void CreaIndicesPagos(Entorno &e)
{
    creaSiFaltan(e, indicesPagos());
}

} // namespace schema

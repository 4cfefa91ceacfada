/*
 * Runs the browser's searches and fills its lists of branches, series and customers. A search
 * builds one statement from the filters in use, binds their values in the order the placeholders
 * were added, and turns each row into a FilaDocumento by column position. The kind selects the
 * header table through TablaDocumento, so a kind without a table gives an empty result and no
 * query is sent. Database errors go back to the caller unchanged.
 */
#include "documents/Documentos.h"

#include "masterdata/ClienteDb.h"
#include "platform/db/Db.h"

namespace documents {

using masterdata::ClienteCatalogo;
using masterdata::ListasClientes;
using platform::Result;
using platform::Status;
using platform::db::Db;

namespace {

// The status of a document is decided by the database, so the grid and every later test of it
// read the same text.
const char *const kSelect =
    "SELECT F.SERIE, F.FOLIO, F.SERIEANTERIOR, F.FOLIOANTERIOR, F.FECHA, F.NOMBRE, "
    "CASE WHEN F.CANCELADA = 0 THEN "
    "CASE WHEN COALESCE(D.UUID, '') <> '' THEN "
    "CASE WHEN D.CODIGOCANCELACION = '211' OR D.CODIGOCANCELACION = '214' THEN 'En Proceso De Cancelación' "
    "ELSE 'Timbrada' END "
    "ELSE 'Sin Timbrar' END "
    "ELSE 'Cancelada' END AS STATUS, "
    "F.CORREO, F.SUCURSAL, F.TOTAL, D.UUID, F.RFC FROM ";

// kSelect's columns, read by place: the page's rows are read by name twelve times each otherwise.
enum Columna {
    // Positions count from 0 and must follow the column list of kSelect exactly: a column inserted
    // there without its entry here shifts the fields after it without any error.
    kSerie,
    kFolio,
    kSerieAnterior,
    kFolioAnterior,
    kFecha,
    kNombre,
    kStatus,
    kCorreo,
    kSucursal,
    kTotal,
    kUuid,
    kRfc
};

// The calendar date as the grid shows it (yyyy-MM-dd), written at once: the general formatter goes
// through a printf per row.
QString fechaIso(const QDate &d)
{
    // An invalid QDate has year 0, so it also leaves here, and the formatter returns an empty
    // string for it. Years beyond 9999 would not fit the four digits below.
    const int y = d.year();
    if (y < 1 || y > 9999)
        return d.toString(Qt::ISODate);
    // One entry per character, with -1 standing for a hyphen: 7 March 2024 becomes
    // 2,0,2,4,-1,0,3,-1,0,7 and is written as "2024-03-07".
    const int campos[] = {y / 1000,       y / 100 % 10,   y / 10 % 10, y % 10,       -1,
                          d.month() / 10, d.month() % 10, -1,          d.day() / 10, d.day() % 10};
    // The buffer starts without contents, so the loop must write all ten characters; the array
    // above has to keep exactly ten entries.
    QString s(10, Qt::Uninitialized);
    QChar *c = s.data();
    for (int i = 0; i < 10; ++i)
        c[i] = campos[i] < 0 ? QLatin1Char('-') : QLatin1Char(char('0' + campos[i]));
    return s;
}

FilaDocumento fila(const platform::db::Row &r)
{
    FilaDocumento f;
    f.serie = r.text(kSerie);
    f.folio = int(r.integer(kFolio));
    f.serieReferencia = r.text(kSerieAnterior);
    f.folioReferencia = int(r.integer(kFolioAnterior));
    // The NULL test comes first so that a document without a date keeps an empty cell.
    if (!r.value(kFecha).isNull())
        f.fecha = fechaIso(r.date(QStringLiteral("FECHA")));
    f.nombre = r.text(kNombre);
    f.status = r.text(kStatus);
    f.correo = r.text(kCorreo);
    f.sucursal = r.text(kSucursal);
    const QVariant total = r.value(kTotal);
    f.total = total.isNull() ? QStringLiteral("0") : platform::db::numericText(total);
    f.uuid = r.text(kUuid);
    f.rfc = r.text(kRfc);
    return f;
}

} // namespace

Result<QList<FilaDocumento>> BuscaDocumentos(Db &db, const FiltrosDocumentos &f, int desde, int cuantas)
{
    const QString tabla = TablaDocumento(f.tipo);
    if (tabla.isEmpty())
        return QList<FilaDocumento>{};
    // The inner join leaves out headers without electronic data, so they are not listed even as
    // "Sin Timbrar".
    QString sql = QString::fromUtf8(kSelect) + tabla +
                  QStringLiteral(" AS F INNER JOIN DATOSELECTRONICA AS D ON F.SERIE = D.SERIE AND F.FOLIO = "
                                 "D.FOLIO WHERE F.SUCURSAL = ?");
    // Every placeholder added below needs its value appended in the same step; a swapped pair
    // would bind a value to the wrong column.
    QVariantList params{f.sucursal};
    bool filtrado = false;
    // The test looks at the untrimmed text and the value is trimmed afterwards, here and in the
    // next two filters. A text of blanks is therefore a filter in use, not a missing one.
    if (!f.nombre.isEmpty()) {
        sql += QStringLiteral(" AND ") + db.ciEquals(QStringLiteral("F.NOMBRE"), QStringLiteral("?"));
        params << f.nombre.trimmed();
        filtrado = true;
    }
    if (!f.rfc.isEmpty()) {
        sql += QStringLiteral(" AND ") + db.ciEquals(QStringLiteral("F.RFC"), QStringLiteral("?"));
        params << f.rfc.trimmed();
        filtrado = true;
    }
    if (!f.serie.isEmpty()) {
        // A series stored with blanks is the same series, as the server compared them.
        sql += QStringLiteral(" AND F.SERIE = ?");
        params << f.serie.trimmed();
        filtrado = true;
    }
    if (f.folio != 0) {
        sql += QStringLiteral(" AND F.FOLIO = ?");
        params << f.folio;
        filtrado = true;
    }
    if (f.conFecha && f.desde.isValid()) {
        // The whole end day: below the start of the next one.
        sql += QStringLiteral(" AND F.FECHA >= ? AND F.FECHA < ?");
        // From 1 to 31 March the bounds are 1 March 00:00 and 1 April 00:00, so a document of 31
        // March at 23:59 is found. Comparing with "up to 31 March 00:00" would lose that day.
        params << QDateTime(f.desde, QTime(0, 0)) << QDateTime(f.hasta.addDays(1), QTime(0, 0));
        filtrado = true;
    }
    // Both orders name series and folio, because pages are cut by offset: rows that tie on folio
    // alone could otherwise change places between two pages and be shown twice or missed.
    sql += filtrado ? QStringLiteral(" ORDER BY F.FOLIO, F.SERIE")
                    : QStringLiteral(" ORDER BY F.SERIE, F.FOLIO");
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    // The limit is bound before the offset, as the statement names them. With 200 for each, the
    // second page holds rows 201 to 400.
    params << cuantas << desde;
    auto filas = db.query(sql, params);
    if (!filas)
        return filas.error();
    QList<FilaDocumento> out;
    out.reserve(filas->size());
    for (const auto &r : *filas)
        out.append(fila(r));
    return out;
}

Result<qint64> TotalDocumentosTimbrados(Db &db)
{
    // A UUID that is NULL or only blanks fails the comparison and is not counted. Cancelled
    // documents are counted as long as they keep their UUID.
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE LENGTH(RTRIM(UUID)) > 0"));
    if (!n)
        return n.error();
    return n->toLongLong();
}

Result<std::optional<DocumentoEnProceso>> DocumentoEnCancelacion(Db &db)
{
    // There is no ORDER BY, so which document comes first is up to the database. The table is
    // inferred: whatever has no row in PAGOS is taken as HONORARIOS.
    auto filas =
        db.query(db.limit(QStringLiteral("SELECT D.SERIE, D.FOLIO, CASE WHEN EXISTS (SELECT 1 FROM PAGOS P "
                                         "WHERE P.SERIE = D.SERIE AND P.FOLIO = D.FOLIO) THEN 'PAGOS' ELSE "
                                         "'HONORARIOS' END AS TABLA FROM DATOSELECTRONICA D WHERE "
                                         "D.CODIGOCANCELACION = '211' OR D.CODIGOCANCELACION = '214'"),
                          1));
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<DocumentoEnProceso>{};
    const auto &r = filas->first();
    return std::optional<DocumentoEnProceso>{DocumentoEnProceso{r.text(QStringLiteral("SERIE")),
                                                                int(r.integer(QStringLiteral("FOLIO"))),
                                                                r.text(QStringLiteral("TABLA"))}};
}

Result<QStringList> LeeSucursales(Db &db)
{
    auto filas = db.query(QStringLiteral("SELECT SUCURSAL FROM SUCURSALES"));
    if (!filas)
        return filas.error();
    QStringList out;
    for (const auto &r : *filas)
        out << r.text(QStringLiteral("SUCURSAL"));
    return out;
}

Result<QStringList> SeriesDe(Db &db, const QString &sucursal, TipoDocumento tipo)
{
    // The kind is compared in its tipoSerie spelling, not as a table name or list text.
    auto filas =
        db.query(QStringLiteral("SELECT SERIE FROM CLAFIEL WHERE SUCURSAL = ? AND TIPO_DOCUMENTO = ?"),
                 {sucursal, tipoSerie(tipo)});
    if (!filas)
        return filas.error();
    QStringList out;
    for (const auto &r : *filas) {
        const QString s = r.text(QStringLiteral("SERIE"));
        // An empty item, once chosen, would read as no series filter in BuscaDocumentos; the
        // single blank passes its isEmpty test and is trimmed only when bound.
        out << (s.trimmed().isEmpty() ? QStringLiteral(" ") : s);
    }
    return out;
}

Result<ListasClientes> ClientesDe(Db &db, TipoDocumento tipo)
{
    const QString tabla = TablaDocumento(tipo);
    ListasClientes out;
    if (tabla.isEmpty())
        return out;
    auto rfcs = db.query(QStringLiteral("SELECT DISTINCT RFC FROM ") + tabla +
                         QStringLiteral(" WHERE RFC IS NOT NULL ORDER BY RFC ASC"));
    if (!rfcs)
        return rfcs.error();
    for (const auto &r : *rfcs)
        out.rfcs << r.text(QStringLiteral("RFC"));
    // Names and RFCs come from two separate queries, each sorted and without duplicates, so the
    // same position in both lists does not mean the same customer.
    auto nombres = db.query(QStringLiteral("SELECT DISTINCT NOMBRE FROM ") + tabla +
                            QStringLiteral(" WHERE NOMBRE IS NOT NULL ORDER BY NOMBRE ASC"));
    if (!nombres)
        return nombres.error();
    for (const auto &r : *nombres)
        out.nombres << r.text(QStringLiteral("NOMBRE"));
    return out;
}

Result<std::optional<ClienteCatalogo>> BuscaClienteDocumento(Db &db, TipoDocumento tipo, bool porNombre,
                                                             const QString &valor)
{
    const QString tabla = TablaDocumento(tipo);
    if (tabla.isEmpty())
        return std::optional<ClienteCatalogo>{};
    // The shared customer lookup runs on the document table itself, so it finds customers as
    // written on documents of this kind.
    return masterdata::BuscaClienteEn(db, tabla, QStringLiteral("NOMBRE"), porNombre, valor);
}

} // namespace documents

/*
 * Reads, searches and saves articles with their tax lines, and looks up the catalogs that their
 * tax rates and codes come from. Article reads share kSelect and go through lee, which turns rows
 * into Articulo values. Writes enter through guardaArticulo, which opens a transaction, checks the
 * user's right, runs the insert, update or delete for the mode and commits last. A failed step
 * returns its error before the commit. Searches bind the operator's text as a parameter, and the
 * column names joined into the SQL come from fixed choices.
 */
#include "masterdata/ArticuloDb.h"
#include "platform/db/Values.h"

namespace masterdata {

namespace {

using platform::Decimal;
using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Row;
using platform::db::Transaction;

// NULL in the carried columns reads as the list has always shown it.
const QString kSelect = QStringLiteral(
    "SELECT ID, ARTICULO, DESCRIPCION, PRECIO, UNIDAD, COALESCE(GRAVADO, 0) AS GRAVADO, "
    "COALESCE(PGRAVADO, 0) AS PGRAVADO, COALESCE(DESCRIPDESCUENTO, 'Descuento:') AS DESCRIPDESCUENTO, "
    "COALESCE(PDESCUENTO, 0) AS PDESCUENTO, COALESCE(CLAVEPRODSERV, '') AS CLAVEPRODSERV, "
    "COALESCE(CLAVEUNIDAD, '') AS CLAVEUNIDAD, COALESCE(ObjetoImp, '') AS ObjetoImp FROM ARTICULOS");

using platform::db::decimalOf;

// The SQL passed in must yield the column names of kSelect, since fields are read by name. One
// price or percentage that cannot be read as a decimal fails the whole list, so a caller never
// receives a partial one.
Result<QList<Articulo>> lee(Db &db, const QString &sql, const QVariantList &params)
{
    auto filas = db.query(sql, params);
    if (!filas)
        return filas.error();
    QList<Articulo> out;
    out.reserve(filas->size());
    for (const auto &r : std::as_const(*filas)) {
        Articulo a;
        a.id = r.integer(QStringLiteral("ID"));
        a.articulo = r.text(QStringLiteral("ARTICULO"));
        a.descripcion = r.text(QStringLiteral("DESCRIPCION"));
        a.unidad = r.text(QStringLiteral("UNIDAD"));
        auto precio = decimalOf(r, QStringLiteral("PRECIO"));
        auto pgravado = decimalOf(r, QStringLiteral("PGRAVADO"));
        auto pdescuento = decimalOf(r, QStringLiteral("PDESCUENTO"));
        if (!precio)
            return precio.error();
        if (!pgravado)
            return pgravado.error();
        if (!pdescuento)
            return pdescuento.error();
        a.precio = *precio;
        a.gravado = int(r.integer(QStringLiteral("GRAVADO")));
        a.pgravado = *pgravado;
        a.descripDescuento = r.text(QStringLiteral("DESCRIPDESCUENTO"));
        a.pdescuento = *pdescuento;
        a.claveProdServ = r.text(QStringLiteral("CLAVEPRODSERV"));
        a.claveUnidad = r.text(QStringLiteral("CLAVEUNIDAD"));
        a.objetoImp = r.text(QStringLiteral("ObjetoImp"));
        out.append(a);
    }
    return out;
}

// Goes after each ciLike whose pattern comes from patronPrefijo, so that the engine knows which
// character marks a literal wildcard. The leading blank keeps the clause apart from the text
// before it.
QString escapeLike()
{
    return QStringLiteral(" ESCAPE '") + QChar(kEscapeLike) + u'\'';
}

using platform::db::execute;

// Turns the rate's text into the text that is stored, for inserts and updates alike. With six
// decimals 0.1234567 becomes 0.123457. A text that does not parse gives a Validation error that
// carries the text itself, and the save stops there.
Result<QString> tasaGuardada(const ImpuestoArticulo &f)
{
    auto tasa = Decimal::parse(f.tasa);
    if (!tasa)
        return Error{ErrorKind::Validation, QStringLiteral("articulo.tasa"),
                     QStringLiteral("La Tasa O Cuota no es válida."), f.tasa};
    // Six decimals, as the column keeps them.
    return tasa->round(6).toString();
}

// The caller chooses the partida, as numbering differs between a new article and an edited one.
// The article's code is stored in the tax line beside its ID, which is why modifica rewrites it in
// the lines it updates.
Status insertaImpuesto(Db &db, int partida, qint64 id, const QString &codigo, const ImpuestoArticulo &f)
{
    auto tasa = tasaGuardada(f);
    if (!tasa)
        return tasa.error();
    return execute(
        db,
        QStringLiteral("INSERT INTO IMPUESTOS_ARTICULOS (PARTIDA, IDARTICULO, ARTICULO, "
                       "RETENCIONOTRASLADO, IMPUESTO, TIPOFACTOR, TASAOCUOTA) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {partida, id, codigo, f.tipo, f.impuesto, f.factor, *tasa});
}

// The order here must match the column order of both the INSERT in agrega and the UPDATE in
// modifica, because the placeholders are positional. There are eleven values; modifica adds the ID
// as the twelfth for its WHERE. A new column has to be added in all three places at the same
// position.
QVariantList valoresArticulo(const Articulo &a)
{
    return {a.articulo,      a.descripcion,         a.unidad,           a.precio.toString(),
            a.gravado,       a.pgravado.toString(), a.descripDescuento, a.pdescuento.toString(),
            a.claveProdServ, a.claveUnidad,         a.objetoImp};
}

// The article goes in first because its tax lines need the ID the database gives it. The id inside
// the Articulo received is not used.
Result<qint64> agrega(Db &db, const Articulo &a, const ImpuestosArticulo &impuestos)
{
    if (auto s =
            execute(db,
                    QStringLiteral("INSERT INTO ARTICULOS (ARTICULO, DESCRIPCION, UNIDAD, PRECIO, GRAVADO, "
                                   "PGRAVADO, DESCRIPDESCUENTO, PDESCUENTO, CLAVEPRODSERV, CLAVEUNIDAD, "
                                   "ObjetoImp) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    valoresArticulo(a));
        !s)
        return s.error();
    // The new row's own identity: another article with the same code cannot take its taxes.
    auto id = db.lastInsertId(QStringLiteral("ARTICULOS"), QStringLiteral("ID"));
    if (!id)
        return id.error();
    // Lines are numbered from 1 in the order of filas(), so three taxes get 1, 2 and 3. A partida
    // already set in a line is ignored here.
    int partida = 0;
    for (const auto &f : impuestos.filas())
        if (auto s = insertaImpuesto(db, ++partida, *id, a.articulo, f); !s)
            return s.error();
    return *id;
}

// Updates the article, then its tax lines: those with a partida are rewritten in place, those
// without one are inserted, and the removed ones are deleted at the end.
Result<qint64> modifica(Db &db, const Articulo &a, const ImpuestosArticulo &impuestos)
{
    QVariantList valores = valoresArticulo(a);
    valores.append(a.id);
    if (auto s = execute(
            db,
            QStringLiteral("UPDATE ARTICULOS SET ARTICULO = ?, DESCRIPCION = ?, UNIDAD = ?, PRECIO = ?, "
                           "GRAVADO = ?, PGRAVADO = ?, DESCRIPDESCUENTO = ?, PDESCUENTO = ?, "
                           "CLAVEPRODSERV = ?, CLAVEUNIDAD = ?, ObjetoImp = ? WHERE ID = ?"),
            valores);
        !s)
        return s.error();
    for (const auto &f : impuestos.filas()) {
        if (f.partida) {
            auto tasa = tasaGuardada(f);
            if (!tasa)
                return tasa.error();
            if (auto s = execute(
                    db,
                    QStringLiteral("UPDATE IMPUESTOS_ARTICULOS SET ARTICULO = ?, RETENCIONOTRASLADO = ?, "
                                   "IMPUESTO = ?, TIPOFACTOR = ?, TASAOCUOTA = ? "
                                   "WHERE IDARTICULO = ? AND PARTIDA = ?"),
                    {a.articulo, f.tipo, f.impuesto, f.factor, *tasa, a.id, *f.partida});
                !s)
                return s.error();
            continue;
        }
        // The next number is asked for again for each new line, so it counts the one just
        // inserted: with 1 to 3 stored, two new lines get 4 and 5. An article without lines starts
        // at 1.
        auto siguiente = db.scalar(
            QStringLiteral(
                "SELECT COALESCE(MAX(PARTIDA), 0) + 1 FROM IMPUESTOS_ARTICULOS WHERE IDARTICULO = ?"),
            {a.id});
        if (!siguiente)
            return siguiente.error();
        if (auto s = insertaImpuesto(db, siguiente->toInt(), a.id, a.articulo, f); !s)
            return s.error();
    }
    // As the deletes come last, MAX above still counts the lines about to go, and a new line does
    // not take a number that is deleted here. With 1, 2 and 3 stored, removing 3 and adding one
    // leaves 1, 2 and 4.
    for (const int partida : impuestos.PartidasEliminadas())
        if (auto s = execute(
                db, QStringLiteral("DELETE FROM IMPUESTOS_ARTICULOS WHERE IDARTICULO = ? AND PARTIDA = ?"),
                {a.id, partida});
            !s)
            return s.error();
    return a.id;
}

// Uses only the ID of the article. Its tax lines are deleted by IDARTICULO and not by code, so
// another article with the same code keeps its own. Both deletes rely on the transaction opened by
// guardaArticulo to take effect together.
Result<qint64> elimina(Db &db, const Articulo &a)
{
    if (auto s = execute(db, QStringLiteral("DELETE FROM ARTICULOS WHERE ID = ?"), {a.id}); !s)
        return s.error();
    if (auto s = execute(db, QStringLiteral("DELETE FROM IMPUESTOS_ARTICULOS WHERE IDARTICULO = ?"), {a.id});
        !s)
        return s.error();
    return a.id;
}

// Removes only the blank character, not tabs or other white space, and leaves leading blanks. It
// is the C++ counterpart of the rtrim used in the queries, so both sides of a comparison are cut
// alike.
QString sinBlancosFinales(QString s)
{
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

// Form D splits an accented letter into its base and a combining mark, and the marks are dropped:
// "Camión" gives "Camion". The tilde of "Ñ" is such a mark too, so "Ñ" becomes "N". Form C then
// joins whatever can still be composed.
QString sinAcentos(const QString &texto)
{
    const QString d = texto.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.normalized(QString::NormalizationForm_C);
}

} // namespace

// The comparison is exact, capitals included, so these texts must stay equal to those of
// itemsBusquedaArticulo. Any other text gives nothing, and the caller has to handle that.
std::optional<BusquedaArticulo> busquedaArticulo(const QString &texto)
{
    if (texto == QLatin1String("Articulo"))
        return BusquedaArticulo::Articulo;
    if (texto == QLatin1String("Descripcion"))
        return BusquedaArticulo::Descripcion;
    return std::nullopt;
}

QStringList itemsBusquedaArticulo()
{
    return {QStringLiteral("Articulo"), QStringLiteral("Descripcion")};
}

Result<QList<Articulo>> leeArticulos(Db &db)
{
    return lee(db, kSelect + QStringLiteral(" ORDER BY ID"), {});
}

// This overload matches the start of the column and sorts by ID; the one that takes a
// PosicionBusqueda sorts by the searched column.
Result<QList<Articulo>> buscaArticulos(Db &db, BusquedaArticulo campo, const QString &texto)
{
    const QString columna =
        campo == BusquedaArticulo::Descripcion ? QStringLiteral("DESCRIPCION") : QStringLiteral("ARTICULO");
    return lee(db,
               kSelect + QStringLiteral(" WHERE ") + db.ciLike(columna, QStringLiteral("?")) + escapeLike() +
                   QStringLiteral(" ORDER BY ID"),
               {patronPrefijo(texto)});
}

// An unknown text falls back to the start of the column instead of failing, unlike
// busquedaArticulo. The texts must match itemsPosicionBusqueda.
PosicionBusqueda posicionBusqueda(const QString &texto)
{
    if (texto == QLatin1String("Buscar en Medio"))
        return PosicionBusqueda::Medio;
    if (texto == QLatin1String("Buscar al Final"))
        return PosicionBusqueda::Final;
    return PosicionBusqueda::Inicio;
}

QStringList itemsPosicionBusqueda()
{
    return {QStringLiteral("Buscar al Inicio"), QStringLiteral("Buscar en Medio"),
            QStringLiteral("Buscar al Final")};
}

Result<QList<Articulo>> buscaArticulos(Db &db, BusquedaArticulo campo, PosicionBusqueda posicion,
                                       const QString &texto)
{
    const QString columna =
        campo == BusquedaArticulo::Descripcion ? QStringLiteral("DESCRIPCION") : QStringLiteral("ARTICULO");
    // The prefix pattern already has its escapes, so it is reused: its last character, the
    // wildcard, is cut and wildcards are put back where the position needs them. From "tor%" come
    // "tor%" for Inicio, "%tor%" for Medio and "%tor" for Final.
    QString patron = patronPrefijo(texto);
    patron.chop(1);
    if (posicion != PosicionBusqueda::Final)
        patron.append(u'%');
    if (posicion != PosicionBusqueda::Inicio)
        patron.prepend(u'%');
    return lee(db,
               kSelect + QStringLiteral(" WHERE ") + db.ciLike(columna, QStringLiteral("?")) + escapeLike() +
                   QStringLiteral(" ORDER BY ") + columna + QStringLiteral(", ID"),
               {patron});
}

// The ID settles ties, so articles with equal codes or descriptions keep the same order from one
// read to the next.
Result<QList<Articulo>> leeArticulos(Db &db, BusquedaArticulo orden)
{
    const QString columna =
        orden == BusquedaArticulo::Descripcion ? QStringLiteral("DESCRIPCION") : QStringLiteral("ARTICULO");
    return lee(db, kSelect + QStringLiteral(" ORDER BY ") + columna + QStringLiteral(", ID"), {});
}

// Trailing blanks are dropped on both sides, so "A1 " and "A1" count as the same code. Excluding
// idPropio lets an article being edited keep its own code.
Result<bool> codigoArticuloLibre(Db &db, const QString &codigo, qint64 idPropio)
{
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ARTICULOS WHERE ") +
                           db.ciEquals(QStringLiteral("rtrim(ARTICULO)"), QStringLiteral("?")) +
                           QStringLiteral(" AND ID <> ?"),
                       {sinBlancosFinales(codigo), idPropio});
    if (!n)
        return n.error();
    return n->toLongLong() == 0;
}

// No row with that ID is a successful result holding nothing, which callers must tell apart from
// an error.
Result<std::optional<Articulo>> leeArticulo(Db &db, qint64 id)
{
    auto filas = lee(db, kSelect + QStringLiteral(" WHERE ID = ?"), {id});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<Articulo>{};
    return std::optional<Articulo>{filas->first()};
}

// The right is checked inside the transaction that writes, before any row is touched.
Result<qint64> guardaArticulo(Db &db, const shell::Guardante &quien, ModoArticulo modo,
                              const Articulo &articulo, const ImpuestosArticulo &impuestos)
{
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    // Each mode asks for its own right; whatever is neither Agregar nor Modificar asks for the
    // right to delete.
    const shell::Permiso derecho = modo == ModoArticulo::Agregar     ? shell::Permiso::p_agregar_articulos
                                   : modo == ModoArticulo::Modificar ? shell::Permiso::p_modificar_articulos
                                                                     : shell::Permiso::p_eliminar_articulos;
    if (auto s = shell::CompruebaGuardado(db, quien, derecho, shell::MensajeSinPermiso(quien.usuario)); !s)
        return s.error();
    Result<qint64> id = qint64(0);
    switch (modo) {
    case ModoArticulo::Agregar: id = agrega(db, articulo, impuestos); break;
    case ModoArticulo::Modificar: id = modifica(db, articulo, impuestos); break;
    // The tax lines passed in play no part in a delete; elimina removes the stored ones.
    case ModoArticulo::Eliminar: id = elimina(db, articulo); break;
    }
    if (!id)
        return id.error();
    if (auto s = tx.commit(); !s)
        return s.error();
    // The ID is handed back only once the commit has succeeded. For a delete it is that of the
    // article removed.
    return id;
}

Result<QList<ImpuestoArticulo>> leeImpuestosArticulo(Db &db, qint64 idArticulo)
{
    auto filas =
        db.query(QStringLiteral("SELECT PARTIDA, RETENCIONOTRASLADO, IMPUESTO, TIPOFACTOR, TASAOCUOTA "
                                "FROM IMPUESTOS_ARTICULOS WHERE IDARTICULO = ?"),
                 {idArticulo});
    if (!filas)
        return filas.error();
    QList<ImpuestoArticulo> out;
    for (const auto &r : std::as_const(*filas)) {
        auto tasa = decimalOf(r, QStringLiteral("TASAOCUOTA"));
        if (!tasa)
            return tasa.error();
        ImpuestoArticulo f;
        f.tipo = r.text(QStringLiteral("RETENCIONOTRASLADO"));
        f.impuesto = r.text(QStringLiteral("IMPUESTO"));
        f.factor = r.text(QStringLiteral("TIPOFACTOR"));
        // The rate is kept as text from here on, and tasaGuardada parses it again when the article
        // is saved.
        f.tasa = formatoTasa(*tasa);
        if (!r.isNull(QStringLiteral("PARTIDA")))
            f.partida = int(r.integer(QStringLiteral("PARTIDA")));
        out.append(f);
    }
    return out;
}

Result<QStringList> leeTiposFactorArticulo(Db &db, const QString &tipo)
{
    // A withheld tax is never exempt.
    auto filas = tipo == kRetencion
                     ? db.query(QStringLiteral("SELECT C_TIPOFACTOR FROM CAT_TIPOFACTOR WHERE NOT ") +
                                    db.ciEquals(QStringLiteral("C_TIPOFACTOR"), QStringLiteral("?")),
                                {QStringLiteral("EXENTO")})
                     : db.query(QStringLiteral("SELECT C_TIPOFACTOR FROM CAT_TIPOFACTOR"));
    if (!filas)
        return filas.error();
    QStringList out;
    for (const auto &r : std::as_const(*filas))
        out.append(r.text(QStringLiteral("C_TIPOFACTOR")));
    return out;
}

// The field named by cambio is matched exactly and the other one as a prefix. After a change of
// tax, a factor of "Ta" still finds the rates of "Tasa"; otherwise the factor must match in full
// and the tax may be partial. The parameters are added in the order of their placeholders.
Result<QList<TasaCatalogo>> leeTasasArticulo(Db &db, CambioTasa cambio, const QString &impuesto,
                                             const QString &factor, const QString &tipo)
{
    QString sql = QStringLiteral("SELECT RANGOOFIJO, C_TASAOCUOTA_VALORMAXIMO FROM CAT_TASAOCUOTA WHERE ");
    QVariantList params;
    if (cambio == CambioTasa::Impuesto) {
        sql += db.ciEquals(QStringLiteral("IMPUESTO"), QStringLiteral("?")) + QStringLiteral(" AND ") +
               db.ciLike(QStringLiteral("FACTOR"), QStringLiteral("?")) + escapeLike();
        params << impuesto << patronPrefijo(factor);
    } else {
        sql += db.ciLike(QStringLiteral("IMPUESTO"), QStringLiteral("?")) + escapeLike() +
               QStringLiteral(" AND ") + db.ciEquals(QStringLiteral("FACTOR"), QStringLiteral("?"));
        params << patronPrefijo(impuesto) << factor;
    }
    // The catalog writes "Si" or "Sí" for a rate that applies.
    if (tipo == kTraslado || tipo == kRetencion) {
        // Any other tipo leaves the rates unfiltered. Both spellings are bound, so the match does
        // not depend on ciFold treating "i" and "í" as equal.
        const QString columna = tipo == kTraslado ? QStringLiteral("TRASLADO") : QStringLiteral("RETENCION");
        sql += QStringLiteral(" AND %1 IN (%2, %3)")
                   .arg(db.ciFold(columna), db.ciFold(QStringLiteral("?")), db.ciFold(QStringLiteral("?")));
        params << QStringLiteral("Si") << QStringLiteral("Sí");
    }
    auto filas = db.query(sql, params);
    if (!filas)
        return filas.error();
    QList<TasaCatalogo> out;
    for (const auto &r : std::as_const(*filas)) {
        auto maximo = decimalOf(r, QStringLiteral("C_TASAOCUOTA_VALORMAXIMO"));
        if (!maximo)
            return maximo.error();
        out.append({r.text(QStringLiteral("RANGOOFIJO")), *maximo});
    }
    return out;
}

// The common form in which catalog texts are compared: "Camión " and "CAMION" both become
// "camion". Leading blanks stay and count as a difference.
QString pliegaClave(const QString &texto)
{
    return sinBlancosFinales(sinAcentos(texto)).toCaseFolded();
}

// Accepts either a code or a description and returns the catalog's code. An empty text means that
// nothing matched; a failed query is returned as an error.
Result<QString> TraeClaveCatalogo(Db &db, const QString &texto, CatalogoClaves catalogo)
{
    const bool productos = catalogo == CatalogoClaves::ClaveProdServ;
    const QString tabla = productos ? QStringLiteral("CAT_CLAVEPRODSERV") : QStringLiteral("CAT_CLAVEUNIDAD");
    const QString codigo = productos ? QStringLiteral("C_CLAVEPRODSERV") : QStringLiteral("C_CLAVEUNIDAD");
    const QString descripcion = productos ? QStringLiteral("DESCRIPCION") : QStringLiteral("NOMBRE");
    const QString buscado = pliegaClave(texto);
    // Without this exit an empty text would match a catalog row whose description is blank and
    // return its code.
    if (buscado.isEmpty())
        return QString();
    // Removing accents keeps the length of a text, so the description's length narrows the rows
    // that C++ then compares with accents and case ignored.
    const QString sinFinales = sinBlancosFinales(sinAcentos(texto));
    // The query only gathers candidates: rows whose code matches, or whose description has the
    // same length. "Kilogramo" brings every description of nine characters. The length is taken
    // before case folding, which can change it. Both occurrences of %2 receive the description
    // column.
    auto filas = db.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 OR length(rtrim(%2)) = ?")
                              .arg(codigo, descripcion, tabla,
                                   db.ciEquals(QStringLiteral("rtrim(%1)").arg(codigo), QStringLiteral("?"))),
                          {sinFinales, int(sinFinales.size())});
    if (!filas)
        return filas.error();
    for (const auto &r : std::as_const(*filas)) {
        // The SQL condition is wider than the match wanted, so each row is compared again in
        // folded form. The first row that agrees by code or by description wins, and its code is
        // returned as the catalog writes it, not as it was typed.
        if (pliegaClave(r.text(codigo)) == buscado || pliegaClave(r.text(descripcion)) == buscado)
            return r.text(codigo);
    }
    return QString();
}

// Tells only whether the text names a catalog entry. A failed query stays an error and is not
// reported as "not found".
Result<bool> TraeClaveCatalogoTexto(Db &db, const QString &texto, CatalogoClaves catalogo)
{
    auto clave = TraeClaveCatalogo(db, texto, catalogo);
    if (!clave)
        return clave.error();
    return !clave->isEmpty();
}

} // namespace masterdata

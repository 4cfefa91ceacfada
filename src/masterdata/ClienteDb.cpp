/*
 * Reads and writes the rows of CLIENTES and prepares the lists the customer editor offers. The
 * full reads share one column list and one row converter, so a column added to one must be added
 * to the other. Searches take their column from an enum or a flag and bind the typed value as a
 * parameter. Each save opens a transaction, checks the operator's right inside it, writes and then
 * commits; a return before the commit hands back the error that caused it. The payment-form and
 * regime lists come from the general catalog reader.
 */
#include "masterdata/ClienteDb.h"

#include "masterdata/CatalogoConsultas.h"

namespace masterdata {

namespace {

using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Row;

// The names here are the ones clienteDeFila asks for; callers append their own WHERE or ORDER BY,
// so the text must end at the table name.
const QString kSelectClientes = QStringLiteral(
    "SELECT ID, RFC, CONTRIBUYENTE, DIRECCION, COLONIA, CIUDAD, ESTADO, DELEGACION, CP, PAIS, PLAZO, CORREO, "
    "METODOPAGO, NUMCTAPAG, RETIVA, RETISR, REGIMENFISCALRECEPTOR FROM CLIENTES");

// Shared by the list, the search and the read by ID: it runs the statement and converts each row,
// keeping the query's order.
Result<QList<Cliente>> leeClientes(Db &db, const QString &sql, const QVariantList &params)
{
    auto filas = db.query(sql, params);
    if (!filas)
        return filas.error();
    QList<Cliente> out;
    out.reserve(filas->size());
    for (const auto &r : *filas)
        out.append(clienteDeFila(r));
    return out;
}

// A customer without a term is written with 0, not NULL, so it reads back as a term of 0 days.
QVariant plazo(const Cliente &c)
{
    return c.plazo ? QVariant(*c.plazo) : QVariant(0);
}

} // namespace

Cliente clienteDeFila(const Row &r)
{
    Cliente c;
    c.id = r.integer(QStringLiteral("ID"));
    c.rfc = r.text(QStringLiteral("RFC"));
    c.contribuyente = r.text(QStringLiteral("CONTRIBUYENTE"));
    c.direccion = r.text(QStringLiteral("DIRECCION"));
    c.colonia = r.text(QStringLiteral("COLONIA"));
    c.ciudad = r.text(QStringLiteral("CIUDAD"));
    c.estado = r.text(QStringLiteral("ESTADO"));
    c.delegacion = r.text(QStringLiteral("DELEGACION"));
    c.cp = r.text(QStringLiteral("CP"));
    c.pais = r.text(QStringLiteral("PAIS"));
    // NULL stays apart from 0 here: the field is left without a value, which
    // camposSeleccionCliente shows as an empty text.
    if (!r.isNull(QStringLiteral("PLAZO")))
        c.plazo = r.integer(QStringLiteral("PLAZO"));
    c.correo = r.text(QStringLiteral("CORREO"));
    c.metodoPago = r.text(QStringLiteral("METODOPAGO"));
    c.numCtaPag = r.text(QStringLiteral("NUMCTAPAG"));
    // A flag stored as NULL reads as a clear box.
    c.retIva = int(r.integer(QStringLiteral("RETIVA")));
    c.retIsr = int(r.integer(QStringLiteral("RETISR")));
    c.regimen = r.text(QStringLiteral("REGIMENFISCALRECEPTOR"));
    return c;
}

std::optional<BusquedaCliente> busquedaCliente(const QString &texto)
{
    if (texto == QLatin1String("Contribuyente"))
        return BusquedaCliente::Contribuyente;
    if (texto == QLatin1String("RFC"))
        return BusquedaCliente::RFC;
    return std::nullopt;
}

QStringList itemsBusquedaCliente()
{
    return {QStringLiteral("Contribuyente"), QStringLiteral("RFC")};
}

Result<QList<Cliente>> leeClientes(Db &db)
{
    return leeClientes(db, kSelectClientes + QStringLiteral(" ORDER BY ID"), {});
}

Result<QList<Cliente>> buscaClientes(Db &db, BusquedaCliente campo, const QString &texto)
{
    // The column comes from the enum, never from the text.
    const QString columna =
        campo == BusquedaCliente::RFC ? QStringLiteral("RFC") : QStringLiteral("CONTRIBUYENTE");
    // The ESCAPE clause is built from the same constant patronPrefijo uses; were the two to
    // differ, a typed "%" would act as a wildcard again. It must directly follow the LIKE
    // expression.
    const QString sql = kSelectClientes + QStringLiteral(" WHERE ") +
                        db.ciLike(columna, QStringLiteral("?")) + QStringLiteral(" ESCAPE '") +
                        QChar(kEscapeLike) + QStringLiteral("' ORDER BY ID");
    return leeClientes(db, sql, {patronPrefijo(texto)});
}

Result<std::optional<ClienteCatalogo>> BuscaClienteEn(Db &db, const QString &tabla,
                                                      const QString &columnaNombre, bool porNombre,
                                                      const QString &valor)
{
    // The flag only chooses the column that is compared; both the RFC and the name are returned in
    // either case.
    const QString columna = porNombre ? columnaNombre : QStringLiteral("RFC");
    // Table and column names cannot be bound, so they are put into the text, while the value is a
    // parameter. The alias lets the row be read as NOMBRE whatever the name column is called.
    // Blanks around the searched value are dropped first.
    auto filas =
        db.query(QStringLiteral("SELECT RFC, %1 AS NOMBRE FROM %2 WHERE ").arg(columnaNombre, tabla) +
                     db.ciEquals(columna, QStringLiteral("?")),
                 {valor.trimmed()});
    if (!filas)
        return filas.error();
    // No match is a success holding an empty optional, so callers must test the result for an
    // error first and for a customer after that.
    if (filas->isEmpty())
        return std::optional<ClienteCatalogo>{};
    const auto &r = filas->last();
    return std::optional<ClienteCatalogo>{
        ClienteCatalogo{r.text(QStringLiteral("RFC")), r.text(QStringLiteral("NOMBRE"))}};
}

Result<std::optional<ClienteCatalogo>> BuscaClienteCatalogo(Db &db, bool porNombre, const QString &valor)
{
    return BuscaClienteEn(db, QStringLiteral("CLIENTES"), QStringLiteral("CONTRIBUYENTE"), porNombre, valor);
}

// The two lists are filtered and sorted separately, so the same position in both need not be the
// same customer. If the second query fails, the RFCs already read are dropped and only the error
// is returned.
Result<ListasClientes> ListasCatalogoClientes(Db &db)
{
    ListasClientes out;
    auto rfcs = db.query(QStringLiteral("SELECT RFC FROM CLIENTES WHERE RFC IS NOT NULL ORDER BY RFC ASC"));
    if (!rfcs)
        return rfcs.error();
    for (const auto &r : *rfcs)
        out.rfcs << r.text(QStringLiteral("RFC"));
    auto nombres = db.query(QStringLiteral(
        "SELECT CONTRIBUYENTE FROM CLIENTES WHERE CONTRIBUYENTE IS NOT NULL ORDER BY CONTRIBUYENTE ASC"));
    if (!nombres)
        return nombres.error();
    for (const auto &r : *nombres)
        out.nombres << r.text(QStringLiteral("CONTRIBUYENTE"));
    return out;
}

Result<std::optional<Cliente>> leeCliente(Db &db, qint64 id)
{
    auto filas = leeClientes(db, kSelectClientes + QStringLiteral(" WHERE ID = ?"), {id});
    if (!filas)
        return filas.error();
    // An ID without a row is no error: the result succeeds and holds no customer.
    if (filas->isEmpty())
        return std::optional<Cliente>{};
    return std::optional<Cliente>{filas->first()};
}

Result<qint64> insertaCliente(Db &db, const shell::Guardante &quien, const Cliente &c)
{
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    // The check runs inside the open transaction and before the INSERT, so a refusal returns with
    // nothing written.
    if (auto s = shell::CompruebaGuardado(db, quien, shell::Permiso::p_agregar_clientes,
                                          shell::MensajeSinPermiso(quien.usuario));
        !s)
        return s.error();
    // Values are bound by position: the sixteen of them must keep the order of the column list.
    // The ID is left out because the database assigns it.
    auto n =
        db.exec(QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC, DIRECCION, COLONIA, CIUDAD, "
                               "DELEGACION, CP, ESTADO, PAIS, PLAZO, CORREO, METODOPAGO, NUMCTAPAG, RETIVA, "
                               "RETISR, REGIMENFISCALRECEPTOR) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {c.contribuyente, c.rfc, c.direccion, c.colonia, c.ciudad, c.delegacion, c.cp, c.estado,
                 c.pais, plazo(c), c.correo, c.metodoPago, c.numCtaPag, c.retIva, c.retIsr, c.regimen});
    if (!n)
        return n.error();
    // The new number is asked for on the same connection, before the commit ends the transaction.
    auto id = db.lastInsertId(QStringLiteral("CLIENTES"), QStringLiteral("ID"));
    if (!id)
        return id.error();
    // The ID reaches the caller only when the commit succeeded, so a returned number belongs to a
    // stored customer.
    if (auto s = tx.commit(); !s)
        return s.error();
    return id;
}

Status modificaCliente(Db &db, const shell::Guardante &quien, const Cliente &c)
{
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // Changing has its own permission, apart from adding and deleting.
    if (auto s = shell::CompruebaGuardado(db, quien, shell::Permiso::p_modificar_clientes,
                                          shell::MensajeSinPermiso(quien.usuario));
        !s)
        return s;
    // The values follow the order of the SET list, and the customer's ID comes last because the
    // WHERE clause holds the last place marker.
    auto n =
        db.exec(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = ?, RFC = ?, DIRECCION = ?, COLONIA = ?, "
                               "CIUDAD = ?, DELEGACION = ?, CP = ?, ESTADO = ?, PAIS = ?, PLAZO = ?, "
                               "CORREO = ?, METODOPAGO = ?, NUMCTAPAG = ?, RETIVA = ?, RETISR = ?, "
                               "REGIMENFISCALRECEPTOR = ? WHERE ID = ?"),
                {c.contribuyente, c.rfc, c.direccion, c.colonia, c.ciudad, c.delegacion, c.cp, c.estado,
                 c.pais, plazo(c), c.correo, c.metodoPago, c.numCtaPag, c.retIva, c.retIsr, c.regimen, c.id});
    if (!n)
        return n.error();
    return tx.commit();
}

Status eliminaCliente(Db &db, const shell::Guardante &quien, qint64 id)
{
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    if (auto s = shell::CompruebaGuardado(db, quien, shell::Permiso::p_eliminar_clientes,
                                          shell::MensajeSinPermiso(quien.usuario));
        !s)
        return s;
    // Reached only after the delete permission was confirmed in this transaction; the commit below
    // makes the removal final.
    auto n = db.exec(QStringLiteral("DELETE FROM CLIENTES WHERE ID = ?"), {id});
    if (!n)
        return n.error();
    return tx.commit();
}

Result<QList<EntradaCatalogo>> leeDescripcionesFormaPago(Db &db)
{
    auto lista = leeListaCatalogo(db, Relleno::FormaPago);
    if (!lista)
        return lista.error();
    // The filler joins code and description; the editor shows the descriptions alone.
    QList<EntradaCatalogo> out;
    // A code never holds the separator, so the first one ends it.
    const QString separador = QStringLiteral(" - ");
    // Entries and keys are parallel lists. An entry "03 - Transferencia" with key "03" becomes the
    // pair "03" and "Transferencia"; an entry without the separator is shown whole.
    for (qsizetype i = 0; i < lista->entradas.size(); ++i) {
        const QString &entrada = lista->entradas.at(i);
        const qsizetype pos = entrada.indexOf(separador);
        // value(i) gives an empty key when the key list is shorter, where at(i) would go out of
        // range.
        out.append(
            {lista->claves.value(i).trimmed(), pos < 0 ? entrada : entrada.mid(pos + separador.size())});
    }
    return out;
}

Result<QStringList> leeRegimenesFiscales(Db &db)
{
    auto lista = leeListaCatalogo(db, Relleno::RegimenFiscal);
    if (!lista)
        return lista.error();
    // Unlike the payment forms, these entries keep their code in front of the description.
    return lista->entradas;
}

} // namespace masterdata

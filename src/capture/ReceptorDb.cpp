/*
 * Reads what the capture form needs from the database: customers, postal code catalogs, currency
 * decimals and related documents. The functions share no state; each takes the open Db, binds its
 * values as parameters and hands back the first query error unchanged, dropping whatever it had
 * gathered. A look-up that finds nothing is a successful Result holding an empty optional or an
 * Estado, so callers must check both levels. The IDs that leeListasClientes puts beside each text
 * can be given to buscaClienteCaptura to tell apart customers with the same RFC or name.
 */
#include "capture/Receptor.h"

#include "masterdata/ClienteDb.h"
#include "platform/db/Db.h"
#include "shell/TextoUtil.h"

namespace capture {

using platform::Result;
using platform::db::Db;

Result<ListasClientes> leeListasClientes(Db &db)
{
    ListasClientes l;
    auto rfcs = db.query(QStringLiteral("SELECT ID, RFC FROM CLIENTES ORDER BY RFC ASC"));
    if (!rfcs)
        return rfcs.error();
    for (const auto &r : *rfcs)
        l.rfcs.append({r.integer(QStringLiteral("ID")), r.text(QStringLiteral("RFC"))});
    // A second query because each list has its own order: the same position in both lists need not
    // be the same customer, and only the ID links them.
    auto nombres =
        db.query(QStringLiteral("SELECT ID, CONTRIBUYENTE FROM CLIENTES ORDER BY CONTRIBUYENTE ASC"));
    if (!nombres)
        return nombres.error();
    for (const auto &r : *nombres)
        l.nombres.append({r.integer(QStringLiteral("ID")), r.text(QStringLiteral("CONTRIBUYENTE"))});
    return l;
}

Result<std::optional<masterdata::Cliente>> buscaClienteCaptura(Db &db, bool porNombre, const QString &texto,
                                                               std::optional<qint64> id)
{
    QString sql =
        QStringLiteral(
            "SELECT ID, RFC, CONTRIBUYENTE, DIRECCION, COLONIA, CIUDAD, ESTADO, DELEGACION, "
            "CP, PAIS, PLAZO, CORREO, METODOPAGO, NUMCTAPAG, REGIMENFISCALRECEPTOR FROM CLIENTES WHERE ") +
        (porNombre ? QStringLiteral("CONTRIBUYENTE = ?") : QStringLiteral("RFC = ?"));
    // The parameters follow the order of the placeholders: the text first, then the ID when its
    // condition is added below.
    QVariantList params{texto.trimmed()};
    if (id) {
        sql += QStringLiteral(" AND ID = ?");
        params.append(*id);
    }
    auto rows = db.query(sql + QStringLiteral(" ORDER BY ID"), params);
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<masterdata::Cliente>();
    // With the rows ordered by ID, the last is the highest: matches 4 and 9 without a given ID
    // yield 9.
    return std::optional<masterdata::Cliente>(masterdata::clienteDeFila(rows->last()));
}

Result<std::optional<DireccionCP>> leeDireccionCP(Db &db, const QString &cp)
{
    if (cp.isEmpty())
        return std::optional<DireccionCP>();
    auto codigo = db.query(
        db.limit(
            QStringLiteral("SELECT C_ESTADO, C_MUNICIPIO FROM CAT_CODIGOPOSTAL WHERE C_CODIGOPOSTAL = ?"), 1),
        {cp});
    if (!codigo)
        return codigo.error();
    // An unknown code ends here, before the colonias are looked up.
    if (codigo->isEmpty())
        return std::optional<DireccionCP>();
    DireccionCP d;
    const QString estadoCp = codigo->first().text(QStringLiteral("C_ESTADO")).trimmed();
    const QString municipioCp = codigo->first().text(QStringLiteral("C_MUNICIPIO")).trimmed();

    auto estados = db.query(
        QStringLiteral("SELECT C_ESTADO, C_DESCRIPCION FROM CAT_ESTADOS WHERE C_ESTADO = ?"), {estadoCp});
    if (!estados)
        return estados.error();
    QString estado;
    // Only the first row can set the state code, since the list is no longer empty afterwards;
    // each row still adds its description.
    for (const auto &r : *estados) {
        if (estado.isEmpty() && d.estados.isEmpty())
            estado = r.text(QStringLiteral("C_ESTADO"));
        d.estados.append(shell::LimpiaTexto(r.text(QStringLiteral("C_DESCRIPCION"))));
    }
    // A postal code whose state the catalog lacks leaves the state, municipality and city empty.
    if (!estado.isEmpty()) {
        auto municipios = db.query(
            QStringLiteral("SELECT C_DESCRIPCION FROM CAT_MUNICIPIO WHERE C_MUNICIPIO = ? AND C_ESTADO = ?"),
            {municipioCp, estado});
        if (!municipios)
            return municipios.error();
        for (const auto &r : *municipios)
            d.municipios.append(shell::LimpiaTexto(r.text(QStringLiteral("C_DESCRIPCION"))));
        auto localidades = db.query(
            QStringLiteral(
                "SELECT C_DESCRIPCION FROM CAT_LOCALIDAD WHERE C_ESTADO = ? ORDER BY C_DESCRIPCION ASC"),
            {estado.trimmed()});
        if (!localidades)
            return localidades.error();
        for (const auto &r : *localidades)
            d.localidades.append(shell::LimpiaTexto(r.text(QStringLiteral("C_DESCRIPCION"))));
    }
    // Colonias depend on the postal code alone, so they are filled even when the state was not
    // found.
    auto colonias = db.query(
        QStringLiteral("SELECT DESCOLONIA FROM CAT_COLONIA WHERE CLAVECP = ? ORDER BY DESCOLONIA ASC"),
        {cp.trimmed()});
    if (!colonias)
        return colonias.error();
    for (const auto &r : *colonias)
        d.colonias.append(shell::LimpiaTexto(r.text(QStringLiteral("DESCOLONIA"))));
    return std::optional<DireccionCP>(d);
}

Result<std::optional<int>> leeDecimalesMoneda(Db &db, const QString &clave)
{
    if (clave.isEmpty())
        return std::optional<int>();
    auto rows =
        db.query(db.limit(QStringLiteral("SELECT DECIMALES FROM CAT_MONEDA WHERE C_MONEDA = ?"), 1), {clave});
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<int>();
    // The catalog import always fills DECIMALES; a row without it is taken as the usual two.
    const auto &r = rows->first();
    // Only a null becomes 2; a stored 0 stays 0, as for a currency without decimals.
    return std::optional<int>(
        r.isNull(QStringLiteral("DECIMALES")) ? 2 : int(r.integer(QStringLiteral("DECIMALES"))));
}

Result<BusquedaRelacionado> buscaRelacionado(Db &db, const QString &serie, const QString &folio)
{
    BusquedaRelacionado b;
    bool numero = false;
    // The result starts as FolioInvalido, so a folio that is empty, not a whole number ("12A") or
    // too large for an int returns that without a query. " 0012 " is searched as 12.
    const int f = folio.trimmed().toInt(&numero);
    if (!numero)
        return b;
    auto rows = db.query(
        db.limit(QStringLiteral("SELECT UUID FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"), 1),
        {serie.trimmed(), f});
    if (!rows)
        return rows.error();
    if (rows->isEmpty()) {
        b.estado = BusquedaRelacionado::Estado::NoExiste;
        return b;
    }
    // Trimmed before the test, so a UUID of spaces alone counts as SinTimbre.
    b.uuid = rows->first().text(QStringLiteral("UUID")).trimmed();
    b.estado =
        b.uuid.isEmpty() ? BusquedaRelacionado::Estado::SinTimbre : BusquedaRelacionado::Estado::Encontrado;
    return b;
}

} // namespace capture

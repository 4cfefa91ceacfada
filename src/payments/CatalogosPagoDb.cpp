/*
 * Checks the codes of a payment receipt against the catalog tables and turns stored catalog values
 * into codes. The first functions answer for one field at a time and return database errors apart
 * from a plain "not found". ClavesCatalogo accepts a code, a code with its description or a
 * description alone, and remembers each answer, so one object should serve a whole reading.
 */
#include "payments/ReciboPago.h"

#include "capture/ReglasSat.h"
#include "capture/ValidaDocumento.h"
#include "cfdi/ResuelveValores.h"
#include "masterdata/ArticuloDb.h"
#include "masterdata/ClienteComun.h"
#include "platform/db/Db.h"

namespace payments {

using platform::Result;
using platform::db::Db;

namespace {

struct Tabla {
    QString nombre;
    QString codigo;
};

// TipoCadenaPago leaves the switch and takes the return below it, which also gives the function a
// result on every path.
Tabla tabla(CatalogoPago c)
{
    switch (c) {
    case CatalogoPago::FormaPago: return {QStringLiteral("CAT_FORMAPAGO"), QStringLiteral("C_FORMAPAGO")};
    case CatalogoPago::Moneda: return {QStringLiteral("CAT_MONEDA"), QStringLiteral("C_MONEDA")};
    case CatalogoPago::MetodoPago: return {QStringLiteral("CAT_METODOPAGO"), QStringLiteral("C_METODOPAGO")};
    case CatalogoPago::TipoCadenaPago: break;
    }
    return {QStringLiteral("CAT_TIPOCADENAPAGO"), QStringLiteral("C_TIPOCADENA")};
}

} // namespace

Result<bool> paisEnCatalogo(Db &db, const QString &codigo)
{
    auto c = cfdi::claveCatalogo(db, QStringLiteral("CAT_PAIS"), QStringLiteral("C_PAIS"), codigo);
    if (!c)
        return c.error();
    return c->has_value();
}

Result<shell::Revision> revisaRegistroPago(Db &db, const EncabezadoPago &e)
{
    // Only the generic foreign receiver's receipt carries them.
    if (e.rfc.trimmed() != cfdi::kRfcExtranjero)
        return shell::Revision();
    auto r = capture::revisaRegistroTributario(db, e.residenciaFiscal, e.numRegIdTrib);
    // An error and a review without findings both go back unchanged.
    if (!r || !*r)
        return r;
    // The finding is copied to point it at this form's own control.
    shell::Aviso a = **r;
    a.campo = QStringLiteral("txtNumIdentificadorReceptor");
    return shell::Revision(a);
}

// A control name other than the two tested is looked up as a CFDI use.
Result<bool> claveEnCatalogoPago(Db &db, const QString &control, const QString &codigo)
{
    if (control == QLatin1String("txtLugarExpedicion"))
        return capture::enCatalogo(db, QStringLiteral("CAT_CODIGOPOSTAL"), QStringLiteral("C_CODIGOPOSTAL"),
                                   false, codigo);
    if (control == QLatin1String("txtTipoRelacion"))
        return capture::enCatalogo(db, QStringLiteral("CAT_TIPORELACION"), QStringLiteral("C_TIPORELACION"),
                                   true, codigo);
    return capture::enCatalogo(db, QStringLiteral("CAT_USOCFDI"), QStringLiteral("C_USOCFDI"), true, codigo);
}

ClavesCatalogo::ClavesCatalogo(Db &db) : m_db(db) {}

// Tries the cheapest reading first: the value as a code, then the part before a hyphen, then the
// description. An empty result means none matched.
Result<std::optional<QString>> ClavesCatalogo::busca(CatalogoPago catalogo, const QString &guardado)
{
    const QString valor = guardado.trimmed();
    if (valor.isEmpty())
        return std::optional<QString>();
    const QString llave = QString::number(int(catalogo)) + QLatin1Char('|') + valor;
    // Values that matched nothing are remembered too, and are not searched again.
    if (auto it = m_vistas.constFind(llave); it != m_vistas.constEnd())
        return *it;
    const Tabla t = tabla(catalogo);
    auto c = cfdi::claveCatalogo(m_db, t.nombre, t.codigo, valor);
    if (!c)
        return c.error();
    // The combo text of older captures: the code before its description.
    if (!*c && valor.contains(QLatin1Char('-'))) {
        c = cfdi::claveCatalogo(m_db, t.nombre, t.codigo,
                                masterdata::TraeClaveCombo(valor, QStringLiteral("-"), -1));
        if (!c)
            return c.error();
    }
    if (!*c) {
        auto filas =
            m_db.query(QStringLiteral("SELECT %1, DESCRIPCION FROM %2 ORDER BY %1").arg(t.codigo, t.nombre));
        if (!filas)
            return filas.error();
        // Both sides are folded by pliegaClave, so the comparison does not depend on the exact
        // spelling kept in the row.
        const QString buscado = masterdata::pliegaClave(valor);
        for (const auto &f : *filas)
            if (masterdata::pliegaClave(f.text(QStringLiteral("DESCRIPCION")).trimmed()) == buscado) {
                *c = f.text(t.codigo).trimmed();
                // With repeated descriptions the lowest code wins, by the query's order.
                break;
            }
    }
    // Errors return earlier and are not remembered, so a later call tries again.
    m_vistas.insert(llave, *c);
    return *c;
}

Result<QString> ClavesCatalogo::clave(CatalogoPago catalogo, const QString &guardado)
{
    auto c = busca(catalogo, guardado);
    if (!c)
        return c.error();
    // An unknown value comes back trimmed instead of failing: callers may receive a description
    // where they expect a code.
    return c->value_or(guardado.trimmed());
}

} // namespace payments

/*
 * Opens a database and settles which issuer it belongs to before the program starts using it. The
 * issuer row is ensured first and read back afterwards, and the new connection goes into the
 * shared context as the last step.
 */
#include "shell/Conexion.h"

#include "shell/Contexto.h"
#include "shell/Restauracion.h"

namespace shell {

using platform::db::Db;

platform::Status AseguraVarsis(Db &db, const QString &nombre, const QString &rfc)
{
    const auto filas = db.query(db.limit(QStringLiteral("SELECT * FROM VARSIS"), 1));
    if (!filas)
        return filas.error();
    if (filas->isEmpty()) {
        if (auto r = db.exec(QStringLiteral("INSERT INTO VARSIS (CONTRIBUYENTE, RFC) VALUES (?, ?)"),
                             {nombre, rfc});
            !r)
            return r.error();
        return {};
    }
    const auto &fila = filas->first();
    const bool mismo = fila.text(QStringLiteral("CONTRIBUYENTE")).compare(nombre, Qt::CaseInsensitive) == 0 &&
                       fila.text(QStringLiteral("RFC")).compare(rfc, Qt::CaseInsensitive) == 0;
    if (!mismo)
        return {};
    // Neither UPDATE has a WHERE, so each would write to whatever rows VARSIS holds; the early
    // return above is what keeps another issuer's data from being overwritten.
    if (auto r = db.exec(QStringLiteral("UPDATE VARSIS SET RFC = ?"), {rfc}); !r)
        return r.error();
    if (fila.isNull(QStringLiteral("EMPRESA"))) {
        if (auto r = db.exec(QStringLiteral("UPDATE VARSIS SET EMPRESA = ?"), {nombre}); !r)
            return r.error();
    }
    return {};
}

platform::Status ConectaBDContribuyente(Contexto &ctx, const platform::db::ConnSettings &conexion)
{
    auto abierta = Db::open(conexion);
    if (!abierta)
        return abierta.error();
    Db &db = **abierta;
    if (auto s = AseguraVarsis(db, ctx.NombreContribuyente, ctx.RFCContribuyente); !s)
        return s;
    // Read again because AseguraVarsis also succeeds when the row belongs to another issuer, whose
    // name and RFC then replace those in the context.
    const auto filas = db.query(db.limit(QStringLiteral("SELECT CONTRIBUYENTE, RFC FROM VARSIS"), 1));
    if (!filas)
        return filas.error();
    if (!filas->isEmpty()) {
        ctx.NombreContribuyente = filas->first().text(QStringLiteral("CONTRIBUYENTE"));
        ctx.RFCContribuyente = filas->first().text(QStringLiteral("RFC"));
    }
    if (auto s = VigilaRestauraciones(db); !s)
        return s;
    ctx.NombreEquipo = LeeNombreEquipo();
    ctx.conexion = conexion;
    // Until this move the new connection belongs to the local result, so an earlier return closes
    // it and leaves the previous one in place; the assignment destroys the previous Db.
    ctx.cnSistema = std::move(*abierta);
    return {};
}

} // namespace shell

/*
 * Reads the issuer's name and RFC from VARSIS and corrects them, first in the database within a
 * transaction and then in the workstation's settings.
 */
#include "setup/CorreccionEmisor.h"

#include "setup/Configuracion.h"

namespace setup {

using platform::db::Db;

platform::Result<RazonSocial> LeeRazonSocial(Db &db)
{
    const auto filas = db.query(db.limit(QStringLiteral("SELECT CONTRIBUYENTE, RFC FROM VARSIS"), 1));
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return RazonSocial{};
    return RazonSocial{filas->first().text(QStringLiteral("CONTRIBUYENTE")),
                       filas->first().text(QStringLiteral("RFC"))};
}

platform::Result<RazonSocial> CorrigeRazonSocial(Db &db, const shell::Guardante &quien,
                                                 platform::settings::Settings &settings, const RazonSocial &r)
{
    const RazonSocial limpia = LimpiaRazonSocial(r);
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    // The window opened for an administrator, who may have been demoted or removed since.
    if (auto s = shell::CompruebaGuardado(db, quien, std::nullopt); !s)
        return s.error();
    // Asks just whether a row exists; the RFC read is not used. An UPDATE on an empty table would
    // change no row, hence the INSERT for that case.
    const auto hay = db.query(db.limit(QStringLiteral("SELECT RFC FROM VARSIS"), 1));
    if (!hay)
        return hay.error();
    // The UPDATE has no WHERE because VARSIS is taken to hold a single issuer row.
    const auto escrito =
        hay->isEmpty() ? db.exec(QStringLiteral("INSERT INTO VARSIS (CONTRIBUYENTE, RFC) VALUES (?, ?)"),
                                 {limpia.contribuyente, limpia.rfc})
                       : db.exec(QStringLiteral("UPDATE VARSIS SET CONTRIBUYENTE = ?, RFC = ?"),
                                 {limpia.contribuyente, limpia.rfc});
    if (!escrito)
        return escrito.error();
    if (auto c = tx.commit(); !c)
        return c.error();
    // An error here concerns the settings alone: the database already holds the correction, and
    // repeating the call updates the row with the same values.
    if (auto s = GuardaRazonSocial(settings, limpia.contribuyente, limpia.rfc); !s)
        return s.error();
    return limpia;
}

} // namespace setup

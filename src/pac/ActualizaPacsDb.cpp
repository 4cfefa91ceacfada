/*
 * Rewrites the three PAC tables from records already read and checked, and answers two questions
 * about what they hold. Each rewrite deletes and refills its table inside one transaction, so a
 * return before the commit leaves the old rows in place. PACS rows are inserted without an account
 * user, which the accounts rewrite fills in, so the endpoints have to go first. The expiry check
 * depends on the FECHA that the list rewrite stamps.
 */
#include "pac/ActualizaPacs.h"

#include "companykey/LlaveEmpresa.h"

#include <algorithm>

namespace pac {

using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Transaction;

Status ReemplazaListaPacs(Db &db, const QList<RegistroMultipac> &registros)
{
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    if (auto r = db.exec(QStringLiteral("DELETE FROM ZEV_MULTIPAC")); !r)
        return r.error();
    for (const auto &m : registros) {
        // FECHA is the database server's own time, put into the statement as SQL text, which is
        // why six columns take only five bound values.
        auto r = db.exec(QStringLiteral("INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, "
                                        "HORAACTUALIZACION) VALUES (?, ?, ?, ?, ") +
                             db.serverNow() + QStringLiteral(", ?)"),
                         {m.id, m.pac, m.activo, m.principal, m.horasActualizacion});
        if (!r)
            return r.error();
    }
    return tx.commit();
}

Status ReemplazaUrlsPacs(Db &db, const QList<RegistroUrlPac> &registros)
{
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // The directory knows only the addresses: what the program's form added to a provider (its
    // service and status addresses, its authority's certificates) stays with that provider.
    auto propios =
        db.query(QStringLiteral("SELECT PAC, URLSERVICIO, URLCONSULTA, CERTIFICADOCA FROM PACS ORDER "
                                "BY PRINCIPAL DESC, ID DESC"));
    if (!propios)
        return propios.error();
    // The form's values have to be in `propios` by now, because this delete removes the rows they
    // come from.
    if (auto r = db.exec(QStringLiteral("DELETE FROM PACS")); !r)
        return r.error();
    for (const auto &u : registros) {
        auto r = db.exec(
            QStringLiteral("INSERT INTO PACS (ID, PAC, PARTIDA, PRINCIPAL, URLSOAP, URLPOST, URLSOAPCAN, "
                           "URLPOSTCAN, URLSOAPRET, URLPOSTRET, URLSOAPRETCAN, URLPOSTRETCAN) VALUES (?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {u.id, u.pac, u.partida, u.principal, u.urlSoap, u.urlPost, u.urlSoapCan, u.urlPostCan,
             u.urlSoapRet, u.urlPostRet, u.urlSoapRetCan, u.urlPostRetCan});
        if (!r)
            return r.error();
    }
    // Read last to first, so the provider's first row is the one whose values stay.
    for (const auto &f : *propios) {
        // Example: a provider with rows of PRINCIPAL 1 and 2 is updated first from row 2, then
        // from row 1, and row 1's values remain on all its new rows. A provider missing from the
        // answer matches nothing, and its values go with its old rows.
        auto r = db.exec(
            QStringLiteral("UPDATE PACS SET URLSERVICIO = ?, URLCONSULTA = ?, CERTIFICADOCA = ? WHERE ") +
                db.ciEquals(QStringLiteral("PAC"), QStringLiteral("?")),
            {f.value(QStringLiteral("URLSERVICIO")), f.value(QStringLiteral("URLCONSULTA")),
             f.value(QStringLiteral("CERTIFICADOCA")), f.text(QStringLiteral("PAC"))});
        if (!r)
            return r.error();
    }
    return tx.commit();
}

Status ReemplazaUsuariosPacs(Db &db, const QList<RegistroUsuarioPac> &registros)
{
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // The stored passwords are cleared: a renewal must not write them back.
    if (auto s = companykey::ApartaLlaveEmpresa(db); !s)
        return s;
    if (auto r = db.exec(QStringLiteral("DELETE FROM USUARIOSPACS")); !r)
        return r.error();
    const QVariant sinPassword(QMetaType(QMetaType::QString));
    for (const auto &u : registros) {
        auto r =
            db.exec(QStringLiteral("INSERT INTO USUARIOSPACS (RFC, PAC, USUARIOPAC, PASSWORDPAC, CONTRATO) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {u.rfc, u.pac, u.usuario, sinPassword, u.contrato});
        if (!r)
            return r.error();
        // When several accounts name the same PAC, the last record's user stays in PACS. A PAC
        // without endpoint rows changes nothing here and is no error.
        r = db.exec(QStringLiteral("UPDATE PACS SET USUARIOPAC = ?, PASSWORDPAC = ? WHERE PAC = ?"),
                    {u.usuario, sinPassword, u.pac});
        if (!r)
            return r.error();
    }
    return tx.commit();
}

Result<bool> ListaPacsVencida(Db &db, const QDateTime &ahora)
{
    auto filas = db.query(QStringLiteral("SELECT FECHA, HORAACTUALIZACION FROM ZEV_MULTIPAC"));
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return true;
    // All rows of one refresh carry its time; its interval is taken from them (the smallest,
    // should they differ).
    QDateTime ultima;
    for (const auto &f : *filas) {
        const QDateTime fecha = f.dateTime(QStringLiteral("FECHA"));
        if (fecha.isValid() && (!ultima.isValid() || fecha > ultima))
            ultima = fecha;
    }
    // No row has a usable date, so the list's age is unknown and it counts as expired.
    if (!ultima.isValid())
        return true;
    std::optional<qint64> horas;
    for (const auto &f : *filas) {
        if (f.dateTime(QStringLiteral("FECHA")) == ultima) {
            const qint64 h = f.integer(QStringLiteral("HORAACTUALIZACION"));
            horas = horas ? std::min(*horas, h) : h;
        }
    }
    // With FECHA at 10:00 and an interval of 24, 86400 seconds are added: at 10:00 the next day
    // the list is still current, one second later it has expired. An interval of 0 expires it as
    // soon as `ahora` passes FECHA.
    return ahora > ultima.addSecs(horas.value_or(0) * 3600);
}

Result<bool> TieneCuentaPac(Db &db, const QString &rfc)
{
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM USUARIOSPACS WHERE RFC = ?"), {rfc});
    if (!n)
        return n.error();
    return n->toLongLong() > 0;
}

} // namespace pac

/*
 * Runs the SQL behind the PAC account and endpoint forms on USUARIOSPACS and PACS. Both grid
 * readers build their filter through the same helper, which pairs a checked column name with a
 * bound search text. The two endpoint saves open their own transaction, check the operator's
 * permission inside it and only then write. The account functions open none: GuardaCuentaPac lists
 * the RFCs of a PAC and writes each of them within its own transaction.
 */
#include "pac/AdministracionPacs.h"

#include "shell/Permisos.h"

namespace pac {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;

namespace {

// The search column is one of the program's names, never the operator's text.
Result<QString> condicion(const QString &columna, const QString &texto, QVariantList &params)
{
    // No filter: the caller gets an empty clause and no bound value, so its statement reads every
    // row. The column is not looked at in this case.
    if (texto.isEmpty())
        return QString();
    // A column name cannot be bound as a parameter and is spliced into the statement, so only
    // names from this list may pass.
    if (!ColumnasBusquedaPacs().contains(columna))
        return Error{ErrorKind::Validation, QStringLiteral("columna"),
                     QStringLiteral("La columna de búsqueda no es válida"), columna};
    params << QVariant(QString(texto + QLatin1Char('%')));
    return QString(QStringLiteral(" WHERE ") + columna + QStringLiteral(" LIKE ?"));
}

} // namespace

Result<QList<CuentaPac>> LeeCuentasPac(Db &db, const QString &columna, const QString &texto)
{
    QVariantList params;
    const auto donde = condicion(columna, texto, params);
    if (!donde)
        return donde.error();
    auto filas = db.query(QStringLiteral("SELECT RFC, PAC, USUARIOPAC, CONTRATO FROM USUARIOSPACS") + *donde +
                              QStringLiteral(" ORDER BY PAC ASC"),
                          params);
    if (!filas)
        return filas.error();
    QList<CuentaPac> out;
    for (const auto &f : *filas)
        out.append({f.text(QStringLiteral("RFC")), f.text(QStringLiteral("PAC")),
                    f.text(QStringLiteral("USUARIOPAC")), f.text(QStringLiteral("CONTRATO"))});
    return out;
}

Result<QList<EndpointPac>> LeeEndpointsPac(Db &db, const QString &columna, const QString &texto)
{
    QVariantList params;
    const auto donde = condicion(columna, texto, params);
    if (!donde)
        return donde.error();
    auto filas = db.query(
        QStringLiteral("SELECT ID, PAC, PARTIDA, PRINCIPAL, URLSOAP, URLPOST, URLSOAPCAN, URLPOSTCAN, "
                       "URLSOAPRET, URLPOSTRET, URLSOAPRETCAN, URLPOSTRETCAN, URLSERVICIO, URLCONSULTA, "
                       "CERTIFICADOCA, USUARIOPAC, PASSWORDPAC FROM PACS") +
            *donde + QStringLiteral(" ORDER BY PRINCIPAL ASC, ID ASC"),
        params);
    if (!filas)
        return filas.error();
    QList<EndpointPac> out;
    for (const auto &f : *filas) {
        EndpointPac p;
        p.id = f.integer(QStringLiteral("ID"));
        p.pac = f.text(QStringLiteral("PAC"));
        p.partida = f.integer(QStringLiteral("PARTIDA"));
        p.principal = f.integer(QStringLiteral("PRINCIPAL"));
        p.urlSoap = f.text(QStringLiteral("URLSOAP"));
        p.urlPost = f.text(QStringLiteral("URLPOST"));
        p.urlSoapCan = f.text(QStringLiteral("URLSOAPCAN"));
        p.urlPostCan = f.text(QStringLiteral("URLPOSTCAN"));
        p.urlSoapRet = f.text(QStringLiteral("URLSOAPRET"));
        p.urlPostRet = f.text(QStringLiteral("URLPOSTRET"));
        p.urlSoapRetCan = f.text(QStringLiteral("URLSOAPRETCAN"));
        p.urlPostRetCan = f.text(QStringLiteral("URLPOSTRETCAN"));
        p.urlServicio = f.text(QStringLiteral("URLSERVICIO"));
        p.urlConsulta = f.text(QStringLiteral("URLCONSULTA"));
        // The column holds the PEM as text; the row carries it as UTF-8 bytes, and the two saves
        // convert it back.
        p.certificadoCA = f.text(QStringLiteral("CERTIFICADOCA")).toUtf8();
        p.usuario = f.text(QStringLiteral("USUARIOPAC"));
        p.tienePassword = !f.text(QStringLiteral("PASSWORDPAC")).isEmpty();
        out.append(p);
    }
    return out;
}

Result<qint64> TraeIDMaximo(Db &db)
{
    // On an empty table MAX gives NULL and COALESCE turns it into 1; with a highest ID of 7 the
    // result is 8. Gaps below the highest are not reused.
    auto v = db.scalar(QStringLiteral("SELECT COALESCE(MAX(ID + 1), 1) FROM PACS"));
    if (!v)
        return v.error();
    return v->toLongLong();
}

// The ID, PARTIDA, PRINCIPAL and user in `p` are ignored: the first three columns all take the new
// ID and the account starts empty.
Result<qint64> AgregaEndpointPac(Db &db, const QString &operador, const EndpointPac &p)
{
    platform::db::Transaction t(db);
    if (!t.begun())
        return t.begun().error();
    if (const auto v = shell::CompruebaPermiso(db, operador, std::nullopt); !v)
        return v.error();
    const auto id = TraeIDMaximo(db);
    if (!id)
        return id.error();
    auto r = db.exec(
        QStringLiteral(
            "INSERT INTO PACS (ID, PAC, PARTIDA, PRINCIPAL, URLSOAP, URLPOST, URLSOAPCAN, "
            "URLPOSTCAN, URLSOAPRET, URLPOSTRET, URLSOAPRETCAN, URLPOSTRETCAN, URLSERVICIO, "
            "URLCONSULTA, CERTIFICADOCA, USUARIOPAC, PASSWORDPAC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, '', '')"),
        {*id, p.pac, *id, *id, p.urlSoap, p.urlPost, p.urlSoapCan, p.urlPostCan, p.urlSoapRet, p.urlPostRet,
         p.urlSoapRetCan, p.urlPostRetCan, p.urlServicio, p.urlConsulta, QString::fromUtf8(p.certificadoCA)});
    if (!r)
        return r.error();
    if (const auto s = t.commit(); !s)
        return s.error();
    return *id;
}

Result<int> ModificaEndpointPac(Db &db, const QString &operador, const EndpointPac &p, bool quitaCertificado)
{
    platform::db::Transaction t(db);
    if (!t.begun())
        return t.begun().error();
    if (const auto v = shell::CompruebaPermiso(db, operador, std::nullopt); !v)
        return v.error();
    // Three cases: a given certificate is written; an empty one with `quitaCertificado` overwrites
    // the stored one with nothing; an empty one without it leaves the column out of the UPDATE, so
    // an ordinary edit of the addresses does not lose the certificate.
    const bool ca = quitaCertificado || !p.certificadoCA.isEmpty();
    QVariantList params{p.pac,           p.urlSoap,     p.urlPost,    p.urlSoapCan,
                        p.urlPostCan,    p.urlSoapRet,  p.urlPostRet, p.urlSoapRetCan,
                        p.urlPostRetCan, p.urlServicio, p.urlConsulta};
    // The values are bound by position: the certificate must come after the eleven fixed values
    // and before the ID, as the placeholders do.
    if (ca)
        params << QString::fromUtf8(p.certificadoCA);
    params << p.id;
    const auto r = db.exec(
        QStringLiteral("UPDATE PACS SET PAC = ?, URLSOAP = ?, URLPOST = ?, URLSOAPCAN = ?, URLPOSTCAN "
                       "= ?, URLSOAPRET = ?, URLPOSTRET = ?, URLSOAPRETCAN = ?, URLPOSTRETCAN = ?, "
                       "URLSERVICIO = ?, URLCONSULTA = ?") +
            (ca ? QStringLiteral(", CERTIFICADOCA = ?") : QString()) + QStringLiteral(" WHERE ID = ?"),
        params);
    if (!r)
        return r.error();
    if (const auto s = t.commit(); !s)
        return s.error();
    // A result of 0 means no row has that ID; it is reported as a count, not as an error.
    return *r;
}

Status EscribeCuentaPac(Db &db, const QString &rfc, const QString &pac, const QString &usuario,
                        const QString &contrato)
{
    // COALESCE makes a row whose RFC is NULL match an empty `rfc`, the form in which
    // LeeRfcsCuentaPac returns it. Whatever PASSWORDPAC held is emptied by the same statement.
    auto r =
        db.exec(QStringLiteral("UPDATE USUARIOSPACS SET USUARIOPAC = ?, PASSWORDPAC = '', CONTRATO = ? WHERE "
                               "PAC = ? AND COALESCE(RFC, '') = ?"),
                {usuario, contrato, pac, rfc});
    if (!r)
        return r.error();
    // The insert below runs only when the update found no row, so saving an existing account adds
    // no second one.
    if (*r > 0)
        return Status::success();
    r = db.exec(QStringLiteral(
                    "INSERT INTO USUARIOSPACS (RFC, PAC, USUARIOPAC, PASSWORDPAC, CONTRATO) VALUES (?, ?, ?, "
                    "'', ?)"),
                {rfc, pac, usuario, contrato});
    return r ? Status::success() : Status(r.error());
}

// NULL and empty RFCs come back as a single empty string. An empty list means the PAC has no
// account rows, and GuardaCuentaPac then uses the issuer's RFC.
Result<QStringList> LeeRfcsCuentaPac(Db &db, const QString &pac)
{
    auto filas = db.query(
        QStringLiteral("SELECT DISTINCT COALESCE(RFC, '') AS RFC FROM USUARIOSPACS WHERE PAC = ?"), {pac});
    if (!filas)
        return filas.error();
    QStringList out;
    for (const auto &f : *filas)
        out << f.text(QStringLiteral("RFC"));
    return out;
}

} // namespace pac

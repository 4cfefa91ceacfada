/*
 * Matches captured states and countries to the catalogs by folding both the text and the catalog
 * values and comparing them in code. The two readers of states share one query, and its key order
 * settles which row wins when several fold alike. A database error is passed on as it is, while a
 * text without a match gives the empty text and no error.
 */
#include "cfdi/DomicilioCce.h"

#include "masterdata/ArticuloDb.h"

namespace cfdi {

using platform::Result;
using platform::db::Db;

namespace {

QString pliegaEstado(const QString &texto)
{
    // Reducing each inner run of blanks to one first makes "NUEVO  LEON" and "NUEVO LEON" fold
    // alike.
    return masterdata::pliegaClave(texto.simplified());
}

Result<QList<platform::db::Row>> estadosDe(Db &db, const QString &pais)
{
    return db.query(
        QStringLiteral("SELECT C_ESTADO, C_DESCRIPCION FROM CAT_ESTADOS WHERE %1 ORDER BY C_ESTADO")
            .arg(db.ciEquals(QStringLiteral("C_PAIS"), QStringLiteral("?"))),
        {pais.trimmed()});
}

} // namespace

Result<QString> claveEstadoCce(Db &db, const QString &estado, const QString &pais)
{
    const QString buscado = pliegaEstado(estado);
    // A blank state ends here, before the query; otherwise it would match a row whose description
    // is empty.
    if (buscado.isEmpty())
        return QString();
    auto filas = estadosDe(db, pais);
    if (!filas)
        return filas.error();
    // A key first: "MEX" is the State of Mexico's key and no other state's name.
    for (const auto &r : *filas)
        if (pliegaEstado(r.text(QStringLiteral("C_ESTADO"))) == buscado)
            return r.text(QStringLiteral("C_ESTADO")).trimmed();
    for (const auto &r : *filas)
        if (pliegaEstado(r.text(QStringLiteral("C_DESCRIPCION"))) == buscado)
            return r.text(QStringLiteral("C_ESTADO")).trimmed();
    return QString();
}

Result<QString> clavePaisCce(Db &db, const QString &pais)
{
    const QString buscado = masterdata::pliegaClave(pais.simplified());
    if (buscado.isEmpty())
        return QString();
    auto filas = db.query(QStringLiteral("SELECT C_PAIS, DESCRIPCION FROM CAT_PAIS ORDER BY C_PAIS"));
    if (!filas)
        return filas.error();
    // One pass tests key and name together, so an earlier row that matches by name wins over a
    // later one that matches by key.
    for (const auto &r : *filas)
        if (masterdata::pliegaClave(r.text(QStringLiteral("C_PAIS"))) == buscado ||
            masterdata::pliegaClave(r.text(QStringLiteral("DESCRIPCION")).simplified()) == buscado)
            return r.text(QStringLiteral("C_PAIS")).trimmed();
    return QString();
}

Result<bool> paisConEstados(Db &db, const QString &pais)
{
    if (pais.trimmed().isEmpty())
        return false;
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CAT_ESTADOS WHERE %1")
                           .arg(db.ciEquals(QStringLiteral("C_PAIS"), QStringLiteral("?"))),
                       {pais.trimmed()});
    if (!n)
        return n.error();
    return n->toLongLong() > 0;
}

Result<QStringList> nombresEstados(Db &db, const QString &pais)
{
    auto filas = estadosDe(db, pais);
    if (!filas)
        return filas.error();
    QStringList nombres;
    for (const auto &r : *filas)
        nombres << r.text(QStringLiteral("C_DESCRIPCION")).trimmed();
    // The rows come ordered by key, so the names need their own sort.
    nombres.sort(Qt::CaseInsensitive);
    return nombres;
}

} // namespace cfdi

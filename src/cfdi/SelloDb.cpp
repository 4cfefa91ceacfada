/*
 * Holds the SQL behind sealing: it reads a series' key row from CLAFIEL, and reads and updates a
 * document's row in DATOSELECTRONICA. The functions keep no state and show no messages; a failed
 * query is returned as the error it gave. Series are matched without regard to case throughout, so
 * a row read under one spelling is also the one updated.
 */
#include "cfdi/SelloDb.h"

namespace cfdi {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;

Result<LlaveSerie> leeLlaveSerie(Db &db, const QString &serie)
{
    // Series compare without regard to letter case, as the original database's collation did.
    auto rows = db.query(QStringLiteral("SELECT ARCHIVO, CLAVE, ARCHIVOCER, SERIE FROM CLAFIEL WHERE ") +
                             db.ciEquals(QStringLiteral("SERIE"), QStringLiteral("?")),
                         {serie});
    if (!rows)
        return rows.error();
    // A missing row is an error here, while leeDatoElectronico reports one as an empty optional.
    if (rows->isEmpty())
        return Error{ErrorKind::Validation, QStringLiteral("cfdi.serie"),
                     QStringLiteral("La serie ") + serie +
                         QStringLiteral(" no tiene certificado ni archivo key"),
                     QStringLiteral("CLAFIEL sin renglón")};
    const auto &row = rows->first();
    // SERIE is returned as stored because the match ignores case and the password is opened under
    // the stored spelling.
    return LlaveSerie{row.text(QStringLiteral("ARCHIVO")), row.text(QStringLiteral("CLAVE")),
                      row.text(QStringLiteral("ARCHIVOCER")), row.text(QStringLiteral("SERIE"))};
}

// `columna` is joined into the statement, since a placeholder can stand for a value but not for a
// column name; it must be a fixed name, never input.
Result<std::optional<QString>> leeDatoElectronico(Db &db, const QString &columna, const QString &serie,
                                                  int folio)
{
    auto rows = db.query(
        QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM DATOSELECTRONICA WHERE ") +
            db.ciEquals(QStringLiteral("SERIE"), QStringLiteral("?")) + QStringLiteral(" AND FOLIO = ?"),
        {serie, folio});
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(rows->first().text(columna));
}

Result<std::optional<QString>> leeCadenaOriginal(Db &db, const QString &serie, int folio)
{
    return leeDatoElectronico(db, QStringLiteral("CADENAORIG"), serie, folio);
}

Status guardaSello(Db &db, const QString &serie, int folio, const QString &sello, const QString &certificado)
{
    // The values are bound by position: the folio comes before the series here, the reverse of the
    // SELECT above.
    auto done = db.exec(
        QStringLiteral("UPDATE DATOSELECTRONICA SET SELLO = ?, CERTIFICADO = ? WHERE FOLIO = ? AND ") +
            db.ciEquals(QStringLiteral("SERIE"), QStringLiteral("?")),
        {sello, certificado, folio, serie});
    if (!done)
        return done.error();
    return Status::success();
}

} // namespace cfdi

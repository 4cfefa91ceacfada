/*
 * Reads and writes the stamp data of one document's DATOSELECTRONICA row, found by series and
 * folio.
 */
#include "pac/TimbreFiscal.h"

namespace pac {

platform::Result<QString> LeeSelloDocumento(platform::db::Db &db, const QString &serie, int folio)
{
    auto r = db.scalar(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                       {serie, folio});
    if (!r)
        return r.error();
    return r->toString();
}

platform::Result<int> GuardaDatosTimbre(platform::db::Db &db, const QString &serie, int folio,
                                        const QString &timbrado, const ValoresTimbre &v)
{
    // The UUID is bound twice, as the new value and in the condition: storing the same stamp again
    // still matches its row, while a row with another UUID yields 0.
    return db.exec(
        QStringLiteral("UPDATE DATOSELECTRONICA SET TIMBRADO = ?, SELLOSAT = ?, CERTIFICADOSAT = ?, "
                       "FECHATIMBRADO = ?, UUID = ? WHERE SERIE = ? AND FOLIO = ? AND (UUID IS NULL OR "
                       "UUID = '' OR UUID = ?)"),
        {timbrado, v.SelloSAT, v.NoCertificadoSAT, v.FechaTimbrado, v.UUID, serie, folio, v.UUID});
}

} // namespace pac

/*
 * Puts a text in TIMBRADO and blanks the stamp columns of a document's DATOSELECTRONICA row only
 * while its UUID is null or empty, so a stored stamp survives.
 */
#include "pac/Prodigia.h"

namespace pac {

platform::Result<int> GuardaFallaTimbreProdigia(platform::db::Db &db, const QString &serie, int folio,
                                                const QString &texto)
{
    return db.exec(
        QStringLiteral("UPDATE DATOSELECTRONICA SET TIMBRADO = ?, SELLOSAT = '', CERTIFICADOSAT = '', "
                       "FECHATIMBRADO = '', UUID = '' WHERE SERIE = ? AND FOLIO = ? AND "
                       "(UUID IS NULL OR UUID = '')"),
        {texto, serie, folio});
}

} // namespace pac

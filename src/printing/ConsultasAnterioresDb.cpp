/*
 * Builds two statements that read stored documents by series and folio, and finds out which header
 * table holds a document. The series is trimmed and bound before the folio, the reverse of the
 * print queries' order, to match the placeholders.
 */
#include "printing/ConsultasAnteriores.h"

#include "platform/db/Db.h"

namespace printing {

Consulta ConsultaDocRelPagos(const QString &serie, int folio)
{
    return {QStringLiteral("SELECT * FROM PAGOS_DETDR WHERE SERIE=? AND FOLIO=? ORDER BY PARTIDA"),
            {serie.trimmed(), folio}};
}

Consulta ConsultaConstancia(const QString &serie, int folio)
{
    return {QStringLiteral("SELECT FOLIO, FECHA, SUBTOTAL, RETISR, RETIVA, RFC, NOMBRE FROM HONORARIOS WHERE "
                           "SERIE=? AND FOLIO=?"),
            {serie.trimmed(), folio}};
}

platform::Result<std::optional<DocumentoGuardado>> LeeDocumentoGuardado(platform::db::Db &db,
                                                                        const QString &serie, int folio)
{
    // HONORARIOS is asked first, so it wins if both tables hold the same series and folio. A
    // failed query ends the search with its error.
    for (const char *tabla : {"HONORARIOS", "PAGOS"}) {
        auto r = db.query(db.limit(QStringLiteral("SELECT VERSIONCFDI FROM %1 WHERE SERIE=? AND FOLIO=?")
                                       .arg(QLatin1String(tabla)),
                                   1),
                          {serie.trimmed(), folio});
        if (!r)
            return r.error();
        if (!r->isEmpty())
            return std::optional<DocumentoGuardado>(DocumentoGuardado{
                QString::fromLatin1(tabla), r->first().text(QStringLiteral("VERSIONCFDI")).trimmed()});
    }
    // Found in neither table: a successful result with no value, which callers must tell apart
    // from an error.
    return std::optional<DocumentoGuardado>();
}

} // namespace printing

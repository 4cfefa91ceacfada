/*
 * Reads a document's cancellation code and sets the cancelled mark in its header table.
 * CancelaDocumento reads the code after the status query and asks for the mark only when it is
 * "201" or "202".
 */
#include "pac/Cancelacion.h"

namespace pac {

using platform::Result;
using platform::db::Db;

Result<std::optional<QString>> LeeCodigoCancelacion(Db &db, const QString &serie, int folio)
{
    auto filas = db.query(
        QStringLiteral("SELECT CODIGOCANCELACION FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
        {serie, folio});
    if (!filas)
        return filas.error();
    // No row and a Null code give the same empty result, which CancelaDocumento takes as not
    // cancelled.
    if (filas->isEmpty() || filas->first().isNull(QStringLiteral("CODIGOCANCELACION")))
        return std::optional<QString>{};
    return std::optional<QString>(filas->first().text(QStringLiteral("CODIGOCANCELACION")));
}

Result<QString> TablaDocumentoValida(const QString &tabla)
{
    // The table's name goes into statements, so only the document header tables pass.
    static const char *const kTablas[] = {"HONORARIOS", "PAGOS", "NOTASCRED", "NOTASCARGO", "NOTASDESC"};
    for (const char *t : kTablas) {
        // Returns the list's own spelling, never the caller's text: "pagos" gives "PAGOS", while "
        // PAGOS" with a space is refused.
        if (tabla.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(t);
    }
    return platform::Error{platform::ErrorKind::Validation, QStringLiteral("tabla"),
                           QStringLiteral("La tabla del documento no es válida"), tabla};
}

Result<int> MarcaCancelado(Db &db, const shell::Guardante &quien, const QString &tabla, const QString &serie,
                           int folio)
{
    // Checked before the transaction begins, since a table name cannot be bound as a parameter and
    // is joined into the statement.
    const auto nombre = TablaDocumentoValida(tabla);
    if (!nombre)
        return nombre.error();
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    // Run inside the transaction, so the check and the update belong to the same unit of work; a
    // refusal returns before the update.
    if (auto s = shell::CompruebaGuardado(db, quien, shell::Permiso::p_cancelar_documentos); !s)
        return s.error();
    auto n = db.exec(QStringLiteral("UPDATE ") + *nombre +
                         QStringLiteral(" SET CANCELADA = 1 WHERE SERIE = ? AND FOLIO = ?"),
                     {serie, folio});
    if (!n)
        return n;
    // The mark counts only once the commit succeeds; a failed commit is returned in place of the
    // update's result.
    if (auto c = tx.commit(); !c)
        return c.error();
    return n;
}

} // namespace pac

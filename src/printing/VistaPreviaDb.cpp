/*
 * Deletes a previewed document by its series and folio from a list of tables put together for its
 * kind. The order is fixed: open the transaction, refuse a stamped document, find the table that
 * holds the header, release the staged rows, delete, commit. Every statement uses the same key,
 * and the first failure returns before the commit.
 */
#include "printing/VistaPrevia.h"

#include "platform/db/Db.h"

#include <QStringList>

namespace printing {

platform::Status BorraVistaPrevia(platform::db::Db &db, const QString &serieDada, int folio,
                                  TablasVistaPrevia tablas, const QStringList &complemento,
                                  const QStringList &temporales)
{
    const QString serie = serieDada.trimmed();
    // Bound by position, so every statement below must name SERIE before FOLIO.
    const QVariantList clave = {serie, folio};
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();

    // Checked inside the transaction, so the document cannot be stamped between check and removal.
    auto timbrado = db.scalar(QStringLiteral("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE SERIE=? AND "
                                             "FOLIO=? AND LENGTH(TRIM(COALESCE(UUID,'')))>0"),
                              clave);
    // A failed query ends the call: without an answer the document cannot be taken for unstamped.
    if (!timbrado)
        return timbrado.error();
    if (timbrado->toInt() > 0)
        return platform::Error{platform::ErrorKind::Validation,
                               QStringLiteral("printing.vistaprevia"),
                               QStringLiteral("El documento %1 %2 está timbrado: no es una vista previa y no "
                                              "se borra")
                                   .arg(serie)
                                   .arg(folio),
                               {}};

    // Nota adds no header table here, so its header and lines go only if complemento names them.
    QStringList borrar;
    if (tablas == TablasVistaPrevia::Honorarios) {
        borrar << QStringLiteral("HONORARIOS") << QStringLiteral("DETHONORARIOS");
    } else if (tablas == TablasVistaPrevia::Pagos) {
        auto enPagos =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM PAGOS WHERE SERIE=? AND FOLIO=?"), clave);
        if (!enPagos)
            return enPagos.error();
        // The header has to be located before anything is deleted. If PAGOS has no such row the
        // HONORARIOS pair is used, and deleting there is harmless when it has none either.
        if (enPagos->toInt() > 0)
            borrar << QStringLiteral("PAGOS") << QStringLiteral("DETPAGOS");
        else
            borrar << QStringLiteral("HONORARIOS") << QStringLiteral("DETHONORARIOS");
    }
    borrar << QStringLiteral("CADENAS") << QStringLiteral("DATOSELECTRONICA")
           << QStringLiteral("DATOS_RESPONSE") << QStringLiteral("ADDENDA");
    // For a payment receipt these two tables are left untouched.
    if (tablas != TablasVistaPrevia::Pagos)
        borrar << QStringLiteral("DATOSADUANALES") << QStringLiteral("IMPUESTOS");
    borrar << QStringLiteral("COMP_RELACIONADOS") << QStringLiteral("RECEPCION_PAGOS")
           << QStringLiteral("PAGOS_IMPUESTOS") << QStringLiteral("PAGOS_DETDR");
    borrar << complemento;
    // Table names cannot be bound as parameters, so they are put into the SQL text; both lists
    // must hold plain table names.
    for (const QString &tabla : temporales)
        if (auto r = db.exec(
                QStringLiteral("UPDATE %1 SET FOLIO=0, SERIE='' WHERE SERIE=? AND FOLIO=?").arg(tabla),
                clave);
            !r)
            return r.error();
    for (const QString &tabla : borrar)
        if (auto r = db.exec(QStringLiteral("DELETE FROM %1 WHERE SERIE=? AND FOLIO=?").arg(tabla), clave);
            !r)
            return r.error();
    return tx.commit();
}

} // namespace printing

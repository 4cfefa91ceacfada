/*
 * Answers what the document browser asks of the database about one document: its state, its
 * series' folder, a payment still active on it, and its internal cancellation. Each function hands
 * a database error on unchanged and keeps it apart from a missing row, which the three reads
 * return as an empty optional. The two functions that take a table name check it before any
 * statement runs, because SQL placeholders can carry values but not table names.
 */
#include "documents/Acciones.h"

#include "documents/Documentos.h"
#include "pac/Cancelacion.h"
#include "platform/db/Db.h"

namespace documents {

using platform::Result;
using platform::db::Db;

namespace {

// Table names reach the statements only from this list, never from input.
bool tablaConocida(const QString &tabla)
{
    // The match is exact, case included, so "pagos" or "PAGOS " is refused.
    return tabla == QStringLiteral("HONORARIOS") || tabla == QStringLiteral("PAGOS");
}

platform::Error tablaDesconocida()
{
    // The Validation kind matters to the browser: its cancel action shows such errors as a plain
    // notice and passes the others to its error report.
    return platform::Error{platform::ErrorKind::Validation,
                           QStringLiteral("documents.tabla"),
                           QStringLiteral("Hubo un detalle con el nombre del Tipo de Documeno."),
                           {}};
}

} // namespace

Result<std::optional<EstadoDocumento>> LeeEstadoDocumento(Db &db, const QString &tabla, const QString &serie,
                                                          int folio)
{
    if (!tablaConocida(tabla))
        return tablaDesconocida();
    // Only lease receipts keep the addendum's choice.
    const bool honorarios = tabla == QLatin1String("HONORARIOS");
    // The inner join gives no row for a header without electronic data, so that case looks the
    // same to the caller as a document that does not exist.
    auto filas = db.query(
        QStringLiteral("SELECT F.VERSIONCFDI, F.CANCELADA, F.FECHA, D.UUID") +
            (honorarios ? QStringLiteral(", F.ADDENDAPDF") : QString()) + QStringLiteral(" FROM ") + tabla +
            QStringLiteral(" AS F INNER JOIN DATOSELECTRONICA AS D ON D.SERIE = F.SERIE AND "
                           "D.FOLIO = F.FOLIO WHERE F.SERIE = ? AND F.FOLIO = ?"),
        {serie, folio});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<EstadoDocumento>{};
    const auto &r = filas->first();
    EstadoDocumento e;
    e.version = r.text(QStringLiteral("VERSIONCFDI")).trimmed();
    e.cancelada = r.integer(QStringLiteral("CANCELADA")) != 0;
    // Trimmed so that a UUID of blanks counts as no stamp in the callers' isEmpty tests.
    e.uuid = r.text(QStringLiteral("UUID")).trimmed();
    e.fecha = r.dateTime(QStringLiteral("FECHA"));
    // The left side must come first: for PAGOS the statement did not select ADDENDAPDF.
    e.addendaPdf = honorarios && r.integer(QStringLiteral("ADDENDAPDF")) != 0;
    return std::optional<EstadoDocumento>{e};
}

Result<std::optional<QString>> RutaSerie(Db &db, const QString &serie)
{
    auto filas = db.query(QStringLiteral("SELECT RUTA FROM CLAFIEL WHERE SERIE = ?"), {serie.trimmed()});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<QString>{};
    // A series whose folder is empty still returns a value; only a missing row returns nothing.
    return std::optional<QString>{filas->first().text(QStringLiteral("RUTA"))};
}

Result<std::optional<QString>> PagoActivo(Db &db, const QString &serie, int folio)
{
    // The receipt's related documents belong to it by its series and folio, never by folio alone.
    auto filas = db.query(QStringLiteral("SELECT P.SERIE, P.FOLIO FROM PAGOS P INNER JOIN PAGOS_DETDR PD ON "
                                         "PD.SERIE = P.SERIE AND PD.FOLIO = P.FOLIO WHERE PD.SERIEF = ? AND "
                                         "PD.FOLIOF = ? AND P.CANCELADA = 0 ORDER BY P.SERIE, P.FOLIO"),
                          {serie, folio});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<QString>{};
    // A receipt that lists the document twice comes back twice, which does no harm as only the
    // first row is read. Series P with folio 7 gives "P7".
    const auto &r = filas->first();
    return std::optional<QString>{r.text(QStringLiteral("SERIE")) + r.text(QStringLiteral("FOLIO"))};
}

platform::Status CancelacionInterna(Db &db, const shell::Guardante &quien, const QString &tabla,
                                    const QString &serie, int folio)
{
    if (!tablaConocida(tabla))
        return tablaDesconocida();
    // On success the value returned by the marking is dropped; callers learn only whether it
    // failed.
    if (auto n = pac::MarcaCancelado(db, quien, tabla, serie, folio); !n)
        return n.error();
    return {};
}

} // namespace documents

/*
 * Database side of the status query: one function gathers the fields the service is asked with,
 * the other stores the resulting code and cancelled flag. Both take the header table's name from
 * the caller and pass it through pac::TablaDocumentoValida before any SQL is built.
 */
#include "cancellation/ConsultaSAT.h"

#include "pac/Cancelacion.h"
#include "shell/Permisos.h"

namespace cancellation {

using platform::Result;
using platform::Status;
using platform::db::Db;

Result<std::optional<DocumentoConsulta>> LeeDocumentoConsulta(Db &db, const QString &tabla,
                                                              const QString &serie, int folio)
{
    // A table name cannot be bound as a parameter and has to be joined into the SQL text, so only
    // the name returned by the check is used.
    const auto nombre = pac::TablaDocumentoValida(tabla);
    if (!nombre)
        return nombre.error();
    // VARSIS has no join condition: its row is paired with the document to supply the issuer's
    // RFC. An empty VARSIS therefore gives no row at all, the same result as an unknown document.
    auto filas = db.query(
        QStringLiteral("SELECT V.RFC AS RE, F.RFC AS RR, F.TOTAL, D.UUID FROM VARSIS V, ") + *nombre +
            QStringLiteral(" F INNER JOIN DATOSELECTRONICA D ON D.FOLIO = F.FOLIO AND D.SERIE = "
                           "F.SERIE WHERE F.FOLIO = ? AND F.SERIE = ?"),
        {folio, serie});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<DocumentoConsulta>{};
    const auto &f = filas->first();
    platform::Decimal total;
    // A NULL total keeps the default Decimal and does not fail the reading.
    if (!f.isNull(QStringLiteral("TOTAL"))) {
        auto t = platform::Decimal::fromVariant(f.value(QStringLiteral("TOTAL")));
        if (!t)
            return t.error();
        total = *t;
    }
    return std::optional<DocumentoConsulta>(DocumentoConsulta{
        f.text(QStringLiteral("RE")), f.text(QStringLiteral("RR")), total, f.text(QStringLiteral("UUID"))});
}

Status GuardaEstadoSAT(Db &db, const QString &tabla, const QString &serie, int folio,
                       const NuevoEstado &estado, const std::optional<QuienConsulta> &quien)
{
    const auto nombre = pac::TablaDocumentoValida(tabla);
    if (!nombre)
        return nombre.error();
    // An empty code is the text '', never NULL: a NULL code reads as "no request" elsewhere.
    const QString codigo = estado.codigo.isNull() ? QStringLiteral("") : estado.codigo;
    platform::db::Transaction t(db);
    if (!t.begun())
        return t.begun();
    // Read inside the transaction and before the first update, so a refusal leaves all three
    // tables untouched.
    if (quien)
        if (auto v = shell::CompruebaPermiso(db, quien->usuario, quien->derecho); !v)
            return v;
    // An update that matches no row is no error, so a document without a CANCELACION row still
    // gets its code and its flag.
    for (const QString &sql :
         {QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = ? WHERE SERIE = ? AND FOLIO = ?"),
          QStringLiteral("UPDATE CANCELACION SET CODIGOCANCELACION = ? WHERE SERIE = ? AND FOLIO = ?")}) {
        if (auto r = db.exec(sql, {codigo, serie, folio}); !r)
            return r.error();
    }
    if (auto r = db.exec(QStringLiteral("UPDATE ") + *nombre +
                             QStringLiteral(" SET CANCELADA = ? WHERE SERIE = ? AND FOLIO = ?"),
                         {estado.cancelada ? 1 : 0, serie, folio});
        !r)
        return r.error();
    return t.commit();
}

} // namespace cancellation

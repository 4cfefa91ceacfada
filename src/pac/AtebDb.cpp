/*
 * Reads the Ateb account and records the header of a stamping answer in the database. The account
 * read comes before a request is built, for a first stamping and for a recovery alike; the header
 * write follows the answer. Both hand database errors back to the caller, which decides what the
 * operator sees.
 */
#include "pac/Ateb.h"

namespace pac {

using platform::Result;

// Keeps three outcomes apart: an error when the query fails, an empty optional when the table has
// no row, and otherwise an account in which either value may be absent by itself.
Result<std::optional<CuentaAteb>> LeeCuentaAteb(platform::db::Db &db)
{
    auto filas = db.query(db.limit(QStringLiteral("SELECT USUARIOPAC, PASSWORDPAC FROM VARSIS"), 1));
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<CuentaAteb>{};
    const auto &f = filas->first();
    CuentaAteb c;
    // Tested for Null first, so that a Null column stays absent rather than becoming a text;
    // TimbraAteb asks for the account data only when a value is absent.
    if (!f.isNull(QStringLiteral("USUARIOPAC")))
        c.usuario = f.text(QStringLiteral("USUARIOPAC"));
    if (!f.isNull(QStringLiteral("PASSWORDPAC")))
        c.password = f.text(QStringLiteral("PASSWORDPAC"));
    return std::optional<CuentaAteb>(c);
}

platform::Status GuardaEncabezadoRespuestaAteb(platform::db::Db &db, const QString &encabezado,
                                               const QString &serie, int folio)
{
    if (encabezado.isEmpty())
        return {};
    // Each value lies between the quotes after its marker, up to its end marker; markers are
    // found from the start of the header, first occurrence, letter case as written.
    const auto valor = [&encabezado](const QString &marca, qsizetype fin) -> QString {
        // In `<x trackId="AB" RequestDateTime=` the marker starts at 2 and is 9 long, so the value
        // starts at 2 + 9 + 1 = 12, past the quote. The end marker is at 15, and 15 - 12 - 1 = 2
        // leaves out the closing quote, giving AB. A missing marker, or an end that lies before
        // the start, gives an empty text.
        const qsizetype p = encabezado.indexOf(marca);
        if (p < 0 || fin < 0)
            return {};
        const qsizetype inicio = p + marca.size() + 1;
        const qsizetype largo = fin - inicio - 1;
        return largo > 0 ? encabezado.mid(inicio, largo) : QString();
    };
    const auto hasta = [&encabezado](const char *marca) { return encabezado.indexOf(QLatin1String(marca)); };
    // Each attribute ends where the next one begins, so these pairs rely on the order in which the
    // attributes are written in the header.
    const QString trackId = valor(QStringLiteral(" trackId="), hasta(" RequestDateTime="));
    const QString requestDateTime = valor(QStringLiteral(" RequestDateTime="), hasta(" IPCaller="));
    const QString ipCaller = valor(QStringLiteral(" IPCaller="), hasta(" ClienteId="));
    const QString clienteId = valor(QStringLiteral(" ClienteId="), hasta(" Estatus="));
    const QString estatus = valor(QStringLiteral(" Estatus="), hasta(" ID="));
    const QString id = valor(QStringLiteral(" ID="), hasta(" Detail="));
    const QString detail = valor(QStringLiteral(" Detail="), hasta(" Ambiente="));
    const QString ambiente = valor(QStringLiteral(" Ambiente="), hasta(" xmlns="));
    // The search starts at 14 to pass the ">" of the opening "<soap:Header>", which is at position
    // 12.
    const QString xmlns = valor(QStringLiteral(" xmlns="), encabezado.indexOf(QLatin1Char('>'), 14));
    const QString cfdiId = valor(QStringLiteral("CFDI Id="), hasta(" FechaHora="));
    const QString fechaHora = valor(QStringLiteral(" FechaHora="), hasta(" RFCEmisor="));
    const QString rfcEmisor = valor(QStringLiteral(" RFCEmisor="), hasta(" RFCReceptor="));
    const QString rfcReceptor = valor(QStringLiteral(" RFCReceptor="), hasta(" />"));
    // Series and folio are bound twice, first as new values and last as the condition; the value
    // list must keep the order of the question marks.
    auto r = db.exec(
        QStringLiteral("UPDATE DATOS_RESPONSE SET SERIE = ?, FOLIO = ?, ENCABEZADO = ?, TRACKID = ?, "
                       "REQUESTDATETIME = ?, IPCALLER = ?, CLIENTEID = ?, ESTATUS = ?, ID = ?, DETAIL = ?, "
                       "AMBIENTE = ?, XMLNS = ?, CFDIID = ?, FECHAHORA = ?, RFCEMISOR = ?, RFCRECEPTOR = ? "
                       "WHERE SERIE = ? AND FOLIO = ?"),
        {serie, folio, encabezado, trackId, requestDateTime, ipCaller, clienteId, estatus, id, detail,
         ambiente, xmlns, cfdiId, fechaHora, rfcEmisor, rfcReceptor, serie, folio});
    if (!r)
        return r.error();
    return {};
}

} // namespace pac

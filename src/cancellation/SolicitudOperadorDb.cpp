#include "cancellation/SolicitudOperador.h"

#include <QDateTime>

namespace cancellation {

using platform::Result;
using platform::db::Db;

Result<std::optional<SolicitudGuardada>> LeeSolicitudCancelacion(Db &db, const QString &serie, int folio)
{
    auto filas =
        db.query(QStringLiteral(
                     "SELECT PARTIDA, MOTIVO, UUIDSUSTITUYE FROM CANCELACION WHERE SERIE = ? AND FOLIO = ?"),
                 {serie.trimmed(), folio});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<SolicitudGuardada>{};
    const auto &f = filas->first();
    return std::optional<SolicitudGuardada>(SolicitudGuardada{int(f.integer(QStringLiteral("PARTIDA"))),
                                                              f.text(QStringLiteral("MOTIVO")).trimmed(),
                                                              f.text(QStringLiteral("UUIDSUSTITUYE"))});
}

platform::Status GuardaSolicitudCancelacion(Db &db, const SolicitudCancelacion &s, bool existe,
                                            const QString &usuario, const QString &equipo)
{
    const QString total = s.total.format(QStringLiteral("0.######"));
    const QDateTime ahora = QDateTime::currentDateTime();
    Result<int> r =
        existe ? db.exec(QStringLiteral("UPDATE CANCELACION SET UUID = ?, TOTAL = ?, MOTIVO = ?, "
                                        "UUIDSUSTITUYE = ?, QUE = 'C', QUIEN = ?, CUANDO = ?, DONDE = ? "
                                        "WHERE SERIE = ? AND FOLIO = ?"),
                         {s.uuid.trimmed(), total, s.motivo, s.uuidSustituye.trimmed(), usuario, ahora,
                          equipo, s.serie, s.folio})
               : db.exec(QStringLiteral("INSERT INTO CANCELACION (SUCURSAL, SERIE, FOLIO, PARTIDA, "
                                        "RFCRECEPTOR, MOTIVO, UUID, UUIDSUSTITUYE, TOTAL, "
                                        "CODIGOCANCELACION, ACUSECANCELACION, QUE, QUIEN, CUANDO, DONDE) "
                                        "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, '', '', 'A', ?, ?, ?)"),
                         {s.sucursal.trimmed(), s.serie.trimmed(), s.folio, s.rfcReceptor.trimmed(), s.motivo,
                          s.uuid.trimmed(), s.uuidSustituye.trimmed(), total, usuario, ahora, equipo});
    if (!r)
        return r.error();
    return platform::Status::success();
}

Result<std::optional<QString>> BuscaUUIDSustituto(Db &db, const QString &serie, int folio)
{
    auto filas =
        db.query(QStringLiteral("SELECT UUID FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ? AND "
                                "CODIGOCANCELACION = ''"),
                 {serie.trimmed(), folio});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<QString>{};
    return std::optional<QString>(filas->first().text(QStringLiteral("UUID")).trimmed());
}

} // namespace cancellation

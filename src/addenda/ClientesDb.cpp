#include "addenda/Clientes.h"

#include "platform/db/Db.h"

namespace addenda {

platform::Result<Valores> LeeDatosSanmina(platform::db::Db &db, const DocumentoEncontrado &d)
{
    // The table name is one of the frame's two fixed header tables.
    auto filas = db.query(
        db.limit(QStringLiteral(
                     "SELECT F.TIPOCAMBIO, CM.C_MONEDA, F.NOMBRE, F.CORREO FROM %1 F "
                     "INNER JOIN CAT_MONEDA CM ON (CM.C_MONEDA = F.MONEDA OR CM.DESCRIPCION = F.MONEDA) "
                     "WHERE F.SERIE = ? AND F.FOLIO = ? AND (F.CANCELADA IS NULL OR F.CANCELADA = 0)")
                     .arg(d.tablaDocumento == QLatin1String("PAGOS") ? QStringLiteral("PAGOS")
                                                                     : QStringLiteral("HONORARIOS")),
                 1),
        {d.serie, d.folio});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return platform::Error{
            platform::ErrorKind::Validation,
            QStringLiteral("addenda.documento"),
            QStringLiteral("No Existe un Documento con Serie %1 y con Folio %2.").arg(d.serie).arg(d.folio),
            {}};
    const auto &f = filas->first();
    const QString moneda = f.text(QStringLiteral("C_MONEDA"));
    const bool conTipo = !f.isNull(QStringLiteral("TIPOCAMBIO")) && moneda != QLatin1String("MXN");
    return Valores{{QStringLiteral("txtTipoCambio"),
                    conTipo ? f.text(QStringLiteral("TIPOCAMBIO")) : QStringLiteral("1")},
                   {QStringLiteral("txtTipoMoneda"), moneda},
                   {QStringLiteral("txtNomEnLegal"), f.text(QStringLiteral("NOMBRE"))},
                   {QStringLiteral("txtMail"), f.text(QStringLiteral("CORREO"))}};
}

} // namespace addenda

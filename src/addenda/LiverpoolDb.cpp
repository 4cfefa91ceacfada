#include "addenda/Liverpool.h"

#include "platform/db/Db.h"

namespace addenda {

using platform::Error;
using platform::ErrorKind;

platform::Result<EntregaLiverpool> GuardaLiverpool(platform::db::Db &db, int folioTemp,
                                                   const DatosLiverpool &datos,
                                                   const DocumentoLiverpool &documento)
{
    const QStringList lineas = lineasLiverpool(datos, documento);
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    if (folioTemp != 0) {
        if (auto r = db.exec(QStringLiteral("DELETE FROM TEMP_ADDENDA WHERE FOLIO = ?"), {folioTemp}); !r)
            return r.error();
    } else {
        auto maximo = db.query(QStringLiteral("SELECT MAX(FOLIO) AS FOLIO FROM TEMP_ADDENDA"));
        if (!maximo)
            return maximo.error();
        const qint64 siguiente =
            (maximo->isEmpty() ? 0 : maximo->first().integer(QStringLiteral("FOLIO"))) + 1;
        if (siguiente > 32767)
            return Error{ErrorKind::Validation,
                         QStringLiteral("addenda.foliotemporal"),
                         QStringLiteral("No hay folio temporal libre para la Addenda Liverpool."),
                         {}};
        folioTemp = int(siguiente);
    }
    int partida = 0;
    for (const QString &linea : lineas)
        if (auto r = db.exec(QStringLiteral("INSERT INTO TEMP_ADDENDA (FOLIO, SERIE, PARTIDA, NOMBREADDENDA, "
                                            "NOMCAMPO, VALORCAMPO) VALUES (?, ?, ?, ?, '', ?)"),
                             {folioTemp, kSerieTemporal, ++partida, kPalabraLiverpool, linea});
            !r)
            return r.error();
    if (auto r = tx.commit(); !r)
        return r.error();
    return EntregaLiverpool{folioTemp,
                            datos.orden,
                            datos.fechaOrden,
                            normalizaGln(datos.glnComprador),
                            normalizaGln(datos.glnVendedor),
                            datos.claveVendedor,
                            datos.descuentoGlobal,
                            datos.importeDescuentoGlobal.toString()};
}

platform::Status TrasladaLiverpool(platform::db::Db &db, int folioTemp, const QString &serie, int folio)
{
    if (folioTemp == 0)
        return {};
    if (auto r =
            db.exec(QStringLiteral("DELETE FROM ADDENDA WHERE SERIE = ? AND FOLIO = ? AND NOMBREADDENDA = ?"),
                    {serie, folio, kPalabraLiverpool});
        !r)
        return r.error();
    if (auto r =
            db.exec(QStringLiteral("INSERT INTO ADDENDA (FOLIO, SERIE, PARTIDA, NOMBREADDENDA, NOMCAMPO, "
                                   "VALORCAMPO) SELECT ?, ?, PARTIDA, NOMBREADDENDA, NOMCAMPO, VALORCAMPO "
                                   "FROM TEMP_ADDENDA WHERE FOLIO = ? AND SERIE = ? AND NOMBREADDENDA = ?"),
                    {folio, serie, folioTemp, kSerieTemporal, kPalabraLiverpool});
        !r)
        return r.error();
    return DescartaLiverpool(db, folioTemp);
}

platform::Status DescartaLiverpool(platform::db::Db &db, int folioTemp)
{
    if (folioTemp == 0)
        return {};
    if (auto r = db.exec(QStringLiteral("DELETE FROM TEMP_ADDENDA WHERE FOLIO = ? AND SERIE = ? AND "
                                        "NOMBREADDENDA = ?"),
                         {folioTemp, kSerieTemporal, kPalabraLiverpool});
        !r)
        return r.error();
    return {};
}

} // namespace addenda

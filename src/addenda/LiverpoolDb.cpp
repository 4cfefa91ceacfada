/*
 * Carries a capture's fragment through the database: staged line by line in TEMP_ADDENDA, then
 * copied to ADDENDA when the document is saved, or deleted. The staging folio that GuardaLiverpool
 * returns is what the later move or discard must be given, with the same key. Staging opens its
 * own transaction, while the other two run their statements on the connection as they find it.
 */
#include "addenda/Liverpool.h"

#include "platform/db/Db.h"

namespace addenda {

using platform::Error;
using platform::ErrorKind;

namespace {

// The capture's own staged rows of one folio.
QString filtro(platform::db::Db &db)
{
    return QStringLiteral(" WHERE FOLIO = ? AND SERIE = ? AND NOMBREADDENDA = ? AND CAPTURA = ? AND ") +
           db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?"));
}

// Values in the order of the five placeholders in filtro: folio, series, word, CAPTURA, QUIEN.
// Changing one list without the other would bind values to the wrong columns.
QVariantList parametros(const ClaveLiverpool &clave, int folioTemp)
{
    return {folioTemp, kSerieTemporal, kPalabraLiverpool, clave.captura, clave.quien};
}

} // namespace

platform::Result<EntregaLiverpool> GuardaLiverpool(platform::db::Db &db, const ClaveLiverpool &clave,
                                                   int folioTemp, const DatosLiverpool &datos,
                                                   const DocumentoLiverpool &documento)
{
    const QStringList lineas = lineasLiverpool(datos, documento);
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    if (folioTemp != 0) {
        if (auto r = db.exec(QStringLiteral("DELETE FROM TEMP_ADDENDA") + filtro(db),
                             parametros(clave, folioTemp));
            !r)
            return r.error();
    } else {
        auto maximo = db.query(QStringLiteral("SELECT MAX(FOLIO) AS FOLIO FROM TEMP_ADDENDA"));
        if (!maximo)
            return maximo.error();
        // The maximum is taken over the whole table, whoever staged the rows: a highest folio of
        // 41 gives 42, and no row gives 1, so 0 stays free to mean that nothing is staged.
        const qint64 siguiente =
            (maximo->isEmpty() ? 0 : maximo->first().integer(QStringLiteral("FOLIO"))) + 1;
        if (siguiente > 32767)
            return Error{ErrorKind::Validation,
                         QStringLiteral("addenda.foliotemporal"),
                         QStringLiteral("No hay folio temporal libre para la Addenda Liverpool."),
                         {}};
        folioTemp = int(siguiente);
    }
    // PARTIDA counts from 1 in fragment order; the move to ADDENDA copies it and sorts by it.
    int partida = 0;
    for (const QString &linea : lineas)
        if (auto r = db.exec(
                QStringLiteral("INSERT INTO TEMP_ADDENDA (FOLIO, SERIE, PARTIDA, NOMBREADDENDA, "
                               "NOMCAMPO, VALORCAMPO, QUIEN, CAPTURA) VALUES (?, ?, ?, ?, '', ?, ?, "
                               "?)"),
                {folioTemp, kSerieTemporal, ++partida, kPalabraLiverpool, linea, clave.quien, clave.captura});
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

platform::Status TrasladaLiverpool(platform::db::Db &db, const ClaveLiverpool &clave, int folioTemp,
                                   const QString &serie, int folio)
{
    // Nothing was staged, so the document's existing rows in ADDENDA are left alone.
    if (folioTemp == 0)
        return {};
    if (auto r =
            db.exec(QStringLiteral("DELETE FROM ADDENDA WHERE SERIE = ? AND FOLIO = ? AND NOMBREADDENDA = ?"),
                    {serie, folio, kPalabraLiverpool});
        !r)
        return r.error();
    // The two placeholders of the SELECT list come before those of the filter, so the saved folio
    // and series lead and the five filter values follow, seven in all.
    QVariantList params{folio, serie};
    params += parametros(clave, folioTemp);
    if (auto r =
            db.exec(QStringLiteral("INSERT INTO ADDENDA (FOLIO, SERIE, PARTIDA, NOMBREADDENDA, NOMCAMPO, "
                                   "VALORCAMPO) SELECT ?, ?, PARTIDA, NOMBREADDENDA, NOMCAMPO, VALORCAMPO "
                                   "FROM TEMP_ADDENDA") +
                        filtro(db) + QStringLiteral(" ORDER BY PARTIDA"),
                    params);
        !r)
        return r.error();
    // The staged rows are deleted only once the copy has succeeded.
    return DescartaLiverpool(db, clave, folioTemp);
}

platform::Status DescartaLiverpool(platform::db::Db &db, const ClaveLiverpool &clave, int folioTemp)
{
    if (folioTemp == 0)
        return {};
    if (auto r =
            db.exec(QStringLiteral("DELETE FROM TEMP_ADDENDA") + filtro(db), parametros(clave, folioTemp));
        !r)
        return r.error();
    return {};
}

} // namespace addenda

/*
 * Reads what the application needs to know about a series' certificate: where to find it, when to
 * warn of its expiry, and a document's stored TIMBRADO value. The functions only query and share
 * no state. Failed queries come back as errors, apart from missing rows, which give an empty
 * optional or default settings.
 */
#include "cfdi/CertificadoDb.h"
#include "cfdi/SelloDb.h"

namespace cfdi {

using platform::Result;
using platform::db::Db;

namespace {

QString serieIgual(Db &db)
{
    // Series compare without regard to letter case, as the original database's collation did.
    return db.ciEquals(QStringLiteral("SERIE"), QStringLiteral("?"));
}

// The query only establishes that the series has a CLAFIEL row; the certificate itself is not
// read, and the result just carries the deSerie flag with an empty file name.
Result<std::optional<CertificadoSerie>> deSerie(Db &db, const QString &serie)
{
    auto propia =
        db.query(db.limit(QStringLiteral("SELECT SERIE FROM CLAFIEL WHERE ") + serieIgual(db), 1), {serie});
    if (!propia)
        return propia.error();
    if (propia->isEmpty())
        return std::optional<CertificadoSerie>();
    return std::optional<CertificadoSerie>(CertificadoSerie{{}, true});
}

} // namespace

Result<std::optional<CertificadoSerie>> leeArchivoCertificadoSerie(Db &db, const QString &serie,
                                                                   bool soloSerie)
{
    if (soloSerie)
        return deSerie(db, serie);
    auto aprobada = db.query(db.limit(QStringLiteral("SELECT ARCHCERTIFCADO FROM APROBACION WHERE ") +
                                          serieIgual(db) + QStringLiteral(" AND ACTIVO = 1"),
                                      1),
                             {serie});
    if (!aprobada)
        return aprobada.error();
    // An active approval decides the answer even when its file name is blank; CLAFIEL is consulted
    // only when there is no such row.
    if (!aprobada->isEmpty())
        return std::optional<CertificadoSerie>(
            CertificadoSerie{aprobada->first().text(QStringLiteral("ARCHCERTIFCADO")).trimmed(), false});

    // No form of this edition writes APROBACION: the series' own certificate is the one it seals with.
    return deSerie(db, serie);
}

Result<AvisoCertificado> leeAvisoCertificado(Db &db)
{
    auto rows =
        db.query(db.limit(QStringLiteral("SELECT LIMITEDIAARCHIVO, MENSAJECERTIFICADO FROM VARSIS"), 1));
    if (!rows)
        return rows.error();
    AvisoCertificado aviso;
    if (rows->isEmpty())
        return aviso;
    const auto &row = rows->first();
    aviso.dias = int(row.integer(QStringLiteral("LIMITEDIAARCHIVO")));
    // A NULL keeps the default text of AvisoCertificado, whereas a stored empty text replaces it.
    if (!row.isNull(QStringLiteral("MENSAJECERTIFICADO")))
        aviso.mensaje = row.text(QStringLiteral("MENSAJECERTIFICADO"));
    return aviso;
}

Result<std::optional<QString>> leeTimbrado(Db &db, const QString &serie, int folio)
{
    return leeDatoElectronico(db, QStringLiteral("TIMBRADO"), serie, folio);
}

} // namespace cfdi

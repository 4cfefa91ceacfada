/*
 * Connects the pure string builder to the database. The overload taking a series and folio decides
 * whether the document needs a string, reads it, builds the string and passes it to
 * GuardaCadenaOriginal, which writes the two rows. That second step does not check for an existing
 * record itself, so a direct caller must do so.
 */
#include "cfdi/CadenaOriginal40.h"

#include "cfdi/LeeComprobante.h"

namespace cfdi {

using platform::Status;
using platform::db::Db;

Status GeneraCadena40(Db &db, const Sesion &sesion, const QString &serie, int folio)
{
    auto tipo = tipoDocumentoSerie(db, serie);
    if (!tipo)
        return tipo.error();
    // The inner optional is empty when no type was found, so it is tested before being
    // dereferenced; both cases count as success with nothing to do.
    if (!*tipo || **tipo != kArrendamientos)
        return {};

    // Built once: a document that has its electronic record keeps the string it was sealed with.
    auto existe =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                  {serie, folio});
    if (!existe)
        return existe.error();
    if (existe->toLongLong() > 0)
        return {};

    auto comprobante = leeComprobante40(db, serie, folio);
    if (!comprobante)
        return comprobante.error();
    return GuardaCadenaOriginal(db, sesion, serie, folio, GeneraCadena40(*comprobante));
}

Status GuardaCadenaOriginal(Db &db, const Sesion &sesion, const QString &serie, int folio,
                            const QString &cadena)
{
    // NOCERTIFICADO keeps the series' certificate number exactly as the series stores it.
    auto certificado =
        db.scalar(db.limit(QStringLiteral("SELECT CERTIFICADO FROM CLAFIEL WHERE SERIE = ?"), 1), {serie});
    if (!certificado)
        return certificado.error();

    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // Values are bound in column order: FOLIO comes before SERIE here, but after it in the next
    // insert. The server's clock expression is spliced in as SQL, not bound.
    auto datos = db.exec(
        QStringLiteral(
            "INSERT INTO DATOSELECTRONICA (FOLIO, SERIE, ANIOAPROB, NOAPROB, CADENAORIG, SELLO, CERTIFICADO, "
            "SERIECERTIFICADO, QUE, QUIEN, CUANDO, DONDE, POLIZA, NOCERTIFICADO, ZUVORIZ, NOFOLIOS, "
            "GENERADOS, "
            "TIMBRADO, SELLOSAT, CERTIFICADOSAT, FECHATIMBRADO, UUID, IMGCBBPAC, ACUSECANCELACION, "
            "CODIGOCANCELACION) VALUES (?, ?, 0, '', ?, '', '', '', 'A', ?, %1, ?, 0, ?, 0, 0, 0, "
            "'', '', '', '', '', NULL, '', '')")
            .arg(db.serverNow()),
        {folio, serie, cadena, sesion.usuario, sesion.equipo, certificado->toString()});
    if (!datos)
        return datos.error();
    auto respuesta =
        db.exec(QStringLiteral("INSERT INTO DATOS_RESPONSE (SERIE, FOLIO) VALUES (?, ?)"), {serie, folio});
    if (!respuesta)
        return respuesta.error();
    // Reached only when both inserts succeeded.
    return tx.commit();
}

} // namespace cfdi

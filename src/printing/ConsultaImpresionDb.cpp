/*
 * Builds the SELECT statements that print a stored document and, for CFDI 3.3, also runs them and
 * filters the rows. The two CFDI 4.0 forms share one column list from comunes and add their own
 * columns and joins. Print statements bind their values in the order RFC, folio, series, because
 * the RFC's placeholder stands in the column list, ahead of the WHERE clause. That RFC is looked
 * up while the statement is being built, so building one already reads the database.
 * LeeImpresion33 drops the 3.3 rows that fail the catalogs, and LeeImpresion33INE widens the rows
 * that remain.
 */
#include "printing/ConsultaImpresion.h"

#include "cfdi/Timbre.h"
#include "platform/db/Db.h"
#include "shell/TextoUtil.h"

#include <QSet>

namespace printing {

namespace {

// The stamp's original string, built by the database so that it is NULL when a part is; the
// PAC's RFC comes from the stored stamp and goes in as a bound value.
const char *const kCadenaTimbre =
    "'||1.1|' || A.UUID || '|' || A.FECHATIMBRADO || '|' || CAST(? AS VARCHAR(50)) || "
    "'|' || SELLO || '|' || CERTIFICADOSAT || '||' CADENATIMBRE";

// The SELECT list up to CONFIRMACION, with three gaps that the header tables fill differently. The
// arguments are pasted in as SQL, so they must be fixed fragments without a trailing comma, never
// user text. The result itself ends in a comma: the caller has to go on with at least one column,
// then a FROM clause that gives alias A to DATOSELECTRONICA, B to the header and C to the lines.
// It also holds the statement's first placeholder.
QString comunes(const char *porcentajeIeps, const char *retenciones, const char *letra)
{
    // DELEGACION gets its prefix only when there is something to show: "CENTRO" prints as "DELEG.
    // CENTRO", while a value of blanks has trimmed length 0 and prints as an empty text.
    return QStringLiteral(
               "SELECT B.SUCURSAL,B.FOLIO,B.SERIE,B.FECHA,B.TIPOCAMBIO,A.IMGCBBPAC,A.SELLOSAT,A.UUID,"
               "A.FECHATIMBRADO,A.ANIOAPROB,A.NOAPROB,"
               "(CAST(A.ANIOAPROB AS VARCHAR(4)) || '/' || A.NOAPROB) AS ANIONO,'' TIPOCOMPROBANTE,") +
           QString::fromLatin1(kCadenaTimbre) +
           QStringLiteral(
               ",A.CADENAORIG,B.NOMVENDEDOR,C.CANTIDAD,C.ARTICULO,C.DESCRIPCION DESCRIPCION,C.PRECIO,"
               "C.IMPUESTO,C.IMPORTE,B.TOTAL,C.UNIDAD,B.COLONIA,B.CIUDAD,B.ESTADO,B.CP,B.RFC,B.NOMBRE,"
               "B.DIRECCION,B.DESCUENTO,B.RETIVA,") +
           QString::fromLatin1(porcentajeIeps) +
           QStringLiteral(
               ",B.PAIS,B.CLIENTE,B.SUBTOTAL,B.TOTALIMPUESTO,B.MONEDA,B.PORCENTAJEIVA,"
               "CASE WHEN LENGTH(RTRIM(B.DELEGACION))=0 THEN '' ELSE 'DELEG. ' || B.DELEGACION END "
               "DELEGACION,B.OBSERVACIONES,B.VENDEDOR,A.SELLO,A.CERTIFICADO AS CERTI,A.CERTIFICADOSAT,"
               "B.PLAZO,A.NOCERTIFICADO AS CERTIFICADO,'' ADDENDA,B.IEPS,") +
           QString::fromLatin1(retenciones) + QStringLiteral(",B.RETISR,") + QString::fromLatin1(letra) +
           QStringLiteral(",B.METODOPAGO,B.LUGAREXPEDICION,B.REGIMEN,B.NUMCTAPAG,"
                          "B.ADDENDA,B.COMPLEMENTO,B.FORMAPAGO,B.TIPODECOMPROBANTE,B.CONFIRMACION,");
}

// The series as the statements bind it. The look-up of the RFC and the WHERE clause must both use
// this form, or they could address different documents: " A " and "A" are the same key here.
QString serieClave(const QString &serie)
{
    return serie.trimmed();
}

// The payment-receipt form: one row per line and payment, or (for the CFDI 4.0 payment layout,
// which prints payments and documents through its sub-reports) a single row that also carries the
// payment's key.
QString consultaPagos(bool unaFila)
{
    // All joins are inner, so a receipt lacking its electronic data, branch, lines or payments
    // gives no row at all. RECEPCION_PAGOS joins on series and folio alone, which multiplies the
    // rows: 3 lines and 2 payments give 6.
    const QString sql =
        comunes(
            "B.PORCENTAJEIEPS",
            "'IEPS ' || CAST(B.PORCENTAJEIEPS AS VARCHAR(5)) || ' %' AS PORIEPS,B.RETENCION1,B.RETENCION2,"
            "B.DESCRIPRET1,B.DESCRIPRET2,B.DESCRIPDESCUENTO",
            "B.LETRA") +
        QStringLiteral(
            "B.COMP_RELACIONADOS,B.RESIDENCIAFISCAL,B.NUMREGIDTRIB,B.USOCFDI,"
            "B.TOTALIMPUESTOSTRASLADADOS,B.TOTALIMPUESTOSRETENIDOS,C.CLAVEUNIDAD,C.CLAVEPRODSERV,"
            "C.CONTROL,C.DESCUENTOART,E.VERSION,E.FECHAPAGO,E.FORMADEPAGOP,E.MONEDAP,E.TIPOCAMBIOP,"
            "E.MONTO,E.NUMOPERACION,E.RFCEMISORCTAORD,E.NOMBANEXTORD,E.CTAORDENANTE,"
            "E.RFCEMISORCTABEN,E.CTABENEFICIARIO,E.TIPOCADPAGO,E.CERTPAGO,E.CADPAGO,E.SELLOPAGO,") +
        (unaFila ? QStringLiteral("E.CONTROL_RP,") : QString()) +
        QStringLiteral(
            "B.EXPORTACION,B.REGIMENFISCALRECEPTOR,C.OBJETOIMP,B.VERSIONCFDI,B.CANCELADA,B.COMPLEMENTO"
            " FROM DATOSELECTRONICA AS A INNER JOIN PAGOS AS B ON A.SERIE=B.SERIE AND A.FOLIO=B.FOLIO"
            " INNER JOIN DETPAGOS AS C ON B.FOLIO=C.FOLIO AND B.SERIE=C.SERIE"
            " INNER JOIN SUCURSALES AS D ON D.SUCURSAL=B.SUCURSAL"
            " INNER JOIN RECEPCION_PAGOS AS E ON B.SERIE=E.SERIE AND B.FOLIO=E.FOLIO"
            " WHERE A.FOLIO=? AND A.SERIE=?");
    // The single-row form goes without ORDER BY, so which line and payment it carries is left to
    // the database. In the other form PARTIDA orders the lines only; the payments repeated for one
    // line have no set order among themselves.
    return unaFila ? sql : sql + QStringLiteral(" ORDER BY C.PARTIDA");
}

} // namespace

Consulta ConsultaImpresionPago40(platform::db::Db &db, const QString &serie, int folio)
{
    // Read before the statement is put together, since the value is bound as its first parameter.
    const QString rfcProv = cfdi::RfcProvCertifTimbre(db, serieClave(serie), folio);
    return {db.limit(consultaPagos(true), 1), {rfcProv, folio, serieClave(serie)}};
}

Consulta ConsultaImpresion(platform::db::Db &db, const QString &serie, int folio,
                           const QString &tablaEncabezado, const QString &tablaDetalle)
{
    // QString's == is case-sensitive, so "pagos" matches neither table and ends in the empty
    // Consulta below.
    const bool honorarios = tablaEncabezado == QLatin1String("HONORARIOS");
    const bool pagos = tablaEncabezado == QLatin1String("PAGOS");
    // Table names are put into the statement, so only the known pairs are taken.
    if ((!honorarios || tablaDetalle != QLatin1String("DETHONORARIOS")) &&
        (!pagos || tablaDetalle != QLatin1String("DETPAGOS")))
        return {};
    // Reached only with a known pair. "PAGOS" with "DETHONORARIOS" fails both halves of the test
    // above and has returned already, without touching the database.
    const QString rfcProv = cfdi::RfcProvCertifTimbre(db, serieClave(serie), folio);
    QString sql;
    if (honorarios) {
        // Constants stand in for the columns that the payment form reads from PAGOS, under the
        // same names, so a layout can look up PORIEPS or LETRA in either form. CLAVEPREDIAL is the
        // one column that only this form adds.
        sql = comunes("'0' PORCENTAJEIEPS",
                      "'IEPS  %' AS PORIEPS,0 RETENCION1,0 RETENCION2,'' DESCRIPRET1,'' DESCRIPRET2,'' "
                      "DESCRIPDESCUENTO",
                      "'' LETRA") +
              QStringLiteral(
                  "B.COMP_RELACIONADOS,B.RESIDENCIAFISCAL,B.NUMREGIDTRIB,B.USOCFDI,"
                  "B.TOTALIMPUESTOSTRASLADADOS,B.TOTALIMPUESTOSRETENIDOS,C.CLAVEUNIDAD,C.CLAVEPRODSERV,"
                  "C.CONTROL,C.DESCUENTOART,C.CLAVEPREDIAL,B.EXPORTACION,B.REGIMENFISCALRECEPTOR,"
                  "C.OBJETOIMP,B.VERSIONCFDI,B.CANCELADA,B.COMPLEMENTO"
                  " FROM DATOSELECTRONICA AS A INNER JOIN HONORARIOS AS B ON A.SERIE=B.SERIE AND "
                  "A.FOLIO=B.FOLIO INNER JOIN DETHONORARIOS AS C ON B.FOLIO=C.FOLIO AND B.SERIE=C.SERIE "
                  "INNER JOIN SUCURSALES AS D ON D.SUCURSAL=B.SUCURSAL"
                  " WHERE A.FOLIO=? AND A.SERIE=? ORDER BY C.PARTIDA");
    } else {
        sql = consultaPagos(false);
    }
    return {sql, {rfcProv, folio, serieClave(serie)}};
}

// Gives the lines unfiltered; LeeImpresion33 applies the catalogs afterwards, by column name.
// Renaming CLAVEUNIDAD, REGIMEN or another filtered column here therefore means changing its table
// of filters too.
Consulta ConsultaImpresion33(platform::db::Db &db, const QString &serie, int folio)
{
    const QString rfcProv = cfdi::RfcProvCertifTimbre(db, serieClave(serie), folio);
    const QString sql = QStringLiteral(
        "SELECT b.sucursal,b.FOLIO,b.SERIE,b.FECHA,b.TIPOCAMBIO,a.IMGCBBPAC,a.sellosat,a.UUID,"
        "a.FECHATIMBRADO,a.anioaprob,a.noaprob,"
        "(CAST(a.ANIOAPROB AS VARCHAR(4)) || '/' || a.NOAPROB) as aniono,'' tipocomprobante,"
        "'||1.1|' || a.UUID || '|' || a.FECHATIMBRADO || '|' || CAST(? AS VARCHAR(50)) || '|' || "
        "a.sello || '|' || a.certificadoSAT || '||' CADENATIMBRE,a.CADENAORIG,b.nomvendedor,c.cantidad,"
        "c.articulo,c.descripcion descripcion,c.precio,c.impuesto,c.importe,b.total,C.UNIDAD,b.colonia,"
        "b.ciudad,b.estado,b.cp,b.rfc,b.nombre,b.direccion,b.descuento,b.retiva,'0' porcentajeieps,"
        "B.PAIS,b.cliente,b.subtotal,b.totalimpuesto,b.MONEDA,b.porcentajeIVA,"
        "CASE WHEN LENGTH(RTRIM(B.DELEGACION))=0 THEN '' ELSE 'DELEG. ' || B.DELEGACION END DELEGacion,"
        "b.Observaciones,b.vendedor,a.sello,a.certificado as certi,a.certificadoSAT,B.PLAZO,"
        "a.nocertificado as certificado,'' ADDENDA,B.IEPS,'IEPS  %' AS PORIEPS,0 RETENCION1,"
        "0 RETENCION2,'' DESCRIPRET1,'' DESCRIPRET2,'' DESCRIPDESCUENTO,B.RETISR,'' letra,"
        "b.MetodoPago,b.LugarExpedicion,b.Regimen,b.NumCtaPag,b.Addenda,b.complemento,b.formapago,"
        "b.tipodecomprobante,b.confirmacion,b.comp_relacionados,b.residenciafiscal,b.numregidtrib,"
        "b.usocfdi,b.totalimpuestostrasladados,b.totalimpuestosretenidos,c.claveunidad,"
        "c.claveprodserv,c.control,c.descuentoart,c.clavepredial"
        " FROM datoselectronica as a inner join HONORARIOS AS B on a.serie=b.serie and a.folio=b.folio"
        " INNER JOIN DETHONORARIOS AS C ON B.FOLIO=C.FOLIO AND B.SERIE=C.SERIE"
        " inner join sucursales as d on d.sucursal=b.sucursal"
        " WHERE A.FOLIO=? AND A.SERIE=? ORDER BY C.PARTIDA");
    return {sql, {rfcProv, folio, serieClave(serie)}};
}

QString TextoSinAcentos(const QString &texto)
{
    // Folding comes first, then the blanks at the end go one by one; leading and inner blanks
    // still count. "Pieza  " and "Pieza" become equal, " Pieza" does not. The test for empty must
    // precede back(), which needs at least one character.
    QString out = shell::PliegaTexto(texto);
    while (!out.isEmpty() && out.back() == QLatin1Char(' '))
        out.chop(1);
    return out;
}

platform::Result<platform::report::DataSet> LeeImpresion33(platform::db::Db &db, const QString &serie,
                                                           int folio)
{
    const Consulta c = ConsultaImpresion33(db, serie, folio);
    auto filas = platform::report::queryDataSet(db, c.sql, c.params);
    // A failure or an empty result goes back as it is, which spares the seven catalog queries.
    if (!filas || filas->isEmpty())
        return filas;
    struct Filtro {
        const char *columna;
        const char *catalogo;
        const char *descripcion;
    };
    // Each entry ties a column of the print query to the catalog and the text column it must
    // appear in. The names go straight into the SQL below, so they have to stay constants.
    const Filtro filtros[] = {
        {"CLAVEUNIDAD", "CAT_CLAVEUNIDAD", "NOMBRE"},
        {"CLAVEPRODSERV", "CAT_CLAVEPRODSERV", "DESCRIPCION"},
        {"USOCFDI", "CAT_USOCFDI", "DESCRIPCION"},
        {"REGIMEN", "CAT_REGIMENFISCAL", "DESCRIPCION"},
        {"METODOPAGO", "CAT_METODOPAGO", "DESCRIPCION"},
        {"FORMAPAGO", "CAT_FORMAPAGO", "DESCRIPCION"},
        {"MONEDA", "CAT_MONEDA", "DESCRIPCION"},
    };
    // One set per filter, in the same order as filtros: the row loop uses a single index for both.
    QList<QSet<QString>> conocidos;
    for (const Filtro &f : filtros) {
        auto textos = db.query(QStringLiteral("SELECT %1 FROM %2")
                                   .arg(QString::fromLatin1(f.descripcion), QString::fromLatin1(f.catalogo)));
        if (!textos)
            return textos.error();
        QSet<QString> set;
        // Catalog texts are folded just as the row's values are later, otherwise the two could not
        // meet in the set. NULL entries are left out so that they do not enter it as an empty
        // text.
        for (const auto &r : *textos)
            if (!r.value(0).isNull())
                set.insert(TextoSinAcentos(r.value(0).toString()));
        conocidos.append(set);
    }
    // Starts with the query's columns, so the result keeps its shape even when no row passes.
    platform::report::DataSet out(filas->columns(), {});
    for (int i = 0; i < filas->size(); ++i) {
        const QVariantList &fila = filas->row(i);
        bool conserva = true;
        // Stops at the first filter that fails. NULL fails outright. Unit and product belong to
        // the line and drop that line alone; the other five come from the header, so one unknown
        // text there empties the whole printout.
        for (int k = 0; k < int(std::size(filtros)) && conserva; ++k) {
            const QVariant v = fila.value(filas->indexOf(QString::fromLatin1(filtros[k].columna)));
            conserva = !v.isNull() && conocidos.at(k).contains(TextoSinAcentos(v.toString()));
        }
        if (conserva)
            out.append(fila);
    }
    return out;
}

platform::Result<platform::report::DataSet> LeeImpresion33INE(platform::db::Db &db, const QString &serie,
                                                              int folio)
{
    auto filas = LeeImpresion33(db, serie, folio);
    if (!filas)
        return filas;
    // Ordering by PARTIDA before the limit makes the lowest one win: of rows 2 and 1, row 1 is
    // taken. A NULL compared with '' is not true, so it falls to the ELSE branch and comes out as
    // NULL.
    auto ine =
        db.query(db.limit(QStringLiteral(
                              "SELECT R.TIPOPROCESO, "
                              "CASE WHEN R.TIPOCOMITE='' THEN '-' ELSE R.TIPOCOMITE END AS TIPOCOMITE, "
                              "CASE WHEN R.CONTABILIDAD='' THEN R.IDCONTABILIDAD ELSE R.CONTABILIDAD END "
                              "AS CONTABILIDAD, "
                              "CASE WHEN R.CLAVEENTIDAD='' THEN '-' ELSE R.CLAVEENTIDAD END AS CLAVEENTIDAD, "
                              "CASE WHEN R.AMBITO='' THEN '-' ELSE R.AMBITO END AS AMBITO "
                              "FROM REGINE R WHERE R.SERIE=? AND R.FOLIO=? ORDER BY R.PARTIDA"),
                          1),
                 {serie.trimmed(), folio});
    if (!ine)
        return ine.error();
    // Same order as the SELECT above, because the values are fetched by position.
    const QStringList extra = {QStringLiteral("TIPOPROCESO"), QStringLiteral("TIPOCOMITE"),
                               QStringLiteral("CONTABILIDAD"), QStringLiteral("CLAVEENTIDAD"),
                               QStringLiteral("AMBITO")};
    QVariantList valores;
    for (int k = 0; k < extra.size(); ++k)
        valores << (ine->isEmpty() ? QVariant() : ine->first().value(k));
    platform::report::DataSet salida(filas->columns() + extra, {});
    // Every line gets the same five values at its end, matching the columns appended to the header
    // of the set.
    for (int k = 0; k < filas->size(); ++k)
        salida.append(filas->row(k) + valores);
    return salida;
}

} // namespace printing

// The schema steps of the neighbouring subsystems: multi-PAC (6), cancellation (9 to 11, 18) and
// the complements (12 to 17).
#include "schema/Esquema.h"
#include "schema/Tablas.h"

namespace schema {

using platform::db::ColumnInfo;

namespace {

// Staging tables made before they carried the operator's login get it, silently; a failure
// stands in the indicator for the step's next check.
void agregaQuien(Paso &p, const char *tablaNombre)
{
    // Only a definite Falta adds the column. A missing table ends the test before the column is
    // probed, and a failed probe of either kind leaves the table as it was.
    if (p.tabla(q(tablaNombre)) == Sonda::Existe &&
        p.columna(q(tablaNombre), QStringLiteral("QUIEN")) == Sonda::Falta)
        p.agrega(q(tablaNombre), columna("QUIEN", tipo::varchar(20)));
}

} // namespace

// ---- 6 --------------------------------------------------------------------------------------

void ActualizaTablasMultiPac(Entorno &e)
{
    Paso p(e);
    // The update check's one-row state table, then the enabled PACs.
    for (const char *t : {"ESTADO_ACTUALIZACION", "ZEV_MULTIPAC"}) {
        const Sonda s = p.tabla(q(t));
        if (s == Sonda::Fallo)
            p.avisa(titulo::TELORFIN, texto::conexionCreate("la base de datos"));
        // The probe's failure has had its message by now; clearing it keeps the check at the end
        // of the pass from reporting it again as a failed creation.
        p.limpia();
        // Fallo is treated like Falta here: creation is tried after a failed probe too.
        if (s != Sonda::Existe)
            p.crea(q(t));
        if (QLatin1String(t) == QLatin1String("ESTADO_ACTUALIZACION")) {
            // The row is added only at a count of zero, so running the step again leaves a single
            // row. A failed count goes to the indicator and is not read as zero. The server's time
            // goes into the SQL text through %1 because it is an expression; the four values are
            // bound in column order.
            auto filas = e.db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTADO_ACTUALIZACION"));
            if (!filas)
                p.falla(filas.error());
            else if (filas->toLongLong() == 0)
                p.ejecuta(
                    QStringLiteral("INSERT INTO ESTADO_ACTUALIZACION (ACTUALIZACION_DISPONIBLE, "
                                   "VERSION_ACTUALIZACION, DESCRIPCION_ACTUALIZACION, URL_ACTUALIZACION, "
                                   "CUANDO) VALUES (?, ?, ?, ?, %1)")
                        .arg(e.db.serverNow()),
                    {-1, QStringLiteral(""), QStringLiteral(""), QStringLiteral("")});
        }
        // One check serves the whole pass, so a failed creation, count or insert ends in the same
        // message.
        p.revisa(titulo::VARNELF, texto::create());
    }

    // The PAC and the error of the last stamping attempt.
    const QString respuesta = QStringLiteral("DATOS_RESPONSE");
    // The catalogue's DATOS_RESPONSE has neither this column nor PROVEEDORTIMBRADO, so a new
    // database gets both from this step as well.
    if (p.columna(respuesta, QStringLiteral("ERRORTIMBRADO")) != Sonda::Existe)
        p.agrega(respuesta, columna("ERRORTIMBRADO", tipo::varcharMax()));
    p.revisa(titulo::TELORIN, texto::alterPara("DATOS_RESPONSE"));
    if (p.columna(respuesta, QStringLiteral("PROVEEDORTIMBRADO")) != Sonda::Existe)
        p.agrega(respuesta, columna("PROVEEDORTIMBRADO", tipo::varchar(50)));
    p.revisa(titulo::TELORIN, texto::alterPara("DATOS_RESPONSE"));
}

// ---- 9, 10, 11, 18 --------------------------------------------------------------------------

void CreaTablasCancelacion(Entorno &e)
{
    // Runs as step 9 and again as step 11. The second run makes anew what step 10 removed in
    // between; for tables already in the current layout it changes nothing.
    Paso p(e);
    for (const char *t : {"PPENDIENTES", "ARECHAZO", "CRELACIONADO"}) {
        const Sonda s = p.tabla(q(t));
        if (s == Sonda::Fallo)
            p.avisa(titulo::TELORFIN, texto::conexionCreate("la base de datos"));
        p.limpia();
        if (s != Sonda::Existe && !p.crea(q(t)))
            p.avisa(titulo::VARNELF, texto::create());
        // Each table starts with an empty indicator, so the failure of one is not charged to the
        // next.
        p.limpia();
    }
}

// Removes a cancellation table that still has a column of its earlier layout, together with its
// rows. A PPENDIENTES with RSOCIAL goes here in step 10 and comes back in step 11 with the
// catalogue's UUID, RESPUESTA, STATUS and FECHA.
void DepuraTablasCancelacion(Entorno &e)
{
    struct Anterior {
        const char *tabla;
        const char *columna; // present only in the earlier layout
        const char *tituloSonda;
        const char *tituloBorra;
    };
    // The marker columns must stay out of the layouts in the catalogue; a table created with one
    // of them would be removed at each run.
    static const Anterior kAnteriores[] = {
        {"ARECHAZO", "RSOCIALREC", titulo::TELORINR, titulo::VARNEM},
        {"PPENDIENTES", "RSOCIAL", titulo::TELORIN, titulo::TELORIN},
        {"CRELACIONADO", "RSOCIALREC", titulo::TELORIN, titulo::TELORIN},
    };
    Paso p(e);
    for (const auto &a : kAnteriores) {
        const Sonda s = p.columna(q(a.tabla), q(a.columna));
        p.limpia();
        // Removal needs a definite Existe, unlike creation: after a failed probe the table and its
        // rows stay.
        if (s == Sonda::Fallo) {
            p.avisa(a.tituloSonda, texto::conexionAlter("DETFAC"));
            continue;
        }
        if (s == Sonda::Existe && !p.borra(q(a.tabla)))
            p.avisa(a.tituloBorra, texto::alter());
        p.limpia();
    }
}

void CreaTablaCancelacionV20(Entorno &e)
{
    Paso p(e);
    const Sonda s = p.tabla(QStringLiteral("CANCELACION"));
    if (s == Sonda::Fallo)
        p.avisa(titulo::TELORINR, texto::conexionCreate("DEVUDADAD"));
    // An existing table is taken as it is; its columns are not compared with the catalogue.
    if (s == Sonda::Existe)
        return;
    // A failed probe stays pending, so it shows the second message whatever the creation does.
    p.crea(QStringLiteral("CANCELACION"));
    p.revisa(titulo::VARNELF, texto::create());
}

// ---- 12 to 17 -------------------------------------------------------------------------------

void CreaTablasImpLocales(Entorno &e)
{
    Paso p(e);
    struct Orden {
        const char *tabla;
        const char *tituloCrea;
    };
    static const Orden kOrden[] = {{"TEMP_IMPLOCALES", titulo::TELORINR}, {"IMPLOCALES", titulo::TELORFINR}};
    for (const auto &o : kOrden) {
        const Sonda s = p.tabla(q(o.tabla));
        if (s == Sonda::Fallo)
            p.avisa(titulo::TELORFINR, texto::conexionCreate("VEDUDADIR"));
        p.limpia();
        if (s != Sonda::Existe && !p.crea(q(o.tabla)))
            p.avisa(o.tituloCrea, texto::create());
        p.limpia();
    }
    // A TEMP_IMPLOCALES created just above has QUIEN from the catalogue, so this changes only
    // tables made before.
    agregaQuien(p, "TEMP_IMPLOCALES");

    // The withheld rate keeps six decimals in both tables.
    ColumnInfo c;
    const Sonda s = p.columna(QStringLiteral("IMPLOCALES"), QStringLiteral("TASARETENCIONES"), &c);
    // The catalogue creates the column as decimal(19,2). SQL Server stores decimals of 10 to 19
    // digits in 9 bytes, so the size tells the precision and not the scale.
    if (s == Sonda::Existe && c.typeName.compare(QLatin1String("decimal"), Qt::CaseInsensitive) == 0 &&
        c.maxLength == 9) {
        p.cambiaTipo(QStringLiteral("IMPLOCALES"), QStringLiteral("TASARETENCIONES"), tipo::decimal(19, 6));
        // The staging table is not probed: the type found in IMPLOCALES decides for both, which
        // keeps a staged rate and its saved copy at the same scale.
        p.cambiaTipo(QStringLiteral("TEMP_IMPLOCALES"), QStringLiteral("TASARETENCIONES"),
                     tipo::decimal(19, 6));
    }
    p.revisa(titulo::TELORFINR, texto::create());
}

void CreaTablasINE(Entorno &e)
{
    // No guard of its own: the first failure ends the step, without a message.
    Paso p(e);
    // REGINE answers for both tables. TEMP_REGINE is created only right after it, and with REGINE
    // in place the staging table can gain QUIEN but is not created.
    const Sonda s = p.tabla(QStringLiteral("REGINE"));
    if (s == Sonda::Fallo)
        return;
    if (s == Sonda::Falta) {
        if (!p.crea(QStringLiteral("REGINE")))
            return;
        p.crea(QStringLiteral("TEMP_REGINE"));
        return;
    }
    agregaQuien(p, "TEMP_REGINE");
}

void CreaTablasTempCE(Entorno &e)
{
    Paso p(e);
    const Sonda s = p.tabla(QStringLiteral("TEMP_COMERCIOEXTERIOR"));
    if (s == Sonda::Fallo)
        p.avisa(titulo::TELORIN, texto::conexionCreate("ZUVORIZ"));
    p.limpia();
    // A failed creation shows nothing.
    if (s != Sonda::Existe) {
        // The header table answers for all three: when it is there, the other two are not created,
        // only given QUIEN where they exist without it.
        p.crea(QStringLiteral("TEMP_COMERCIOEXTERIOR"));
        p.crea(QStringLiteral("TEMP_CE_MERCANCIA"));
        p.crea(QStringLiteral("TEMP_CE_DESCESPECIFICAS"));
    } else {
        for (const char *t : {"TEMP_COMERCIOEXTERIOR", "TEMP_CE_MERCANCIA", "TEMP_CE_DESCESPECIFICAS"})
            agregaQuien(p, t);
    }
    // Drops whatever failure the creations or agregaQuien left in the indicator.
    p.limpia();
}

void CreaTablasNotarios(Entorno &e)
{
    Paso p(e);
    // Each table is probed on its own, so a set left half made is completed by the next run.
    for (const char *t : {"CAT_TIPOINMUEBLE", "CAT_ENTIDADESFEDERATIVAS", "DATOSNOTARIO", "NOTARIOSPUBLICOS",
                          "TEMP_NOTARIOSPUBLICOS", "DESCINMUEBLES", "TEMP_DESCINMUEBLES",
                          "ENAJENANTESYADQUIRIENTES", "TEMP_ENAJENANTESYADQUIRIENTES"}) {
        const Sonda s = p.tabla(q(t));
        if (s == Sonda::Fallo)
            p.avisa(titulo::VARNELF, texto::conexionCreate("ZUVORIZ"));
        p.limpia();
        if (s != Sonda::Existe && !p.crea(q(t)))
            p.avisa(titulo::VARNELF, texto::create());
        p.limpia();
    }
}

namespace {

// A complement's table and its staging copy, both made when the first is missing.
void creaConStaging(Entorno &e, const char *tablaNombre, const char *staging)
{
    // The staging table has no probe of its own when the main one is missing. In the other branch
    // agregaQuien probes it and passes over one that does not exist.
    Paso p(e);
    const Sonda s = p.tabla(q(tablaNombre));
    if (s == Sonda::Fallo)
        p.avisa(titulo::TELORIN, texto::conexionCreate("ZUVORIZ"));
    p.limpia();
    if (s != Sonda::Existe) {
        p.crea(q(tablaNombre));
        p.crea(q(staging));
    } else {
        agregaQuien(p, staging);
    }
    p.limpia();
}

} // namespace

void CreaTablasSPConstruccion(Entorno &e)
{
    creaConStaging(e, "REGSPCONSTRUCCION", "TEMP_REGSPCONSTRUCCION");
}

void CreaTablasIEDU(Entorno &e)
{
    creaConStaging(e, "REGIEDU", "TEMP_REGIEDU");
}

} // namespace schema

/*
 * Reads the fiscal catalogs from the database and shapes their rows into combo lists, combo steps,
 * printed texts and rows for the key search. Simple lists are driven by one table of definitions;
 * lists that depend on another choice have a function each, most of them ending in the same
 * helper. Table and column names come from constants in the code, while codes and typed text
 * travel as bound parameters. A failed query is handed back as its error. Nothing is kept between
 * calls but constant tables, and GuardaRegimenCliente alone writes.
 */
#include "masterdata/CatalogoConsultas.h"
#include "masterdata/CatalogoTexto.h"
#include "platform/text/Decimal.h"

#include <QHash>

namespace masterdata {

using platform::db::Db;
using platform::db::Rows;

namespace {

// How a row becomes the shown entry: code and description joined, one of the two alone, or the
// code column formatted as a rate.
enum class Forma { CodigoDescripcion, Descripcion, Codigo, Tasa };
// Which entry is selected beforehand. Moneda and Pais look for the national code, Primera takes
// index 0 when the list has rows, and Ninguna leaves the selection at -1.
enum class Seleccion { Ninguna, Primera, Moneda, Pais };

// Ties a Relleno value to its table, columns, order, form and selection. leeListaCatalogo looks
// the row up by its relleno, so a new enum value needs a row here too, or asking for it ends in an
// Internal error.
struct DefRelleno {
    Relleno relleno;
    const char *tabla;
    const char *codigo;
    // Null when the list needs no description; the query then selects the code column twice, so
    // that each row still has a second value to read.
    const char *descripcion;
    const char *orden; // "" asks for no order: the rows as the database returns them
    Forma forma;
    Seleccion seleccion;
};

// Every identifier of the queries below comes from this table.
const DefRelleno kRellenos[] = {
    {Relleno::Aduana, "CAT_ADUANA", "C_ADUANA", "DESCRIPCION", "DESCRIPCION", Forma::Descripcion,
     Seleccion::Ninguna},
    {Relleno::PatenteAduanal, "CAT_PATENTEADUANAL", "C_PATENTEADUANAL", nullptr, "C_PATENTEADUANAL",
     Forma::Codigo, Seleccion::Ninguna},
    {Relleno::RegimenFiscal, "CAT_REGIMENFISCAL", "C_REGIMENFISCAL", "DESCRIPCION", "C_REGIMENFISCAL",
     Forma::CodigoDescripcion, Seleccion::Ninguna},
    {Relleno::Exportacion, "CAT_EXPORTACION", "C_EXPORTACION", "DESCRIPCION", "C_EXPORTACION",
     Forma::CodigoDescripcion, Seleccion::Primera},
    {Relleno::Periodicidad, "CAT_PERIODICIDAD", "C_PERIODICIDAD", "DESCRIPCION", "C_PERIODICIDAD",
     Forma::CodigoDescripcion, Seleccion::Ninguna},
    {Relleno::Meses, "CAT_MESES", "C_MESES", "DESCRIPCION", "C_MESES", Forma::CodigoDescripcion,
     Seleccion::Ninguna},
    {Relleno::ObjetoImp, "CAT_OBJETOIMP", "C_OBJETOIMP", "DESCRIPCION", "C_OBJETOIMP",
     Forma::CodigoDescripcion, Seleccion::Primera},
    {Relleno::TasaOCuota, "CAT_TASAOCUOTA", "C_TASAOCUOTA_VALORMAXIMO", nullptr, "IMPUESTO", Forma::Tasa,
     Seleccion::Ninguna},
    {Relleno::TipoFactor, "CAT_TIPOFACTOR", "C_TIPOFACTOR", nullptr, "", Forma::Codigo, Seleccion::Ninguna},
    {Relleno::TipoRelacion, "CAT_TIPORELACION", "C_TIPORELACION", "DESCRIPCION", "C_TIPORELACION",
     Forma::CodigoDescripcion, Seleccion::Ninguna},
    {Relleno::UsoCFDI, "CAT_USOCFDI", "C_USOCFDI", "DESCRIPCION", "", Forma::CodigoDescripcion,
     Seleccion::Ninguna},
    {Relleno::PaisResidencia, "CAT_PAIS", "C_PAIS", "DESCRIPCION", "DESCRIPCION", Forma::CodigoDescripcion,
     Seleccion::Pais},
    {Relleno::FormaPago, "CAT_FORMAPAGO", "C_FORMAPAGO", "DESCRIPCION", "C_FORMAPAGO",
     Forma::CodigoDescripcion, Seleccion::Ninguna},
    {Relleno::Impuesto, "CAT_IMPUESTO", "C_IMPUESTO", "DESCRIPCION", "C_IMPUESTO", Forma::Descripcion,
     Seleccion::Ninguna},
    {Relleno::MetodoPago, "CAT_METODOPAGO", "C_METODOPAGO", "DESCRIPCION", "", Forma::CodigoDescripcion,
     Seleccion::Ninguna},
    {Relleno::Moneda, "CAT_MONEDA", "C_MONEDA", "DESCRIPCION", "DESCRIPCION", Forma::CodigoDescripcion,
     Seleccion::Moneda},
    {Relleno::FormaPagoP, "CAT_FORMAPAGO", "C_FORMAPAGO", "DESCRIPCION", "C_FORMAPAGO",
     Forma::CodigoDescripcion, Seleccion::Ninguna},
    {Relleno::PaisResidenciaP, "CAT_PAIS", "C_PAIS", "DESCRIPCION", "DESCRIPCION", Forma::Descripcion,
     Seleccion::Pais},
    {Relleno::TipoCadenaPago, "CAT_TIPOCADENAPAGO", "C_TIPOCADENA", "DESCRIPCION", "DESCRIPCION",
     Forma::CodigoDescripcion, Seleccion::Ninguna},
    {Relleno::ExportacionP, "CAT_EXPORTACION", "C_EXPORTACION", "DESCRIPCION", "C_EXPORTACION",
     Forma::CodigoDescripcion, Seleccion::Ninguna},
    {Relleno::MonedaDR, "CAT_MONEDA", "C_MONEDA", "DESCRIPCION", "C_MONEDA", Forma::CodigoDescripcion,
     Seleccion::Moneda},
    {Relleno::MetodoPagoDR, "CAT_METODOPAGO", "C_METODOPAGO", "DESCRIPCION", "C_METODOPAGO",
     Forma::CodigoDescripcion, Seleccion::Ninguna},
    {Relleno::ObjetoImpDR, "CAT_OBJETOIMP", "C_OBJETOIMP", "DESCRIPCION", "C_OBJETOIMP",
     Forma::CodigoDescripcion, Seleccion::Ninguna},
    {Relleno::Incoterm, "CAT_INCOTERM", "C_INCOTERM", "DESCRIPCION", "C_INCOTERM", Forma::CodigoDescripcion,
     Seleccion::Ninguna},
};

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// Combo entries, voucher steps and printed texts all join code and description here, so they agree
// to the character, blanks around the dash included.
QString codigoDescripcion(const QString &codigo, const QString &descripcion)
{
    return codigo + QStringLiteral(" - ") + descripcion;
}

// Runs a query whose first column is the code and whose second is the description; the SELECT
// passed in must keep that order. Both lists grow in step, so one index serves for the entry and
// its code. No rows give an empty list, not an error, and the selection stays at -1.
platform::Result<ListaCatalogo> lista(Db &db, const QString &sql, const QVariantList &params = {})
{
    auto filas = db.query(sql, params);
    if (!filas)
        return filas.error();
    ListaCatalogo l;
    for (const auto &f : std::as_const(*filas)) {
        const QString c = f.value(0).toString();
        l.claves << c;
        l.entradas << codigoDescripcion(c, f.value(1).toString());
    }
    return l;
}

// The message names the use, and the raw list goes along unchanged so that the bad catalog value
// can be found.
platform::Error listaInvalida(const QString &uso, const QString &lista)
{
    return platform::Error{platform::ErrorKind::Validation, QStringLiteral("catalogo.regimenes"),
                           QStringLiteral("La lista de regímenes del uso %1 no es válida").arg(uso), lista};
}

} // namespace

// Finds the definition of the filler, builds its SELECT and turns each row into an entry and a
// code at the same index. The selection is settled during the same pass, from the code and not
// from the shown text, which is why it also works for lists that show descriptions alone.
platform::Result<ListaCatalogo> leeListaCatalogo(Db &db, Relleno relleno)
{
    const DefRelleno *def = nullptr;
    for (const auto &d : kRellenos)
        if (d.relleno == relleno)
            def = &d;
    if (!def)
        return platform::Error{platform::ErrorKind::Internal,
                               QStringLiteral("relleno"),
                               QStringLiteral("Relleno desconocido"),
                               {}};
    // The three names are put in by a single arg call, which replaces all markers at once. For
    // PatenteAduanal, without a description, this gives "SELECT C_PATENTEADUANAL, C_PATENTEADUANAL
    // FROM CAT_PATENTEADUANAL".
    QString sql =
        QStringLiteral("SELECT %1, %2 FROM %3")
            .arg(L(def->codigo), def->descripcion ? L(def->descripcion) : L(def->codigo), L(def->tabla));
    if (*def->orden)
        sql += QStringLiteral(" ORDER BY ") + L(def->orden);
    auto filas = db.query(sql);
    if (!filas)
        return filas.error();
    ListaCatalogo l;
    for (const auto &f : std::as_const(*filas)) {
        const QString codigo = f.value(0).toString();
        const QString descripcion = f.value(1).toString();
        // A payment is received in a known way: "Por definir" is for invoices alone.
        if (relleno == Relleno::FormaPagoP &&
            (descripcion == QLatin1String("Por definir") || recortaBlancos(codigo) == QLatin1String("99")))
            continue;
        QString entrada;
        switch (def->forma) {
        case Forma::CodigoDescripcion: entrada = codigoDescripcion(codigo, descripcion); break;
        case Forma::Descripcion: entrada = descripcion; break;
        case Forma::Codigo: entrada = codigo; break;
        // A NULL rate keeps its row with an empty entry, so entries and codes stay aligned. A rate
        // of 0.16 is shown as "0.160000".
        case Forma::Tasa: {
            if (f.value(0).isNull())
                break;
            // A value that cannot be read as a decimal fails the whole list; no partial list is
            // returned.
            auto d = platform::Decimal::fromVariant(f.value(0));
            if (!d)
                return d.error();
            entrada = d->format(QStringLiteral("###0.000000"));
            break;
        }
        }
        // Trimmed for the comparison only, so that a code padded with blanks by its column still
        // matches "MXN" or "MEX". The list keeps the code as stored.
        const QString clave = recortaBlancos(codigo);
        // The size before appending is the index this row is about to take, and rows skipped above
        // are not counted. If two rows precede the peso in the list, the selection becomes 2. Once
        // it is set, a later match cannot move it.
        if (l.seleccion < 0 &&
            ((def->seleccion == Seleccion::Moneda &&
              clave.compare(kMonedaNacional, Qt::CaseInsensitive) == 0) ||
             (def->seleccion == Seleccion::Pais && clave.compare(kPaisNacional, Qt::CaseInsensitive) == 0)))
            l.seleccion = int(l.entradas.size());
        l.claves << codigo;
        l.entradas << entrada;
    }
    // Guarded against an empty catalog, where index 0 would point at no entry.
    if (def->seleccion == Seleccion::Primera && !l.entradas.isEmpty())
        l.seleccion = 0;
    return l;
}

// Walks the voucher types in the order the database returns them and emits a pair of steps for the
// one that belongs to the document. Both descriptions and the document name are compared exactly,
// letter case included.
platform::Result<QList<PasoCombo>> leeTipoDeComprobante(Db &db, const QString &documento)
{
    auto filas =
        db.query(QStringLiteral("SELECT C_TIPODECOMPROBANTE, DESCRIPCION FROM CAT_TIPODECOMPROBANTE"));
    if (!filas)
        return filas.error();
    QList<PasoCombo> pasos;
    for (const auto &f : std::as_const(*filas)) {
        const QString descripcion = f.value(1).toString();
        const QString para = descripcion == QLatin1String("Ingreso") ? QStringLiteral("Arrendamientos")
                             : descripcion == QLatin1String("Pago")  ? QStringLiteral("Recibo de Pago")
                                                                     : QString();
        // The empty check comes first for a reason: types such as "Egreso" map to an empty text,
        // and an empty document would otherwise equal it and match them all.
        if (para.isEmpty() || para != documento)
            continue;
        const QString texto = codigoDescripcion(f.value(0).toString(), descripcion);
        pasos << PasoCombo{PasoCombo::Tipo::FijaTexto, texto}
              << PasoCombo{PasoCombo::Tipo::AgregaEntrada, texto};
    }
    return pasos;
}

platform::Result<ListaCatalogo> leeMesesPorPeriodicidad(Db &db, const QString &periodicidad)
{
    // Left empty for an empty periodicity, which below means no WHERE clause and so every month.
    QStringList meses;
    if (periodicidad == QLatin1String("05"))
        for (int m = 13; m <= 18; ++m)
            meses << QString::number(m);
    else if (!periodicidad.isEmpty())
        for (int m = 1; m <= 12; ++m)
            meses << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    QString sql = QStringLiteral("SELECT C_MESES, DESCRIPCION FROM CAT_MESES");
    QVariantList params;
    if (!meses.isEmpty()) {
        // One placeholder per month, joined by commas: "05" gives six of them for 13 to 18, any
        // other code twelve. The parameters are added in the same order, so the two counts must
        // stay equal.
        sql += QStringLiteral(" WHERE C_MESES IN (") +
               QStringList(meses.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        for (const auto &m : meses)
            params << m;
    }
    return lista(db, sql + QStringLiteral(" ORDER BY C_MESES"), params);
}

// The stored list of regimes is searched as plain text: "601" becomes the pattern "%601%" and
// finds a list such as "601,603". An empty regime gives "%%", which matches any list but not a
// NULL one.
platform::Result<ListaCatalogo> leeUsosPorRegimen(Db &db, const QString &regimen)
{
    return lista(db,
                 QStringLiteral("SELECT C_USOCFDI, DESCRIPCION FROM CAT_USOCFDI WHERE ") +
                     db.ciLike(QStringLiteral("C_REGIMENFISCALRECEPTOR"), QStringLiteral("?")) +
                     QStringLiteral(" ORDER BY C_USOCFDI"),
                 {QString(QStringLiteral("%") + regimen + QStringLiteral("%"))});
}

// Works in two reads: first the list of regimes stored with the use, then the whole regime
// catalog, which is filtered here in memory. A use the catalog lacks gives an empty list, not an
// error.
platform::Result<ListaCatalogo> leeRegimenesPorUso(Db &db, const QString &uso)
{
    // The order decides which row is the first, and so whose list counts, should several rows
    // match. The use is trimmed before it is bound.
    auto usos = db.query(QStringLiteral("SELECT C_USOCFDI, C_REGIMENFISCALRECEPTOR FROM CAT_USOCFDI WHERE ") +
                             db.ciEquals(QStringLiteral("C_USOCFDI"), QStringLiteral("?")) +
                             QStringLiteral(" ORDER BY C_REGIMENFISCALRECEPTOR"),
                         {uso.trimmed()});
    if (!usos)
        return usos.error();
    if (usos->isEmpty())
        return ListaCatalogo{};
    // Only the first use counts. Its list is spliced as numbers into an IN list where it came
    // from; here it must be regime numbers separated by commas, compared as numbers.
    const QString regimenes = usos->first().value(1).toString();
    // Read before the list is checked, since an empty list needs the complete catalog. No order is
    // asked for, so the result follows the order of the database.
    auto todos = lista(db, QStringLiteral("SELECT C_REGIMENFISCAL, DESCRIPCION FROM CAT_REGIMENFISCAL"));
    // Two cases share this branch: a failed read, which is returned as its error, and a blank
    // list, which sets no limit.
    if (!todos || recortaBlancos(regimenes).isEmpty()) {
        if (todos && uso == QLatin1String("CN01"))
            return ListaCatalogo{};
        return todos;
    }
    // For "601, 603" this ends up holding 601 and 603. One bad part rejects the whole list, so
    // "601," fails on the empty part after its comma.
    QList<qint64> permitidos;
    for (const QString &parte : regimenes.split(QLatin1Char(','))) {
        bool ok = false;
        const QString t = parte.trimmed();
        const qint64 n = t.toLongLong(&ok);
        // The digit check refuses signs, which toLongLong accepts: "+601" converts but is not a
        // regime number. An empty part already fails the conversion, so front() is not reached on
        // it.
        if (!ok || t.isEmpty() || !t.front().isDigit())
            return listaInvalida(uso, regimenes);
        permitidos << n;
    }
    ListaCatalogo l;
    for (int i = 0; i < todos->claves.size(); ++i) {
        bool ok = false;
        const qint64 n = todos->claves[i].trimmed().toLongLong(&ok);
        // Comparing numbers makes blanks and leading zeros irrelevant. A catalog code that is not
        // a number is left out of the result.
        if (ok && permitidos.contains(n)) {
            l.claves << todos->claves[i];
            l.entradas << todos->entradas[i];
        }
    }
    return l;
}

// The search runs the other way round from leeUsosPorRegimen: here the argument is the text that
// holds the codes, and each catalog code is looked for inside it. "601,605" therefore keeps the
// rows 601 and 605, in code order.
platform::Result<ListaCatalogo> leeRegimenesFiscalesP(Db &db, const QString &regimenes)
{
    auto todos =
        lista(db, QStringLiteral(
                      "SELECT C_REGIMENFISCAL, DESCRIPCION FROM CAT_REGIMENFISCAL ORDER BY C_REGIMENFISCAL"));
    if (!todos || regimenes.isEmpty())
        return todos;
    ListaCatalogo l;
    for (int i = 0; i < todos->claves.size(); ++i)
        if (regimenes.contains(todos->claves[i], Qt::CaseInsensitive)) {
            l.claves << todos->claves[i];
            l.entradas << todos->entradas[i];
        }
    return l;
}

platform::Result<ListaCatalogo> leeUsosCFDIP(Db &db, const QString &regimen)
{
    // Needs its own query: the LIKE filter of leeUsosPorRegimen would drop uses whose list of
    // regimes is NULL, even with an empty regime.
    if (regimen.isEmpty())
        return lista(db, QStringLiteral("SELECT C_USOCFDI, DESCRIPCION FROM CAT_USOCFDI ORDER BY C_USOCFDI"));
    return leeUsosPorRegimen(db, regimen);
}

platform::Result<ListaCatalogo> leeTiposDeComprobanteP(Db &db, const QString &documento)
{
    // Keyed by the description in upper case, since it is looked up through toUpper(); a key
    // written in mixed case would not be found. The document names keep their exact spelling.
    static const QHash<QString, QStringList> documentos{
        {QStringLiteral("INGRESO"), {QStringLiteral("Factura"), QStringLiteral("Nota de Cargo")}},
        {QStringLiteral("EGRESO"), {QStringLiteral("Nota de Crédito"), QStringLiteral("Nota de Descuento")}},
        {QStringLiteral("TRASLADO"), {QStringLiteral("Traslado")}},
        {QStringLiteral("PAGO"), {QStringLiteral("Recibo de Pago")}},
    };
    auto filas = db.query(QStringLiteral("SELECT C_TIPODECOMPROBANTE, DESCRIPCION FROM CAT_TIPODECOMPROBANTE "
                                         "ORDER BY C_TIPODECOMPROBANTE"));
    if (!filas)
        return filas.error();
    ListaCatalogo l;
    for (const auto &f : std::as_const(*filas)) {
        const QString descripcion = f.value(1).toString();
        // A description without a key yields an empty list, so voucher types unknown here are
        // passed over. "Nota de Cargo" keeps only the row described as "Ingreso".
        if (documentos.value(descripcion.toUpper()).contains(documento)) {
            l.claves << f.value(0).toString();
            l.entradas << codigoDescripcion(f.value(0).toString(), descripcion);
        }
    }
    return l;
}

// Differs from leeTipoDeComprobante in the documents it knows and in the order of the two steps,
// which depends on the voucher type. A document in none of the lines gives no steps.
platform::Result<QList<PasoCombo>> leeAsignaTipoDeComprobanteP(Db &db, const QString &documento)
{
    struct Linea {
        const char *descripcion;
        QStringList documentos;
        // When true, the text is set before the entry is appended, so the combo's change handler
        // runs while the entry is not there yet; when false, the entry is already in place. The
        // caller must apply the steps in the order given.
        bool textoPrimero;
    };
    static const Linea lineas[] = {
        {"Ingreso", {QStringLiteral("Factura"), QStringLiteral("Nota de Cargo")}, true},
        {"Egreso", {QStringLiteral("Nota de Crédito"), QStringLiteral("Nota de Descuento")}, true},
        {"Traslado", {QStringLiteral("Traslado")}, false},
        {"Pago", {QStringLiteral("Recibo de Pago")}, false},
    };
    auto filas =
        db.query(QStringLiteral("SELECT C_TIPODECOMPROBANTE, DESCRIPCION FROM CAT_TIPODECOMPROBANTE"));
    if (!filas)
        return filas.error();
    QList<PasoCombo> pasos;
    for (const auto &f : std::as_const(*filas)) {
        const QString descripcion = f.value(1).toString();
        for (const Linea &l : lineas) {
            // Unlike in leeTiposDeComprobanteP, the description must match in letter case as well.
            if (descripcion != QLatin1String(l.descripcion) || !l.documentos.contains(documento))
                continue;
            const QString texto = codigoDescripcion(f.value(0).toString(), descripcion);
            const PasoCombo fija{PasoCombo::Tipo::FijaTexto, texto},
                agrega{PasoCombo::Tipo::AgregaEntrada, texto};
            if (l.textoPrimero)
                pasos << fija << agrega;
            else
                pasos << agrega << fija;
        }
    }
    return pasos;
}

namespace {

// Shared by the three functions below, which supply constant table and column names; the code
// alone is bound. The table must have a column named DESCRIPCION, as it is written into the
// statement.
platform::Result<QString> traeTexto(Db &db, const char *tabla, const char *codigo, const QString &clave)
{
    auto filas = db.query(QStringLiteral("SELECT %1, DESCRIPCION FROM %2 WHERE ").arg(L(codigo), L(tabla)) +
                              db.keyEquals(L(codigo), QStringLiteral("?")),
                          {clave});
    if (!filas)
        return filas.error();
    QString texto;
    // Should several rows carry the code, the last one read wins; with none the text stays empty,
    // and the call still succeeds.
    for (const auto &f : std::as_const(*filas))
        texto = codigoDescripcion(f.value(0).toString(), f.value(1).toString());
    return texto;
}

} // namespace

platform::Result<QString> TraeRegimenFiscalTexto(Db &db, const QString &clave)
{
    return traeTexto(db, "CAT_REGIMENFISCAL", "C_REGIMENFISCAL", clave);
}

platform::Result<QString> TraeUsoCFDITexto(Db &db, const QString &clave)
{
    return traeTexto(db, "CAT_USOCFDI", "C_USOCFDI", clave);
}

platform::Result<QString> TraeMetodoPagoTexto(Db &db, const QString &clave)
{
    return traeTexto(db, "CAT_METODOPAGO", "C_METODOPAGO", clave);
}

// Changes every row the RFC matches in one statement. The number of rows is not reported, so an
// RFC without customers also ends in success.
platform::Status GuardaRegimenCliente(Db &db, const QString &rfc, const QString &regimen)
{
    // The parameters follow the placeholders from left to right: the new regime for SET, then the
    // RFC for WHERE.
    auto r = db.exec(QStringLiteral("UPDATE CLIENTES SET REGIMENFISCALRECEPTOR = ? WHERE ") +
                         db.ciEquals(QStringLiteral("RFC"), QStringLiteral("?")),
                     {regimen, rfc});
    if (!r)
        return r.error();
    return {};
}

// ---- Printed descriptions --------------------------------------------------------------------

std::optional<QList<QPair<QString, QString>>> CamposCatalogoPDF(const QString &tabla)
{
    using Par = QPair<QString, QString>;
    const auto p = [](const char *a, const char *c) { return Par(L(a), L(c)); };
    const auto clave = [&](const char *c) { return p("Clave", c); };
    const auto desc = [&](const char *c) { return p("Descripcion", c); };
    // Built once, at the first call. The order of the pairs matters: TraeDescripcionCatalogoPDF
    // selects the columns in this order and prints the first two, so for CAT_CODIGOPOSTAL the text
    // joins the postal code and C_ESTADO.
    static const QHash<QString, QList<Par>> mapa{
        {QStringLiteral("CAT_ADUANA"), {clave("C_ADUANA"), desc("Descripcion")}},
        {QStringLiteral("CAT_CLAVEPRODSERV"), {clave("C_CLAVEPRODSERV"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_CLAVEUNIDAD"), {clave("C_CLAVEUNIDAD"), desc("NOMBRE")}},
        {QStringLiteral("CAT_CODIGOPOSTAL"),
         {clave("C_CODIGOPOSTAL"), p("Estado", "C_ESTADO"), p("Municipio", "C_MUNICIPIO"),
          p("Localidad", "C_LOCALIDAD")}},
        {QStringLiteral("CAT_COLONIA"), {clave("CLAVECOLONIA"), desc("DESCOLONIA"), p("CP", "CLAVECP")}},
        {QStringLiteral("CAT_ESTADOS"), {clave("C_ESTADO"), desc("C_DESCRIPCION")}},
        {QStringLiteral("CAT_EXPORTACION"), {clave("C_EXPORTACION"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_FORMAPAGO"), {clave("C_FORMAPAGO"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_IMPUESTO"), {clave("C_IMPUESTO"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_MESES"), {clave("C_MESES"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_METODOPAGO"), {clave("C_METODOPAGO"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_MONEDA"), {clave("C_MONEDA"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_NUMPEDIMENTOADUANA"),
         {p("Aduana", "C_ADUANA"), p("Patente", "PATENTE"), p("Ejercicio", "EJERCICIO"),
          p("Cantidad", "CANTIDAD")}},
        {QStringLiteral("CAT_OBJETOIMP"), {clave("C_OBJETOIMP"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_PATENTEADUANAL"), {clave("C_PATENTEADUANAL")}},
        {QStringLiteral("CAT_PAIS"), {clave("C_Pais"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_PERIODICIDAD"), {clave("C_PERIODICIDAD"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_REGIMENFISCAL"), {clave("C_REGIMENFISCAL"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_TIPOCADENAPAGO"), {clave("C_TIPOCADENA"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_TIPODECOMPROBANTE"), {clave("C_TIPODECOMPROBANTE"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_TIPORELACION"), {clave("C_TIPORELACION"), desc("DESCRIPCION")}},
        {QStringLiteral("CAT_USOCFDI"),
         {clave("C_USOCFDI"), desc("DESCRIPCION"), p("RegimenFiscalReceptor", "C_RegimenFiscalReceptor")}},
    };
    // The lookup is exact, letter case included, so "cat_pais" finds nothing.
    const auto it = mapa.constFind(tabla);
    if (it == mapa.cend())
        return std::nullopt;
    return *it;
}

platform::Result<QString> TraeDescripcionCatalogoPDF(Db &db, const QString &tabla, const QString &alias,
                                                     const QString &clave)
{
    // A table name cannot be a bound parameter, so it must be found in the column map before it is
    // written into the statement; an unlisted name ends here.
    const auto campos = CamposCatalogoPDF(tabla);
    if (!campos)
        return QString();
    QStringList select;
    QString filtro;
    for (const auto &[a, c] : *campos) {
        select << c + QStringLiteral(" AS ") + a;
        if (a == alias)
            filtro = c;
    }
    // Identifiers from the column map only; the code is a bound value.
    QString sql =
        QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + tabla;
    QVariantList params;
    if (alias == QLatin1String("Clave") || alias == QLatin1String("Descripcion")) {
        if (filtro.isEmpty())
            return QString(); // the table has no column behind that alias
        sql += QStringLiteral(" WHERE ") + db.ciEquals(filtro, QStringLiteral("?"));
        // Surrounding blanks are removed from the given code only; the column is compared as the
        // database holds it.
        params << recortaBlancos(clave);
    }
    // The limit is applied last, to the finished statement with its WHERE clause, so that it
    // restricts the filtered rows.
    auto filas = db.query(db.limit(sql, 1), params);
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return QString();
    const auto &f = filas->first();
    // CAT_PATENTEADUANAL has a single column, so there is no second value to read, and the text is
    // the code followed by " - " and nothing more.
    return codigoDescripcion(f.value(0).toString(), f.count() > 1 ? f.value(1).toString() : QString());
}

// ---- Key search --------------------------------------------------------------------------------

std::optional<CatalogoClaves> catalogoClaves(const QString &catalogo)
{
    // Raised to upper case, so "ClaveUnidad" and "CLAVEUNIDAD" choose the same catalog. Any other
    // text gives no catalog, which the caller has to handle.
    const QString c = catalogo.toUpper();
    if (c == QLatin1String("CLAVEPRODSERV"))
        return CatalogoClaves::ClaveProdServ;
    if (c == QLatin1String("CLAVEUNIDAD"))
        return CatalogoClaves::ClaveUnidad;
    return std::nullopt;
}

QStringList encabezadosClaves(CatalogoClaves c)
{
    // These are headings, not column names of the database: units show "Nombre" over the values
    // FilaClave carries in descripcion.
    return c == CatalogoClaves::ClaveProdServ
               ? QStringList{QStringLiteral("ClaveProdServ"), QStringLiteral("Descripción")}
               : QStringList{QStringLiteral("ClaveUnidad"), QStringLiteral("Nombre")};
}

namespace {

// Expects the key as the first column and its description or name as the second, for both
// catalogs. The space is reserved up front, as a whole catalog may pass through here.
platform::Result<QList<FilaClave>> filasClaves(Db &db, const QString &sql, const QVariantList &params)
{
    auto filas = db.query(sql, params);
    if (!filas)
        return filas.error();
    QList<FilaClave> out;
    out.reserve(filas->size());
    for (const auto &f : std::as_const(*filas))
        out.append({f.value(0).toString(), f.value(1).toString()});
    return out;
}

} // namespace

// No order is asked for; BuscadorClaves sorts the units itself after folding their names.
platform::Result<QList<FilaClave>> leeCatalogoClaves(Db &db, CatalogoClaves c)
{
    return filasClaves(db,
                       c == CatalogoClaves::ClaveProdServ
                           ? QStringLiteral("SELECT C_CLAVEPRODSERV, DESCRIPCION FROM CAT_CLAVEPRODSERV")
                           : QStringLiteral("SELECT C_CLAVEUNIDAD, NOMBRE FROM CAT_CLAVEUNIDAD"),
                       {});
}

// Answers one search with one statement, where BuscadorClaves filters rows already in memory. Both
// must keep the same matching rules, so a change to the pattern or the order here belongs in busca
// and its constructor too.
platform::Result<QList<FilaClave>> buscaClaves(Db &db, CatalogoClaves c, bool porDescripcion,
                                               const QString &texto)
{
    const bool prodServ = c == CatalogoClaves::ClaveProdServ;
    const QString select =
        prodServ ? QStringLiteral("SELECT C_CLAVEPRODSERV, DESCRIPCION FROM CAT_CLAVEPRODSERV WHERE ")
                 : QStringLiteral("SELECT C_CLAVEUNIDAD, NOMBRE FROM CAT_CLAVEUNIDAD WHERE ");
    const QString columna =
        prodServ ? (porDescripcion ? QStringLiteral("DESCRIPCION") : QStringLiteral("C_CLAVEPRODSERV"))
                 : (porDescripcion ? QStringLiteral("NOMBRE") : QStringLiteral("C_CLAVEUNIDAD"));
    // "acero" becomes "%acero%" for product descriptions and "acero%" in the other three cases. An
    // empty text leaves only wildcards, which match any value that is not NULL.
    const QString patron =
        (prodServ && porDescripcion ? QStringLiteral("%") : QString()) + texto + QStringLiteral("%");
    QString sql = select + db.ciLike(columna, QStringLiteral("?"));
    // Only units searched by name are ordered; the other searches return rows as the database
    // gives them.
    if (!prodServ && porDescripcion)
        sql += QStringLiteral(" ORDER BY NOMBRE");
    return filasClaves(db, sql, {patron});
}

} // namespace masterdata

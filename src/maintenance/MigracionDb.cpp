/*
 * Reads four tables of a source database as rows and writes them into a destination database
 * inside one transaction. Constant column tables drive the work: the same table yields the column
 * names, the placeholders and the bound values, so their order must agree everywhere. CopiarACFDi
 * checks the operator's standing, then runs the issuer, branch, customer and article sections in
 * that order, each through a shared Copia object that keeps the first error and whether anything
 * was written. Those two facts decide at the end between commit and rollback.
 */
#include "maintenance/Migracion.h"
#include "shell/Permisos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace maintenance {

using platform::Error;
using platform::ErrorKind;
using platform::db::Db;
using platform::db::Row;
using platform::db::Rows;

namespace {

// Chooses how valor() turns a source column into a bound parameter, and above all what stands in
// for a NULL. Entero and Bandera convert alike; the flags were already brought to 0 or 1 by the
// SELECT in LeeTablaMigracion.
enum class Clase { Texto, Entero, Importe, Fecha, Bandera };

// One copied column. The name goes as it is into the SQL text and is also the key for looking the
// value up in the source row, so it must be plain Latin-1 and exist under that name in both
// databases.
struct Columna {
    const char *nombre;
    Clase clase;
};

// The issuer columns the copy overwrites; the identity (EMPRESA, CONTRIBUYENTE, RFC) and the
// PAC account stay the destination's.
const Columna kVarsis[] = {
    {"DIRECCION", Clase::Texto},
    {"COLONIA", Clase::Texto},
    {"CIUDAD", Clase::Texto},
    {"DELEGACION", Clase::Texto},
    {"ESTADO", Clase::Texto},
    {"PAIS", Clase::Texto},
    {"CP", Clase::Texto},
    {"LADA", Clase::Texto},
    {"TELEFONO", Clase::Texto},
    {"TELEFONO2", Clase::Texto},
    {"FAX", Clase::Texto},
    {"LOGOTIPO", Clase::Texto},
    {"DOMINIO", Clase::Texto},
    {"REMITENTE", Clase::Texto},
    {"USUARIOCORREO", Clase::Texto},
    {"PASSWORDCORREO", Clase::Texto},
    {"SERVICIO", Clase::Bandera},
    {"PAGARE", Clase::Bandera},
    {"GARANTIA", Clase::Bandera},
    {"PROMOCIONES", Clase::Bandera},
    {"CUPONES", Clase::Bandera},
    {"TSERVICIO", Clase::Texto},
    {"TGARANTIA", Clase::Texto},
    {"TPROMOCIONES", Clase::Texto},
    {"TCUPONES", Clase::Texto},
    {"LIMITEDIA", Clase::Entero},
    {"LIMITEDIAFOLIO", Clase::Entero},
    {"MENSAJEFOLIO", Clase::Texto},
    {"LIMITEDIAARCHIVO", Clase::Entero},
    {"MENSAJECERTIFICADO", Clase::Texto},
    {"REQUIEREAUTENTICACION", Clase::Bandera},
    {"PINTERES", Clase::Importe},
    {"PPLAZO", Clase::Texto},
    {"DESGLOCE", Clase::Entero},
    {"QUE", Clase::Texto},
    {"QUIEN", Clase::Texto},
    {"CUANDO", Clase::Fecha},
    {"DONDE", Clase::Texto},
    {"PUERTOCORREO", Clase::Texto},
};

// This table serves the copy and, through columnasMigracion, also the SELECT and the preview grid,
// so reordering it reorders the grid's columns. SUCURSAL is written by inserts but left out of
// updates by name.
const Columna kSucursales[] = {
    {"SUCURSAL", Clase::Texto},
    {"DESCRIPCION", Clase::Texto},
    {"DIRECCION", Clase::Texto},
    {"COLONIA", Clase::Texto},
    {"CIUDAD", Clase::Texto},
    {"DELEGACION", Clase::Texto},
    {"ESTADO", Clase::Texto},
    {"PAIS", Clase::Texto},
    {"CP", Clase::Texto},
    {"LADA", Clase::Texto},
    {"TELEFONO", Clase::Texto},
    {"TELEFONO2", Clase::Texto},
    {"FAX", Clase::Texto},
    {"SERIEFACTURA", Clase::Texto},
    {"SERIENOTACREDITO", Clase::Texto},
    {"SERIENOTACARGO", Clase::Texto},
    {"SERIENOTADESCUENTO", Clase::Texto},
    {"SERIETRASLADO", Clase::Texto},
    {"IVA", Clase::Entero},
    {"RETIVA", Clase::Entero},
    {"RETISR", Clase::Entero},
    {"QUE", Clase::Texto},
    {"QUIEN", Clase::Texto},
    {"CUANDO", Clase::Fecha},
    {"DONDE", Clase::Texto},
    {"REGIMEN", Clase::Texto},
};

// Every column here is overwritten when a customer already exists, including RFC and
// CONTRIBUYENTE, the ones claveCliente matches on.
const Columna kClientes[] = {
    {"CONTRIBUYENTE", Clase::Texto},
    {"RFC", Clase::Texto},
    {"DIRECCION", Clase::Texto},
    {"COLONIA", Clase::Texto},
    {"CIUDAD", Clase::Texto},
    {"DELEGACION", Clase::Texto},
    {"CP", Clase::Texto},
    {"ESTADO", Clase::Texto},
    {"PAIS", Clase::Texto},
    {"PLAZO", Clase::Entero},
    {"CORREO", Clase::Texto},
    {"METODOPAGO", Clase::Texto},
    {"NUMCTAPAG", Clase::Texto},
};

// DESCRIPCION is what identifies an article in the copy; ARTICULO is plain data and takes the
// source's value when an existing article is updated.
const Columna kArticulos[] = {
    {"ARTICULO", Clase::Texto},
    {"DESCRIPCION", Clase::Texto},
    {"UNIDAD", Clase::Texto},
    {"PRECIO", Clase::Importe},
};

// Lists the column names in table order, leaving out the one called `sin` if given. The comparison
// is case-sensitive, so `sin` must be spelled as in the table. valores() applies the same filter,
// which keeps each name beside its own value.
template <std::size_t N> QStringList nombres(const Columna (&cols)[N], const char *sin = nullptr)
{
    QStringList out;
    for (const auto &c : cols)
        if (!sin || qstrcmp(c.nombre, sin) != 0)
            out << QString::fromLatin1(c.nombre);
    return out;
}

// Builds the placeholder list of an INSERT: 3 gives "?,?,?".
QString marcas(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// The date that stands for "none" in the copy, 1900-01-01 at midnight; valor() uses it for a NULL
// and for a date that can't be read.
QDateTime fechaVacia()
{
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
}

// A missing value copies as the empty value of its column: "" or 0 (or SQL Server's base date),
// never as a NULL or a broken statement.
QVariant valor(const Row &fila, const Columna &c)
{
    const QString n = QString::fromLatin1(c.nombre);
    const bool nulo = fila.isNull(n);
    switch (c.clase) {
    case Clase::Texto: {
        const QString t = textoMigracion(fila, n);
        // A null QString would bind as NULL.
        return t.isNull() ? QStringLiteral("") : t;
    }
    case Clase::Entero:
    case Clase::Bandera: return nulo ? qint64(0) : fila.integer(n);
    // Amounts travel as decimal text instead of a floating-point parameter; a NULL becomes "0".
    case Clase::Importe: return nulo ? QStringLiteral("0") : platform::db::numericText(fila.value(n));
    case Clase::Fecha: {
        // An unreadable date takes the same way as a NULL: both end up invalid here and are
        // replaced on the next line.
        const QDateTime d = nulo ? QDateTime() : fila.dateTime(n);
        return d.isValid() ? d : fechaVacia();
    }
    }
    // Each Clase has returned above; this only gives the function a result after the switch.
    return {};
}

// The parameters for one row, in the order in which nombres() and asignaciones() write the
// columns. It must be called with the same table and the same `sin` as the SQL text, or the values
// would land in other columns. Values for a WHERE are appended by the caller.
template <std::size_t N>
QVariantList valores(const Row &fila, const Columna (&cols)[N], const char *sin = nullptr)
{
    QVariantList out;
    for (const auto &c : cols)
        if (!sin || qstrcmp(c.nombre, sin) != 0)
            out << valor(fila, c);
    return out;
}

// Builds the SET list of an UPDATE. For kArticulos it gives "ARTICULO = ?, DESCRIPCION = ?, UNIDAD
// = ?, PRECIO = ?", four marks that the four values of valores() fill in turn.
template <std::size_t N> QString asignaciones(const Columna (&cols)[N], const char *sin = nullptr)
{
    QStringList out;
    for (const auto &n : nombres(cols, sin))
        out << n + QStringLiteral(" = ?");
    return out.join(QStringLiteral(", "));
}

// Builds an INSERT over all the columns of the table, with no exclusion, so its parameters are
// valores() without `sin`. For kArticulos: "INSERT INTO ARTICULOS
// (ARTICULO,DESCRIPCION,UNIDAD,PRECIO) VALUES (?,?,?,?)". The table name is spliced in, so it must
// come from a constant of the program.
template <std::size_t N> QString insercion(const char *tabla, const Columna (&cols)[N])
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(tabla), nombres(cols).join(QLatin1Char(',')), marcas(int(N)));
}

// The run of one copy: stops at the first failure, which the caller rolls back.
class Copia {
public:
    // Keeps references only: the database, the sink and the progress function must outlive the
    // object. In CopiarACFDi all three are parameters, so they do.
    Copia(Db &db, platform::MessageSink &sink, const std::function<void(const QString &)> &avance)
        : m_db(db), m_sink(sink), m_avance(avance)
    {
    }

    // Set by whichever step fails, before that step returns false. The sections hand the false
    // upwards at once, so a later statement doesn't overwrite it.
    std::optional<Error> error;
    // Turns true with the first statement that succeeds and never goes back. Without it
    // CopiarACFDi has nothing to commit, as when the operator answers No to the only question
    // asked.
    bool escrito = false;

    // Every write of the copy goes through here, which is what keeps `error` and `escrito` right.
    // A write sent straight to db() would not be counted and might not be committed.
    bool ejecuta(const QString &sql, const QVariantList &params)
    {
        auto r = m_db.exec(sql, params);
        if (!r) {
            error = r.error();
            return false;
        }
        escrito = true;
        return true;
    }
    // An empty result means that the query failed and `error` is set; a count of zero is a normal
    // answer. Callers must test the optional before using the number.
    std::optional<qint64> cuenta(const QString &sql, const QVariantList &params = {})
    {
        auto r = m_db.scalar(sql, params);
        if (!r) {
            error = r.error();
            return std::nullopt;
        }
        return r->toLongLong();
    }
    // The progress function may be empty, and calling an empty std::function throws, hence the
    // test.
    void avance(const QString &linea)
    {
        if (m_avance)
            m_avance(linea);
    }
    // Only an explicit Yes counts; any other answer is taken as No.
    bool pregunta(const QString &texto)
    {
        return m_sink.show({QStringLiteral("TELORINA"), texto, platform::Icon::Warning,
                            platform::Buttons::YesNo}) == platform::Answer::Yes;
    }
    // For reading and for the engine's own SQL pieces, such as ciEquals; writes belong in
    // ejecuta().
    Db &db() { return m_db; }

private:
    Db &m_db;
    platform::MessageSink &m_sink;
    const std::function<void(const QString &)> &m_avance;
};

// Returns false only on a database failure. A No from the operator returns true, so the sections
// after this one still run; the other section functions keep the same rule.
bool copiaContribuyente(Copia &c, const Rows &fuente)
{
    auto destino = c.db().query(QStringLiteral("SELECT DIRECCION FROM VARSIS"));
    if (!destino) {
        c.error = destino.error();
        return false;
    }
    // The question is asked only when the first destination row already has an address. With no
    // row, or a blank address such as "  ", the copy goes ahead unasked.
    if (!destino->isEmpty() && !destino->first().text(QStringLiteral("DIRECCION")).trimmed().isEmpty() &&
        !c.pregunta(
            QStringLiteral("Ya Tiene El Contribuyente Direccion, Colonia Etc, ¿Desea Actualizarlos? Presione "
                           "Si para Actualizar y Presione No para cancelar..")))
        return true;
    // There is no WHERE, so the statement applies to the whole table. Should the source bring
    // several rows, each one overwrites the one before and the last one's values remain.
    const QString sql = QStringLiteral("UPDATE VARSIS SET ") + asignaciones(kVarsis);
    for (const auto &fila : fuente) {
        c.avance(QStringLiteral("Copiando Datos de Contribuyente..."));
        if (!c.ejecuta(sql, valores(fila, kVarsis)))
            return false;
    }
    return true;
}

// Takes one of three ways: a destination without branches gets them all inserted; a source that
// isn't to be merged updates by address after a single question; a merge decides branch by branch,
// matching on address and key together.
bool copiaSucursales(Copia &c, const Rows &fuente, const QString &nombreBD)
{
    // An exact, case-sensitive comparison: "zuvorizm" would not select the merge.
    const bool mezcla = nombreBD == QLatin1String("ZUVORIZM") || nombreBD == QLatin1String("CBBELECM");
    const auto existentes = c.cuenta(QStringLiteral("SELECT COUNT(*) FROM SUCURSALES"));
    if (!existentes)
        return false;
    const QString inserta = insercion("SUCURSALES", kSucursales);
    // Each condition carries one placeholder, so each use of it needs exactly one more parameter,
    // in the order in which the conditions appear.
    const QString porDireccion = c.db().ciEquals(QStringLiteral("DIRECCION"), QStringLiteral("?"));
    const QString porClave = c.db().ciEquals(QStringLiteral("SUCURSAL"), QStringLiteral("?"));
    // The branch key stays: series, certificates and documents point to it.
    const QString actualiza = QStringLiteral("UPDATE SUCURSALES SET ") +
                              asignaciones(kSucursales, "SUCURSAL") + QStringLiteral(" WHERE ") +
                              porDireccion;

    // Nothing to overwrite here, so nothing is asked, and the source's own branch keys are kept.
    if (*existentes < 1) {
        c.avance(QStringLiteral("Copiando Datos de Sucursales..."));
        for (const auto &fila : fuente)
            if (!c.ejecuta(inserta, valores(fila, kSucursales)))
                return false;
        return true;
    }
    // One answer covers all the branches. This way never inserts: a source address that the
    // destination doesn't have leaves its table as it was.
    if (!mezcla) {
        if (!c.pregunta(
                QStringLiteral("Ya Existe una Sucursal en su Sistema CFDi ¿Desea Actualizarlo? Presione Si "
                               "para Actualizar y Presione No para cancelar..")))
            return true;
        for (const auto &fila : fuente) {
            // The address is appended after the SET values because its mark comes last, in the
            // WHERE. It therefore appears twice among the parameters, once as new value and once
            // as condition.
            if (!c.ejecuta(actualiza, valores(fila, kSucursales, "SUCURSAL")
                                          << fila.text(QStringLiteral("DIRECCION"))))
                return false;
            c.avance(QStringLiteral("Se actualizo Sucursal..."));
        }
        return true;
    }
    c.avance(QStringLiteral("Copiando Datos de Sucursales..."));
    for (const auto &fila : fuente) {
        const QString direccion = fila.text(QStringLiteral("DIRECCION"));
        const QString clave = fila.text(QStringLiteral("SUCURSAL"));
        // Key and address must both match. A branch with the same key at another address isn't
        // found here and goes to the insert below.
        const auto iguales = c.cuenta(QStringLiteral("SELECT COUNT(*) FROM SUCURSALES WHERE ") +
                                          porDireccion + QStringLiteral(" AND ") + porClave,
                                      {direccion, clave});
        if (!iguales)
            return false;
        if (*iguales == 1) {
            // The && runs the update only after a Yes. A No makes the whole condition false, so
            // the loop goes on to the next branch with this one untouched.
            if (c.pregunta(
                    QStringLiteral("Ya Existe una Sucursal con la dirección ") + direccion +
                    QStringLiteral(", ¿Desea Actualizarlo? Presione Si para Actualizar y Presione No para "
                                   "cancelar..")) &&
                !c.ejecuta(actualiza + QStringLiteral(" AND ") + porClave,
                           valores(fila, kSucursales, "SUCURSAL") << direccion << clave))
                return false;
        } else if (!c.ejecuta(inserta, valores(fila, kSucursales))) {
            return false;
        }
    }
    return true;
}

// Customers are the same customer when their RFC is; the generic RFCs (and a missing one) are
// shared by many, so there the name must match too.
std::pair<QString, QVariantList> claveCliente(Db &db, const Row &fila)
{
    // Trimmed here and by TRIM in the SQL, so padding on either side doesn't hide a match. For "
    // XAXX010101000 " the text becomes a generic RFC and the condition gets two marks, RFC and
    // name, with two parameters; an ordinary RFC gives one of each.
    const QString rfc = fila.text(QStringLiteral("RFC")).trimmed();
    QString donde = db.ciEquals(QStringLiteral("TRIM(RFC)"), QStringLiteral("?"));
    QVariantList params{rfc};
    if (rfc.isEmpty() || rfc.compare(QLatin1String("XAXX010101000"), Qt::CaseInsensitive) == 0 ||
        rfc.compare(QLatin1String("XEXX010101000"), Qt::CaseInsensitive) == 0) {
        donde += QStringLiteral(" AND ") + db.ciEquals(QStringLiteral("CONTRIBUYENTE"), QStringLiteral("?"));
        params << fila.text(QStringLiteral("CONTRIBUYENTE"));
    }
    return {donde, params};
}

// The copy shared by customers and articles: it updates the records that `clave` finds and inserts
// the rest, without asking. `clave` returns a WHERE condition and its parameters, one per mark.
// `mensaje` and `columnaMensaje` only shape the progress line.
template <std::size_t N>
bool copiaCatalogo(Copia &c, const Rows &fuente, const char *tabla, const Columna (&cols)[N],
                   const char *titulo, const char *mensaje, const char *columnaMensaje,
                   const std::function<std::pair<QString, QVariantList>(const Row &)> &clave)
{
    // Counted once, before the first insert; the loop relies on this number staying as it was at
    // the start.
    const auto existentes = c.cuenta(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabla)));
    if (!existentes)
        return false;
    c.avance(QString::fromUtf8(titulo));
    const QString inserta = insercion(tabla, cols);
    for (const auto &fila : fuente) {
        // A table that began empty takes every source row without a lookup, so rows that share a
        // key are all inserted. In a table that began with records the lookup runs for each row
        // and also sees those inserted earlier in this transaction: the second of two rows with
        // one key then updates the first.
        if (*existentes < 1) {
            if (!c.ejecuta(inserta, valores(fila, cols)))
                return false;
            continue;
        }
        const auto [donde, params] = clave(fila);
        const auto iguales = c.cuenta(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(tabla), donde), params);
        if (!iguales)
            return false;
        // When several records match, the update below rewrites them all with the same source row.
        if (*iguales >= 1) {
            c.avance(QString::fromUtf8(mensaje) + fila.text(QString::fromLatin1(columnaMensaje)) +
                     QStringLiteral(" Ya existe, se actualiza..."));
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                    .arg(QLatin1String(tabla), asignaciones(cols), donde);
            // SET values first, then those of the condition, as the marks stand in the text. An
            // article gives 4 values plus its description, 5 parameters for 5 marks.
            if (!c.ejecuta(sql, valores(fila, cols) + params))
                return false;
        } else if (!c.ejecuta(inserta, valores(fila, cols))) {
            return false;
        }
    }
    return true;
}

} // namespace

// The lists are function statics, built at first use, so the returned reference stays valid.
// Branches, customers and articles take theirs from the copy's own tables.
const QStringList &columnasMigracion(TablaMigracion t)
{
    // Written out because the grid also shows EMPRESA, CONTRIBUYENTE and RFC, which kVarsis leaves
    // out. A column added to kVarsis must be added here too, since LeeTablaMigracion selects only
    // what this list names.
    static const QStringList kC = {QStringLiteral("EMPRESA"),
                                   QStringLiteral("CONTRIBUYENTE"),
                                   QStringLiteral("DIRECCION"),
                                   QStringLiteral("COLONIA"),
                                   QStringLiteral("CIUDAD"),
                                   QStringLiteral("DELEGACION"),
                                   QStringLiteral("ESTADO"),
                                   QStringLiteral("PAIS"),
                                   QStringLiteral("CP"),
                                   QStringLiteral("LADA"),
                                   QStringLiteral("TELEFONO"),
                                   QStringLiteral("TELEFONO2"),
                                   QStringLiteral("FAX"),
                                   QStringLiteral("RFC"),
                                   QStringLiteral("LOGOTIPO"),
                                   QStringLiteral("DOMINIO"),
                                   QStringLiteral("REMITENTE"),
                                   QStringLiteral("USUARIOCORREO"),
                                   QStringLiteral("PASSWORDCORREO"),
                                   QStringLiteral("SERVICIO"),
                                   QStringLiteral("PAGARE"),
                                   QStringLiteral("GARANTIA"),
                                   QStringLiteral("PROMOCIONES"),
                                   QStringLiteral("CUPONES"),
                                   QStringLiteral("TSERVICIO"),
                                   QStringLiteral("TGARANTIA"),
                                   QStringLiteral("TPROMOCIONES"),
                                   QStringLiteral("TCUPONES"),
                                   QStringLiteral("LIMITEDIA"),
                                   QStringLiteral("LIMITEDIAFOLIO"),
                                   QStringLiteral("MENSAJEFOLIO"),
                                   QStringLiteral("LIMITEDIAARCHIVO"),
                                   QStringLiteral("MENSAJECERTIFICADO"),
                                   QStringLiteral("REQUIEREAUTENTICACION"),
                                   QStringLiteral("PINTERES"),
                                   QStringLiteral("PPLAZO"),
                                   QStringLiteral("DESGLOCE"),
                                   QStringLiteral("QUE"),
                                   QStringLiteral("QUIEN"),
                                   QStringLiteral("CUANDO"),
                                   QStringLiteral("DONDE"),
                                   QStringLiteral("PUERTOCORREO")};
    static const QStringList kS = nombres(kSucursales);
    static const QStringList kCl = nombres(kClientes);
    static const QStringList kA = nombres(kArticulos);
    switch (t) {
    case TablaMigracion::Contribuyente: return kC;
    case TablaMigracion::Sucursales: return kS;
    case TablaMigracion::Clientes: return kCl;
    case TablaMigracion::Articulos: return kA;
    }
    // Reached only by a value outside the enumeration.
    return kA;
}

// Builds one SELECT from the column list, wrapping the columns that need a default in SQL, and
// gives back the query's rows or its error. The source is only read.
platform::Result<Rows> LeeTablaMigracion(Db &fuente, TablaMigracion t)
{
    static const QStringList kBanderas = {
        QStringLiteral("SERVICIO"),    QStringLiteral("PAGARE"),  QStringLiteral("GARANTIA"),
        QStringLiteral("PROMOCIONES"), QStringLiteral("CUPONES"), QStringLiteral("REQUIEREAUTENTICACION")};
    static const QStringList kVacias = {
        QStringLiteral("SERIEFACTURA"),   QStringLiteral("SERIENOTACREDITO"),
        QStringLiteral("SERIENOTACARGO"), QStringLiteral("SERIENOTADESCUENTO"),
        QStringLiteral("SERIETRASLADO"),  QStringLiteral("REGIMEN")};
    // Indexed by the enumeration's value, so the order must be that of TablaMigracion.
    const char *tablas[] = {"VARSIS", "SUCURSALES", "CLIENTES", "ARTICULOS"};
    QStringList expresiones;
    for (const auto &col : columnasMigracion(t)) {
        // NULL = 0 is not true in SQL, so a missing flag falls to the ELSE and reads 1; a 5 reads
        // 1 as well and only 0 stays 0. The alias keeps the column's name, by which the rows are
        // looked up later.
        if (kBanderas.contains(col))
            expresiones << QStringLiteral("CASE WHEN %1 = 0 THEN 0 ELSE 1 END AS %1").arg(col);
        else if (t == TablaMigracion::Sucursales && kVacias.contains(col))
            expresiones << fuente.coalesce(col, QStringLiteral("''")) + QStringLiteral(" AS ") + col;
        else
            expresiones << col;
    }
    return fuente.query(QStringLiteral("SELECT %1 FROM %2")
                            .arg(expresiones.join(QStringLiteral(", ")), QLatin1String(tablas[int(t)])));
}

// A NULL returns a null QString, which shows as empty text; valor() swaps it for a real empty
// string before binding.
QString textoMigracion(const Row &fila, const QString &columna)
{
    const QVariant v = fila.value(columna);
    if (v.isNull())
        return {};
    // The date is recognised by its column name, whatever type the driver gives it. 7 May 2013 at
    // 9:30 reads "2013-05-07T09:30:00"; a value that doesn't convert to a date falls through to
    // the general rule below.
    if (columna.compare(QLatin1String("CUANDO"), Qt::CaseInsensitive) == 0) {
        const QDateTime d = fila.dateTime(columna);
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    // Numbers go through numericText because QVariant's own text may put a large or small double
    // in exponent form.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double: return platform::db::numericText(v);
    default: return v.toString();
    }
}

QString lineaErrorMigracion(const QString &clase, const QString &funcion, const Error &e)
{
    return clase + QLatin1Char('-') + funcion + QStringLiteral("-Error: ") + e.code +
           QStringLiteral("\r\nDescripción") + e.text();
}

// Runs the whole copy and leaves through one of three exits: refused by the permission check,
// failed and rolled back, or done. `bien` falls to false at the first failure and each later
// section tests it, so none runs on a broken transaction.
ResultadoCopia CopiarACFDi(Db &destino, const QString &usuario, const FuenteMigracion &fuente,
                           const OpcionesCopia &opciones, platform::MessageSink &sink,
                           const std::function<void(const QString &)> &avance)
{
    ResultadoCopia r;
    Copia c(destino, sink, avance);
    platform::db::Transaction tx(destino);
    bool bien = tx.begun().ok();
    if (!bien)
        c.error = tx.begun().error();
    // The form was opened by an administrator; he may have been demoted or removed since.
    if (bien) {
        // Checked after the transaction has begun and before the first write. A refusal returns
        // from here without a progress line; the caller has it only in the result's error.
        if (auto s = shell::CompruebaPermiso(destino, usuario, std::nullopt); !s) {
            tx.rollback();
            r.error = s.error();
            return r;
        }
    }
    // A section runs only when it is ticked and the source brought rows for it; an empty source
    // table asks nothing and changes nothing.
    if (bien && opciones.contribuyente && !fuente.contribuyente.isEmpty())
        bien = copiaContribuyente(c, fuente.contribuyente);
    if (bien && opciones.sucursales && !fuente.sucursales.isEmpty())
        bien = copiaSucursales(c, fuente.sucursales, opciones.nombreBD);
    if (bien && opciones.clientes && !fuente.clientes.isEmpty())
        bien = copiaCatalogo(c, fuente.clientes, "CLIENTES", kClientes, "Copiando Datos de Clientes...",
                             "Este Cliente ", "CONTRIBUYENTE",
                             [&destino](const Row &f) { return claveCliente(destino, f); });
    if (bien && opciones.articulos && !fuente.articulos.isEmpty())
        bien = copiaCatalogo(c, fuente.articulos, "ARTICULOS", kArticulos, "Copiando Datos de Articulos...",
                             "Este Articulo ", "DESCRIPCION", [&destino](const Row &f) {
                                 // One mark and one parameter: an article is the same when its
                                 // description matches, whatever its ARTICULO says.
                                 return std::pair{
                                     destino.ciEquals(QStringLiteral("DESCRIPCION"), QStringLiteral("?")),
                                     QVariantList{f.text(QStringLiteral("DESCRIPCION"))}};
                             });
    // A run that wrote nothing has nothing to commit. A failed commit sets the same `error` as a
    // failed statement, so it takes the rollback below and isn't announced as copied.
    if (bien && c.escrito) {
        if (auto s = tx.commit(); !s)
            c.error = s.error();
    }
    // Also catches a transaction that could not begin. The rollback comes before the progress
    // line, so the list tells of the error when the changes are already undone.
    if (c.error) {
        tx.rollback();
        r.error = c.error;
        if (avance)
            avance(lineaErrorMigracion(QStringLiteral("ModMigrarDatos"), QStringLiteral("CopiarACFDi"),
                                       *c.error));
        return r;
    }
    // Only an error-free run gets here, so `escrito` now means written and committed.
    r.avisoCopiados = c.escrito;
    return r;
}

} // namespace maintenance

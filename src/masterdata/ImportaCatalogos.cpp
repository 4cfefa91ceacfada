/*
 * Imports one catalog from an Excel workbook into its database table. An entry function finds the
 * catalog by name, and the import then checks permission, file, format, sheets and columns before
 * any row is written. The reader turns each sheet row into column values, drops repeated keys and
 * passes blocks of rows to the writer, whose transaction is completed only after everything was
 * read and accepted. Reading failures, refused values and a stop by the operator are kept as
 * separate states, because each ends the import differently. A session can keep a workbook open so
 * that several catalogs are taken from one file.
 */
#include "masterdata/ImportaCatalogos.h"

#include "platform/text/Decimal.h"
#include "shell/Permisos.h"

#include <QFileInfo>
#include <QSet>

#include <charconv>

namespace masterdata {

using platform::db::ColumnInfo;
using platform::db::SqlType;
using platform::workbook::Workbook;

namespace {

// A box of the import whose fixed text is followed, after a blank line, by the cause the
// workbook or the database gave, so that a damaged file is named as such.
QString conCausa(const QString &texto, const platform::Error &causa)
{
    return texto + QStringLiteral("\n\n") + causa.text();
}

// The operator may not import: told in the refusal's own words, kept for the caller.
bool rechaza(ContextoImportacion &ctx, const platform::Error &e)
{
    // Kept in the context as well as shown, so the caller can tell a refusal from other failures.
    // A validation refusal is shown as information, any other error as critical.
    ctx.rechazo = e;
    if (e.kind == platform::ErrorKind::Validation)
        ctx.sink.info(texto::kTelorin, e.message);
    else
        ctx.sink.critical(texto::kTelorin, e.text());
    return false;
}

platform::Error errorLectura(const QString &mensaje, const QString &detalle = {})
{
    return platform::Error{platform::ErrorKind::Parse, QStringLiteral("catalogo.lectura"), mensaje, detalle};
}

// A value its column cannot take. fila() keeps the first such error and lets the reading go on,
// unlike an errorLectura, which ends it.
platform::Error rechazo(const Catalogo &cat, const QString &detalle)
{
    return platform::Error{platform::ErrorKind::Validation, QStringLiteral("catalogo.valor"),
                           QStringLiteral("Valor no admitido en el catálogo %1").arg(cat.nombre), detalle};
}

// Appends a value to a row's key in the form SQL Server's default collation compares it: without
// regard to letter case and to blanks at the end.
void agregaComparable(QString &llave, QStringView s)
{
    // Only plain blanks at the end are dropped; leading ones still make a different key.
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == QLatin1Char(' '))
        --e;
    s = s.left(e);
    // A single character outside ASCII sends the whole text through the full case mapping; pure
    // ASCII takes the quicker path below.
    for (const QChar c : s)
        if (c.unicode() >= 0x80) {
            llave += s.toString().toLower(); // full case mapping, which may change the length
            return;
        }
    // The key grows once and is filled in place. Adding 32 turns "A" (65) into "a" (97), so "MEX
    // " is appended as "mex".
    const qsizetype antes = llave.size();
    llave.resize(antes + s.size());
    QChar *d = llave.data() + antes;
    for (const QChar c : s)
        *d++ = c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 32) : c;
}

void agregaEntero(QString &llave, qint64 v)
{
    // A 64-bit number needs at most 20 characters with its sign, so the conversion cannot run out
    // of room.
    char digitos[24];
    const auto r = std::to_chars(digitos, digitos + sizeof digitos, v);
    llave += QLatin1StringView(digitos, r.ptr - digitos);
}

// Accepts one optional sign and then at least one ASCII digit, to the end of the text. "+", "1.0"
// and "1 2" fail, as does an empty text, which the caller handles before.
bool esEnteroTexto(const QString &s)
{
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// One value of a catalog row as its column stores it: a whole number or a text.
struct ValorTabla {
    // Tells which of the two fields below holds the value. These objects are reused from row to
    // row, so the other field may still carry an earlier row's content.
    bool entero = false;
    qint64 numero = 0;
    QString texto;
};

namespace {

void ponTexto(ValorTabla &v, QString s)
{
    v.entero = false;
    v.texto = std::move(s);
}

void ponEntero(ValorTabla &v, qint64 n)
{
    v.entero = true;
    v.numero = n;
}

// One cell's value in the form its column stores it; when a key is given, the form the duplicate
// check compares is appended to it.
platform::Status valorColumna(const Catalogo &cat, const ColumnaCatalogo &col, const ColumnInfo *info,
                              const Celda &celda, int fila, ValorTabla &valor, QString *llave)
{
    // The row number is the count over all sheets read so far, not the position in the current
    // sheet. As a lambda, the text is built only when a value is refused.
    const auto donde = [&] { return QStringLiteral("%1, fila %2").arg(col.columna).arg(fila); };
    switch (col.valor) {
    case Valor::Texto: {
        const QString s = col.mascara.isEmpty() ? valorPlano(celda) : conMascara(celda, col.mascara);
        // Without column information, or with a length of 0, no width is enforced.
        const int ancho = info ? info->type.length : 0;
        if ((info && (info->type.type == SqlType::VarChar || info->type.type == SqlType::Char ||
                      info->type.type == SqlType::NVarChar)) &&
            ancho > 0 && s.size() > ancho)
            return rechazo(
                cat, QStringLiteral("%1: «%2» excede %3 caracteres").arg(donde(), s.left(60)).arg(ancho));
        // An empty cell is stored as the empty text, never as NULL.
        if (llave)
            agregaComparable(*llave, s);
        // The text is stored with its own case and trailing blanks; only the key received the
        // folded form.
        ponTexto(valor, s);
        return {};
    }
    case Valor::EnteroSinComillas: {
        const auto n = leeNumero(celda);
        const auto v = n ? enteroTruncado(*n) : std::nullopt;
        // Besides cells that are no number, those outside the 32-bit range are refused here, with
        // the column and row named, before they reach the database.
        if (!v || *v < INT32_MIN || *v > INT32_MAX)
            return rechazo(
                cat,
                QStringLiteral("%1: «%2» no es un número entero").arg(donde(), valorPlano(celda).left(60)));
        ponEntero(valor, *v);
        if (llave)
            agregaEntero(*llave, *v);
        return {};
    }
    case Valor::EnteroEntreComillas: {
        const QString s = recortaBlancos(valorPlano(celda));
        qint64 v = 0;
        bool ok = s.isEmpty(); // SQL Server converts the empty text to 0
        // At most 12 characters always fit in 64 bits, so the conversion itself cannot overflow
        // and the 32-bit test decides: "2147483647" passes, "2147483648" does not.
        if (!ok && esEnteroTexto(s) && s.size() <= 12) {
            v = s.toLongLong(&ok);
            ok = ok && v >= INT32_MIN && v <= INT32_MAX;
        }
        if (!ok)
            return rechazo(cat, QStringLiteral("%1: «%2» no es un número entero").arg(donde(), s.left(60)));
        ponEntero(valor, v);
        if (llave)
            agregaEntero(*llave, v);
        return {};
    }
    case Valor::DecimalSinComillas: {
        const auto n = leeNumero(celda);
        // The refusal without detail only carries the failure to the test below, which replaces it
        // with one naming the column, the row and the cell's text.
        auto d = n ? platform::Decimal::parse(textoDecimal(*n))
                   : platform::Result<platform::Decimal>(rechazo(cat, {}));
        if (!d)
            return rechazo(
                cat, QStringLiteral("%1: «%2» no es un número").arg(donde(), valorPlano(celda).left(60)));
        if (info && info->type.type == SqlType::Decimal && info->type.precision > 0) {
            // Precision 5 and scale 2 leave three digits before the point. Rounding comes first
            // because it can add one: 999.996 becomes 1000.00, whose four digits are refused.
            const int enteros = info->type.precision - info->type.scale;
            const platform::Decimal d2 = d->round(info->type.scale);
            const QString digitos = d2.abs().toString().section(QLatin1Char('.'), 0, 0);
            // A whole part of "0" takes no room, so 0.16 fits a column whose precision equals its
            // scale.
            if (digitos != QLatin1String("0") && digitos.size() > enteros)
                return rechazo(
                    cat,
                    QStringLiteral("%1: %2 excede la precisión de la columna").arg(donde(), d2.toString()));
            d = d2;
        }
        ponTexto(valor, d->toString());
        // The key uses the same text that is stored, after any rounding, so two numbers that round
        // alike count as equal.
        if (llave)
            *llave += valor.texto;
        return {};
    }
    }
    return {};
}

// Reads the catalog's sheets and rewrites its table as the rows come. The boxes of the reading
// come first and, as when a catalog was read whole before it was written, a failure to read wins
// over a failure to write: the sheets are read to their end either way.
bool carga(ContextoImportacion &ctx, Workbook &libro, const Catalogo &cat, const QList<ColumnInfo> &columnas)
{
    EscritorCatalogo escritor(ctx.db, cat, ctx.quien);
    // Each block goes to the writer as soon as it is full, so the whole catalog is never held in
    // memory. Its outcome is taken from termina() below.
    LectorCatalogo lector(cat, columnas, [&](BloqueFilas &&b) { escritor.escribe(b); });
    // The total is given as 0 because the number of rows is known only at the end; a false answer
    // from the progress object stops the reader.
    if (ctx.avance)
        lector.alAvanzar([&](int filas) {
            return ctx.avance->advance(filas, 0,
                                       QStringLiteral("%1: %2 filas leídas").arg(cat.nombre).arg(filas));
        });
    lector.lee(libro);
    if (lector.detenido()) {
        // The writer goes without termina(): its transaction rolls back, the table as it was.
        ctx.detenido = true;
        return false;
    }

    // Shown after the stop test, so an import halted by the operator brings up no reading box.
    for (const platform::Message &m : lector.avisos())
        ctx.sink.show(m);
    if (!lector.leido())
        return false;
    // termina() is reached only when no value was refused; otherwise the first refused value
    // becomes the result and the writer is left unfinished.
    const platform::Status st = lector.valores() ? escritor.termina() : lector.valores();
    // The operator's right may be refused at writing time too; that is told as a refusal and not
    // as a failed save.
    if (!st && escritor.rechazado())
        return rechaza(ctx, st.error());
    if (!st) {
        ctx.sink.critical(
            texto::kTelorin,
            conCausa(QStringLiteral("No se pudo guardar el catálogo %1; conserva sus datos anteriores.")
                         .arg(cat.nombre),
                     st.error()));
        return false;
    }
    platform::advance(ctx.avance, lector.filas(), lector.filas()); // done: a stop now changes nothing
    return true;
}

bool importa(ContextoImportacion &ctx, const QString &ruta, const Catalogo &cat)
{
    // Refused before the workbook is read; the writer asks again when it writes.
    if (auto v = shell::CompruebaPermiso(ctx.db, ctx.quien.usuario, std::nullopt); !v)
        return rechaza(ctx, v.error());
    if (!ExisteArchivo(ruta))
        return false;

    const auto formato = formatoPorRuta(ruta);
    if (!formato) {
        ctx.sink.info(texto::kTituloProveedor, texto::kSinProveedor);
        ctx.sink.info(texto::kTelorin, texto::kNoProveedorServicios);
        return false;
    }
    // Owns the workbook when there is no session; with one, the session owns it and only the plain
    // pointer is set. It must live until carga() returns.
    std::unique_ptr<Workbook> propio;
    Workbook *libro = nullptr;
    if (ctx.sesion) {
        auto r = ctx.sesion->abre(ruta, *formato, ctx.limites);
        if (r)
            libro = *r;
        else {
            ctx.sink.info(texto::kTituloProveedor, conCausa(texto::kSinProveedor, r.error()));
            ctx.sink.info(texto::kTelorin, texto::kNoProveedorServicios);
            return false;
        }
    } else {
        auto r = Workbook::open(ruta, *formato, ctx.limites);
        if (!r) {
            ctx.sink.info(texto::kTituloProveedor, conCausa(texto::kSinProveedor, r.error()));
            ctx.sink.info(texto::kTelorin, texto::kNoProveedorServicios);
            return false;
        }
        propio = std::move(*r);
        libro = propio.get();
    }

    // Every sheet must be present before anything is written, as a catalog may be split over
    // several.
    for (const QString &hoja : cat.hojas)
        if (libro->sheetIndex(hoja) < 0) {
            ctx.sink.info(texto::kTelorin, texto::kSinHoja);
            return false;
        }

    auto columnas = columnasTabla(ctx.db, cat.tabla);
    if (!columnas) {
        ctx.sink.critical(
            texto::kTelorin,
            conCausa(QStringLiteral("No se pudo leer la estructura del catálogo %1.").arg(cat.nombre),
                     columnas.error()));
        return false;
    }
    if (columnas->isEmpty()) {
        ctx.sink.info(texto::kTelorin, texto::kSinTabla);
        return false;
    }

    // Every column of the table must head a column of some sheet of the workbook.
    QSet<QString> encabezados;
    // Headings are gathered from all sheets, trimmed and in capitals, so a column may come from
    // any of them.
    for (int s = 0; s < libro->sheetNames().size(); ++s) {
        auto h = libro->headers(s);
        if (!h) {
            ctx.sink.critical(texto::kTelorin,
                              conCausa(QStringLiteral("No se pudo leer el libro de Excel."), h.error()));
            return false;
        }
        for (const QString &e : std::as_const(*h))
            encabezados.insert(e.trimmed().toUpper());
    }
    // A column marked optional may be missing from the workbook; the reader then fills it from an
    // empty cell.
    const auto opcional = [&cat](const QString &columna) {
        for (const ColumnaCatalogo &k : cat.columnas)
            if (k.opcional && k.columna.compare(columna, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // This compares the table's own column names with the headings, while leeHoja looks each
    // column up by the heading the catalog gives it.
    for (const ColumnInfo &c : std::as_const(*columnas))
        if (!encabezados.contains(c.name.toUpper()) && !opcional(c.name))
            return false;

    return carga(ctx, *libro, cat, *columnas);
}

bool importaDe(ModuloCatalogo modulo, ContextoImportacion &ctx, const QString &ruta, const QString &nombre)
{
    const Catalogo *cat = buscaCatalogo(nombre);
    // A known name from another module is turned away like an unknown one, so each entry imports
    // only its own catalogs.
    if (!cat || cat->modulo != modulo)
        return false;
    return importa(ctx, ruta, *cat);
}

} // namespace

// ---- Session -------------------------------------------------------------------------------

platform::Result<Workbook *> SesionLibro::abre(const QString &ruta, Workbook::Format formato,
                                               const platform::workbook::Limits &limites)
{
    const QFileInfo info(ruta);
    // A failed opening is remembered too, so a damaged file is not parsed again for each catalog.
    // A change of size or modification time makes the session open the file anew.
    const bool mismo = (m_libro || m_fallo) && ruta == m_ruta && formato == m_formato &&
                       info.size() == m_tamano && info.lastModified() == m_modificado;
    if (!mismo) {
        // The old workbook is released before the next is opened; pointers that earlier calls
        // returned for it are invalid from here on.
        m_libro.reset();
        m_fallo.reset();
        m_ruta = ruta;
        m_formato = formato;
        m_tamano = info.size();
        m_modificado = info.lastModified();
        auto r = Workbook::open(ruta, formato, limites);
        if (r)
            m_libro = std::move(*r);
        else
            m_fallo = r.error();
    }
    if (m_fallo)
        return *m_fallo;
    // The session keeps ownership: the pointer serves until another file, or a changed one, is
    // opened.
    return m_libro.get();
}

// ---- Steps ---------------------------------------------------------------------------------

bool ExisteArchivo(const QString &ruta)
{
    if (ruta.isEmpty())
        return false;
    const QFileInfo info(ruta);
    // A folder does not count as a file.
    return info.exists() && !info.isDir();
}

std::optional<Workbook::Format> formatoPorRuta(const QString &ruta)
{
    if (ruta.isEmpty())
        return std::nullopt;
    // Only the last letter of the path is looked at, in either case: "lista.xls" ends in S,
    // "lista.XLSX" in X, and "lista.xlsm" gives no format.
    switch (ruta.back().toUpper().unicode()) {
    case 'S': return Workbook::Format::Xls;
    case 'X': return Workbook::Format::Xlsx;
    default: return std::nullopt;
    }
}

// ---- Reader --------------------------------------------------------------------------------

LectorCatalogo::LectorCatalogo(const Catalogo &cat, const QList<ColumnInfo> &columnas, Entrega entrega)
    : m_cat(cat), m_columnas(columnas), m_entrega(std::move(entrega))
{
    // Each entry points into m_columnas, so that list must not change while the reader lives. A
    // catalog column the table lacks keeps a null pointer, and its values skip the width and
    // precision checks.
    m_info.assign(cat.columnas.size(), nullptr);
    for (size_t k = 0; k < cat.columnas.size(); ++k)
        for (const ColumnInfo &c : std::as_const(m_columnas))
            if (c.name.compare(cat.columnas[k].columna, Qt::CaseInsensitive) == 0)
                m_info[k] = &c;
    // Sized once for a row and overwritten by each one, which spares an allocation per row.
    m_celdas.resize(cat.columnas.size());
    m_fila.resize(cat.columnas.size());
}

// Defined here because destroying the row buffer needs the full ValorTabla, which only this source
// defines.
LectorCatalogo::~LectorCatalogo() = default;

void LectorCatalogo::lee(Workbook &libro)
{
    // Starts as true and is cleared by a stop, a failed sheet or an empty one; nothing sets it
    // back during the reading.
    m_leido = true;
    for (const QString &hoja : m_cat.hojas) {
        int filas = 0;
        const platform::Status st = leeHoja(libro, hoja, filas);
        // Tested before the status because a stop also comes back as an error, and it must not
        // leave a reading notice.
        if (m_detenido) {
            m_leido = false;
            m_bloque = {};
            return;
        }
        if (!st) {
            m_avisos.append({m_cat.tituloError, conCausa(texto::kErrorLectura, st.error()),
                             platform::Icon::Information, platform::Buttons::Ok});
            m_leido = false;
            break;
        }
        // The remaining sheets are still read after an empty one, so every empty sheet adds its
        // own notice.
        if (filas == 0) {
            m_avisos.append(
                {texto::kTelorin, texto::kSinRegistros, platform::Icon::Information, platform::Buttons::Ok});
            m_leido = false; // a catalog split over sheets is whole only with every part
        }
    }
    // Hands over the last block, which is seldom full.
    entrega();
}

platform::Status LectorCatalogo::leeHoja(Workbook &libro, const QString &hoja, int &filas)
{
    const int indice = libro.sheetIndex(hoja);
    if (indice < 0)
        return errorLectura(QStringLiteral("Falta la hoja %1").arg(hoja));
    auto encabezados = libro.headers(indice);
    if (!encabezados)
        return encabezados.error();
    // Positions are looked up anew for each sheet, since sheets may order their columns
    // differently; -1 marks a heading the sheet lacks.
    std::vector<int> fuente(m_cat.columnas.size(), -1);
    for (size_t k = 0; k < fuente.size(); ++k)
        fuente[k] = platform::workbook::headerIndex(*encabezados, m_cat.columnas[k].encabezado);
    return libro.readRows(indice, [&](const QList<Celda> &celdas) -> platform::Status {
        // This counter belongs to the sheet and shows whether it was empty, while m_filas runs on
        // over all sheets.
        ++filas;
        if (auto st = fila(celdas, fuente, hoja, filas); !st)
            return st;
        // Asked after each row. The error returned ends readRows early, and m_detenido tells lee()
        // that it was a stop and not a damaged sheet.
        if (m_avance && !m_avance(m_filas)) {
            m_detenido = true;
            return platform::stopped(QStringLiteral("Importación detenida"));
        }
        return {};
    });
}

platform::Status LectorCatalogo::fila(const QList<Celda> &celdas, const std::vector<int> &fuente,
                                      const QString &hoja, int filaHoja)
{
    ++m_filas;
    const size_t n = m_cat.columnas.size();
    for (size_t k = 0; k < n; ++k) {
        const ColumnaCatalogo &col = m_cat.columnas[k];
        const int i = fuente[k];
        // Found only when a row is read, so a sheet without rows is reported as empty and not as
        // lacking the column.
        if (i < 0 && !col.opcional)
            return errorLectura(
                QStringLiteral("La hoja %1 no tiene la columna %2").arg(hoja, col.encabezado));
        static const Celda kVacia;
        const Celda &c = i < 0 ? kVacia : celdas[i];
        const bool vacia = c.isEmpty();
        switch (col.lectura) {
        // An empty cell becomes an empty text in all the modes that handle emptiness here, so
        // later steps see one form of it.
        case Lectura::Cruda: m_celdas[k] = vacia ? Celda::ofText(QString()) : c; break;
        case Lectura::Limpia:
            m_celdas[k] = Celda::ofText(vacia ? QString() : LimpiaTextoCatalogo(valorPlano(c)));
            break;
        case Lectura::LimpiaCE:
            m_celdas[k] = Celda::ofText(vacia ? QString() : LimpiaTextoCatalogoCE(valorPlano(c)));
            break;
        // Adding 1 to the row number in the message accounts for the heading row: the first data
        // row is row 2 of the sheet.
        case Lectura::Porcentaje: {
            auto p = porcentajeVariacion(c);
            if (!p)
                return errorLectura(p.error().message +
                                        QStringLiteral(" (hoja %1, fila %2)").arg(hoja).arg(filaHoja + 1),
                                    p.error().detail);
            m_celdas[k] = std::move(*p);
            break;
        }
        }
    }
    if (!m_valores)
        return {}; // the rest is still read, since a failure to read is the one shown

    // The row in the form its table stores it, and the duplicate rule on its key.
    const bool conLlave = m_cat.sinDuplicados();
    m_llave.clear();
    for (size_t k = 0; k < n; ++k) {
        const ColumnaCatalogo &col = m_cat.columnas[k];
        const bool enLlave = conLlave && col.enLlave;
        if (auto st = valorColumna(m_cat, col, m_info[k], m_celdas[k], m_filas, m_fila[k],
                                   enLlave ? &m_llave : nullptr);
            !st) {
            // The first refused value is kept and the pending block dropped. Success is returned
            // on purpose, so that the sheets are read to their end and a later reading failure can
            // still be found.
            m_valores = st;
            m_bloque = {};
            return {};
        }
        // Keeps neighbouring values apart: without it "AB" and "C" would make the same key as "A"
        // and "BC".
        if (enLlave)
            m_llave += QChar(0x1F);
    }
    if (conLlave) {
        // An unchanged size after the insert means the key was already there, so the first row
        // with a key is kept and later ones are skipped, though they still count in m_filas.
        const qsizetype antes = m_vistas.size();
        m_vistas.insert(m_llave);
        if (m_vistas.size() == antes)
            return {}; // repeats an earlier row's key
    }
    for (const ValorTabla &v : m_fila) {
        BloqueFilas::Valor &w = m_bloque.valores.emplace_back();
        if (v.entero) {
            w.numero = v.numero;
            continue;
        }
        QByteArray &t = m_bloque.textos;
        // Texts share one UTF-8 buffer and are kept as start and length, because a pointer would
        // be lost when the buffer grows and moves.
        w.inicio = t.size();
        // Grows by the most the text could need, then is cut back to what was written. "MÉXICO"
        // has 6 characters but takes 7 bytes, so as the first text it gets start 0 and length 7,
        // and the next one starts at 7.
        t.resize(w.inicio + m_utf8.requiredSpace(v.texto.size()));
        char *fin = m_utf8.appendToBuffer(t.data() + w.inicio, v.texto);
        w.largo = fin - (t.data() + w.inicio);
        t.resize(w.inicio + w.largo);
    }
    if (++m_bloque.filas == kFilasPorBloque)
        entrega();
    return {};
}

void LectorCatalogo::entrega()
{
    // After a refused value nothing more goes to the writer.
    if (m_bloque.filas > 0 && m_valores)
        m_entrega(std::move(m_bloque));
    // The block was moved from, so it is replaced before reuse; the room for a full block is then
    // reserved at once.
    m_bloque = {};
    m_bloque.valores.reserve(size_t(kFilasPorBloque) * m_cat.columnas.size());
}

// ---- Entries -------------------------------------------------------------------------------

bool ImportaCatalogo33(ContextoImportacion &ctx, const QString &ruta, const QString &nombre)
{
    return importaDe(ModuloCatalogo::Base, ctx, ruta, nombre);
}

bool ImportaCatalogoTipoCadenaPago(ContextoImportacion &ctx, const QString &ruta, const QString &nombre)
{
    return importaDe(ModuloCatalogo::TipoCadenaPago, ctx, ruta, nombre);
}

bool ImportaCatalogoCE(ContextoImportacion &ctx, const QString &ruta, const QString &nombre)
{
    return importaDe(ModuloCatalogo::ComercioExterior, ctx, ruta, nombre);
}

bool ImportaCatalogoNotarios(ContextoImportacion &ctx, const QString &ruta, const QString &nombre)
{
    return importaDe(ModuloCatalogo::Notarios, ctx, ruta, nombre);
}

bool ImportaCatalogo(ContextoImportacion &ctx, const QString &ruta, const QString &nombre)
{
    // Finds the module that owns the name and goes through its entry, which looks the name up
    // again and confirms the module. An unknown name gives false without a box.
    const Catalogo *cat = buscaCatalogo(nombre);
    if (!cat)
        return false;
    switch (cat->modulo) {
    case ModuloCatalogo::Base: return ImportaCatalogo33(ctx, ruta, nombre);
    case ModuloCatalogo::TipoCadenaPago: return ImportaCatalogoTipoCadenaPago(ctx, ruta, nombre);
    case ModuloCatalogo::ComercioExterior: return ImportaCatalogoCE(ctx, ruta, nombre);
    case ModuloCatalogo::Notarios: return ImportaCatalogoNotarios(ctx, ruta, nombre);
    }
    return false;
}

} // namespace masterdata

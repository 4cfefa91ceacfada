#include "masterdata/ImportaCatalogos.h"

#include <QFileInfo>
#include <QSet>

namespace masterdata {

using platform::workbook::Workbook;

namespace {

// A box of the import whose fixed text is followed, after a blank line, by the cause the
// workbook or the database gave, so that a damaged file is named as such.
QString conCausa(const QString &texto, const platform::Error &causa)
{
    return texto + QStringLiteral("\n\n") + causa.text();
}

platform::Error errorLectura(const QString &mensaje, const QString &detalle = {})
{
    return platform::Error{platform::ErrorKind::Parse, QStringLiteral("catalogo.lectura"), mensaje, detalle};
}

bool importa(ContextoImportacion &ctx, const QString &ruta, const Catalogo &cat)
{
    if (!ExisteArchivo(ruta))
        return false;

    const auto formato = formatoPorRuta(ruta);
    if (!formato) {
        ctx.sink.info(texto::kTituloProveedor, texto::kSinProveedor);
        ctx.sink.info(texto::kTelorin, texto::kNoProveedorServicios);
        return false;
    }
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
    for (const QString &c : std::as_const(*columnas))
        if (!encabezados.contains(c))
            return false;

    BufferCatalogo buffer;
    const bool leido = LeeHojaCatalogo(ctx, *libro, cat, buffer);
    propio.reset(); // the workbook is closed before the table is written
    if (!leido)
        return false;

    if (auto st = GuardaCatalogo(ctx.db, cat, buffer); !st) {
        ctx.sink.critical(
            texto::kTelorin,
            conCausa(QStringLiteral("No se pudo guardar el catálogo %1; conserva sus datos anteriores.")
                         .arg(cat.nombre),
                     st.error()));
        return false;
    }
    return true;
}

bool importaDe(ModuloCatalogo modulo, ContextoImportacion &ctx, const QString &ruta, const QString &nombre)
{
    const Catalogo *cat = buscaCatalogo(nombre);
    if (!cat || cat->modulo != modulo)
        return false;
    return importa(ctx, ruta, *cat);
}

} // namespace

// ---- Buffer --------------------------------------------------------------------------------

void BufferCatalogo::redimensiona(int columnas)
{
    m_columnas = columnas;
    m_filas = 0;
    m_bloques.clear();
}

int BufferCatalogo::agregaFila()
{
    if (m_filas % kFilasPorBloque == 0)
        m_bloques.push_back(std::make_unique<Celda[]>(size_t(kFilasPorBloque) * size_t(m_columnas)));
    return ++m_filas;
}

Celda &BufferCatalogo::celda(int fila, int columna)
{
    const int i = fila - 1;
    return m_bloques[size_t(i / kFilasPorBloque)]
                    [size_t(i % kFilasPorBloque) * size_t(m_columnas) + size_t(columna - 1)];
}

void BufferCatalogo::escribe(int fila, int columna, Celda valor)
{
    celda(fila, columna) = std::move(valor);
}

const Celda &BufferCatalogo::lee(int fila, int columna) const
{
    return const_cast<BufferCatalogo *>(this)->celda(fila, columna);
}

// ---- Session -------------------------------------------------------------------------------

platform::Result<Workbook *> SesionLibro::abre(const QString &ruta, Workbook::Format formato,
                                               const platform::workbook::Limits &limites)
{
    const QFileInfo info(ruta);
    const bool mismo = (m_libro || m_fallo) && ruta == m_ruta && formato == m_formato &&
                       info.size() == m_tamano && info.lastModified() == m_modificado;
    if (!mismo) {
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
    return m_libro.get();
}

// ---- Steps ---------------------------------------------------------------------------------

bool ExisteArchivo(const QString &ruta)
{
    if (ruta.isEmpty())
        return false;
    const QFileInfo info(ruta);
    return info.exists() && !info.isDir();
}

std::optional<Workbook::Format> formatoPorRuta(const QString &ruta)
{
    if (ruta.isEmpty())
        return std::nullopt;
    switch (ruta.back().toUpper().unicode()) {
    case 'S': return Workbook::Format::Xls;
    case 'X': return Workbook::Format::Xlsx;
    default: return std::nullopt;
    }
}

bool LeeHojaCatalogo(ContextoImportacion &ctx, Workbook &libro, const Catalogo &cat, BufferCatalogo &buffer)
{
    const int n = int(cat.columnas.size());
    buffer.redimensiona(n);
    bool todasConFilas = true;
    for (const QString &hoja : cat.hojas) {
        const int indice = libro.sheetIndex(hoja);
        platform::Status st;
        int filas = 0;
        if (indice < 0) {
            st = errorLectura(QStringLiteral("Falta la hoja %1").arg(hoja));
        } else if (auto encabezados = libro.headers(indice); !encabezados) {
            st = encabezados.error();
        } else {
            std::vector<int> fuente(size_t(n), -1);
            for (int k = 0; k < n; ++k)
                fuente[size_t(k)] =
                    platform::workbook::headerIndex(*encabezados, cat.columnas[size_t(k)].encabezado);
            st = libro.readRows(indice, [&](const QList<Celda> &celdas) -> platform::Status {
                ++filas;
                const int r = buffer.agregaFila();
                for (int k = 0; k < n; ++k) {
                    const ColumnaCatalogo &col = cat.columnas[size_t(k)];
                    const int i = fuente[size_t(k)];
                    if (i < 0)
                        return errorLectura(
                            QStringLiteral("La hoja %1 no tiene la columna %2").arg(hoja, col.encabezado));
                    const Celda &c = celdas[i];
                    const bool vacia = c.isEmpty();
                    switch (col.lectura) {
                    case Lectura::Cruda:
                        buffer.escribe(r, k + 1, vacia ? Celda::ofText(QString()) : c);
                        break;
                    case Lectura::Limpia:
                        buffer.escribe(r, k + 1,
                                       Celda::ofText(vacia ? QString() : LimpiaTextoCatalogo(valorPlano(c))));
                        break;
                    case Lectura::LimpiaCE:
                        buffer.escribe(
                            r, k + 1,
                            Celda::ofText(vacia ? QString() : LimpiaTextoCatalogoCE(valorPlano(c))));
                        break;
                    case Lectura::Porcentaje: {
                        auto p = porcentajeVariacion(c);
                        if (!p)
                            return errorLectura(
                                p.error().message +
                                    QStringLiteral(" (hoja %1, fila %2)").arg(hoja).arg(filas + 1),
                                p.error().detail);
                        buffer.escribe(r, k + 1, *p);
                        break;
                    }
                    }
                }
                return {};
            });
        }
        if (!st) {
            ctx.sink.info(cat.tituloError, conCausa(texto::kErrorLectura, st.error()));
            return false;
        }
        if (filas == 0) {
            ctx.sink.info(texto::kTelorin, texto::kSinRegistros);
            todasConFilas = false; // a catalog split over sheets is whole only with every part
        }
    }
    return todasConFilas;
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

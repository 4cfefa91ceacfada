/*
 * Holds the browser's fixed vocabulary and the checks that need no database. One document kind has
 * three spellings: the text in the kind list, the header table, and the name stored with a series;
 * each has its own function, and they are not interchangeable. The grid's cells and headers are
 * two parallel lists that must keep the same order.
 */
#include "documents/Documentos.h"

#include "shell/CompletaLista.h"

namespace documents {

QString textoTipo(TipoDocumento t)
{
    switch (t) {
    case TipoDocumento::Arrendamientos: return QStringLiteral("Arrendamientos");
    case TipoDocumento::RecibosPago: return QStringLiteral("Recibo de Pagos");
    // With no default label, a compiler that warns about unhandled enumerators can point here when
    // a kind is added.
    case TipoDocumento::Ninguno: break;
    }
    return {};
}

// Compares against textoTipo itself, so the two functions stay inverse when a text changes. Any
// other text, the empty one included, gives Ninguno.
TipoDocumento tipoDeTexto(const QString &texto)
{
    if (texto == textoTipo(TipoDocumento::Arrendamientos))
        return TipoDocumento::Arrendamientos;
    if (texto == textoTipo(TipoDocumento::RecibosPago))
        return TipoDocumento::RecibosPago;
    return TipoDocumento::Ninguno;
}

QString TablaDocumento(TipoDocumento t)
{
    switch (t) {
    case TipoDocumento::Arrendamientos: return QStringLiteral("HONORARIOS");
    case TipoDocumento::RecibosPago: return QStringLiteral("PAGOS");
    case TipoDocumento::Ninguno: break;
    }
    return {};
}

QString tipoSerie(TipoDocumento t)
{
    switch (t) {
    case TipoDocumento::Arrendamientos: return QStringLiteral("Arrendamientos");
    // Differs from textoTipo, which gives "Recibo de Pagos": searching the series with that text
    // would not match the name returned here.
    case TipoDocumento::RecibosPago: return QStringLiteral("Pagos");
    case TipoDocumento::Ninguno: break;
    }
    return {};
}

QString tablaDetalle(const QString &tabla)
{
    if (tabla == QStringLiteral("HONORARIOS"))
        return QStringLiteral("DETHONORARIOS");
    if (tabla == QStringLiteral("PAGOS"))
        return QStringLiteral("DETPAGOS");
    return {};
}

// The checks run in order and stop at the first failure, so the operator sees one message at a
// time; nullopt means the search may run.
shell::Revision ValidaFiltros(const FiltrosDocumentos &f)
{
    const auto aviso = [](const char *campo, const char *texto) {
        return shell::Aviso{QString::fromLatin1(campo), QString::fromUtf8(texto), QStringLiteral("TELORINA"),
                            platform::Icon::Warning};
    };
    if (f.sucursal.isEmpty())
        return aviso("cmbSucursal",
                     "Seleccione una Sucursal para realizar la busqueda del Documento Fiscal.");
    if (f.tipo == TipoDocumento::Ninguno)
        return aviso("cmbDocumento",
                     "Seleccione un Tipo de Documento para realizar la busqueda del Documento Fiscal.");
    // Dates count only while the date filter is on. Equal dates pass and mean a single day. No
    // control is named.
    if (f.conFecha && f.desde > f.hasta)
        return aviso("", "La Fecha Inicial no puede ser mayor que la Fecha Final.");
    return std::nullopt;
}

QStringList FilaDocumento::celdas() const
{
    // The order must match encabezadosDocumentos: a cell moved here without its header would show
    // under the wrong title.
    return {serie,
            QString::number(folio),
            serieReferencia,
            QString::number(folioReferencia),
            fecha,
            nombre,
            status,
            correo,
            sucursal,
            total,
            uuid,
            rfc};
}

QStringList encabezadosDocumentos()
{
    return {QStringLiteral("Serie"),
            QStringLiteral("Folio"),
            QStringLiteral("Serie Referencia"),
            QStringLiteral("Folio Referencia"),
            QStringLiteral("Fecha"),
            QStringLiteral("Nombre"),
            QStringLiteral("Status"),
            QStringLiteral("Correo"),
            QStringLiteral("Sucursal"),
            QStringLiteral("Total"),
            QStringLiteral("UUID"),
            QStringLiteral("RFCReceptor")};
}

std::optional<QString> completa(const QStringList &items, const QString &texto)
{
    return shell::CompletaDeLista(items, texto);
}

} // namespace documents

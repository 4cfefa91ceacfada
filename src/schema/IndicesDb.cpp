#include "schema/Esquema.h"

namespace schema {

const QList<IndiceEsquema> &indicesEsquema()
{
    static const QList<IndiceEsquema> indices = {
        {"IX_HONORARIOS_FOLIO", "HONORARIOS", {QStringLiteral("SUCURSAL"), QStringLiteral("FOLIO")}},
        {"IX_HONORARIOS_FECHA", "HONORARIOS", {QStringLiteral("SUCURSAL"), QStringLiteral("FECHA")}},
        {"IX_HONORARIOS_RFC", "HONORARIOS", {QStringLiteral("RFC")}},
        {"IX_PAGOS_FOLIO", "PAGOS", {QStringLiteral("SUCURSAL"), QStringLiteral("FOLIO")}},
        {"IX_PAGOS_FECHA", "PAGOS", {QStringLiteral("SUCURSAL"), QStringLiteral("FECHA")}},
        {"IX_PAGOS_RFC", "PAGOS", {QStringLiteral("RFC")}},
        {"IX_DATOSELECTRONICA_CODIGO", "DATOSELECTRONICA", {QStringLiteral("CODIGOCANCELACION")}},
    };
    return indices;
}

void CreaIndicesDocumentos(Entorno &e)
{
    // An index only speeds the searches up: a failure is logged, and the start goes on without a
    // message; the next start tries again.
    for (const auto &i : indicesEsquema()) {
        const QString nombre = QString::fromLatin1(i.nombre);
        auto existe = e.db.indexExists(nombre);
        if (!existe) {
            qCWarning(lcSchema, "index %s: %s", i.nombre, qUtf8Printable(existe.error().text()));
            continue;
        }
        if (*existe)
            continue;
        if (auto s = e.db.createIndex(nombre, QString::fromLatin1(i.tabla), i.columnas); !s)
            qCWarning(lcSchema, "index %s: %s", i.nombre, qUtf8Printable(s.error().text()));
    }
}

} // namespace schema

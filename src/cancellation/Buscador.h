#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace cancellation {

// The document kinds the cancellation browser lists: the entry of its list, the title above the
// grid and the header table.
struct TipoDocumento {
    QString entrada;
    QString titulo;
    QString tabla;
};
const QList<TipoDocumento> &TiposDocumento();

inline const QString kCancelada = QStringLiteral("Cancelada");
inline const QString kSinTimbrar = QStringLiteral("Sin Timbrar");
inline const QString kEnProcesoCancelacion = QStringLiteral("En Proceso De Cancelación");
inline const QString kTimbrada = QStringLiteral("Timbrada");

// The status of a listed document from its CANCELADA (NULL counts as cancelled), its UUID and
// its cancellation code.
QString EstadoDocumento(const QVariant &cancelada, const QString &uuid, const QString &codigo);

// The browser's filters; an empty text, folio 0 or `conFecha` false leave a filter out.
struct FiltroDocumentos {
    QString tabla;
    QString nombre;
    QString rfc;
    QString serie;
    int folio = 0;
    bool conFecha = false;
    QDate desde;
    QDate hasta;
};

struct FilaDocumento {
    QString serie;
    int folio = 0;
    QDate fecha;
    QString nombre;
    QString estado;
    QString sucursal;
    QString total;
    QString uuid;
    QString rfc;
};

// A document whose cancellation the tax authority still has in process, with its header table.
struct DocumentoEnProceso {
    QString serie;
    int folio = 0;
    QString tabla;
};

// --- database side ---
// The stamped documents (those with a DATOSELECTRONICA row) of `filtro.tabla` that pass the
// filters, by series and folio without filters and by folio with any; the dates include the
// whole last day.
platform::Result<QList<FilaDocumento>> BuscaDocumentos(platform::db::Db &db, const FiltroDocumentos &filtro);
// Every branch's invoice series for HONORARIOS and payment series for PAGOS, once each.
platform::Result<QStringList> LeeSeriesSucursales(platform::db::Db &db, const QString &tabla);
// The first document in process (code 211 or 214) found in one of the browser's tables.
platform::Result<std::optional<DocumentoEnProceso>> PrimerDocumentoEnProceso(platform::db::Db &db);

} // namespace cancellation

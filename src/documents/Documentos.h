#pragma once

#include "masterdata/ClienteDb.h"
#include "platform/Result.h"
#include "shell/Aviso.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db {
class Db;
}

namespace documents {

// The kinds of document the browser lists, each with its header table.
enum class TipoDocumento { Ninguno, Arrendamientos, RecibosPago };

// "Arrendamientos" and "Recibo de Pagos", as the kind list shows them.
QString textoTipo(TipoDocumento t);
TipoDocumento tipoDeTexto(const QString &texto);
// "HONORARIOS", "PAGOS"; empty for no kind.
QString TablaDocumento(TipoDocumento t);
// The name under which the series form records a series' kind ("Arrendamientos", "Pagos").
QString tipoSerie(TipoDocumento t);
// The detail table of a header table ("DETHONORARIOS", "DETPAGOS"); empty for any other.
QString tablaDetalle(const QString &tabla);

// The browser's filters as the window shows them. A text filter is in use when its text is not
// empty; its value is the trimmed text (a series of one blank lists the documents without series).
struct FiltrosDocumentos {
    QString sucursal;
    TipoDocumento tipo = TipoDocumento::Ninguno;
    QString nombre;
    QString rfc;
    QString serie;
    int folio = 0; // 0: no folio filter
    bool conFecha = false;
    QDate desde;
    QDate hasta;
};

// The first reason the filters allow no search: the control to paint and the message.
shell::Revision ValidaFiltros(const FiltrosDocumentos &f);

// One listed document, in the grid's column order.
struct FilaDocumento {
    QString serie;
    int folio = 0;
    QString serieReferencia;
    int folioReferencia = 0;
    QString fecha; // yyyy-MM-dd, empty when NULL
    QString nombre;
    QString status; // "Cancelada", "Sin Timbrar", "En Proceso De Cancelación", "Timbrada"
    QString correo;
    QString sucursal;
    QString total; // exact decimal text, "0" when NULL
    QString uuid;
    QString rfc;

    QStringList celdas() const;
};

inline const QString kCancelada = QStringLiteral("Cancelada");
inline const QString kSinTimbrar = QStringLiteral("Sin Timbrar");
inline const QString kEnProceso = QStringLiteral("En Proceso De Cancelación");
inline const QString kTimbrada = QStringLiteral("Timbrada");

// The twelve headers of the grid.
QStringList encabezadosDocumentos();

// Rows per page of the grid: the browser loads the next page when the operator scrolls to it.
inline constexpr int kFilasPorPagina = 200;

// --- database side ---

// The documents of the branch and kind that have electronic data, narrowed by the filters in
// use: ordered by series and folio with no filter, by folio otherwise. `desde` rows are skipped
// and at most `cuantas` are returned. Names and RFCs compare without regard to letter case.
platform::Result<QList<FilaDocumento>> BuscaDocumentos(platform::db::Db &db, const FiltrosDocumentos &f,
                                                       int desde = 0, int cuantas = kFilasPorPagina);

// How many documents of every kind and branch carry a UUID.
platform::Result<qint64> TotalDocumentosTimbrados(platform::db::Db &db);

// A document whose cancellation is in process (code '211' or '214'), the first one found.
struct DocumentoEnProceso {
    QString serie;
    int folio = 0;
    QString tabla; // PAGOS when a payment receipt has that series and folio, else HONORARIOS
};
platform::Result<std::optional<DocumentoEnProceso>> DocumentoEnCancelacion(platform::db::Db &db);

platform::Result<QStringList> LeeSucursales(platform::db::Db &db);
// The branch's series of the kind, in the order stored; a blank series as " ".
platform::Result<QStringList> SeriesDe(platform::db::Db &db, const QString &sucursal, TipoDocumento tipo);
// The distinct RFCs and names of the kind's table, ascending, without NULLs.
platform::Result<masterdata::ListasClientes> ClientesDe(platform::db::Db &db, TipoDocumento tipo);

// The customer type-ahead: the first item that begins with the text, letter case aside; nothing
// when no item does (or the text is empty).
std::optional<QString> completa(const QStringList &items, const QString &texto);

// A customer of the kind's table (NOMBRE, RFC) found by name or RFC; the last matching row
// decides, as several may match.
platform::Result<std::optional<masterdata::ClienteCatalogo>>
BuscaClienteDocumento(platform::db::Db &db, TipoDocumento tipo, bool porNombre, const QString &valor);

} // namespace documents

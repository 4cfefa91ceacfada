#pragma once

#include "masterdata/CatalogoTexto.h"
#include "masterdata/Catalogos.h"
#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "platform/workbook/Workbook.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace masterdata {

// The catalog row buffer: a reader fills it from the catalog's sheets, the writer empties it into
// the table. Rows and columns are numbered from 1.
class BufferCatalogo {
public:
    // Empties the buffer and gives it this many columns and no row.
    void redimensiona(int columnas);
    // Appends an empty row; returns its number.
    int agregaFila();
    void escribe(int fila, int columna, Celda valor);
    const Celda &lee(int fila, int columna) const;
    int filas() const { return m_filas; }
    int columnas() const { return m_columnas; }

private:
    // Rows are kept in blocks that never move, so a catalog of 145,000 rows grows without
    // copying what it already holds.
    static constexpr int kFilasPorBloque = 4096;
    Celda &celda(int fila, int columna);
    int m_columnas = 0;
    int m_filas = 0;
    std::vector<std::unique_ptr<Celda[]>> m_bloques;
};

// Keeps the workbook of an "Importar Todos" run open from one catalog to the next, so that the
// file is parsed once, not 34 times. It is reopened when the file changes under it.
class SesionLibro {
public:
    platform::Result<platform::workbook::Workbook *> abre(const QString &ruta,
                                                          platform::workbook::Workbook::Format formato,
                                                          const platform::workbook::Limits &limites);

private:
    QString m_ruta;
    platform::workbook::Workbook::Format m_formato{};
    QDateTime m_modificado;
    qint64 m_tamano = -1;
    std::unique_ptr<platform::workbook::Workbook> m_libro;
    std::optional<platform::Error> m_fallo;
};

// What an import works with. A run of "Importar Todos" passes a session; a single import none.
struct ContextoImportacion {
    platform::db::Db &db;
    platform::MessageSink &sink;
    SesionLibro *sesion = nullptr;
    platform::workbook::Limits limites = {};
};

// The import entries: True when the catalog's sheets and every column of its table were found,
// the sheets were read and the table rewritten. Each shows its own boxes on the way and reports
// a failure of the workbook or the database itself; none raises. A name that is not one of the
// entry's catalogs, spelt exactly, imports nothing and returns False before the workbook or the
// database is touched. A catalog that fails keeps the rows it had.
bool ImportaCatalogo33(ContextoImportacion &ctx, const QString &ruta, const QString &nombre);
bool ImportaCatalogoTipoCadenaPago(ContextoImportacion &ctx, const QString &ruta, const QString &nombre);
bool ImportaCatalogoCE(ContextoImportacion &ctx, const QString &ruta, const QString &nombre);
bool ImportaCatalogoNotarios(ContextoImportacion &ctx, const QString &ruta, const QString &nombre);

// The entry that serves a name of the import form's list, chosen by the name spelt exactly;
// False, with nothing touched, for any other text.
bool ImportaCatalogo(ContextoImportacion &ctx, const QString &ruta, const QString &nombre);

// True when path names an existing file (not a folder).
bool ExisteArchivo(const QString &ruta);
// The workbook format by the path's last letter: "S" an .xls, "X" an .xlsx (either case).
std::optional<platform::workbook::Workbook::Format> formatoPorRuta(const QString &ruta);

// Reads the catalog's sheets into the buffer: True when every sheet had rows and every row was
// read. Shows "No Existen registros " for each sheet without rows and the run-time error box
// for a failure while reading.
bool LeeHojaCatalogo(ContextoImportacion &ctx, platform::workbook::Workbook &libro, const Catalogo &catalogo,
                     BufferCatalogo &buffer);

// Replaces the table's rows by the buffer's, less the rows that repeat an earlier row's key in
// its written form, in one transaction: on any failure the table keeps its previous rows.
platform::Status GuardaCatalogo(platform::db::Db &db, const Catalogo &catalogo, const BufferCatalogo &buffer);

// Column names of a table, upper-cased, in column order; empty when the table does not exist.
platform::Result<QStringList> columnasTabla(platform::db::Db &db, const QString &tabla);

// The texts of the import's boxes.
namespace texto {
inline const QString kTelorin = QStringLiteral("TELORIN");
inline const QString kSinProveedor =
    QStringLiteral("Ocurrio un error, no cuenta con el proveedor especificado");
inline const QString kTituloProveedor = QStringLiteral("Importaciòn de Documentos");
inline const QString kNoProveedorServicios = QStringLiteral("No se encontro el proveedor de servicios");
inline const QString kSinHoja = QStringLiteral("No se encontró el Catalogo en el archivo Excel.");
inline const QString kSinTabla = QStringLiteral("No se encontró el Catálogo en la Base de Datos.");
inline const QString kSinRegistros = QStringLiteral("No Existen registros ");
inline const QString kErrorLectura = QStringLiteral("Ocurrio un error intentelo mas tarde");
} // namespace texto

} // namespace masterdata

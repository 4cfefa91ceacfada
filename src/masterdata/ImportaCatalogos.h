#pragma once

#include "masterdata/CatalogoTexto.h"
#include "masterdata/Catalogos.h"
#include "platform/MessageSink.h"
#include "platform/Progress.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "platform/workbook/Workbook.h"
#include "shell/Guardante.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringEncoder>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace masterdata {

// Rows of a catalog's table, a block at a time, in the form its columns store them: per row
// and column a whole number or a text, the texts' UTF-8 one after the other in one array, which
// the database takes as it lies. Reading a block and then writing it keeps each stage's code
// hot: about a tenth faster than handing the writer one row at a time.
struct BloqueFilas {
    struct Valor {
        qint64 numero = 0;
        qsizetype inicio = -1; // where the text starts in textos; below 0 a whole number
        qsizetype largo = 0;
    };
    std::vector<Valor> valores;
    QByteArray textos;
    int filas = 0;
};

// Turns the rows of a catalog's sheets into the rows of its table: each cell cleaned as the
// catalog reads it, put in the form its column stores, and the rows that repeat an earlier row's
// key left out. It touches no database and shows nothing: what it would show is kept for the
// caller.
class LectorCatalogo {
public:
    using Entrega = std::function<void(BloqueFilas &&)>;
    // columnas: the table's columns; entrega receives the rows in blocks, the last one short.
    LectorCatalogo(const Catalogo &catalogo, const QList<platform::db::ColumnInfo> &columnas,
                   Entrega entrega);
    ~LectorCatalogo();

    // Asked after every row read with the rows read so far; false stops the reading there.
    void alAvanzar(std::function<bool(int filas)> avance) { m_avance = std::move(avance); }

    // Reads the catalog's sheets in order, up to the first one that cannot be read.
    void lee(platform::workbook::Workbook &libro);

    // The reading was stopped (alAvanzar); what was read is not whole and was not all delivered.
    bool detenido() const { return m_detenido; }
    // Rows read so far.
    int filas() const { return m_filas; }

    // Every sheet had rows and every row was read.
    bool leido() const { return m_leido; }
    // The boxes the reading would show ("No Existen registros ", the read error), in order.
    const QList<platform::Message> &avisos() const { return m_avisos; }
    // The first value its column cannot take; the rows after it are not delivered.
    const platform::Status &valores() const { return m_valores; }

private:
    static constexpr int kFilasPorBloque = 512;
    platform::Status leeHoja(platform::workbook::Workbook &libro, const QString &hoja, int &filas);
    platform::Status fila(const QList<Celda> &celdas, const std::vector<int> &fuente, const QString &hoja,
                          int filaHoja);
    void entrega();

    const Catalogo &m_cat;
    std::vector<const platform::db::ColumnInfo *> m_info;
    QList<platform::db::ColumnInfo> m_columnas;
    Entrega m_entrega;
    BloqueFilas m_bloque;
    std::vector<Celda> m_celdas;
    std::vector<struct ValorTabla> m_fila;
    QStringEncoder m_utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    QSet<QString> m_vistas;
    QString m_llave;
    int m_filas = 0;
    bool m_leido = false;
    std::function<bool(int)> m_avance;
    bool m_detenido = false;
    QList<platform::Message> m_avisos;
    platform::Status m_valores;
};

// Replaces a table's rows by the rows it is given, in one transaction begun when it is made: the
// catalog's indexes are dropped before the rows and built after them. After a failure it takes
// no more rows; without termina() the table keeps its previous rows.
class EscritorCatalogo {
public:
    EscritorCatalogo(platform::db::Db &db, const Catalogo &catalogo, const shell::Guardante &quien);
    ~EscritorCatalogo();
    void escribe(const BloqueFilas &bloque);
    // Commits the rows and the indexes, or gives the first failure and keeps the previous rows. Only
    // an administrator as the database holds him at the commit rewrites a catalog
    // (shell::CompruebaGuardado): refused (rechazado()), the table keeps its rows.
    platform::Status termina();
    bool rechazado() const { return m_rechazado; }

private:
    platform::Status empieza();

    platform::db::Db &m_db;
    const Catalogo &m_cat;
    const shell::Guardante &m_quien;
    bool m_rechazado = false;
    std::optional<platform::db::Transaction> m_tx;
    std::unique_ptr<platform::db::BulkInsert> m_carga;
    platform::Status m_estado;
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
// `avance` hears of every row read ("<catálogo>: N filas leídas", no total) and may stop the
// import: the catalog keeps the rows it had and `detenido` says so. `quien` imports: an operator
// who is no administrator as the database holds him, when the import starts and when it writes,
// is refused with shell::CompruebaPermiso's words (shown, and kept in `rechazo`) and the catalog
// keeps its rows.
struct ContextoImportacion {
    platform::db::Db &db;
    platform::MessageSink &sink;
    const shell::Guardante &quien;
    SesionLibro *sesion = nullptr;
    platform::workbook::Limits limites = {};
    platform::Progress *avance = nullptr;
    bool detenido = false;
    std::optional<platform::Error> rechazo = std::nullopt;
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

// The columns of a table, in column order; none when the table does not exist.
platform::Result<QList<platform::db::ColumnInfo>> columnasTabla(platform::db::Db &db, const QString &tabla);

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

#pragma once

#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace maintenance {

// The four tables the migration reads from another database of this program, in load order.
enum class TablaMigracion { Contribuyente, Sucursales, Clientes, Articulos };

// The columns read from each table, in the order the preview grids show them.
const QStringList &columnasMigracion(TablaMigracion t);

// The rows of one source table. The issuer's six flags read 0 or 1 (a missing one reads 1); a
// missing series or tax regime reads as the empty text.
platform::Result<platform::db::Rows> LeeTablaMigracion(platform::db::Db &fuente, TablaMigracion t);

// A value as the preview grid and the copy see it: NULL as "", numbers as plain decimal text,
// dates as "yyyy-MM-ddTHH:mm:ss".
QString textoMigracion(const platform::db::Row &fila, const QString &columna);

struct FuenteMigracion {
    platform::db::Rows contribuyente;
    platform::db::Rows sucursales;
    platform::db::Rows clientes;
    platform::db::Rows articulos;
};

struct OpcionesCopia {
    bool contribuyente = false;
    bool sucursales = false;
    bool clientes = true;
    bool articulos = true;
    // The source database's name: "ZUVORIZM" and "CBBELECM" merge branches, any other updates
    // the branches at each source address.
    QString nombreBD;
};

struct ResultadoCopia {
    bool avisoCopiados = false; // some row was written and committed
    std::optional<platform::Error> error;
};

// Copies the ticked kinds of records into `destino` in one transaction: an error rolls every
// section back, is written to the progress list and is handed back. Questions go through
// `sink`; progress lines through `avance`. Values are bound, never spliced into SQL. The copy
// rewrites the issuer, branches, customers and articles, so `usuario` must be an administrator as
// the database holds him when it writes (shell::CompruebaPermiso's refusal otherwise, nothing
// written).
ResultadoCopia CopiarACFDi(platform::db::Db &destino, const QString &usuario, const FuenteMigracion &fuente,
                           const OpcionesCopia &opciones, platform::MessageSink &sink,
                           const std::function<void(const QString &)> &avance);

// "ModMigrarDatos-CopiarACFDi-Error: <code>\r\nDescripción<text>" and the like.
QString lineaErrorMigracion(const QString &clase, const QString &funcion, const platform::Error &e);

} // namespace maintenance

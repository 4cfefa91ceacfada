#pragma once

#include "masterdata/ImportaCatalogos.h"
#include "platform/Progress.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace masterdata {

// What "Importar Todos" did with each catalog of its list.
struct ResumenImportacion {
    QStringList importados;
    QStringList erroneos;
    // Catalogs the workbook does not hold: not failed ones.
    QStringList ausentes;
    // Every other box the imports would have shown, once each, in order.
    QStringList otros;
    // The catalog at which the operator stopped the run; "" when it ran to the end.
    QString detenido;
    // Why the run was refused at the catalog it had reached (the operator is no administrator as
    // the database holds him now); that catalog and the following keep their rows.
    QString rechazo;
};

// Opens the workbook of a run into `sesion`, so that it is parsed once for every catalog; a
// workbook that cannot be read stops the run with one message (the Error's, for a box titled
// texto::kTituloProveedor) instead of two boxes per catalog. A file that does not exist is left to
// each catalog, which says so.
platform::Status abreLibroTodos(SesionLibro &sesion, const QString &ruta);

// Imports the catalogs `nombres` in order from the workbook at `ruta` (opened by abreLibroTodos).
// `alEmpezar(i)` is told before catalog i (the form shows it in its list and bar); `avance` hears
// "catalog i of n" before each and of the rows read, and may stop the run there: that catalog and
// the following keep the rows they had. The boxes of each catalog are gathered into the summary,
// never shown. `quien` imports (ContextoImportacion): refused, the run ends there (`rechazo`).
ResumenImportacion ImportaTodos(platform::db::Db &db, const shell::Guardante &quien, SesionLibro &sesion,
                                const QString &ruta, const QStringList &nombres, platform::Progress *avance,
                                const std::function<void(int)> &alEmpezar = {});

// The text of the box that ends the run.
QString textoResumen(const ResumenImportacion &r);

} // namespace masterdata

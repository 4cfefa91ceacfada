#pragma once

// Catalog codes of stored CFDI 3.3 documents, which keep the catalogs' descriptions instead of
// their codes.

#include "cfdi/Comprobante.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>
#include <QVariant>

namespace cfdi::catalogo33 {

// What a look-up by description found: no row, or the first row's code (NULL kept as NULL) and
// one further column when asked for.
struct Busqueda {
    bool hay = false;
    QVariant codigo;
    QVariant extra;

    // The code as stored; `porOmision` for a row whose code is NULL; empty without a row.
    QString codigoO(const QString &porOmision) const
    {
        if (!hay)
            return {};
        return codigo.isNull() ? porOmision : codigo.toString();
    }
};

// The row of `tabla` whose `columnaDescripcion` is `descripcion` as the original database
// compared texts (letter case and trailing blanks aside; an exact match first). Table and column
// names come from the code, never from input.
platform::Result<Busqueda> porDescripcion(platform::db::Db &db, const QString &tabla,
                                          const QString &columnaCodigo, const QString &descripcion,
                                          const QString &columnaDescripcion = QStringLiteral("DESCRIPCION"),
                                          const QString &columnaExtra = {});

// The amount mask of a currency row: "#################0" (or `entero`) and as many decimals as
// DECIMALES; `porOmision` when DECIMALES is NULL or no number.
QString mascara(const QVariant &decimales, const QString &entero, const QString &porOmision);

// The related documents of a 3.3 document: one node under the first row's relation type holding
// every UUID, as the documents were stamped; a relation type missing from CAT_TIPORELACION
// drops its row.
platform::Result<QList<CfdiRelacionados>> relacionados(platform::db::Db &db, const QString &serie, int folio);

// The issuer from VARSIS: RFC trimmed, the name with its apostrophes doubled and cleaned (the
// doubled apostrophe stood in the sealed string), `regimen` as found. Fails without a VARSIS row.
platform::Result<Emisor> emisor(platform::db::Db &db, const QString &regimen);

} // namespace cfdi::catalogo33

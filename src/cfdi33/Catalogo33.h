#pragma once

// Catalog codes of stored CFDI 3.3 documents, which keep the catalogs' descriptions instead of
// their codes.

#include "cfdi/Comprobante.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>
#include <QVariant>

#include <initializer_list>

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

// A header column that holds a catalog description, and where its code goes.
struct Codigo {
    const char *columna, *tabla, *codigo, *porOmision;
    QString *destino;
};

// Each column's description looked up in its table (porDescripcion) and its code trimmed into
// `destino` (`porOmision` for a row whose code is NULL, empty without a row). With `saltaNulos`,
// a NULL column leaves its `destino` as it was.
platform::Status codigos(platform::db::Db &db, const platform::db::Row &h,
                         std::initializer_list<Codigo> consultas, bool saltaNulos);

// The amount mask of a currency row: "#################0" (or `entero`) and as many decimals as
// DECIMALES; `porOmision` when DECIMALES is NULL or no number.
QString mascara(const QVariant &decimales, const QString &entero, const QString &porOmision);

// What the two 3.3 readers settle alike from a header row: place of issue and confirmation; the
// related documents when COMP_RELACIONADOS is 1 (one node under the first row's relation type
// holding every UUID, as the documents were stamped; a relation type missing from
// CAT_TIPORELACION drops its row); the issuer from VARSIS (RFC trimmed; the name with its
// apostrophes doubled and cleaned: the doubled apostrophe stood in the sealed string); the
// receiver (RFC normalised and in capitals, name cleaned, residence and foreign tax number only
// with `conResidencia` and both present). Fails without a VARSIS row.
struct Claves33 {
    QString regimen;
    QString residencia;
    QString uso;
    bool conNombre = true;
    bool conResidencia = false;
};
platform::Status comunes(platform::db::Db &db, const platform::db::Row &h, const QString &serie, int folio,
                         const Claves33 &k, Comprobante &c);

} // namespace cfdi::catalogo33

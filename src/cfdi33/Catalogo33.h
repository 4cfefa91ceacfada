#pragma once

// Catalog codes of stored CFDI 3.3 documents, which keep the catalogs' descriptions instead of
// their codes.

#include "cfdi/Comprobante.h"
#include "cfdi/LecturaComun.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>

namespace cfdi::catalogo33 {

// The vocabulary of the 3.3 readers, which read inside this namespace; they refuse in the
// "cfdi33." family of codes.
using comun::limpio;
using comun::siHay;
using platform::Decimal;
using platform::Result;
using platform::db::Db;
using platform::db::Row;
inline constexpr comun::Familia kFamilia = comun::Familia::Cfdi33;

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

// How a 3.3 file writes amounts: the integer part, to which a currency's decimals are added, and
// the mask when the decimals are not known.
struct Mascara {
    QString entero;
    QString porOmision;
};
inline const Mascara kMascaraDocumento{QStringLiteral("#################0"),
                                       QStringLiteral("#################0.00")};
inline const Mascara kMascaraPago{QStringLiteral("#######0"), QStringLiteral("#######0.00")};

// A currency found by its description (porDescripcion on CAT_MONEDA): its code as stored and its
// amount mask, `m.entero` and as many decimals as DECIMALES (`m.porOmision` when DECIMALES is NULL
// or no number); MXN with `m.porOmision` for a row whose code is NULL; nothing without a row.
struct Moneda {
    QString codigo;
    QString mascara;
};
platform::Result<std::optional<Moneda>> moneda(platform::db::Db &db, const QString &descripcion,
                                               const Mascara &m);

// What the two 3.3 readers settle alike from a header row: place of issue and confirmation; the
// related documents when COMP_RELACIONADOS is 1 (one node under the first row's relation type
// holding every UUID, as the documents were stamped; a relation type missing from
// CAT_TIPORELACION drops its row); the issuer from VARSIS (RFC trimmed; the name with its
// apostrophes doubled and cleaned: the doubled apostrophe stood in the sealed string) under the
// regime of REGIMEN ("601" for a row whose code is NULL); the receiver (RFC normalised and in
// capitals, name cleaned only `conNombre`, the use of USOCFDI ("P01" likewise), the residence of
// RESIDENCIAFISCAL and the foreign tax number only `conResidencia` and both present). Those three
// codes are looked up as `codigos` does, with `saltaNulos`. Fails without a VARSIS row.
struct Opciones33 {
    bool conNombre = true;
    bool conResidencia = false;
    bool saltaNulos = false;
};
platform::Status comunes(platform::db::Db &db, const platform::db::Row &h, const QString &serie, int folio,
                         const Opciones33 &o, Comprobante &c);

} // namespace cfdi::catalogo33

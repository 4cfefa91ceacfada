#pragma once

#include "cfdi/Comprobante.h"
#include "platform/Result.h"

#include <QString>

namespace platform::db {
class Db;
}

namespace cfdi {

// The original string of a CFDI 4.0 document, in the order in which the tax authority's
// transformation visits the nodes: "||", the values of the attributes each behind a "|", "||".
// A required attribute gives its field even when empty; an optional one only when present.
// Every value goes in with its blanks normalised as the transformation does, and unescaped.
// Pure: reads no database, settings or files.
QString GeneraCadena40(const Comprobante &c);

// Who stores a document's electronic record: the operator's login and the computer's name.
struct Sesion {
    QString usuario; // UsuarioActual
    QString equipo;  // NombreEquipo
};

// Builds the original string of a saved lease receipt and stores it in a new DATOSELECTRONICA
// row (with the series' certificate number), together with the document's DATOS_RESPONSE row,
// in one transaction. Does nothing when the series is not of the kind "Arrendamientos" (or has
// no CLAFIEL row) and when the document already has its DATOSELECTRONICA row: a document's
// original string is built once and never rebuilt. Fails, storing nothing, when the document
// cannot be read (see leeComprobante40) or a statement fails.
platform::Status GeneraCadena40(platform::db::Db &db, const Sesion &sesion, const QString &serie, int folio);

// Stores a document's original string in a new DATOSELECTRONICA row, with the series'
// certificate number, and its DATOS_RESPONSE row, in one transaction.
platform::Status GuardaCadenaOriginal(platform::db::Db &db, const Sesion &sesion, const QString &serie,
                                      int folio, const QString &cadena);

} // namespace cfdi

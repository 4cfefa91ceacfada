#pragma once

#include "platform/Result.h"
#include "platform/xml/XmlWriter.h"

#include <QByteArray>
#include <QString>

namespace cfdi {

// The namespace tidy-up of stamped files: the declarations and schema locations of the known
// complements stand on the root element, and a saved file is laid out one element per line.
//
// Complements whose declaration moves, in this order: pago10:Pagos, implocal:ImpuestosLocales,
// cce11:ComercioExterior, cce20:ComercioExterior, detallista:detallista, ine:INE, nomina12:Nomina,
// notariospublicos:NotariosPublicos, servicioparcial:parcialesconstruccion and
// vehiculousado:VehiculoUsado as children of cfdi:Comprobante/cfdi:Complemento, then the first
// iedu:instEducativas anywhere. Others keep theirs where they are (pago20:Pagos, the stamp).

// Moves one complement's declaration (`declaracion`, "xmlns:cce11") and its xsi:schemaLocation
// to the root: the declaration is set on the root (after its attributes, or in place of one of
// the same name), the complement's pair is appended to the root's xsi:schemaLocation after one
// blank; both leave the complement. Either may be missing on the complement. Fails, changing
// nothing, when the complement has a schema location and the root has none to extend.
platform::Status MueveNamespace(platform::xml::Element &raiz, platform::xml::Element &complemento,
                                const QString &declaracion);

// Every move of the list above on a document held in memory. Fails as MueveNamespace does,
// leaving the moves made before the failing one.
platform::Status ParcheNamespaces(platform::xml::Element &raiz);

// The same on a document given as text: the tidied document as markup only (no whitespace
// between elements), with the XML declaration first when the text had one. A text that does not
// parse, or whose tidy-up fails, comes back unchanged.
QString ParcheNamespaces(const QString &texto);

// The document as a tidied file holds it: the declaration <?xml version='1.0' encoding='UTF-8'?>,
// every element below the root on a line of its own indented two blanks per level, an element
// holding only text on one line with it, an element whose text is only blanks empty, CR LF line
// ends, UTF-8 without byte-order mark. Fails when a name or value cannot be written as XML.
platform::Result<QByteArray> IndentaNodoXML(const platform::xml::Element &raiz);

// Rewrites an XML file in place: parsed without DTD or entities, its complements' declarations
// moved, laid out by IndentaNodoXML and replaced atomically. A file that is missing, is not
// well-formed or cannot be tidied or written stays as it was, and the error says why.
platform::Status ParcheArchivoXML(const QString &ruta);

} // namespace cfdi

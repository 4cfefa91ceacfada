#pragma once

// The nodes the CFDI writers of both versions share: a concept with its taxes and its own
// nodes, the tax summary, and the complements of a document in the order the writers put them.

#include "cfdi/Comprobante.h"
#include "platform/xml/XmlWriter.h"

#include <functional>
#include <optional>

namespace cfdi::nodos {

// The attribute, when there is a value.
void opt(platform::xml::Element &e, const QString &nombre, const OptText &v);

// Appends one cfdi:Concepto to `conceptos`: its attributes, cfdi:Impuestos (transfers, then
// retentions), cfdi:InformacionAduanera, cfdi:CuentaPredial and cfdi:ComplementoConcepto.
void concepto(platform::xml::Element &conceptos, const Concepto &c);

// The document's cfdi:Impuestos: its totals and retentions in the amount mask, then a
// cfdi:Traslado per transfer, whose attributes `traslado` writes (there the versions differ);
// nothing when the summary is empty.
void impuestos(platform::xml::Element &raiz, const Comprobante &c,
               const std::function<void(platform::xml::Element &, const TrasladoResumen &)> &traslado);

// One cfdi:Complemento holding the local taxes, electoral, foreign-trade, notaries,
// construction-services and retail-detail complements, in that order, each declaring its own
// namespace; nothing when the document has none of them.
std::optional<platform::xml::Element> complemento(const Comprobante &c);

} // namespace cfdi::nodos

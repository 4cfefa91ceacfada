#pragma once

#include "cfdi/Comprobante.h"
#include "platform/Result.h"
#include "platform/xml/SchemaValidator.h"

#include <QByteArray>
#include <QString>

namespace cfdi {

// Validates a CFDI 4.0 document (a lease receipt or a payment receipt, with its complements and
// its stamp if it has one) against the tax authority's schemas shipped with the program, before
// it leaves the program. Fails with a Validation error whose message names the element and the
// attribute at fault, and a Parse error when the bytes are not well-formed XML. The fault's place
// is left in `hallazgo` when one is given.
platform::Status ValidaEsquemaSat(const QByteArray &xml, platform::xml::SchemaFinding *hallazgo = nullptr);

// The pre-stamp XML of the document, written and validated as above: what a save calls inside
// its transaction, before the commit, so that a document the provider would refuse takes no
// folio.
platform::Status ValidaEsquemaComprobante40(const Comprobante &c);

} // namespace cfdi

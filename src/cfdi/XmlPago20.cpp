/*
 * Builds the final content of a payment receipt by checking its payments and handing its node,
 * stamp and addenda to the shared assembly in timbrado::completa.
 */
#include "cfdi/XmlPago20.h"

#include "cfdi/TimbradoComun.h"

namespace cfdi {

platform::Result<QByteArray> GeneraXMLTimbrado40Pagos20(const ComprobantePago20 &p,
                                                        const std::optional<platform::xml::Element> &timbre,
                                                        const std::optional<platform::xml::Element> &addenda)
{
    // A receipt without payments skips this check and is still assembled.
    if (p.pagos)
        if (auto s = ValidaPagos20(*p.pagos); !s)
            return s.error();
    return timbrado::completa(NodoComprobantePago20(p), timbre, addenda);
}

} // namespace cfdi

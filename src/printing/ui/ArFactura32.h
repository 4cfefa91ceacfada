#pragma once

#include "printing/ui/ReporteFactura.h"

namespace printing::ui {

// The printed lease receipt of a document stamped as CFDI 3.2, titled "ARRENDAMIENTO": the header
// band of the CFDI 3.3 receipt without the receiver's residence and use, one line per document
// line with its tax, and at the end the totals, the seals and the QR, then (behind a page break
// when the document has addenda) the addenda, the promissory note and the optional texts and
// pictures. The report footer ends under its lowest visible control. What belongs to the last page
// (the generic receiver's zeroed amounts) is done where the report footer prints, whatever page
// count the lines suggest; the seal keeps its caption.
class ArFactura32 : public ReporteFactura {
public:
    static platform::Result<std::unique_ptr<ArFactura32>> crea(EntornoImpresion &entorno);

    void Detail_Format() override;
    void PageFooter_Format() override {}
    void ReportFooter_Format();

private:
    using ReporteFactura::ReporteFactura;
};

} // namespace printing::ui

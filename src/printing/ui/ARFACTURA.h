#pragma once

#include "printing/ui/ReporteFactura.h"

namespace printing::ui {

// The printed invoice of a self-sealed CFD (no stamp): header, one row per line, a page footer
// whose totals, amount in words, seal and original string show on the page holding the last line,
// and a report footer with the addenda, the rest of a long original string and the promissory
// note. `paginasFijas`, when set, is the page that holds the last line (a measured run knows it);
// otherwise the page is estimated at 24 lines a page.
class ARFACTURA : public ReporteFactura {
public:
    static platform::Result<std::unique_ptr<ARFACTURA>> crea(EntornoImpresion &entorno);

    int promo = 0;
    int paginasFijas = 0;

    void Detail_Format() override;
    void PageFooter_Format() override;
    void ReportFooter_Format();

private:
    using ReporteFactura::ReporteFactura;
    void totales(bool visibles);
};

// The printed stamped invoice titled "RECIBO DE HONORARIOS": the CFD invoice's twin with the
// stamp, the receiver's residence and use, the product and unit keys and taxes of each line, and
// the related CFDI; its totals and seals stand in the report footer.
class ARFACTURAMODBDR : public ReporteFactura {
public:
    static platform::Result<std::unique_ptr<ARFACTURAMODBDR>> crea(EntornoImpresion &entorno);

    void Detail_Format() override;
    void ReportFooter_Format();

private:
    using ReporteFactura::ReporteFactura;
    std::unique_ptr<SubReporte> m_subDR;
};

// The printed CFDI 3.2 note: the lease receipt's heading and columns, with the totals, the amount
// in words and the seal captions in a page footer shown whole on the page that holds the last
// line (`paginasFijas`, measured), and the addenda in the report footer.
class ArNotas32 : public ReporteFactura {
public:
    static platform::Result<std::unique_ptr<ArNotas32>> crea(EntornoImpresion &entorno);

    int paginasFijas = 0;

    void Detail_Format() override;
    void PageFooter_Format() override;
    void ReportFooter_Format();

private:
    using ReporteFactura::ReporteFactura;
};

} // namespace printing::ui

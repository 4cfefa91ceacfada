#pragma once

#include "printing/ui/ReporteFactura.h"

namespace printing::ui {

// The printed lease receipt of a document stamped as CFDI 3.3: its stored layout "ArFactura33" and
// its events. Such a document keeps catalog names, not codes, so nothing is looked up in the
// catalogs; the lines print their taxes only when the capture form asks for the detail of taxes;
// the totals footer reads taxes by their names and prints no local taxes.
class ArFactura33 : public ReporteFactura {
    Q_OBJECT
public:
    static platform::Result<std::unique_ptr<ArFactura33>> crea(EntornoImpresion &entorno);

    void ReportHeader_Format() override;
    void Detail_Format() override;
    void GroupFooter1_Format() override;
    void GroupFooter2_Format() override;

protected:
    bool borraInformacionGlobal() const override { return false; }

private:
    using ReporteFactura::ReporteFactura;
    int m_alturaDetalle = 1260;
};

// The CFDI 3.3 layout, ready to be configured by the launcher.
platform::Result<std::unique_ptr<ReporteFactura>> CreaFactura33(EntornoImpresion &entorno);

} // namespace printing::ui

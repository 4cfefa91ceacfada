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
    // `modo` "preview" gives the twin that previews a document stored for it: titled "VISTA PREVIA",
    // with the preview's line geometry; the document is removed when the report ends, never when
    // it is stamped.
    static platform::Result<std::unique_ptr<ArFactura33>> crea(EntornoImpresion &entorno,
                                                               const QString &modo = {});

    void ReportHeader_Format() override;
    void Detail_Format() override;
    void GroupFooter1_Format() override;
    void GroupFooter2_Format() override;

protected:
    bool borraInformacionGlobal() const override { return false; }
    platform::Status borraPreliminar() override;

private:
    using ReporteFactura::ReporteFactura;
    int m_alturaDetalle = 1260;
    QString m_modo;
};

// The CFDI 3.3 layout, ready to be configured by the launcher.
platform::Result<std::unique_ptr<ReporteFactura>> CreaFactura33(EntornoImpresion &entorno,
                                                                const QString &modo = {});

} // namespace printing::ui

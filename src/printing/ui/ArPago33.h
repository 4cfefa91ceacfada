#pragma once

#include "platform/Result.h"
#include "printing/ui/ReporteDocumento.h"
#include "printing/ui/SubReportes.h"

#include <memory>

namespace printing::ui {

// The printed payment receipt of CFDI 3.3 (payments complement 1.0), and in the mode "preview" its
// twin that previews a receipt stored for it under the title "VISTA PREVIA". The header band is
// the CFDI 3.3 lease receipt's; the payment box drops its bank rows and its payment-chain rows
// when they are empty; the documents the payments settle and the related CFDI print through their
// sub-reports, which take no room when there are none. The seal block always prints whole, with
// its captions, whatever page it lands on.
class ArPago33 : public ReporteDocumento {
public:
    static platform::Result<std::unique_ptr<ArPago33>> crea(EntornoImpresion &entorno,
                                                            const QString &modo = {});

    void ReportHeader_Format();
    void GroupHeader1_Format();
    void Detail_Format();
    void GroupFooter1_Format();
    void ReportFooter_Format();

protected:
    platform::Status borraPreliminar() override;

private:
    using ReporteDocumento::ReporteDocumento;
    std::unique_ptr<SubReporte> m_pagosRelacionados;
};

// The CFDI 3.3 payment-receipt layout (or its twin of `modo`), ready for its launcher.
platform::Result<std::unique_ptr<ReporteDocumento>> CreaPago33(EntornoImpresion &entorno,
                                                               const QString &modo = {});

} // namespace printing::ui

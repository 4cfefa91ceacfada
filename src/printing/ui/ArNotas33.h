#pragma once

#include "platform/Result.h"
#include "printing/ui/ReporteFactura.h"

#include <QString>

#include <memory>

namespace printing::ui {

// The printed CFDI 3.3 credit, charge or discount note, and in the mode "preview" its twin under
// the title "VISTA PREVIA", which removes the previewed note when the report ends. One row per
// note line with its taxes and customs data (only while the capture's tax detail is ticked), the
// related CFDI, and a report footer with the totals, the amount in words, the QR, the seals and
// the stamp's string, printed whole wherever it lands; the legend prints on every page.
class ArNotas33 : public ReporteFactura {
public:
    static platform::Result<std::unique_ptr<ArNotas33>> crea(EntornoImpresion &entorno,
                                                             const QString &modo = {});

    // The kind of a previewed note: 1 credit, 2 charge, 3 discount; it names the tables the preview
    // removes the note from.
    int Tabla = 0;
    bool vistaPrevia() const { return m_vistaPrevia; }

    void ReportHeader_Format() override;
    void Detail_Format() override;
    void GroupFooter1_Format() override;
    void PageFooter_Format() override;
    void ReportFooter_Format();
    void ActiveReport_ReportEnd() override;

protected:
    platform::Status borraPreliminar() override;

private:
    using ReporteFactura::ReporteFactura;
    bool m_vistaPrevia = false;
};

// The note layout (or its twin of `modo`), ready for its launcher.
platform::Result<std::unique_ptr<ReporteDocumento>> CreaNotas33(EntornoImpresion &entorno,
                                                                const QString &modo = {});

} // namespace printing::ui

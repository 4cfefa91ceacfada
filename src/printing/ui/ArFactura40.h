#pragma once

#include "printing/ui/ReporteFactura.h"

namespace printing::ui {

// The printed CFDI 4.0 lease receipt (also a global invoice or a credit note): its stored layout
// "ArFactura40" and its events. The header completes the place of issue, the title and the global
// information; each line prints its keys with their descriptions and its taxes, customs data and
// property account; after the last line come the related documents, the education complement
// and, one under the other, the electoral, construction-services, foreign-trade and notaries
// complements the document carries; then the totals footer with the tax summary, the seals and
// the QR image.
class ArFactura40 : public ReporteFactura {
    Q_OBJECT
public:
    static platform::Result<std::unique_ptr<ArFactura40>> crea(EntornoImpresion &entorno);

    // "I" or "E" once the header has printed; empty for any other voucher type.
    QString TipoDeComprobante;
    const QString &complementoDocumento() const { return ComplementoDocumento; }

    void ReportHeader_Format() override;
    void Detail_Format() override;
    void GroupFooter1_Format() override;
    void GroupFooter2_Format() override;

private:
    using ReporteFactura::ReporteFactura;
    void impuestosLocales();
    void filasLocalesYTotal();
    void descripcionesDePago();
    void complementos();
    void notarios();
    void apilaComplementos();

    QString ComplementoDocumento;
    int m_alturaDetalle = 1185;
    std::unique_ptr<SubReporte> m_iedu;
    std::unique_ptr<SubReporte> m_ine;
    std::unique_ptr<SubReporte> m_spConstruccion;
    std::unique_ptr<SubReporte> m_notarios;
    std::unique_ptr<SubReporte> m_inmuebles;
    std::unique_ptr<SubReporte> m_partesNotario;
};

} // namespace printing::ui

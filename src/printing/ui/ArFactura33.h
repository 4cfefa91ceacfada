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
    // The complement a document may carry, each with its own layout built on this one: the
    // electoral block in the header, or the construction permit and property, or the student, after
    // the lines.
    enum class Complemento { Ninguno, INE, SPConstruccion, IEDU, ComercioExterior };

    // `modo` "preview" gives the twin that previews a document stored for it: titled "VISTA PREVIA",
    // with the preview's line geometry; the document is removed when the report ends, never when
    // it is stamped.
    static platform::Result<std::unique_ptr<ArFactura33>>
    crea(EntornoImpresion &entorno, const QString &modo = {}, Complemento complemento = Complemento::Ninguno);

    void ReportHeader_Format() override;
    void Detail_Format() override;
    void GroupFooter1_Format() override;
    void GroupFooter2_Format() override;

protected:
    bool borraInformacionGlobal() const override { return false; }
    bool comercioExterior20() const override { return false; }
    platform::Status borraPreliminar() override;

private:
    // The local-tax lines of the totals column: the document's first local-tax row, a line for
    // each kind whose amount is not zero.
    void impuestosLocales();
    using ReporteFactura::ReporteFactura;
    int m_alturaDetalle = 1260;
    QString m_modo;
    Complemento m_complemento = Complemento::Ninguno;
    std::unique_ptr<SubReporte> m_spConstruccion;
    std::unique_ptr<SubReporte> m_iedu;
};

// The CFDI 3.3 layout, ready to be configured by the launcher.
platform::Result<std::unique_ptr<ReporteFactura>> CreaFactura33(EntornoImpresion &entorno,
                                                                const QString &modo = {});

// The complement of a stored CFDI 3.3 lease receipt by the word its header keeps ("INE",
// "SPCONSTRUCCION", "IEDU", "CExterior"); none for any other.
ArFactura33::Complemento ComplementoDe(const QString &palabra);

} // namespace printing::ui

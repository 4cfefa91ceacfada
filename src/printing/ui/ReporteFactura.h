#pragma once

#include "platform/Result.h"
#include "platform/report/Report.h"
#include "printing/ConsultaImpresion.h"
#include "printing/ui/ReporteDocumento.h"
#include "printing/ui/SubReportes.h"

#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>

namespace printing::ui {

// What the printed lease receipts of both CFDI versions share: the page count and the last-page
// footer, the line steps that do not depend on the version, the steps of the totals footer and
// the preview clean-up.
class ReporteFactura : public ReporteDocumento {
    Q_OBJECT
public:
    int partidasFormateadas() const { return PartidasFormateadas; }

    // The events, called by the report as it runs; a layout without a header, group footer or
    // totals step of its own leaves those bands as they are.
    void ActiveReport_ReportStart() override;
    virtual void ReportHeader_Format() {}
    virtual void Detail_Format() = 0;
    virtual void GroupFooter1_Format() {}
    virtual void GroupFooter2_Format() {}
    virtual void PageFooter_Format();

    // A preview of a receipt not yet generated is no receipt: the foot of every page reads
    // "VISTA PREVIA — SIN VALIDEZ FISCAL" in place of the printed-CFDI legend, the issuer's seal
    // reads the same, and the certificate numbers, stamp fields and QR image print empty. The CFDI
    // 4.0 layout's controls.
    void marcaVistaPrevia();

protected:
    using ReporteDocumento::ReporteDocumento;
    // Connects the format events of the sections to the virtual events.
    void conectaEventos();
    platform::Status borraPreliminar() override;
    // Puts a child report with its rows into a placeholder, or empties the placeholder.
    void pon(const char *marcador, SubReporte *hijo, const Consulta &consulta);
    void quita(const char *marcador);
    // The control's text re-formatted by a mask when it reads as a number.
    static void remascara(platform::report::Control &c, const QString &mascara);

    // When the report footer breaks to a new page before the addenda.
    enum class ReglaSalto {
        // Breaks only for addenda text: without it (NULL or empty) the addenda field takes no room.
        ConTexto,
        // Breaks unless the addenda is zero-length text, which takes no room (a NULL one does).
        SiNoVacia,
        // As SiNoVacia, and also for the pictures of the report footer (`mostrarimg` 1).
        SiNoVaciaOImagenes,
        // The layout's own break, turned off by a zero-length addenda.
        QuitaSiVacia,
    };

    // Steps of the detail band that both versions share.
    void paginasDetalle();
    void saltoAddenda(ReglaSalto regla = ReglaSalto::ConTexto);
    // Blanks the quantity, price and amount of a line without quantity (and its tax, when the
    // layout prints one: `impuesto`).
    void lineasSinCantidad(const char *impuesto = nullptr);
    // The line steps of the self-sealed invoices: zero amounts blanked with the line's tax, the
    // captions and the amount in words of the row, the total's place, the addenda's break by
    // `regla`, the promissory note's amount in words.
    void detalleCfd(ReglaSalto regla);
    // The footer's captions from the row; an empty one keeps the layout's own. The discount line
    // prints only for a document with a discount, as its XML carries one only then.
    void titulosDeRetenciones();
    void posicionTotal();
    void letraPagare();
    void cuentaPredial(int alturaOriginal);

    // Steps of the totals footer that both versions share.
    // The ten totals re-formatted in euros when a currency row is "Euro", "EUROS" or "E".
    void totalesEnEuros(const QStringList &monedas);
    // The tax summary: amounts of the nine lines, those with nothing to show hidden.
    void resumenImpuestos(bool porCodigo);
    // The tax column moved up under its last visible line, the retained lines under the ISR-exempt
    // line's place.
    void columnaImpuestos();
    // Puts the controls of a row under the reference control when the tested one shows, in its
    // place when it is hidden.
    void colocaFila(const char *probado, const char *referencia, std::initializer_list<const char *> fila);
    // The bottom of the observations or of the total, whichever is lower; without observations the
    // total's bottom plus `margenSinObservaciones`.
    int lineaInferior(int margenSinObservaciones);
    // The nine summary amounts under the currency's mask.
    void mascarasResumen(const QStringList &monedas);
    // The payment method 90 under the bottom line, the seals and the stamp's string under it, the
    // QR image beside them, the frame and the band around all of it.
    void bloqueSellos(int inferior, const char *metodoPago);

    // Whether the preview clean-up also removes the global information (the CFDI 4.0 report).
    virtual bool borraInformacionGlobal() const { return true; }
    // Whether the document's foreign trade is version 2.0 (CFDI 4.0), which has no operation type
    // nor subdivision; 1.1 for the CFDI 3.3 report.
    virtual bool comercioExterior20() const { return true; }
    void datosAduanales();
    // The height of the band of a line without property account: 585 twips, or down to the end of
    // the taxes or customs data it prints.
    void alturaDetalle();
    // The report footer ends under its lowest visible control, so that hidden pictures and notes
    // do not push an empty page.
    void pieHastaElContenido();
    // The related documents of the document in their placeholder, when it has them.
    void documentosRelacionados();
    // The foreign-trade complement's general data (SubCE, unless the 1.1 operation type is "A"), its
    // owner (SubPropietario, transfer reason "05") and its recipient (SubDestinatario, a transfer
    // voucher); each placeholder shown only when it prints. Read afresh for every document.
    void comercioExteriorGeneral();
    // Its goods (SubMerca, unless the 1.1 operation type is "A") and their specific descriptions
    // (SubDescEspe, when there are any). After comercioExteriorGeneral.
    void comercioExteriorMercancias();

    int PartidasFormateadas = 0;
    bool m_conDescuento = true;
    std::unique_ptr<SubReporte> m_cuentaPredial;
    std::unique_ptr<SubReporte> m_impuestosPartida;
    std::unique_ptr<SubReporte> m_datosAduanales;
    std::unique_ptr<SubReporte> m_compExt;
    std::unique_ptr<SubReporte> m_propietario;
    std::unique_ptr<SubReporte> m_destinatario;
    std::unique_ptr<SubReporte> m_mercancias;
    std::unique_ptr<SubReporte> m_descEspecificas;
    // The foreign-trade operation type of the document being printed ("" when it has none, always
    // in version 2.0).
    QString m_tipoOperacion;
    bool m_conPredial = false;

    // The child report of a slot, created the first time it is needed and kept.
    SubReporte *hijo(std::unique_ptr<SubReporte> &ranura, const char *nombre);
};

} // namespace printing::ui

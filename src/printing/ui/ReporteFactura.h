#pragma once

#include "platform/Result.h"
#include "platform/report/Report.h"
#include "platform/ui/VisorReporte.h"
#include "printing/ConsultaImpresion.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/SubReportes.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>

namespace printing::ui {

// What the printed lease receipts of both CFDI versions share: the members the launcher sets,
// the viewer and its tools, the page count and the last-page footer, the line steps that do not
// depend on the version, and the report's end (preview clean-up, PDF, unload).
//
// The object lives until the report ends and unloads it (MustStateOpen false: the PDF is written)
// or, when it stays open, as long as its viewer; Muestra() hands it over.
class ReporteFactura : public QObject {
    Q_OBJECT
public:
    ~ReporteFactura() override;

    // Members set by the launcher.
    QString sSerie;
    int lFolio = 0;
    double registros = 0;
    double paginas = 0;
    QString RUTA;
    int opcion = 0;
    int mostrarimg = 0;
    int DESGLOCE = 0;
    int INCLUIRADDENDA = 0;
    int DRelacionados = 0;
    int DAduanales = 0;
    bool IsPreview = false;
    bool MustStateOpen = false;

    platform::report::Report &reporte() { return *m_reporte; }
    // A control or section of the layout; a name the layout lacks is a fault of the layout and
    // ends in a dummy that prints nothing (and is reported when the report ends).
    platform::report::Control &ctl(const char *nombre);
    platform::report::Section &sec(const char *nombre);

    // The data control: the rows the report runs over.
    void setDatos(platform::report::DataSource datos) { m_reporte->setDataSource(std::move(datos)); }
    void setConsulta(const Consulta &c);

    // Runs the report. When it stays open its viewer is ready (not yet shown); when it ends
    // otherwise it has written its PDF and is unloaded. The first failure of the run, if any.
    platform::Status Show();
    // Writes the pages to RUTA + series + folio + ".PDF"; nothing when there are no pages.
    platform::Status esporto();
    QString archivoPdf() const;

    platform::ui::VisorReporte *visor() const { return m_visor; }
    bool descargado() const { return m_descargado; }
    // Closes the report: its viewer goes, and the report with it when the viewer holds it.
    void descarga();

    int partidasFormateadas() const { return PartidasFormateadas; }

    // The events, called by the report as it runs and by the viewer.
    virtual void ActiveReport_ReportStart();
    virtual void ReportHeader_Format() = 0;
    virtual void Detail_Format() = 0;
    virtual void GroupFooter1_Format() = 0;
    virtual void GroupFooter2_Format() = 0;
    virtual void PageFooter_Format();
    virtual void ActiveReport_ReportEnd();
    void ActiveReport_ToolbarClick(int id);
    void ActiveReport_KeyPress(int tecla);

protected:
    ReporteFactura(EntornoImpresion &entorno, std::unique_ptr<platform::report::Report> reporte);
    // Connects the format events of the sections to the virtual events.
    void conectaEventos();
    void anota(const platform::Error &e);
    // Puts a child report with its rows into a placeholder, or empties the placeholder.
    void pon(const char *marcador, SubReporte *hijo, const Consulta &consulta);
    void quita(const char *marcador);
    // The text of a catalog key for the printout ("601 - General de Ley..."), "" when unknown.
    platform::Result<QString> descripcion(const char *catalogo, const QString &clave);
    // The control's text re-formatted by a mask when it reads as a number.
    static void remascara(platform::report::Control &c, const QString &mascara);

    // Steps of the detail band that both versions share.
    void paginasDetalle();
    void saltoAddenda();
    void lineasSinCantidad();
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
    void datosAduanales();
    // The height of the band of a line without property account: 585 twips, or down to the end of
    // the taxes or customs data it prints.
    void alturaDetalle();
    // The related documents of the document in their placeholder, when it has them.
    void documentosRelacionados();

    EntornoImpresion &m_e;
    std::unique_ptr<platform::report::Report> m_reporte;
    int PartidasFormateadas = 0;
    std::unique_ptr<SubReporte> m_cuentaPredial;
    std::unique_ptr<SubReporte> m_impuestosPartida;
    std::unique_ptr<SubReporte> m_datosAduanales;
    std::unique_ptr<ArDocRelacionados> m_docRelacionados;
    bool m_conPredial = false;

    // The child report of a slot, created the first time it is needed and kept.
    SubReporte *hijo(std::unique_ptr<SubReporte> &ranura, const char *nombre);

private:
    QPointer<platform::ui::VisorReporte> m_visor;
    std::optional<platform::Error> m_falla;
    bool m_descargado = false;
    bool m_terminado = false;
    platform::report::Control m_controlVacio;
    platform::report::Section m_seccionVacia;
};

// Runs the layout and shows it in its viewer (in the work area when there is one), where it stays;
// a layout that ended otherwise is released here. The first failure of the run, if any.
platform::Status Muestra(std::unique_ptr<ReporteFactura> reporte, EntornoImpresion &entorno);

} // namespace printing::ui

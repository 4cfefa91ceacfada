#pragma once

#include "platform/Result.h"
#include "platform/report/Report.h"
#include "platform/ui/ReportViewer.h"
#include "printing/ConsultaImpresion.h"
#include "printing/ui/EntornoImpresion.h"

#include <QObject>
#include <QPointer>

#include <initializer_list>
#include <memory>
#include <optional>

namespace printing::ui {

class ArDocRelacionados;

// A printed document's layout with its events: the members its launcher sets, its viewer and the
// viewer's tools, and the report's end (a preview's clean-up, the PDF of a generated document and
// the unload).
//
// The object lives until the report ends and unloads it (MustStateOpen false: the PDF is written)
// or, when it stays open, as long as its viewer; Muestra() hands it over.
class ReporteDocumento : public QObject {
    Q_OBJECT
public:
    ~ReporteDocumento() override;

    // Members set by the launchers.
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

    platform::ui::ReportViewer *visor() const { return m_visor; }
    bool descargado() const { return m_descargado; }
    // Closes the report: its viewer goes, and the report with it when the viewer holds it.
    void descarga();

    // The events of the report's run and of its viewer.
    virtual void ActiveReport_ReportStart();
    virtual void ActiveReport_ReportEnd();
    void ActiveReport_ToolbarClick(int id);
    void ActiveReport_KeyPress(int tecla);

protected:
    ReporteDocumento(EntornoImpresion &entorno, std::unique_ptr<platform::report::Report> reporte);
    // Removes the rows of a previewed document; a layout without previews removes nothing.
    virtual platform::Status borraPreliminar() { return {}; }
    void anota(const platform::Error &e);

    // The text of a catalog key for the printout ("601 - General de Ley..."), "" when unknown.
    platform::Result<QString> descripcion(const char *catalogo, const QString &clave);
    struct ClaveCatalogo {
        const char *control;
        const char *catalogo;
    };
    // Each control's key replaced by the text of its catalog; an empty control stays empty. A failed
    // look-up keeps the key, and is reported when `anotaFallas`.
    void descripciones(std::initializer_list<ClaveCatalogo> claves, bool anotaFallas = true);

    // Steps the CFDI 4.0 layouts share.
    // The place of issue's postal code followed by " - city, state" of the first branch with it
    // (alone when no branch has it); the issuer's FacAtrAdquirente with its caption, shown only when
    // the issuer has one.
    void lugarYFacAtrAdquirente();
    // A concept line's unit and product keys and its tax object (OBJETOIMP, into txtObjetoImp) with
    // their descriptions; a failed look-up keeps the key.
    void clavesConcepto();

    // The related-documents child report, created on first use and kept; null (the failure noted)
    // when its layout cannot be loaded.
    ArDocRelacionados *docRelacionados();
    // The payment receipts' related CFDI in `SubReportRelacionados`; without them the placeholder
    // empties and GroupFooter1 takes no room.
    void relacionadosDelPago();

    EntornoImpresion &m_e;
    std::unique_ptr<platform::report::Report> m_reporte;

private:
    QPointer<platform::ui::ReportViewer> m_visor;
    std::optional<platform::Error> m_falla;
    bool m_descargado = false;
    bool m_terminado = false;
    std::unique_ptr<ArDocRelacionados> m_docRelacionados;
    platform::report::Control m_controlVacio;
    platform::report::Section m_seccionVacia;
};

// Runs the layout and shows it in its viewer (in the work area when there is one), where it stays;
// a layout that ended otherwise is released here. The first failure of the run, if any.
platform::Status Muestra(std::unique_ptr<ReporteDocumento> reporte, EntornoImpresion &entorno);

} // namespace printing::ui

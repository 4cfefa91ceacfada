/*
 * Runs a report layout and settles how it ends: kept open in a viewer, or written as a PDF and
 * unloaded. Show creates the viewer when MustStateOpen is set and runs the report, whose start and
 * end events come back to this object. Failures met during the run are passed to anota, and Show
 * returns the first of them. Muestra then makes the viewer the owner of the report, or lets the
 * report go. The remaining methods are steps for derived layouts, which turn catalog keys into
 * texts and attach the related documents.
 */
#include "printing/ui/ReporteDocumento.h"

#include "masterdata/CatalogoConsultas.h"
#include "platform/report/Render.h"
#include "printing/ConsultasReporte.h"
#include "printing/TextosImpresion.h"
#include "printing/ui/SubReportes.h"
#include "printing/ui/frmDestinoExportar.h"
#include "shell/ui/ConfiguraVisorReporte.h"
#include "shell/ui/MuestraAlFrente.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace printing::ui {

using platform::report::Control;
using platform::report::Section;

// Both handlers capture `this`, so the report must not run after this object is gone. They call
// virtual methods, and as they fire during the run, after construction, the overrides of the
// derived class are reached.
ReporteDocumento::ReporteDocumento(EntornoImpresion &entorno,
                                   std::unique_ptr<platform::report::Report> reporte)
    : m_e(entorno), m_reporte(std::move(reporte))
{
    m_reporte->onReportStart = [this] { ActiveReport_ReportStart(); };
    m_reporte->onReportEnd = [this] { ActiveReport_ReportEnd(); };
}

ReporteDocumento::~ReporteDocumento()
{
    // A viewer not yet handed over goes with the report; one that holds the report is going already.
    if (m_visor && parent() != m_visor)
        delete m_visor;
}

Control &ReporteDocumento::ctl(const char *nombre)
{
    if (Control *c = m_reporte->control(QString::fromLatin1(nombre)))
        return *c;
    anota(platform::Error{platform::ErrorKind::Internal, QStringLiteral("printing.diseno"),
                          QStringLiteral("El diseño del reporte no tiene el control ") +
                              QString::fromLatin1(nombre),
                          m_reporte->name});
    // The dummy is shared by all missing names, so it is reset on each miss; a text or height
    // written for one name does not carry over to the next.
    m_controlVacio = Control();
    m_controlVacio.visible = false;
    return m_controlVacio;
}

Section &ReporteDocumento::sec(const char *nombre)
{
    if (Section *s = m_reporte->section(QString::fromLatin1(nombre)))
        return *s;
    anota(platform::Error{platform::ErrorKind::Internal, QStringLiteral("printing.diseno"),
                          QStringLiteral("El diseño del reporte no tiene la sección ") +
                              QString::fromLatin1(nombre),
                          m_reporte->name});
    m_seccionVacia.visible = false;
    return m_seccionVacia;
}

platform::Result<QString> ReporteDocumento::descripcion(const char *catalogo, const QString &clave)
{
    return masterdata::TraeDescripcionCatalogoPDF(m_e.db, QString::fromLatin1(catalogo),
                                                  QStringLiteral("Clave"), clave);
}

// The text of each control is taken as the key and then overwritten with the description, so this
// must run while the controls still hold their keys.
void ReporteDocumento::descripciones(std::initializer_list<ClaveCatalogo> claves, bool anotaFallas)
{
    for (const ClaveCatalogo &c : claves) {
        Control &campo = ctl(c.control);
        if (campo.text.isEmpty())
            continue;
        // A look-up that succeeds with an empty description blanks the control; clavesConcepto
        // keeps the key in that case.
        if (auto d = descripcion(c.catalogo, campo.text); d)
            campo.text = *d;
        else if (anotaFallas)
            anota(d.error());
    }
}

void ReporteDocumento::lugarYFacAtrAdquirente()
{
    Control &expedido = ctl("txtExpedidoEn");
    // The result has two levels: a failed query is noted, while a query that finds no branch
    // leaves the postal code alone. With a branch, "64000" becomes "64000 - Monterrey, Nuevo
    // León".
    if (const auto lugar = SucursalPorCodigoPostal(m_e.db, expedido.text.trimmed()); !lugar)
        anota(lugar.error());
    else if (*lugar)
        expedido.text = expedido.text + QStringLiteral(" - ") + (*lugar)->ciudad + QStringLiteral(", ") +
                        (*lugar)->estado;

    if (const auto fac = FacAtrAdquirenteEmisor(m_e.db); !fac) {
        anota(fac.error());
    } else if (*fac) {
        // An issuer value that is present but empty hides caption and text; when no value comes
        // back, both keep the state the layout gave them.
        const bool hay = !(*fac)->isEmpty();
        ctl("lblFacAtrAdquierente").visible = hay;
        ctl("txtFacAtrAdquierente").visible = hay;
        if (hay)
            ctl("txtFacAtrAdquierente").text = **fac;
    }
}

void ReporteDocumento::clavesConcepto()
{
    // The concept's keys print as the XML holds them when the catalog does not describe them.
    for (const auto &[control, catalogo] : {std::pair{"txtClaveUnidad", "CAT_CLAVEUNIDAD"},
                                            std::pair{"txtClaveProdServ", "CAT_CLAVEPRODSERV"}}) {
        Control &campo = ctl(control);
        if (campo.text.isEmpty())
            continue;
        // Unlike in descripciones, a failed look-up is not noted here: the key is still a valid
        // thing to print.
        if (const auto d = descripcion(catalogo, campo.text); d && !d->isEmpty())
            campo.text = *d;
    }
    const QString objeto = m_reporte->fields().text(QStringLiteral("OBJETOIMP"));
    if (!objeto.isEmpty()) {
        const auto d = descripcion("CAT_OBJETOIMP", objeto);
        ctl("txtObjetoImp").text = d && !d->isEmpty() ? *d : objeto;
    }
}

ArDocRelacionados *ReporteDocumento::docRelacionados()
{
    if (!m_docRelacionados) {
        auto creado = ArDocRelacionados::crea(m_e.db);
        if (!creado) {
            anota(creado.error());
            return nullptr;
        }
        // The child is kept in a member and given a new query on each use, so the layout is loaded
        // once. Its failures pass through anota and so can become the result of Show.
        m_docRelacionados = std::move(*creado);
        m_docRelacionados->alFallar = [this](const platform::Error &e) { anota(e); };
    }
    return m_docRelacionados.get();
}

void ReporteDocumento::relacionadosDelPago()
{
    const Consulta c = ConsultaDocRelacionados(sSerie, lFolio);
    const auto hay = TieneFilas(m_e.db, c);
    if (!hay) {
        anota(hay.error());
        return;
    }
    Control &sub = ctl("SubReportRelacionados");
    // Clearing the child as well as hiding the placeholder keeps rows of an earlier query from
    // being printed.
    if (!*hay) {
        sub.visible = false;
        sub.subReport = nullptr;
        sec("GroupFooter1").height = 0;
        return;
    }
    ArDocRelacionados *d = docRelacionados();
    if (!d)
        return;
    d->asigna(c);
    sub.subReport = &d->reporte();
    sub.visible = true;
}

void ReporteDocumento::setConsulta(const Consulta &c)
{
    setDatos(platform::report::sqlSource(m_e.db, c.sql, c.params));
}

void ReporteDocumento::anota(const platform::Error &e)
{
    // Later failures are dropped, so the caller gets the one that came first.
    if (!m_falla)
        m_falla = e;
}

platform::Status ReporteDocumento::Show()
{
    m_falla.reset();
    m_terminado = false;
    if (MustStateOpen && !m_visor) {
        // The viewer has no parent yet; until Muestra hands the report over, the destructor of
        // this object deletes it.
        m_visor = new platform::ui::ReportViewer;
        m_visor->setMessageSink(&m_e.sink);
        connect(m_visor, &platform::ui::ReportViewer::toolTriggered, this,
                &ReporteDocumento::ActiveReport_ToolbarClick);
        connect(m_visor, &platform::ui::ReportViewer::keyPressed, this,
                &ReporteDocumento::ActiveReport_KeyPress);
    }
    const platform::Status corrida = m_reporte->run();
    if (!corrida)
        anota(corrida.error());
    // A run that failed before its end still removes the document of a preview.
    if (!m_terminado && IsPreview)
        if (auto st = borraPreliminar(); !st)
            anota(st.error());
    // The viewer gets the pages only after the run, and not at all if the report was unloaded
    // meanwhile. Caption and ruler are read here too, so changes made during the run count.
    if (m_visor && !m_descargado) {
        m_visor->setWindowTitle(m_reporte->caption);
        m_visor->setDocument(m_reporte->document());
        m_visor->setRulerVisible(m_reporte->rulerVisible);
    }
    if (m_falla)
        return *m_falla;
    return {};
}

QString ReporteDocumento::archivoPdf() const
{
    // A path that cannot be built gives an empty string here; esporto returns the error instead.
    auto a = ArchivoPdf(RUTA, sSerie, lFolio);
    return a ? *a : QString();
}

platform::Status ReporteDocumento::esporto()
{
    const auto doc = m_reporte->document();
    // A run without pages counts as success and leaves no file.
    if (!doc || doc->pages.isEmpty())
        return {};
    auto archivo = ArchivoPdf(RUTA, sSerie, lFolio);
    if (!archivo)
        return archivo.error();
    return platform::report::writePdf(*doc, *archivo);
}

void ReporteDocumento::descarga()
{
    m_descargado = true;
    // The window is closed only once the viewer owns the report; before that the destructor takes
    // care of the viewer. Closing may take this object with it, so nothing may use its members
    // after this call.
    if (m_visor && parent() == m_visor)
        m_visor->closeWindow();
}

void ReporteDocumento::ActiveReport_ToolbarClick(int id)
{
    if (!m_visor)
        return;
    switch (id) {
    case shell::ui::kExportar:
        frmDestinoExportar::muestra(m_reporte->document(), m_e.sink, m_e.ventanaPrincipal);
        break;
    case shell::ui::kRegla:
        if (QAction *regla = m_visor->tool(shell::ui::kRegla)) {
            m_reporte->rulerVisible = regla->isChecked();
            m_visor->setRulerVisible(m_reporte->rulerVisible);
        }
        break;
    case shell::ui::kInicio: m_visor->showPage(0); break;
    // Pages count from 0: in a document of 5 pages the last is page 4.
    case shell::ui::kFin: m_visor->showPage(m_visor->pageCount() - 1); break;
    default: break;
    }
}

void ReporteDocumento::ActiveReport_KeyPress(int tecla)
{
    if (tecla == Qt::Key_Escape)
        descarga();
}

void ReporteDocumento::ActiveReport_ReportStart()
{
    if (!m_visor)
        return;
    shell::ui::ConfiguraVisorReporte(m_visor->toolBar(), m_reporte->rulerVisible);
    m_visor->setPrintRange(-1, -1); // print every page
}

void ReporteDocumento::ActiveReport_ReportEnd()
{
    // Set first, so that Show does not remove the preview rows a second time if the run still
    // fails after this event.
    m_terminado = true;
    if (IsPreview)
        if (auto st = borraPreliminar(); !st)
            anota(st.error());
    // The PDF is written from the finished pages in memory, so it does not need the rows that the
    // preview step has just removed.
    if (!MustStateOpen) {
        if (auto st = esporto(); !st)
            anota(st.error());
        descarga();
    }
}

platform::Status Muestra(std::unique_ptr<ReporteDocumento> reporte, EntornoImpresion &entorno)
{
    const platform::Status st = reporte->Show();
    platform::ui::ReportViewer *visor = reporte->visor();
    if (visor && !reporte->descargado()) {
        // From here the viewer deletes the report, so the unique_ptr must let go of it. The
        // destructor compares its parent with the viewer to avoid deleting the viewer again.
        // Without a viewer, or after an unload, the unique_ptr frees the report on return.
        reporte->setParent(visor);
        reporte.release();
        if (entorno.area) {
            QMdiSubWindow *marco = entorno.area->addSubWindow(visor);
            // Closing the frame deletes it together with the viewer inside, and with the viewer
            // the report.
            marco->setAttribute(Qt::WA_DeleteOnClose);
            marco->show();
        } else {
            // Over the work area of the window the print was asked from, in front.
            shell::ui::muestraAlFrente(visor, QApplication::activeWindow());
        }
    }
    return st;
}

} // namespace printing::ui

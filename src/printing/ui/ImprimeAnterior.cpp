/*
 * Prepares printouts of stored documents in the layouts of earlier versions, and chooses the
 * launcher from the version and table stored with the document. The Prepara functions return a
 * configured report that has not been run, and the functions that show one pass it on to Muestra.
 * Two of the layouts need to know beforehand which page holds the last line: a twin is built and
 * run only to be measured, and its page number goes into the real report. A preview that cannot be
 * prepared has its stored rows deleted before the error is returned.
 */
#include "printing/ui/ImprimeAnterior.h"

#include "printing/ConsultaImpresion.h"
#include "printing/ConsultasAnteriores.h"
#include "printing/DatosImpresion.h"
#include "printing/TextosImpresion.h"
#include "printing/VistaPrevia.h"
#include "printing/ui/ARFACTURA.h"
#include "printing/ui/ArFactura32.h"
#include "printing/ui/ArPago33.h"
#include "printing/ui/BloquesImpresion.h"
#include "printing/ui/ImprimeFactura.h"
#include "printing/ui/ImprimePago.h"

#include <algorithm>

namespace printing::ui {

namespace {

const QString kVistaPrevia = QStringLiteral("preview");

// The mode is captured by copy because the factory is called after this function has returned.
FabricaReporte pago33(const QString &modo)
{
    return [modo](EntornoImpresion &e) { return CreaPago33(e, modo); };
}

Consulta consultaPagos(EntornoImpresion &e, const QString &serie, int folio)
{
    return ConsultaImpresion(e.db, serie, folio, QStringLiteral("PAGOS"), QStringLiteral("DETPAGOS"));
}

platform::Error sinVersion(const QString &serie, int folio, const QString &version)
{
    // The two-string arg fills %1 and %2 in one pass and the folio then takes the marker left, %3:
    // version "3.0", series "A" and folio 15 end in "la versión 3.0 del documento A 15".
    return platform::Error{
        platform::ErrorKind::Validation,
        QStringLiteral("printing.version"),
        QStringLiteral("No hay formato de impresión para la versión %1 del documento %2 %3")
            .arg(version, serie)
            .arg(folio),
        {}};
}

// A preview that cannot be printed must not stay behind as a document.
platform::Status limpiaSiFalla(platform::Status st, EntornoImpresion &e, const QString &serie, int folio,
                               TablasVistaPrevia tablas)
{
    // The deletion's own result is dropped, so the caller still receives the error that stopped
    // the preview. A successful status passes through untouched.
    if (!st)
        (void)BorraVistaPrevia(e.db, serie, folio, tablas);
    return st;
}

} // namespace

namespace {

// What the launchers of the earlier lease-receipt layouts set alike: the print query, the document,
// the amount in words, the promissory note and the footer's texts and pictures.
template <class Reporte>
platform::Result<std::unique_ptr<Reporte>> preparaAnterior(EntornoImpresion &e, const QString &serie,
                                                           int folio, const OpcionesImpresion &opciones)
{
    auto creado = Reporte::crea(e);
    if (!creado)
        return creado.error();
    std::unique_ptr<Reporte> r = std::move(*creado);
    r->setConsulta(
        ConsultaImpresion(e.db, serie, folio, QStringLiteral("HONORARIOS"), QStringLiteral("DETHONORARIOS")));
    auto datos = LeeDatosImpresionFactura(e.db, serie, folio);
    if (!datos)
        return datos.error();
    // A reference into datos, which therefore has to stay alive until the report has been filled.
    const DatosImpresion &d = *datos;
    if (auto st = PonDocumento(*r, e, d, serie, folio); !st)
        return st.error();
    r->ctl("lblLetra").text = d.letra;
    r->MustStateOpen = opciones.mantenAbierto;
    r->DESGLOCE = opciones.desglose;
    PonPagare(*r, d, serie, folio);
    // The flag starts from the promissory note and PonElementosPie raises it when a block shows: a
    // note without blocks gives 1, neither of them gives 0.
    int mostrarimg = d.pagare.isEmpty() ? 0 : 1;
    if (auto st = PonElementosPie(*r, e, d, mostrarimg); !st)
        return st.error();
    r->mostrarimg = mostrarimg;
    r->opcion = opciones.opcion;
    return r;
}

// The page that holds the last line of a printout, from a run of a twin that is only measured.
platform::Result<int> paginaUltimaPartida(ReporteDocumento &medida)
{
    // Keeping the report open stops this run from ending as a real printout would, by writing its
    // PDF and closing. It has to be set before run, as does the option.
    medida.MustStateOpen = true;
    medida.opcion = 0;
    if (auto st = medida.reporte().run(); !st)
        return st.error();
    const auto &paginas = medida.reporte().document()->pages;
    const auto &detalle = medida.sec("Detail").controls;
    int ultima = 0;
    // Printed items are matched by name with the controls of the Detail section, and each later
    // match overwrites the earlier one. With lines on the first two of three pages the result is
    // 2, counted from 1; a printout without detail items gives 0.
    for (int k = 0; k < paginas.size(); ++k)
        for (const auto &item : paginas.at(k).items)
            if (std::any_of(detalle.begin(), detalle.end(),
                            [&item](const auto &c) { return c->name == item.name; }))
                ultima = k + 1;
    return ultima;
}

} // namespace

platform::Result<std::unique_ptr<ReporteDocumento>>
PreparaFactura32(EntornoImpresion &e, const QString &serie, int folio, const OpcionesImpresion &opciones)
{
    auto r = preparaAnterior<ArFactura32>(e, serie, folio, opciones);
    if (!r)
        return r.error();
    // The derived pointer is moved explicitly into a base pointer, the type the result carries.
    return std::unique_ptr<ReporteDocumento>(std::move(*r));
}

platform::Result<std::unique_ptr<ReporteDocumento>>
PreparaFacturaCfd(EntornoImpresion &e, const QString &serie, int folio, const OpcionesImpresion &opciones)
{
    // The twin takes the caller's tax breakdown, so that both reports are filled from the same
    // choices, but fixes the event option at 0 and stays open whatever the caller asked.
    auto medida = preparaAnterior<ARFACTURA>(
        e, serie, folio, {.opcion = 0, .desglose = opciones.desglose, .mantenAbierto = true});
    if (!medida)
        return medida.error();
    auto ultima = paginaUltimaPartida(**medida);
    if (!ultima)
        return ultima.error();
    // The measured report has already been run, so a second one is built from the start with the
    // caller's real options; the first serves only for its page number and is released on return.
    auto r = preparaAnterior<ARFACTURA>(e, serie, folio, opciones);
    if (!r)
        return r.error();
    (*r)->paginasFijas = *ultima;
    return std::unique_ptr<ReporteDocumento>(std::move(*r));
}

platform::Result<std::unique_ptr<ReporteDocumento>>
PreparaFacturaHonorarios(EntornoImpresion &e, const QString &serie, int folio,
                         const OpcionesImpresion &opciones)
{
    auto r = preparaAnterior<ARFACTURAMODBDR>(e, serie, folio, opciones);
    if (!r)
        return r.error();
    return std::unique_ptr<ReporteDocumento>(std::move(*r));
}

platform::Result<std::unique_ptr<ReporteDocumento>> PreparaNota32(EntornoImpresion &e,
                                                                  const Consulta &consulta,
                                                                  const QString &serie, int folio, int opcion,
                                                                  const QString &ruta)
{
    // Builds the same note twice, once to measure and once to print. Capturing by reference is
    // enough because both calls happen before this function returns. Unlike the receipts, the note
    // is not filled through PonDocumento: it gets its series, folio and output path directly.
    const auto prepara = [&]() -> platform::Result<std::unique_ptr<ArNotas32>> {
        auto creado = ArNotas32::crea(e);
        if (!creado)
            return creado.error();
        std::unique_ptr<ArNotas32> r = std::move(*creado);
        r->setConsulta(consulta);
        r->sSerie = serie;
        r->lFolio = folio;
        r->RUTA = ruta;
        r->opcion = opcion;
        return r;
    };
    auto medida = prepara();
    if (!medida)
        return medida.error();
    auto ultima = paginaUltimaPartida(**medida);
    if (!ultima)
        return ultima.error();
    // paginaUltimaPartida changed the option and the open state on the measured object only, so
    // this fresh one still carries the caller's option.
    auto r = prepara();
    if (!r)
        return r.error();
    (*r)->paginasFijas = *ultima;
    return std::unique_ptr<ReporteDocumento>(std::move(*r));
}

platform::Result<std::unique_ptr<ReporteDocumento>>
PreparaDocumentoGuardado(EntornoImpresion &e, const QString &serie, int folio,
                         const OpcionesImpresion &opciones)
{
    auto doc = LeeDocumentoGuardado(e.db, serie, folio);
    if (!doc)
        return doc.error();
    // There are two levels to check: the outer result fails when the reading failed, the inner
    // value is empty when the reading worked but found no such document.
    if (!*doc)
        return platform::Error{platform::ErrorKind::Validation,
                               QStringLiteral("printing.documento"),
                               QStringLiteral("No existe el documento %1 %2").arg(serie).arg(folio),
                               {}};
    const QString version = (*doc)->version;
    const bool cfdi40 = version == QLatin1String("4.0");
    const bool honorarios = (*doc)->tabla == QLatin1String("HONORARIOS");
    // The 3.2 and 2.x layouts exist here for HONORARIOS only. A PAGOS document of version "3.2"
    // passes both of these tests and ends in the sinVersion error below.
    if (version == QLatin1String("3.2") && honorarios)
        return PreparaFactura32(e, serie, folio, opciones);
    if ((version == QLatin1String("2.0") || version == QLatin1String("2.2")) && honorarios)
        return PreparaFacturaCfd(e, serie, folio, opciones);
    if (!cfdi40 && !version.isEmpty() && version != QLatin1String("3.3"))
        return sinVersion(serie, folio, version);
    // From here the version is "4.0", "3.3" or empty. The last two are handed on as an empty
    // string, which is how the launchers are asked for 3.3; a 3.3 payment also brings its own
    // factory, while a 4.0 one passes an empty factory.
    if ((*doc)->tabla == QLatin1String("PAGOS"))
        return PreparaPago(e, consultaPagos(e, serie, folio), cfdi40 ? version : QString(), serie, folio,
                           opciones, cfdi40 ? FabricaReporte() : pago33(QString()));
    auto r = PreparaFactura(e, cfdi40 ? version : QString(), serie, folio, opciones);
    if (!r)
        return r.error();
    return std::unique_ptr<ReporteDocumento>(std::move(*r));
}

platform::Status ImprimeDocumentoGuardado(EntornoImpresion &e, const QString &serie, int folio,
                                          const OpcionesImpresion &opciones)
{
    auto r = PreparaDocumentoGuardado(e, serie, folio, opciones);
    if (!r)
        return r.error();
    return Muestra(std::move(*r), e);
}

platform::Status VistaPreviaFactura33(EntornoImpresion &e, const QString &serie, int folio, int desglose)
{
    // The empty version selects the 3.3 layout and the last argument its preview twin. Both
    // vistaPrevia and mantenAbierto are set, since the report is to be seen and not written to a
    // file.
    auto r = PreparaFactura(e, QString(), serie, folio,
                            {.opcion = 0, .desglose = desglose, .vistaPrevia = true, .mantenAbierto = true},
                            kVistaPrevia);
    if (!r)
        return limpiaSiFalla(r.error(), e, serie, folio, TablasVistaPrevia::Honorarios);
    return Muestra(std::move(*r), e);
}

platform::Status VistaPreviaPago33(EntornoImpresion &e, const QString &serie, int folio, int desglose)
{
    // Here the preview twin is chosen inside the factory instead of by a mode argument. The
    // cleanup must name the payment tables, because the document was stored there and not among
    // the lease receipts.
    auto r = PreparaPago(e, consultaPagos(e, serie, folio), QString(), serie, folio,
                         {.opcion = 0, .desglose = desglose, .vistaPrevia = true, .mantenAbierto = true},
                         pago33(kVistaPrevia));
    if (!r)
        return limpiaSiFalla(r.error(), e, serie, folio, TablasVistaPrevia::Pagos);
    return Muestra(std::move(*r), e);
}

} // namespace printing::ui

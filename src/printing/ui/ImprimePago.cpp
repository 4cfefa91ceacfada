/*
 * Prepares and runs the printout of a stored payment receipt. PreparaPago picks the layout
 * factory, builds the report, gives it its query, and then fills it from data read once from the
 * database. ImprimePago hands the prepared report to Muestra, which runs and shows it. A step that
 * reports a failure ends the preparation at once, and the half-filled report is freed with its
 * unique_ptr.
 */
#include "printing/ui/ImprimePago.h"

#include "printing/DatosImpresion.h"
#include "printing/TextosImpresion.h"
#include "printing/ui/BloquesImpresion.h"

namespace printing::ui {

namespace {

platform::Error sinDiseno(const char *nombre)
{
    return platform::Error{
        platform::ErrorKind::Internal,
        QStringLiteral("printing.diseno"),
        QStringLiteral("El formato de impresión %1 no está disponible").arg(QLatin1String(nombre)),
        {}};
}

} // namespace

platform::Result<std::unique_ptr<ReporteDocumento>> PreparaPago(EntornoImpresion &e, const Consulta &consulta,
                                                                const QString &version, const QString &serie,
                                                                int folio, const OpcionesImpresion &o,
                                                                const FabricaReporte &fabrica33)
{
    const bool cfdi40 = !version.isEmpty();
    // A version text takes precedence over `fabrica33`, which counts only when the version is
    // empty and then replaces ArPago33.
    const FabricaReporte &fabrica = cfdi40 ? e.ArPago40 : (fabrica33 ? fabrica33 : e.ArPago33);
    if (!fabrica)
        return sinDiseno(cfdi40 ? "ArPago40" : "ArPago33");
    auto creado = fabrica(e);
    if (!creado)
        return creado.error();
    std::unique_ptr<ReporteDocumento> r = std::move(*creado);
    r->setConsulta(cfdi40 ? ConsultaImpresionPago40(e.db, serie, folio) : consulta);

    auto datos = LeeDatosImpresionPago(e.db, serie, folio);
    if (!datos)
        return datos.error();
    const DatosImpresion &d = *datos;

    if (auto st = PonDocumento(*r, e, d, serie, folio); !st)
        return st.error();
    r->IsPreview = o.vistaPrevia;
    r->MustStateOpen = o.mantenAbierto;
    r->DESGLOCE = o.desglose;

    PonPagare(*r, d, serie, folio);
    int mostrarimg = d.pagare.isEmpty() ? 0 : 1;
    if (auto st = PonElementosPie(*r, e, d, mostrarimg); !st)
        return st.error();
    // Without a promissory note the guarantee takes its place.
    if (!d.garantia.isEmpty() && d.pagare.isEmpty())
        r->ctl("LBLGARANTIA").top = 5670;
    // AlturaPiePago may give no height for a combination of items; the footer then keeps the
    // height of the layout.
    if (const auto altura = AlturaPiePago(!d.pagare.isEmpty(), !d.garantia.isEmpty(), !d.cupon.isEmpty(),
                                          !d.servicio.isEmpty(), !d.promocion.isEmpty()))
        r->sec("ReportFooter").height = *altura;
    r->mostrarimg = mostrarimg;
    r->opcion = o.opcion;
    return r;
}

platform::Status ImprimePago(EntornoImpresion &e, const Consulta &consulta, const QString &version,
                             const QString &serie, int folio, const OpcionesImpresion &o)
{
    // `fabrica33` stays at its empty default here, so an empty version text leads to the ArPago33
    // factory of the environment.
    auto r = PreparaPago(e, consulta, version, serie, folio, o);
    if (!r)
        return r.error();
    return Muestra(std::move(*r), e);
}

} // namespace printing::ui

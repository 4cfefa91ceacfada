/*
 * Prints a note through the layout factory held by the environment. PreparaNota reads the note's
 * data, creates the report, gives it the caller's query and fills in the texts; ImprimeNota then
 * hands it to Muestra.
 */
#include "printing/ui/ImprimeNota.h"

#include "printing/DatosImpresion.h"
#include "printing/TextosImpresion.h"
#include "printing/ui/BloquesImpresion.h"

namespace printing::ui {

platform::Result<std::unique_ptr<ReporteDocumento>> PreparaNota(EntornoImpresion &e, const Consulta &consulta,
                                                                const QString &serie, int folio, int opcion,
                                                                int tipoNota)
{
    auto datos = LeeDatosImpresionNota(e.db, serie, folio, tipoNota);
    if (!datos)
        return datos.error();
    const DatosImpresion &d = *datos;
    // Calling an empty std::function throws std::bad_function_call, so a factory that was not set
    // is turned into an ordinary error before the call.
    if (!e.ArNotas33)
        return platform::Error{platform::ErrorKind::Internal,
                               QStringLiteral("printing.diseno"),
                               QStringLiteral("El formato de impresión ArNotas33 no está disponible"),
                               {}};
    auto creado = e.ArNotas33(e);
    if (!creado)
        return creado.error();
    std::unique_ptr<ReporteDocumento> r = std::move(*creado);
    r->setConsulta(consulta);
    // The viewer names the note as it names the other documents.
    if (auto st = PonDocumento(*r, e, d, serie, folio); !st)
        return st.error();
    r->ctl("lblLetra").text = d.letra;
    r->DRelacionados = d.DRelacionados;
    r->DAduanales = d.DAduanales;
    // The caption comes from the data read for this tipoNota, so the one layout can carry
    // different titles.
    r->ctl("lblFactura").text = d.titulo;
    r->opcion = opcion;
    return r;
}

platform::Status ImprimeNota(EntornoImpresion &e, const Consulta &consulta, const QString &version,
                             const QString &serie, int folio, int opcion, int tipoNota, int a, int b, int c,
                             bool d)
{
    // These arguments do not affect the printout; in particular the version does not choose the
    // layout, which comes from the environment's factory.
    Q_UNUSED(version);
    Q_UNUSED(a);
    Q_UNUSED(b);
    Q_UNUSED(c);
    Q_UNUSED(d);
    auto r = PreparaNota(e, consulta, serie, folio, opcion, tipoNota);
    if (!r)
        return r.error();
    return Muestra(std::move(*r), e);
}

} // namespace printing::ui

/*
 * Builds the printout of a stored lease receipt and shows or writes it. PreparaFactura reads the
 * document's data, creates the layout for its version, and then fills the common parts, the
 * promissory note, the optional footer blocks and the addendum; the first failure ends it with no
 * report. ImprimeFactura passes the finished report to Muestra, or deletes the temporary document
 * when a preview could not be prepared.
 */
#include "printing/ui/ImprimeFactura.h"

#include "printing/ConsultaImpresion.h"
#include "printing/ConsultasReporte.h"
#include "printing/DatosImpresion.h"
#include "printing/TextosImpresion.h"
#include "printing/ui/ArFactura33.h"
#include "printing/ui/ArFactura40.h"
#include "printing/ui/BloquesImpresion.h"

namespace printing::ui {

platform::Result<std::unique_ptr<ReporteFactura>> PreparaFactura(EntornoImpresion &e, const QString &version,
                                                                 const QString &serie, int folio,
                                                                 const OpcionesImpresion &o,
                                                                 const QString &modo)
{
    auto datos = LeeDatosImpresionFactura(e.db, serie, folio);
    if (!datos)
        return datos.error();
    const DatosImpresion &d = *datos;
    std::unique_ptr<ReporteFactura> r;
    // Only emptiness is tested, not the value: "3.3" would select ArFactura40, so callers wanting
    // the 3.3 layout must pass an empty string.
    if (!version.isEmpty()) {
        auto creado = ArFactura40::crea(e);
        if (!creado)
            return creado.error();
        r = std::move(*creado);
        r->setConsulta(ConsultaImpresion(e.db, serie, folio, QStringLiteral("HONORARIOS"),
                                         QStringLiteral("DETHONORARIOS")));
    } else {
        // A document with a complement prints with its complement's layout, which reads its rows.
        const auto complemento = ComplementoDe(d.complemento);
        auto creado = ArFactura33::crea(e, modo, complemento);
        if (!creado)
            return creado.error();
        r = std::move(*creado);
        // The rows are read when the report calls this function, not now. Series and folio are
        // copied into it but the database is held by reference, so it must outlive the report.
        if (complemento != ArFactura33::Complemento::INE)
            r->setDatos([&db = e.db, serie, folio] { return LeeImpresion33(db, serie, folio); });
    }

    if (auto st = PonDocumento(*r, e, d, serie, folio); !st)
        return st.error();
    r->ctl("lblLetra").text = d.letra;
    r->DRelacionados = d.DRelacionados;
    r->DAduanales = d.DAduanales;
    r->IsPreview = o.vistaPrevia;
    r->MustStateOpen = o.mantenAbierto;
    r->DESGLOCE = o.desglose;

    PonPagare(*r, d, serie, folio);
    r->sec("GroupFooter4").visible = !d.pagare.isEmpty();
    int mostrarimg = d.pagare.isEmpty() ? 0 : 1;

    for (const char *n : {"LBLSERVICIO", "LBLGARANTIA", "IMGCUPON", "ImgPromocion"})
        r->ctl(n).visible = false;
    // The text is a reference into the data read above, so these entries are valid only within
    // this function. For an image block the text is a picture's file name, otherwise it is the
    // caption to print.
    struct Bloque {
        const QString &texto;
        const char *control;
        const char *seccion;
        bool imagen;
    };
    const Bloque bloques[] = {
        {d.garantia, "LBLGARANTIA", "GroupFooter5", false},
        {d.cupon, "IMGCUPON", "GroupFooter6", true},
        {d.servicio, "LBLSERVICIO", "GroupFooter7", false},
        {d.promocion, "ImgPromocion", "GroupFooter8", true},
    };
    for (const Bloque &b : bloques) {
        platform::report::Control &c = r->ctl(b.control);
        // An empty text removes the block together with its section. With only a coupon,
        // GroupFooter6 shows, sections 5, 7 and 8 are hidden, and mostrarimg becomes 1 even
        // without a promissory note.
        if (b.texto.isEmpty()) {
            c.visible = false;
            c.height = 0;
            r->sec(b.seccion).visible = false;
            continue;
        }
        c.visible = true;
        if (b.imagen) {
            auto img = ImagenPrograma(e.carpetaPrograma, b.texto);
            // A picture that cannot be read stops the whole printout instead of leaving its block
            // blank.
            if (!img)
                return img.error();
            c.picture = *img;
        } else {
            c.text = b.texto;
        }
        r->sec(b.seccion).visible = true;
        mostrarimg = 1;
    }
    r->mostrarimg = mostrarimg;
    r->INCLUIRADDENDA = o.incluirAddenda ? 1 : 0;
    // "Incluir Addenda en PDF": the addendum prints after the totals, on the layout of 4.0.
    if (o.incluirAddenda && !version.isEmpty()) {
        auto addenda = TextoAddendaImpresa(e.db, serie, folio);
        if (!addenda)
            return addenda.error();
        // A document without addendum text is no error: the control and its section stay as the
        // layout has them.
        if (!addenda->isEmpty()) {
            platform::report::Control &c = r->ctl("txtAddenda");
            c.text = *addenda;
            c.visible = true;
            r->sec("GroupFooter3").visible = true;
        }
    }
    r->opcion = o.opcion;
    return r;
}

platform::Status ImprimeFactura(EntornoImpresion &e, const QString &version, const QString &serie, int folio,
                                const OpcionesImpresion &o)
{
    auto r = PreparaFactura(e, version, serie, folio, o);
    if (!r) {
        // The temporary document of a preview that cannot be printed must not stay behind.
        if (o.vistaPrevia)
            (void)BorraDocumentoPreliminar(e.db, serie, folio, !version.isEmpty());
        // The caller gets the error of the preparation, whatever the deletion answered.
        return r.error();
    }
    return Muestra(std::move(*r), e);
}

} // namespace printing::ui

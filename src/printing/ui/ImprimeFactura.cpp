#include "printing/ui/ImprimeFactura.h"

#include "printing/ConsultaImpresion.h"
#include "printing/ConsultasReporte.h"
#include "printing/DatosImpresion.h"
#include "printing/TextosImpresion.h"
#include "printing/ui/ArFactura33.h"
#include "printing/ui/ArFactura40.h"

#include <QFileInfo>
#include <QImageReader>

namespace printing::ui {

namespace {

platform::Result<QImage> imagen(const QString &carpeta, const QString &nombre)
{
    const QString ruta = RutaImagen(carpeta, nombre);
    QImageReader lector(ruta);
    QImage img = lector.read();
    if (img.isNull())
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("printing.imagen"),
                               QStringLiteral("No se pudo leer la imagen ") + nombre,
                               ruta + QStringLiteral(": ") + lector.errorString()};
    return img;
}

} // namespace

platform::Result<std::unique_ptr<ReporteFactura>> PreparaFactura(EntornoImpresion &e, const QString &version,
                                                                 const QString &serie, int folio, int opcion,
                                                                 int DESGLOCE, int INCLUIRADDENDA,
                                                                 bool IsPreview, bool MustStateOpen)
{
    std::unique_ptr<ReporteFactura> r;
    if (!version.isEmpty()) {
        auto creado = ArFactura40::crea(e);
        if (!creado)
            return creado.error();
        r = std::move(*creado);
        r->setConsulta(ConsultaImpresion(e.db, serie, folio, QStringLiteral("HONORARIOS"),
                                         QStringLiteral("DETHONORARIOS")));
    } else {
        auto creado = CreaFactura33(e);
        if (!creado)
            return creado.error();
        r = std::move(*creado);
        r->setDatos([&db = e.db, serie, folio] { return LeeImpresion33(db, serie, folio); });
    }
    auto datos = LeeDatosImpresionFactura(e.db, serie, folio);
    if (!datos)
        return datos.error();
    const DatosImpresionFactura &d = *datos;

    r->reporte().caption = TituloDocumento(serie, folio);
    r->sSerie = serie;
    r->lFolio = folio;
    r->ctl("lblLetra").text = d.letra;
    r->DRelacionados = d.DRelacionados;
    r->DAduanales = d.DAduanales;
    r->IsPreview = IsPreview;
    r->MustStateOpen = MustStateOpen;

    const QString logo = RutaImagen(e.carpetaPrograma, d.emisor.logotipo);
    if (!d.emisor.logotipo.isEmpty() && QFileInfo(logo).isFile()) {
        auto img = imagen(e.carpetaPrograma, d.emisor.logotipo);
        if (!img)
            return img.error();
        r->ctl("Image2").picture = *img;
        r->ctl("Image2").sizeMode = platform::report::SizeMode::Stretch;
    } else {
        r->ctl("Image2").visible = false;
    }
    r->DESGLOCE = DESGLOCE;
    r->ctl("Label15").text = d.emisor.empresa;
    r->ctl("Label16").text = d.emisor.lineaDireccion;
    r->ctl("Label17").text = d.emisor.lineaCiudad;
    r->ctl("Label39").text = d.emisor.contribuyente;
    r->ctl("Label33").text = d.emisor.lineaRfc;
    r->ctl("txtExpedidoEn").text = d.lineaSucursal;
    r->registros = d.registros;
    r->RUTA = d.ruta;
    if (!d.cancelada)
        r->reporte().watermark = QImage();

    int mostrarimg = 0;
    if (!d.pagare.isEmpty()) {
        mostrarimg = 1;
        struct Texto {
            const char *control;
            QString texto;
        };
        const Texto textos[] = {
            {"ANIPAGA", QString::number(d.anioPagare)},
            {"FECHAPAGA", d.fechaPagare},
            {"DIAPAGARE", d.vencimientoPagare},
            {"IMPAGARE", d.importePagare},
            {"IMPPAGARE", d.importePagare},
            {"Label46", d.emisor.empresa},
            {"Label54", d.nombreCliente},
            {"Label43", d.lineaSucursal},
            {"Label73", d.lineaSucursal},
            {"Label55", serie + QStringLiteral("  ") + FolioConEspacio(folio)},
            {"Label57", d.direccionCliente},
            {"Label59", d.coloniaCliente},
            {"LBLPORINT", d.tasaPagare},
            {"LBLPPLAZO", d.plazoPagare},
        };
        for (const Texto &t : textos)
            r->ctl(t.control).text = t.texto;
        r->sec("GroupFooter4").visible = true;
    } else {
        r->sec("GroupFooter4").visible = false;
        for (const char *n :
             {"ANIPAGA", "DIAPAGARE", "FECHAPAGA", "IMPPAGARE", "LBLPPLAZO", "IMPAGARE", "LBLPORINT",
              "Label46", "Label49",   "Label42",   "Label43",   "Label44",   "Label45",  "Label47",
              "Label73", "Label72",   "Label48",   "Label50",   "Label52",   "Label53",  "Label54",
              "Label55", "Label56",   "Label57",   "Label58",   "Label59",   "Shape4",   "Shape5",
              "Line3",   "Line4",     "Label60",   "Label61",   "Label62",   "Label51",  "Label63"})
            r->ctl(n).visible = false;
    }

    for (const char *n : {"LBLSERVICIO", "LBLGARANTIA", "IMGCUPON", "ImgPromocion"})
        r->ctl(n).visible = false;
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
        if (b.texto.isEmpty()) {
            c.visible = false;
            c.height = 0;
            r->sec(b.seccion).visible = false;
            continue;
        }
        c.visible = true;
        if (b.imagen) {
            auto img = imagen(e.carpetaPrograma, b.texto);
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
    r->INCLUIRADDENDA = INCLUIRADDENDA;
    r->opcion = opcion;
    return r;
}

platform::Status ImprimeFactura(EntornoImpresion &e, const QString &consulta, const QString &version,
                                const QString &serie, int folio, int opcion, int entero, int DESGLOCE,
                                int INCLUIRADDENDA, bool IsPreview, bool MustStateOpen)
{
    Q_UNUSED(consulta);
    Q_UNUSED(entero);
    auto r =
        PreparaFactura(e, version, serie, folio, opcion, DESGLOCE, INCLUIRADDENDA, IsPreview, MustStateOpen);
    if (!r) {
        // The temporary document of a preview that cannot be printed must not stay behind.
        if (IsPreview)
            (void)BorraDocumentoPreliminar(e.db, serie, folio, !version.isEmpty());
        return r.error();
    }
    return Muestra(std::move(*r), e);
}

} // namespace printing::ui

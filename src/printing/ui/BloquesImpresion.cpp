/*
 * Fills the blocks that printed documents share: issuer and logo, promissory note, footer extras
 * and place of issue. Each function takes an open report and writes prepared values straight into
 * controls found by fixed names, so a layout that uses a block needs those names. PonDocumento
 * runs first, as it sets the identity that later queries use and calls PonEmisor. Those that can
 * fail return at the first error and leave what was already written in place.
 */
#include "printing/ui/BloquesImpresion.h"

#include "printing/ConsultasReporte.h"
#include "printing/TextosImpresion.h"

#include <QFileInfo>
#include <QImageReader>

namespace printing::ui {

platform::Result<QImage> ImagenPrograma(const QString &carpetaPrograma, const QString &nombre)
{
    const QString ruta = RutaImagen(carpetaPrograma, nombre);
    QImageReader lector(ruta);
    // Read through QImageReader because it can say why a read failed; a null QImage alone gives no
    // reason.
    QImage img = lector.read();
    if (img.isNull())
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("printing.imagen"),
                               QStringLiteral("No se pudo leer la imagen ") + nombre,
                               ruta + QStringLiteral(": ") + lector.errorString()};
    return img;
}

platform::Status PonDocumento(ReporteDocumento &r, const EntornoImpresion &e, const DatosImpresion &d,
                              const QString &serie, int folio)
{
    r.reporte().caption = TituloDocumento(serie, folio);
    r.sSerie = serie;
    r.lFolio = folio;
    // A failure here returns with caption, series and folio already set, but not the row count,
    // path or watermark.
    if (auto st = PonEmisor(r, e, d); !st)
        return st;
    r.registros = d.registros;
    r.RUTA = d.ruta;
    // The layout brings its own watermark, which stays only on a cancelled document; the others
    // get it replaced by an empty image.
    if (!d.cancelada)
        r.reporte().watermark = QImage();
    return {};
}

platform::Status LugarExpedicionSucursal(ReporteDocumento &r, platform::db::Db &db)
{
    platform::report::Control &expedido = r.ctl("txtExpedidoEn");
    // The box serves as both input and output: its text is looked up as a postal code and then
    // replaced by "city, state". PonEmisor writes the same box, so it has to run before this. With
    // no match the text stays as it was.
    const auto lugar = SucursalPorCodigoPostal(db, expedido.text.trimmed());
    if (!lugar)
        return lugar.error();
    if (*lugar)
        expedido.text = (*lugar)->ciudad + QStringLiteral(", ") + (*lugar)->estado;
    return {};
}

platform::Status PonEmisor(ReporteDocumento &r, const EntornoImpresion &e, const DatosImpresion &d)
{
    const QString logo = RutaImagen(e.carpetaPrograma, d.emisor.logotipo);
    // Logo bytes stored with the issuer win over the file of the same name. Bytes that do not
    // decode are an error and do not fall back to the file.
    if (!d.emisor.logotipo.isEmpty() && !d.emisor.datosLogotipo.isEmpty()) {
        const QImage img = QImage::fromData(d.emisor.datosLogotipo);
        if (img.isNull())
            return platform::Error{platform::ErrorKind::Io, QStringLiteral("printing.imagen"),
                                   QStringLiteral("No se pudo leer la imagen ") + d.emisor.logotipo,
                                   QStringLiteral("DATOSLOGOTIPO")};
        r.ctl("Image2").picture = img;
        r.ctl("Image2").sizeMode = platform::report::SizeMode::Stretch;
    } else if (!d.emisor.logotipo.isEmpty() && QFileInfo(logo).isFile()) {
        // Reached only when the file exists, so a missing file just hides the logo while an
        // unreadable one stops with an error.
        auto img = ImagenPrograma(e.carpetaPrograma, d.emisor.logotipo);
        if (!img)
            return img.error();
        r.ctl("Image2").picture = *img;
        r.ctl("Image2").sizeMode = platform::report::SizeMode::Stretch;
    } else {
        r.ctl("Image2").visible = false;
    }
    r.ctl("Label15").text = d.emisor.empresa;
    r.ctl("Label16").text = d.emisor.lineaDireccion;
    r.ctl("Label17").text = d.emisor.lineaCiudad;
    r.ctl("Label39").text = d.emisor.contribuyente;
    r.ctl("Label33").text = d.emisor.lineaRfc;
    r.ctl("txtExpedidoEn").text = d.lineaSucursal;
    return {};
}

void PonPagare(ReporteDocumento &r, const DatosImpresion &d, const QString &serie, int folio)
{
    // An empty `pagare` means the document has no promissory note, and its captions, boxes and
    // lines are hidden one by one because they share no container.
    if (d.pagare.isEmpty()) {
        for (const char *n :
             {"ANIPAGA", "DIAPAGARE", "FECHAPAGA", "IMPPAGARE", "LBLPPLAZO", "IMPAGARE", "LBLPORINT",
              "Label46", "Label49",   "Label42",   "Label43",   "Label44",   "Label45",  "Label47",
              "Label73", "Label72",   "Label48",   "Label50",   "Label52",   "Label53",  "Label54",
              "Label55", "Label56",   "Label57",   "Label58",   "Label59",   "Shape4",   "Shape5",
              "Line3",   "Line4",     "Label60",   "Label61",   "Label62",   "Label51",  "Label63"})
            r.ctl(n).visible = false;
        return;
    }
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
        r.ctl(t.control).text = t.texto;
}

// `mostrarimg` is only ever raised to 1 here, so the caller must set its starting value.
platform::Status PonElementosPie(ReporteDocumento &r, const EntornoImpresion &e, const DatosImpresion &d,
                                 int &mostrarimg)
{
    // Hidden up front so that an early return leaves the rest unseen: if the coupon image fails,
    // service and promotion have not been reached and stay hidden.
    for (const char *n : {"LBLSERVICIO", "LBLGARANTIA", "IMGCUPON", "ImgPromocion"})
        r.ctl(n).visible = false;
    struct Elemento {
        // A reference into `d`, which is fine because the table lives only for this call. For
        // image elements the text is a file name, not something to print.
        const QString &texto;
        const char *control;
        bool imagen;
    };
    const Elemento elementos[] = {
        {d.garantia, "LBLGARANTIA", false},
        {d.cupon, "IMGCUPON", true},
        {d.servicio, "LBLSERVICIO", false},
        {d.promocion, "ImgPromocion", true},
    };
    for (const Elemento &el : elementos) {
        platform::report::Control &c = r.ctl(el.control);
        if (el.texto.isEmpty()) {
            c.visible = false;
            // The zero height also frees the space that an invisible control would still hold.
            c.height = 0;
            continue;
        }
        c.visible = true;
        if (el.imagen) {
            auto img = ImagenPrograma(e.carpetaPrograma, el.texto);
            if (!img)
                return img.error();
            c.picture = *img;
        } else {
            c.text = el.texto;
        }
        mostrarimg = 1;
    }
    return {};
}

} // namespace printing::ui

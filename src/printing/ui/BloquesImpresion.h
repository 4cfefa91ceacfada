#pragma once

#include "platform/Result.h"
#include "printing/DatosImpresion.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/ReporteDocumento.h"

#include <QImage>
#include <QString>

namespace printing::ui {

// What every launcher puts into its layout the same way.

// A picture of the program's pictures folder; fails when it is missing or is no picture.
platform::Result<QImage> ImagenPrograma(const QString &carpetaPrograma, const QString &nombre);

// The issuer's logo (hidden when its file is missing), the issuer block and the place of issue.
platform::Status PonEmisor(ReporteDocumento &r, const EntornoImpresion &e, const DatosImpresion &d);

// What every launcher sets from the document alike: the viewer's title ("A  15"), the series and
// folio, the issuer block (PonEmisor), the line count, the output folder, and the CANCELADA
// watermark kept only for a cancelled document.
platform::Status PonDocumento(ReporteDocumento &r, const EntornoImpresion &e, const DatosImpresion &d,
                              const QString &serie, int folio);

// The place of issue of the earlier layouts: the postal code in `txtExpedidoEn` replaced by the
// city and state of the first branch with that code; kept when no branch has it.
platform::Status LugarExpedicionSucursal(ReporteDocumento &r, platform::db::Db &db);

// The promissory note's captions when the document has one, or its 35 controls hidden.
void PonPagare(ReporteDocumento &r, const DatosImpresion &d, const QString &serie, int folio);

// The guarantee and service texts and the coupon and promotion pictures of a layout that keeps them
// in its report footer: each filled, or hidden without height when the document has none;
// `mostrarimg` becomes 1 when one of them shows. Fails when a picture cannot be read.
platform::Status PonElementosPie(ReporteDocumento &r, const EntornoImpresion &e, const DatosImpresion &d,
                                 int &mostrarimg);

} // namespace printing::ui

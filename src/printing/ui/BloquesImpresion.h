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

// The promissory note's captions when the document has one, or its 35 controls hidden.
void PonPagare(ReporteDocumento &r, const DatosImpresion &d, const QString &serie, int folio);

} // namespace printing::ui

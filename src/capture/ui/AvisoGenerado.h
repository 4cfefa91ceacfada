#pragma once

#include <QString>

namespace printing::ui {
struct EntornoImpresion;
}

namespace capture::ui {

// "<texto>" (the receipt's "... GENERADA EXITOSAMENTE") and, when its PDF was written and the
// program can open files, the offer to open it; "Sí" opens it with the desktop's program and a
// PDF that cannot be opened is told.
void AvisaGenerado(printing::ui::EntornoImpresion &impresion, const QString &texto, const QString &pdf);

} // namespace capture::ui

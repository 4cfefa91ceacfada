/*
 * Tells the operator that a receipt was generated and offers to open its PDF, falling back to a
 * plain notice when there is no path or no opener.
 */
#include "capture/ui/AvisoGenerado.h"

#include "printing/ui/EntornoImpresion.h"

namespace capture::ui {

void AvisaGenerado(printing::ui::EntornoImpresion &impresion, const QString &texto, const QString &pdf)
{
    const QString titulo = QStringLiteral("VARNEL");
    if (pdf.isEmpty() || !impresion.abreArchivo) {
        impresion.sink.info(titulo, texto);
        return;
    }
    const auto respuesta = impresion.sink.show({titulo, texto + QStringLiteral("\n\n¿Desea abrir el PDF?"),
                                                platform::Icon::Information, platform::Buttons::YesNo});
    // The file is opened only after a Yes; a return of -1 is taken as failure.
    if (respuesta == platform::Answer::Yes && impresion.abreArchivo(pdf) != -1)
        impresion.sink.warning(titulo, QStringLiteral("No se pudo abrir el PDF ") + pdf +
                                           QStringLiteral(": el equipo no tiene un programa para abrirlo."));
}

} // namespace capture::ui

#pragma once

#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/report/Report.h"
#include "printing/Impresora.h"

#include <QString>

#include <functional>
#include <memory>

class QMdiArea;
class QWidget;

namespace platform::db {
class Db;
}

namespace printing::ui {

class ReporteDocumento;
struct EntornoImpresion;

// Builds a fresh layout object with its events, for a launcher to configure.
using FabricaReporte = std::function<platform::Result<std::unique_ptr<ReporteDocumento>>(EntornoImpresion &)>;

// What the print launchers and the layouts need of the program; the logic's roads print through
// it as their printing::Impresora.
struct EntornoImpresion : printing::Impresora {
    // The payment and note layouts start as the program's own.
    EntornoImpresion(platform::db::Db &baseDatos, platform::MessageSink &mensajes);

    // ImprimeFactura; PreparaFactura shown as a preview; ImprimePago with its own query.
    platform::Status imprimeFactura(const QString &version, const QString &serie, int folio,
                                    const OpcionesImpresion &opciones) override;
    platform::Status vistaPreviaFactura(const QString &version, const QString &serie, int folio,
                                        const OpcionesImpresion &opciones) override;
    platform::Status imprimePago(const QString &version, const QString &serie, int folio,
                                 const OpcionesImpresion &opciones) override;

    platform::db::Db &db;
    platform::MessageSink &sink;
    // The program's folder: the pictures are in "imagenes" under it. Empty: the executable's.
    QString carpetaPrograma;
    // 1 while the capture form's "Incluir detalle de impuestos en PDF" is ticked.
    int DetalleImpuestosPDF = 0;
    // The main window's work area, where viewers open; null: viewers are windows of their own.
    QMdiArea *area = nullptr;
    // The parent of the export dialog (the main window); may be null.
    QWidget *ventanaPrincipal = nullptr;
    // The payment-receipt layouts (CFDI 4.0 and 3.3) and the note layout, which their own module
    // builds (the program's own are set from the start); a launcher whose layout is missing fails
    // without printing.
    FabricaReporte ArPago40;
    FabricaReporte ArPago33;
    FabricaReporte ArNotas33;
    // Opens a written file (a receipt's PDF) with the desktop's program, answering as
    // shell::AbreArchivo does (-1 when it was handed over).
    // Empty: the forms only say the receipt was generated (the program sets the desktop's).
    std::function<int(const QString &)> abreArchivo;
};

// A stored layout of the program's resources by name ("ArFactura40"), in one of its modes (its
// twins: "preview") when one is given; see ComponeDiseno for layouts that borrow bands.
platform::Result<std::unique_ptr<platform::report::Report>> CargaDiseno(const QString &nombre,
                                                                        const QString &modo = {});

} // namespace printing::ui

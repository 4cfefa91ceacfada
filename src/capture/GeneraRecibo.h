#pragma once

#include "capture/Documento.h"
#include "cfdi/XmlComprobante40.h"
#include "pac/EntornoPac.h"
#include "pac/Timbrado.h"
#include "platform/Result.h"
#include "printing/Impresora.h"
#include "shell/Contexto.h"

#include <QString>

#include <optional>

namespace capture {

// What the road of a receipt needs besides the capture.
struct EntornoGeneracion {
    pac::EntornoPac &pac;
    printing::Impresora &impresion;
    cfdi::Sesion sesion;
    cfdi::OpcionesSello sello;
    cfdi::OpcionesXml xml;
    // The stamping clients; the program's own when none is given.
    std::optional<pac::ClientesTimbrado> clientes;
};

struct ResultadoGeneracion {
    int folio = 0;         // 0: nothing was saved
    bool timbrado = false; // the stamp is stored and the final XML and the PDF were written
    QString xml;           // the XML file written (pre-stamp when not stamped)
    QString pdf;           // the PDF written with the stamp ("" when none)
    QString aviso;         // what the operator is told when the receipt is not stamped
    QString detalle;       // the provider's own text behind `aviso`
};

// "Generar Documento": saves and seals the receipt and writes its pre-stamp XML in one
// transaction, so that a receipt the tax authority's schema refuses keeps nothing and takes no
// folio (the error names the element and attribute); then asks the certification providers for
// the stamp and, with the stamp stored, rewrites the final XML and prints the PDF into the
// series' folder. When no provider stamps it the receipt stays saved and sealed, `aviso` says so
// with the cause in plain words and `detalle` holds the provider's own text. The error is for a
// refused or failed save.
platform::Result<ResultadoGeneracion> GeneraRecibo(EntornoGeneracion &e, const DocumentoCaptura &doc);

// Requests the stamp of a saved, sealed receipt again and completes it (final XML and PDF).
platform::Result<ResultadoGeneracion> TimbraRecibo(EntornoGeneracion &e, const QString &serie, int folio);

// "Vista Previa": the same save inside a transaction that is rolled back once the printout was
// drawn: it consumes no folio and leaves the staging as it was.
platform::Status VistaPreviaRecibo(EntornoGeneracion &e, const DocumentoCaptura &doc);

// The PDF the stamped receipt's printout wrote next to its XML ("" when there is none).
QString pdfGenerado(const QString &xml, const QString &serie, int folio);

// `aviso` and `detalle` of a receipt the providers did not stamp; `documento` names it ("El recibo
// 12").
void AvisaSinTimbre(ResultadoGeneracion &r, const QString &documento, const pac::EstadoPac &estado);

// Runs `f` with the road's environment as a capture form has it: the context's database, sink,
// issuer, secrets, settings and wait window, the form's provider settings, printing and stamping
// clients, and a provider state of this command's own.
template <typename F>
auto conEntornoGeneracion(shell::Contexto &ctx, const pac::ConfiguracionPac &config,
                          printing::Impresora &impresion,
                          const std::optional<pac::ClientesTimbrado> &clientes, F &&f)
{
    pac::EstadoPac estado;
    pac::EntornoPac pac{ctx.db(),     ctx.sink,      config,    estado, ctx.RFCContribuyente,
                        ctx.secretos, &ctx.settings, ctx.espera};
    EntornoGeneracion e{pac, impresion, {ctx.UsuarioActual, ctx.NombreEquipo}, {}, {}, clientes};
    return f(e);
}

} // namespace capture

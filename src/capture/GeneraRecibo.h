#pragma once

#include "capture/Documento.h"
#include "cfdi/XmlComprobante40.h"
#include "pac/EntornoPac.h"
#include "pac/Timbrado.h"
#include "platform/Result.h"
#include "printing/Impresora.h"
#include "shell/Contexto.h"

#include <QString>

#include <functional>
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
    bool timbrado = false; // the stamp is stored and the final XML written; the PDF too unless `sinQR`
    bool sinQR = false;    // stamped, but its QR could not be made: no PDF until it is (`aviso` says why)
    QString xml;           // the XML file written (pre-stamp when not stamped)
    QString pdf;           // the PDF written with the stamp ("" when none)
    QString aviso;         // what the operator is told when the receipt is not stamped
    QString detalle;       // the provider's own text behind `aviso`
};

// The steps of one kind of document on the generate road below; the road around them (the
// transaction, the stamp, the notice when there is none, the PDF's name) is the same for all.
struct PasosGeneracion {
    QString serie;
    // Names the document in the notice of a missing stamp, before its folio ("El recibo").
    QString documento;
    // Saves and seals it; 0 when nothing was saved (the operator was told why).
    std::function<platform::Result<int>()> guarda;
    // Writes its pre-stamp XML; the file written.
    std::function<platform::Result<QString>(int folio)> xmlPrevio;
    // With the stamp stored, writes its final XML; the file written, "" to keep the pre-stamp one.
    std::function<platform::Result<QString>(int folio)> completa;
    // Prints the stamped document.
    std::function<platform::Status(int folio)> imprime;
    // Draws the saved document as a preview while its rows still exist.
    std::function<platform::Status(int folio)> vistaPrevia;
};

// Saves the document and writes its pre-stamp XML in one transaction, so that a document the tax
// authority's schema refuses keeps nothing and takes no folio; then stamps it, completes it and
// prints it (not without its QR: `sinQR`). Without a stamp it stays saved and sealed and `aviso`
// says so. The operator (`e.sesion.usuario`) must hold the right to generate as the database holds
// him in that transaction: refused with shell::CompruebaPermiso's reason, nothing is saved nor sent.
platform::Result<ResultadoGeneracion> GeneraConPasos(EntornoGeneracion &e, const PasosGeneracion &p);

// Writes the pre-stamp XML of a saved document again, then stamps, completes and prints it.
platform::Result<ResultadoGeneracion> TimbraConPasos(EntornoGeneracion &e, const PasosGeneracion &p,
                                                     int folio);

// Saves the document in a transaction that is rolled back once its preview was drawn.
platform::Status VistaPreviaConPasos(EntornoGeneracion &e, const PasosGeneracion &p);

// "Generar Documento": saves and seals the receipt and writes its pre-stamp XML in one
// transaction, so that a receipt the tax authority's schema refuses keeps nothing and takes no
// folio (the error names the element and attribute); then asks the certification providers for
// the stamp and, with the stamp stored, rewrites the final XML and prints the PDF into the
// series' folder; without its QR no PDF is printed, and `sinQR` and `aviso` say so and why. When
// no provider stamps it the receipt stays saved and sealed, `aviso` says so
// with the cause in plain words and `detalle` holds the provider's own text. The error is for a
// refused or failed save.
platform::Result<ResultadoGeneracion> GeneraRecibo(EntornoGeneracion &e, const DocumentoCaptura &doc);

// Requests the stamp of a saved, sealed receipt again and completes it (final XML and PDF). The
// operator must hold the right to generate as the database holds him then: refused with
// shell::CompruebaPermiso's reason, nothing is sent.
platform::Result<ResultadoGeneracion> TimbraRecibo(EntornoGeneracion &e, const QString &serie, int folio);

// "Vista Previa": the same save inside a transaction that is rolled back once the printout was
// drawn: it consumes no folio and leaves the staging as it was.
platform::Status VistaPreviaRecibo(EntornoGeneracion &e, const DocumentoCaptura &doc);

// The PDF the stamped receipt's printout wrote next to its XML ("" when there is none).
QString pdfGenerado(const QString &xml, const QString &serie, int folio);

// `aviso` and `detalle` of a receipt the providers did not stamp; `documento` names it ("El recibo
// 12").
void AvisaSinTimbre(ResultadoGeneracion &r, const QString &documento, const pac::EstadoPac &estado);
// `aviso` of a stamped receipt whose QR could not be made, with the reason the stamping left in
// `MensajeErrorPAC`, and where to make the QR and the PDF later.
void AvisaSinQR(ResultadoGeneracion &r, const QString &documento, const pac::EstadoPac &estado);

// The pieces of the road's environment that it refers to, built first.
struct ProveedorDeForma {
    pac::EstadoPac estadoPac;
    pac::EntornoPac entornoPac;
};

// The road's environment as a capture form has it: the context's database, sink, issuer, secrets
// (the session's store, which seals with the company key), settings and wait window, the form's
// provider settings, printing and stamping clients, and a provider state of this command's own.
// It refers to itself, so it is neither copied nor moved.
class EntornoDeForma : private ProveedorDeForma, public EntornoGeneracion {
public:
    EntornoDeForma(shell::Contexto &ctx, const pac::ConfiguracionPac &config, printing::Impresora &impresora,
                   const std::optional<pac::ClientesTimbrado> &clientesTimbrado)
        : ProveedorDeForma{{},
                           {ctx.db(), ctx.sink, config, estadoPac, ctx.RFCContribuyente, ctx.secretos,
                            &ctx.settings, ctx.espera}},
          EntornoGeneracion{entornoPac,         impresora, {ctx.UsuarioActual, ctx.NombreEquipo},
                            {{}, ctx.secretos}, {},        clientesTimbrado}
    {
    }
    EntornoDeForma(const EntornoDeForma &) = delete;
    EntornoDeForma &operator=(const EntornoDeForma &) = delete;
};

// Runs `f` with the road's environment as a capture form has it (EntornoDeForma).
template <typename F>
auto conEntornoGeneracion(shell::Contexto &ctx, const pac::ConfiguracionPac &config,
                          printing::Impresora &impresion,
                          const std::optional<pac::ClientesTimbrado> &clientes, F &&f)
{
    EntornoDeForma e(ctx, config, impresion, clientes);
    return f(static_cast<EntornoGeneracion &>(e));
}

} // namespace capture

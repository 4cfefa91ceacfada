// The actions of the document browser on the selected document.

#include "cancellation/ui/frmCancelacionMotivoV20.h"
#include "cfdi/XmlPago20.h"
#include "cfdi/XmlTimbrado40.h"
#include "cfdi33/XmlTimbrado33.h"
#include "documents/ui/frmDocumentos.h"
#include "mail/ui/frmEMail.h"
#include "pac/ImagenQR.h"
#include "platform/sys/Path.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/ImprimeAnterior.h"
#include "shell/Contexto.h"
#include "shell/Permisos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>

namespace documents::ui {

namespace {

const QString kTituloAviso = QStringLiteral("TELORIn");
const QString kConfirmacion = QStringLiteral("Confirmación");
// Compared with the trimmed stored version. Documents stamped as 3.3 have an empty version, so
// they fail this test and skip the QR, the missing files and the stamping.
const QString kVersion40 = QStringLiteral("4.0");

// The file of a document in the series' folder under either spelling of its extension: the
// stamped files end in ".xml", the mail looked for ".XML".
QString archivoDocumento(const QString &base, const QString &extension)
{
    // The upper-case spelling is tried first and wins when both files exist.
    for (const QString &e : {extension.toUpper(), extension.toLower()})
        if (QFileInfo::exists(base + e))
            return base + e;
    // With neither file present a name is still returned, so a caller that needs the file must
    // test for it.
    return base + extension.toUpper();
}

// The final files of a stamped document that are not in the series' folder: an attempt may have
// stored the stamp and ended before writing them (the program was closed between the two). The
// XML counts as missing while it is the pre-stamp one, without the stored UUID.
struct Faltantes {
    bool xml = false;
    bool pdf = false;
};
// Looks in the series' folder for the XML and the PDF. The UUID must not be empty: the text search
// finds an empty string in any content, and a pre-stamp file would then pass as final.
platform::Result<Faltantes> faltantes(platform::db::Db &db, const QString &serie, int folio,
                                      const QString &uuid)
{
    auto ruta = RutaSerie(db, serie);
    if (!ruta)
        return ruta.error();
    // Without a row for the series there is no folder to look in, so nothing is reported as
    // missing.
    if (!*ruta)
        return Faltantes{};
    const QString base = platform::sys::joinPath(**ruta, serie.trimmed() + QString::number(folio));
    QFile xml(archivoDocumento(base, QStringLiteral(".xml")));
    // An XML that is absent or cannot be opened counts as missing too. Letter case is ignored
    // because the UUID in the file and the stored one may be written differently.
    const bool conTimbre =
        xml.open(QIODevice::ReadOnly) && QString::fromUtf8(xml.readAll()).contains(uuid, Qt::CaseInsensitive);
    // The PDF is judged by its presence alone; its contents are not read.
    return Faltantes{!conTimbre, !QFileInfo::exists(archivoDocumento(base, QStringLiteral(".pdf")))};
}

} // namespace

pac::EntornoPac frmDocumentos::entornoPac()
{
    return pac::EntornoPac{
        m_ctx.db(),     m_ctx.sink,      m_e.configPac, m_ctx.estadoPac, m_ctx.RFCContribuyente,
        m_ctx.secretos, &m_ctx.settings, m_ctx.espera};
}

// Called first by every button action here, and again after the stamping question. It shows the
// refusal or the error itself, so callers just return on false.
bool frmDocumentos::permite(Accion a)
{
    // The right the database holds now, not the one read when the window opened.
    const auto vigente = shell::CompruebaPermiso(m_ctx.db(), m_ctx.UsuarioActual, permisoDe(a));
    // Any error other than the missing permission means the right could not be checked, for
    // example because the query failed. The action is then refused and the failure reported, not
    // shown as a lack of rights.
    if (!vigente && vigente.error().code != QLatin1String(shell::kSinPermiso)) {
        reporta(vigente.error());
        return false;
    }
    if (vigente)
        return true;
    (void)shell::CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario);
    const auto aviso = RevisaPermiso(m_ctx.PermisosUsuario, m_ctx.UsuarioActual, a);
    if (!aviso)
        return true;
    m_ctx.sink.show({aviso->titulo, aviso->mensaje, aviso->icono, platform::Buttons::Ok});
    return false;
}

// The action names the right under which the query is made: the status button passes EstatusSAT,
// while the cancel button passes Cancelar, so an operator who may cancel does not need the other
// flag there.
void frmDocumentos::consultaEstatus(Accion a, const QString &tabla, const QString &serie, int folio)
{
    auto e = entornoPac();
    cancellation::ConsultaEstatusSATOperador(e, {m_ctx.UsuarioActual, permisoDe(a)}, m_e.consulta, serie,
                                             folio, tabla);
}

void frmDocumentos::imprime(const FilaDocumento &d, const printing::OpcionesImpresion &opciones)
{
    if (auto s = printing::ui::ImprimeDocumentoGuardado(*m_impresion, d.serie, d.folio, opciones); !s)
        reporta(s.error());
}

void frmDocumentos::cmdVisualizarPDF_Click()
{
    if (!permite(Accion::VisualizarPDF))
        return;
    if (const auto d = seleccion())
        AbreDocumento(true, *d);
}

void frmDocumentos::cmdDuplicadoXML_Click()
{
    if (!permite(Accion::DuplicarXML))
        return;
    if (const auto d = seleccion())
        AbreDocumento(false, *d);
}

// Serves two buttons. With pdf true it offers the stamp if one is pending, completes what a
// stamped document lacks, and shows the PDF; with pdf false it saves a copy of the stamped XML and
// makes no offer.
void frmDocumentos::AbreDocumento(bool pdf, const FilaDocumento &d)
{
    // Used only as a test that the window's table is one of the two known ones; the detail table's
    // name is not needed.
    if (tablaDetalle(m_tabla).isEmpty()) {
        m_ctx.sink.warning(kTituloAviso,
                           QStringLiteral("Hubo un detalle con el nombre del Tipo de Documeno."));
        return;
    }
    auto estado = LeeEstadoDocumento(m_ctx.db(), m_tabla, d.serie, d.folio);
    if (!estado) {
        reporta(estado.error());
        return;
    }
    if (!*estado)
        return;
    const EstadoDocumento &e = **estado;
    if (pdf) {
        Oferta oferta;
        // Only a document neither stamped nor cancelled gets the offer. The others are set as
        // stamped so the two tests below let them through, a cancelled document without a UUID
        // among them.
        if (e.uuid.isEmpty() && !e.cancelada)
            oferta = OfreceTimbrarPendiente(d, e);
        else
            oferta.timbrado = true;
        // Both flags false means the operator declined or the offer stopped before any attempt;
        // nothing is shown then.
        if (!oferta.respuesta && !oferta.timbrado)
            return;
        // An attempt that failed is explained, and the document is still shown further down.
        if (oferta.respuesta && !oferta.timbrado)
            avisaSinTimbre(d);
        // A stamped document is never printed without its QR: one stored without it gets it now.
        const auto qr = HazQRPendiente(d);
        // Three outcomes: an error stops the action, true means the QR was made just now and the
        // PDF must be written again, false means there was nothing to do.
        if (!qr) {
            m_ctx.sink.warning(
                kTituloAviso, QStringLiteral("El Documento ") + d.serie.trimmed() + QString::number(d.folio) +
                                  QStringLiteral(" está timbrado, pero no se pudo generar su código QR: ") +
                                  qr.error().message +
                                  QStringLiteral(". No se genera su PDF sin el código QR."));
            return;
        }
        // Its final XML and PDF, when an attempt stored the stamp and ended before them, are made
        // from the stored stamp as the QR is.
        Faltantes faltan;
        // The state in e was read before the offer, so this covers documents that were already
        // stamped when the button was pressed. One stamped during this press still has an empty
        // UUID here, and its XML was written by the offer.
        if (!e.uuid.isEmpty() && e.version == kVersion40) {
            auto f = faltantes(m_ctx.db(), d.serie, d.folio, e.uuid);
            if (!f) {
                reporta(f.error());
                return;
            }
            faltan = *f;
        }
        if (faltan.xml) {
            const auto tabla = m_tabla == QStringLiteral("PAGOS") ? cfdi::TablaDocumento::Pagos
                                                                  : cfdi::TablaDocumento::Honorarios;
            auto x = cfdi::GuardaXMLTimbrado(m_ctx.db(), lectorPagos(), tabla, d.serie, d.folio, {}, m_e.xml);
            if (!x) {
                reporta(x.error());
                return;
            }
            if (*x)
                for (const QString &aviso : (*x)->avisos)
                    m_ctx.sink.warning(kTituloAviso, aviso);
        }
        // A document stamped in this press, or just given its QR or its missing files, gets its PDF
        // in the series' folder first.
        if ((oferta.respuesta && oferta.timbrado) || *qr || faltan.xml || faltan.pdf)
            imprime(d, {.incluirAddenda = e.addendaPdf});
        // Runs for every PDF request that gets this far, whether or not the call above has just
        // printed the document.
        imprime(d, {.opcion = 0, .incluirAddenda = e.addendaPdf, .mantenAbierto = true});
        return;
    }
    // The duplicate needs a stamp that is already stored, so the operator is told and no save
    // dialog opens.
    if (e.uuid.isEmpty()) {
        m_ctx.sink.warning(kTituloAviso, QStringLiteral("El Documento aún no Esta Timbrado"));
        return;
    }
    const QString ruta = m_e.guardarComo(nombreDuplicado(d.serie, d.folio));
    // A cancelled save dialog ends the action: nothing is written.
    if (ruta.isEmpty())
        return;
    // Set before writing, so the chosen name stays if the write fails; on success
    // GuardaXMLTimbrado replaces it with the name the writer returned.
    m_ultimoArchivo = QFileInfo(ruta).fileName();
    GuardaXMLTimbrado(e, d, ruta);
}

// Explains a failed attempt from the state it left in estadoPac, so it has to run before anything
// clears or overwrites that state.
void frmDocumentos::avisaSinTimbre(const FilaDocumento &d)
{
    // The attempt may have stored the stamp and failed in a later step: the stored UUID decides.
    auto ahora = LeeEstadoDocumento(m_ctx.db(), m_tabla, d.serie, d.folio);
    // Only a UUID actually read back silences the warning. If this read fails, the warning is
    // still given.
    if (ahora && *ahora && !(*ahora)->uuid.isEmpty())
        return;
    const pac::CausaFalla falla = pac::CausaSinTimbre(m_ctx.estadoPac);
    m_ctx.sink.warning(QStringLiteral("TELORINA"),
                       pac::ConDetalle(QStringLiteral("El Documento ") + d.serie.trimmed() +
                                           QString::number(d.folio) + QStringLiteral(" no se timbró: ") +
                                           falla.causa + QStringLiteral(" Se muestra sin timbre fiscal."),
                                       falla.detalle));
}

// Returns true only when the QR was generated in this call; a document that needs none and one
// that already has it both give false. The state is read again because the offer may have stamped
// the document after the caller's own read.
platform::Result<bool> frmDocumentos::HazQRPendiente(const FilaDocumento &d)
{
    auto estado = LeeEstadoDocumento(m_ctx.db(), m_tabla, d.serie, d.folio);
    if (!estado)
        return estado.error();
    // The layouts of earlier versions are left as they were printed.
    if (!*estado || (*estado)->uuid.isEmpty() || (*estado)->version != kVersion40)
        return false;
    auto tiene = pac::TieneImagenQR(m_ctx.db(), d.serie, d.folio);
    if (!tiene)
        return tiene.error();
    if (*tiene)
        return false;
    auto ruta = RutaSerie(m_ctx.db(), d.serie);
    if (!ruta)
        return ruta.error();
    // An error and not false, since this document is stamped and lacks its QR. The text starts in
    // lower case and has no full stop because AbreDocumento places it inside a sentence: "... su
    // código QR: la serie A no cuenta con una ruta. No se genera ...".
    if (!*ruta)
        return platform::Error{platform::ErrorKind::Validation,
                               QStringLiteral("documents.qr"),
                               QStringLiteral("la serie %1 no cuenta con una ruta").arg(d.serie.trimmed()),
                               {}};
    // The browser knows the document's kind: a series no branch names any longer still gets its QR.
    const QString xml =
        archivoDocumento(platform::sys::joinPath(**ruta, d.serie.trimmed() + QString::number(d.folio)),
                         QStringLiteral(".xml"));
    auto p = entornoPac();
    if (auto s = pac::GeneraQRDocumento(p, d.serie, d.folio, xml, m_tabla); !s)
        return s.error();
    return true;
}

// Asks whether to stamp and then makes the attempt. The two flags tell the caller how far it got:
// both false if it ended before trying, respuesta alone if the attempt failed, both true if it
// succeeded.
frmDocumentos::Oferta frmDocumentos::OfreceTimbrarPendiente(const FilaDocumento &d, const EstadoDocumento &e)
{
    Oferta oferta;
    // The age of the document is measured against the database's clock, so a wrong date on this
    // computer does not change the question.
    auto ahora = m_ctx.db().now();
    if (!ahora) {
        reporta(ahora.error());
        return oferta;
    }
    const int dias = diasEntre(e.fecha, *ahora);
    if (m_ctx.sink.show({QStringLiteral("TELORINA"), PreguntaTimbrado(dias), platform::Icon::Warning,
                         platform::Buttons::YesNo}) != platform::Answer::Yes)
        return oferta;
    // Rights may have changed while the question was up: nothing is sent without them.
    if (!permite(Accion::VisualizarPDF))
        return oferta;
    auto ruta = RutaSerie(m_ctx.db(), d.serie);
    if (!ruta) {
        reporta(ruta.error());
        return oferta;
    }
    // A series without a row has no folder for the XML, so the offer ends as if it had been
    // declined.
    if (!*ruta)
        return oferta;
    // Cleared before the attempt: avisaSinTimbre takes the cause of a failure from this state, and
    // a message from an earlier document would be shown as the cause for this one.
    m_ctx.estadoPac.MensajeErrorPAC.clear();
    m_ctx.estadoPac.EstatusHttpPAC.clear();
    // This comes after the question, so an operator who said yes gets the reason. Since respuesta
    // stays false, no PDF follows.
    if (e.version != kVersion40) {
        m_ctx.sink.warning(kTituloAviso, QStringLiteral("Ya no es Posible Timbrar Documentos Versión 3.3"));
        return oferta;
    }
    const QString archivo = platform::sys::joinPath(**ruta, d.serie.trimmed() + QString::number(d.folio) +
                                                                QStringLiteral(".xml"));
    // A pre-stamp file already in the folder is sent as it is; without one, RegeneraXML writes it
    // from the stored data first.
    if (QFileInfo::exists(archivo)) {
        auto p = entornoPac();
        p.estado.MensajeErrorPAC.clear();
        const bool timbrado = m_e.clientes ? pac::TimbraDocumento(p, archivo, d.serie, d.folio, *m_e.clientes)
                                           : pac::TimbraDocumento(p, archivo, d.serie, d.folio);
        // The final XML is written only after a successful stamp. If that write fails, timbrado is
        // false although the stamp may be stored, which is why avisaSinTimbre looks at the
        // database again.
        oferta.timbrado = timbrado && GuardaXMLTimbrado(e, d, QString());
    } else {
        oferta.timbrado = RegeneraXML(d);
    }
    // Set after a failed attempt as well: it records that one was made, not that it worked.
    oferta.respuesta = true;
    return oferta;
}

// Works in a fixed order: write the pre-stamp XML, have it stamped, write the final XML from the
// data now stored, and refresh the list. It returns true only if the stamp and the final write
// raised no error and no PAC message remains.
bool frmDocumentos::RegeneraXML(const FilaDocumento &d)
{
    // The pre-stamp file of a payment receipt is its final writer's output before any stamp is
    // stored, as the payment capture writes it.
    const bool pagos = m_tabla == QStringLiteral("PAGOS");
    // Gives the path of the written file, nothing when the writer produced none, or the error. The
    // flag matters only for lease receipts, which have two writers; payment receipts use the same
    // one before and after the stamp.
    const auto escribe = [&](bool timbrado) -> platform::Result<std::optional<QString>> {
        if (pagos) {
            auto a =
                cfdi::GeneraXMLTimbrado40Pagos20(m_ctx.db(), lectorPagos(), d.serie, d.folio, {}, m_e.xml);
            if (!a)
                return a.error();
            return *a ? std::optional<QString>((*a)->ruta) : std::nullopt;
        }
        if (!timbrado)
            return cfdi::GeneraXML40(m_ctx.db(), d.serie, d.folio, {}, m_e.xml);
        auto a = cfdi::GeneraXMLTimbrado40(m_ctx.db(), d.serie, d.folio, {}, m_e.xml);
        if (!a)
            return a.error();
        return *a ? std::optional<QString>((*a)->ruta) : std::nullopt;
    };
    bool timbrado = false;
    auto previo = escribe(false);
    if (!previo) {
        reporta(previo.error());
    } else if (*previo) {
        auto p = entornoPac();
        p.estado.MensajeErrorPAC.clear();
        timbrado = m_e.clientes ? pac::TimbraDocumento(p, **previo, d.serie, d.folio, *m_e.clientes)
                                : pac::TimbraDocumento(p, **previo, d.serie, d.folio);
        if (timbrado) {
            // A second write is needed because the first file was made before the stamp existed.
            // An error here turns the result to false even though the document was stamped.
            auto final = escribe(true);
            if (!final) {
                reporta(final.error());
                timbrado = false;
            }
        }
    }
    // Searched again after a failure too, as the stamp may have been stored before a later step
    // failed.
    cmdbuscar_Click();
    // A message left by the PAC overrules a successful return. It was emptied just before the
    // request, so any text here belongs to this attempt.
    return timbrado && m_ctx.estadoPac.MensajeErrorPAC.trimmed().isEmpty();
}

// Without a configured reader, it returns one that always fails with a message, so callers can
// pass the result on without testing for a missing function.
cfdi::LectorPagos20 frmDocumentos::lectorPagos() const
{
    if (m_e.leePagos20)
        return m_e.leePagos20;
    return [](platform::db::Db &, const QString &, int) -> platform::Result<cfdi::Pagos20> {
        return platform::Error{
            platform::ErrorKind::Validation,
            QStringLiteral("documents.pagos20"),
            QStringLiteral("El complemento de pagos de este recibo no se puede leer aquí."),
            {}};
    };
}

// Writes the stamped XML, refreshes the list and tells the operator the result. The duplicate
// passes the path chosen in the save dialog; the stamping offer passes an empty one.
bool frmDocumentos::GuardaXMLTimbrado(const EstadoDocumento &e, const FilaDocumento &d, const QString &ruta)
{
    const auto tabla =
        m_tabla == QStringLiteral("PAGOS") ? cfdi::TablaDocumento::Pagos : cfdi::TablaDocumento::Honorarios;
    Q_UNUSED(e);
    auto archivo = cfdi::GuardaXMLTimbrado(m_ctx.db(), lectorPagos(), tabla, d.serie, d.folio, ruta, m_e.xml);
    // Done before the result is examined, so the list is up to date on the failing paths as well.
    cmdbuscar_Click();
    if (!archivo) {
        reporta(archivo.error());
        return false;
    }
    // The writer can end without an error and without a file; that counts as a failure here and
    // gets its own message.
    if (!*archivo) {
        m_ctx.sink.warning(kTituloAviso, QStringLiteral("No se pudo escribir el XML: revise la serie %1 y su "
                                                        "certificado.")
                                             .arg(d.serie));
        return false;
    }
    for (const QString &aviso : (*archivo)->avisos)
        m_ctx.sink.warning(kTituloAviso, aviso);
    // The file just written, also after a stamp, where no save dialog named one.
    m_ultimoArchivo = QFileInfo((*archivo)->ruta).fileName();
    m_ctx.sink.show({QStringLiteral("TELORINA"), mensajeGenerado(m_tabla, m_ultimoArchivo),
                     platform::Icon::None, platform::Buttons::Ok});
    return true;
}

// Checks in order the right, the list, the mail settings, the selection, the document and the
// series' folder, and opens the mail only when all of them hold. Each step but an empty list or a
// missing selection tells the operator why it stopped.
void frmDocumentos::cmdEnviarDocto_Click()
{
    if (!permite(Accion::Enviar))
        return;
    if (m_filas.isEmpty())
        return;
    // A failure to read the settings is reported at once, but whether they are filled in is tested
    // only after the document, so a document that cannot be mailed is explained first.
    auto ajustes = mail::LeeAjustesCorreo(m_ctx.db(), m_ctx.secretos);
    if (!ajustes) {
        reporta(ajustes.error());
        return;
    }
    const auto d = seleccion();
    if (!d)
        return;
    // Status and address come from the selected row as listed, not from a new read of the
    // database.
    if (const auto aviso = RevisaEnvio(d->status, d->correo)) {
        m_ctx.sink.show({aviso->titulo, aviso->mensaje, aviso->icono, platform::Buttons::Ok});
        return;
    }
    if (!ajustes->configurado()) {
        m_ctx.sink.show({QStringLiteral("TELORINA"),
                         QStringLiteral("Primero debe Configurar la Información del Envió de Correos: "
                                        "SMTP,Correo,Password,Remitente,Puerto, etc."),
                         platform::Icon::None, platform::Buttons::Ok});
        return;
    }
    auto ruta = RutaSerie(m_ctx.db(), d->serie);
    if (!ruta) {
        reporta(ruta.error());
        return;
    }
    if (!*ruta) {
        m_ctx.sink.warning(kTituloAviso, QStringLiteral("La Serie ") + d->serie +
                                             QStringLiteral(" no cuenta con una ruta."));
        return;
    }
    // Series "A " with folio 15 gives the base name "A15" in the series' folder; the extension is
    // added below.
    const QString base = platform::sys::joinPath(**ruta, d->serie.trimmed() + QString::number(d->folio));
    const auto texto = textoCorreo(m_tabla, d->serie, d->folio, d->nombre);
    // Either path may name a file that does not exist, since archivoDocumento returns the
    // upper-case name when it finds neither spelling.
    mail::ui::EnviaCorreoDocumento(m_ctx, d->correo, texto.asunto, texto.mensaje,
                                   archivoDocumento(base, QStringLiteral(".PDF")),
                                   archivoDocumento(base, QStringLiteral(".XML")), this, m_e.enviador);
}

void frmDocumentos::cmdStatusXML_Click()
{
    if (!permite(Accion::EstatusSAT))
        return;
    // Unlike the other buttons, this one answers a missing selection with a notice.
    if (const auto d = seleccion())
        consultaEstatus(Accion::EstatusSAT, m_tabla, d->serie, d->folio);
    else
        m_ctx.sink.show({QStringLiteral("TELORINA"),
                         QStringLiteral("Elija en la lista el documento cuyo Estatus SAT desea consultar."),
                         platform::Icon::Information, platform::Buttons::Ok});
}

// Goes from the cases that need no new request to the one that does: an active payment, a
// cancellation in process, a document without a UUID, one already cancelled, and at last the
// cancellation window. The order matters, as each test relies on the earlier ones having let the
// document through.
void frmDocumentos::cmdCancelarXML_Click()
{
    if (!permite(Accion::Cancelar))
        return;
    const auto d = seleccion();
    if (!d)
        return;
    const QString cual = QStringLiteral("Serie ") + d->serie + QStringLiteral(" y Folio ") +
                         QString::number(d->folio) + QStringLiteral(" de ") + textoTipo(m_tipo) +
                         QStringLiteral(" ?");
    // Looked up before any question, so an active payment stops the internal cancellation as well
    // as the request to the SAT.
    auto pago = PagoActivo(m_ctx.db(), d->serie, d->folio);
    if (!pago) {
        reporta(pago.error());
        return;
    }
    if (*pago) {
        m_ctx.sink.show({QStringLiteral("TELORINA"),
                         QStringLiteral("El Documento con Serie Serie ") + d->serie +
                             QStringLiteral(" y Folio ") + QString::number(d->folio) +
                             QStringLiteral(" No puede ser Cancelado ya que cuenta con el Pago ") + **pago +
                             QStringLiteral(" Activo."),
                         platform::Icon::None, platform::Buttons::Ok});
        cmdbuscar_Click();
        return;
    }
    // Answering no does not end the action: the document has a UUID and is not yet cancelled, so
    // it goes on to the final question and a request can be sent again.
    if (d->status == kEnProceso &&
        m_ctx.sink.ask(kConfirmacion,
                       QStringLiteral("El Documento se encuentra en Proceso de Cancelación. ¿Desea "
                                      "Consultar el Nuevo Status en el SAT del Documento con ") +
                           cual) == platform::Answer::Yes) {
        // The answer can change the stored status, so the list is searched again right after.
        consultaEstatus(Accion::Cancelar, m_tabla, d->serie, d->folio);
        cmdbuscar_Click();
        return;
    }
    if (d->uuid.isEmpty() && d->status != kCancelada &&
        m_ctx.sink.ask(kConfirmacion,
                       QStringLiteral("El Documento no cuenta con un Folio Fiscal. ¿Desea realizar "
                                      "una Cancelación Interna al Documento con ") +
                           cual) == platform::Answer::Yes) {
        // The right and the row are the database's now: the logic checks both.
        if (auto s =
                CancelacionInterna(m_ctx.db(), {m_ctx.UsuarioActual, m_marca}, m_tabla, d->serie, d->folio);
            !s) {
            // A Validation error is a refusal with a reason the operator can understand, so it is
            // shown as information; the other kinds go to the error report.
            if (s.error().kind == platform::ErrorKind::Validation)
                m_ctx.sink.info(kTituloAviso, s.error().message);
            else
                reporta(s.error());
        }
        // Refreshed after a refusal too, since the row on screen may no longer match the database.
        cmdbuscar_Click();
        return;
    }
    if (d->status == kCancelada) {
        m_ctx.sink.show({QStringLiteral("TELORINA"), QStringLiteral("El Documento ya ha sido Cancelado."),
                         platform::Icon::None, platform::Buttons::Ok});
        return;
    }
    if (m_ctx.sink.ask(kConfirmacion, QStringLiteral("¿Esta Seguro de Cancelar el Documento con ") + cual) !=
        platform::Answer::Yes)
        return;
    // The cast gives null when there is no opener, when it returns nothing, and when the window is
    // of another type, so the one test below covers the three cases.
    auto *forma = qobject_cast<cancellation::ui::frmCancelacionMotivoV20 *>(
        m_e.abre ? m_e.abre(QStringLiteral("frmCancelacionMotivoV20")) : nullptr);
    if (!forma) {
        m_ctx.sink.critical(QStringLiteral("TELORINA"),
                            QStringLiteral("No está disponible la ventana de cancelación."));
        return;
    }
    cancellation::ui::DocumentoCancelar doc;
    doc.sucursal = d->sucursal;
    doc.serie = d->serie;
    doc.folio = d->folio;
    // The listed total is decimal text, parsed straight to Decimal without passing through a
    // floating-point number that could alter the cents. Text that does not parse gives a default
    // Decimal.
    doc.total = platform::Decimal::parse(d->total).valueOr({});
    doc.uuid = d->uuid;
    doc.tabla = m_tabla;
    doc.rfcReceptor = d->rfc;
    // The window receives the row's values as they were listed when the button was pressed.
    forma->carga(doc);
    // This method does not wait for the request: the list is searched again when the window
    // signals that it was sent. With the browser as receiver, Qt drops the connection if the
    // browser is destroyed first.
    connect(forma, &cancellation::ui::frmCancelacionMotivoV20::enviada, this,
            &frmDocumentos::cmdbuscar_Click);
}

} // namespace documents::ui

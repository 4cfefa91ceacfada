/*
 * Runs the cancellation dialogue with the Dfacture service: cancelling a document, listing the
 * pending requests for a receiver, accepting or rejecting one, asking for related documents and
 * reading a status answer. A request function gathers its data, builds the envelope and sends it,
 * mostly through EnviaSolicitudDfacture, which hands the answer to the reader of its type; the
 * readers show messages and store results. In the repeated requests, true means that an answer was
 * processed, even a refusal, and false makes reenvia send again. Reasons for a failure are left in
 * `e.estado.MensajeErrorPAC`. ClientesCancelacionPac packs the operations as callbacks for the pac
 * side.
 */
#include "cancellation/DfactureCancelacion.h"

#include "cancellation/CancelacionPac.h"
#include "cancellation/ProdigiaCancelacion.h"
#include "pac/Dfacture.h"
#include "pac/EnvioSeguro.h"
#include "pac/Prodigia.h"
#include "pac/Timbrado.h"
#include "platform/net/SoapAnswer.h"
#include "platform/pki/Secret.h"
#include "platform/sys/Path.h"
#include "platform/xml/XmlWriter.h"
#include "shell/Titulos.h"

#include <QFile>
#include <QThread>

namespace cancellation {

using pac::CargaMaterialSello;
using pac::EntornoPac;
using pac::ExtractoRespuesta;
using pac::FallaIntercambio;
using pac::LeeArchivosAprobacionSerie;
using pac::LeeArchivosEmisor;
using pac::LeeCodigoCancelacion;
using pac::LeeConfiguracionProdigia;
using pac::LeeUUIDDocumento;
using pac::SolicitudDfacture;
using pac::TextoEntre;
using pac::TextoEstadoNoAceptado;
using pac::TextoFallaTransporte;
using platform::Icon;
using platform::net::SoapAnswer;

namespace {

using shell::kTituloTelorina;
const QString kSinConexion = QStringLiteral("Sin conexión a internet");
const QString kSinSellos = QStringLiteral("Ocurrió un error al obtener los sellos digitales");
const QString kProblemasPendientes =
    QStringLiteral("Ocurrieron problemas al consultar los documentos pendientes: ");

// "CancelarCFDI" gives "s:Envelope/s:Body/CancelarCFDIResponse/CancelarCFDIResult/"; the closing
// slash lets the readers append a field name.
QString rutaResultado(const QString &operacion)
{
    return QStringLiteral("s:Envelope/s:Body/") + operacion + QStringLiteral("Response/") + operacion +
           QStringLiteral("Result/");
}

// An absent element reads as an empty text, so an answer without a code falls into each reader's
// branch for unknown codes.
QString texto(const SoapAnswer &xml, const QString &ruta)
{
    return xml.text(ruta).value_or(QString());
}

void avisa(EntornoPac &e, const QString &mensaje, Icon icono = Icon::None,
           const QString &titulo = kTituloTelorina)
{
    e.sink.show({titulo, mensaje, icono, platform::Buttons::Ok});
}

// The parts are joined as they stand, so the configured namespace has to bring its own final
// separator.
QString accion(const EntornoPac &e, const QString &operacion)
{
    return e.config.espacioDfacture + QStringLiteral("IWSTimbradoSOAP/") + operacion;
}

// Opens the field list of each request built here; the callers append the operation's own fields
// after it.
QList<QPair<QString, QString>> cuenta(const EntornoPac &e)
{
    return {{QStringLiteral("user"), e.config.usuarioDfacture},
            {QStringLiteral("password"), e.config.passwordDfacture}};
}

// Sends again while no answer could be read, up to the configured count.
bool reenvia(EntornoPac &e, const std::function<bool()> &envio)
{
    // A count of 0 or less still sends once.
    const int intentos = qMax(1, e.config.intentosAcuse);
    for (int i = 0; i < intentos; ++i) {
        // The pause comes before a repetition, never before the first attempt or after the last:
        // three attempts wait twice. It blocks the calling thread.
        if (i > 0 && e.config.pausaReintentoMs > 0)
            QThread::msleep(ulong(e.config.pausaReintentoMs));
        if (envio())
            return true;
    }
    return false;
}

// Gives the readers a parsed answer or nothing. On nothing the reader returns false, which under
// reenvia leads to another attempt, and the message set here remains if the attempts run out.
std::optional<SoapAnswer> carga(EntornoPac &e, const QByteArray &respuesta)
{
    auto xml = SoapAnswer::parse(respuesta);
    if (!xml) {
        e.estado.MensajeErrorPAC = kSinConexion;
        return std::nullopt;
    }
    return std::move(*xml);
}

// The text between `abre` and the first `cierra` after it, or nothing when either is missing.
std::optional<QString> entre(const QString &t, const QString &abre, const QString &cierra, qsizetype desde,
                             qsizetype *fin = nullptr)
{
    const qsizetype i = t.indexOf(abre, desde);
    if (i < 0)
        return std::nullopt;
    const qsizetype j = t.indexOf(cierra, i + abre.size());
    if (j < 0)
        return std::nullopt;
    // Set only when both marks were found, to the position just after the closing one. In
    // "<v>AB</v>" searched from 0, the result is "AB" and `fin` becomes 9.
    if (fin)
        *fin = j + cierra.size();
    return t.mid(i + abre.size(), j - i - abre.size());
}

// Walks the a:value items of one section of the raw answer and labels each with `tipo`. `vacia` is
// the element that stands for a section without relations; a section with no complete item gives
// an empty list as well.
QList<Relacionado> relacionadosDe(const QString &seccion, const QString &vacia, const QString &tipo)
{
    QList<Relacionado> out;
    if (seccion == vacia)
        return out;
    qsizetype desde = 0;
    qsizetype fin = 0;
    while (const auto item =
               entre(seccion, QStringLiteral("<a:value>"), QStringLiteral("</a:value>"), desde, &fin)) {
        out.append({TextoEntre(*item, QStringLiteral("<a:Uuid>"), QStringLiteral("</a:Uuid>")),
                    TextoEntre(*item, QStringLiteral("<a:RfcEmisor>"), QStringLiteral("</a:RfcEmisor>")),
                    tipo});
        // Continuing behind the item just read is what moves the loop forward; from the old
        // position it would find the same item for ever.
        desde = fin;
    }
    return out;
}

// A code outside the table gives an empty text, which the reader of the acceptance answer uses to
// recognise an unknown code.
QString textoAceptacion(const QString &codigo)
{
    static const QMap<QString, QString> kTextos = {
        {QStringLiteral("1001"),
         QStringLiteral("No existen peticiones de cancelación en espera de respuesta para el UUID.")},
        {QStringLiteral("1002"),
         QStringLiteral("Ya se recibió una respuesta para la petición de cancelación del UUID.")},
        {QStringLiteral("1003"), QStringLiteral("Sello No Corresponde al RFC Receptor.")},
        {QStringLiteral("1004"),
         QStringLiteral("Existe más de una petición de cancelación para el mismo UUID.")},
        {QStringLiteral("1005"), QStringLiteral("El UUID es nulo no posee el formato correcto.")},
        {QStringLiteral("1006"), QStringLiteral("Se rebaso el número máximo de solicitudes permitidas.")},
    };
    return kTextos.value(codigo);
}

// The two failures are reported differently: an unreadable folder leaves its reason in
// `MensajeErrorPAC`, while a file that cannot be written is shown at once. Series "A" and folio 15
// give the name "CancelXMLAcuseA15.xml".
bool escribeAcuse(EntornoPac &e, const QString &serie, int folio, const QString &acuse, const QString &ruta)
{
    const auto carpeta = CarpetaAcuse(e.db, serie, ruta);
    if (!carpeta) {
        e.estado.MensajeErrorPAC = QStringLiteral("Error al obtener los datos del timbre");
        return false;
    }
    const QString archivo = platform::sys::joinPath(
        *carpeta, QStringLiteral("CancelXMLAcuse") + serie + QString::number(folio) + QStringLiteral(".xml"));
    if (const auto s = GuardaArchivoAcuse(archivo, acuse.toUtf8()); !s) {
        avisa(e, s.error().message, Icon::Critical);
        return false;
    }
    return true;
}

} // namespace

// Everything the request needs is read and checked before anything is sent, so a missing motive or
// certificate ends the call with the document unchanged and the request file still in place.
bool CancelaDfacture(EntornoPac &e, const cfdi::OpcionesSello &opciones, const QString &ruta,
                     const QString &serie, int folio, const QString &tabla, const QString &soapAction,
                     const QString &direccion)
{
    // Returns false itself, so that each check below can store its reason and leave in one
    // statement.
    const auto falla = [&e](const platform::Error &error) {
        e.estado.MensajeErrorPAC = error.message;
        return false;
    };
    const auto archivos = LeeArchivosAprobacionSerie(e.db, serie);
    if (!archivos)
        return falla(archivos.error());
    if (!archivos->has_value()) {
        avisa(e, kSinSellos, Icon::Critical);
        return false;
    }
    const auto documento = LeeDocumentoCancelacion(e.db, tabla, serie, folio);
    if (!documento)
        return falla(documento.error());
    const auto rfcEmisor = TraeRFCEmisor(e.db);
    if (!rfcEmisor)
        return falla(rfcEmisor.error());
    // The UUID sent is the one stored with the document; the CANCELACION row read below supplies
    // only the motive and the substitute.
    const auto uuid = LeeUUIDDocumento(e.db, serie, folio);
    if (!uuid)
        return falla(uuid.error());
    if (!uuid->has_value())
        return false;
    // The authority takes no cancellation without its motive, and motive 01 names the substitute.
    const auto solicitud = TraeDatosCancelacion(e.db, serie, folio);
    if (!solicitud)
        return falla(solicitud.error());
    const QString motivo = MotivoCancelacion(*solicitud);
    if (motivo.isEmpty()) {
        e.estado.MensajeErrorPAC = kSinSolicitudCancelacion;
        avisa(e, kSinSolicitudCancelacion, Icon::Critical);
        return false;
    }
    // Loaded after the other checks, so the private key is not brought into memory for a request
    // that could not be sent anyway.
    auto material = CargaMaterialSello(e.db, **archivos, opciones);
    if (!material)
        return falla(material.error());

    auto campos = cuenta(e);
    campos << QPair<QString, QString>{QStringLiteral("rfcEmisor"), *rfcEmisor}
           << QPair<QString, QString>{QStringLiteral("rfcReceptor"), documento->rfcReceptor}
           << QPair<QString, QString>{QStringLiteral("uuid"), **uuid}
           << QPair<QString, QString>{QStringLiteral("total"), documento->total}
           << QPair<QString, QString>{QStringLiteral("motivo"), motivo};
    // FolioSustitucion is empty for any motive but "01", and the field is then left out altogether
    // instead of being sent empty.
    if (const QString sustituto = FolioSustitucion(*solicitud); !sustituto.isEmpty())
        campos << QPair<QString, QString>{QStringLiteral("folioSustitucion"), sustituto};
    campos << QPair<QString, QString>{QStringLiteral("certificado"),
                                      QString::fromLatin1(material->certificado.toBase64())}
           << QPair<QString, QString>{QStringLiteral("llave"),
                                      QString::fromLatin1(material->llave.toBase64())}
           << QPair<QString, QString>{QStringLiteral("password_llave"), material->password};
    // The order of the wipes follows the use of the secrets: the material once its values are in
    // the field list, the list once the envelope is built, and the envelope only after the last
    // attempt, because each repetition sends it again.
    platform::pki::wipe(material->password);
    platform::pki::wipe(material->llave);
    QByteArray sobre = SolicitudDfacture(QStringLiteral("CancelarCFDI"), e.config.espacioDfacture, campos);
    for (auto &c : campos)
        platform::pki::wipe(c.second);

    // Cleared before the sending, so that a text found there afterwards comes from this exchange
    // and not from an earlier operation.
    e.estado.MensajeErrorPAC.clear();
    const bool contestada = reenvia(e, [&] {
        return EnviaSolicitudDfacture(e, sobre, soapAction, serie, folio, kCancelacionDfacture, {}, {}, {},
                                      {}, direccion, true);
    });
    platform::pki::wipe(sobre);
    if (!contestada)
        return false;
    // Reached for a refusal as well, since the reader returns true for any answer it could parse.
    // Only a request that got no usable answer keeps its file.
    if (QFile::exists(ruta))
        QFile::remove(ruta);
    return true;
}

// Sends one envelope and passes the answer to the reader that `tipo` names. The other parameters
// are carried along for the readers: `serie` and `folio` for a cancellation or a status,
// `comprobante` and `modo` for a status, `palabra` for an acceptance or rejection.
bool EnviaSolicitudDfacture(EntornoPac &e, const QByteArray &sobre, const QString &soapAction,
                            const QString &serie, int folio, const QString &tipo, const QString &rfc,
                            const QString &comprobante, const QString &modo, const QString &palabra,
                            const QString &direccion, bool llevaLlave)
{
    Q_UNUSED(rfc);
    FallaIntercambio falla;
    // `llevaLlave` has to match the envelope: the callers here set it for the requests that
    // contain the issuer's private key and clear it for the list of pending ones.
    const auto respuesta = llevaLlave
                               ? EnviaSoapConLlave(e.config, direccion, sobre, soapAction, falla, e.espera)
                               : EnviaSoap(e.config, direccion, sobre, soapAction, falla, e.espera);
    if (!respuesta) {
        // Without an error number there is only the description to show.
        e.estado.MensajeErrorPAC = falla.numero.isEmpty() ? falla.descripcion : TextoFallaTransporte(falla);
        return false;
    }
    // An error status without an answer to read: the status and what came with it are the reason.
    const auto leida = SoapAnswer::parse(respuesta->cuerpo);
    // The status alone does not discard an answer: a 500 whose envelope has a Body goes on to the
    // reader, while a 500 with an ordinary error page ends here. A 200 goes on in either case, and
    // the reader itself rejects it when it cannot be parsed.
    if (respuesta->status != 200 && !(leida && leida->has(QStringLiteral("s:Envelope/s:Body")))) {
        e.estado.MensajeErrorPAC = TextoEstadoNoAceptado(respuesta->status) + QLatin1Char(' ') +
                                   ExtractoRespuesta(respuesta->cuerpo);
        return false;
    }
    if (tipo == kCancelacionDfacture)
        return AnalizaRespuestaCancelarCFDIDfacture(e, respuesta->cuerpo, serie, folio);
    if (tipo == kPendientesDfacture)
        return LeeRespuestaPendientesDfacture(e, respuesta->cuerpo);
    if (tipo == kEstatusDfacture)
        return LeeRespuestaEstatusDfacture(e, respuesta->cuerpo, comprobante, serie, folio, modo);
    if (tipo == kAceptacionRechazoDfacture)
        return LeeRespuestaAceptacionRechazoDfacture(e, respuesta->cuerpo, palabra);
    // A type without a reader counts as not answered, so reenvia would repeat it until the
    // attempts run out.
    return false;
}

// Takes the code and message out of the answer and leaves all storing and showing to
// LeeRespuestaCancelarCFDIDfacture.
bool AnalizaRespuestaCancelarCFDIDfacture(EntornoPac &e, const QByteArray &respuesta, const QString &serie,
                                          int folio)
{
    // An answer that cannot be read stores nothing: what the document holds stays as it was.
    const auto xml = carga(e, respuesta);
    if (!xml)
        return false;
    const QString r = rutaResultado(QStringLiteral("CancelarCFDI"));
    const QString codigo = texto(*xml, r + QStringLiteral("a:codigo")).trimmed();
    const QString mensaje = texto(*xml, r + QStringLiteral("a:mensaje"));
    QString acuse;
    // The acknowledgement is not read from this answer but obtained separately, and only for the
    // two codes with which the next function stores one.
    if (codigo == u"201" || codigo == u"202")
        ArmaSolicitudAcuseCancelacionDfacture(e, serie, folio, acuse);
    return LeeRespuestaCancelarCFDIDfacture(e, acuse, serie, folio, codigo, mensaje);
}

// Sorts the code into three cases: accepted (201 and 202), known with a fixed text, and anything
// else, an empty code included, which shows the service's own message. The result is true in each
// case, because the service did answer.
bool LeeRespuestaCancelarCFDIDfacture(EntornoPac &e, const QString &acuse, const QString &serie, int folio,
                                      const QString &codigo, const QString &mensaje)
{
    struct Fijo {
        const char *codigo;
        const char *texto;
        Icon icono;
    };
    // Texts and icons of the known codes that bring no acknowledgement. A code added here must
    // also be placed in the choice of storing function below, which treats it as a refusal unless
    // it is named there.
    static const Fijo kFijos[] = {
        {"203", "UUID No aplicable para cancelación", Icon::None},
        {"205", "UUID No existe", Icon::None},
        {"402", "El UUID enviado no tiene un formato correcto", Icon::None},
        {"602", "Comprobante no encontrado.", Icon::Critical},
        {"211", "Comprobante enviado a Cancelar, Pendiente de respuesta.", Icon::Warning},
        {"214", "Comprobante en Proceso de cancelación.", Icon::Warning},
    };
    platform::Status guardado;
    if (codigo == u"201" || codigo == u"202") {
        guardado = GuardaCancelacionPac(e.db, serie, folio, codigo, acuse, false);
        // The database comes first, then the file, and the success message only when both worked.
        // If the file fails, the code and acknowledgement are already stored and stay so.
        if (guardado && escribeAcuse(e, serie, folio, acuse, {}))
            avisa(e, codigo == u"201" ? QStringLiteral("El Documento Electronico ha sido Cancelalado")
                                      : QStringLiteral("El UUID ha sido Previamente Cancelado"));
    } else {
        const Fijo *fijo = nullptr;
        // The loop runs to the end without a break; as no code appears twice in the table, the
        // last match is the only one.
        for (const Fijo &f : kFijos)
            if (codigo == QLatin1String(f.codigo))
                fijo = &f;
        if (fijo) {
            avisa(e, QString::fromUtf8(fijo->texto), fijo->icono);
            // A request under way replaces the code; a refusal never replaces an accepted one.
            guardado = (codigo == u"211" || codigo == u"214")
                           ? GuardaCodigoCancelacion(e.db, serie, folio, codigo)
                           : GuardaFallaCancelacion(e.db, serie, folio, codigo, false);
        } else {
            avisa(e,
                  QStringLiteral("Error al Procesar la Cancelacion.\r\nDetalles:\r\nCódigo ") + codigo +
                      QStringLiteral(": ") + mensaje,
                  Icon::Critical, QStringLiteral("VARNEL"));
            guardado = GuardaFallaCancelacion(e.db, serie, folio, codigo, false);
        }
    }
    // A storage failure is reported through the message and not through the result: false would
    // make reenvia send the same cancellation again, although the service has already answered it.
    if (!guardado)
        e.estado.MensajeErrorPAC = QStringLiteral("Error al obtener los datos del timbre");
    return true;
}

bool ConsultaPendientesDfacture(EntornoPac &e, const QString &rfc)
{
    // Without a receiver there is nothing to ask, so nothing is sent and no message is set.
    if (rfc.isEmpty())
        return false;
    auto campos = cuenta(e);
    campos << QPair<QString, QString>{QStringLiteral("rfcReceptor"), rfc};
    const QByteArray sobre =
        SolicitudDfacture(QStringLiteral("ConsultarPendientesCFDI"), e.config.espacioDfacture, campos);
    e.estado.MensajeErrorPAC.clear();
    // Series and folio go empty because the question concerns a receiver and not one document. No
    // key is part of this envelope, hence the false at the end.
    return reenvia(e, [&] {
        return EnviaSolicitudDfacture(e, sobre, accion(e, QStringLiteral("ConsultarPendientesCFDI")), {}, 0,
                                      kPendientesDfacture, rfc, {}, {}, {}, e.config.direccionDfacture,
                                      false);
    });
}

bool LeeRespuestaPendientesDfacture(EntornoPac &e, const QByteArray &respuesta)
{
    const auto xml = carga(e, respuesta);
    if (!xml)
        return false;
    const QString r = rutaResultado(QStringLiteral("ConsultarPendientesCFDI"));
    const QString codigo = texto(*xml, r + QStringLiteral("a:codigo")).trimmed();
    const QString mensaje = texto(*xml, r + QStringLiteral("a:mensaje"));
    // 1101 means that nothing is pending and 1100 that the answer carries a list. Any other code
    // is shown as a problem, but still counts as answered and is not repeated.
    if (codigo == u"1101") {
        avisa(e, mensaje.isEmpty() ? QStringLiteral("No hay documentos pendientes") : mensaje,
              Icon::Information);
    } else if (codigo == u"1100") {
        // The answer is parsed again into a tree because the UUID element can occur many times,
        // while the path reading used for the code yields one text. The clock is read once, so all
        // entries of one answer carry the same date.
        const auto raiz = platform::xml::parseDocument(respuesta);
        const auto fecha = e.db.now();
        if (raiz && fecha) {
            // A std::function, because the lambda has to call itself to descend into the children.
            std::function<void(const platform::xml::Element &)> recorre =
                [&](const platform::xml::Element &n) {
                    // The descent stops at a match and the element's whole text is taken as the
                    // UUID. An empty one is skipped, and one that cannot be stored is logged
                    // without losing those that follow.
                    if (n.name == u"a:uuids") {
                        const QString uuid = n.stringValue();
                        if (!uuid.isEmpty())
                            if (const auto s = GuardaPendienteDfacture(e.db, uuid, *fecha); !s)
                                qWarning("GuardaPendienteDfacture: %s", qPrintable(s.error().text()));
                        return;
                    }
                    for (const auto &h : n.children)
                        recorre(h);
                };
            recorre(*raiz);
        }
    } else {
        avisa(e, kProblemasPendientes + mensaje, Icon::Critical);
    }
    return true;
}

// Answers a cancellation request that another issuer addressed to `rfc`, accepting or rejecting it
// according to `palabra`. It signs with the issuer's own files rather than with those of a series,
// as no document of a series is involved.
bool RespondeCancelacionDfacture(EntornoPac &e, const cfdi::OpcionesSello &opciones, const QString &rfc,
                                 const QString &uuid, const QString &palabra)
{
    const auto archivos = LeeArchivosEmisor(e.db);
    // A database error and absent files show the same message; only the error also leaves its
    // reason in `MensajeErrorPAC`.
    if (!archivos || !archivos->has_value()) {
        if (!archivos)
            e.estado.MensajeErrorPAC = archivos.error().message;
        avisa(e, kSinSellos, Icon::Critical);
        return false;
    }
    auto material = CargaMaterialSello(e.db, **archivos, opciones);
    if (!material) {
        e.estado.MensajeErrorPAC = material.error().message;
        return false;
    }
    if (rfc.isEmpty())
        return false;
    // The word is compared in capitals and decides which of two fields takes the UUID: "rechazo"
    // sends `rechazo` with the UUID and `aceptacion` empty. Any other word leaves both empty, so
    // callers have to pass one of the two.
    const QString respuesta = palabra.toUpper();
    auto campos = cuenta(e);
    campos << QPair<QString, QString>{QStringLiteral("rfc"), rfc}
           << QPair<QString, QString>{QStringLiteral("certificado"),
                                      QString::fromLatin1(material->certificado.toBase64())}
           << QPair<QString, QString>{QStringLiteral("llave"),
                                      QString::fromLatin1(material->llave.toBase64())}
           << QPair<QString, QString>{QStringLiteral("password_llave"), material->password}
           << QPair<QString, QString>{QStringLiteral("aceptacion"),
                                      respuesta == u"ACEPTACION" ? uuid : QString()}
           << QPair<QString, QString>{QStringLiteral("rechazo"), respuesta == u"RECHAZO" ? uuid : QString()};
    // The same order as in CancelaDfacture: the envelope must outlive the attempts, while the
    // copies in the material and the field list can go before the first one.
    platform::pki::wipe(material->password);
    platform::pki::wipe(material->llave);
    QByteArray sobre =
        SolicitudDfacture(QStringLiteral("AceptacionRechazoCFDI"), e.config.espacioDfacture, campos);
    for (auto &c : campos)
        platform::pki::wipe(c.second);
    e.estado.MensajeErrorPAC.clear();
    const bool contestada = reenvia(e, [&] {
        return EnviaSolicitudDfacture(e, sobre, accion(e, QStringLiteral("AceptacionRechazoCFDI")), {}, 0,
                                      kAceptacionRechazoDfacture, rfc, {}, {}, palabra,
                                      e.config.direccionDfacture, true);
    });
    platform::pki::wipe(sobre);
    return contestada;
}

// The answer has two levels of codes: the outer one tells whether the request was processed, and
// each a:ListaResultado entry has its own for one UUID. Only outer code 1000 leads to the entries
// and to storing; the other codes are merely shown.
bool LeeRespuestaAceptacionRechazoDfacture(EntornoPac &e, const QByteArray &respuesta, const QString &palabra)
{
    const auto xml = carga(e, respuesta);
    if (!xml)
        return false;
    const QString r = rutaResultado(QStringLiteral("AceptacionRechazoCFDI"));
    const QString codigo = texto(*xml, r + QStringLiteral("a:codigo")).trimmed();
    const QString mensaje = texto(*xml, r + QStringLiteral("a:mensaje"));
    if (codigo == u"1000") {
        const QString p = palabra.toUpper();
        const QString estado = p == u"ACEPTACION" ? QStringLiteral("Aceptación")
                               : p == u"RECHAZO"  ? QStringLiteral("Rechazo")
                                                  : QString();
        const auto raiz = platform::xml::parseDocument(respuesta);
        const auto fecha = e.db.now();
        // Nothing can be stored without the tree or the date, but the service has already taken
        // the reply, and true keeps it from being sent a second time.
        if (!raiz || !fecha)
            return true;
        std::function<void(const platform::xml::Element &)> recorre = [&](const platform::xml::Element &n) {
            if (n.name == u"a:ListaResultado") {
                QString entrada;
                QString uuid;
                // Only direct children are read, so the code belongs to this entry and is not
                // confused with the outer one. If a name occurs twice, the last value stays.
                for (const auto *h : n.childrenNamed(QStringLiteral("a:codigo")))
                    entrada = h->stringValue().trimmed();
                for (const auto *h : n.childrenNamed(QStringLiteral("a:uuid")))
                    uuid = h->stringValue();
                // An entry without a code says nothing about its UUID and is skipped.
                if (entrada.isEmpty())
                    return;
                // For a reply "ACEPTACION", an entry with 1000 is stored as "Aceptación", while
                // one with 1002 is stored with the text saying that an answer had already been
                // received. A code outside the table is stored with an empty text.
                const QString estadoEntrada = entrada == u"1000" ? estado : textoAceptacion(entrada);
                if (const auto s = GuardaRespuestaDfacture(e.db, uuid, entrada, estadoEntrada, *fecha); !s)
                    qWarning("GuardaRespuestaDfacture: %s", qPrintable(s.error().text()));
                return;
            }
            for (const auto &h : n.children)
                recorre(h);
        };
        recorre(*raiz);
    } else if (codigo == u"1101") {
        // The service's own message is preferred; without one, the text of 1001 stands in for
        // 1101.
        if (mensaje.isEmpty())
            avisa(e, textoAceptacion(QStringLiteral("1001")), Icon::Warning);
        else
            avisa(e, mensaje, Icon::Information);
    } else if (const QString t = textoAceptacion(codigo); !t.isEmpty() && codigo != u"1001") {
        // Codes 1002 to 1006 come here with their fixed texts. 1001 has a text too but is kept out
        // by the condition and goes to the last branch, with the service's message.
        avisa(e, t, Icon::Warning);
    } else {
        avisa(e, kProblemasPendientes + mensaje, Icon::Critical);
    }
    return true;
}

// Asks which documents are related to `uuid` and stores them. Unlike the other requests it is sent
// once, without reenvia and without the dispatcher, and it records the HTTP status in
// `EstatusHttpPAC` besides the message.
bool ConsultaRelacionadosDfacture(EntornoPac &e, const cfdi::OpcionesSello &opciones, const QString &rfc,
                                  const QString &uuid)
{
    const auto archivos = LeeArchivosEmisor(e.db);
    if (!archivos) {
        e.estado.MensajeErrorPAC = archivos.error().message;
        return false;
    }
    if (!archivos->has_value())
        return false;
    auto material = CargaMaterialSello(e.db, **archivos, opciones);
    if (!material) {
        e.estado.MensajeErrorPAC = material.error().message;
        return false;
    }
    auto campos = cuenta(e);
    campos << QPair<QString, QString>{QStringLiteral("uuid"), uuid}
           << QPair<QString, QString>{QStringLiteral("rfc"), rfc}
           << QPair<QString, QString>{QStringLiteral("certificado"),
                                      QString::fromLatin1(material->certificado.toBase64())}
           << QPair<QString, QString>{QStringLiteral("llave"),
                                      QString::fromLatin1(material->llave.toBase64())}
           << QPair<QString, QString>{QStringLiteral("password_llave"), material->password};
    platform::pki::wipe(material->password);
    platform::pki::wipe(material->llave);
    QByteArray sobre =
        SolicitudDfacture(QStringLiteral("ConsultarRelacionadosCFDI"), e.config.espacioDfacture, campos);
    for (auto &c : campos)
        platform::pki::wipe(c.second);
    e.estado.MensajeErrorPAC.clear();

    FallaIntercambio falla;
    const auto respuesta =
        EnviaSoapConLlave(e.config, e.config.direccionDfacture, sobre,
                          accion(e, QStringLiteral("ConsultarRelacionadosCFDI")), falla, e.espera);
    // With no repetition the envelope is wiped directly after the exchange, before the result is
    // looked at, so the failure path leaves no copy behind either.
    platform::pki::wipe(sobre);
    if (!respuesta) {
        // Stays empty when the transport gave no number, and the description alone is then the
        // message.
        e.estado.EstatusHttpPAC = falla.numero;
        e.estado.MensajeErrorPAC = falla.numero.isEmpty() ? falla.descripcion : TextoFallaTransporte(falla);
        return false;
    }
    // The status is only recorded here; whether the answer can be used is decided by parsing its
    // body.
    e.estado.EstatusHttpPAC = QString::number(respuesta->status);
    return LeeRespuestaRelacionadosDfacture(e, respuesta->cuerpo, rfc, uuid);
}

// True only when the relations were stored. The codes for "none", "not the receiver's" and "no
// requests" return false with their reason, so false here does not mean that the service was out
// of reach.
bool LeeRespuestaRelacionadosDfacture(EntornoPac &e, const QByteArray &respuesta, const QString &rfc,
                                      const QString &uuid)
{
    Q_UNUSED(rfc);
    const auto xml = carga(e, respuesta);
    if (!xml)
        return false;
    const QString codigo =
        texto(*xml, rutaResultado(QStringLiteral("ConsultarRelacionadosCFDI")) + QStringLiteral("a:codigo"))
            .trimmed();
    if (codigo == u"2000") {
        const QString crudo = QString::fromUtf8(respuesta);
        // The sections are cut from the raw text and not read by path, so the tags have to appear
        // exactly as written, with the prefix and without attributes. A missing section becomes an
        // empty text and adds no relations.
        const QString hijos = entre(crudo, QStringLiteral("<a:UuidsRelacionadosHijos>"),
                                    QStringLiteral("</a:UuidsRelacionadosHijos>"), 0)
                                  .value_or(QString());
        const QString padres = entre(crudo, QStringLiteral("<a:UuidsRelacionadosPadres>"),
                                     QStringLiteral("</a:UuidsRelacionadosPadres>"), 0)
                                   .value_or(QString());
        // The list joins both directions, each entry marked HIJO or PADRE, since one call stores
        // them together for the UUID.
        const auto relacionados =
            relacionadosDe(hijos, QStringLiteral("<a:UuidHijo/>"), QStringLiteral("HIJO")) +
            relacionadosDe(padres, QStringLiteral("<a:UuidPadre/>"), QStringLiteral("PADRE"));
        const auto fecha = e.db.now();
        // A failed clock is turned into a Status as well, so one check below covers both failures.
        // The replacing call is not made without a date.
        const auto s = fecha ? ReemplazaRelacionadosDfacture(e.db, 2000, uuid, relacionados, *fecha)
                             : platform::Status(fecha.error());
        if (!s) {
            e.estado.MensajeErrorPAC = s.error().message;
            return false;
        }
        return true;
    }
    QString razon;
    if (codigo == u"2001")
        razon = QStringLiteral("No existen documentos relacionados al Folio Fiscal '") + uuid +
                QStringLiteral("'");
    else if (codigo == u"2002")
        razon = QStringLiteral("El Folio Fiscal '") + uuid + QStringLiteral("' no pertenece al receptor");
    else if (codigo == u"1101")
        razon = QStringLiteral("No existen peticiones para el RFC receptor");
    // A code with no text above leaves the message as it was and shows nothing.
    if (!razon.isEmpty()) {
        e.estado.MensajeErrorPAC = razon;
        avisa(e, razon);
    }
    return false;
}

// Reads a status answer and moves the stored cancellation code along. `modo` decides only whether
// the result is shown: the code is brought up to date in either mode.
bool LeeRespuestaEstatusDfacture(EntornoPac &e, const QByteArray &respuesta, const QString &comprobante,
                                 const QString &serie, int folio, const QString &modo)
{
    const auto xml = carga(e, respuesta);
    if (!xml)
        return false;
    const QString r = rutaResultado(QStringLiteral("ConsultarEstatusCFDI"));
    const QString codigo = texto(*xml, r + QStringLiteral("a:codigo")).trimmed();
    const QString mensaje = texto(*xml, r + QStringLiteral("a:mensaje"));
    const bool pasiva = modo == u"PASIVA";
    // The three codes that say the question itself was wrong. They change nothing stored, and
    // their text is used only when the service sent none.
    static const QMap<QString, QString> kSinMensaje = {
        {QStringLiteral("215"), QStringLiteral("Alguno de los parámetros de entrada no es válido")},
        {QStringLiteral("602"), QStringLiteral("Comprobante no encontrado")},
        {QStringLiteral("601"), QStringLiteral("La expresión impresa no es válida")},
    };
    if (kSinMensaje.contains(codigo)) {
        if (pasiva)
            avisa(e, mensaje.isEmpty() ? kSinMensaje.value(codigo) : mensaje, Icon::Information);
        return true;
    }
    if (codigo != u"100") {
        // Shown in any mode, unlike the codes above.
        avisa(e, kProblemasPendientes + mensaje, Icon::Critical);
        return true;
    }
    const QString estado = texto(*xml, r + QStringLiteral("a:estado"));
    const QString cancelable = texto(*xml, r + QStringLiteral("a:EsCancelable"));
    const QString estatus = texto(*xml, r + QStringLiteral("a:EstatusCancelacion"));
    const auto guardado = LeeCodigoCancelacion(e.db, serie, folio);
    // A document whose code is NULL or cannot be read is left as it is, whatever the service says.
    if (guardado && guardado->has_value()) {
        const QString actual = (**guardado).trimmed();
        // Only a request still under way, 211 or 214, becomes 201 here. A document the service
        // calls cancelled while its stored code is 203, for example, keeps that code.
        if (estado == u"Cancelado" && (actual == u"211" || actual == u"214")) {
            QString acuse;
            // With an acknowledgement, code and text are stored together. Without one, only the
            // code is written, because storing an empty text would erase an acknowledgement kept
            // earlier.
            if (ArmaSolicitudAcuseCancelacionDfacture(e, serie, folio, acuse) && !acuse.isEmpty()) {
                // The file is an addition to the database copy, so the acknowledgement is stored
                // even when the file cannot be written.
                escribeAcuse(e, serie, folio, acuse, {});
                if (const auto s =
                        GuardaCancelacionPac(e.db, serie, folio, QStringLiteral("201"), acuse, false);
                    !s)
                    e.estado.MensajeErrorPAC = s.error().message;
            } else if (const auto s = GuardaCodigoCancelacion(e.db, serie, folio, QStringLiteral("201"));
                       !s) {
                e.estado.MensajeErrorPAC = s.error().message;
            }
        } else if (actual == u"211" && estado == u"Vigente" && estatus != u"En proceso") {
            // The document is still valid and no process is running, so the pending request has
            // ended without a cancellation and its code is emptied. Only 211 is treated this way;
            // a stored 214 stays.
            if (const auto s = GuardaCodigoCancelacion(e.db, serie, folio, QString()); !s)
                e.estado.MensajeErrorPAC = s.error().message;
        }
    }
    // Fields the service left empty get no line, so the text may consist of the first line alone.
    if (pasiva) {
        QString t = QStringLiteral("Comprobante: ") + comprobante;
        if (!estado.isEmpty())
            t += QStringLiteral("\r\nEstado: ") + estado + QStringLiteral(".");
        if (!estatus.isEmpty())
            t += QStringLiteral("\r\nEstado de cancelación: ") + estatus + QStringLiteral(".");
        if (!cancelable.isEmpty())
            t += QStringLiteral("\r\nInformacion del comprobante: ") + cancelable + QStringLiteral(".");
        avisa(e, t, Icon::Information);
    }
    return true;
}

// Builds the table of callbacks through which the pac side reaches these clients without knowing
// their seal options.
pac::ClientesCancelacion ClientesCancelacionPac(const cfdi::OpcionesSello &opciones)
{
    pac::ClientesCancelacion c;
    // `opciones` is captured by value, here and below, because the callbacks are used after this
    // function has returned and a reference to the argument could then be gone.
    c.CancelaDfacture = [opciones](EntornoPac &e, const QString &ruta, const QString &serie, int folio,
                                   const QString &tabla, const QString &soapAction,
                                   const QString &direccion) {
        return CancelaDfacture(e, opciones, ruta, serie, folio, tabla, soapAction, direccion);
    };
    // The header table and the SOAP action are part of the common signature but are not used by
    // this client. Its configuration is read at each call, so changed settings apply without
    // building the callbacks again.
    c.CancelaProdigia = [opciones](EntornoPac &e, const QString &ruta, const QString &serie, int folio,
                                   const QString &, const QString &, const QString &direccion) {
        return CancelaProdigia(e, LeeConfiguracionProdigia(e.settings, e.secretos), opciones, ruta, serie,
                               folio, direccion);
    };
    // Needs no seal options, as the list of pending requests is asked for with the account alone.
    c.ConsultaPendientesDfacture = [](EntornoPac &e, const QString &rfc) {
        return ConsultaPendientesDfacture(e, rfc);
    };
    c.AceptacionRechazoDfacture = [opciones](EntornoPac &e, const QString &rfc, const QString &uuid,
                                             const QString &respuesta) {
        return RespondeCancelacionDfacture(e, opciones, rfc, uuid, respuesta);
    };
    c.ConsultaRelacionadosDfacture = [opciones](EntornoPac &e, const QString &rfc, const QString &uuid) {
        return ConsultaRelacionadosDfacture(e, opciones, rfc, uuid);
    };
    return c;
}

} // namespace cancellation

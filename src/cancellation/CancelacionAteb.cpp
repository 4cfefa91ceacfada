/*
 * Asks the Ateb SOAP service to cancel a document and records what it answers. CancelaCFDIsAteb
 * reads the request file, takes the account, builds the envelope and sends it up to kIntentos
 * times. Each answer goes to procesa, which stores the outcome in the database, writes the
 * acknowledgment file and tells the operator. A true from procesa ends the attempts, even when the
 * service refused the cancellation. Failure texts are left for the caller in
 * e.estado.MensajeErrorPAC.
 */
#include "cancellation/CancelacionAteb.h"

#include "cancellation/CancelacionPac.h"
#include "pac/Ateb.h"
#include "pac/Intercambio.h"
#include "platform/net/SoapAnswer.h"
#include "platform/pki/Secret.h"
#include "platform/sys/Path.h"
#include "platform/xml/XmlWriter.h"
#include "shell/Titulos.h"

#include <QFile>
#include <QUrl>

namespace cancellation {

using platform::net::SoapAnswer;

namespace {

constexpr int kIntentos = 3;
using shell::kTituloVarnel;
// Ends in a slash because the field names are appended to it directly.
const QString kResultado = QStringLiteral("soap:Envelope/soap:Body/CancelaCFDIsResponse/CancelaCFDIsResult/");

void avisaSinTitulo(platform::MessageSink &sink, const QString &texto)
{
    sink.show({{}, texto, platform::Icon::None, platform::Buttons::Ok});
}

// A refusal that cannot be recorded is only logged, so the answer still counts as handled and the
// request is not sent again for it.
void anotaFallo(const platform::Status &s)
{
    if (!s)
        qWarning("cancelación Ateb: %s", qPrintable(s.error().text()));
}

// Interprets one answer; false when it is not an answer of the operation (the attempt failed).
bool procesa(pac::EntornoPac &e, const QByteArray &respuesta, const QString &ruta, const QString &serie,
             int folio)
{
    const auto a = SoapAnswer::parse(respuesta);
    if (!a) {
        e.estado.MensajeErrorPAC = QStringLiteral("Sin conexión a internet");
        return false;
    }
    const auto codigoError = a->text(kResultado + QStringLiteral("CodigoError"));
    // A missing CodigoError means the body is not this operation's answer and the attempt fails;
    // an empty one means the service reported no error.
    if (!codigoError) {
        e.estado.MensajeErrorPAC = QStringLiteral("Error al obtener los datos del timbre");
        return false;
    }
    if (!codigoError->isEmpty()) {
        const QString mensaje = a->text(kResultado + QStringLiteral("Mensaje")).value_or(QString());
        e.estado.MensajeErrorPAC = QStringLiteral("Error al Procesar la Cancelacion: Detalles: ") +
                                   *codigoError + QStringLiteral(" Mensaje: ") + mensaje;
        e.sink.critical(kTituloVarnel, e.estado.MensajeErrorPAC);
        anotaFallo(GuardaFallaCancelacion(e.db, serie, folio, *codigoError, true));
        // An error reported by the service is a final answer, so it ends the attempts; its text
        // stays in MensajeErrorPAC.
        return true;
    }
    QString acuse = a->text(kResultado + QStringLiteral("XmlAcuseSAT")).value_or(QString());
    acuse.remove(QLatin1Char('\n'));
    // The acknowledgment is an XML document carried as text inside the answer, so it is parsed a
    // second time. If it cannot be read, estatus stays empty and the last branch shows the whole
    // answer.
    const auto leido = SoapAnswer::parse(acuse.toUtf8());
    const QString estatus =
        leido ? leido->text(QStringLiteral("Acuse/Folios/EstatusUUID")).value_or(QString()) : QString();
    if (estatus == u"201" || estatus == u"202") {
        // Status 201 is stored as 211, the code EstadoDocumento shows as in process; 202 is stored
        // unchanged. The database comes before the file: if this save fails, no file is written
        // and the attempt counts as failed.
        if (const auto s = GuardaCancelacionPac(
                e.db, serie, folio, estatus == u"201" ? QStringLiteral("211") : estatus, acuse, true);
            !s) {
            e.estado.MensajeErrorPAC = s.error().message;
            return false;
        }
        // From here the cancellation is already stored, so a file that cannot be written is shown
        // to the operator but does not change the result. Series A and folio 15 give
        // CancelXMLAcuseA15.xml.
        const auto carpeta = CarpetaAcuse(e.db, serie, ruta);
        const auto escrito =
            carpeta ? GuardaArchivoAcuse(platform::sys::joinPath(
                                             *carpeta, QStringLiteral("CancelXMLAcuse") + serie +
                                                           QString::number(folio) + QStringLiteral(".xml")),
                                         acuse.toUtf8())
                    : platform::Status(carpeta.error());
        if (!escrito)
            e.sink.critical({}, escrito.error().message);
        else
            avisaSinTitulo(e.sink, estatus == u"201"
                                       ? QStringLiteral("El Documento Electronico ha sido Cancelalado")
                                       : QStringLiteral("El UUID ha sido Previamente Cancelado"));
    } else if (estatus == u"203" || estatus == u"205") {
        avisaSinTitulo(e.sink, estatus == u"203" ? QStringLiteral("UUID No aplicable para cancelación")
                                                 : QStringLiteral("UUID No existe"));
        anotaFallo(GuardaFallaCancelacion(e.db, serie, folio, estatus, true));
    } else {
        // An unknown status is shown with the full answer and nothing is recorded for the
        // document.
        e.sink.critical(
            kTituloVarnel,
            QStringLiteral("Error al procesar la cancelacion, consulte soporte tecnico ZEV: Detalles: ") +
                QString::fromUtf8(respuesta));
    }
    return true;
}

} // namespace

QString EspacioCancelacionAteb(const QString &espacioTimbrado)
{
    // Keeps the scheme and host of the stamping namespace and replaces the rest, so a path and
    // query like /timbre?x=1 become /cancelaservices.
    QUrl u(espacioTimbrado);
    u.setPath(QStringLiteral("/cancelaservices"));
    u.setQuery(QString());
    u.setFragment(QString());
    return u.toString();
}

QByteArray SobreCancelaCFDIs(const QString &espacio, const QString &usuario, const QString &password,
                             const QString &xmlBytes)
{
    return SobreCancelacionAteb(espacio, usuario, password, QStringLiteral("CancelaCFDIs"),
                                QStringLiteral("xmlBytes"), xmlBytes);
}

// Builds the envelope for an operation that takes a single field: the account goes in the header,
// the field in the body. Both parts declare espacio as their default namespace, so the elements
// inside them inherit it.
QByteArray SobreCancelacionAteb(const QString &espacio, const QString &usuario, const QString &password,
                                const QString &operacion, const QString &campo, const QString &valor)
{
    platform::xml::Element sobre(QStringLiteral("soap:Envelope"));
    sobre.attribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"))
        .attribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"))
        .attribute(QStringLiteral("xmlns:soap"), QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    auto &cabecera = sobre.child(QStringLiteral("soap:Header")).child(QStringLiteral("AuthenticationHeader"));
    cabecera.attribute(QStringLiteral("xmlns"), espacio);
    cabecera.child(QStringLiteral("UserName")).text = usuario;
    cabecera.child(QStringLiteral("Password")).text = password;
    auto &cuerpo = sobre.child(QStringLiteral("soap:Body")).child(operacion);
    cuerpo.attribute(QStringLiteral("xmlns"), espacio);
    cuerpo.child(campo).text = valor;
    platform::xml::WriteOptions plano;
    plano.byteOrderMark = false;
    plano.crlf = false;
    plano.indent = false;
    return platform::xml::write(sobre, plano).valueOr({});
}

// True means the service's answer was handled, not that the document was cancelled: statuses 203
// and 205 also return true. The caller learns the outcome from what procesa stored and showed.
bool CancelaCFDIsAteb(pac::EntornoPac &e, const QString &ruta, const QString &serie, int folio,
                      const QString &soapAction, const QString &direccion)
{
    const auto bytes = pac::LeeArchivoSinSaltos(ruta);
    if (!bytes) {
        e.estado.MensajeErrorPAC = bytes.error().message;
        return false;
    }
    const auto cuenta = pac::LeeCuentaAteb(e.db);
    if (!cuenta) {
        e.estado.MensajeErrorPAC = cuenta.error().message;
        return false;
    }
    if (!cuenta->has_value())
        return false;
    if (!(*cuenta)->usuario || !(*cuenta)->password) {
        e.estado.MensajeErrorPAC = QStringLiteral("Debe especificar usuario y contraseña para timbrado");
        return false;
    }
    auto password = pac::PasswordClaroAteb(e, *(*cuenta)->password);
    if (!password) {
        e.estado.MensajeErrorPAC = QStringLiteral("No se pudo abrir la contraseña de timbrado guardada");
        return false;
    }
    QByteArray sobre = SobreCancelaCFDIs(EspacioCancelacionAteb(e.config.espacioAteb), *(*cuenta)->usuario,
                                         *password, QString::fromLatin1(bytes->toBase64()));
    // The clear password is wiped as soon as the envelope has been built. The envelope carries it
    // too and is needed for each attempt, so limpia wipes it when the function returns.
    platform::pki::wipe(*password);
    platform::pki::WipeOnExit limpia(sobre);
    // Cleared so that a text left by an earlier operation is not taken for this one's.
    e.estado.MensajeErrorPAC.clear();

    for (int i = 0; i < kIntentos; ++i) {
        pac::FallaIntercambio falla;
        const auto respuesta = pac::EnviaSoap(e.config, direccion, sobre, soapAction, falla, e.espera,
                                              QStringLiteral(" Enviando a Web Service SAT... "));
        if (!respuesta) {
            e.estado.MensajeErrorPAC =
                falla.numero.isEmpty() ? falla.descripcion : pac::TextoFallaTransporte(falla);
            if (falla.numero.isEmpty())
                return false; // the address was refused: another attempt changes nothing
            // A failure with a number uses up one attempt and the same envelope is sent again.
            continue;
        }
        if (procesa(e, respuesta->cuerpo, ruta, serie, folio)) {
            // The request file is removed only once an answer was handled; on the failing ways out
            // it stays on disk.
            QFile::remove(ruta);
            return true;
        }
        // No answer of the operation: an error status says more than the body that came with it.
        if (respuesta->status != 200)
            e.estado.MensajeErrorPAC = pac::TextoEstadoNoAceptado(respuesta->status) + QLatin1Char(' ') +
                                       pac::ExtractoRespuesta(respuesta->cuerpo);
    }
    // Every attempt failed: MensajeErrorPAC holds the text of the last one.
    return false;
}

} // namespace cancellation

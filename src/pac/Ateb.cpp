/*
 * Obtains a document's stamp from the Ateb PAC over SOAP and has it stored. TimbraAteb turns the
 * file and the stored account into an envelope; the sender posts it and hands the body to the
 * answer reader, which saves the response header and passes the result text to GuardaTimbreAteb.
 * If the refusal found there says the document was stamped before, a second exchange fetches the
 * existing stamp, whose text then rejoins the storing path. The operator's message travels in
 * `e.estado.MensajeErrorPAC`, which successive steps clear and overwrite, so the order of those
 * writes matters.
 */
#include "pac/Ateb.h"

#include "companykey/LlaveEmpresa.h"
#include "pac/Intercambio.h"
#include "pac/TimbreFiscal.h"
#include "platform/net/SoapAnswer.h"
#include "platform/settings/SecretStore.h"

#include <QFile>
#include <QXmlStreamWriter>

namespace pac {

using platform::net::SoapAnswer;

namespace {

// The namespace of SOAP 1.1. SolicitudAteb binds it to the prefix "soap", which the answer readers
// also spell out in their element paths.
const QString kSoapEnv = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Joined with no separator: "A" and 12 give "A12", but so do "A1" and 2. The result suits messages
// and cannot serve as a key.
QString documento(const QString &serie, int folio)
{
    return serie + QString::number(folio);
}

const QString kFaltaCuenta = QStringLiteral("Debe especificar usuario y contraseña para timbrado, VARNEL");
const QString kCuentaIlegible = QStringLiteral(
    "No se pudo abrir la contraseña de timbrado guardada; captúrela de nuevo en los datos del emisor");

} // namespace

std::optional<QString> PasswordClaroAteb(const EntornoPac &e, const QString &guardado)
{
    // The reason a password fails to open is dropped here; TimbraAteb puts its own text in its
    // place, and ArmaSolicitudTimbreRec answers "False".
    auto claro = companykey::AbreSecretoEmpresa(e.db, e.secretos, guardado,
                                                companykey::LugarEmisor(QStringLiteral("PASSWORDPAC")));
    if (!claro)
        return std::nullopt;
    return *claro;
}

platform::Result<QByteArray> LeeArchivoSinSaltos(const QString &ruta)
{
    // Opened without QIODevice::Text, which on Windows would turn CR LF into LF while reading and
    // leave the replacements below nothing to match.
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("archivo"),
                               QStringLiteral("No se pudo leer el archivo XML ") + ruta, f.errorString()};
    QByteArray bytes = f.readAll();
    // The pairs must go before the lone CRs: the other way round, each pair would lose its CR and
    // leave its LF behind. A lone LF is kept, so "a\r\nb\rc\nd" becomes "abc\nd".
    bytes.replace("\r\n", "");
    bytes.replace('\r', QByteArray());
    return bytes;
}

// Elements are closed strictly in reverse order, as writeEndElement takes no name: first the
// authentication block and the header, then the operation, the body and the envelope. The writer
// escapes characters such as "&" and "<", so the user name and password are passed as plain text.
QByteArray SolicitudAteb(const QString &operacion, const QString &espacio, const QString &usuario,
                         const QString &password, const QString &cfdiBytes)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("soap:Envelope"));
    w.writeAttribute(QStringLiteral("xmlns:soap"), kSoapEnv);
    w.writeAttribute(QStringLiteral("xmlns:xsi"),
                     QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    w.writeAttribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    w.writeStartElement(QStringLiteral("soap:Header"));
    w.writeStartElement(QStringLiteral("AuthenticationHeader"));
    w.writeAttribute(QStringLiteral("xmlns"), espacio);
    w.writeTextElement(QStringLiteral("UserName"), usuario);
    w.writeTextElement(QStringLiteral("Password"), password);
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("soap:Body"));
    w.writeStartElement(operacion);
    // Declared as the default namespace, so cfdiBytes falls into it without a prefix; the header
    // block repeats the declaration because it lies outside this element.
    w.writeAttribute(QStringLiteral("xmlns"), espacio);
    w.writeTextElement(QStringLiteral("cfdiBytes"), cfdiBytes);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool TimbraAteb(EntornoPac &e, const SolicitudTimbrado &s)
{
    const auto archivo = LeeArchivoSinSaltos(s.ruta);
    if (!archivo) {
        e.estado.MensajeErrorPAC = archivo.error().message;
        return false;
    }
    // The PAC takes the Base64 without "=" padding.
    const QString cfdiBytes = QString::fromLatin1(archivo->toBase64(QByteArray::OmitTrailingEquals));

    const auto cuenta = LeeCuentaAteb(e.db);
    if (!cuenta) {
        e.estado.MensajeErrorPAC = cuenta.error().text();
        return false;
    }
    if (!cuenta->has_value())
        return false;
    // Only a Null column stops the stamping here; an empty text is a present value and goes into
    // the envelope.
    if (!(*cuenta)->usuario || !(*cuenta)->password) {
        e.estado.MensajeErrorPAC = kFaltaCuenta;
        return false;
    }
    const auto password = PasswordClaroAteb(e, *(*cuenta)->password);
    if (!password) {
        e.estado.MensajeErrorPAC = kCuentaIlegible;
        return false;
    }
    const QByteArray sobre = SolicitudAteb(QStringLiteral("GeneraTimbre"), e.config.espacioAteb,
                                           *(*cuenta)->usuario, *password, cfdiBytes);
    // Cleared just before sending, so that a message left by an earlier operation is not taken for
    // the outcome of this one.
    e.estado.MensajeErrorPAC.clear();
    return EnviaSolicitudTimbradoAteb(e, sobre, s);
}

bool EnviaSolicitudTimbradoAteb(EntornoPac &e, const QByteArray &sobre, const SolicitudTimbrado &s)
{
    // The lambda ignores the body it is given and names the document instead, for instance "Al
    // Timbrar la Factura: A12". It holds `s` by reference, so `s` must outlive it.
    const auto cuerpo =
        EnviaSoapPac(e.config, s.direccion, sobre, s.soapAction, e.estado, e.estado.MensajeErrorPAC, e.espera,
                     QStringLiteral(" Enviando a Web Service SAT... "), [&s](const QByteArray &) -> QString {
                         return QStringLiteral("Al Timbrar la Factura: ") + documento(s.serie, s.folio);
                     });
    if (!cuerpo)
        return false;
    return LeeRespuestaTimbradoAteb(e, *cuerpo, s);
}

bool LeeRespuestaTimbradoAteb(EntornoPac &e, const QByteArray &respuesta, const SolicitudTimbrado &s)
{
    const auto xml = SoapAnswer::parse(respuesta);
    if (!xml) {
        e.estado.MensajeErrorPAC = TextoErrorXml(xml.error());
        return false;
    }
    // A missing element is an error, while one that is present but blank goes on to the raw-text
    // search below.
    auto resultado =
        xml->text(QStringLiteral("soap:Envelope/soap:Body/GeneraTimbreResponse/GeneraTimbreResult"));
    if (!resultado) {
        e.estado.MensajeErrorPAC =
            TextoErrorNumero(91, QStringLiteral("La respuesta del PAC no contiene GeneraTimbreResult"));
        return false;
    }
    // The header and the fallback are cut from the answer as text, with their tags as received, so
    // the decoded body is kept beside the parsed one.
    const QString crudo = QString::fromUtf8(respuesta);
    if (crudo.contains(u"ResponseHeader")) {
        const qsizetype inicio = crudo.indexOf(u"<soap:Header>");
        const qsizetype fin = crudo.indexOf(u"</soap:Header>");
        // The stored header runs through the 14 characters of "</soap:Header>" and the 3 after it,
        // as the provider's answers have always been kept.
        const QString encabezado =
            (inicio >= 0 && fin > inicio) ? crudo.mid(inicio, fin - inicio + 17) : QString();
        // Saved before the result is judged, so a refusal's header is handed over too. An empty
        // cut counts as success and writes nothing; a failed write ends the call before the stamp
        // is handled.
        const auto guardado = GuardaEncabezadoRespuestaAteb(e.db, encabezado, s.serie, s.folio);
        if (!guardado) {
            e.estado.MensajeErrorPAC = TextoErrorNumero(-1, guardado.error().text());
            return false;
        }
    }
    QString timbre = *resultado;
    if (timbre.trimmed().isEmpty())
        timbre = TextoEntre(crudo, QStringLiteral("<GeneraTimbreResult>"),
                            QStringLiteral("</GeneraTimbreResult>"));
    return GuardaTimbreAteb(e, timbre, s);
}

// Each description is copied up to the nearer of ">" and "/>", quotes included. In <E
// Descripcion="A"/> the marker is at 3, the value starts at 15, "/>" is at 18 and ">" at 19, so
// the three characters "A" with its quotes are added. Attributes that follow the description in
// the same tag are copied along with it.
QString TextoRechazo(const QString &inicio, const QString &serie, int folio, const QString &rechazo)
{
    QString texto = inicio + QStringLiteral("\r\nDocumento: ") + documento(serie, folio);
    const QString marca = QStringLiteral("Descripcion=");
    for (qsizetype p = rechazo.indexOf(marca); p >= 0; p = rechazo.indexOf(marca, p + 1)) {
        const qsizetype desde = p + marca.size();
        const qsizetype mayor = rechazo.indexOf(QLatin1Char('>'), desde);
        const qsizetype cierre = rechazo.indexOf(QStringLiteral("/>"), desde);
        qsizetype fin = -1;
        // With both ends found the nearer one counts; otherwise qMax picks the one that is not -1,
        // or gives -1 when neither exists, and that description is skipped.
        if (mayor >= 0 && cierre >= 0)
            fin = qMin(mayor, cierre);
        else
            fin = qMax(mayor, cierre);
        if (fin >= 0)
            texto += QStringLiteral("\r\n") + rechazo.mid(desde, fin - desde);
    }
    return texto;
}

// Takes the result text of either a stamp or a refusal, and tells them apart before anything is
// stored.
bool GuardaTimbreAteb(EntornoPac &e, const QString &timbre, const SolicitudTimbrado &s)
{
    e.estado.TimbradoExitoso = false;
    QString texto = timbre;
    // A refusal carries "Error"; a stamp's seals may too by chance, so a stamp is never one.
    if (texto.contains(u"Error") && !EsTextoTimbre(texto)) {
        e.estado.MensajeErrorPAC = TextoRechazo(QStringLiteral("Problema: "), s.serie, s.folio, texto);
        // Searched in the text just built, so the sentence counts when it came through a
        // Descripcion. It must match exactly, final period included; another wording ends as an
        // ordinary refusal.
        if (!e.estado.MensajeErrorPAC.contains(u"El documento ya fue timbrado."))
            return false;
        // This call may clear or replace the message set above, so the "ya fue timbrado" test has
        // to come first.
        const QString recuperado = ArmaSolicitudTimbreRec(e, s.ruta, s.serie, s.folio);
        if (recuperado.contains(u"Error") && !EsTextoTimbre(recuperado)) {
            e.estado.MensajeErrorPAC =
                TextoRechazo(QStringLiteral("ProblemaRec: "), s.serie, s.folio, recuperado);
            return false;
        }
        texto = recuperado;
    }
    // Stamp values are read from `texto`, which by now holds either the new stamp or the recovered
    // one, so both are stored the same way.
    const bool guardado = GuardaTimbre(e, s.serie, s.folio, s.ruta, texto, LeeTimbre(texto), true);
    if (guardado)
        e.estado.MensajeErrorPAC.clear();
    return guardado;
}

// Failures are returned as text because the caller inspects the result as it would a PAC answer:
// "Error" is the word it looks for, and sends it down the refusal path.
QString ArmaSolicitudTimbreRec(EntornoPac &e, const QString &ruta, const QString &serie, int folio)
{
    Q_UNUSED(serie)
    Q_UNUSED(folio)
    const QString noHay = QStringLiteral("False");
    const auto archivo = LeeArchivoSinSaltos(ruta);
    if (!archivo)
        return QStringLiteral("Error");
    // The file's own bytes, so that the PAC finds the very document it stamped.
    const QString cfdiBytes = QString::fromLatin1(archivo->toBase64());

    const auto cuenta = LeeCuentaAteb(e.db);
    if (!cuenta || !cuenta->has_value())
        return noHay;
    if (!(*cuenta)->usuario || !(*cuenta)->password) {
        e.sink.warning(QStringLiteral("VARNEL"),
                       QStringLiteral("Debe especificar usuario y contraseña para timbrado"));
        return noHay;
    }
    const auto password = PasswordClaroAteb(e, *(*cuenta)->password);
    if (!password)
        return noHay;
    const QByteArray sobre = SolicitudAteb(QStringLiteral("GeneraTimbreRec"), e.config.espacioAteb,
                                           *(*cuenta)->usuario, *password, cfdiBytes);
    // Drops the "Problema: " text that GuardaTimbreAteb left from the first refusal.
    e.estado.MensajeErrorPAC.clear();

    QString resultado;
    // The action is the namespace, a slash and the operation: "urn:x" would give
    // "urn:x/GeneraTimbreRec".
    if (!EnviaSolicitudTimbreRec(e, sobre, e.config.espacioAteb + QStringLiteral("/GeneraTimbreRec"),
                                 resultado))
        return QStringLiteral("Error");
    return resultado;
}

// `resultado` is written only once an answer with status 200 has been parsed and holds the result
// element; on false it keeps its earlier value.
bool EnviaSolicitudTimbreRec(EntornoPac &e, const QByteArray &sobre, const QString &soapAction,
                             QString &resultado)
{
    FallaIntercambio falla;
    const auto respuesta = EnviaSoap(e.config, e.config.direccionAtebRec, sobre, soapAction, falla, e.espera,
                                     QStringLiteral(" Recuperando el timbre del PAC... "));
    if (!respuesta)
        return false;
    if (respuesta->status != 200) {
        e.estado.MensajeErrorPAC = TextoEstadoNoAceptado(respuesta->status);
        return false;
    }
    return LeeRespuestaTimbreRec(e, respuesta->cuerpo, resultado);
}

// True means that the result element was found, not that it holds a stamp: a refusal's text is
// returned in the same way, and GuardaTimbreAteb judges it.
bool LeeRespuestaTimbreRec(EntornoPac &e, const QByteArray &respuesta, QString &resultado)
{
    const auto xml = SoapAnswer::parse(respuesta);
    if (!xml) {
        e.estado.MensajeErrorPAC = TextoErrorXml(xml.error());
        return false;
    }
    const auto texto =
        xml->text(QStringLiteral("soap:Envelope/soap:Body/GeneraTimbreRecResponse/GeneraTimbreRecResult"));
    if (!texto) {
        e.estado.MensajeErrorPAC =
            TextoErrorNumero(91, QStringLiteral("La respuesta del PAC no contiene GeneraTimbreRecResult"));
        return false;
    }
    // Trimming only decides whether the text is blank; a text that is not blank is returned with
    // its surrounding spaces intact.
    resultado = !texto->trimmed().isEmpty()
                    ? *texto
                    : TextoEntre(QString::fromUtf8(respuesta), QStringLiteral("<GeneraTimbreRecResult>"),
                                 QStringLiteral("</GeneraTimbreRecResult>"));
    return true;
}

} // namespace pac

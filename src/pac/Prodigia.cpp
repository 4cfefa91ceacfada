/*
 * Talks to Prodigia's SOAP service: builds the request of each kind, posts it, unwraps the answer
 * and, for stamping, follows the result through to the stored stamp. A stamping answer is nested:
 * the text of its return element is a second XML document, which holds the stamped invoice in
 * Base64, and each layer is checked before the next is opened. The environment selects account,
 * operation names and test options together. A failed exchange, an unreadable envelope or a
 * refusal is recorded with the document, while trouble further inside goes only to e.estado and
 * the operator.
 */
#include "pac/Prodigia.h"

#include "pac/Intercambio.h"
#include "pac/TimbreFiscal.h"
#include "platform/net/SoapAnswer.h"
#include "platform/settings/Settings.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace pac {

using platform::net::SoapAnswer;

namespace {

const QString kTituloTimbrado = QStringLiteral("Error al Timbrar");

// An exact comparison: a text other than the test value, even an empty or misspelt one, counts as
// production.
bool esPrueba(const QString &ambiente)
{
    return ambiente == kPruebaProdigia;
}

// The children of each request kind after the account, with their fixed texts.
struct Hijo {
    // The element's name in the request and also the key looked up in the caller's values.
    const char *nombre;
    // Null when the caller supplies the text. A fixed text wins over a value given under the same
    // name.
    const char *fijo;
};

// The builder writes the children in the order of this list, so a new one must be put at its place
// in the sequence.
QList<Hijo> hijosDe(const QString &tipo, bool prueba)
{
    if (tipo == u"TIMBRADO")
        return {{"cfdiXml", nullptr}, {"opciones", "REGRESAR_CON_ERROR_307_XML"}};
    if (tipo == u"CANCELACION" || tipo == u"CANCELACIONRETENCIONES") {
        QList<Hijo> h{{"rfcEmisor", nullptr},
                      {"arregloUUID", nullptr},
                      {"cert", nullptr},
                      {"key", nullptr},
                      {"keyPass", nullptr}};
        // The test cancellation of an invoice goes to tim:cancelarConOpciones, so only that pair
        // gets the options child; a retention keeps the same five children in both environments.
        if (prueba && tipo == u"CANCELACION")
            h.append(Hijo{"opciones", "MODO_PRUEBA:3"});
        return h;
    }
    if (tipo == u"CONSULTAESTATUSCFDI") {
        QList<Hijo> h{
            {"uuid", nullptr}, {"rfcEmisor", nullptr}, {"rfcReceptor", nullptr}, {"total", nullptr}};
        if (prueba)
            h.append(Hijo{"opciones", "MODO_PRUEBA:2"});
        return h;
    }
    if (tipo == u"CONSULTAPETICIONESPENDIENTES")
        return {{"rfcReceptor", nullptr}};
    if (tipo == u"RESPUESTAPETICIONESPENDIENTES")
        return {{"rfcReceptor", nullptr}, {"arregloUUID", nullptr}, {"cert", nullptr},
                {"key", nullptr},         {"keyPass", nullptr},     {"opciones", nullptr}};
    // The operation name of this kind is the same in both environments, so the difference travels
    // in modoPrueba.
    if (tipo == u"TIMBRADORETENCION")
        return {{"xml", nullptr},
                {"opciones", "REGRESAR_CON_ERROR_307_XML"},
                {"modoPrueba", prueba ? "true" : "false"}};
    return {};
}

// The pre-stamp document as sent, without its byte-order mark; a file that cannot be read is
// sent as an empty document.
QString documentoPrevio(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

// A failed stamping: the text goes to the operator's record and, on a document without a
// stamp, to its electronic row.
void guardaFalla(EntornoPac &e, const SolicitudTimbrado &s, const QString &falla)
{
    const QString texto = Extracto(falla);
    e.estado.MensajeErrorPAC = texto;
    // Failing to store the text is only logged: the stamping has already failed, and its own
    // message must stay the one in e.estado.
    if (const auto r = GuardaFallaTimbreProdigia(e.db, s.serie, s.folio, texto); !r)
        qWarning("GuardaFallaTimbreProdigia: %s", qPrintable(r.error().text()));
}

// Gives back false so that a caller can report and leave in one statement. Unlike guardaFalla, it
// leaves the document's electronic row alone.
bool falloInesperado(EntornoPac &e, const QString &descripcion)
{
    // Composed in a local first, because descripcion may be a reference to MensajeErrorPAC itself,
    // as in the last call of TimbraProdigia.
    const QString texto = QStringLiteral("Ha ocurrido un error inesperado: ") + descripcion;
    e.estado.MensajeErrorPAC = texto;
    e.sink.critical(kTituloTimbrado, texto);
    return false;
}

} // namespace

QString TraeUsuarioProdigia(const QString &ambiente)
{
    return esPrueba(ambiente) ? QStringLiteral("telorina.pruebas") : QStringLiteral("telorina.produccion");
}

QString TraeContrasenaProdigia(const QString &ambiente)
{
    return esPrueba(ambiente) ? QStringLiteral("Q975318642#") : QStringLiteral("M901827365#");
}

QString TraeContratoProdigia(const QString &ambiente)
{
    return esPrueba(ambiente) ? QStringLiteral("3b8e1a6c-7d24-4f9b-a1c3-5e07f9b2d6e8")
                              : QStringLiteral("a7e0b3c9-4f1d-4e62-9b7a-0c58d2e6a3f4");
}

ConfiguracionProdigia LeeConfiguracionProdigia(const platform::settings::Settings *settings,
                                               const platform::settings::SecretStore *secretos,
                                               const QString &ambiente)
{
    // The defaults go in first and later steps only replace them, so a setting that is blank after
    // trimming leaves the value already there.
    ConfiguracionProdigia c;
    c.ambiente = ambiente;
    c.usuario = TraeUsuarioProdigia(ambiente);
    c.password = TraeContrasenaProdigia(ambiente);
    c.contrato = TraeContratoProdigia(ambiente);
    if (!settings)
        return c;
    const auto texto = [settings](const char *key, const QString &fallback) {
        const QString v = settings->value(QString::fromLatin1(key)).trimmed();
        return v.isEmpty() ? fallback : v;
    };
    c.usuario = texto(clave::UsuarioProdigia, c.usuario);
    c.contrato = texto(clave::ContratoProdigia, c.contrato);
    c.espacio = texto(clave::EspacioProdigia, c.espacio);
    c.espacioRetenciones = texto(clave::EspacioRetencionesProdigia, c.espacioRetenciones);
    if (secretos) {
        // A secret that cannot be opened, or is empty, keeps the default password. It is not
        // trimmed like the other values, so blanks in it count.
        const auto password = settings->secret(QString::fromLatin1(clave::PasswordProdigia), *secretos);
        if (password && !password->isEmpty())
            c.password = *password;
    }
    return c;
}

// The prefix matters beyond the name: ArmaSolicitudProdigia looks for "timret:" to choose the
// namespace it declares. Only TIMBRADO and CANCELACION have a separate operation for tests.
QString TraeOperacionProdigia(const QString &tipo, const QString &ambiente)
{
    const bool prueba = esPrueba(ambiente);
    if (tipo == u"TIMBRADO")
        return prueba ? QStringLiteral("tim:timbradoPrueba") : QStringLiteral("tim:timbrado");
    if (tipo == u"CANCELACION")
        return prueba ? QStringLiteral("tim:cancelarConOpciones") : QStringLiteral("tim:cancelar");
    if (tipo == u"TIMBRADORETENCION")
        return QStringLiteral("timret:timbradoRet");
    if (tipo == u"CANCELACIONRETENCIONES")
        return QStringLiteral("timret:cancelarRet");
    if (tipo == u"CONSULTAESTATUSCFDI")
        return QStringLiteral("tim:consultarEstatusComprobante");
    if (tipo == u"CONSULTAPETICIONESPENDIENTES")
        return QStringLiteral("tim:consultarPeticionesPendientes");
    if (tipo == u"RESPUESTAPETICIONESPENDIENTES")
        return QStringLiteral("tim:responderSolicitudCancelacionConOpciones");
    return {};
}

QByteArray ArmaSolicitudProdigia(const ConfiguracionProdigia &c, const QString &tipo,
                                 const QList<QPair<QString, QString>> &valores)
{
    const QString operacion = TraeOperacionProdigia(tipo, c.ambiente);
    if (operacion.isEmpty())
        return {};
    const bool retencion = operacion.startsWith(u"timret:");
    // The first pair with the name wins. A name that the kind does not list is never looked up, so
    // its value is left out without notice.
    const auto valor = [&valores](const QString &nombre) {
        for (const auto &[n, v] : valores)
            if (n == nombre)
                return v;
        return QString();
    };

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("soapenv:Envelope"));
    w.writeAttribute(QStringLiteral("xmlns:soapenv"),
                     QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    // Names are written as ready-made "prefix:name" texts, so the prefix has to be declared by
    // hand; without the matching attribute the operation element would use an undeclared one.
    if (retencion)
        w.writeAttribute(QStringLiteral("xmlns:timret"), c.espacioRetenciones);
    else
        w.writeAttribute(QStringLiteral("xmlns:tim"), c.espacio);
    w.writeEmptyElement(QStringLiteral("soapenv:Header"));
    w.writeStartElement(QStringLiteral("soapenv:Body"));
    w.writeStartElement(operacion);
    w.writeTextElement(QStringLiteral("contrato"), c.contrato);
    w.writeTextElement(QStringLiteral("usuario"), c.usuario);
    // Only the retention stamp takes "password"; the retention cancellation shares its namespace
    // but still takes "passwd".
    w.writeTextElement(tipo == u"TIMBRADORETENCION" ? QStringLiteral("password") : QStringLiteral("passwd"),
                       c.password);
    for (const Hijo &h : hijosDe(tipo, esPrueba(c.ambiente))) {
        const QString nombre = QString::fromLatin1(h.nombre);
        const QString texto = h.fijo ? QString::fromLatin1(h.fijo) : valor(nombre);
        // These two carry a whole XML document, and CDATA lets its markup travel unescaped.
        // QXmlStreamWriter splits the section by itself if the text contains "]]>".
        if (nombre == u"cfdiXml" || nombre == u"xml") {
            w.writeStartElement(nombre);
            w.writeCDATA(texto);
            w.writeEndElement();
        } else {
            w.writeTextElement(nombre, texto);
        }
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    return out;
}

QByteArray EnviaSolicitudProdigia(EntornoPac &e, const QString &url, const QByteArray &sobre, QString &error)
{
    error.clear();
    // A failure becomes an empty array, and so does an empty body with status 200; the error text,
    // cleared above, tells them apart.
    return EnviaSoapPac(e.config, url, sobre, QString(), e.estado, error, e.espera,
                        QStringLiteral(" Enviando petición, espere un momento... "),
                        [](const QByteArray &cuerpo) -> QString {
                            return QStringLiteral(" , Respuesta recibida: ") + ExtractoRespuesta(cuerpo);
                        })
        .value_or(QByteArray());
}

platform::Result<std::optional<QString>> LeeReturnProdigia(const QByteArray &respuesta)
{
    // The safe parse refuses a DTD first, so the reader below never meets an entity declaration.
    if (const auto xml = SoapAnswer::parse(respuesta); !xml)
        return xml.error();
    QXmlStreamReader r(respuesta);
    while (r.readNext() != QXmlStreamReader::Invalid && !r.atEnd()) {
        // The qualified name includes the prefix, so an element written as "ns2:return" does not
        // match.
        if (r.isStartElement() && r.qualifiedName() == u"return") {
            // Text of nested elements is joined in instead of raising an error. A read error
            // leaves the loop and ends like a missing element.
            const QString texto = r.readElementText(QXmlStreamReader::IncludeChildElements);
            if (r.hasError())
                break;
            return std::optional<QString>(texto);
        }
    }
    return std::optional<QString>{};
}

std::optional<QString> TextoReturnProdigia(const QByteArray &respuesta, QString &falla)
{
    const auto retorno = LeeReturnProdigia(respuesta);
    // The outer layer says whether the answer parsed, the inner one whether the element was there,
    // hence the double dereference.
    if (retorno && retorno->has_value())
        return **retorno;
    falla = !retorno
                ? TextoErrorXml(retorno.error())
                : QStringLiteral("Ocurrio un error al procesar la respuesta XML del Web Service Error: No se "
                                 "encontró el nodo Return en la respuesta");
    return std::nullopt;
}

QString TextoRechazoProdigia(const QString &operacion, const QString &codigo, const QString &mensaje)
{
    return QStringLiteral("Error al ") + operacion + QStringLiteral("\r\nCódigo de respuesta: ") + codigo +
           QStringLiteral(".\r\n Mensaje de respuesta: ") + mensaje;
}

void AlertaMensajePrueba(platform::MessageSink &sink, const QString &mensaje)
{
    // The whole trimmed text must be equal; a message that only contains the phrase raises no
    // alert.
    if (mensaje.trimmed() != u"*** generado en modo de pruebas ***")
        return;
    sink.critical(
        QStringLiteral("Alerta De Timbrado"),
        QStringLiteral("El Comprobante se ha timbrado correctamente pero se ha detectado que ha sido en "
                       "modo pruebas por lo que el comprobante posiblemente no sea válido, si es usted "
                       "cliente final contacte a soporte técnico ZEV"));
}

// The settings are read again on each call, for the default environment, so a changed account
// applies from the next stamp.
bool TimbraProdigia(EntornoPac &e, const SolicitudTimbrado &s)
{
    return TimbraProdigia(e, LeeConfiguracionProdigia(e.settings, e.secretos), s);
}

bool TimbraProdigia(EntornoPac &e, const ConfiguracionProdigia &c, const SolicitudTimbrado &s)
{
    // Reset first, because the flag is read again after GuardaTimbre and a true left by an earlier
    // document must not count for this one.
    e.estado.TimbradoExitoso = false;
    const QByteArray sobre = ArmaSolicitudProdigia(c, QStringLiteral("TIMBRADO"),
                                                   {{QStringLiteral("cfdiXml"), documentoPrevio(s.ruta)}});

    QString error;
    const QByteArray respuesta = EnviaSolicitudProdigia(e, s.direccion, sobre, error);
    // An empty body without an error text is not stopped here; TextoReturnProdigia then explains
    // why there is nothing to read.
    if (!error.isEmpty() && respuesta.isEmpty()) {
        guardaFalla(e, s, error);
        return false;
    }

    QString falla;
    const auto retorno = TextoReturnProdigia(respuesta, falla);
    if (!retorno) {
        guardaFalla(e, s, falla);
        e.sink.warning(kTituloTimbrado, falla);
        return false;
    }

    const auto servicio = SoapAnswer::parse(retorno->toUtf8());
    if (!servicio)
        return falloInesperado(e, servicio.error().message);
    const auto lee = [&servicio](const char *nombre) {
        return servicio->text(QStringLiteral("servicioTimbrado/") + QString::fromLatin1(nombre));
    };
    const auto ok = lee("timbradoOk");
    const auto codigo = lee("codigo");
    const auto mensaje = lee("mensaje");
    if (!ok || !codigo || !mensaje)
        return falloInesperado(
            e, QStringLiteral("La respuesta del PAC no contiene timbradoOk, codigo o mensaje"));

    // Either sign is enough to go on: code 307 passes even with timbradoOk "false", and "true"
    // passes with any code. Another code with "false" is a refusal.
    if (*codigo != u"307" && *ok != u"true") {
        const QString texto = TextoRechazoProdigia(QStringLiteral("timbrar"), *codigo, *mensaje);
        guardaFalla(e, s, texto);
        e.sink.warning(kTituloTimbrado, texto);
        return false;
    }

    // Only xmlBase64 is used further on, but all six are required. The loop lets the message name
    // the missing element and makes the dereference below valid.
    for (const char *nombre :
         {"UUID", "FechaTimbrado", "selloCFD", "noCertificadoSAT", "selloSAT", "xmlBase64"})
        if (!lee(nombre))
            return falloInesperado(e, QStringLiteral("La respuesta del PAC no contiene ") +
                                          QString::fromLatin1(nombre));

    // The stamp is taken from the stamped document itself, the one the final file will carry.
    const QString documento = QString::fromUtf8(DecodificaBase64Respuesta(*lee("xmlBase64")));
    // A value that was not Base64 has become an empty document by now, so it is turned away here
    // together with a document that carries no stamp.
    const auto documentoXml = SoapAnswer::parse(documento.toUtf8());
    if (!documentoXml ||
        !documentoXml->has(QStringLiteral("cfdi:Comprobante/cfdi:Complemento/tfd:TimbreFiscalDigital")))
        return falloInesperado(e, QStringLiteral("El comprobante timbrado no contiene el timbre fiscal"));
    // The UUID is checked before GuardaTimbre is called, so a stamp without a valid one is not
    // stored.
    const auto valores = LeeTimbre(documento);
    if (!valores || !EsUUID(valores->UUID.trimmed()))
        return falloInesperado(e, QStringLiteral("El timbre fiscal del comprobante no es válido"));

    // The returned document must be the one sent: its stamp is kept only then.
    const bool resultado =
        GuardaTimbre(e, s.serie, s.folio, s.ruta, ArmaTimbre(*valores), valores, false, documento);
    // The flag and the returned value are tested apart. A false flag is reported as an unexpected
    // error; a true flag with a false result still returns false but leaves MensajeErrorPAC as it
    // stands.
    if (!e.estado.TimbradoExitoso)
        return falloInesperado(e, e.estado.MensajeErrorPAC);
    if (resultado)
        e.estado.MensajeErrorPAC.clear();
    // Reached whenever the flag is set, even when resultado is false, so the operator learns of a
    // test stamp in both cases.
    AlertaMensajePrueba(e.sink, *mensaje);
    return resultado;
}

} // namespace pac

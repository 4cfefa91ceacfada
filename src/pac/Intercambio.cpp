/*
 * Sends SOAP requests and words their outcome for the operator. EnviaSoap checks the address and
 * the SOAPAction, fits the timeouts to the deadline and returns status and body, or fills a
 * FallaIntercambio. EnviaSoapPac builds on it: it takes only status 200 as success, records the
 * status in EstadoPac and picks the error text. An empty `numero` marks a request refused before
 * sending, a filled one a transport failure, and the choice of text depends on that difference.
 */
#include "pac/Intercambio.h"

#include "platform/net/Soap.h"

namespace pac {

namespace {

// Two stored texts as one: a single blank between them unless one side already has white space
// there.
QString une(const QString &a, const QString &b)
{
    // The isEmpty tests must stay first, since back() and front() need a non-empty string.
    if (a.isEmpty() || b.isEmpty() || a.back().isSpace() || b.front().isSpace())
        return a + b;
    return a + QLatin1Char(' ') + b;
}

// Translates a transport error into the Windows Internet number that TextoFallaTransporte compares
// and EnviaSoapPac records: "curl-7" becomes "12029".
QString numeroDeTransporte(const platform::Error &e)
{
    bool ok = false;
    // mid(5) skips "curl-", so "curl-28" gives 28. Any other code, or one without a number after
    // the dash, leaves `ok` false and gets the general number.
    const int curl = e.code.startsWith(u"curl-") ? e.code.mid(5).toInt(&ok) : 0;
    if (!ok)
        return QStringLiteral("12030");
    switch (curl) {
    case 6: // host not resolved
    case 5: // proxy not resolved
        return QStringLiteral("12007");
    case 7: return QStringLiteral("12029");  // could not connect
    case 28: return QStringLiteral("12002"); // timed out
    case 35:                                 // TLS handshake
    case 51:
    case 53:
    case 58:
    case 60: // peer certificate not trusted
    case 77:
    case 83:
    case 90:
    case 91: return QStringLiteral("12175");
    default: return QStringLiteral("12030");
    }
}

} // namespace

std::optional<RespuestaHttp> EnviaSoap(const ConfiguracionPac &config, const QString &url,
                                       const QByteArray &envelope, const QString &soapAction,
                                       FallaIntercambio &falla, platform::net::WaitNotice *espera,
                                       const QString &caption)
{
    falla = {};
    if (const QString motivo = RevisaDireccion(url, config); !motivo.isEmpty()) {
        falla.descripcion = motivo;
        return std::nullopt;
    }
    // A SOAPAction that would break the header line is refused instead of being sent.
    for (const QChar c : soapAction) {
        // Refuses CR and LF, which would start a new header line, and also tab and the other
        // control codes; blanks and letters beyond ASCII pass.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            falla.descripcion = QStringLiteral("La acción SOAP del servicio web no es válida");
            return std::nullopt;
        }
    }
    // Works on a copy, so the shortened times below apply to this request alone.
    platform::net::SoapOptions opciones = config.soap;
    if (!config.plazo.isForever()) {
        // A deadline already past has 0 ms left and is raised to 1, so the request is still tried,
        // with the shortest time.
        const qint64 resta = qMax<qint64>(config.plazo.remainingTime(), 1);
        // With 60000 ms configured and 12000 left, the request gets 12000, and a connect time of
        // 15000 is cut to 12000 as well. The minimum is taken in 64 bits and cannot exceed the
        // configured int, so the cast loses nothing.
        opciones.timeoutMs = int(qMin<qint64>(opciones.timeoutMs, resta));
        opciones.connectTimeoutMs = qMin(opciones.connectTimeoutMs, opciones.timeoutMs);
    }
    platform::net::Soap soap(opciones);
    if (espera)
        soap.setWaitNotice(espera, caption);
    auto answer = soap.call(url, envelope, soapAction);
    if (!answer) {
        falla.numero = numeroDeTransporte(answer.error());
        falla.descripcion = answer.error().message;
        return std::nullopt;
    }
    // The status is not judged here; callers must compare it themselves.
    return RespuestaHttp{answer->status, answer->body};
}

QString ExtractoRespuesta(const QByteArray &cuerpo)
{
    if (cuerpo.size() <= kExtracto)
        return QString::fromUtf8(cuerpo);
    qsizetype n = kExtracto;
    // Byte n is the first one left out. While it is a continuation byte (binary 10xxxxxx) the cut
    // would split a letter, so it moves back: with "ñ" as C3 B1 and B1 at n, it stops at C3 and
    // the whole letter is dropped. The size test above keeps at(n) in range.
    while (n > 0 && (static_cast<unsigned char>(cuerpo.at(n)) & 0xC0) == 0x80)
        --n; // not inside a UTF-8 sequence
    return QString::fromUtf8(cuerpo.first(n)) +
           QStringLiteral(" ... [respuesta recortada: %1 bytes en total]").arg(cuerpo.size());
}

QString Extracto(const QString &texto)
{
    if (texto.size() <= kExtracto)
        return texto;
    qsizetype n = kExtracto;
    // The same care in UTF-16: a low surrogate at n means that its other half is the last unit
    // kept. One step back is enough, as a pair has two units.
    if (texto.at(n).isLowSurrogate())
        --n;
    return texto.first(n) +
           QStringLiteral(" ... [texto recortado: %1 caracteres en total]").arg(texto.size());
}

QString TextoEstadoHttp(int status)
{
    switch (status) {
    case 200: return QStringLiteral("OK");
    case 201: return QStringLiteral("Created");
    case 202: return QStringLiteral("Accepted");
    case 204: return QStringLiteral("No Content");
    case 301: return QStringLiteral("Moved Permanently");
    case 302: return QStringLiteral("Found");
    case 304: return QStringLiteral("Not Modified");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 405: return QStringLiteral("Method Not Allowed");
    case 408: return QStringLiteral("Request Timeout");
    case 413: return QStringLiteral("Payload Too Large");
    case 415: return QStringLiteral("Unsupported Media Type");
    case 429: return QStringLiteral("Too Many Requests");
    case 500: return QStringLiteral("Internal Server Error");
    case 501: return QStringLiteral("Not Implemented");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    // A status not listed has no text, so TextoEstadoNoAceptado then ends after the number and its
    // colon.
    default: return {};
    }
}

QString TextoFallaTransporte(const FallaIntercambio &falla)
{
    QString motivo;
    if (falla.numero == u"12029")
        motivo = QStringLiteral(
            " ERROR_INTERNET_CANNOT_CONNECT: El intento de Conectar con el Servidor ha fallado");
    else if (falla.numero == u"12007")
        motivo =
            QStringLiteral(" ERROR_INTERNET_NAME_NOT_RESOLVED: El nombre del Servidor no se pudo resolver");
    else
        motivo = QStringLiteral("Hubo un problema al Recuperar los datos XML enviados ");
    // The first two reasons begin with a blank, so `une` adds none; the third begins with a letter
    // and gets one unless the description already ends in white space.
    return une(QStringLiteral("Error: ") + falla.numero + QStringLiteral(": ") + falla.descripcion, motivo);
}

QString TextoEstadoNoAceptado(int status)
{
    return QStringLiteral("Error Codigo de Estado Web Service Status: ") + QString::number(status) +
           QStringLiteral(": ") + TextoEstadoHttp(status);
}

QString TextoErrorXml(const platform::Error &error)
{
    // The detail is preferred, and the general message stands in when there is none.
    return QStringLiteral("Ocurrio un error al procesar la respuesta XML del Web Service Error Code: ") +
           error.code + QStringLiteral(" Razon:  ") + (error.detail.isEmpty() ? error.message : error.detail);
}

QString TextoErrorNumero(int numero, const QString &descripcion)
{
    return QStringLiteral(" Error: ") + QString::number(numero) + QStringLiteral("\r\nDescripción") +
           descripcion;
}

QString TextoEntre(const QString &texto, const QString &abre, const QString &cierra)
{
    // The closing mark is searched only after the opening one: "x]a[12]" with "[" and "]" gives
    // "12". A missing mark and an empty content both come back as an empty string.
    const qsizetype inicio = texto.indexOf(abre);
    if (inicio < 0)
        return {};
    const qsizetype desde = inicio + abre.size();
    const qsizetype fin = texto.indexOf(cierra, desde);
    if (fin < 0)
        return {};
    return texto.mid(desde, fin - desde);
}

std::optional<QByteArray> EnviaSoapPac(const ConfiguracionPac &config, const QString &url,
                                       const QByteArray &envelope, const QString &soapAction,
                                       shell::EstadoPac &estado, QString &error,
                                       platform::net::WaitNotice *espera, const QString &caption,
                                       const std::function<QString(const QByteArray &cuerpo)> &noAceptado)
{
    FallaIntercambio falla;
    const auto respuesta = EnviaSoap(config, url, envelope, soapAction, falla, espera, caption);
    if (!respuesta) {
        // For a refused address this empties the recorded status, so that of an earlier request
        // does not remain.
        estado.EstatusHttpPAC = falla.numero;
        // A refusal already carries a sentence for the operator; only transport failures get the
        // number and the reason around it.
        error = falla.numero.isEmpty() ? falla.descripcion : TextoFallaTransporte(falla);
        return std::nullopt;
    }
    estado.EstatusHttpPAC = QString::number(respuesta->status);
    if (respuesta->status != 200) {
        error = une(TextoEstadoNoAceptado(respuesta->status),
                    noAceptado ? noAceptado(respuesta->cuerpo) : QString());
        return std::nullopt;
    }
    return respuesta->cuerpo;
}

QByteArray DecodificaBase64Respuesta(const QString &texto)
{
    // The strict decoding below stops at any character outside the alphabet, so the blanks and
    // line breaks of wrapped base64 have to go first.
    QByteArray limpio = texto.toLatin1();
    limpio.replace(' ', QByteArray())
        .replace('\t', QByteArray())
        .replace('\r', QByteArray())
        .replace('\n', QByteArray());
    auto r = QByteArray::fromBase64Encoding(limpio, QByteArray::AbortOnBase64DecodingErrors);
    // Invalid input gives an empty array, the same as empty input; callers cannot tell the two
    // apart.
    return r ? r.decoded : QByteArray();
}

} // namespace pac

#pragma once

#include "pac/Configuracion.h"
#include "platform/Result.h"
#include "shell/Contexto.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace platform::net {
class WaitNotice;
}

namespace pac {

// A failed exchange as the PAC clients report it: the transport's error number in the
// numbering the clients have always stored ("12029" no connection, "12007" unknown host,
// "12002" time-out, "12175" secure channel refused, "12030" any other), and its description.
// An address refused before any request is made has an empty number.
struct FallaIntercambio {
    QString numero;
    QString descripcion;
};

struct RespuestaHttp {
    int status = 0;
    QByteArray cuerpo;
};

// One SOAP 1.1 POST (Content-Type "text/xml; charset=utf-8", SOAPAction as given) with the
// configured time-outs and TLS verification. The address is checked first (RevisaDireccion):
// a refused address makes no request. `caption` is shown by the wait notice, when there is one.
// Nothing of the envelope (it may hold a password) goes into a message.
std::optional<RespuestaHttp> EnviaSoap(const ConfiguracionPac &config, const QString &url,
                                       const QByteArray &envelope, const QString &soapAction,
                                       FallaIntercambio &falla, platform::net::WaitNotice *espera = nullptr,
                                       const QString &caption = {});

// A stamping request as every PAC client sends it: EnviaSoap, with the HTTP status of the answer
// (or the transport's error number) left in `estado.EstatusHttpPAC`. The body of an answer with
// status 200; otherwise nothing, and `error` says why: the transport's text, or
// TextoEstadoNoAceptado followed by what `noAceptado` makes of the answer's body.
std::optional<QByteArray> EnviaSoapPac(const ConfiguracionPac &config, const QString &url,
                                       const QByteArray &envelope, const QString &soapAction,
                                       shell::EstadoPac &estado, QString &error,
                                       platform::net::WaitNotice *espera, const QString &caption,
                                       const std::function<QString(const QByteArray &cuerpo)> &noAceptado);

// The reason phrase of an HTTP status ("OK", "Internal Server Error"); "" for an unknown one.
QString TextoEstadoHttp(int status);

// The PAC clients' texts of a failed exchange.
// "Error: <n>: <description>" and the reason of 12029, 12007 or any other.
QString TextoFallaTransporte(const FallaIntercambio &falla);
// "Error Codigo de Estado Web Service Status: <status>: <reason phrase>"
QString TextoEstadoNoAceptado(int status);
// "Ocurrio un error al procesar la respuesta XML del Web Service Error Code: <c> Razon:  <r>"
QString TextoErrorXml(const platform::Error &error);
// " Error: <n>" CR LF "Descripción<description>"
QString TextoErrorNumero(int numero, const QString &descripcion);

// What of a failed answer goes into a message and the database: a body or text of at most
// kExtracto characters as it is; a longer one cut there (on a character boundary) and marked with
// its full size, so that a huge error page neither fills the database nor travels through every
// attempt.
inline constexpr qsizetype kExtracto = 4096;
QString ExtractoRespuesta(const QByteArray &cuerpo);
QString Extracto(const QString &texto);

// The bytes of a Base64 value of a provider's answer, white space (blank, tab, CR, LF) skipped;
// empty when it is not Base64.
QByteArray DecodificaBase64Respuesta(const QString &texto);

// The text between the first `abre` and the first `cierra` after it; "" when either is missing.
QString TextoEntre(const QString &texto, const QString &abre, const QString &cierra);

} // namespace pac

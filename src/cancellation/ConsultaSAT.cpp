/*
 * Asks the tax authority's status service about a document and brings the stored cancellation
 * state in line with the answer. ConsultaEstatusSAT reads the document, writes its printed
 * expression into a SOAP envelope, sends it until an answer comes, and passes the parsed answer
 * with the stored code to EstadoTrasRespuesta, which decides what GuardaEstadoSAT writes. The
 * operator's variant checks the right first and shows failures. Reasons for a failure travel in
 * `MensajeErrorPAC`, which is cleared at the start of each query.
 */
#include "cancellation/ConsultaSAT.h"

#include "pac/Cancelacion.h"
#include "pac/Timbrado.h"
#include "platform/net/Soap.h"
#include "platform/net/SoapAnswer.h"
#include "platform/settings/Settings.h"
#include "platform/xml/XmlWriter.h"
#include "shell/Permisos.h"
#include "shell/Titulos.h"

namespace cancellation {

namespace {

// Compared as a whole text, so an answer with any other wording is treated as a refusal.
const QString kExito = QStringLiteral("S - Comprobante obtenido satisfactoriamente.");
using shell::kTituloTelorinr;
// The prefixes are part of the path, and the closing slash lets LeeRespuestaSAT append a field
// name directly.
const QString kRaiz = QStringLiteral("s:Envelope/s:Body/ConsultaResponse/ConsultaResult/");

} // namespace

ConfiguracionConsultaSAT LeeConfiguracionConsultaSAT(const platform::settings::Settings &settings)
{
    ConfiguracionConsultaSAT c;
    const auto texto = [&settings](const char *key, const QString &fallback) {
        const QString v = settings.value(QString::fromLatin1(key)).trimmed();
        return v.isEmpty() ? fallback : v;
    };
    c.direccion = texto(clave::DireccionConsultaSAT, c.direccion);
    // Asked of the settings again because `direccion` already holds the default when the key is
    // blank, and the two cases could no longer be told apart.
    c.direccionDeAjustes =
        !settings.value(QString::fromLatin1(clave::DireccionConsultaSAT)).trimmed().isEmpty();
    c.espacio = texto(clave::EspacioConsultaSAT, c.espacio);
    // The fallback 0 fails the test below, so a missing count keeps the default of 3, as a zero or
    // negative one does.
    const int intentos = settings.integer(QString::fromLatin1(clave::IntentosConsultaSAT), 0);
    if (intentos > 0)
        c.intentos = intentos;
    return c;
}

QString ExpresionImpresa(const DocumentoConsulta &d)
{
    return QStringLiteral("?re=") + d.rfcEmisor + QStringLiteral("&rr=") + d.rfcReceptor +
           QStringLiteral("&tt=") + d.total.format(QStringLiteral("#################0.00####")) +
           QStringLiteral("&id=") + d.uuid;
}

QByteArray SobreConsultaSAT(const QString &expresion, const QString &espacio)
{
    platform::xml::Element sobre(QStringLiteral("s:Envelope"));
    sobre.attribute(QStringLiteral("xmlns:s"), QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    sobre.child(QStringLiteral("s:Header"));
    auto &consulta = sobre.child(QStringLiteral("s:Body")).child(QStringLiteral("Consulta"));
    // Declared as the default namespace here, so that the child expresionImpresa belongs to it
    // without a prefix.
    consulta.attribute(QStringLiteral("xmlns"), espacio);
    consulta.child(QStringLiteral("expresionImpresa")).text = expresion;
    platform::xml::WriteOptions plano;
    plano.byteOrderMark = false;
    plano.crlf = false;
    plano.indent = false;
    return platform::xml::write(sobre, plano).valueOr({});
}

RespuestaSAT LeeRespuestaSAT(const QByteArray &texto)
{
    RespuestaSAT r;
    // An unreadable text leaves codigoEstatus empty, which can never equal kExito, so the caller
    // takes its refusal path without a separate error.
    const auto a = platform::net::SoapAnswer::parse(texto);
    if (!a)
        return r;
    const auto lee = [&a](const char *campo) {
        return a->text(kRaiz + QLatin1String(campo)).value_or(QString());
    };
    r.codigoEstatus = lee("a:CodigoEstatus");
    r.mensaje = lee("a:Mensaje");
    r.estado = lee("a:Estado");
    r.esCancelable = lee("a:EsCancelable");
    r.estatusCancelacion = lee("a:EstatusCancelacion");
    return r;
}

// With "211" stored, "Cancelado" gives "201" and cancelled; "Vigente" without a process under way
// gives an empty code and not cancelled. With "201" stored, "Cancelado" changes nothing. "En
// proceso" gives "211" whatever is stored, even NULL, and overrides the rules before it.
std::optional<NuevoEstado> EstadoTrasRespuesta(const std::optional<QString> &codigoActual,
                                               const RespuestaSAT &r)
{
    // The rules are tried in order against the code as it was; a later one that applies wins.
    std::optional<NuevoEstado> nuevo;
    const bool enProceso = codigoActual && (*codigoActual == u"211" || *codigoActual == u"214");
    // A NULL code stays out of this rule while an empty one enters it, so the two must not be
    // merged by the reader of the code.
    if (r.estado == u"Cancelado" && codigoActual && (enProceso || codigoActual->isEmpty()))
        nuevo = NuevoEstado{QStringLiteral("201"), true};
    if (r.estado == u"Vigente" && enProceso && r.estatusCancelacion != u"En proceso")
        nuevo = NuevoEstado{QString(), false};
    if (r.estatusCancelacion == u"En proceso")
        nuevo = NuevoEstado{QStringLiteral("211"), false};
    return nuevo;
}

bool ConsultaEstatusSAT(pac::EntornoPac &e, const ConfiguracionConsultaSAT &c, const QString &serie,
                        int folio, const QString &tabla, const QString &modo,
                        const std::optional<QuienConsulta> &quien)
{
    e.estado.MensajeErrorPAC.clear();
    const auto documento = LeeDocumentoConsulta(e.db, tabla, serie, folio);
    if (!documento) {
        e.estado.MensajeErrorPAC = documento.error().message;
        return false;
    }
    if (!documento->has_value()) {
        e.estado.MensajeErrorPAC = QStringLiteral("No se encontró el documento ") + serie +
                                   QString::number(folio) + QStringLiteral(" para consultar su estatus");
        return false;
    }
    const QString uuid = (*documento)->uuid;
    // Built once and reused by each attempt below.
    const QByteArray sobre = SobreConsultaSAT(ExpresionImpresa(**documento), c.espacio);

    QString direccion = c.direccion;
    // A copy, because the provider row's certificate may be added to it for this query alone and
    // must not stay in the shared configuration.
    pac::ConfiguracionPac config = e.config;
    if (!c.direccionDeAjustes) {
        const auto fila = pac::LeeConsultaEstatusPacs(e.db);
        if (!fila) {
            e.estado.MensajeErrorPAC = fila.error().message;
            return false;
        }
        if (fila->has_value()) {
            direccion = (*fila)->consulta.trimmed();
            // A certificate file set in the configuration wins over the one of the provider row.
            if (config.soap.caFile.isEmpty())
                config.soap.caPem = (*fila)->certificadoCA;
        }
    }
    // Checked after the provider row is applied, so that the address and certificate examined are
    // the ones used for sending. An empty reason means accepted.
    if (const QString motivo = pac::RevisaDireccion(direccion, config); !motivo.isEmpty()) {
        e.estado.MensajeErrorPAC = motivo;
        return false;
    }
    platform::net::Soap soap(config.soap);
    if (e.espera)
        soap.setWaitNotice(e.espera, QStringLiteral("Consultando el estatus en el SAT"));
    std::optional<QByteArray> respuesta;
    int estatusHttp = 0;
    QString motivo;
    // At least one attempt is made even for a count of 0. The first answer ends the loop whatever
    // its HTTP status; only transport failures are repeated, and `motivo` keeps the last one.
    for (int i = 0; i < std::max(1, c.intentos) && !respuesta; ++i) {
        // The action is appended straight to the namespace, which therefore has to end in a slash.
        auto r = soap.call(direccion, sobre, c.espacio + QStringLiteral("IConsultaCFDIService/Consulta"));
        if (r) {
            respuesta = r->body;
            estatusHttp = r->status;
        } else {
            motivo = r.error().message;
        }
    }
    if (!respuesta) {
        // The transport's reason tells a refused connection from a certificate or a time-out.
        e.estado.MensajeErrorPAC = QStringLiteral("Sin conexión a internet: ") + motivo;
        return false;
    }

    const RespuestaSAT r = LeeRespuestaSAT(*respuesta);
    if (r.codigoEstatus != kExito) {
        // An answer without the service's fields (an error page, a fault) says at least its status.
        QString causa = r.mensaje.isEmpty() ? r.codigoEstatus : r.mensaje;
        if (causa.isEmpty())
            causa = QStringLiteral("el servicio respondió HTTP %1 sin el estatus del comprobante")
                        .arg(estatusHttp);
        e.sink.critical(kTituloTelorinr,
                        QStringLiteral("Ocurrieron problemas al consultar los documentos pendientes: ") +
                            causa);
        return true;
    }
    // The stored code is read after the exchange, so the rules judge the state as it is now and
    // not as it was before the wait for the network.
    if (const auto actual = pac::LeeCodigoCancelacion(e.db, serie, folio); actual) {
        if (const auto nuevo = EstadoTrasRespuesta(*actual, r)) {
            if (const auto s = GuardaEstadoSAT(e.db, tabla, serie, folio, *nuevo, quien); !s) {
                e.estado.MensajeErrorPAC = s.error().message;
                // Only a refused right ends the query here. Another storage error leaves its
                // reason in `MensajeErrorPAC`, but the answer was interpreted and is still shown.
                if (shell::EsNegativaPermiso(s.error()))
                    return false;
            }
        }
    } else {
        e.estado.MensajeErrorPAC = actual.error().message;
    }
    if (modo == u"PASIVA") {
        QString texto = QStringLiteral("Comprobante: ") + uuid;
        // A field the service left empty gets no line in the message.
        const auto linea = [&texto](const char *rotulo, const QString &valor) {
            if (!valor.isEmpty())
                texto += QStringLiteral("\r\n") + QString::fromUtf8(rotulo) + valor + QLatin1Char('.');
        };
        linea("Estado: ", r.estado);
        linea("Estado de cancelación: ", r.estatusCancelacion);
        linea("Informacion del comprobante: ", r.esCancelable);
        e.sink.info(kTituloTelorinr, texto);
    }
    return true;
}

bool ConsultaEstatusSATOperador(pac::EntornoPac &e, const QuienConsulta &quien,
                                const ConfiguracionConsultaSAT &c, const QString &serie, int folio,
                                const QString &tabla)
{
    // Nothing is asked for an operator who lost the right since the window opened.
    if (const auto v = shell::CompruebaPermiso(e.db, quien.usuario, quien.derecho); !v) {
        e.estado.MensajeErrorPAC = v.error().message;
        e.sink.critical(kTituloTelorinr, v.error().message);
        return false;
    }
    // `quien` goes along so that the right is read again in the transaction that writes the
    // status; it may be withdrawn while the answer is awaited.
    const bool respondio = ConsultaEstatusSAT(e, c, serie, folio, tabla, QStringLiteral("PASIVA"), quien);
    if (!respondio && !e.estado.MensajeErrorPAC.isEmpty())
        e.sink.critical(kTituloTelorinr, e.estado.MensajeErrorPAC);
    return respondio;
}

} // namespace cancellation

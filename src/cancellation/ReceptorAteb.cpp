/*
 * Talks to Ateb's cancellation service for the receiver of documents: queries the relatives of a
 * UUID, sends an acceptance or rejection, and fetches the waiting requests. Each public operation
 * posts through `envia` and hands the body to its LeeRespuesta function, which works on the bytes
 * alone and needs no connection of its own. There `resultado` takes the three result fields out of
 * the SOAP answer; the acknowledgement among them is XML kept as text, parsed again where its
 * contents matter. Then the database is updated and the acknowledgement filed. `e.estado` carries
 * the last message and HTTP status between these steps.
 */
#include "cancellation/ReceptorAteb.h"

#include "cancellation/CancelacionAteb.h"
#include "cancellation/CancelacionPac.h"
#include "cancellation/DfactureCancelacion.h"
#include "cancellation/Receptor.h"
#include "pac/Ateb.h"
#include "pac/Intercambio.h"
#include "pac/Timbrado.h"
#include "platform/net/SoapAnswer.h"
#include "platform/pki/Secret.h"
#include "platform/xml/XmlWriter.h"
#include "shell/Titulos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace cancellation {

using platform::Icon;
using platform::net::SoapAnswer;

namespace {

using shell::kTituloTelorina;
using shell::kTituloVarnel;
const QString kSinConexionAteb = QStringLiteral("Sin conexión a internet");

void avisaAteb(pac::EntornoPac &e, const QString &texto, Icon icono = Icon::None,
               const QString &titulo = kTituloTelorina)
{
    e.sink.show({titulo, texto, icono, platform::Buttons::Ok});
}

// For failures that only go to the log; the caller must still work out its own result from the
// status.
void registra(const char *donde, const platform::Status &s)
{
    if (!s)
        qWarning("%s: %s", donde, qPrintable(s.error().text()));
}

// The three fields of the operation's result; nothing when the answer is not the operation's
// (not XML, a fault, an error page), with the reason in `MensajeErrorPAC`.
struct Resultado {
    // Empty when the service processed the petition; the readers below take any other text as an
    // error.
    QString codigoError;
    QString mensaje;
    QString acuse;
};

std::optional<Resultado> resultado(pac::EntornoPac &e, const QByteArray &respuesta, const QString &operacion)
{
    const auto a = SoapAnswer::parse(respuesta);
    if (!a) {
        // An answer that is not XML is reported as a lack of connection, whatever its body was.
        e.estado.MensajeErrorPAC = kSinConexionAteb;
        return std::nullopt;
    }
    // For PeticionesPendientes the path ends in
    // "PeticionesPendientesResponse/PeticionesPendientesResult".
    const QString base = QStringLiteral("soap:Envelope/soap:Body/") + operacion +
                         QStringLiteral("Response/") + operacion + QStringLiteral("Result");
    if (!a->has(base)) {
        // The fault's own text is preferred; the general message serves when there is no fault or
        // its text is empty.
        const auto falla = a->text(QStringLiteral("soap:Envelope/soap:Body/soap:Fault/faultstring"));
        e.estado.MensajeErrorPAC =
            falla && !falla->isEmpty()
                ? *falla
                : QStringLiteral("La respuesta del servicio no trae el resultado de ") + operacion;
        return std::nullopt;
    }
    // A field that is absent reads as "", so a missing CodigoError counts as no error.
    const auto campo = [&](const char *nombre) {
        return a->text(base + u'/' + QLatin1String(nombre)).value_or(QString());
    };
    Resultado r{campo("CodigoError"), campo("Mensaje"), campo("XmlAcuseSAT")};
    // Line feeds are dropped here once, so the parsed and the filed acknowledgement are the same
    // text.
    r.acuse.remove(QLatin1Char('\n'));
    return r;
}

QString errorPeticion(const Resultado &r)
{
    return QStringLiteral("Error al Procesar la Petición: Detalles: ") + r.codigoError +
           QStringLiteral("\r\n Mensaje: ") + r.mensaje;
}

// Writes an acknowledgement file; a failure is told.
bool guardaAcuseReceptor(pac::EntornoPac &e, const QString &carpeta, const QString &nombre,
                         const QString &acuse)
{
    // An empty folder is made an error here because QDir("") means the working directory, and the
    // file would end up there.
    const auto s = carpeta.isEmpty()
                       ? platform::Status(platform::Error{
                             platform::ErrorKind::Io, QStringLiteral("archivo"),
                             QStringLiteral("Fallo la Creacion del Archivo de Acuse de Cancelacion"), nombre})
                       : GuardaArchivoAcuse(QDir(carpeta).filePath(nombre), acuse.toUtf8());
    if (!s) {
        avisaAteb(e, s.error().message, Icon::Critical);
        return false;
    }
    return true;
}

// Every element of that name below `n`, in document order.
void busca(const platform::xml::Element &n, const QString &nombre,
           std::vector<const platform::xml::Element *> &out)
{
    // A match is not searched further, so an element of the same name inside it is not listed. The
    // pointers lead into the tree of `n`, which must outlive `out`.
    for (const auto &h : n.children) {
        if (h.name == nombre)
            out.push_back(&h);
        else
            busca(h, nombre, out);
    }
}

QString hijo(const platform::xml::Element &n, const QString &nombre)
{
    // Takes the first child of that name; a missing child and an empty one both give "".
    const auto hs = n.childrenNamed(nombre);
    return hs.empty() ? QString() : hs.front()->stringValue();
}

// The receiver's address of the cancellation service; "" when none is known.
QString direccion(pac::EntornoPac &e)
{
    // The configured address wins, and the database is read only without one. A failed read gives
    // "" just as a missing service does.
    if (!e.config.direccionCancelacionAteb.isEmpty())
        return e.config.direccionCancelacionAteb;
    const auto servicio = pac::LeeServicioPac(e.db, pac::kAteb, true);
    return servicio && servicio->has_value() ? (*servicio)->direccion.trimmed() : QString();
}

// Posts the operation once with the issuer's account; the answer's body whatever its status,
// or nothing.
std::optional<QByteArray> envia(pac::EntornoPac &e, const QString &operacion, const QString &campo,
                                const QString &valor, bool *intentado = nullptr)
{
    const auto cuenta = pac::LeeCuentaAteb(e.db);
    if (!cuenta) {
        e.estado.MensajeErrorPAC = cuenta.error().message;
        return std::nullopt;
    }
    // Without an account it returns nothing and leaves `MensajeErrorPAC` as it was; the other
    // early returns set a reason.
    if (!cuenta->has_value())
        return std::nullopt;
    if (!(*cuenta)->usuario || !(*cuenta)->password) {
        e.estado.MensajeErrorPAC = QStringLiteral("Debe especificar usuario y contraseña para timbrado");
        return std::nullopt;
    }
    auto password = pac::PasswordClaroAteb(e, *(*cuenta)->password);
    if (!password) {
        e.estado.MensajeErrorPAC = QStringLiteral("No se pudo abrir la contraseña de timbrado guardada");
        return std::nullopt;
    }
    const QString espacio = EspacioCancelacionAteb(e.config.espacioAteb);
    // The password is copied into the envelope, so the clear text can be wiped at once. The
    // envelope itself is needed until the post ends, and `limpia` wipes it on every way out from
    // there.
    QByteArray sobre = SobreCancelacionAteb(espacio, *(*cuenta)->usuario, *password, operacion, campo, valor);
    platform::pki::wipe(*password);
    platform::pki::WipeOnExit limpia(sobre);
    // An earlier operation's message must not outlive the start of this post.
    e.estado.MensajeErrorPAC.clear();
    // Set just before the post, so each return above leaves it false and the caller knows nothing
    // was sent.
    if (intentado)
        *intentado = true;

    pac::FallaIntercambio falla;
    const auto respuesta = pac::EnviaSoap(e.config, direccion(e), sobre, espacio + u'/' + operacion, falla,
                                          e.espera, QStringLiteral(" Enviando a Web Service SAT... "));
    if (!respuesta) {
        // With a transport error number the text is made from the whole failure; without one, the
        // plain description is used.
        e.estado.EstatusHttpPAC = falla.numero;
        e.estado.MensajeErrorPAC =
            falla.numero.isEmpty() ? falla.descripcion : pac::TextoFallaTransporte(falla);
        return std::nullopt;
    }
    // An error status is still an answer: SOAP faults usually come with 500, and `resultado` needs
    // the body to read the fault's text.
    e.estado.EstatusHttpPAC = QString::number(respuesta->status);
    return respuesta->cuerpo;
}

// The signed request of `ruta` posted as xmlBytes; the file is consumed once the post was made.
std::optional<QByteArray> enviaSolicitud(pac::EntornoPac &e, const QString &operacion, const QString &ruta)
{
    const auto bytes = pac::LeeArchivoSinSaltos(ruta);
    if (!bytes) {
        e.estado.MensajeErrorPAC = bytes.error().message;
        return std::nullopt;
    }
    // Needed because an empty answer is ambiguous: a missing account keeps the file, while a post
    // that failed in transport consumes it.
    bool intentado = false;
    auto respuesta =
        envia(e, operacion, QStringLiteral("xmlBytes"), QString::fromLatin1(bytes->toBase64()), &intentado);
    // Without an account nothing was sent, and the request stays.
    if (intentado && QFile::exists(ruta))
        QFile::remove(ruta);
    return respuesta;
}

} // namespace

// Stores the relatives listed in the answer and files the acknowledgement. True only when the key
// is 2000 and the rows were saved; other keys become a notice or leave the service's message.
bool LeeRespuestaRelacionadosAteb(pac::EntornoPac &e, const QByteArray &respuesta, const QString &uuid,
                                  const QString &carpeta)
{
    const auto r = resultado(e, respuesta, QStringLiteral("ConsultaRelacionados"));
    if (!r)
        return false;
    e.estado.MensajeErrorPAC = r->mensaje;
    if (!r->codigoError.isEmpty()) {
        e.estado.MensajeErrorPAC = errorPeticion(*r);
        return false;
    }
    const auto acuse = platform::xml::parseDocument(r->acuse);
    QString clave;
    if (acuse) {
        const QString texto = hijo(*acuse, QStringLiteral("Resultado"));
        // "Clave: " is 7 characters long, so "Clave: 2000" gives the 4 characters from 7, "2000".
        // Without that blank the label is not found, and "Clave:2000" gives the same from position
        // 6.
        const qsizetype i = texto.indexOf(QStringLiteral("Clave: "));
        clave = i >= 0 ? texto.mid(i + 7, 4) : texto.mid(6, 4);
    }
    bool ok = false;
    // The key is read only from a parsed acknowledgement, so `acuse` holds a document in this
    // branch.
    if (clave == u"2000") {
        QList<Relacionado> relacionados;
        // Adds one entry per UuidRelacionado in every block of that name; the block's name alone
        // decides whether it is "HIJO" or "PADRE".
        const auto agrega = [&](const char *bloque, const QString &tipo) {
            std::vector<const platform::xml::Element *> bloques;
            busca(*acuse, QLatin1String(bloque), bloques);
            for (const auto *b : bloques)
                for (const auto *u : b->childrenNamed(QStringLiteral("UuidRelacionado")))
                    relacionados.append(
                        {hijo(*u, QStringLiteral("Uuid")), hijo(*u, QStringLiteral("RfcEmisor")), tipo});
        };
        agrega("UuidsRelacionadosHijos", QStringLiteral("HIJO"));
        agrega("UuidsRelacionadosPadres", QStringLiteral("PADRE"));
        // One database time is taken for all the rows. If it cannot be read, the old rows stay and
        // the error takes the place of the save's status.
        const auto fecha = e.db.now();
        const auto s = fecha ? ReemplazaRelacionadosDfacture(e.db, 2000, uuid, relacionados, *fecha)
                             : platform::Status(fecha.error());
        registra("ConsultaRelacionadosAteb", s);
        ok = s.ok();
    } else {
        // An unlisted key, or an acknowledgement that did not parse, leaves this empty: no notice
        // is shown and the service's message stays.
        QString texto;
        if (clave == u"2001")
            texto = QStringLiteral("No existen documentos relacionados al Folio Fiscal '") + uuid +
                    QLatin1Char('\'');
        else if (clave == u"2002")
            texto = QStringLiteral("El Folio Fiscal '") + uuid + QStringLiteral("' no pertenece al receptor");
        else if (clave == u"1101")
            texto = QStringLiteral("No existen peticiones para el RFC receptor");
        if (!texto.isEmpty()) {
            e.estado.MensajeErrorPAC = texto;
            avisaAteb(e, texto);
        }
    }
    // Filed whatever the key was and even if the save failed; a file that cannot be written is
    // told but does not change the result.
    guardaAcuseReceptor(e, carpeta, QStringLiteral("RelAcuse") + uuid + QStringLiteral(".xml"), r->acuse);
    return ok;
}

// Records the decision the service took and files its acknowledgement. The database comes first:
// if that save fails, no file is written and the result is false.
bool LeeRespuestaAceptacionRechazoAteb(pac::EntornoPac &e, const QByteArray &respuesta, const QString &uuid,
                                       const QString &decision, const QString &carpeta)
{
    const auto r = resultado(e, respuesta, QStringLiteral("AceptacionRechazo"));
    if (!r)
        return false;
    e.estado.MensajeErrorPAC = r->mensaje;
    if (!r->codigoError.isEmpty())
        return false;
    const auto fecha = e.db.now();
    // "1000" is a fixed code, stored once CodigoError came empty; the acknowledgement is not
    // parsed here.
    const auto s = fecha ? GuardaRespuestaDfacture(e.db, uuid, QStringLiteral("1000"), decision, *fecha)
                         : platform::Status(fecha.error());
    if (!s) {
        e.estado.MensajeErrorPAC = s.error().message;
        return false;
    }
    // Success is announced only when the file was written, since a failure has shown its own
    // notice. The result is true either way, because the answer is already stored.
    if (guardaAcuseReceptor(e, carpeta, QStringLiteral("ARecAcuse") + uuid + QStringLiteral(".xml"),
                            r->acuse))
        avisaAteb(e, QStringLiteral("Respuesta Enviada Exitosamente"));
    return true;
}

// Replaces the stored waiting requests with those of the answer. Any code other than 1100 returns
// before the database is touched, so the earlier list survives.
bool LeeRespuestaPendientesAteb(pac::EntornoPac &e, const QByteArray &respuesta, const QString &carpeta)
{
    const auto r = resultado(e, respuesta, QStringLiteral("PeticionesPendientes"));
    if (!r)
        return false;
    e.estado.MensajeErrorPAC = r->mensaje;
    if (!r->codigoError.isEmpty()) {
        avisaAteb(e, errorPeticion(*r), Icon::Critical, kTituloVarnel);
        return false;
    }
    const auto acuse = platform::xml::parseDocument(r->acuse);
    // An acknowledgement that does not parse gives "" and ends as "none found"; past the check
    // below `acuse` is known to hold a document.
    const QString codigo = acuse ? acuse->attributeValue(QStringLiteral("CodEstatus")) : QString();
    if (codigo != u"1100") {
        avisaAteb(e, QStringLiteral("No se encontraron peticiones pendientes"));
        return false;
    }
    std::vector<const platform::xml::Element *> elementos;
    busca(*acuse, QStringLiteral("UUID"), elementos);
    QStringList uuids;
    // Trimmed so that blanks or line breaks around the element's text do not become part of the
    // stored UUID.
    for (const auto *u : elementos)
        uuids << u->stringValue().trimmed();
    const auto fecha = e.db.now();
    const auto s = fecha ? ReemplazaPendientes(e.db, codigo, uuids, *fecha) : platform::Status(fecha.error());
    if (!s) {
        e.estado.MensajeErrorPAC = s.error().message;
        return false;
    }
    // The name is the same for each query, unlike the other two acknowledgements, which carry the
    // UUID.
    guardaAcuseReceptor(e, carpeta, QStringLiteral("PPendAcusePP0.xml"), r->acuse);
    return true;
}

bool ConsultaRelacionadosAteb(pac::EntornoPac &e, const QString &ruta, const QString &uuid)
{
    const auto respuesta = enviaSolicitud(e, QStringLiteral("ConsultaRelacionados"), ruta);
    // The folder is taken from the path's text, so it is still right after enviaSolicitud has
    // deleted the file.
    return respuesta && LeeRespuestaRelacionadosAteb(e, *respuesta, uuid, QFileInfo(ruta).path());
}

// `decision` is not sent: it is only stored as the status, so it must agree with the signed
// request in `ruta`.
bool AceptacionRechazoAteb(pac::EntornoPac &e, const QString &ruta, const QString &uuid,
                           const QString &decision)
{
    const auto respuesta = enviaSolicitud(e, QStringLiteral("AceptacionRechazo"), ruta);
    return respuesta &&
           LeeRespuestaAceptacionRechazoAteb(e, *respuesta, uuid, decision, QFileInfo(ruta).path());
}

// Needs no signed file: the RFC itself is posted, and so nothing is deleted afterwards.
bool PeticionesPendientesAteb(pac::EntornoPac &e, const QString &rfc)
{
    const auto respuesta =
        envia(e, QStringLiteral("PeticionesPendientes"), QStringLiteral("rfcReceptor"), rfc);
    if (!respuesta)
        return false;
    // With no request file to give a folder, the issuer's is used. If there is none, the list is
    // still saved and the result true, but guardaAcuseReceptor shows an error for the file.
    const auto carpeta = LeeRutaEmisor(e.db);
    return LeeRespuestaPendientesAteb(e, *respuesta, carpeta && carpeta->has_value() ? **carpeta : QString());
}

} // namespace cancellation

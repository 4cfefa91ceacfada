/*
 * Creates the two signed requests that a receiver sends: the query for related documents and the
 * acceptance or rejection of a cancellation. Each public creator supplies a file name and a
 * function that builds its XML, and a shared routine does the rest: it checks the UUID and the
 * settings, gathers the issuer's data, signs and saves. The result is the path of the file, ready
 * for posting, or nullopt once the reason has been shown and stored. The plain XML builders need
 * no database and can be called on their own.
 */
#include "cancellation/SolicitudReceptor.h"

#include "cancellation/CancelacionPac.h"
#include "cancellation/Receptor.h"
#include "cancellation/SolicitudCancelacion.h"
#include "cancellation/SolicitudOperador.h"
#include "platform/pki/Secret.h"
#include "platform/xml/XmlWriter.h"
#include "shell/Titulos.h"

#include <QDir>

namespace cancellation {

namespace {

using shell::kTituloVarnel;

// Both requests carry the same namespaces on their root, and the children added later inherit the
// default one.
platform::xml::Element raiz(const QString &nombre)
{
    platform::xml::Element r(nombre);
    r.attribute(QStringLiteral("xmlns"), kEspacioCancelacion)
        .attribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"))
        .attribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    return r;
}

// The output has no indentation or line breaks, because they would be covered by the signature. A
// failure to write gives an empty array.
QByteArray escribe(const platform::xml::Element &r)
{
    platform::xml::WriteOptions plano;
    plano.byteOrderMark = false;
    plano.crlf = false;
    plano.indent = false;
    return platform::xml::write(r, plano).valueOr({});
}

// The steps both requests share: the issuer's RFC, certificate and folder, the signing and the
// file. `arma` makes the unsigned request from the issuer's RFC.
std::optional<QString> creaSolicitud(pac::EntornoPac &e, const cfdi::OpcionesSello &opciones,
                                     const QString &uuid, const QString &nombre,
                                     const std::function<QByteArray(const QString &rfc)> &arma)
{
    // Shows and stores the same text, and returns the empty optional that stands for failure, so
    // each check can return it directly.
    const auto falla = [&e](const QString &texto) {
        e.estado.MensajeErrorPAC = texto;
        e.sink.critical(kTituloVarnel, texto);
        return std::optional<QString>();
    };
    // The UUID becomes part of a file name: only the tax authority's form passes.
    if (!EsUUID(uuid))
        return falla(QStringLiteral("El Folio Fiscal '") + uuid +
                     QStringLiteral("' no tiene el formato de un UUID"));
    // This RFC goes into the request as RfcPacEnviaSolicitud, so its absence is caught before the
    // database is read.
    if (e.config.rfcPacAteb.isEmpty())
        return falla(QStringLiteral("No está configurado el RFC del PAC que envía la solicitud"));
    // A receiver's request isn't tied to a series of its own, so the issuer's certificate files
    // are looked up without one.
    const auto archivos = pac::LeeArchivosEmisor(e.db);
    if (!archivos)
        return falla(archivos.error().message);
    if (!archivos->has_value())
        return falla(QStringLiteral("Ocurrió un error al obtener los sellos digitales"));
    const auto rfc = TraeRFCEmisor(e.db);
    if (!rfc)
        return falla(rfc.error().message);
    const auto carpeta = LeeRutaEmisor(e.db);
    if (!carpeta)
        return falla(carpeta.error().message);
    // The folder comes from the invoice series of the branches, the first one that has any; with
    // none there is nowhere to save the request.
    if (!carpeta->has_value())
        return falla(QStringLiteral("Ninguna serie de factura de las sucursales tiene carpeta de salida"));

    auto material = pac::CargaMaterialSello(e.db, **archivos, opciones);
    if (!material)
        return falla(material.error().message);
    // The guards are set before the signing so that the returns below, on success or failure, all
    // pass through them.
    platform::pki::WipeOnExit limpiaLlave(material->llave);
    platform::pki::WipeOnExit limpiaPassword(material->password);
    // `arma` runs only here, once every check has passed, and gets the RFC already trimmed. In the
    // request that RFC stands as the receiver.
    const auto firmado = FirmaSolicitudCancelacion(arma(rfc->trimmed()), *material);
    if (!firmado)
        return falla(QStringLiteral("Error al Crear el Archivo XML con la Firma: ") + firmado.error().text());

    // `nombre` contains the UUID, which is why its form was checked at the top.
    const QString ruta = QDir(**carpeta).filePath(nombre);
    if (const auto s = GuardaArchivoAcuse(ruta, *firmado); !s)
        return falla(QStringLiteral("Error al Crear el Archivo XML con la Firma: ") + ruta);
    return ruta;
}

} // namespace

// The query carries no date and keeps all its data in attributes of the root.
QByteArray ArmaPeticionConsultaRelacionados(const QString &rfcPac, const QString &rfcReceptor,
                                            const QString &uuid)
{
    auto r = raiz(QStringLiteral("PeticionConsultaRelacionados"));
    r.attribute(QStringLiteral("RfcPacEnviaSolicitud"), rfcPac)
        .attribute(QStringLiteral("RfcReceptor"), rfcReceptor)
        .attribute(QStringLiteral("Uuid"), uuid);
    return escribe(r);
}

// The date and both RFCs are attributes, while the UUID and the answer are child elements.
// `respuesta` is written as given; its two valid values are enforced by the creator below.
QByteArray ArmaSolicitudAceptacionRechazo(const QDateTime &fecha, const QString &rfcPac,
                                          const QString &rfcReceptor, const QString &uuid,
                                          const QString &respuesta)
{
    auto r = raiz(QStringLiteral("SolicitudAceptacionRechazo"));
    r.attribute(QStringLiteral("Fecha"), fecha.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
        .attribute(QStringLiteral("RfcPacEnviaSolicitud"), rfcPac)
        .attribute(QStringLiteral("RfcReceptor"), rfcReceptor);
    auto &folios = r.child(QStringLiteral("Folios"));
    // The UUID goes in before the answer, and both sit directly under Folios, so one request
    // answers for one document.
    folios.child(QStringLiteral("UUID")).text = uuid;
    folios.child(QStringLiteral("Respuesta")).text = respuesta;
    return escribe(r);
}

QString NombreConsultaRelacionados(const QString &uuid)
{
    // The name depends on the UUID alone, so repeating the query for a document targets the same
    // file.
    return QStringLiteral("RelCR") + uuid + QStringLiteral(".xml");
}

// The prefix differs from that of the query, so both requests for one UUID can lie in the same
// folder.
QString NombreAceptacionRechazo(const QString &uuid)
{
    return QStringLiteral("ARecAR") + uuid + QStringLiteral(".xml");
}

std::optional<QString> CreaXMLConsultaRelacionados(pac::EntornoPac &e, const cfdi::OpcionesSello &opciones,
                                                   const QString &uuid)
{
    // The function captures by reference, which holds because creaSolicitud calls it before
    // returning and doesn't keep it.
    return creaSolicitud(e, opciones, uuid, NombreConsultaRelacionados(uuid), [&](const QString &rfc) {
        return ArmaPeticionConsultaRelacionados(e.config.rfcPacAteb, rfc, uuid);
    });
}

std::optional<QString> CreaXMLAceptacionRechazo(pac::EntornoPac &e, const cfdi::OpcionesSello &opciones,
                                                const QString &uuid, const QString &respuesta,
                                                const QDateTime &ahora)
{
    // The comparison is exact, so "aceptacion" or an empty answer is refused before any query is
    // made.
    if (respuesta != u"Aceptacion" && respuesta != u"Rechazo") {
        e.estado.MensajeErrorPAC = QStringLiteral("La respuesta debe ser Aceptacion o Rechazo");
        e.sink.critical(kTituloVarnel, e.estado.MensajeErrorPAC);
        return std::nullopt;
    }
    // The request is dated with the stored date of the pending request when there is one. If
    // PPENDIENTES has the UUID with 5 March at 10:00 and `ahora` is 7 March, the XML says 5 March;
    // without a row or a date, it says 7 March.
    QDateTime fecha = ahora;
    // A malformed UUID skips the lookup and is refused by creaSolicitud, so the operator sees one
    // message for it.
    if (EsUUID(uuid)) {
        const auto guardada = LeeFechaPendiente(e.db, uuid);
        // A failed lookup stops here and doesn't fall back to `ahora`, since the stored date might
        // exist and differ.
        if (!guardada) {
            e.estado.MensajeErrorPAC = guardada.error().message;
            e.sink.critical(kTituloVarnel, e.estado.MensajeErrorPAC);
            return std::nullopt;
        }
        if (guardada->has_value())
            fecha = **guardada;
    }
    return creaSolicitud(e, opciones, uuid, NombreAceptacionRechazo(uuid), [&](const QString &rfc) {
        return ArmaSolicitudAceptacionRechazo(fecha, e.config.rfcPacAteb, rfc, uuid, respuesta);
    });
}

} // namespace cancellation

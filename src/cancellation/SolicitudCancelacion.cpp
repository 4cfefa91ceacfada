/*
 * Turns the cancellation recorded for an issued document into a signed XML file in its series'
 * folder. The entry point gathers the recorded data, the issuer's RFC, the certificate files, the
 * folder and the key material, then builds the plain request, signs it and saves it. Each step is
 * checked before the next begins, and the first failure ends the run. The signing step takes any
 * request bytes, so other requests can share it.
 */
#include "cancellation/SolicitudCancelacion.h"

#include "platform/pki/Certificate.h"
#include "platform/pki/Keys.h"
#include "platform/pki/Secret.h"
#include "platform/pki/XmlSignature.h"
#include "platform/xml/XmlWriter.h"
#include "shell/Titulos.h"

#include <QDir>

namespace cancellation {

using platform::Error;
using platform::ErrorKind;
using platform::Result;

namespace {

using shell::kTituloVarnel;

} // namespace

// Each entry of `folios` becomes one Folio under a single Folios element, in the order given. The
// date is written to the second without a zone, as in "2024-03-05T14:07:09".
QByteArray ArmaSolicitudCancelacion(const QDateTime &fecha, const QString &rfcEmisor,
                                    const QList<FolioCancelacion> &folios)
{
    platform::xml::Element raiz(QStringLiteral("Cancelacion"));
    raiz.attribute(QStringLiteral("xmlns"), kEspacioCancelacion)
        .attribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"))
        .attribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"))
        .attribute(QStringLiteral("Fecha"), fecha.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
        .attribute(QStringLiteral("RfcEmisor"), rfcEmisor);
    auto &lista = raiz.child(QStringLiteral("Folios"));
    for (const auto &f : folios) {
        auto &folio = lista.child(QStringLiteral("Folio"));
        folio.attribute(QStringLiteral("UUID"), f.uuid).attribute(QStringLiteral("Motivo"), f.motivo);
        // Without a substitute the attribute is left out, not written empty.
        if (!f.folioSustitucion.isEmpty())
            folio.attribute(QStringLiteral("FolioSustitucion"), f.folioSustitucion);
    }
    // White space between elements would become part of the signed content, so the request is
    // written on one line without a byte order mark.
    platform::xml::WriteOptions plano;
    plano.byteOrderMark = false;
    plano.crlf = false;
    plano.indent = false;
    // A failure to write comes back as an empty array, not as an error.
    return platform::xml::write(raiz, plano).valueOr({});
}

Result<QByteArray> FirmaSolicitudCancelacion(const QByteArray &solicitud, const pac::MaterialSello &material)
{
    // The certificate is read before the key, so when both are bad the caller gets the
    // certificate's error.
    auto certificado = platform::pki::Certificate::fromData(material.certificado);
    if (!certificado)
        return certificado.error();
    QByteArray password = material.password.toUtf8();
    // The guard covers this UTF-8 copy of the password on the error return too. The password
    // inside `material` stays the caller's to wipe.
    platform::pki::WipeOnExit limpia(password);
    auto llave = platform::pki::PrivateKey::fromEncryptedPkcs8(material.llave, password);
    if (!llave)
        return llave.error();
    return platform::pki::signEnveloped(solicitud, *llave, *certificado);
}

// Series "A" and folio 125 give "CancelXMLA125.xml". The name has no date, so a document keeps the
// same file name on every attempt.
QString NombreSolicitud(const QString &serie, int folio)
{
    return QStringLiteral("CancelXML") + serie + QString::number(folio) + QStringLiteral(".xml");
}

bool CreaXMLCancelacion(pac::EntornoPac &e, const cfdi::OpcionesSello &opciones, const QString &serie,
                        int folio, const QDateTime &ahora)
{
    // Every failure leaves through here, so the message shown and the one kept in the state are
    // the same text. It returns false so that callers can return it directly.
    const auto falla = [&e](const QString &texto) {
        e.estado.MensajeErrorPAC = texto;
        e.sink.critical(kTituloVarnel, texto);
        return false;
    };
    const auto datos = TraeDatosCancelacion(e.db, serie, folio);
    if (!datos)
        return falla(datos.error().message);
    // A UUID made of blanks counts as missing, and without a motive there is nothing to request
    // either.
    if (datos->uuid.trimmed().isEmpty() || MotivoCancelacion(*datos).isEmpty())
        return falla(kSinSolicitudCancelacion);
    const auto rfc = TraeRFCEmisor(e.db);
    if (!rfc)
        return falla(rfc.error().message);
    const auto archivos = pac::LeeArchivosSerie(e.db, serie);
    if (!archivos)
        return falla(archivos.error().message);
    // The outer result reports a database failure; the optional inside reports that the series has
    // no certificate files. Both must pass before the double dereference below.
    if (!archivos->has_value())
        return falla(QStringLiteral("La serie ") + serie + QStringLiteral(" no tiene certificado"));
    const auto carpeta = LeeRutaSerie(e.db, serie);
    if (!carpeta)
        return falla(carpeta.error().message);
    if (!carpeta->has_value() || (**carpeta).trimmed().isEmpty())
        return falla(QStringLiteral("La serie ") + serie + QStringLiteral(" no tiene carpeta de salida"));

    auto material = pac::CargaMaterialSello(e.db, **archivos, opciones);
    if (!material)
        return falla(material.error().message);
    // The guards come right after the loading so that a failure to sign or to save also passes
    // through them.
    platform::pki::WipeOnExit limpiaLlave(material->llave);
    platform::pki::WipeOnExit limpiaPassword(material->password);

    // One call requests the cancellation of one document, though the request format takes a list.
    const FolioCancelacion f{datos->uuid.trimmed(), MotivoCancelacion(*datos), FolioSustitucion(*datos)};
    const auto firmado =
        FirmaSolicitudCancelacion(ArmaSolicitudCancelacion(ahora, rfc->trimmed(), {f}), *material);
    if (!firmado)
        return falla(QStringLiteral("Error al Crear el Archivo XML con la Firma: ") + firmado.error().text());

    const QString ruta = QDir((**carpeta).trimmed()).filePath(NombreSolicitud(serie, folio));
    if (const auto s = GuardaArchivoAcuse(ruta, *firmado); !s)
        return falla(QStringLiteral("Error al Crear el Archivo XML con la Firma: ") + ruta);
    return true;
}

} // namespace cancellation

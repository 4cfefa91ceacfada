/*
 * Decides whether the certificate of a series lets a document go on, and opens certificate and key
 * files for their dates and keys. The validity check goes through stages, each needing the one
 * before: find the certificate, load its bytes, parse them, compare its dates with one chosen
 * moment, and last look up the warning settings. A failure before that last stage shows a message
 * and stops the document; from there on the document passes, with or without a warning. The
 * remaining functions show nothing and hand their errors or results to the caller.
 */
#include "cfdi/ValidaVigenciaCertificado.h"

#include "cfdi/CertificadoDb.h"
#include "cfdi/SelloComun.h"
#include "platform/pki/Certificate.h"
#include "platform/pki/Secret.h"
#include "shell/Archivos.h"
#include "shell/ArchivosCsd.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace cfdi {

using platform::Buttons;
using platform::Icon;
using platform::MessageSink;
using platform::Result;
namespace pki = platform::pki;
using sello::bytesContrasena;
using sello::kTituloAplicacion;

namespace {

const QString kTituloVarnel = QStringLiteral("VARNEL");

// Days of warning when VARSIS sets none (or less than one).
constexpr int kDiasAvisoPorOmision = 5;

// Certificate dates come in UTC, so they are turned to local time first; the day shown is then the
// one the warning window is counted from.
QString fechaCorta(const QDateTime &momento)
{
    return QLocale::system().toString(momento.toLocalTime(), QLocale::ShortFormat);
}

void muestraError(MessageSink &sink, const platform::Error &error)
{
    sink.show({kTituloVarnel,
               QStringLiteral("Ocurrio el Siguiente Error: ") + error.code + QLatin1Char(' ') + error.text(),
               Icon::Information, Buttons::Ok});
}

} // namespace

// Each path that returns true has already shown its own message, so a caller can simply stop.
bool ValidaVigenciaCertificado(platform::db::Db &db, MessageSink &sink, const QString &serie,
                               const OpcionesVigencia &opciones)
{
    const auto archivo = leeArchivoCertificadoSerie(db, serie, opciones.certificadoDeSello);
    if (!archivo) {
        // Without knowing the certificate the document would only fail later, at the seal.
        muestraError(sink, archivo.error());
        return true;
    }
    // There are two layers here: the outer result tells whether the lookup worked, the inner
    // optional whether the series has a certificate at all.
    if (!archivo->has_value())
        return false;

    // Taken once, so the expiry, the start of validity and the warning window are all judged
    // against the same instant.
    const QDateTime ahora = opciones.ahora.isValid() ? opciones.ahora : QDateTime::currentDateTime();

    QByteArray datos;
    // Both branches only fill `datos`, so the parsing and date checks below are the same for a
    // certificate kept in the database and for one named by path.
    if ((**archivo).deSerie) {
        auto guardado = shell::LeeArchivoCsd(db, serie, shell::ArchivoCsd::Certificado, opciones.carpeta);
        if (!guardado) {
            sink.show({kTituloVarnel, guardado.error().message, Icon::Critical, Buttons::Ok});
            return true;
        }
        datos = *guardado;
    } else {
        const QString ruta = shell::RutaArchivoPrograma((**archivo).archivoAprobacion, opciones.carpeta);
        QFile f(ruta);
        // The isFile test turns away a folder, and a file that exists but cannot be opened gets
        // the same message as a missing one.
        if (!QFileInfo(ruta).isFile() || !f.open(QIODevice::ReadOnly)) {
            sink.show(
                {kTituloVarnel,
                 QStringLiteral("El Certificado Especificado en: ") + ruta + QStringLiteral(" No Existe "),
                 Icon::Critical, Buttons::Ok});
            return true;
        }
        datos = f.readAll();
    }

    const auto certificado = pki::Certificate::fromData(datos);
    if (!certificado) {
        muestraError(sink, certificado.error());
        return true;
    }
    const QDateTime vence = certificado->notAfter();
    // Both date comparisons are strict: a moment equal to the expiry or to the start of validity
    // still passes.
    if (ahora > vence) {
        sink.show({kTituloAplicacion,
                   QStringLiteral(
                       "El Certificado ya ha caducado, Ingrese un Certificado y Archivo Llave Renovados; "
                       "Vigencia del Certificado Actual: ") +
                       fechaCorta(vence),
                   Icon::None, Buttons::Ok});
        return true;
    }
    if (ahora < certificado->notBefore()) {
        sink.show({kTituloAplicacion,
                   QStringLiteral(
                       "El Certificado aún no es vigente, Ingrese un Certificado vigente; Válido desde: ") +
                       fechaCorta(certificado->notBefore()),
                   Icon::None, Buttons::Ok});
        return true;
    }

    const auto aviso = leeAvisoCertificado(db);
    if (!aviso) {
        // The certificate itself is valid: the document may go on, the operator learns why no
        // warning could be judged.
        muestraError(sink, aviso.error());
        return false;
    }
    // A setting of 0 or a negative one falls back to 5 days.
    const int dias = aviso->dias >= 1 ? aviso->dias : kDiasAvisoPorOmision;
    // The warning counts whole days: it runs from the expiry date minus the window through the
    // expiry date itself, on the workstation's calendar.
    const QDate hoy = ahora.toLocalTime().date();
    // With a window of 5 days and an expiry on the 20th, the warning shows from the 15th on,
    // whatever the hour.
    if (dias > 1 && hoy >= vence.toLocalTime().date().addDays(-dias))
        sink.show({kTituloAplicacion,
                   aviso->mensaje + QStringLiteral(" Certificado de Sellos por Caducar; Válido hasta: ") +
                       fechaCorta(vence),
                   Icon::None, Buttons::Ok});
    return false;
}

Result<QDateTime> FechaVencimientoCertificado(const QString &ruta)
{
    const auto certificado = pki::Certificate::fromFile(ruta);
    if (!certificado)
        return certificado.error();
    return certificado->notAfter();
}

QDate ConvierteFechaCertificado(const QString &texto)
{
    // Trimming comes before the cut so that leading blanks do not use up the ten characters: "
    // 2024-05-31T10:00:00" gives 2024-05-31.
    return QDate::fromString(texto.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

Result<pki::PrivateKey> RsaLeeLlavePrivada(const QString &archivo, const QString &contrasena)
{
    QByteArray password = bytesContrasena(contrasena);
    // Declared after `password`, so it is destroyed first, while the bytes still exist, and only
    // after the return value has been built from them.
    pki::WipeOnExit borra(password);
    return pki::PrivateKey::fromEncryptedPkcs8File(archivo, password);
}

Result<pki::PublicKey> RsaLlavePublicaCertificado(const QString &archivo)
{
    const auto certificado = pki::Certificate::fromFile(archivo);
    if (!certificado)
        return certificado.error();
    return certificado->publicKey();
}

} // namespace cfdi

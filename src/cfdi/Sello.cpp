/*
 * Seals a document's original string with a series' private key and checks the seal with its
 * certificate. The forms that take a file name, raw bytes or a series differ only in where the
 * key, password or certificate comes from; they all end in sella or verifica, which hold the
 * cryptography and the operator's messages. Two channels report trouble: an error Result when the
 * stored data cannot be read, and a message plus an empty text when the key, certificate or seal
 * does not work. GeneraSelloDocumento chains both steps and stores a seal only after it verifies.
 */
#include "cfdi/Sello.h"

#include "cfdi/SelloComun.h"
#include "cfdi/SelloDb.h"
#include "companykey/LlaveEmpresa.h"
#include "platform/pki/Certificate.h"
#include "platform/pki/Keys.h"
#include "platform/pki/Secret.h"
#include "platform/settings/SecretStore.h"
#include "platform/text/Base64.h"
#include "shell/Archivos.h"
#include "shell/ArchivosCsd.h"

#include <QFile>

namespace cfdi {

using platform::Buttons;
using platform::Icon;
using platform::MessageSink;
using platform::Result;
using platform::Status;
using platform::db::Db;
using sello::bytesContrasena;
using sello::kTituloAplicacion;
namespace pki = platform::pki;

namespace {

const QString kTituloSello = QStringLiteral("Generador de Sello");
const QString kTituloSellos = QStringLiteral("Generador de Sellos");

// The password as the bytes of the workstation's code page, which the key file was made with.
Result<QByteArray> contrasenaDeClave(Db &db, const QString &clave, const QString &serie,
                                     const OpcionesSello &opciones)
{
    auto texto = AbreClaveSerie(db, clave, serie, opciones);
    if (!texto)
        return texto.error();
    QByteArray bytes = bytesContrasena(*texto);
    // The clear text is wiped as soon as its bytes exist; from here on the caller must see that
    // the returned bytes are wiped.
    pki::wipe(*texto);
    return bytes;
}

// The bytes of a file named the old way; empty (and so refused by the readers) when it cannot be read.
QByteArray leeArchivo(const QString &nombre, const OpcionesSello &opciones)
{
    QFile f(shell::RutaArchivoPrograma(nombre, opciones.carpeta));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Shared end of the signing forms. It takes the password by reference because it wipes the
// caller's own buffer, so a caller cannot use those bytes again afterwards.
QString sella(MessageSink &sink, const QString &texto, QByteArray &password, const QByteArray &datosLlave)
{
    // Set before the key is opened, so the wipe also runs on the early return for a wrong
    // password.
    pki::WipeOnExit borra(password);
    const auto llave = pki::PrivateKey::fromEncryptedPkcs8(datosLlave, password);
    if (!llave) {
        sink.show({kTituloSello, QStringLiteral("La contraseña no corresponde al archivo key"),
                   Icon::Information, Buttons::Ok});
        return {};
    }
    // verifica turns the text into bytes with the same messageBytes; changing one side alone would
    // make every new seal fail its check.
    const auto firma = llave->sign(pki::messageBytes(texto));
    return firma ? platform::text::CnvBase64DeBytes(*firma) : QString();
}

// Shared end of the checking forms. The checks go from cheap to costly and each failure shows one
// message and returns an empty text, so a non-empty result means the seal verified.
QString verifica(MessageSink &sink, const QString &sello, const QString &texto,
                 const QByteArray &datosCertificado)
{
    if (sello.isEmpty()) {
        sink.show({kTituloAplicacion,
                   QStringLiteral("A ocurrido un error en su certificado, archivo key o contraseña"),
                   Icon::None, Buttons::Ok});
        return {};
    }
    const QByteArray firma = platform::text::CnvBytesDeBase64(sello);
    const auto certificado = pki::Certificate::fromData(datosCertificado);
    // An unreadable certificate hands its error on to `llave`, so it and a certificate without a
    // usable public key share the single message below.
    const auto llave = certificado ? certificado->publicKey() : Result<pki::PublicKey>(certificado.error());
    if (!llave) {
        sink.show({kTituloSello, QStringLiteral("El certificado no corresponde a la llave proporcionada"),
                   Icon::Information, Buttons::Ok});
        return {};
    }
    // An RSA signature is as long as the key's modulus: a 2048-bit key needs 256 bytes, so a seal
    // made with a 1024-bit key, 128 bytes, stops here before any RSA operation.
    if (llave->sizeBytes() != firma.size()) {
        sink.show({kTituloAplicacion, QStringLiteral("Key length does not match length of signature block"),
                   Icon::Critical, Buttons::Ok});
        return {};
    }
    // The seal must verify over exactly the text's bytes, not merely open into a well-formed block.
    const auto digest = llave->recoverDigest(firma);
    if (!digest || !llave->verify(pki::messageBytes(texto), firma)) {
        sink.show({kTituloAplicacion,
                   QStringLiteral("A ocurrido un error en su certificado,archivo key o contraseña"),
                   Icon::None, Buttons::Ok});
        return {};
    }
    // For SHA-256 the 32 digest bytes become 64 hexadecimal characters, the text that
    // GeneraSelloDocumento stores beside the seal.
    return platform::text::CnvHexDeBytes(*digest);
}

} // namespace

// CLAFIEL.CLAVE keeps the password's characters sealed for its row by the secret store or, as
// earlier editions wrote it, in Base64. An approval's password (no series) was only ever written
// in Base64: a sealed one there was copied from elsewhere.
Result<QString> AbreClaveSerie(Db &db, const QString &clave, const QString &serie,
                               const OpcionesSello &opciones)
{
    using platform::settings::SecretStore;
    // The place the password was sealed for is built from the series, so `serie` must be spelled
    // as its row stores it; FirmaCadena passes the row's value for this reason.
    if (!serie.isEmpty())
        return companykey::AbreSecretoEmpresa(db, opciones.secretos, clave,
                                              companykey::LugarClaveSerie(serie));
    // Refused outright, as a sealed text is not the Base64 of a password and decoding it would
    // only give wrong characters.
    if (SecretStore::isSealed(clave))
        return platform::Error{
            platform::ErrorKind::Crypto,
            QStringLiteral("secreto.lugar"),
            QStringLiteral("La contraseña guardada en APROBACION.CONTRAS no fue cifrada para "
                           "ese lugar; no se usó."),
            {}};
    return platform::text::DecodificaBase64(clave);
}

// A key file that cannot be read arrives as empty bytes, so the operator sees the same message as
// for a wrong password.
QString FirmaCadenaArchivo(MessageSink &sink, const QString &texto, const QString &contrasena,
                           const QString &archivoLlave, const OpcionesSello &opciones)
{
    return FirmaCadenaDatos(sink, texto, contrasena, leeArchivo(archivoLlave, opciones));
}

QString FirmaCadenaDatos(MessageSink &sink, const QString &texto, const QString &contrasena,
                         const QByteArray &llave)
{
    // A separate copy in the key file's code page: sella wipes these bytes and leaves the caller's
    // `contrasena` as it was.
    QByteArray password = bytesContrasena(contrasena);
    return sella(sink, texto, password, llave);
}

// Gathers the row, the password and the key in that order, then signs. An error means one of them
// could not be obtained; a key that does not open still returns success, with an empty seal.
Result<QString> FirmaCadena(Db &db, MessageSink &sink, const QString &texto, const QString &serie,
                            const OpcionesSello &opciones)
{
    auto serieLlave = leeLlaveSerie(db, serie);
    if (!serieLlave)
        return serieLlave.error();
    // Uses the series as the row spells it, not as the caller typed it: asked for "a" when the row
    // holds "A", the password is opened for "A".
    auto password = contrasenaDeClave(db, serieLlave->clave, serieLlave->serie, opciones);
    // Wiped before the result is tested, so the failing path leaves no copy in the row either.
    pki::wipe(serieLlave->clave);
    if (!password)
        return password.error();
    auto llave = shell::LeeArchivoCsd(db, serie, shell::ArchivoCsd::Llave, opciones.carpeta);
    if (!llave) {
        // sella does the wiping on the normal path, but it is not reached here.
        pki::wipe(*password);
        return llave.error();
    }
    return sella(sink, texto, *password, *llave);
}

QString VerificaFirmaArchivo(MessageSink &sink, const QString &sello, const QString &texto,
                             const QString &archivoCertificado, const OpcionesSello &opciones)
{
    return VerificaFirmaDatos(sink, sello, texto, leeArchivo(archivoCertificado, opciones));
}

QString VerificaFirmaDatos(MessageSink &sink, const QString &sello, const QString &texto,
                           const QByteArray &certificado)
{
    return verifica(sink, sello, texto, certificado);
}

// Only a certificate that cannot be obtained is an error; a seal that fails the check returns
// success with an empty text.
Result<QString> VerificaFirma(Db &db, MessageSink &sink, const QString &sello, const QString &texto,
                              const QString &serie, const OpcionesSello &opciones)
{
    auto certificado = shell::LeeArchivoCsd(db, serie, shell::ArchivoCsd::Certificado, opciones.carpeta);
    if (!certificado)
        return certificado.error();
    return verifica(sink, sello, texto, *certificado);
}

// Success does not mean a seal was stored: it also covers the cases where the row is left
// untouched. Callers that need to know must read the row again.
Status GeneraSelloDocumento(Db &db, MessageSink &sink, const QString &serie, int folio,
                            const OpcionesSello &opciones)
{
    const auto cadena = leeCadenaOriginal(db, serie, folio);
    if (!cadena)
        return cadena.error();
    // The outer Result tells of a failed query; the optional inside it tells of a document without
    // an electronic record.
    if (!cadena->has_value()) {
        sink.show({kTituloSellos, QStringLiteral("Aun no se genera la Cadena Original del documento"),
                   Icon::Information, Buttons::Ok});
        return Status::success();
    }
    const QString &texto = **cadena;
    if (texto.isEmpty())
        return Status::success();

    // A success may still carry an empty seal, when the key did not open. It goes on to
    // VerificaFirma, whose first check rejects it, and nothing is stored.
    const auto sello = FirmaCadena(db, sink, texto, serie, opciones);
    if (!sello)
        return sello.error();
    const auto verificacion = VerificaFirma(db, sink, *sello, texto, serie, opciones);
    if (!verificacion)
        return verificacion.error();
    // A seal the certificate does not verify would only be refused at the PAC: keep the row as it was.
    if (sello->isEmpty() || verificacion->isEmpty())
        return Status::success();
    // The last argument is the digest recovered from the seal, in hexadecimal, not the certificate
    // itself.
    return guardaSello(db, serie, folio, *sello, *verificacion);
}

} // namespace cfdi

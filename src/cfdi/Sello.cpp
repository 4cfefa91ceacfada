#include "cfdi/Sello.h"

#include "cfdi/SelloDb.h"
#include "platform/pki/Certificate.h"
#include "platform/pki/Keys.h"
#include "platform/pki/Secret.h"
#include "platform/settings/SecretStore.h"
#include "platform/text/Cp1252.h"
#include "shell/Base64.h"
#include "shell/ValidaVigenciaCertificado.h"

#include <optional>

namespace cfdi {

using platform::Buttons;
using platform::Icon;
using platform::MessageSink;
using platform::Result;
using platform::Status;
using platform::db::Db;
namespace pki = platform::pki;

namespace {

const QString kTituloAplicacion = QStringLiteral("TELORINA");
const QString kTituloSello = QStringLiteral("Generador de Sello");
const QString kTituloSellos = QStringLiteral("Generador de Sellos");

// A password typed by the operator, as the bytes of the workstation's code page.
QByteArray bytesContrasena(const QString &contrasena)
{
    return platform::text::toCp1252(contrasena);
}

// The password as the bytes of the workstation's code page, which the key file was made with.
Result<QByteArray> contrasenaDeClave(const QString &clave, const OpcionesSello &opciones)
{
    auto texto = AbreClaveSerie(clave, opciones);
    if (!texto)
        return texto.error();
    QByteArray bytes = platform::text::toCp1252(*texto);
    pki::wipe(*texto);
    return bytes;
}

QString sella(MessageSink &sink, const QString &texto, QByteArray &password, const QString &rutaLlave)
{
    pki::WipeOnExit borra(password);
    const auto llave = pki::PrivateKey::fromEncryptedPkcs8File(rutaLlave, password);
    if (!llave) {
        sink.show({kTituloSello, QStringLiteral("La contraseña no corresponde al archivo key"),
                   Icon::Information, Buttons::Ok});
        return {};
    }
    const auto firma = llave->sign(pki::messageBytes(texto));
    return firma ? shell::CnvBase64DeBytes(*firma) : QString();
}

QString verifica(MessageSink &sink, const QString &sello, const QString &texto,
                 const QString &rutaCertificado)
{
    if (sello.isEmpty()) {
        sink.show({kTituloAplicacion,
                   QStringLiteral("A ocurrido un error en su certificado, archivo key o contraseña"),
                   Icon::None, Buttons::Ok});
        return {};
    }
    const QByteArray firma = shell::CnvBytesDeBase64(sello);
    const auto certificado = pki::Certificate::fromFile(rutaCertificado);
    const auto llave = certificado ? certificado->publicKey() : Result<pki::PublicKey>(certificado.error());
    if (!llave) {
        sink.show({kTituloSello, QStringLiteral("El certificado no corresponde a la llave proporcionada"),
                   Icon::Information, Buttons::Ok});
        return {};
    }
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
    return shell::CnvHexDeBytes(*digest);
}

} // namespace

// CLAFIEL.CLAVE keeps the password's characters sealed by the secret store or, as earlier
// editions wrote it, in Base64.
Result<QString> AbreClaveSerie(const QString &clave, const OpcionesSello &opciones)
{
    using platform::settings::SecretStore;
    if (!SecretStore::isSealed(clave))
        return shell::DecodificaBase64(clave);
    std::optional<SecretStore> propio;
    const SecretStore *secretos = opciones.secretos;
    if (secretos == nullptr) {
        auto abierto = SecretStore::open();
        if (!abierto)
            return abierto.error();
        propio.emplace(std::move(*abierto));
        secretos = &*propio;
    }
    return secretos->decrypt(clave);
}

QString FirmaCadenaArchivo(MessageSink &sink, const QString &texto, const QString &contrasena,
                           const QString &archivoLlave, const OpcionesSello &opciones)
{
    QByteArray password = bytesContrasena(contrasena);
    return sella(sink, texto, password, shell::RutaArchivoPrograma(archivoLlave, opciones.carpeta));
}

Result<QString> FirmaCadena(Db &db, MessageSink &sink, const QString &texto, const QString &serie,
                            const OpcionesSello &opciones)
{
    auto serieLlave = leeLlaveSerie(db, serie);
    if (!serieLlave)
        return serieLlave.error();
    auto password = contrasenaDeClave(serieLlave->clave, opciones);
    pki::wipe(serieLlave->clave);
    if (!password)
        return password.error();
    return sella(sink, texto, *password,
                 shell::RutaArchivoPrograma(serieLlave->archivoLlave, opciones.carpeta));
}

QString VerificaFirmaArchivo(MessageSink &sink, const QString &sello, const QString &texto,
                             const QString &archivoCertificado, const OpcionesSello &opciones)
{
    return verifica(sink, sello, texto, shell::RutaArchivoPrograma(archivoCertificado, opciones.carpeta));
}

Result<QString> VerificaFirma(Db &db, MessageSink &sink, const QString &sello, const QString &texto,
                              const QString &serie, const OpcionesSello &opciones)
{
    auto serieLlave = leeLlaveSerie(db, serie);
    if (!serieLlave)
        return serieLlave.error();
    pki::wipe(serieLlave->clave);
    return verifica(sink, sello, texto,
                    shell::RutaArchivoPrograma(serieLlave->archivoCertificado, opciones.carpeta));
}

Status GeneraSelloDocumento(Db &db, MessageSink &sink, const QString &serie, int folio,
                            const OpcionesSello &opciones)
{
    const auto cadena = leeCadenaOriginal(db, serie, folio);
    if (!cadena)
        return cadena.error();
    if (!cadena->has_value()) {
        sink.show({kTituloSellos, QStringLiteral("Aun no se genera la Cadena Original del documento"),
                   Icon::Information, Buttons::Ok});
        return Status::success();
    }
    const QString &texto = **cadena;
    if (texto.isEmpty())
        return Status::success();

    const auto sello = FirmaCadena(db, sink, texto, serie, opciones);
    if (!sello)
        return sello.error();
    const auto verificacion = VerificaFirma(db, sink, *sello, texto, serie, opciones);
    if (!verificacion)
        return verificacion.error();
    // A seal the certificate does not verify would only be refused at the PAC: keep the row as it was.
    if (sello->isEmpty() || verificacion->isEmpty())
        return Status::success();
    return guardaSello(db, serie, folio, *sello, *verificacion);
}

} // namespace cfdi

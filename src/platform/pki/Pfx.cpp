/*
 * Builds, checks and opens PKCS#12 bundles that hold a private key with its certificate. Writing
 * goes through makePfx, which refuses a mismatched pair, and then to a file restricted to its
 * owner. Reading first parses the structure, then checks the MAC with the password, and only then
 * extracts the contents. That order is what lets damaged data and a wrong password be reported
 * under different codes.
 */
#include "platform/pki/Pfx.h"

#include "platform/pki/OpenSslError.h"
#include "platform/pki/Secret.h"
#include "platform/sys/SafeFile.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace platform::pki {

namespace {

using P12 = std::unique_ptr<PKCS12, decltype(&PKCS12_free)>;

// Checks the structure only; the password plays no part yet. The returned P12 owns the parsed
// object.
Result<P12> parseP12(const QByteArray &pfx)
{
    const auto *p = reinterpret_cast<const unsigned char *>(pfx.constData());
    P12 p12(d2i_PKCS12(nullptr, &p, long(pfx.size())), &PKCS12_free);
    if (!p12)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.pfx.format"),
                                    QStringLiteral("El archivo no es un archivo PFX válido"));
    return p12;
}

Error wrongPassword()
{
    return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.pfx.password"),
                                QStringLiteral("La contraseña no corresponde al archivo PFX"));
}

} // namespace

Result<QByteArray> makePfx(const PrivateKey &key, const Certificate &certificate, const QByteArray &password,
                           const QString &friendlyName)
{
    if (key.isNull() || certificate.isNull() || !key.belongsTo(certificate))
        return Error{ErrorKind::Crypto,
                     QStringLiteral("pki.pfx.mismatch"),
                     QStringLiteral("La llave privada no corresponde al certificado"),
                     {}};
    ERR_clear_error();
    const QByteArray name = friendlyName.toUtf8();
    // The zeros select OpenSSL's defaults for ciphers, iteration counts and key type, and the null
    // before them means no extra certificates. An empty friendly name is passed as null so that
    // the bundle carries none. The key and certificate objects keep their own references.
    P12 p12(PKCS12_create(password.constData(), name.isEmpty() ? nullptr : name.constData(), key.handle(),
                          certificate.handle(), nullptr, 0, 0, 0, 0, 0),
            &PKCS12_free);
    if (!p12)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.pfx.make"),
                                    QStringLiteral("No se pudo generar el archivo PFX"));
    // Without an output buffer i2d_PKCS12 only computes the length; the second call writes and
    // advances p, which is why p is separate from out.
    const int len = i2d_PKCS12(p12.get(), nullptr);
    if (len <= 0)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.pfx.make"),
                                    QStringLiteral("No se pudo generar el archivo PFX"));
    QByteArray out(len, Qt::Uninitialized);
    auto *p = reinterpret_cast<unsigned char *>(out.data());
    i2d_PKCS12(p12.get(), &p);
    return out;
}

Status writePfxFile(const QString &path, const PrivateKey &key, const Certificate &certificate,
                    const QByteArray &password, const QString &friendlyName)
{
    auto pfx = makePfx(key, certificate, password, friendlyName);
    if (!pfx)
        return pfx.error();
    // Declared after pfx, so it is destroyed first and wipes the bytes while they still exist, on
    // each return below.
    WipeOnExit guard(*pfx);
    constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (auto s = sys::writeFile(path, *pfx, {.ownerOnly = true}); !s)
        return Error{ErrorKind::Io, QStringLiteral("pki.io"),
                     QStringLiteral("No se pudo escribir el archivo PFX"), s.error().detail};
    // Sets the mode on the finished file as well. A failure here is reported although the file is
    // already in place.
    if (!QFile::setPermissions(path, kOwnerOnly))
        return Error{ErrorKind::Io, QStringLiteral("pki.io"),
                     QStringLiteral("No se pudieron restringir los permisos del archivo PFX"), path};
    return Status::success();
}

// Only the MAC is checked; the key and certificate are not decrypted.
Status verifyPfx(const QByteArray &pfx, const QByteArray &password)
{
    ERR_clear_error();
    auto p12 = parseP12(pfx);
    if (!p12)
        return p12.error();
    if (PKCS12_verify_mac(p12->get(), password.constData(), int(password.size())) != 1)
        return wrongPassword();
    return Status::success();
}

Result<PfxContents> readPfx(const QByteArray &pfx, const QByteArray &password)
{
    ERR_clear_error();
    auto p12 = parseP12(pfx);
    if (!p12)
        return p12.error();
    // Done before PKCS12_parse, so a failure there can be reported as a format problem and not as
    // a wrong password.
    if (PKCS12_verify_mac(p12->get(), password.constData(), int(password.size())) != 1)
        return wrongPassword();
    EVP_PKEY *pkey = nullptr;
    X509 *cert = nullptr;
    STACK_OF(X509) *ca = nullptr;
    if (PKCS12_parse(p12->get(), password.constData(), &pkey, &cert, &ca) != 1)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.pfx.format"),
                                    QStringLiteral("No se pudo leer el archivo PFX"));
    // Additional certificates in the bundle are not returned, so the stack and its elements are
    // freed.
    sk_X509_pop_free(ca, X509_free);
    // Both halves are adopted before the completeness test: if a bundle holds only one of them,
    // the error return still frees it.
    PfxContents out{PrivateKey::adopt(pkey), Certificate::adopt(cert)};
    if (out.key.isNull() || out.certificate.isNull())
        return Error{ErrorKind::Crypto,
                     QStringLiteral("pki.pfx.incomplete"),
                     QStringLiteral("El archivo PFX no contiene llave y certificado"),
                     {}};
    return out;
}

Result<PfxContents> readPfxFile(const QString &path, const QByteArray &password)
{
    auto data = detail::readSmallFile(path, QStringLiteral("PFX"));
    if (!data)
        return data.error();
    return readPfx(*data, password);
}

} // namespace platform::pki

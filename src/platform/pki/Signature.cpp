/*
 * Signs and verifies blocks of data with PEM keys and SHA-256. Both directions take the same path:
 * readKey parses the key, a digest context is set up with it, and a one-shot EVP call processes
 * the data. No padding is chosen, so each key type keeps its default, PKCS#1 v1.5 for RSA. Nothing
 * is kept between calls.
 */
#include "platform/pki/Signature.h"

#include "platform/pki/OpenSslError.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace platform::pki {

namespace {

// Deleters as types let a unique_ptr be built from the pointer alone, without passing the free
// function each time.
struct KeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// The flag selects the parser, and the two accept different PEM labels: a public key given for
// signing fails here with the format code, as does a private key given for verifying.
Result<Key> readKey(const QByteArray &pem, bool privateKey)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.key.format"),
                                    QStringLiteral("No se pudo leer la llave"));
    EVP_PKEY *k = privateKey ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                             : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
    if (!k)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.key.format"),
                                    QStringLiteral("La llave no es válida"));
    return Key(k);
}

} // namespace

Status verifyDetached(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature)
{
    auto key = readKey(publicKeyPem, false);
    if (!key)
        return key.error();
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    const auto *sig = reinterpret_cast<const unsigned char *>(signature.constData());
    const auto *msg = reinterpret_cast<const unsigned char *>(data.constData());
    // A failed setup and a signature that does not match are reported under the same code; the
    // detail text carries OpenSSL's reasons, if it gave any.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key->get()) != 1 ||
        EVP_DigestVerify(ctx.get(), sig, std::size_t(signature.size()), msg, std::size_t(data.size())) != 1)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.signature"),
                                    QStringLiteral("La firma del archivo no es válida"));
    return {};
}

Result<QByteArray> signDetached(const QByteArray &privateKeyPem, const QByteArray &data)
{
    auto key = readKey(privateKeyPem, true);
    if (!key)
        return key.error();
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    std::size_t size = 0;
    const auto *msg = reinterpret_cast<const unsigned char *>(data.constData());
    // The last call has no output buffer and only sets size to the room needed.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key->get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &size, msg, std::size_t(data.size())) != 1)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.sign"),
                                    QStringLiteral("No se pudo firmar el archivo"));
    QByteArray out(qsizetype(size), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &size, msg,
                       std::size_t(data.size())) != 1)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.sign"),
                                    QStringLiteral("No se pudo firmar el archivo"));
    // The first size is an upper limit. ECDSA signatures, for example, vary in length, so the
    // unused tail is cut off.
    out.resize(qsizetype(size));
    return out;
}

} // namespace platform::pki

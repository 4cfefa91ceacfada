/*
 * Wraps OpenSSL keys for signing, verifying and comparing, and opens password-protected PKCS#8
 * private keys. Both key classes hold a PkeyRef, so copying a key object shares one EVP_PKEY by
 * reference count. A private key read here passes through parsing, decryption, a type check and
 * adopt, in that order. Decrypting, signing and verifying clear the thread's OpenSSL error queue
 * first, so the detail text of a later failure describes the call at hand. A null key is an
 * ordinary state, answered with an error, zero, false or another null key.
 */
#include "platform/pki/Keys.h"

#include "platform/pki/Certificate.h"
#include "platform/pki/OpenSslError.h"
#include "platform/pki/Secret.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace platform::pki {

namespace {

using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// The detail text stays empty because no OpenSSL call has been made that could explain more.
Error nullKey()
{
    return Error{
        ErrorKind::Crypto, QStringLiteral("pki.key.null"), QStringLiteral("No hay llave cargada"), {}};
}

// The seal is an RSA signature; any other key type would make a block the tax authority
// cannot read.
bool isRsa(const EVP_PKEY *key)
{
    // Compares the key's algorithm name; an RSA-PSS key has a name of its own and does not pass.
    return EVP_PKEY_is_a(key, "RSA") == 1;
}

// Parses only the outer shell, the algorithm and the ciphertext, so no password is needed yet. The
// caller owns the returned X509_SIG. An unencrypted PKCS#8 key already fails here: its PEM label
// differs, and its DER starts with a version number instead of an algorithm identifier.
Result<X509_SIG *> readEncryptedInfo(const QByteArray &data)
{
    X509_SIG *p8 = nullptr;
    if (detail::looksLikePem(data)) {
        // The BIO reads the array's memory in place, so data has to outlive it.
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(data.constData(), int(data.size())),
                                                      &BIO_free);
        if (bio)
            p8 = PEM_read_bio_PKCS8(bio.get(), nullptr, nullptr, nullptr);
    } else {
        // d2i_X509_SIG advances the pointer it is given, hence the local one.
        const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
        p8 = d2i_X509_SIG(nullptr, &p, long(data.size()));
    }
    if (p8 == nullptr)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.key.format"),
                                    QStringLiteral("El archivo no es una llave privada cifrada"));
    return p8;
}

} // namespace

QByteArray messageBytes(const QString &text)
{
    return text.toUtf8();
}

// The single byte 0xE9 (é) becomes 0xC3 0xA9, while ASCII bytes stay as they are.
QByteArray utf8FromLatin1(const QByteArray &latin1)
{
    return QString::fromLatin1(latin1).toUtf8();
}

// ---- PkeyRef

namespace detail {

PkeyRef::~PkeyRef()
{
    // Drops one reference; OpenSSL ignores null here, so empty and moved-from objects need no
    // test.
    EVP_PKEY_free(m_key);
}

PkeyRef::PkeyRef(const PkeyRef &other) : m_key(other.m_key)
{
    // Unlike EVP_PKEY_free, EVP_PKEY_up_ref must not be given null.
    if (m_key)
        EVP_PKEY_up_ref(m_key);
}

PkeyRef &PkeyRef::operator=(const PkeyRef &other)
{
    if (this != &other) {
        // The incoming key gains its reference before the held one is released. If both objects
        // already share a key, its count goes, for example, from 2 to 3 and back to 2.
        if (other.m_key)
            EVP_PKEY_up_ref(other.m_key);
        EVP_PKEY_free(m_key);
        m_key = other.m_key;
    }
    return *this;
}

PkeyRef::PkeyRef(PkeyRef &&other) noexcept : m_key(other.m_key)
{
    // Emptying the source moves the reference; otherwise two destructors would release the same
    // one.
    other.m_key = nullptr;
}

PkeyRef &PkeyRef::operator=(PkeyRef &&other) noexcept
{
    // Without this test a self-move would free the key and leave the object empty.
    if (this != &other) {
        EVP_PKEY_free(m_key);
        m_key = other.m_key;
        other.m_key = nullptr;
    }
    return *this;
}

// Takes over the caller's reference without raising the count, so the caller must not free the key
// afterwards. Null gives an empty PkeyRef.
PkeyRef PkeyRef::adopt(evp_pkey_st *owned)
{
    PkeyRef r;
    r.m_key = owned;
    return r;
}

} // namespace detail

// ---- PublicKey

PublicKey PublicKey::adopt(evp_pkey_st *owned)
{
    PublicKey k;
    k.m_key = detail::PkeyRef::adopt(owned);
    return k;
}

// A 2048-bit RSA key gives 256; a null key gives 0.
int PublicKey::sizeBytes() const
{
    return m_key ? EVP_PKEY_get_size(m_key) : 0;
}

// EVP_PKEY_eq has zero and negative results for different or incomparable keys, and all of them
// count as not the same. Two null keys are not the same either.
bool PublicKey::sameAs(const PublicKey &other) const
{
    return m_key && other.m_key && EVP_PKEY_eq(m_key, other.m_key) == 1;
}

Status PublicKey::verify(const QByteArray &message, const QByteArray &signature) const
{
    if (!m_key)
        return nullKey();
    ERR_clear_error();
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_PKEY_CTX *pctx = nullptr;
    // pctx is owned by ctx and must not be freed on its own. The padding is set for RSA keys only:
    // adopt accepts any key type, and the others reject this setting.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), &pctx, EVP_sha256(), nullptr, m_key) != 1 ||
        (isRsa(m_key) && EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1))
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.verify"),
                                    QStringLiteral("No se pudo verificar la firma"));
    const int rc = EVP_DigestVerify(
        ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
        reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
    // Zero means the signature does not match and a negative value means another failure; both end
    // here.
    if (rc != 1)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.verify.mismatch"),
                                    QStringLiteral("La firma no corresponde al texto o al certificado"));
    return Status::success();
}

Result<QByteArray> PublicKey::recoverDigest(const QByteArray &signature) const
{
    if (!m_key)
        return nullKey();
    if (!isRsa(m_key))
        return Error{
            ErrorKind::Crypto, QStringLiteral("pki.key.type"), QStringLiteral("La llave no es RSA"), {}};
    ERR_clear_error();
    PkeyCtx ctx(EVP_PKEY_CTX_new(m_key, nullptr), &EVP_PKEY_CTX_free);
    const auto *sig = reinterpret_cast<const unsigned char *>(signature.constData());
    size_t len = 0;
    // Naming SHA-256 makes OpenSSL check the digest's algorithm prefix and strip it, so the bare
    // digest comes back. The last call has no output buffer and only sets len to the room needed,
    // for example 256 for a 2048-bit key.
    if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_verify_recover(ctx.get(), nullptr, &len, sig, size_t(signature.size())) != 1)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.verify"),
                                    QStringLiteral("No se pudo abrir la firma"));
    QByteArray digest(qsizetype(len), Qt::Uninitialized);
    if (EVP_PKEY_verify_recover(ctx.get(), reinterpret_cast<unsigned char *>(digest.data()), &len, sig,
                                size_t(signature.size())) != 1)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.verify.block"),
                                    QStringLiteral("La firma no es un bloque PKCS#1 válido"));
    // len now holds the bytes really written, 32 for SHA-256, which is less than the room
    // reserved.
    digest.truncate(qsizetype(len));
    return digest;
}

// ---- PrivateKey

PrivateKey PrivateKey::adopt(evp_pkey_st *owned)
{
    PrivateKey k;
    k.m_key = detail::PkeyRef::adopt(owned);
    return k;
}

Result<PrivateKey> PrivateKey::fromEncryptedPkcs8File(const QString &path, const QByteArray &password)
{
    auto data = detail::readSmallFile(path, QStringLiteral("de la llave privada"));
    if (!data)
        return data.error();
    auto key = fromEncryptedPkcs8(*data, password);
    // Runs whether or not the key opened; the parsed key lives in OpenSSL's own memory and does
    // not need these bytes.
    wipe(*data);
    return key;
}

Result<PrivateKey> PrivateKey::fromEncryptedPkcs8(const QByteArray &data, const QByteArray &password)
{
    ERR_clear_error();
    auto p8 = readEncryptedInfo(data);
    if (!p8)
        return p8.error();
    // Takes ownership of the raw pointer, so each return below frees it.
    std::unique_ptr<X509_SIG, decltype(&X509_SIG_free)> sig(*p8, &X509_SIG_free);
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
        PKCS8_decrypt_ex(sig.get(), password.constData(), int(password.size()), nullptr, nullptr),
        &PKCS8_PRIV_KEY_INFO_free);
    if (!info)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.key.password"),
                                    QStringLiteral("La contraseña no corresponde a la llave privada"));
    EVP_PKEY *key = EVP_PKCS82PKEY(info.get());
    // A wrong password can still unpad by chance; the garbage then fails to parse here.
    if (key == nullptr)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.key.password"),
                                    QStringLiteral("La contraseña no corresponde a la llave privada"));
    // The key is not yet held by a PkeyRef, so this path has to free it by hand.
    if (!isRsa(key)) {
        EVP_PKEY_free(key);
        return Error{
            ErrorKind::Crypto, QStringLiteral("pki.key.type"), QStringLiteral("La llave no es RSA"), {}};
    }
    return adopt(key);
}

int PrivateKey::sizeBytes() const
{
    return m_key ? EVP_PKEY_get_size(m_key) : 0;
}

PublicKey PrivateKey::publicKey() const
{
    if (!m_key)
        return {};
    // Re-encode only the public half so the copy carries no private numbers.
    unsigned char *der = nullptr;
    // With der null, i2d_PUBKEY allocates the buffer itself, and it must be released with
    // OPENSSL_free.
    const int len = i2d_PUBKEY(m_key, &der);
    if (len <= 0)
        return {};
    // d2i_PUBKEY advances p; der keeps the start of the buffer for the release. If parsing fails,
    // pub is null and the result is a null key.
    const unsigned char *p = der;
    EVP_PKEY *pub = d2i_PUBKEY(nullptr, &p, len);
    OPENSSL_free(der);
    return PublicKey::adopt(pub);
}

bool PrivateKey::belongsTo(const Certificate &certificate) const
{
    if (!m_key || certificate.isNull())
        return false;
    auto certKey = certificate.publicKey();
    // EVP_PKEY_eq looks at the public components only, so a private key can be compared with a
    // certificate's public one.
    return certKey && EVP_PKEY_eq(m_key, certKey->handle()) == 1;
}

Result<QByteArray> PrivateKey::sign(const QByteArray &message) const
{
    if (!m_key)
        return nullKey();
    ERR_clear_error();
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_PKEY_CTX *pctx = nullptr;
    size_t len = 0;
    const auto *msg = reinterpret_cast<const unsigned char *>(message.constData());
    // The padding is set without a type test, so a key of another type that came in through adopt
    // fails here. The last call only asks for the signature length and leaves the context ready
    // for the real signing below.
    if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, EVP_sha256(), nullptr, m_key) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &len, msg, size_t(message.size())) != 1)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.sign"),
                                    QStringLiteral("No se pudo firmar"));
    QByteArray signature(qsizetype(len), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &len, msg,
                       size_t(message.size())) != 1)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.sign"),
                                    QStringLiteral("No se pudo firmar"));
    signature.truncate(qsizetype(len));
    return signature;
}

} // namespace platform::pki

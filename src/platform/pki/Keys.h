#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

struct evp_pkey_st;

namespace platform::pki {

class Certificate;

// The bytes a seal covers: the text in UTF-8, the same bytes the XML file carries.
QByteArray messageBytes(const QString &text);
// Bytes read as ISO-8859-1 characters, re-encoded in UTF-8.
QByteArray utf8FromLatin1(const QByteArray &latin1);

// An RSA public key. Copies share one immutable OpenSSL object.
namespace detail {

// Shared ownership of one OpenSSL key: copies take a reference, the last one frees it.
class PkeyRef {
public:
    PkeyRef() = default;
    ~PkeyRef();
    PkeyRef(const PkeyRef &other);
    PkeyRef &operator=(const PkeyRef &other);
    PkeyRef(PkeyRef &&other) noexcept;
    PkeyRef &operator=(PkeyRef &&other) noexcept;
    static PkeyRef adopt(evp_pkey_st *owned);
    operator evp_pkey_st *() const { return m_key; }

private:
    evp_pkey_st *m_key = nullptr;
};

} // namespace detail

class PublicKey {
public:
    PublicKey() = default;

    bool isNull() const { return m_key == nullptr; }
    // Modulus length in bytes (the length of every signature it checks).
    int sizeBytes() const;
    // Same key material (modulus and exponent).
    bool sameAs(const PublicKey &other) const;

    // RSA PKCS#1 v1.5 signature over the SHA-256 digest of message: fails unless the signature
    // was made by the matching private key over exactly these bytes.
    Status verify(const QByteArray &message, const QByteArray &signature) const;
    // The SHA-256 digest carried in a PKCS#1 v1.5 signature block (32 bytes); fails when the
    // signature does not open into a well-formed block.
    Result<QByteArray> recoverDigest(const QByteArray &signature) const;

    // Takes ownership of an OpenSSL key (for the layer's own files).
    static PublicKey adopt(evp_pkey_st *owned);
    evp_pkey_st *handle() const { return m_key; }

private:
    detail::PkeyRef m_key;
};

// An RSA private key held in memory only; OpenSSL clears its numbers when the last copy goes.
class PrivateKey {
public:
    PrivateKey() = default;

    // An encrypted PKCS#8 key (the tax authority's .key file: DER; PEM accepted too). Fails with
    // code "pki.key.password" when the password does not open it, "pki.key.format" when the data
    // is not such a key, an Io error when the file cannot be read.
    static Result<PrivateKey> fromEncryptedPkcs8File(const QString &path, const QByteArray &password);
    static Result<PrivateKey> fromEncryptedPkcs8(const QByteArray &data, const QByteArray &password);

    bool isNull() const { return m_key == nullptr; }
    int sizeBytes() const;
    PublicKey publicKey() const;
    // True when the certificate carries this key's public half.
    bool belongsTo(const Certificate &certificate) const;

    // RSA PKCS#1 v1.5 signature over the SHA-256 digest of message; deterministic.
    Result<QByteArray> sign(const QByteArray &message) const;

    // Takes ownership of an OpenSSL key (for the layer's own files).
    static PrivateKey adopt(evp_pkey_st *owned);
    evp_pkey_st *handle() const { return m_key; }

private:
    detail::PkeyRef m_key;
};

} // namespace platform::pki

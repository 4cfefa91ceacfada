#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct x509_st;

namespace platform::pki {

class PublicKey;

// One attribute of a distinguished name, in the order the certificate holds them.
// `type` is OpenSSL's short name ("CN", "O", "x500UniqueIdentifier") or the dotted OID of an
// attribute it does not know; `value` is decoded text, whatever string type the certificate used.
struct NameEntry {
    QString type;
    QString value;
    bool operator==(const NameEntry &) const = default;
};

// "type=value" of every entry, joined by the delimiter.
QString joinName(const QList<NameEntry> &entries, const QString &delimiter);

// Key-usage bits numbered as X.509 numbers them (bit n is 1 << n).
enum KeyUsage : int {
    DigitalSignature = 1,
    NonRepudiation = 2,
    KeyEncipherment = 4,
    DataEncipherment = 8,
    KeyAgreement = 16,
    KeyCertSign = 32,
    CrlSign = 64,
    EncipherOnly = 128,
    DecipherOnly = 256,
};

// An X.509 certificate. Copies share one immutable OpenSSL object.
class Certificate {
public:
    Certificate() = default;
    ~Certificate();
    Certificate(const Certificate &other);
    Certificate &operator=(const Certificate &other);
    Certificate(Certificate &&other) noexcept;
    Certificate &operator=(Certificate &&other) noexcept;

    // DER or PEM. Fails with a Crypto error when the data is not a certificate, Io when the file
    // cannot be read.
    static Result<Certificate> fromFile(const QString &path);
    static Result<Certificate> fromData(const QByteArray &data);

    bool isNull() const { return m_x509 == nullptr; }
    QByteArray der() const;

    // Magnitude bytes of the serial number, most significant first.
    QByteArray serial() const;
    // The tax authority's certificate number: its serial bytes are ASCII digits
    // ("30001000000500003416"). A serial that is not made of digit bytes gives its decimal value.
    QString number() const;

    QDateTime notBefore() const; // UTC
    QDateTime notAfter() const;  // UTC
    // Valid at that instant: notBefore <= when <= notAfter.
    bool validAt(const QDateTime &when) const;

    QList<NameEntry> issuer() const;
    QList<NameEntry> subject() const;

    // KeyUsage bits; 0 when the certificate carries no key-usage extension.
    int keyUsage() const;

    Result<PublicKey> publicKey() const;

    // Takes ownership of an OpenSSL certificate (for the layer's own files).
    static Certificate adopt(x509_st *owned);
    x509_st *handle() const { return m_x509; }

private:
    x509_st *m_x509 = nullptr;
};

} // namespace platform::pki

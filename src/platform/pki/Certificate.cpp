/*
 * Reads X.509 certificates with OpenSSL and gives their fields as Qt values. A Certificate holds
 * one counted reference to an X509 object: copies share it, moves hand it over and the destructor
 * drops it. fromFile() goes through fromData(), which accepts PEM or DER and passes the parsed
 * object to adopt(). The fields are read from the object at each call; without a certificate they
 * come back empty, while publicKey() gives an Error.
 */
#include "platform/pki/Certificate.h"

#include "platform/pki/Keys.h"
#include "platform/pki/OpenSslError.h"

#include <QStringList>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>

namespace platform::pki {

namespace {

// The null test matters because ASN1_TIME_to_tm takes a null time to mean the current moment. The
// tm structure counts years from 1900 and months from 0, so 124 and 0 become January 2024. A time
// that cannot be read gives an invalid QDateTime.
QDateTime fromAsn1Time(const ASN1_TIME *t)
{
    std::tm tm{};
    if (t == nullptr || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

// Keeps the entries in the certificate's order, repeated types included. All texts are copied, so
// the list does not depend on the certificate afterwards.
QList<NameEntry> nameEntries(const X509_NAME *name)
{
    QList<NameEntry> out;
    if (name == nullptr)
        return out;
    const int n = X509_NAME_entry_count(name);
    for (int i = 0; i < n; ++i) {
        const X509_NAME_ENTRY *entry = X509_NAME_get_entry(name, i);
        const ASN1_OBJECT *obj = X509_NAME_ENTRY_get_object(entry);
        NameEntry e;
        const int nid = OBJ_obj2nid(obj);
        // A type OpenSSL knows gets its short name, such as "CN"; for others the final 1 in
        // OBJ_obj2txt asks for the dotted number.
        if (nid != NID_undef) {
            e.type = QString::fromLatin1(OBJ_nid2sn(nid));
        } else {
            char oid[128];
            OBJ_obj2txt(oid, sizeof oid, obj, 1);
            e.type = QString::fromLatin1(oid);
        }
        unsigned char *utf8 = nullptr;
        const int len = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
        // A negative length means the value could not be converted: the entry stays in the list
        // with an empty value, and there is no buffer to free.
        if (len >= 0) {
            e.value = QString::fromUtf8(reinterpret_cast<const char *>(utf8), len);
            OPENSSL_free(utf8);
        }
        out.append(e);
    }
    return out;
}

} // namespace

// For example, CN with "Uno" and O with "Dos", joined by ", ", give "CN=Uno, O=Dos". Values are
// inserted as they are, without escaping.
QString joinName(const QList<NameEntry> &entries, const QString &delimiter)
{
    QStringList parts;
    parts.reserve(entries.size());
    for (const auto &e : entries)
        parts << e.type + QLatin1Char('=') + e.value;
    return parts.join(delimiter);
}

Certificate::~Certificate()
{
    X509_free(m_x509);
}

// Both objects point to the same X509, so the count goes up once for the new holder; each
// destructor later takes one off.
Certificate::Certificate(const Certificate &other) : m_x509(other.m_x509)
{
    if (m_x509)
        X509_up_ref(m_x509);
}

Certificate &Certificate::operator=(const Certificate &other)
{
    if (this != &other) {
        if (other.m_x509)
            X509_up_ref(other.m_x509);
        X509_free(m_x509);
        m_x509 = other.m_x509;
    }
    return *this;
}

// The source is emptied so that its destructor does not drop the reference that has just moved
// here.
Certificate::Certificate(Certificate &&other) noexcept : m_x509(other.m_x509)
{
    other.m_x509 = nullptr;
}

Certificate &Certificate::operator=(Certificate &&other) noexcept
{
    // Without this test, moving an object onto itself would release its certificate and leave it
    // empty.
    if (this != &other) {
        X509_free(m_x509);
        m_x509 = other.m_x509;
        other.m_x509 = nullptr;
    }
    return *this;
}

// Takes over the caller's reference without raising the count, so the caller must not free the
// object afterwards.
Certificate Certificate::adopt(x509_st *owned)
{
    Certificate c;
    c.m_x509 = owned;
    return c;
}

Result<Certificate> Certificate::fromFile(const QString &path)
{
    auto data = detail::readSmallFile(path, QStringLiteral("del certificado"));
    if (!data)
        return data.error();
    auto cert = fromData(*data);
    if (!cert) {
        // Only the detail gains the path; the kind, code and message from fromData() stay the
        // same.
        Error e = cert.error();
        e.detail = path + QStringLiteral(": ") + e.detail;
        return e;
    }
    return cert;
}

Result<Certificate> Certificate::fromData(const QByteArray &data)
{
    // OpenSSL's error queue belongs to the thread and may hold entries from earlier calls, which
    // must not be mixed with this failure.
    ERR_clear_error();
    X509 *x = nullptr;
    if (detail::looksLikePem(data)) {
        // The BIO reads straight from data without copying it. If it cannot be created, x stays
        // null and the common error below applies.
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(data.constData(), int(data.size())),
                                                      &BIO_free);
        if (bio)
            x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    } else {
        // d2i_X509 moves the pointer it is given past what it read, hence a separate variable.
        const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
        x = d2i_X509(nullptr, &p, long(data.size()));
    }
    if (x == nullptr)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.cert.format"),
                                    QStringLiteral("El archivo no es un certificado válido"));
    return adopt(x);
}

QByteArray Certificate::der() const
{
    if (!m_x509)
        return {};
    // The first call only measures. The second writes and advances p to the end, so out must keep
    // its own start.
    const int len = i2d_X509(m_x509, nullptr);
    if (len <= 0)
        return {};
    QByteArray out(len, Qt::Uninitialized);
    auto *p = reinterpret_cast<unsigned char *>(out.data());
    i2d_X509(m_x509, &p);
    return out;
}

// The content bytes of the serial number, most significant first, not its decimal text.
QByteArray Certificate::serial() const
{
    if (!m_x509)
        return {};
    const ASN1_INTEGER *serial = X509_get0_serialNumber(m_x509);
    return QByteArray(reinterpret_cast<const char *>(ASN1_STRING_get0_data(serial)),
                      ASN1_STRING_length(serial));
}

QString Certificate::number() const
{
    const QByteArray bytes = serial();
    if (bytes.isEmpty())
        return {};
    // Some certificates carry their number as ASCII digits inside the serial. Bytes 0x33 0x30 0x31
    // are read as "301", while 0x01 0x00 is not all digits and is converted as an integer to
    // "256".
    bool digits = true;
    for (const char c : bytes)
        digits = digits && c >= '0' && c <= '9';
    if (digits)
        return QString::fromLatin1(bytes);
    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(
        ASN1_INTEGER_to_BN(X509_get0_serialNumber(m_x509), nullptr), &BN_free);
    if (!bn)
        return {};
    // BN_bn2dec allocates the text, so it is copied into the QString and then released.
    char *dec = BN_bn2dec(bn.get());
    const QString out = QString::fromLatin1(dec);
    OPENSSL_free(dec);
    return out;
}

QDateTime Certificate::notBefore() const
{
    return m_x509 ? fromAsn1Time(X509_get0_notBefore(m_x509)) : QDateTime();
}

QDateTime Certificate::notAfter() const
{
    return m_x509 ? fromAsn1Time(X509_get0_notAfter(m_x509)) : QDateTime();
}

// Both ends count as valid. Moments are compared, so the argument may be in any time zone. A
// missing or unreadable date at either end gives false.
bool Certificate::validAt(const QDateTime &when) const
{
    const QDateTime from = notBefore();
    const QDateTime to = notAfter();
    return from.isValid() && to.isValid() && when.isValid() && from <= when && when <= to;
}

QList<NameEntry> Certificate::issuer() const
{
    return m_x509 ? nameEntries(X509_get_issuer_name(m_x509)) : QList<NameEntry>{};
}

QList<NameEntry> Certificate::subject() const
{
    return m_x509 ? nameEntries(X509_get_subject_name(m_x509)) : QList<NameEntry>{};
}

int Certificate::keyUsage() const
{
    // The flag must be tested first: without the extension X509_get_key_usage answers with all
    // bits set, which would read as every use being allowed. The result 0 therefore also stands
    // for "no extension".
    if (!m_x509 || (X509_get_extension_flags(m_x509) & EXFLAG_KUSAGE) == 0)
        return 0;
    const uint32_t ku = X509_get_key_usage(m_x509);
    struct Bit {
        uint32_t openssl;
        int ours;
    };
    // Translates bit by bit, so callers do not depend on OpenSSL's values. A certificate with
    // KU_DIGITAL_SIGNATURE and KU_NON_REPUDIATION gives DigitalSignature | NonRepudiation.
    static constexpr Bit kBits[] = {
        {KU_DIGITAL_SIGNATURE, DigitalSignature},
        {KU_NON_REPUDIATION, NonRepudiation},
        {KU_KEY_ENCIPHERMENT, KeyEncipherment},
        {KU_DATA_ENCIPHERMENT, DataEncipherment},
        {KU_KEY_AGREEMENT, KeyAgreement},
        {KU_KEY_CERT_SIGN, KeyCertSign},
        {KU_CRL_SIGN, CrlSign},
        {KU_ENCIPHER_ONLY, EncipherOnly},
        {KU_DECIPHER_ONLY, DecipherOnly},
    };
    int out = 0;
    for (const auto &b : kBits)
        if (ku & b.openssl)
            out |= b.ours;
    return out;
}

Result<PublicKey> Certificate::publicKey() const
{
    ERR_clear_error();
    // X509_get_pubkey returns a reference of its own, which is handed on to PublicKey::adopt(). An
    // empty Certificate takes the same error path as a key that cannot be decoded.
    EVP_PKEY *key = m_x509 ? X509_get_pubkey(m_x509) : nullptr;
    if (key == nullptr)
        return detail::opensslError(ErrorKind::Crypto, QStringLiteral("pki.cert.key"),
                                    QStringLiteral("No se pudo leer la llave pública del certificado"));
    return PublicKey::adopt(key);
}

} // namespace platform::pki

/*
 * Makes and checks password texts with scrypt, and derives keys from passwords by the same means.
 * hash() writes the text, and keySettings() is that text without its last part; verify(),
 * deriveKey() and needsRehash() read through decode(). Costs pass acceptable() before they reach
 * derive(), whether they come from a caller or from stored text. Nothing is kept between calls.
 */
#include "platform/settings/PasswordHash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>

namespace platform::settings {

using Qt::Literals::StringLiterals::operator""_L1;
using Qt::Literals::StringLiterals::operator""_s;

namespace {

// The size of new salts only: decode() takes any salt of 8 bytes or more, so a change here leaves
// stored texts readable. The hash size below is also what decode() demands, so changing that one
// would refuse every stored text.
constexpr int kSaltSize = 16;
constexpr int kHashSize = 32;
constexpr auto kPrefix = "$scrypt$"_L1;
// Shared by writing and reading. Unpadded, 16 bytes take 22 characters and 32 take 43, and the
// alphabet has no '$' to upset the split in decode().
constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

// Costs a stored text may ask for: a tampered row must not make a sign-in eat the machine.
constexpr int kMaxLog2N = 20;
constexpr int kMaxR = 32;
constexpr int kMaxP = 16;
constexpr quint64 kMaxMemory = quint64(1) << 30;

// The ranges are checked before the product, so the shift is valid and the product stays within
// 2^36, far from overflow. With log2N 20, r 8 and p 1 it is exactly 2^30 and passes; r 9 or p 2
// would not.
bool acceptable(const ScryptParams &p)
{
    return p.log2N >= 10 && p.log2N <= kMaxLog2N && p.r >= 1 && p.r <= kMaxR && p.p >= 1 && p.p <= kMaxP &&
           quint64(128) * quint64(p.r) * (quint64(1) << p.log2N) * quint64(p.p) <= kMaxMemory;
}

struct Decoded {
    ScryptParams params;
    QByteArray salt;
    QByteArray hash;
};

std::optional<Decoded> decode(const QString &encoded)
{
    if (!encoded.startsWith(kPrefix))
        return std::nullopt;
    const QStringList parts = encoded.mid(kPrefix.size()).split(u'$');
    if (parts.size() != 3)
        return std::nullopt;
    Decoded d;
    const QStringList fields = parts[0].split(u',');
    if (fields.size() != 3)
        return std::nullopt;
    // The order is fixed as well as the names: "r=8,ln=14,p=1" is refused.
    const char *names[] = {"ln=", "r=", "p="};
    int *targets[] = {&d.params.log2N, &d.params.r, &d.params.p};
    for (int i = 0; i < 3; ++i) {
        const QLatin1StringView name(names[i]);
        if (!fields[i].startsWith(name))
            return std::nullopt;
        bool ok = false;
        *targets[i] = fields[i].mid(name.size()).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Without the abort flag, characters outside the alphabet would be skipped and a damaged text
    // could still decode.
    auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1(),
                                               kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    auto hash = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                               kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    // verify() compares kHashSize bytes of this hash, so a shorter one would be read past its end.
    if (!salt || !hash || salt.decoded.size() < 8 || hash.decoded.size() != kHashSize ||
        !acceptable(d.params))
        return std::nullopt;
    d.salt = salt.decoded;
    d.hash = hash.decoded;
    return d;
}

// scrypt (RFC 7914) through OpenSSL, over the password's UTF-8 bytes.
bool derive(const QString &password, const QByteArray &salt, const ScryptParams &p, unsigned char *out)
{
    // A local copy that can be wiped below. The result is held in ok meanwhile, so the wiping
    // happens on failure too.
    QByteArray pass = password.toUtf8();
    const quint64 n = quint64(1) << p.log2N;
    // What OpenSSL allocates for these costs (its table of N + 2 blocks and the p lanes): the
    // costs are bounded by acceptable(), so the limit is the hash's own need.
    const quint64 memoria = quint64(128) * quint64(p.r) * (n + 2 + quint64(p.p));
    const bool ok =
        EVP_PBE_scrypt(pass.constData(), size_t(pass.size()),
                       reinterpret_cast<const unsigned char *>(salt.constData()), size_t(salt.size()), n,
                       quint64(p.r), quint64(p.p), memoria, out, kHashSize) == 1;
    if (!pass.isEmpty())
        OPENSSL_cleanse(pass.data(), size_t(pass.size()));
    return ok;
}

} // namespace

Result<QString> PasswordHash::hash(const QString &password, const ScryptParams &params)
{
    // Costs that decode() would reject are refused up front, or the text made with them could
    // never be verified.
    if (!acceptable(params))
        return Error{ErrorKind::Internal, u"password.params"_s, u"Parámetros de cifrado no válidos."_s, {}};
    QByteArray salt(kSaltSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltSize) != 1)
        return Error{ErrorKind::Crypto, u"password.random"_s, u"Error del cifrado de datos."_s,
                     u"RAND_bytes"_s};
    QByteArray out(kHashSize, '\0');
    if (!derive(password, salt, params, reinterpret_cast<unsigned char *>(out.data())))
        return Error{ErrorKind::Crypto, u"password.scrypt"_s, u"Error del cifrado de datos."_s, u"scrypt"_s};
    return QString(kPrefix + u"ln=%1,r=%2,p=%3$"_s.arg(params.log2N).arg(params.r).arg(params.p) +
                   QString::fromLatin1(salt.toBase64(kBase64)) + u'$' +
                   QString::fromLatin1(out.toBase64(kBase64)));
}

bool PasswordHash::verify(const QString &password, const QString &encoded)
{
    const auto d = decode(encoded);
    if (!d)
        return false;
    unsigned char out[kHashSize];
    const bool derived = derive(password, d->salt, d->params, out);
    // When the derivation fails, the comparison is skipped and out is not read.
    const bool same = derived && CRYPTO_memcmp(out, d->hash.constData(), kHashSize) == 0;
    OPENSSL_cleanse(out, sizeof out);
    return same;
}

Result<QString> PasswordHash::keySettings(const ScryptParams &params)
{
    // A hash of nothing carries fresh salt and costs in the one format decode() reads.
    auto h = hash(QString(), params);
    if (!h)
        return h.error();
    // Cuts the hash and the '$' before it, leaving prefix, costs and salt; deriveKey() puts the
    // '$' back.
    return h->left(h->lastIndexOf(u'$'));
}

Result<QByteArray> PasswordHash::deriveKey(const QString &password, const QString &settings)
{
    // decode() wants three parts, so a third of the right length is added to the settings. Only
    // the salt and costs of the result are used. A text that already carries its hash would have
    // four parts and is refused.
    const auto d =
        decode(settings + u'$' + QString::fromLatin1(QByteArray(kHashSize, '\0').toBase64(kBase64)));
    if (!d)
        return Error{ErrorKind::Crypto, u"password.settings"_s, u"El dato cifrado guardado no es válido."_s,
                     u"parámetros de la llave"_s};
    QByteArray out(kHashSize, '\0');
    if (!derive(password, d->salt, d->params, reinterpret_cast<unsigned char *>(out.data())))
        return Error{ErrorKind::Crypto, u"password.scrypt"_s, u"Error del cifrado de datos."_s, u"scrypt"_s};
    return out;
}

// Looks at the costs alone, with no password and no hashing. Any difference counts, so stored
// costs higher than the wanted ones also give true.
bool PasswordHash::needsRehash(const QString &encoded, const ScryptParams &params)
{
    const auto d = decode(encoded);
    return !d || !(d->params == params);
}

} // namespace platform::settings

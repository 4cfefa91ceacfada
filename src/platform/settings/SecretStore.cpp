/*
 * Seals and opens texts with AES-256-GCM under the workstation's key, read from a file, or under a
 * company key held only in memory. A store comes from open(), which loads the workstation key that
 * every later call can count on. Text calls pass through sealText() and openText(), which convert
 * to and from UTF-8 and leave the cipher work to sealBytes() and openBytes(); the calls that wrap
 * or unwrap the company key use those two directly. Calls that use the company key fail until
 * newCompanyKey(), unwrapCompanyKey() or openCompanyKey() has filled m_company.
 */
#include "platform/settings/SecretStore.h"

#include "platform/settings/PasswordHash.h"
#include "platform/sys/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

#include <unistd.h>

namespace platform::settings {

using Qt::Literals::StringLiterals::operator""_L1;
using Qt::Literals::StringLiterals::operator""_s;

namespace {

// AES-256 takes exactly 32 bytes. The key file, the company key and the derived wrapping key share
// this size, so changing it would refuse the key files already written.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr auto kVersion = "v1:"_L1;
constexpr auto kShared = "c2:"_L1;
constexpr auto kEarlierShared = "c1:"_L1;
// Not among the marks isSealed() knows, so a sealed company key is not taken for a sealed text.
constexpr auto kCompanyKeyMark = "k1:"_L1;
// The associated data binds each ciphertext to its mark: a text cannot pass for another kind.
constexpr auto kAadOwn = "v1"_L1;
constexpr auto kAadEarlierShared = "c1"_L1;
constexpr auto kAadCompanyKey = "k1"_L1;

// Overwrites a buffer that held a key or a plain text before it is freed.
struct Wipe {
    // Declare the Wipe after the buffer it refers to, so that it runs first, while the bytes still
    // exist. data() detaches a shared QByteArray, so the wipe reaches the secret only when this
    // buffer is its sole owner.
    QByteArray &bytes;
    ~Wipe()
    {
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
};

// Frees the context on every return path. The allocation may fail, so users test ctx before the
// first call; freeing a null one does nothing.
struct CipherCtx {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

Error keyError(const QString &code, const QString &message, const QString &detail)
{
    return {ErrorKind::Crypto, code, message, detail};
}

Error formatError(const QString &detail)
{
    return {ErrorKind::Crypto, u"secret.format"_s, u"El dato cifrado guardado no es válido."_s, detail};
}

// One error for both causes, because a GCM tag mismatch does not tell an altered text from a wrong
// key.
Error authError()
{
    return {ErrorKind::Crypto,
            u"secret.auth"_s,
            u"No se pudo descifrar el dato guardado: fue alterado o se cifró con otra llave."_s,
            {}};
}

Error opensslError(const char *step)
{
    return {ErrorKind::Crypto, u"secret.openssl"_s, u"Error del cifrado de datos."_s,
            QString::fromLatin1(step)};
}

// Call it with the lock held and after checking that nothing is at `path`, as open() does. The key
// is not handed back: open() reads it from the file.
Status createKeyFile(const QString &path)
{
    QByteArray key(kKeySize, '\0');
    Wipe wipe{key};
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeySize) != 1)
        return opensslError("RAND_bytes");
    if (auto s = sys::writeFile(path, key, {sys::Copy::Only, true, true}); !s)
        return Error{ErrorKind::Io, u"secret.keywrite"_s, u"No se pudo crear el archivo de llave."_s,
                     s.error().detail};
    return {};
}

} // namespace

// A plain array, so the key is not shared or copied implicitly as a QByteArray would be. The
// destructor wipes it, so resetting or replacing the pointer that owns a Key also clears the old
// bytes.
struct SecretStore::Key {
    unsigned char bytes[kKeySize] = {};
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

SecretStore::SecretStore(std::unique_ptr<Key> key, QString keyFile)
    : m_key(std::move(key)), m_keyFile(std::move(keyFile))
{
}

// Defaulted here, where Key is complete: unique_ptr cannot destroy the incomplete type the header
// declares. A moved-from store holds no workstation key and must not be used to seal or open.
SecretStore::SecretStore(SecretStore &&) noexcept = default;
SecretStore &SecretStore::operator=(SecretStore &&) noexcept = default;
SecretStore::~SecretStore() = default;

Result<SecretStore> SecretStore::open()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return Error{
            ErrorKind::Io, u"secret.nofolder"_s, u"No se encontró la carpeta de datos del usuario."_s, {}};
    return open(folder);
}

Result<SecretStore> SecretStore::open(const QString &folder)
{
    // Private, whatever the umask or whoever widened it: it holds the key files.
    const QString absolute = QDir(folder).absolutePath();
    // This comes before the lock, whose file lives in the same folder.
    if (auto s = sys::makePrivateFolder(absolute); !s)
        return Error{ErrorKind::Io, u"secret.folder"_s, s.error().message, s.error().detail};
    const QString path = QDir(folder).filePath(QString::fromLatin1(kKeyFileName));

    // Two programs starting at once must not each write a key of their own.
    QLockFile lock(path + u".lock"_s);
    // Waits up to 10 seconds. The lock is held until this function returns, so it covers the
    // check, the creation and the reading: a second program finds the finished file.
    if (!lock.tryLock(10000))
        return Error{ErrorKind::Io, u"secret.lock"_s, u"El archivo de llave está en uso."_s, path};

    // A link (even one naming nothing) is not a missing key file: it is refused, not written through.
    if (!sys::isLink(path) && !QFileInfo::exists(path)) {
        if (auto created = createKeyFile(path); !created)
            return created.error();
    }

    // A key file made just above is read back too, so a new file passes the same checks as an old
    // one.
    auto bytes = sys::readPrivateFile(path, u"El archivo de llave"_s, kKeySize);
    if (!bytes) {
        const QString code = bytes.error().code;
        // Swaps the file reader's code for one of this store's and keeps its kind, message and
        // detail. The wrong-type and wrong-size cases below become Crypto errors with the path as
        // detail instead.
        const auto as = [&](const QString &mine) {
            return Error{bytes.error().kind, mine, bytes.error().message, bytes.error().detail};
        };
        if (code == u"archivo.permisos"_s)
            return as(u"secret.keyperm"_s);
        if (code == u"archivo.dueno"_s)
            return as(u"secret.keyowner"_s);
        if (code == u"archivo.enlace"_s)
            return as(u"secret.keylink"_s);
        if (code == u"archivo.tipo"_s)
            return keyError(u"secret.keyfile"_s, u"El archivo de llave no es válido."_s, path);
        if (code == u"archivo.tamano"_s)
            return keyError(u"secret.keysize"_s, u"El archivo de llave no es válido."_s, path);
        return Error{ErrorKind::Io, u"secret.keyread"_s, u"No se pudo leer el archivo de llave."_s,
                     bytes.error().detail};
    }
    Wipe wipe{*bytes};
    // The memcpy below reads exactly 32 bytes, so a shorter buffer would be read past its end.
    if (bytes->size() != kKeySize)
        return keyError(u"secret.keysize"_s, u"El archivo de llave no es válido."_s, path);
    auto key = std::make_unique<Key>();
    std::memcpy(key->bytes, bytes->constData(), kKeySize);
    return SecretStore(std::move(key), path);
}

bool SecretStore::isSealed(const QString &text)
{
    // Looks at the mark alone: "v1:hello" counts as sealed here, though decrypt() would refuse it.
    return text.startsWith(kVersion) || isShared(text);
}

bool SecretStore::isShared(const QString &text)
{
    return text.startsWith(kShared) || text.startsWith(kEarlierShared);
}

bool SecretStore::isBound(const QString &text)
{
    return text.startsWith(kShared);
}

namespace {

Error noCompanyKey()
{
    return {ErrorKind::Crypto,
            u"secret.nocompanykey"_s,
            u"Esta estación de trabajo aún no tiene la llave de datos de la empresa. Un administrador debe "
            u"iniciar sesión una vez en esta estación; después cualquier operador podrá trabajar en ella."_s,
            {}};
}

// A fresh nonce, the ciphertext and the tag.
Result<QByteArray> sealBytes(const unsigned char *key, const QByteArray &clear, QByteArrayView aad)
{
    // For 5 clear bytes this is 12 + 5 + 16 = 33 bytes, which sealText() turns into 44 Base64
    // characters after the mark.
    QByteArray out(kNonceSize + clear.size() + kTagSize, '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    auto *cipher = nonce + kNonceSize;
    // Must be new for each call: two texts sealed with the same key and nonce would leak how they
    // differ and let tags be forged.
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return opensslError("RAND_bytes");

    CipherCtx c;
    int len = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are the
    // key and nonce given. An update with no output buffer feeds the associated data, which must
    // go in before any text.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key, nonce) != 1 ||
        EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(aad.data()),
                          int(aad.size())) != 1)
        return opensslError("EVP_EncryptInit");
    // An empty text skips this step and still gets a tag, so its sealed form is 28 bytes.
    if (!clear.isEmpty() &&
        EVP_EncryptUpdate(c.ctx, cipher, &len, reinterpret_cast<const unsigned char *>(clear.constData()),
                          int(clear.size())) != 1)
        return opensslError("EVP_EncryptUpdate");
    int tail = 0;
    // The tag exists only after the final step, which in GCM adds no bytes of its own; it goes
    // right behind the ciphertext.
    if (EVP_EncryptFinal_ex(c.ctx, cipher + clear.size(), &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + clear.size()) != 1)
        return opensslError("EVP_EncryptFinal");
    return out;
}

// The clear bytes of what sealBytes() wrote, Base64 after `mark`.
Result<QByteArray> openBytes(const unsigned char *key, const QString &text, QLatin1StringView mark,
                             QByteArrayView aad)
{
    if (!text.startsWith(mark))
        return formatError(u"sin la marca de versión"_s);
    // Aborting on a bad character refuses a damaged text here instead of silently skipping part of
    // it.
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(mark.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // At least 12 + 16 = 28 bytes, so cipherSize below cannot be negative; exactly 28 is a sealed
    // empty text.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return formatError(u"Base64 inválido o demasiado corto"_s);
    const QByteArray &data = decoded.decoded;
    const auto *nonce = reinterpret_cast<const unsigned char *>(data.constData());
    const auto *cipher = nonce + kNonceSize;
    const int cipherSize = int(data.size()) - kNonceSize - kTagSize;
    // A copy of its own, because the OpenSSL call that sets the tag takes a non-const pointer.
    QByteArray tag = data.right(kTagSize);

    QByteArray clear(cipherSize, '\0');
    CipherCtx c;
    int len = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key, nonce) != 1 ||
        EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(aad.data()),
                          int(aad.size())) != 1)
        return opensslError("EVP_DecryptInit");
    // GCM hands out clear bytes before the tag is checked, so `clear` must not leave this function
    // until the final step succeeds.
    if (cipherSize > 0 && EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(clear.data()), &len,
                                            cipher, cipherSize) != 1) {
        OPENSSL_cleanse(clear.data(), size_t(clear.size()));
        return authError();
    }
    int tail = 0;
    // The tag must be set before the final step, which compares it and fails on any mismatch in
    // key, nonce, associated data or ciphertext.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(clear.data()) + cipherSize, &tail) !=
            1) {
        if (!clear.isEmpty())
            OPENSSL_cleanse(clear.data(), size_t(clear.size()));
        return authError();
    }
    return clear;
}

// Wipes only its own UTF-8 copy; `plain` stays the caller's to clear.
Result<QString> sealText(const unsigned char *key, const QString &plain, QLatin1StringView mark,
                         QByteArrayView aad)
{
    QByteArray clear = plain.toUtf8();
    Wipe wipeClear{clear};
    const auto sealed = sealBytes(key, clear, aad);
    if (!sealed)
        return sealed.error();
    return QString(mark + QString::fromLatin1(sealed->toBase64()));
}

// The associated data of a company text: its mark and its place, each part prefixed by its
// length, so no two places give the same bytes.
QByteArray placeAad(const SecretPlace &place)
{
    // Table "pac", column "clave" and an empty row give "c2|3:PAC|5:CLAVE|0:". Lengths count UTF-8
    // bytes after upper-casing, so names differing only in case mean the same place. Any change to
    // this format would leave the stored "c2:" texts unable to open.
    QByteArray aad("c2");
    for (const QString *part : {&place.table, &place.column, &place.row}) {
        const QByteArray bytes = part->toUpper().toUtf8();
        aad += '|' + QByteArray::number(bytes.size()) + ':' + bytes;
    }
    return aad;
}

Result<QString> openText(const unsigned char *key, const QString &sealed, QLatin1StringView mark,
                         QByteArrayView aad)
{
    auto clear = openBytes(key, sealed, mark, aad);
    if (!clear)
        return clear.error();
    Wipe wipe{*clear};
    return QString::fromUtf8(*clear);
}

} // namespace

Result<QString> SecretStore::encrypt(const QString &plain) const
{
    return sealText(m_key->bytes, plain, kVersion, kAadOwn);
}

Result<QString> SecretStore::decrypt(const QString &sealed) const
{
    return openText(m_key->bytes, sealed, kVersion, kAadOwn);
}

Result<QString> SecretStore::encryptShared(SharedKeyPass, const QString &plain,
                                           const SecretPlace &place) const
{
    if (!m_company)
        return noCompanyKey();
    return sealText(m_company->bytes, plain, kShared, placeAad(place));
}

Result<QString> SecretStore::decryptShared(SharedKeyPass, const QString &sealed,
                                           const SecretPlace &place) const
{
    if (!m_company)
        return noCompanyKey();
    return openText(m_company->bytes, sealed, kShared, placeAad(place));
}

// A "c2:" text is refused at the mark, and changing its mark to "c1:" would not help, since the
// associated data differs too.
Result<QString> SecretStore::openEarlierShared(SharedKeyPass, const QString &sealed) const
{
    if (!m_company)
        return noCompanyKey();
    return openText(m_company->bytes, sealed, kEarlierShared, kAadEarlierShared);
}

// The new key replaces the old one only once it is filled, so a failed RAND_bytes keeps the old
// key. Texts sealed under the replaced key no longer open with this store.
Status SecretStore::newCompanyKey(SharedKeyPass) const
{
    auto key = std::make_unique<Key>();
    if (RAND_bytes(key->bytes, kKeySize) != 1)
        return opensslError("RAND_bytes");
    m_company = std::move(key);
    return {};
}

bool SecretStore::hasCompanyKey() const
{
    return m_company != nullptr;
}

void SecretStore::forgetCompanyKey(SharedKeyPass) const
{
    m_company.reset();
}

Result<QString> SecretStore::wrapCompanyKey(SharedKeyPass, const QString &password) const
{
    if (!m_company)
        return noCompanyKey();
    const auto settings = PasswordHash::keySettings();
    if (!settings)
        return settings.error();
    auto kek = PasswordHash::deriveKey(password, *settings);
    if (!kek)
        return kek.error();
    Wipe wipeKek{*kek};
    // A deep copy, so wiping it leaves m_company intact. Being const it cannot go to Wipe, hence
    // the wipe by hand, placed before the result is tested so that it covers failure too.
    const QByteArray clear(reinterpret_cast<const char *>(m_company->bytes), kKeySize);
    auto sealed = sealBytes(reinterpret_cast<const unsigned char *>(kek->constData()), clear, kAadCompanyKey);
    OPENSSL_cleanse(const_cast<char *>(clear.constData()), size_t(clear.size()));
    if (!sealed)
        return sealed.error();
    // The settings travel with the sealed key because unwrapCompanyKey() needs them to derive the
    // same key from the password. No "k1:" mark is written here.
    return QString(*settings + u'$' + QString::fromLatin1(sealed->toBase64()));
}

Status SecretStore::unwrapCompanyKey(SharedKeyPass, const QString &wrapped, const QString &password) const
{
    // The settings contain '$' themselves, but Base64 never does, so the last one is the boundary.
    // A missing '$' (-1) and empty settings (0) are both refused.
    const qsizetype cut = wrapped.lastIndexOf(u'$');
    if (cut <= 0)
        return formatError(u"llave envuelta sin parámetros"_s);
    auto kek = PasswordHash::deriveKey(password, wrapped.left(cut));
    if (!kek)
        return kek.error();
    Wipe wipeKek{*kek};
    // Puts back the mark that wrapCompanyKey() leaves out, because openBytes() insists on one.
    return adoptCompanyKey(openBytes(reinterpret_cast<const unsigned char *>(kek->constData()),
                                     kCompanyKeyMark + wrapped.mid(cut + 1), kCompanyKeyMark,
                                     kAadCompanyKey));
}

Result<QString> SecretStore::sealedCompanyKey(SharedKeyPass) const
{
    if (!m_company)
        return noCompanyKey();
    const QByteArray clear(reinterpret_cast<const char *>(m_company->bytes), kKeySize);
    auto sealed = sealBytes(m_key->bytes, clear, kAadCompanyKey);
    OPENSSL_cleanse(const_cast<char *>(clear.constData()), size_t(clear.size()));
    if (!sealed)
        return sealed.error();
    return QString(kCompanyKeyMark + QString::fromLatin1(sealed->toBase64()));
}

// A copy sealed on another workstation fails the tag check here, since it was sealed under that
// one's key.
Status SecretStore::openCompanyKey(SharedKeyPass, const QString &sealed) const
{
    return adoptCompanyKey(openBytes(m_key->bytes, sealed, kCompanyKeyMark, kAadCompanyKey));
}

// The shared last step of both ways to open a company key. m_company is assigned only after every
// check, so a failure keeps the key already held.
Status SecretStore::adoptCompanyKey(Result<QByteArray> opened) const
{
    if (!opened)
        return opened.error();
    Wipe wipe{*opened};
    if (opened->size() != kKeySize)
        return formatError(u"llave de la empresa de tamaño inválido"_s);
    auto key = std::make_unique<Key>();
    std::memcpy(key->bytes, opened->constData(), kKeySize);
    m_company = std::move(key);
    return {};
}

} // namespace platform::settings

#include "platform/settings/SecretStore.h"

#include "platform/sys/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace platform::settings {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr auto kVersion = "v1:"_L1;
// Binds the ciphertext to its format version.
constexpr unsigned char kAad[] = {'v', '1'};

// Overwrites a buffer that held a key or a plain text before it is freed.
struct Wipe {
    QByteArray &bytes;
    ~Wipe()
    {
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
};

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

Status createKeyFile(const QString &path)
{
    QByteArray key(kKeySize, '\0');
    Wipe wipe{key};
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeySize) != 1)
        return opensslError("RAND_bytes");
    if (auto s = sys::writeFile(path, key, {sys::Copy::Only, true}); !s)
        return Error{ErrorKind::Io, u"secret.keywrite"_s, u"No se pudo crear el archivo de llave."_s,
                     s.error().detail};
    return {};
}

} // namespace

struct SecretStore::Key {
    unsigned char bytes[kKeySize] = {};
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

SecretStore::SecretStore(std::unique_ptr<Key> key, QString keyFile)
    : m_key(std::move(key)), m_keyFile(std::move(keyFile))
{
}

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
    if (!QDir().mkpath(folder))
        return Error{ErrorKind::Io, u"secret.folder"_s,
                     u"No se pudo crear la carpeta de datos del usuario."_s, folder};
    const QString path = QDir(folder).filePath(QString::fromLatin1(kKeyFileName));

    // Two programs starting at once must not each write a key of their own.
    QLockFile lock(path + u".lock"_s);
    if (!lock.tryLock(10000))
        return Error{ErrorKind::Io, u"secret.lock"_s, u"El archivo de llave está en uso."_s, path};

    if (!QFileInfo::exists(path)) {
        if (auto created = createKeyFile(path); !created)
            return created.error();
    }

    const QFileInfo info(path);
    if (!info.isFile())
        return keyError(u"secret.keyfile"_s, u"El archivo de llave no es válido."_s, path);
    if (info.ownerId() != ::geteuid())
        return keyError(u"secret.keyowner"_s, u"El archivo de llave pertenece a otro usuario; no se usará."_s,
                        path);
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (info.permissions().testAnyFlags(others))
        return keyError(u"secret.keyperm"_s,
                        u"El archivo de llave puede ser leído por otros usuarios; no se usará. "
                        u"Deje el permiso de lectura solo para su usuario (chmod 600)."_s,
                        path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Error{ErrorKind::Io, u"secret.keyread"_s, u"No se pudo leer el archivo de llave."_s,
                     path + u": "_s + file.errorString()};
    auto key = std::make_unique<Key>();
    const qint64 got = file.read(reinterpret_cast<char *>(key->bytes), kKeySize);
    char extra = 0;
    if (got != kKeySize || file.read(&extra, 1) != 0)
        return keyError(u"secret.keysize"_s, u"El archivo de llave no es válido."_s, path);
    return SecretStore(std::move(key), path);
}

bool SecretStore::isSealed(const QString &text)
{
    return text.startsWith(kVersion);
}

Result<QString> SecretStore::encrypt(const QString &plain) const
{
    QByteArray clear = plain.toUtf8();
    Wipe wipeClear{clear};
    QByteArray out(kNonceSize + clear.size() + kTagSize, '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    auto *cipher = nonce + kNonceSize;
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return opensslError("RAND_bytes");

    CipherCtx c;
    int len = 0;
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, m_key->bytes, nonce) != 1 ||
        EVP_EncryptUpdate(c.ctx, nullptr, &len, kAad, sizeof kAad) != 1)
        return opensslError("EVP_EncryptInit");
    if (!clear.isEmpty() &&
        EVP_EncryptUpdate(c.ctx, cipher, &len, reinterpret_cast<const unsigned char *>(clear.constData()),
                          int(clear.size())) != 1)
        return opensslError("EVP_EncryptUpdate");
    int tail = 0;
    if (EVP_EncryptFinal_ex(c.ctx, cipher + clear.size(), &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + clear.size()) != 1)
        return opensslError("EVP_EncryptFinal");
    return QString(kVersion + QString::fromLatin1(out.toBase64()));
}

Result<QString> SecretStore::decrypt(const QString &sealed) const
{
    if (!isSealed(sealed))
        return formatError(u"sin la marca de versión"_s);
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(kVersion.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return formatError(u"Base64 inválido o demasiado corto"_s);
    const QByteArray &data = decoded.decoded;
    const auto *nonce = reinterpret_cast<const unsigned char *>(data.constData());
    const auto *cipher = nonce + kNonceSize;
    const int cipherSize = int(data.size()) - kNonceSize - kTagSize;
    QByteArray tag = data.right(kTagSize);

    QByteArray clear(cipherSize, '\0');
    Wipe wipeClear{clear};
    CipherCtx c;
    int len = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, m_key->bytes, nonce) != 1 ||
        EVP_DecryptUpdate(c.ctx, nullptr, &len, kAad, sizeof kAad) != 1)
        return opensslError("EVP_DecryptInit");
    if (cipherSize > 0 && EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(clear.data()), &len,
                                            cipher, cipherSize) != 1)
        return authError();
    int tail = 0;
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(clear.data()) + cipherSize, &tail) != 1)
        return authError();
    return QString::fromUtf8(clear);
}

} // namespace platform::settings

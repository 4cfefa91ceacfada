#pragma once

#include "platform/Result.h"

#include <QString>

#include <memory>

namespace platform::settings {

// Keeps secrets (database, PAC, certificate-key and mail passwords) encrypted with AES-256-GCM
// under a 32-byte random key that lives outside the database, in a key file only the operator
// can read.
//
// The key file is created on first use (mode 0600). An existing key file that is not owned by
// the operator, or that group or others may read or write, is refused with an Error instead of
// being repaired: the key may already have been copied, so the operator must know about it.
class SecretStore {
public:
    static constexpr const char *kKeyFileName = "secret.key";

    // The key file in the operator's data folder (QStandardPaths::AppDataLocation).
    static Result<SecretStore> open();
    // The key file in `folder` (created when missing); tests use a temporary folder.
    static Result<SecretStore> open(const QString &folder);

    SecretStore(SecretStore &&) noexcept;
    SecretStore &operator=(SecretStore &&) noexcept;
    ~SecretStore();

    // "v1:" followed by Base64 of a fresh 12-byte nonce, the ciphertext and the 16-byte tag.
    Result<QString> encrypt(const QString &plain) const;
    // The plain text, or an Error when the text is not ours, was altered, or was sealed under
    // another key.
    Result<QString> decrypt(const QString &sealed) const;
    // True when the text has the shape encrypt() writes (a stored clear text does not).
    static bool isSealed(const QString &text);

    QString keyFile() const { return m_keyFile; }

private:
    struct Key;
    SecretStore(std::unique_ptr<Key> key, QString keyFile);

    std::unique_ptr<Key> m_key;
    QString m_keyFile;
};

} // namespace platform::settings

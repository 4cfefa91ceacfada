#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform::settings {

// Where a company secret is kept: its table, its column and, for a table whose rows have a key,
// that row's key as stored. A sealed company secret opens only where it was sealed for.
struct SecretPlace {
    QString table;
    QString column;
    QString row;
};

// What the company-key calls of SecretStore take. Only SharedKeyGrant makes one, and it is
// declared here but defined by the one room that checks, before it seals or opens, that the key is
// the database's current one (companykey/PaseLlave.h, which refuses to compile outside that room
// and the tests): elsewhere the grant is an incomplete type and the pass cannot be made, so a call
// that takes it does not compile.
class SharedKeyPass {
    SharedKeyPass() = default;
    friend struct SharedKeyGrant;
};
struct SharedKeyGrant;

// Keeps secrets (database, PAC, certificate-key and mail passwords) encrypted with AES-256-GCM
// under two keys:
// - the workstation's own: 32 random bytes in a key file only the operator can read, for what
//   belongs to this workstation (its settings' passwords): "v1:" texts;
// - the company's data key, for the secrets kept in a database that several workstations share:
//   "c2:" texts, each bound to its place (associated data), so a value copied into another
//   column or row does not open there. The database holds the key only wrapped under a key
//   derived from an administrator's password; each workstation keeps a copy sealed under its own
//   key (sealedCompanyKey()). Earlier editions wrote "c1:" texts bound to no place; only the
//   one-time conversion opens them (openEarlierShared()).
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

    // "v1:" followed by Base64 of a fresh 12-byte nonce, the ciphertext and the 16-byte tag,
    // under the workstation's key.
    Result<QString> encrypt(const QString &plain) const;
    // The plain text of what encrypt() wrote, or an Error when the text is not ours, was altered
    // or was sealed under another key (company texts never open here).
    Result<QString> decrypt(const QString &sealed) const;
    // The same shape marked "c2:", under the company's data key and bound to `place`; an Error
    // without that key.
    Result<QString> encryptShared(SharedKeyPass, const QString &plain, const SecretPlace &place) const;
    // The plain text of what encryptShared() wrote for this very place; any other text (another
    // place's, an earlier edition's, a workstation's, a clear one, an altered one) is an Error.
    Result<QString> decryptShared(SharedKeyPass, const QString &sealed, const SecretPlace &place) const;
    // An earlier edition's "c1:" text, bound to no place: for the one-time conversion only.
    Result<QString> openEarlierShared(SharedKeyPass, const QString &sealed) const;
    // True when the text has the shape encrypt() or encryptShared() (or an earlier edition) wrote.
    static bool isSealed(const QString &text);
    // True for the shapes of company texts ("c2:" and the earlier "c1:").
    static bool isShared(const QString &text);
    // True for the shape encryptShared() writes now.
    static bool isBound(const QString &text);

    // The company's data key. newCompanyKey() makes a fresh one; wrapCompanyKey() seals it under
    // a key derived from `password` (scrypt) as "$scrypt$<costs>$<salt>$<sealed key>", which
    // unwrapCompanyKey() opens with the same password; sealedCompanyKey() and openCompanyKey()
    // do the same under the workstation's key. A failed open leaves the store as it was.
    // The company key is what the sign-in found, carried for the session: taking or dropping it
    // does not change what the store is, so these calls are const and every holder of the
    // store sees the key once it is open. They take the same pass as the seals: only the room
    // that checks the key against the database takes, drops, wraps or copies it.
    Status newCompanyKey(SharedKeyPass) const;
    bool hasCompanyKey() const;
    void forgetCompanyKey(SharedKeyPass) const;
    Result<QString> wrapCompanyKey(SharedKeyPass, const QString &password) const;
    Status unwrapCompanyKey(SharedKeyPass, const QString &wrapped, const QString &password) const;
    Result<QString> sealedCompanyKey(SharedKeyPass) const;
    Status openCompanyKey(SharedKeyPass, const QString &sealed) const;

    QString keyFile() const { return m_keyFile; }

private:
    struct Key;
    SecretStore(std::unique_ptr<Key> key, QString keyFile);
    Status adoptCompanyKey(Result<QByteArray> opened) const;

    std::unique_ptr<Key> m_key;
    mutable std::unique_ptr<Key> m_company;
    QString m_keyFile;
};

} // namespace platform::settings

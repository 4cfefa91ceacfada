#pragma once

#include "platform/Result.h"
#include "platform/settings/Scrypt.h"

#include <QByteArray>
#include <QString>

namespace platform::settings {

// Operator passwords kept as salted scrypt hashes in one self-describing text:
//   "$scrypt$ln=14,r=8,p=1$<salt>$<hash>"   (salt 16 bytes, hash 32 bytes, Base64 unpadded)
// The password is hashed as given (its UTF-8 bytes); any normalisation such as letter case is
// the caller's business and must be the same when hashing and verifying.
class PasswordHash {
public:
    static ScryptParams defaultParams() { return {}; }

    // A fresh random salt every time, so two hashes of one password differ.
    static Result<QString> hash(const QString &password, const ScryptParams &params = defaultParams());
    // True only when `encoded` is a well-formed hash of `password`; the comparison takes the
    // same time wherever the hashes differ. A malformed or unreasonably costly text is false, and
    // so is a check stopped through `parar` (whoever stopped it has no use for its answer).
    static bool verify(const QString &password, const QString &encoded, std::stop_token parar = {});
    // True when `encoded` was made with other costs than `params` (or is not a hash of ours):
    // hash the password again after the next successful verify.
    static bool needsRehash(const QString &encoded, const ScryptParams &params = defaultParams());

    // Readies the crypto library (its configuration and digests, read at their first use) and the
    // memory of the next hash at the default costs, so that the first hash waits for neither; the
    // hash itself costs the same.
    static void prepare();

    // A key made from a password rather than a hash to keep: keySettings() writes a fresh salt
    // and the costs as "$scrypt$ln=14,r=8,p=1$<salt>"; deriveKey() gives the 32 bytes the same
    // password and settings always give. Malformed or unreasonably costly settings are an Error.
    static Result<QString> keySettings(const ScryptParams &params = defaultParams());
    static Result<QByteArray> deriveKey(const QString &password, const QString &settings);
};

} // namespace platform::settings

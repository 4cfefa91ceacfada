#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace platform::settings {

// Cost of scrypt: N = 2^log2N blocks of 128·r bytes, p lanes. The default takes 16 MiB and
// a few tens of milliseconds per hash, so a sign-in stays quick while guessing stays slow.
struct ScryptParams {
    int log2N = 14;
    int r = 8;
    int p = 1;
    bool operator==(const ScryptParams &) const = default;
};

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
    // same time wherever the hashes differ. A malformed or unreasonably costly text is false.
    static bool verify(const QString &password, const QString &encoded);
    // True when `encoded` was made with other costs than `params` (or is not a hash of ours):
    // hash the password again after the next successful verify.
    static bool needsRehash(const QString &encoded, const ScryptParams &params = defaultParams());

    // A key made from a password rather than a hash to keep: keySettings() writes a fresh salt
    // and the costs as "$scrypt$ln=14,r=8,p=1$<salt>"; deriveKey() gives the 32 bytes the same
    // password and settings always give. Malformed or unreasonably costly settings are an Error.
    static Result<QString> keySettings(const ScryptParams &params = defaultParams());
    static Result<QByteArray> deriveKey(const QString &password, const QString &settings);
};

} // namespace platform::settings

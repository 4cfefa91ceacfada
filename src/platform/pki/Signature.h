#pragma once

#include "platform/Result.h"

#include <QByteArray>

namespace platform::pki {

// Detached signatures of downloaded files: SHA-256 digest, signed with the publisher's key
// (RSA PKCS#1 v1.5 or any key type OpenSSL signs with a digest). Keys are PEM text.

// Fails with code "pki.signature" unless `signature` was made over exactly `data` by the
// private half of `publicKeyPem`; "pki.key.format" when the key does not parse.
Status verifyDetached(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature);

// The publisher's side: signs `data` with an unencrypted PEM private key.
Result<QByteArray> signDetached(const QByteArray &privateKeyPem, const QByteArray &data);

} // namespace platform::pki

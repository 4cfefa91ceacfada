#pragma once

#include "platform/Result.h"

#include <QByteArray>

namespace platform::pki {

class Certificate;
class PrivateKey;

// Signs an XML document with an enveloped XML-DSig signature appended to its root: Canonical
// XML 1.0 without comments, RSA-SHA1, one reference to the whole document (URI "") with the
// enveloped-signature transform and a SHA-1 digest, and a KeyInfo carrying the certificate's
// issuer and serial number and the certificate itself. Returns the signed document in UTF-8.
// Fails with a Parse error when the input is not well-formed, a Crypto error when the key does
// not belong to the certificate or the signing fails.
Result<QByteArray> signEnveloped(const QByteArray &document, const PrivateKey &key,
                                 const Certificate &certificate);

} // namespace platform::pki

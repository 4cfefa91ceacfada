#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform::text {

// Hexadecimal and Base64 (RFC 4648, standard alphabet, padded) of byte arrays: digests,
// signatures, seals, certificate serial numbers and file contents.
//
// Encoders never break lines. Decoders skip XML white space (blank, tab, CR, LF), since an
// xs:base64Binary value may be line-wrapped, and refuse anything else that is not part of the
// encoding with an ErrorKind::Parse error; they never return a partial result.

// Two upper-case digits per byte; empty for no bytes.
QString toHex(QByteArrayView bytes);
// Digits in either case; an odd number of digits is an error. Empty text gives no bytes.
Result<QByteArray> fromHex(QStringView text);

// Padded Base64; empty for no bytes.
QString toBase64(QByteArrayView bytes);
// Requires the padding (a multiple of four characters once white space is skipped) and "=" only
// at the end. Empty text gives no bytes.
Result<QByteArray> fromBase64(QStringView text);

} // namespace platform::text

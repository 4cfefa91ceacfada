#pragma once

// Internal to the pki layer: turns OpenSSL's error queue into one platform::Error.

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace platform::pki::detail {

// Drains the thread's OpenSSL error queue into the detail text (library reasons only, never
// key material or passwords).
Error opensslError(ErrorKind kind, const QString &code, const QString &message);

// Reads a whole file for parsing; certificates, keys and PFX files are small, so anything over
// a few megabytes is refused rather than read.
Result<QByteArray> readSmallFile(const QString &path, const QString &what);

// True when the data is PEM text ("-----BEGIN" after leading blanks).
bool looksLikePem(const QByteArray &data);

} // namespace platform::pki::detail

/*
 * Supports the rest of the layer with error reporting and file loading: it turns OpenSSL's queued
 * failures into one error, reads key and bundle files under a size limit, and tells PEM text from
 * binary data.
 */
#include "platform/pki/OpenSslError.h"

#include <QFile>
#include <QStringList>

#include <openssl/err.h>

namespace platform::pki::detail {

namespace {
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
}

Error opensslError(ErrorKind kind, const QString &code, const QString &message)
{
    QStringList reasons;
    // ERR_get_error removes the oldest entry and returns 0 once the queue is empty, which ends the
    // loop.
    while (const unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        reasons << QString::fromLatin1(buf);
    }
    return Error{kind, code, message, reasons.join(QStringLiteral("; "))};
}

Result<QByteArray> readSmallFile(const QString &path, const QString &what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("pki.io"),
                     QStringLiteral("No se pudo abrir el archivo ") + what,
                     path + QStringLiteral(": ") + file.errorString()};
    // Tested before reading, so an oversized file is not loaded; exactly 4194304 bytes still pass.
    if (file.size() > kMaxFileBytes)
        return Error{ErrorKind::Io, QStringLiteral("pki.io"),
                     QStringLiteral("El archivo ") + what + QStringLiteral(" es demasiado grande"), path};
    QByteArray data = file.readAll();
    // readAll does not report failure itself: an empty result may be an empty file or a failed
    // read, and only the error state tells them apart.
    if (file.error() != QFileDevice::NoError)
        return Error{ErrorKind::Io, QStringLiteral("pki.io"),
                     QStringLiteral("No se pudo leer el archivo ") + what,
                     path + QStringLiteral(": ") + file.errorString()};
    return data;
}

bool looksLikePem(const QByteArray &data)
{
    return data.trimmed().startsWith("-----BEGIN");
}

} // namespace platform::pki::detail

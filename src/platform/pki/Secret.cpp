/*
 * Overwrites secrets with OPENSSL_cleanse, which compilers do not remove as they may a plain
 * memset, before emptying them.
 */
#include "platform/pki/Secret.h"

#include <openssl/crypto.h>

namespace platform::pki {

void wipe(QByteArray &secret)
{
    if (!secret.isEmpty())
        OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    secret.clear();
}

void wipe(QString &secret)
{
    // The size counts UTF-16 units of two bytes, so 8 units mean 16 bytes to overwrite.
    if (!secret.isEmpty())
        OPENSSL_cleanse(secret.data(), size_t(secret.size()) * sizeof(QChar));
    secret.clear();
}

} // namespace platform::pki

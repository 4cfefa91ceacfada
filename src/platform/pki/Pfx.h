#pragma once

#include "platform/Result.h"
#include "platform/pki/Certificate.h"
#include "platform/pki/Keys.h"

#include <QByteArray>
#include <QString>

namespace platform::pki {

struct PfxContents {
    PrivateKey key;
    Certificate certificate;
};

// A PKCS#12 (PFX) bundle of the key and its certificate, protected by the password. Refuses a
// key that does not belong to the certificate.
Result<QByteArray> makePfx(const PrivateKey &key, const Certificate &certificate, const QByteArray &password,
                           const QString &friendlyName = {});
// Writes the bundle atomically to path, readable and writable by the user only (mode 0600).
Status writePfxFile(const QString &path, const PrivateKey &key, const Certificate &certificate,
                    const QByteArray &password, const QString &friendlyName = {});

// Checks the bundle's integrity seal (MAC) with the password; fails with "pki.pfx.password" when
// the password does not match, "pki.pfx.format" when the data is not a PFX.
Status verifyPfx(const QByteArray &pfx, const QByteArray &password);

// The key and certificate of a bundle, kept in memory.
Result<PfxContents> readPfx(const QByteArray &pfx, const QByteArray &password);
Result<PfxContents> readPfxFile(const QString &path, const QByteArray &password);

} // namespace platform::pki

// The provider doubles run by hand keep their TLS certificate across restarts, so that the CA the
// operator chose once in the provider form keeps opening the connection.

#include "fakes/LoopbackServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An unreadable file and an empty one both come back as an empty array, so the test below first
// asserts that the certificate it starts from has content.
QByteArray contenido(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(DoblesLocalesTest, theCertificateIsKeptWhileValidAndMadeAgainOtherwise)
{
    QTemporaryDir carpeta;
    const QString cer = fakes::CertificadoLocalDuradero(carpeta.path());
    ASSERT_FALSE(cer.isEmpty());
    const QByteArray primero = contenido(cer);
    ASSERT_FALSE(primero.isEmpty());

    // A restart: the same certificate.
    EXPECT_EQ(fakes::CertificadoLocalDuradero(carpeta.path()), cer);
    EXPECT_EQ(contenido(cer), primero);

    // The cases run in order on the same folder. Each starts from the valid pair that the case
    // before it left behind and spoils that pair in one way.
    const struct {
        const char *porque;
        std::function<void()> prepara;
    } casos[] = {
        {"it ends within a day",
         [&] { ASSERT_FALSE(fakes::CreaCertificadoLocal(carpeta.path(), 1).isEmpty()); }},
        {"its key is gone", [&] { QFile::remove(carpeta.filePath(QStringLiteral("local.key"))); }},
        {"the key beside it is another certificate's",
         [&] {
             QTemporaryDir otra;
             ASSERT_FALSE(fakes::CreaCertificadoLocal(otra.path()).isEmpty());
             // QFile::copy does not overwrite an existing file, so the current key has to go
             // before the other one takes its place.
             QFile::remove(carpeta.filePath(QStringLiteral("local.key")));
             ASSERT_TRUE(QFile::copy(otra.filePath(QStringLiteral("local.key")),
                                     carpeta.filePath(QStringLiteral("local.key"))));
         }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.porque);
        c.prepara();
        // Read after prepara, since the first case writes a certificate itself. Compared with the
        // bytes from before that step, the short-lived certificate would already look new and the
        // check would pass without any renewal.
        const QByteArray antes = contenido(cer);
        EXPECT_EQ(fakes::CertificadoLocalDuradero(carpeta.path()), cer);
        const QByteArray nuevo = contenido(cer);
        EXPECT_NE(nuevo, antes) << "a new certificate was made";
        EXPECT_EQ(fakes::CertificadoLocalDuradero(carpeta.path()), cer);
        EXPECT_EQ(contenido(cer), nuevo) << "and it is kept from then on";
    }
}

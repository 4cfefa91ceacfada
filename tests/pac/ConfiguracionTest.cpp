/*
 * Checks how the PAC settings are read from an ini file together with a sealed secret, and which
 * addresses the program accepts for calls. The first test reads the defaults, writes values, syncs
 * and reads them back, so it covers both the conversion of values and what ends up on disk. The
 * second runs a table of addresses through the check, with plain HTTP allowed or not.
 */
#include "pac/Configuracion.h"

#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ConfiguracionPac, readFromSettingsWithTheResellerPasswordSealed)
{
    // Declared first so that it is destroyed last: the key store and the ini file both live inside
    // this directory.
    QTemporaryDir dir;
    auto store = platform::settings::SecretStore::open(dir.filePath(QStringLiteral("llaves")));
    ASSERT_TRUE(store.ok());
    platform::settings::Settings ajustes(dir.filePath(QStringLiteral("ajustes.ini")));

    // Read before anything is written, so these are the values of an installation that has not
    // been configured.
    const auto defecto = pac::LeeConfiguracionPac(ajustes, &*store);
    EXPECT_TRUE(defecto.directorio.isEmpty()) << "no address is built in";
    EXPECT_TRUE(defecto.direccionDfacture.isEmpty());
    EXPECT_TRUE(defecto.direccionCancelacionAteb.isEmpty());
    EXPECT_FALSE(defecto.permiteHttp);

    // The blanks are deliberate, as is the one that ends the Ateb cancellation address: both must
    // come back trimmed.
    ajustes.setValue(QString::fromLatin1(pac::clave::Directorio), QStringLiteral(" https://dir.example "));
    ajustes.setValue(QString::fromLatin1(pac::clave::DireccionDfacture),
                     QStringLiteral("https://df.example/WSTimbradoSOAP.svc"));
    ajustes.setValue(QString::fromLatin1(pac::clave::UsuarioDfacture), QStringLiteral("DIS010101AB1"));
    // Stored in seconds and read back in milliseconds, so 45 becomes 45000 in soap.timeoutMs.
    ajustes.setInteger(QString::fromLatin1(pac::clave::TiempoEspera), 45);
    ajustes.setValue(QString::fromLatin1(pac::clave::DireccionCancelacionAteb),
                     QStringLiteral("https://ateb.example/CancelacionServices/CancelacionServices.asmx "));
    ajustes.setValue(QString::fromLatin1(pac::clave::RfcPacAteb), QStringLiteral("PAC070101AB1"));
    ajustes.setBoolean(QString::fromLatin1(pac::clave::PermiteHttp), true);
    ASSERT_TRUE(ajustes
                    .setSecret(QString::fromLatin1(pac::clave::PasswordDfacture),
                               QStringLiteral("Clave#2024"), *store)
                    .ok());
    // Brings the values to disk. The raw read of the ini file further down would prove nothing
    // about the password if the file had not been written yet.
    ASSERT_TRUE(ajustes.sync().ok());

    const auto c = pac::LeeConfiguracionPac(ajustes, &*store);
    EXPECT_EQ(c.directorio, u"https://dir.example");
    EXPECT_EQ(c.usuarioDfacture, u"DIS010101AB1");
    EXPECT_EQ(c.passwordDfacture, u"Clave#2024");
    EXPECT_EQ(c.soap.timeoutMs, 45000);
    EXPECT_EQ(c.direccionCancelacionAteb,
              u"https://ateb.example/CancelacionServices/CancelacionServices.asmx");
    EXPECT_EQ(c.rfcPacAteb, u"PAC070101AB1");
    EXPECT_TRUE(c.permiteHttp);
    QFile ini(ajustes.fileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("Clave#2024"));

    EXPECT_TRUE(pac::LeeConfiguracionPac(ajustes, nullptr).passwordDfacture.isEmpty())
        << "without the secret store the password stays unknown";
}

// RevisaDireccion answers with a text, and an empty one means the address is accepted. The scheme
// is matched without regard to case, and a port and a query are allowed. permiteHttp opens the way
// for http alone: ftp, file, an empty string and an address without a scheme stay refused even
// when it is set, and https without a host is refused as well.
TEST(ConfiguracionPac, addressesThatMayBeCalled)
{
    pac::ConfiguracionPac c;
    struct Caso {
        const char *url;
        bool permiteHttp;
        bool valida;
    };
    const Caso casos[] = {
        {"https://pac.example/ws.asmx", false, true},
        {"HTTPS://pac.example:8443/x?wsdl", false, true},
        {"http://pac.example/ws.asmx", false, false},
        {"http://pac.example/ws.asmx", true, true},
        {"ftp://pac.example/x", true, false},
        {"file:///etc/passwd", true, false},
        {"https:///sin-host", false, false},
        {"", true, false},
        {"pac.example/ws", true, false},
    };
    for (const auto &k : casos) {
        c.permiteHttp = k.permiteHttp;
        EXPECT_EQ(pac::RevisaDireccion(QString::fromLatin1(k.url), c).isEmpty(), k.valida) << k.url;
    }
}

} // namespace

#include "platform/ui/DesktopWarmup.h"

#include "support/BusSesion.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The connections on the bus other than the one that asks (unique names, ":1.N").
int otrasConexiones(const QString &direccion)
{
    const QString nombre = QStringLiteral("sonda");
    int n = -1;
    {
        QDBusConnection sonda = QDBusConnection::connectToBus(direccion, nombre);
        if (sonda.isConnected()) {
            const QStringList nombres = sonda.interface()->registeredServiceNames().value();
            n = int(nombres.filter(QRegularExpression(QStringLiteral("^:"))).size()) - 1;
        }
    }
    QDBusConnection::disconnectFromBus(nombre);
    return n;
}

// Run in a process of its own each: the session bus is made once per process. The warm-up before
// the application object reads fontconfig's files and joins no bus, whatever the environment names.
TEST(DesktopWarmup, joinsNoBusBeforeTheApplication)
{
    testsupport::BusSesion bus;
    if (bus.direccion.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool nombrado : {false, true}) {
        EXPECT_EXIT(
            {
                qputenv("DBUS_SESSION_BUS_ADDRESS", bus.direccion.toUtf8());
                if (nombrado)
                    qputenv("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/at-spi");
                else
                    qunsetenv("AT_SPI_BUS_ADDRESS");
                {
                    platform::ui::DesktopWarmup calentamiento;
                    calentamiento.finish();
                }
                const int otras = otrasConexiones(bus.direccion);
                std::fprintf(stderr, "otras=%d\n", otras);
                // A daemon left running would hold the test's pipe open.
                bus.termina();
                std::exit(otras == 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "otras=")
            << (nombrado ? "with the accessibility bus named" : "with a session bus only");
    }
}

} // namespace

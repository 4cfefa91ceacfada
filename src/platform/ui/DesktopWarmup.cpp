#include "platform/ui/DesktopWarmup.h"

#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

namespace platform::ui {

DesktopWarmup::DesktopWarmup()
    : m_thread([] {
          FcInit();
          if (qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
              QDBusConnection::sessionBus();
      })
{
}

DesktopWarmup::~DesktopWarmup()
{
    finish();
}

void DesktopWarmup::finish()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace platform::ui

/*
 * Runs fontconfig's initialisation on a thread that finish() or the destructor joins.
 */
#include "platform/ui/DesktopWarmup.h"

#include <fontconfig/fontconfig.h>

namespace platform::ui {

DesktopWarmup::DesktopWarmup() : m_thread([] { FcInit(); }) {}

DesktopWarmup::~DesktopWarmup()
{
    finish();
}

void DesktopWarmup::finish()
{
    // Already joined when the destructor runs after finish().
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace platform::ui

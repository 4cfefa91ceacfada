/*
 * Runs fontconfig's initialisation on a thread that lives no longer than the object.
 */
#include "platform/ui/FontConfigWarmup.h"

#include <fontconfig/fontconfig.h>

namespace platform::ui {

FontConfigWarmup::FontConfigWarmup() : m_thread([] { FcInit(); }) {}

FontConfigWarmup::~FontConfigWarmup()
{
    m_thread.join();
}

} // namespace platform::ui

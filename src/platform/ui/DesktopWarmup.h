#pragma once

#include <thread>

namespace platform::ui {

// Has fontconfig parse its configuration files (several milliseconds) on a thread of its own,
// begun before the application object, while connecting to the display leaves a core idle: the
// first text the program shows would otherwise wait for it. The library makes whoever asks second
// use the first one's result. Nothing else is touched before the application object.
class DesktopWarmup {
public:
    DesktopWarmup();
    ~DesktopWarmup();
    DesktopWarmup(const DesktopWarmup &) = delete;
    DesktopWarmup &operator=(const DesktopWarmup &) = delete;

    // Waits for the thread. Called before anything that must not race another thread (the
    // default locale) and ahead of the first widget; the destructor waits too.
    void finish();

private:
    std::thread m_thread;
};

} // namespace platform::ui

#pragma once

#include <thread>

namespace platform::ui {

// Does on a thread of its own, begun before the application object, what the first text the
// program shows would otherwise wait for while connecting to the display leaves a core idle:
// - fontconfig parses every configuration file (several milliseconds); the library makes whoever
//   asks second use the first one's result;
// - the session bus is connected (a thread of Qt's and a few round trips to the bus), which the
//   first widget with text asks for to find the accessibility bus. Qt keeps the one connection
//   for the process, so the accessibility bridge then finds it made. Left alone when the
//   accessibility bus is named in the environment, as the bridge then never asks.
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

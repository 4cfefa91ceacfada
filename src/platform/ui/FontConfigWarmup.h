#pragma once

#include <thread>

namespace platform::ui {

// Reads the system's font configuration on a thread of its own, begun before the application
// object: the first text the program lays out would otherwise wait for the parsing of every
// configuration file (several milliseconds), while connecting to the display leaves a core idle.
// The library makes whoever asks second use the first one's result.
class FontConfigWarmup {
public:
    FontConfigWarmup();
    ~FontConfigWarmup();
    FontConfigWarmup(const FontConfigWarmup &) = delete;
    FontConfigWarmup &operator=(const FontConfigWarmup &) = delete;

private:
    std::thread m_thread;
};

} // namespace platform::ui

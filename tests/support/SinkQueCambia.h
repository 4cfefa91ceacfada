#pragma once

// The sinks of a workstation at which something happens while a message is on screen.

#include "platform/MessageSink.h"

#include <functional>
#include <utility>

namespace testsupport {

// Records and answers as the test's sink does; when a window asks, `alPreguntar` runs first (once):
// the change made at another workstation while the question waits for its answer.
class SinkQueCambia : public platform::RecordingSink {
public:
    platform::Answer show(const platform::Message &m) override
    {
        if (m.buttons == platform::Buttons::YesNo && alPreguntar)
            std::exchange(alPreguntar, nullptr)();
        return RecordingSink::show(m);
    }
    std::function<void()> alPreguntar;
};

// Records and answers as the test's sink does; `alMostrar` runs first on every message: what a test
// does while a message is on screen (another workstation at work, an operator slow to answer).
class SinkQueMira : public platform::RecordingSink {
public:
    platform::Answer show(const platform::Message &m) override
    {
        if (alMostrar)
            alMostrar(m);
        return RecordingSink::show(m);
    }
    std::function<void(const platform::Message &)> alMostrar;
};

} // namespace testsupport

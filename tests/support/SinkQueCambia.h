#pragma once

// The sink of a workstation whose operator is changed elsewhere while a question is on screen.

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

} // namespace testsupport

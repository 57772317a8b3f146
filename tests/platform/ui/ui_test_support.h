#pragma once
// What the window-layer tests share: Qt offscreen, pumping with a deadline and a window that
// records what it receives (and, through test_env.h, waiting with a deadline).
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/types.h"
#include "tests/support/test_env.h"

namespace vqr::test {

// Path of a helper program built beside the tests.
std::string helper_path(const char* name);

// Pumps the UI thread's messages (dispatching them) until `done` or the time-out.
bool pump_until(const std::function<bool()>& done, int timeout_ms);

// A hidden plain window that records every message and answers with `answer` (0 if empty).
struct Recorder {
    explicit Recorder(std::function<platform::ui::LResult(const platform::ui::Msg&)> answer = {});
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Messages received with this number, in order.
    std::vector<platform::ui::Msg> received(platform::ui::Uint message) const;

    platform::ui::Hwnd hwnd = 0;
    std::vector<platform::ui::Msg> messages;
    std::vector<std::string> copydata;  // payloads of WM_COPYDATA, in order
    std::function<platform::ui::LResult(const platform::ui::Msg&)> answer;
};

}  // namespace vqr::test

#pragma once
// The notice window of the progress tests: a child process owning a real window, whose received
// messages are read back line by line.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace vqr::test {

struct Notice {
    std::uint32_t message;
    std::uint64_t wParam;
    std::int64_t lParam;
};

class NoticeWindow {
public:
    NoticeWindow();
    std::uint32_t hwnd() const { return hwnd_; }
    // The next message received; nullopt when the window's process ended.
    std::optional<Notice> next();
    // The next message with this number, skipping others.
    std::optional<Notice> next(std::uint32_t message);
    // Ends the window's process and answers the messages it had not yet been asked for.
    std::vector<Notice> rest();

private:
    ChildProcess child_;
    std::uint32_t hwnd_ = 0;
};

}  // namespace vqr::test

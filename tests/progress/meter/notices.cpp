/*
 * Implements NoticeWindow, which starts the progress_notice_window program as a child process and
 * reads its output. The constructor takes the window handle from the first "ready" line and throws
 * if that line is missing or malformed. next() parses each later line into a Notice, and rest()
 * stops the child and collects what is left. A line that fails to parse ends next()'s search with
 * nullopt, while rest() skips it.
 */
#include "tests/progress/meter/notices.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "tests/support/test_env.h"

namespace vqr::test {

NoticeWindow::NoticeWindow() : child_(bin_dir() / "progress_notice_window", {}) {
    const auto ready = child_.read_line();
    if (!ready || std::sscanf(ready->c_str(), "ready %u", &hwnd_) != 1) throw std::runtime_error("no notice window");
}

namespace {

std::optional<Notice> parse(const std::string& line) {
    Notice n{};
    unsigned long w = 0;
    long l = 0;
    if (std::sscanf(line.c_str(), "%u %lu %ld", &n.message, &w, &l) != 3) return std::nullopt;
    n.wParam = w;
    n.lParam = l;
    return n;
}

}  // namespace

std::optional<Notice> NoticeWindow::next() {
    const auto line = child_.read_line();
    return line ? parse(*line) : std::nullopt;
}

std::vector<Notice> NoticeWindow::rest() {
    std::vector<Notice> out;
    // Posted messages may still be on their way through the window's queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    child_.kill(SIGTERM);
    for (auto line = child_.read_line(); line; line = child_.read_line())
        if (auto n = parse(*line)) out.push_back(*n);
    return out;
}

std::optional<Notice> NoticeWindow::next(std::uint32_t message) {
    for (auto n = next(); n; n = next())
        if (n->message == message) return n;
    return std::nullopt;
}

}  // namespace vqr::test

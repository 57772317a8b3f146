#include "platform/core/stop_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>

namespace vqr::platform {
namespace {

std::atomic<bool> g_stop{false};
int g_stopEvent = -1;  // written by the handler, so a wait in poll() wakes

void on_stop(int) {
    g_stop = true;
    const std::uint64_t one = 1;
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(g_stopEvent, &one, sizeof one);
    errno = saved;
}

}  // namespace

void watch_stop_signals() {
    if (g_stopEvent < 0) g_stopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool stop_requested() { return g_stop; }

bool wait_for_stop(std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    while (!g_stop) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{g_stopEvent, POLLIN, 0};
        // Without the event (no descriptor to be had) the wait still ends at its time-out.
        ::poll(&fd, g_stopEvent < 0 ? 0 : 1, static_cast<int>(left.count()) + 1);
    }
    return true;
}

}  // namespace vqr::platform

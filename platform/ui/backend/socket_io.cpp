/*
 * Sends and receives length-prefixed frames on stream sockets. write_frame prepends a 4-byte
 * little-endian length and loops on send until every byte is out. read_frame reads the prefix and
 * then the body through read_exact. Both reads share one deadline, so the timeout covers the whole
 * frame. While waiting, poll can also watch a wake fd; when it turns readable, on_wake runs and
 * the wait resumes.
 */
#include "platform/ui/backend/socket_io.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

namespace vqr::platform::ui::backend {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left before `deadline`, or -1 when there is none.
int remaining_ms(const std::optional<Clock::time_point>& deadline) {
    // Clamping a passed deadline to 0 makes poll return at once, so the read times out instead of
    // blocking.
    if (!deadline) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// on_wake is held by reference, so a Waiter must not outlive the read_frame call that made it.
struct Waiter {
    std::optional<Clock::time_point> deadline;
    int wake_fd;
    const std::function<void()>& on_wake;
};

bool read_exact(int fd, char* out, std::size_t n, const Waiter& w) {
    std::size_t got = 0;
    while (got < n) {
        // Only one pollfd is passed when wake_fd is negative. After EINTR the loop polls again
        // with the time left recomputed. If both fds are ready, on_wake runs first and the socket
        // is polled again. A recv of 0 means the peer closed.
        pollfd p[2] = {{fd, POLLIN, 0}, {w.wake_fd, POLLIN, 0}};
        const int r = ::poll(p, w.wake_fd >= 0 ? 2 : 1, remaining_ms(w.deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        if (w.wake_fd >= 0 && p[1].revents != 0) {
            w.on_wake();
            continue;
        }
        const ssize_t k = ::recv(fd, out + got, n - got, 0);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        got += static_cast<std::size_t>(k);
    }
    return true;
}

}  // namespace

bool write_frame(int fd, std::string_view body) {
    // An oversized body is refused before anything is sent, so the stream never holds part of a
    // frame.
    if (body.size() > kMaxFrameBytes) return false;
    std::string frame;
    frame.reserve(4 + body.size());
    // Low byte first: a 300-byte body gets the prefix 2C 01 00 00. MSG_NOSIGNAL turns a closed
    // peer into an error return rather than SIGPIPE.
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((body.size() >> (8 * i)) & 0xFF));
    frame.append(body);
    std::size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t k = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        sent += static_cast<std::size_t>(k);
    }
    return true;
}

std::optional<std::string> read_frame(int fd, int timeout_ms, int wake_fd, const std::function<void()>& on_wake) {
    Waiter w{std::nullopt, wake_fd, on_wake};
    if (timeout_ms >= 0) w.deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    unsigned char prefix[4];
    if (!read_exact(fd, reinterpret_cast<char*>(prefix), sizeof(prefix), w)) return std::nullopt;
    const std::size_t n = static_cast<std::size_t>(prefix[0]) | (static_cast<std::size_t>(prefix[1]) << 8) |
                          (static_cast<std::size_t>(prefix[2]) << 16) | (static_cast<std::size_t>(prefix[3]) << 24);
    // The length is checked before the body buffer is allocated, so a broken prefix cannot ask for
    // up to 4 GiB.
    if (n > kMaxFrameBytes) return std::nullopt;
    std::string body(n, '\0');
    if (!read_exact(fd, body.data(), n, w)) return std::nullopt;
    return body;
}

}  // namespace vqr::platform::ui::backend

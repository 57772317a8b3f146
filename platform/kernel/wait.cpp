#include "platform/kernel/wait.h"

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/unique_fd.h"

namespace vqr::platform {

UniqueFd open_pidfd(int pid) { return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))); }

namespace kernel {
namespace {

using clock = std::chrono::steady_clock;

std::size_t page_size() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

// The word is shared between processes, so the futex calls are the shared (not private) ones.
long futex(std::uint32_t* word, int op, std::uint32_t value, const timespec* timeout, std::uint32_t bits) {
    return ::syscall(SYS_futex, word, op, value, timeout, nullptr, bits);
}

// Watches the pid file descriptors on a thread of its own while it lives; the end of one of their
// processes notifies the word. Without a thread (none can be made) nothing is watched.
class EndWatch {
public:
    EndWatch(const WakeWord& word, std::span<const int> pidfds) {
        if (pidfds.empty()) return;
        stop_ = UniqueFd(::eventfd(0, EFD_CLOEXEC));
        if (!stop_) return;
        fds_.push_back(pollfd{stop_.get(), POLLIN, 0});
        for (const int fd : pidfds) fds_.push_back(pollfd{fd, POLLIN, 0});
        try {
            thread_ = std::thread([this, &word] { watch(word); });
        } catch (const std::system_error&) {
            fds_.clear();
        }
    }
    ~EndWatch() {
        if (!thread_.joinable()) return;
        const std::uint64_t one = 1;
        while (::write(stop_.get(), &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

private:
    void watch(const WakeWord& word) {
        while (::poll(fds_.data(), fds_.size(), -1) < 0) {
            if (errno != EINTR) return;
        }
        if (fds_.front().revents == 0) word.notify();  // a process ended, not our stop
    }

    UniqueFd stop_;
    std::vector<pollfd> fds_;
    std::thread thread_;
};

}  // namespace

Deadline::Deadline(std::uint32_t timeoutMs) {
    if (timeoutMs != kInfinite) at_ = clock::now() + std::chrono::milliseconds(timeoutMs);
}

bool Deadline::passed() const { return at_ && clock::now() >= *at_; }

std::optional<WakeWord> WakeWord::map(int fd) {
    void* page = ::mmap(nullptr, page_size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (page == MAP_FAILED) return std::nullopt;
    return WakeWord(page);
}

WakeWord::WakeWord(WakeWord&& o) noexcept : page_(std::exchange(o.page_, nullptr)) {}

WakeWord& WakeWord::operator=(WakeWord&& o) noexcept {
    if (this != &o) {
        if (page_) ::munmap(page_, page_size());
        page_ = std::exchange(o.page_, nullptr);
    }
    return *this;
}

WakeWord::~WakeWord() {
    if (page_) ::munmap(page_, page_size());
}

std::uint32_t* WakeWord::word() const { return static_cast<std::uint32_t*>(page_) + kWakeOffset / 4; }

std::uint32_t WakeWord::load() const { return std::atomic_ref<std::uint32_t>(*word()).load(std::memory_order_acquire); }

void WakeWord::notify() const {
    std::atomic_ref<std::uint32_t>(*word()).fetch_add(1, std::memory_order_acq_rel);
    futex(word(), FUTEX_WAKE, INT_MAX, nullptr, 0);
}

bool WakeWord::sleep(std::uint32_t seen, std::span<const int> pidfds, const Deadline& deadline) const {
    const EndWatch watch(*this, pidfds);
    timespec at{};
    const timespec* limit = nullptr;
    if (const auto when = deadline.at()) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when->time_since_epoch()).count();
        at.tv_sec = static_cast<time_t>(ns / 1000000000);
        at.tv_nsec = static_cast<long>(ns % 1000000000);
        limit = &at;
    }
    // An absolute time on CLOCK_MONOTONIC, which steady_clock is; a word that moved already
    // returns at once (EAGAIN), as does a signal (EINTR).
    return futex(word(), FUTEX_WAIT_BITSET, seen, limit, FUTEX_BITSET_MATCH_ANY) == 0 || errno != ETIMEDOUT;
}

}  // namespace kernel
}  // namespace vqr::platform

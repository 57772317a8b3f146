#pragma once
// Blocking waits of the kernel objects: timeouts as the system's callers give them, and the wake
// word every object file carries.
//
// A waiter sleeps in the kernel on the object's wake word (a futex in the shared mapping of the
// object file) and every change a waiter may wait for bumps the word and wakes the sleepers: a
// set, a release, a handle opening or closing. A process that dies changes objects too (the
// kernel drops its locks) but bumps nothing, so a wait that must see that also watches the pid
// file descriptors of the processes concerned, and the end of one of them bumps the word.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/core/unique_fd.h"

namespace vqr::platform {

// A timeout that never ends.
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

// A pid file descriptor of the process `pid`, readable once the process has ended; an invalid one
// with errno set when the process is gone or the kernel offers none.
UniqueFd open_pidfd(int pid);

namespace kernel {

// The moment a wait of `timeoutMs` from now gives up; none for kInfinite.
class Deadline {
public:
    explicit Deadline(std::uint32_t timeoutMs);
    bool passed() const;
    // Absolute CLOCK_MONOTONIC time, or nullopt for no limit.
    std::optional<std::chrono::steady_clock::time_point> at() const { return at_; }

private:
    std::optional<std::chrono::steady_clock::time_point> at_;
};

// The 32-bit wake word at `kWakeOffset` of an object file, mapped shared; unmapped on destruction.
class WakeWord {
public:
    static constexpr long kWakeOffset = 8;
    // The least size of an object file, so that the word lies inside it.
    static constexpr long kFileSize = 16;

    // Maps the word of the open object file `fd`, which is at least kFileSize bytes long.
    static std::optional<WakeWord> map(int fd);

    WakeWord(WakeWord&& o) noexcept;
    WakeWord& operator=(WakeWord&& o) noexcept;
    WakeWord(const WakeWord&) = delete;
    WakeWord& operator=(const WakeWord&) = delete;
    ~WakeWord();

    std::uint32_t load() const;
    // Bumps the word and wakes every thread of every process that sleeps on it.
    void notify() const;
    // Sleeps while the word still holds `seen`, until it is woken, until one of the processes of
    // `pidfds` ends (which bumps the word for every waiter) or until `deadline`; false at the
    // deadline. May return early: the caller asks again what it waits for.
    bool sleep(std::uint32_t seen, std::span<const int> pidfds, const Deadline& deadline) const;

private:
    explicit WakeWord(void* page) : page_(page) {}
    std::uint32_t* word() const;

    void* page_ = nullptr;
};

}  // namespace kernel
}  // namespace vqr::platform

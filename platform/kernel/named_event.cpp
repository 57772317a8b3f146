#include "platform/kernel/named_event.h"

#include <unistd.h>

#include <cstring>

namespace vqr::platform {
namespace {

// Object file contents: the signal byte, the reset kind (1 = manual), then a 32-bit count of the
// sets so far. A waiter on a manual-reset event remembers the count when it starts: a set that
// another handle resets again before the waiter looks still wakes it, as every thread waiting at
// the moment of a set is released. A file without the count (two bytes) counts as 0.
constexpr off_t kSignalOffset = 0;
constexpr std::size_t kStateSize = 6;

struct EventState {
    bool signalled = false;
    bool manual = false;
    std::uint32_t sets = 0;
};

std::optional<EventState> read_state(int fd) {
    unsigned char bytes[kStateSize] = {};
    const ssize_t n = ::pread(fd, bytes, sizeof bytes, kSignalOffset);
    if (n < 2) return std::nullopt;
    EventState state{bytes[0] != 0, bytes[1] != 0, 0};
    if (n == static_cast<ssize_t>(kStateSize)) std::memcpy(&state.sets, bytes + 2, sizeof state.sets);
    return state;
}

}  // namespace

std::optional<NamedEvent> NamedEvent::create(std::string_view name, EventReset reset, bool initiallySet,
                                             bool* alreadyExisted) {
    auto file = kernel::ObjectFile::attach(
        kernel::ObjectKind::event, name, kernel::Attach::create,
        [&](int fd, bool existed) {
            const char state[kStateSize] = {initiallySet ? '\1' : '\0', reset == EventReset::manual ? '\1' : '\0'};
            return existed || ::pwrite(fd, state, sizeof state, kSignalOffset) == static_cast<ssize_t>(sizeof state);
        },
        nullptr, alreadyExisted);
    if (!file) return std::nullopt;
    return NamedEvent(std::move(*file));
}

std::optional<NamedEvent> NamedEvent::open(std::string_view name) {
    auto file = kernel::ObjectFile::attach(kernel::ObjectKind::event, name, kernel::Attach::open_existing, nullptr,
                                           nullptr, nullptr);
    if (!file) return std::nullopt;
    return NamedEvent(std::move(*file));
}

bool NamedEvent::set() {
    const int fd = file_.fd();
    const bool done = file_.guarded([fd] {
        const auto state = read_state(fd);
        if (!state) return false;
        unsigned char bytes[kStateSize] = {1, state->manual ? std::uint8_t{1} : std::uint8_t{0}};
        const std::uint32_t sets = state->sets + 1;
        std::memcpy(bytes + 2, &sets, sizeof sets);
        return ::pwrite(fd, bytes, sizeof bytes, kSignalOffset) == static_cast<ssize_t>(sizeof bytes);
    });
    if (done) file_.notify();
    return done;
}

bool NamedEvent::reset() {
    const char cleared = 0;
    return file_.guarded([&] { return ::pwrite(file_.fd(), &cleared, 1, kSignalOffset) == 1; });
}

bool NamedEvent::wait(std::uint32_t timeoutMs) {
    const int fd = file_.fd();
    std::optional<std::uint32_t> startSets;
    file_.guarded([&] {
        if (const auto state = read_state(fd)) startSets = state->sets;
        return true;
    });
    // Only a set wakes the wait; events have no owner whose end could matter.
    return file_.wait_until(timeoutMs, false, [&] {
        return file_.guarded([&] {
            const auto state = read_state(fd);
            if (!state) return false;
            if (state->manual) return state->signalled || (startSets && state->sets != *startSets);
            if (!state->signalled) return false;
            const char cleared = 0;
            // An automatic-reset event is consumed by the one wait that sees it, under the guard.
            return ::pwrite(fd, &cleared, 1, kSignalOffset) == 1;
        });
    });
}

}  // namespace vqr::platform

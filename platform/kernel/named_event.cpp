#include "platform/kernel/named_event.h"

#include <unistd.h>

#include "platform/kernel/wait.h"

namespace vqr::platform {
namespace {

// Object file contents: the signal byte, then the reset kind (1 = manual).
constexpr off_t kSignalOffset = 0;

}  // namespace

std::optional<NamedEvent> NamedEvent::create(std::string_view name, EventReset reset, bool initiallySet,
                                             bool* alreadyExisted) {
    auto file = kernel::ObjectFile::attach(
        kernel::ObjectKind::event, name, kernel::Attach::create,
        [&](int fd, bool existed) {
            const char state[2] = {initiallySet ? '\1' : '\0', reset == EventReset::manual ? '\1' : '\0'};
            return existed || ::pwrite(fd, state, sizeof state, kSignalOffset) == static_cast<ssize_t>(sizeof state);
        },
        nullptr, alreadyExisted);
    if (!file) return std::nullopt;
    return NamedEvent(std::move(*file));
}

std::optional<NamedEvent> NamedEvent::open(std::string_view name) {
    auto file = kernel::ObjectFile::attach(
        kernel::ObjectKind::event, name, kernel::Attach::open_existing, nullptr, nullptr,
        nullptr);
    if (!file) return std::nullopt;
    return NamedEvent(std::move(*file));
}

bool NamedEvent::write_signal(bool signalled) {
    const char byte = signalled ? '\1' : '\0';
    return file_.guarded([&] { return ::pwrite(file_.fd(), &byte, 1, kSignalOffset) == 1; });
}

bool NamedEvent::set() { return write_signal(true); }

bool NamedEvent::reset() { return write_signal(false); }

bool NamedEvent::wait(std::uint32_t timeoutMs) {
    const int fd = file_.fd();
    return poll_until(timeoutMs, [&] {
        return file_.guarded([fd] {
            char state[2] = {};
            if (::pread(fd, state, sizeof state, kSignalOffset) != static_cast<ssize_t>(sizeof state)) return false;
            if (state[0] == 0) return false;
            const char cleared = 0;
            // An automatic-reset event is consumed by the one wait that sees it, under the guard.
            return state[1] != 0 || ::pwrite(fd, &cleared, 1, kSignalOffset) == 1;
        });
    });
}

}  // namespace vqr::platform

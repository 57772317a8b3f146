#pragma once
// Named event shared by the processes of one root.
//
// A manual-reset event stays signalled until reset; an automatic-reset event lets exactly one
// successful wait through and becomes non-signalled again. The state lives in the object file
// and ends with the last handle: the next creator starts from its own initial state.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/kernel/object_file.h"

namespace vqr::platform {

enum class EventReset { manual, automatic };

class NamedEvent {
public:
    // Creates the event or opens the existing one of that name (whose reset kind and state then
    // stay as they are); `alreadyExisted` tells which. Fails for an empty name.
    static std::optional<NamedEvent> create(std::string_view name, EventReset reset, bool initiallySet,
                                            bool* alreadyExisted = nullptr);
    // Opens the event only when one of that name exists.
    static std::optional<NamedEvent> open(std::string_view name);

    NamedEvent(NamedEvent&&) noexcept = default;
    NamedEvent& operator=(NamedEvent&&) noexcept = default;

    bool set();
    bool reset();
    // Waits until the event is signalled, within `timeoutMs` (kInfinite: no limit). A manual-reset
    // event set while the wait runs ends it, even when it is reset before the waiter looks.
    bool wait(std::uint32_t timeoutMs);

private:
    explicit NamedEvent(kernel::ObjectFile file) : file_(std::move(file)) {}

    kernel::ObjectFile file_;
};

}  // namespace vqr::platform

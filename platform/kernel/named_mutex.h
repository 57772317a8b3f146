#pragma once
// Named mutex shared by the processes of one root.
//
// The object exists while any handle of it is open, in any process; ownership belongs to the
// handle that locked it and ends when that handle closes or its process dies (an abandoned mutex
// is simply free for the next locker). Locking is recursive per handle. Threads that need to
// exclude each other use a handle each.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/kernel/object_file.h"

namespace vqr::platform {

class NamedMutex {
public:
    // Creates the mutex or opens the existing one of that name; `alreadyExisted` tells which.
    // `initialOwner` takes ownership only when this call created the mutex. Fails for an empty name.
    static std::optional<NamedMutex> create(std::string_view name, bool* alreadyExisted = nullptr,
                                            bool initialOwner = false);
    // Opens the mutex only when one of that name exists.
    static std::optional<NamedMutex> open(std::string_view name);
    // True when a mutex of that name exists (some handle is open).
    static bool exists(std::string_view name);
    // Waits until no mutex of that name exists: true when gone, false on timeout.
    static bool wait_while_exists(std::string_view name, std::uint32_t timeoutMs);

    NamedMutex(NamedMutex&&) noexcept = default;
    NamedMutex& operator=(NamedMutex&&) noexcept = default;

    // Takes ownership within `timeoutMs` (kInfinite: no limit); true when owned.
    bool lock(std::uint32_t timeoutMs);
    // Gives up one level of ownership; false when this handle does not own the mutex.
    bool unlock();
    bool owned() const { return depth_ > 0; }

private:
    NamedMutex(kernel::ObjectFile file, unsigned depth) : file_(std::move(file)), depth_(depth) {}

    kernel::ObjectFile file_;
    unsigned depth_ = 0;
};

}  // namespace vqr::platform

#pragma once
// Named semaphore of maximum count 1 shared by the processes of one root (a run lock).
//
// The count is taken by a handle and given back through the same handle, from any of its
// threads; it comes back by itself when the handle closes or its process dies. Like the mutex,
// the object exists while any handle of it is open.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/kernel/object_file.h"

namespace vqr::platform {

class NamedSemaphore {
public:
    // Creates the semaphore with its count available, or opens the existing one of that name.
    static std::optional<NamedSemaphore> create(std::string_view name, bool* alreadyExisted = nullptr);
    // Opens the semaphore only when one of that name exists.
    static std::optional<NamedSemaphore> open(std::string_view name);

    // Moving is for handing the handle over before threads share it; the thread lock stays behind.
    NamedSemaphore(NamedSemaphore&& o) noexcept : file_(std::move(o.file_)), held_(o.held_) {}
    NamedSemaphore& operator=(NamedSemaphore&& o) noexcept {
        file_ = std::move(o.file_);
        held_ = o.held_;
        return *this;
    }

    // Takes the count without waiting; false when any handle (this one included) has it.
    bool try_acquire();
    // Takes the count within `timeoutMs` (kInfinite: no limit).
    bool acquire(std::uint32_t timeoutMs);
    // Gives the count back; false when this handle does not have it.
    bool release();

private:
    explicit NamedSemaphore(kernel::ObjectFile file) : file_(std::move(file)) {}

    kernel::ObjectFile file_;
    std::mutex lock_;  // threads of this process sharing the handle
    bool held_ = false;
};

}  // namespace vqr::platform

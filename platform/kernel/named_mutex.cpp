#include "platform/kernel/named_mutex.h"

namespace vqr::platform {

std::optional<NamedMutex> NamedMutex::create(std::string_view name, bool* alreadyExisted, bool initialOwner) {
    bool existed = false;
    bool owner = false;
    // Ownership is taken under the guard, so no other creator can lock the new mutex first.
    auto file = kernel::ObjectFile::attach(
        kernel::ObjectKind::mutex, name, kernel::Attach::create,
        [&](int fd, bool wasThere) {
            owner = initialOwner && !wasThere;
            return !owner || kernel::try_lock_byte(fd, kernel::kOwnerByte);
        },
        nullptr, &existed);
    if (!file) return std::nullopt;
    if (alreadyExisted) *alreadyExisted = existed;
    return NamedMutex(std::move(*file), owner ? 1u : 0u);
}

std::optional<NamedMutex> NamedMutex::open(std::string_view name) {
    auto file = kernel::ObjectFile::attach(kernel::ObjectKind::mutex, name, kernel::Attach::open_existing, nullptr,
                                           nullptr, nullptr);
    if (!file) return std::nullopt;
    return NamedMutex(std::move(*file), 0);
}

bool NamedMutex::exists(std::string_view name) { return kernel::ObjectFile::exists(kernel::ObjectKind::mutex, name); }

bool NamedMutex::wait_while_exists(std::string_view name, std::uint32_t timeoutMs) {
    return kernel::ObjectFile::wait_while_exists(kernel::ObjectKind::mutex, name, timeoutMs);
}

bool NamedMutex::lock(std::uint32_t timeoutMs) {
    if (depth_ > 0) {
        ++depth_;
        return true;
    }
    const int fd = file_.fd();
    // Without a limit the lock wait itself blocks, and the kernel ends it when the owner lets go or
    // dies; with one, the owner's unlock or close, or the end of a holder, wakes the wait.
    const bool taken =
        timeoutMs == kInfinite
            ? kernel::lock_byte_blocking(fd, kernel::kOwnerByte)
            : file_.wait_until(timeoutMs, true, [fd] { return kernel::try_lock_byte(fd, kernel::kOwnerByte); });
    if (taken) depth_ = 1;
    return taken;
}

bool NamedMutex::unlock() {
    if (depth_ == 0) return false;
    if (--depth_ == 0) {
        kernel::unlock_byte(file_.fd(), kernel::kOwnerByte);
        file_.notify();
    }
    return true;
}

}  // namespace vqr::platform

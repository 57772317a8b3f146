#include "platform/kernel/named_semaphore.h"

namespace vqr::platform {
namespace {

std::optional<kernel::ObjectFile> attach(std::string_view name, kernel::Attach how, bool* alreadyExisted) {
    return kernel::ObjectFile::attach(kernel::ObjectKind::semaphore, name, how, nullptr, nullptr, alreadyExisted);
}

}  // namespace

std::optional<NamedSemaphore> NamedSemaphore::create(std::string_view name, bool* alreadyExisted) {
    auto file = attach(name, kernel::Attach::create, alreadyExisted);
    if (!file) return std::nullopt;
    return NamedSemaphore(std::move(*file));
}

std::optional<NamedSemaphore> NamedSemaphore::open(std::string_view name) {
    auto file = attach(name, kernel::Attach::open_existing, nullptr);
    if (!file) return std::nullopt;
    return NamedSemaphore(std::move(*file));
}

bool NamedSemaphore::try_acquire() {
    std::lock_guard guard(lock_);
    // The lock of a handle's own file description would be granted again, so the flag decides first.
    if (held_) return false;
    held_ = kernel::try_lock_byte(file_.fd(), kernel::kOwnerByte);
    return held_;
}

bool NamedSemaphore::acquire(std::uint32_t timeoutMs) {
    // The holder's release or close, or the end of a holder's process, wakes the wait.
    return file_.wait_until(timeoutMs, true, [this] { return try_acquire(); });
}

bool NamedSemaphore::release() {
    std::lock_guard guard(lock_);
    if (!held_) return false;
    kernel::unlock_byte(file_.fd(), kernel::kOwnerByte);
    held_ = false;
    file_.notify();
    return true;
}

}  // namespace vqr::platform

#pragma once
// The lock file that stands for one named kernel object of this root.
//
// Every handle of the object is one open file description of <objects>/<kind>.<name> holding a
// shared lock on kHandleByte, so "the object exists" means "some handle is open", and the kernel
// drops that lock when a process dies, exactly as it closes a dead process's handles. Each handle
// also holds a shared lock on kHolderBase + the id of its process, so a waiter can tell which
// processes hold the object and watch them end. Opening and closing handles are serialised by an
// exclusive lock on kGuardByte; the handle that closes last (no other shared lock on kHandleByte)
// removes the file, so a later creator starts a new object. A file left by a killed process has no
// holders and counts as absent.
//
// The file holds the kind's state from offset 0 (at most WakeWord::kWakeOffset bytes) and then
// the wake word (wait.h); opening and closing a handle bump it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/unique_fd.h"
#include "platform/kernel/wait.h"

namespace vqr::platform::kernel {

// Each kind has its own namespace of names.
enum class ObjectKind { mutex, semaphore, event, shared_memory };

// Lock bytes of the object file (the file's contents are separate and belong to the kind).
inline constexpr std::int64_t kHandleByte = 0;
inline constexpr std::int64_t kGuardByte = 1;
inline constexpr std::int64_t kOwnerByte = 2;
// Process id bytes, far past the file's contents: kHolderBase + pid for pids up to the kernel's
// limit (PID_MAX_LIMIT, 2^22).
inline constexpr std::int64_t kHolderBase = std::int64_t{1} << 30;
inline constexpr std::int64_t kHolderSpan = std::int64_t{1} << 22;

// "<kind>.<name>" made safe as one file name: object_file_name() of the name, and when that grows
// past what a file name may hold, its start plus "~" and a hash of the whole name.
std::string object_name(ObjectKind kind, std::string_view name);

enum class Attach { create, open_existing };

// Exclusive lock on `byte`, held by the open file description `fd` (one handle): taken without
// waiting, or waiting without limit.
bool try_lock_byte(int fd, std::int64_t byte);
bool lock_byte_blocking(int fd, std::int64_t byte);
void unlock_byte(int fd, std::int64_t byte);

class ObjectFile {
public:
    // Runs under the guard while a handle attaches (may be empty): `existed` tells whether other
    // handles are open; the file is empty when not. Answering false fails the attach.
    using Setup = std::function<bool(int fd, bool existed)>;
    // Runs under the guard when the last handle closes, before the file is removed (may be empty).
    using LastClose = std::function<void()>;

    // Attaches a new handle. With Attach::open_existing, fails when no handle is open.
    static std::optional<ObjectFile> attach(ObjectKind kind, std::string_view name, Attach how, const Setup& setup,
                                            LastClose lastClose, bool* alreadyExisted);

    // True when a handle of the object is open in any process.
    static bool exists(ObjectKind kind, std::string_view name);
    // Waits until no handle of the object is open, also when the last ones die with their
    // processes: true then (or when there was none), false after `timeoutMs`.
    static bool wait_while_exists(ObjectKind kind, std::string_view name, std::uint32_t timeoutMs);

    ObjectFile(ObjectFile&&) noexcept = default;
    ObjectFile& operator=(ObjectFile&&) noexcept;
    ObjectFile(const ObjectFile&) = delete;
    ObjectFile& operator=(const ObjectFile&) = delete;
    ~ObjectFile();

    int fd() const { return fd_.get(); }

    // Asks `ready` until it answers true (then true) or until `timeoutMs` has passed (then false),
    // asking at least once; in between sleeps until the wake word moves, and with `watchHolders`
    // also until a process holding the object ends (ownership ends with its process).
    bool wait_until(std::uint32_t timeoutMs, bool watchHolders, const std::function<bool()>& ready) const;
    // Bumps the wake word after a change that waiters may wait for.
    void notify() const { wake_.notify(); }

    // Runs `f` while holding the guard, so state changes of the object are atomic across processes.
    template <class F>
    auto guarded(F&& f) const {
        struct Unlock {
            int fd;
            ~Unlock() { unlock_guard(fd); }
        };
        lock_guard_byte(fd_.get());
        Unlock unlock{fd_.get()};
        return f();
    }

private:
    ObjectFile(UniqueFd fd, WakeWord wake, std::filesystem::path path, LastClose lastClose);
    static void lock_guard_byte(int fd);
    static void unlock_guard(int fd);
    void detach();

    UniqueFd fd_;
    WakeWord wake_;
    std::filesystem::path path_;
    LastClose lastClose_;
};

}  // namespace vqr::platform::kernel

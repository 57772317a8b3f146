#include "platform/kernel/object_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/format.h"
#include "platform/core/hash.h"
#include "platform/core/root.h"

namespace vqr::platform::kernel {
namespace fs = std::filesystem;

namespace {

// Longest name we produce; leaves room under NAME_MAX (255) for the "/vqr-<uid>-<tag>-" of shared memory.
constexpr std::size_t kMaxName = 200;
constexpr std::size_t kKeptPrefix = 160;

const char* kind_prefix(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::mutex: return "mutex.";
        case ObjectKind::semaphore: return "sem.";
        case ObjectKind::event: return "event.";
        case ObjectKind::shared_memory: return "shm.";
    }
    std::abort();
}

bool set_lock(int fd, int cmd, short type, std::int64_t byte) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    for (;;) {
        if (::fcntl(fd, cmd, &fl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// True when another open file description holds a lock on `byte` that conflicts with `type`.
bool others_hold(int fd, short type, std::int64_t byte) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // cannot tell: never treat as free
    return fl.l_type != F_UNLCK;
}

[[noreturn]] void fatal_lock_failure() {
    std::fprintf(stderr, "vqr: kernel-object lock failed: %s\n", std::strerror(errno));
    std::abort();
}

// The open file is still the one the path names (a last closer may have removed it meanwhile).
bool still_linked(int fd, const fs::path& path) {
    struct stat open {};
    struct stat named {};
    if (::fstat(fd, &open) != 0 || open.st_nlink == 0) return false;
    if (::lstat(path.c_str(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

fs::path object_path(ObjectKind kind, std::string_view name) { return objects_dir() / object_name(kind, name); }

// Most holder processes a wait watches; more would only be met by a bug.
constexpr std::size_t kMaxWatched = 64;

// The processes other than this one with a handle of the object, read from their id bytes: each
// query names one lock in the range, and the parts of the range beside it are asked again.
std::vector<int> holder_pids(int fd) {
    std::vector<int> pids;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {{kHolderBase, kHolderBase + kHolderSpan}};
    const std::int64_t self = ::getpid();
    while (!ranges.empty() && pids.size() < kMaxWatched) {
        const auto [from, to] = ranges.back();
        ranges.pop_back();
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = from;
        fl.l_len = to - from;
        if (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) continue;
        const std::int64_t start = std::max<std::int64_t>(fl.l_start, from);
        const std::int64_t end = fl.l_len == 0 ? to : std::min<std::int64_t>(fl.l_start + fl.l_len, to);
        for (std::int64_t byte = start; byte < end && pids.size() < kMaxWatched; ++byte) {
            if (byte - kHolderBase != self) pids.push_back(static_cast<int>(byte - kHolderBase));
        }
        if (from < start) ranges.emplace_back(from, start);
        if (end < to) ranges.emplace_back(end, to);
    }
    return pids;
}

// Pid file descriptors of the holders still there; one that has gone already dropped its locks.
std::vector<UniqueFd> watch_holders(int fd) {
    std::vector<UniqueFd> ends;
    for (const int pid : holder_pids(fd)) {
        if (UniqueFd end = open_pidfd(pid)) ends.push_back(std::move(end));
    }
    return ends;
}

// The wait of ObjectFile::wait_until on any open object file and its wake word.
bool wait_on(int fd, const WakeWord& wake, std::uint32_t timeoutMs, bool watchHolders,
             const std::function<bool()>& ready) {
    const Deadline deadline(timeoutMs);
    for (;;) {
        // Read before asking: a change after the question moves the word and ends the sleep.
        const std::uint32_t seen = wake.load();
        if (ready()) return true;
        if (deadline.passed()) return false;
        std::vector<UniqueFd> ends;
        if (watchHolders) {
            ends = watch_holders(fd);
            // A holder that ended before it was watched bumped nothing: ask again.
            if (ready()) return true;
        }
        std::vector<int> pidfds;
        pidfds.reserve(ends.size());
        for (const UniqueFd& end : ends) pidfds.push_back(end.get());
        wake.sleep(seen, pidfds, deadline);
    }
}

// The least size that holds the wake word; a file is never made shorter, as other processes map it.
bool fit_size(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    return st.st_size >= WakeWord::kFileSize || ::ftruncate(fd, WakeWord::kFileSize) == 0;
}

// A new object starts from zeroed state; the wake word keeps counting.
bool clear_state(int fd) {
    const char zeros[WakeWord::kWakeOffset] = {};
    return ::pwrite(fd, zeros, sizeof zeros, 0) == static_cast<ssize_t>(sizeof zeros);
}

}  // namespace

std::string object_name(ObjectKind kind, std::string_view name) {
    std::string out = std::string(kind_prefix(kind)) + object_file_name(name);
    if (out.size() <= kMaxName) return out;
    // "~" never comes out of object_file_name, so shortened names cannot meet plain ones.
    return out.substr(0, kKeptPrefix) + format("~%016llx", static_cast<unsigned long long>(fnv1a64(name)));
}

ObjectFile::ObjectFile(UniqueFd fd, WakeWord wake, fs::path path, LastClose lastClose)
    : fd_(std::move(fd)), wake_(std::move(wake)), path_(std::move(path)), lastClose_(std::move(lastClose)) {}

std::optional<ObjectFile> ObjectFile::attach(ObjectKind kind, std::string_view name, Attach how, const Setup& setup,
                                             LastClose lastClose, bool* alreadyExisted) {
    if (name.empty()) return std::nullopt;
    const fs::path path = object_path(kind, name);
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (how == Attach::create ? O_CREAT : 0);
    for (;;) {
        UniqueFd fd(::open(path.c_str(), flags, 0600));
        if (!fd) return std::nullopt;
        lock_guard_byte(fd.get());
        if (!still_linked(fd.get(), path)) {
            unlock_guard(fd.get());
            continue;  // removed by a last closer while we waited: open the new one
        }
        const bool existed = others_hold(fd.get(), F_WRLCK, kHandleByte);
        bool ok = existed || how == Attach::create;
        ok = ok && set_lock(fd.get(), F_OFD_SETLK, F_RDLCK, kHandleByte);
        ok = ok && set_lock(fd.get(), F_OFD_SETLK, F_RDLCK, kHolderBase + ::getpid());
        ok = ok && (existed || clear_state(fd.get())) && fit_size(fd.get());
        std::optional<WakeWord> wake = ok ? WakeWord::map(fd.get()) : std::nullopt;
        ok = wake && (!setup || setup(fd.get(), existed));
        if (!ok) {
            // Nobody else holds the object: what is left of it is stale or ours alone, and goes.
            if (!existed) {
                if (lastClose) lastClose();
                ::unlink(path.c_str());
            }
            unlock_guard(fd.get());
            return std::nullopt;
        }
        unlock_guard(fd.get());
        // A new holder: waits that watch the holders look again.
        wake->notify();
        if (alreadyExisted) *alreadyExisted = existed;
        return ObjectFile(std::move(fd), std::move(*wake), path, std::move(lastClose));
    }
}

bool ObjectFile::exists(ObjectKind kind, std::string_view name) {
    if (name.empty()) return false;
    UniqueFd fd(::open(object_path(kind, name).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    return fd && others_hold(fd.get(), F_WRLCK, kHandleByte);
}

bool ObjectFile::wait_while_exists(ObjectKind kind, std::string_view name, std::uint32_t timeoutMs) {
    if (name.empty()) return true;
    const fs::path path = object_path(kind, name);
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    // Removed by its last closer, the object has ended even when a new one of the name follows.
    const auto gone = [&] { return !others_hold(fd.get(), F_WRLCK, kHandleByte) || !still_linked(fd.get(), path); };
    if (!fd || gone()) return true;
    lock_guard_byte(fd.get());
    const bool fitted = fit_size(fd.get());  // a file of an older build may be shorter
    unlock_guard(fd.get());
    const std::optional<WakeWord> wake = fitted ? WakeWord::map(fd.get()) : std::nullopt;
    if (!wake) return gone();
    return wait_on(fd.get(), *wake, timeoutMs, true, gone);
}

bool ObjectFile::wait_until(std::uint32_t timeoutMs, bool watchHolders, const std::function<bool()>& ready) const {
    return wait_on(fd_.get(), wake_, timeoutMs, watchHolders, ready);
}

ObjectFile& ObjectFile::operator=(ObjectFile&& o) noexcept {
    if (this != &o) {
        detach();
        fd_ = std::move(o.fd_);
        path_ = std::move(o.path_);
        lastClose_ = std::move(o.lastClose_);
        wake_ = std::move(o.wake_);
    }
    return *this;
}

ObjectFile::~ObjectFile() { detach(); }

void ObjectFile::detach() {
    if (!fd_) return;
    lock_guard_byte(fd_.get());
    if (!others_hold(fd_.get(), F_WRLCK, kHandleByte)) {
        if (lastClose_) lastClose_();
        ::unlink(path_.c_str());
    }
    unlock_guard(fd_.get());
    fd_.reset();  // closing drops the handle lock and any byte this handle still held
    // Only now are they gone: waiters for the handles or for the ownership look again.
    wake_.notify();
}

bool try_lock_byte(int fd, std::int64_t byte) { return set_lock(fd, F_OFD_SETLK, F_WRLCK, byte); }

bool lock_byte_blocking(int fd, std::int64_t byte) { return set_lock(fd, F_OFD_SETLKW, F_WRLCK, byte); }

void unlock_byte(int fd, std::int64_t byte) { set_lock(fd, F_OFD_SETLK, F_UNLCK, byte); }

void ObjectFile::lock_guard_byte(int fd) {
    if (!set_lock(fd, F_OFD_SETLKW, F_WRLCK, kGuardByte)) fatal_lock_failure();
}

void ObjectFile::unlock_guard(int fd) { set_lock(fd, F_OFD_SETLK, F_UNLCK, kGuardByte); }

}  // namespace vqr::platform::kernel

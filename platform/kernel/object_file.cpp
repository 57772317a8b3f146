#include "platform/kernel/object_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

}  // namespace

std::string object_name(ObjectKind kind, std::string_view name) {
    std::string out = std::string(kind_prefix(kind)) + object_file_name(name);
    if (out.size() <= kMaxName) return out;
    // "~" never comes out of object_file_name, so shortened names cannot meet plain ones.
    return out.substr(0, kKeptPrefix) + format("~%016llx", static_cast<unsigned long long>(fnv1a64(name)));
}

ObjectFile::ObjectFile(UniqueFd fd, fs::path path, LastClose lastClose)
    : fd_(std::move(fd)), path_(std::move(path)), lastClose_(std::move(lastClose)) {}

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
        ok = ok && (!existed ? ::ftruncate(fd.get(), 0) == 0 : true);
        ok = ok && (!setup || setup(fd.get(), existed));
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
        if (alreadyExisted) *alreadyExisted = existed;
        return ObjectFile(std::move(fd), path, std::move(lastClose));
    }
}

bool ObjectFile::exists(ObjectKind kind, std::string_view name) {
    if (name.empty()) return false;
    UniqueFd fd(::open(object_path(kind, name).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    return fd && others_hold(fd.get(), F_WRLCK, kHandleByte);
}

ObjectFile& ObjectFile::operator=(ObjectFile&& o) noexcept {
    if (this != &o) {
        detach();
        fd_ = std::move(o.fd_);
        path_ = std::move(o.path_);
        lastClose_ = std::move(o.lastClose_);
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
}

bool try_lock_byte(int fd, std::int64_t byte) { return set_lock(fd, F_OFD_SETLK, F_WRLCK, byte); }

bool lock_byte_blocking(int fd, std::int64_t byte) { return set_lock(fd, F_OFD_SETLKW, F_WRLCK, byte); }

void unlock_byte(int fd, std::int64_t byte) { set_lock(fd, F_OFD_SETLK, F_UNLCK, byte); }

void ObjectFile::lock_guard_byte(int fd) {
    if (!set_lock(fd, F_OFD_SETLKW, F_WRLCK, kGuardByte)) fatal_lock_failure();
}

void ObjectFile::unlock_guard(int fd) { set_lock(fd, F_OFD_SETLK, F_UNLCK, kGuardByte); }

}  // namespace vqr::platform::kernel

#include "platform/core/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/core/unique_fd.h"

namespace vqr::platform {
namespace fs = std::filesystem;

namespace {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::uint32_t temp_seed() {
    static std::atomic<std::uint32_t> counter{0};
    std::random_device rd;
    return rd() ^ (current_process_id() << 16) ^ tick_count() ^ counter.fetch_add(0x9E3779B9u);
}

// A new file in `dir` named <prefix><hex>.TMP, made with O_EXCL|O_NOFOLLOW and mode 0600, open
// for writing.
struct TempFile {
    fs::path path;
    UniqueFd fd;
};

std::optional<TempFile> create_temp(const fs::path& dir, std::string_view prefix) {
    const std::string pre(prefix.substr(0, 3));
    std::uint32_t seed = temp_seed();
    for (int attempt = 0; attempt < 256; ++attempt, seed = seed * 1664525u + 1013904223u) {
        fs::path candidate = dir / format("%s%X.TMP", pre.c_str(), seed & 0xFFFFu ? seed & 0xFFFFu : 1u);
        UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd) return TempFile{std::move(candidate), std::move(fd)};
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

constexpr std::string_view kWritePrefix = ".wr";

bool is_write_temp(const std::string& name) { return name.starts_with(kWritePrefix) && name.ends_with(".TMP"); }

bool lock(int fd, int how) {
    while (::flock(fd, how) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// A write's temporary file, locked for as long as the write holds it: a lock that can be had
// marks one whose writer died, which remove_stale_writes takes away. A file it took away
// between our creating and locking it is gone from the folder; we make another.
std::optional<TempFile> create_write_temp(const fs::path& dir) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto temp = create_temp(dir, kWritePrefix);
        if (!temp) return std::nullopt;
        struct stat st {};
        if (!lock(temp->fd.get(), LOCK_EX) || ::fstat(temp->fd.get(), &st) != 0) return std::nullopt;
        if (st.st_nlink > 0) return temp;
    }
    return std::nullopt;
}

// Removes the temporary files of writes in `dir` whose writer is gone (killed before its rename).
void remove_stale_writes(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!is_write_temp(it->path().filename().string())) continue;
        const UniqueFd fd(::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held {};
        struct stat named {};
        if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd.get(), &held) != 0) continue;
        // Only the very file we hold the lock of goes, not one made under its name meanwhile.
        if (::lstat(it->path().c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            ::unlink(it->path().c_str());
    }
}

// The file a chain of symbolic links ends at, so a write replaces the file and keeps the links.
fs::path link_target(fs::path path) {
    constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path walk
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(path, ec)) return path;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) return path;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// Makes a rename in `dir` survive a power loss. File systems that cannot sync a folder say EINVAL.
bool sync_directory(const fs::path& dir) {
    const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd && (::fsync(fd.get()) == 0 || errno == EINVAL);
}

}  // namespace

bool file_exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool directory_exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<std::string> read_file(const fs::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

bool write_file(const fs::path& path, std::string_view bytes) {
    const fs::path target = link_target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    remove_stale_writes(dir);
    auto tmp = create_write_temp(dir);
    if (!tmp) return false;
    struct stat st {};
    bool ok = write_all(tmp->fd.get(), bytes);
    if (ok && ::stat(target.c_str(), &st) == 0) ok = ::fchmod(tmp->fd.get(), st.st_mode & 07777) == 0;
    ok = ok && ::fsync(tmp->fd.get()) == 0 && ::rename(tmp->path.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp->path.c_str());
        return false;
    }
    return sync_directory(dir);
}

bool delete_file(const fs::path& path) { return ::unlink(path.c_str()) == 0; }

std::optional<fs::path> create_temp_file(const fs::path& dir, std::string_view prefix) {
    auto temp = create_temp(dir, prefix);
    if (!temp) return std::nullopt;
    return std::move(temp->path);
}

fs::path self_exe_path() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
}

}  // namespace vqr::platform

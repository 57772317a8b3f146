#include "platform/core/file.h"

#include <fcntl.h>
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
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const auto tmp = create_temp_file(dir, ".wr");
    if (!tmp) return false;
    bool ok = false;
    {
        UniqueFd fd(::open(tmp->c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
        ok = fd && write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    }
    if (ok) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) ::chmod(tmp->c_str(), st.st_mode & 07777);
        ok = ::rename(tmp->c_str(), path.c_str()) == 0;
    }
    if (!ok) ::unlink(tmp->c_str());
    return ok;
}

bool delete_file(const fs::path& path) { return ::unlink(path.c_str()) == 0; }

std::optional<fs::path> create_temp_file(const fs::path& dir, std::string_view prefix) {
    const std::string pre(prefix.substr(0, 3));
    std::uint32_t seed = temp_seed();
    for (int attempt = 0; attempt < 256; ++attempt, seed = seed * 1664525u + 1013904223u) {
        const fs::path candidate = dir / format("%s%X.TMP", pre.c_str(), seed & 0xFFFFu ? seed & 0xFFFFu : 1u);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

fs::path self_exe_path() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
}

}  // namespace vqr::platform

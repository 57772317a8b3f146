#include "platform/core/root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/core/format.h"
#include "platform/core/hash.h"

namespace vqr::platform {
namespace fs = std::filesystem;

namespace {

// Where the root should be, or nullopt when the environment names no place of the user's own
// (a shared fallback such as /tmp would let another user plant hives and module paths there).
std::optional<fs::path> root_location() {
    if (const char* r = std::getenv("VQR_ROOT"); r && *r) return fs::path(r);
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "vqr3";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "vqr3";
    return std::nullopt;
}

// Why the directory `real` may not serve as the root by itself: it must be a directory of this
// user that nobody else can write. Empty when it is fit; `st` is what stat said of it.
std::string unfit_dir_reason(const std::string& real, struct stat& st) {
    const uid_t me = ::geteuid();
    if (::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return format("the data root %s is not a directory", real.c_str());
    if (st.st_uid != me)
        return format("the data root %s belongs to user %u, not to this user (%u)", real.c_str(),
                      static_cast<unsigned>(st.st_uid), static_cast<unsigned>(me));
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return format("the data root %s can be written by other users (mode %03o); make it private (chmod 700)",
                      real.c_str(), static_cast<unsigned>(st.st_mode & 0777));
    return {};
}

// Why the directory `real` (a canonical path) may not serve as the root: besides being fit by
// itself, it must lie inside folders that only their owner (this user or the system) can
// change, or that keep others' entries apart with the sticky bit (as /tmp does). Walks the
// parents as strings rather than as paths split into components.
std::string unfit_reason(const std::string& real, struct stat& rootStat) {
    if (std::string reason = unfit_dir_reason(real, rootStat); !reason.empty()) return reason;
    const uid_t me = ::geteuid();
    struct stat st {};
    for (std::string up = real; up != "/";) {
        const std::size_t cut = up.rfind('/');
        up.resize(cut == 0 || cut == std::string::npos ? 1 : cut);
        if (::stat(up.c_str(), &st) != 0) return format("%s: %s", up.c_str(), std::strerror(errno));
        const bool ownerOk = st.st_uid == me || st.st_uid == 0;
        const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0;
        if (!ownerOk || othersWrite)
            return format("the data root %s lies in %s, which other users can change", real.c_str(), up.c_str());
    }
    return {};
}

// The last root found fit. Every call needs the root, several times per status poll, so the
// walk over its parents is taken again only after kRecheck or when the location names another
// directory; the root itself is checked on every call.
struct FitRoot {
    std::string location;  // as the environment names it
    dev_t dev = 0;
    ino_t ino = 0;
    std::chrono::steady_clock::time_point checked;
};
constexpr auto kRecheck = std::chrono::seconds(2);
std::mutex g_fitLock;
// Made on first use: a module's static objects (the library's state) ask for the root while the
// module is being loaded, maybe before this file's own statics were made.
FitRoot& fit() {
    static FitRoot s_fit;
    return s_fit;
}

// Empty when `location` is the root last found fit, recently, still leads to the same directory
// and that is fit by itself now; nullopt when the whole check must run.
std::optional<std::string> recent_verdict(const std::string& location) {
    {
        const std::lock_guard guard(g_fitLock);
        if (fit().location != location || std::chrono::steady_clock::now() - fit().checked > kRecheck)
            return std::nullopt;
    }
    struct stat st {};
    if (!unfit_dir_reason(location, st).empty()) return std::nullopt;
    const std::lock_guard guard(g_fitLock);
    if (fit().location != location || st.st_dev != fit().dev || st.st_ino != fit().ino) return std::nullopt;
    return std::string();
}

void remember_fit(const std::string& location, const struct stat& st) {
    const std::lock_guard guard(g_fitLock);
    fit() = FitRoot{location, st.st_dev, st.st_ino, std::chrono::steady_clock::now()};
}

void make_private_dir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir.parent_path(), ec);
    // Made 0700 at once: a chmod after the fact would leave a moment in which others could enter.
    (void)::mkdir(dir.c_str(), 0700);
}

}  // namespace

RootError::RootError(const std::string& what) : std::runtime_error(what) {}

std::string root_problem() {
    const std::optional<fs::path> root = root_location();
    if (!root)
        return "no data root: set VQR_ROOT, XDG_DATA_HOME or HOME (a shared folder is never used in their place)";
    if (auto verdict = recent_verdict(root->native())) return *verdict;
    std::error_code ec;
    fs::path real = fs::canonical(*root, ec);
    if (ec == std::errc::no_such_file_or_directory) {
        make_private_dir(*root);
        real = fs::canonical(*root, ec);
    }
    if (ec) return format("the data root %s cannot be used: %s", root->c_str(), ec.message().c_str());
    struct stat st {};
    std::string reason = unfit_reason(real.native(), st);
    if (reason.empty()) remember_fit(root->native(), st);
    return reason;
}

bool report_root_problem(const char* program) {
    const std::string problem = root_problem();
    if (problem.empty()) return false;
    std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
    return true;
}

fs::path root_dir() {
    if (const std::string problem = root_problem(); !problem.empty()) throw RootError(problem);
    return *root_location();
}

fs::path root_subdir(std::string_view name) {
    fs::path dir = root_dir() / fs::path(name);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) make_private_dir(dir);
    return dir;
}

fs::path common_appdata_dir() { return root_subdir("ProgramData"); }
fs::path temp_dir() { return root_subdir("Temp"); }
fs::path objects_dir() { return root_subdir("objects"); }

std::string root_tag() {
    std::error_code ec;
    const std::string path = fs::absolute(root_dir(), ec).lexically_normal().string();
    return format("%016llx", static_cast<unsigned long long>(fnv1a64(path)));
}

std::string object_file_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += format("%%%02X", c);
        }
    }
    // "." and ".." would not name a file of their own.
    if (out == "." || out == "..") out = format("%%%02X", '.') + out.substr(1);
    return out;
}

}  // namespace vqr::platform

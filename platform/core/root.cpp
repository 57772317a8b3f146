#include "platform/core/root.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/core/format.h"
#include "platform/core/hash.h"

namespace vqr::platform {
namespace fs = std::filesystem;

namespace {

void make_private_dir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0700);
}

}  // namespace

fs::path root_dir() {
    fs::path root;
    if (const char* r = std::getenv("VQR_ROOT"); r && *r) {
        root = r;
    } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
        root = fs::path(x) / "vqr3";
    } else {
        const char* home = std::getenv("HOME");
        root = fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "vqr3";
    }
    std::error_code ec;
    if (!fs::is_directory(root, ec)) make_private_dir(root);
    return root;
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

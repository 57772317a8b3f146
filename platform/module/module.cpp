/*
 * Loads shared objects by a file name matched without regard to letter case in a chosen folder,
 * falling back to the dynamic loader's own search, and wraps each handle in a move-only Module
 * that closes it on destruction. load() decides which folder to search, find_file_nocase() picks
 * the file, and the path the loader reports becomes the module's path. symbol() looks up exported
 * names, and symbol_by_ordinal() maps a number onto one such name.
 */
#include "platform/module/module.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/text.h"

namespace vqr::platform {
namespace fs = std::filesystem;

std::optional<fs::path> find_file_nocase(const fs::path& dir, std::string_view fileName) {
    // A name with a slash is refused so the match can only pick a file directly inside dir.
    if (fileName.empty() || fileName.find('/') != std::string_view::npos) return std::nullopt;
    const fs::path exact = dir / fs::path(fileName);
    // An exact-case hit skips the directory scan.
    if (file_exists(exact)) return exact;
    std::vector<fs::path> matches;
    std::error_code ec;
    // The error_code form ends the loop on a missing or unreadable folder instead of throwing,
    // which yields no matches.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (equals_nocase(it->path().filename().string(), fileName) && file_exists(it->path()))
            matches.push_back(it->path());
    }
    if (matches.empty()) return std::nullopt;
    // Path order makes the choice independent of directory order: for "Lib.so" and "lib.so" byte
    // order picks "Lib.so".
    return *std::min_element(matches.begin(), matches.end());
}

std::optional<Module> Module::load(std::string_view fileName, const fs::path& installDir) {
    if (fileName.empty()) return std::nullopt;
    const fs::path name(fileName);
    std::optional<fs::path> file;
    if (name.is_absolute()) {
        file = find_file_nocase(name.parent_path(), name.filename().string());
        // An absolute name that is not found does not fall back to the system library path.
        if (!file) return std::nullopt;
    } else if (fileName.find('/') != std::string_view::npos) {
        return std::nullopt;  // relative to the working folder, which is never searched
    } else {
        // An empty installDir is not absolute, so it also selects the running program's folder.
        const fs::path dir = installDir.is_absolute() ? installDir : self_exe_path().parent_path();
        file = find_file_nocase(dir, fileName);
    }
    // Without a folder part dlopen searches only the system library path.
    const std::string target = file ? file->string() : std::string(fileName);
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
    // later call; RTLD_LOCAL keeps this module's symbols out of other modules' lookups.
    void* handle = ::dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    fs::path loaded = target;
    link_map* map = nullptr;
    // The link map's name is the file the loader actually opened; if the query fails or the name
    // is empty, the requested target is kept.
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) loaded = map->l_name;
    return Module(handle, std::move(loaded));
}

// The moved-from object keeps a null handle, so its destructor closes nothing.
Module::Module(Module&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)), path_(std::move(o.path_)) {}

Module& Module::operator=(Module&& o) noexcept {
    if (this != &o) {
        // The current handle is released before taking the other's, so it is not leaked.
        close();
        handle_ = std::exchange(o.handle_, nullptr);
        path_ = std::move(o.path_);
    }
    return *this;
}

Module::~Module() { close(); }

void Module::close() {
    if (handle_) ::dlclose(handle_);
    // Resetting to null makes a second close(), as from the destructor after move assignment, do
    // nothing.
    handle_ = nullptr;
}

void* Module::symbol(std::string_view name) const {
    if (!handle_ || name.empty()) return nullptr;
    // dlsym needs a NUL-terminated name, which a string_view does not guarantee.
    return ::dlsym(handle_, std::string(name).c_str());
}

void* Module::symbol_by_ordinal(unsigned ordinal) const {
    // Ordinals start at 1; ordinal 7 looks up "vqr_ordinal_7".
    if (ordinal == 0) return nullptr;
    return symbol("vqr_ordinal_" + std::to_string(ordinal));
}

}  // namespace vqr::platform

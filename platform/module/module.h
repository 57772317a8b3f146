#pragma once
// Loadable modules (ELF shared objects) found by the file names the configuration gives.
//
// A file name is looked up, ignoring letter case, in the install folder (the caller's, else the
// running program's folder) and then in the system library path; never in the working folder.
// Loading a file that is already loaded shares it; it is unloaded with its last handle.
//
// Entry points "by ordinal": ordinal n is the exported C symbol `vqr_ordinal_<n>` (n decimal,
// no leading zeros, from 1), which modules standing in for ordinal-only exports define.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vqr::platform {

// The file in `dir` whose name equals `fileName` ignoring case (an exact match first, else the
// first in name order); nullopt when there is none.
std::optional<std::filesystem::path> find_file_nocase(const std::filesystem::path& dir, std::string_view fileName);

class Module {
public:
    // Loads an absolute path (its file name matched ignoring case), or a bare file name searched
    // in `installDir` (when empty or not absolute: the running program's folder) and then in the
    // system library path. A relative path with a folder part is refused, as is an empty name.
    static std::optional<Module> load(std::string_view fileName, const std::filesystem::path& installDir = {});

    Module(Module&& o) noexcept;
    Module& operator=(Module&& o) noexcept;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module();

    // The exported symbol's address, or nullptr.
    void* symbol(std::string_view name) const;
    void* symbol_by_ordinal(unsigned ordinal) const;

    template <class Fn>
    Fn* function(std::string_view name) const {
        return reinterpret_cast<Fn*>(symbol(name));
    }
    template <class Fn>
    Fn* function_by_ordinal(unsigned ordinal) const {
        return reinterpret_cast<Fn*>(symbol_by_ordinal(ordinal));
    }

    // The loaded file.
    const std::filesystem::path& path() const { return path_; }

private:
    Module(void* handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
    void close();

    void* handle_ = nullptr;
    std::filesystem::path path_;
};

}  // namespace vqr::platform

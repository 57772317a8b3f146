#pragma once
// A loaded resource module: strings, dialog and menu templates, pictures, sounds, data blobs and
// version values of one module file, looked up by numeric id.
//
// The module's file is read and checked whole when it is loaded; no code of the module runs.
// Afterwards the object never changes, so any number of threads may read it at once.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/resource/blob.h"
#include "platform/resource/templates.h"

namespace vqr::platform::res {

class ResourceModule {
public:
    // An empty module: every lookup misses.
    ResourceModule();
    // Loads the module at an absolute path. On failure the module is empty and error() says why.
    explicit ResourceModule(const std::filesystem::path& path);
    ~ResourceModule();
    ResourceModule(ResourceModule&&) noexcept;
    ResourceModule& operator=(ResourceModule&&) noexcept;
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    bool is_loaded() const;
    const std::string& error() const;
    const std::filesystem::path& path() const;

    bool exists(ResourceType type, int id) const;

    // The string resource `id`; empty when there is none.
    std::string string(int id) const;

    // The stored bytes of a resource (PNG for bitmaps and icons, WAV for waves, the data of RCDATA);
    // valid while the module lives. nullopt when there is none.
    std::optional<std::string_view> data(ResourceType type, int id) const;

    // Templates with their id filled in; nullopt when there is none.
    std::optional<DialogTemplate> dialog(int id) const;
    std::optional<MenuTemplate> menu(int id) const;

    // The module's version values in source order, and one of them by key (empty when missing).
    const VersionValues& version_values() const;
    std::string version_value(std::string_view key) const;

private:
    struct Image;
    std::unique_ptr<const Image> image_;
    std::filesystem::path path_;
    std::string error_;
};

// The string resource `id` of a module that may be missing; empty without a module.
inline std::string module_string(const ResourceModule* module, int id) {
    return module != nullptr ? module->string(id) : std::string();
}

// The module at an absolute path; nullopt for a relative path (never looked up in the working
// folder) or a file that does not load.
inline std::optional<ResourceModule> load_module(const std::filesystem::path& path) {
    if (!path.is_absolute()) return std::nullopt;
    std::optional<ResourceModule> module(std::in_place, path);
    if (!module->is_loaded()) module.reset();
    return module;
}

}  // namespace vqr::platform::res

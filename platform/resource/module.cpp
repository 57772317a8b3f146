/*
 * Reads a resource module file whole and indexes the resources in its blob section, so each later
 * lookup is a map search. The path constructor checks the path, reads the bytes into a local Image
 * and calls Image::index. Index records each resource's bytes by (type, id) and decodes dialogs,
 * menus and the version values up front. image_ is set only when every step succeeds. Every
 * accessor tests image_ first, so a failed or default-built module answers each lookup as missing
 * while error() keeps the reason.
 */
#include "platform/resource/module.h"

#include <map>
#include <utility>

#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/elf/section.h"

namespace vqr::platform::res {

namespace {

// Larger files are not resource modules of ours; refusing them keeps a wrong path from eating memory.
constexpr std::uintmax_t kMaxModuleSize = 256u << 20;

// Negative ids miss here instead of wrapping to huge unsigned keys; a hit returns a copy of the
// stored template.
template <typename Map>
std::optional<typename Map::mapped_type> find_in(const Map& map, int id) {
    if (id < 0) return std::nullopt;
    const auto it = map.find(static_cast<std::uint32_t>(id));
    if (it == map.end()) return std::nullopt;
    return it->second;
}

}  // namespace

struct ResourceModule::Image {
    std::string bytes;
    std::map<std::pair<ResourceType, std::uint32_t>, std::string_view> entries;
    std::map<std::uint32_t, DialogTemplate> dialogs;
    std::map<std::uint32_t, MenuTemplate> menus;
    VersionValues version;

    // Fills the lookup tables from `bytes`; false with `error` set when anything is malformed.
    bool index(std::string& error) {
        const auto section = elf::section_in_image(bytes, kBlobSection, error);
        if (!section) return false;
        const auto views = parse_blob(*section, error);
        if (!views) return false;
        bool have_version = false;
        for (const BlobView& v : *views) {
            // emplace keeps the first entry for a repeated (type, id), but a later duplicate
            // dialog or menu is still decoded, so a damaged duplicate fails the whole load.
            entries.emplace(std::pair(v.type, v.id), v.data);
            bool ok = true;
            if (v.type == ResourceType::Dialog) {
                auto d = decode_dialog(v.data);
                if ((ok = d.has_value())) {
                    d->id = static_cast<int>(v.id);
                    dialogs.emplace(v.id, std::move(*d));
                }
            } else if (v.type == ResourceType::Menu) {
                auto m = decode_menu(v.data);
                if ((ok = m.has_value())) {
                    m->id = static_cast<int>(v.id);
                    menus.emplace(v.id, std::move(*m));
                }
            } else if (v.type == ResourceType::Version && !have_version) {
                auto values = decode_version(v.data);
                if ((ok = values.has_value())) version = std::move(*values);
                have_version = true;
            }
            if (!ok) {
                error = format("resource %u of type %u is damaged", v.id, static_cast<unsigned>(v.type));
                return false;
            }
        }
        return true;
    }
};

ResourceModule::ResourceModule() = default;
ResourceModule::~ResourceModule() = default;
ResourceModule::ResourceModule(ResourceModule&&) noexcept = default;
ResourceModule& ResourceModule::operator=(ResourceModule&&) noexcept = default;

ResourceModule::ResourceModule(const std::filesystem::path& path) : path_(path) {
    std::error_code ec;
    if (!path.is_absolute()) {
        error_ = "resource module path is not absolute: " + path.string();
        return;
    }
    if (!file_exists(path)) {
        error_ = "resource module not found: " + path.string();
        return;
    }
    // With an error code, file_size returns the all-ones value, which already exceeds the 256 MiB
    // cap; ec is tested too, and either way the file is reported as too large.
    if (std::filesystem::file_size(path, ec) > kMaxModuleSize || ec) {
        error_ = "resource module is too large: " + path.string();
        return;
    }
    // The Image is filled locally and moved into image_ only after index() succeeds, so
    // is_loaded() never sees a partly indexed module.
    auto image = std::make_unique<Image>();
    auto bytes = read_file(path);
    if (!bytes) {
        error_ = "cannot read resource module: " + path.string();
        return;
    }
    image->bytes = std::move(*bytes);
    std::string why;
    if (!image->index(why)) {
        error_ = path.string() + ": " + why;
        return;
    }
    image_ = std::move(image);
}

bool ResourceModule::is_loaded() const { return image_ != nullptr; }
const std::string& ResourceModule::error() const { return error_; }
const std::filesystem::path& ResourceModule::path() const { return path_; }

bool ResourceModule::exists(ResourceType type, int id) const { return data(type, id).has_value(); }

std::string ResourceModule::string(int id) const {
    // A missing string and an empty one both come back empty; exists() tells them apart.
    return std::string(data(ResourceType::String, id).value_or(std::string_view()));
}

std::optional<std::string_view> ResourceModule::data(ResourceType type, int id) const {
    if (!image_ || id < 0) return std::nullopt;
    const auto it = image_->entries.find(std::pair(type, static_cast<std::uint32_t>(id)));
    if (it == image_->entries.end()) return std::nullopt;
    return it->second;
}

std::optional<DialogTemplate> ResourceModule::dialog(int id) const {
    return image_ ? find_in(image_->dialogs, id) : std::nullopt;
}

std::optional<MenuTemplate> ResourceModule::menu(int id) const {
    return image_ ? find_in(image_->menus, id) : std::nullopt;
}

const VersionValues& ResourceModule::version_values() const {
    // A function-local static gives empty modules a reference that stays valid.
    static const VersionValues none;
    return image_ ? image_->version : none;
}

std::string ResourceModule::version_value(std::string_view key) const {
    // Linear search in source order: the first matching key wins, and a missing key returns empty,
    // just like an empty value.
    for (const auto& [k, v] : version_values())
        if (k == key) return v;
    return {};
}

}  // namespace vqr::platform::res

/*
 * Splits backslash-separated key paths into their non-empty components and checks that each
 * component's UTF-16 length is at most 255 units.
 */
#include "platform/registry/key_path.h"

#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace vqr::platform::reg {
namespace detail {

std::vector<std::string_view> split_key_path(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        // For "a\\\\b\\" the loop yields "a", then an empty part that is skipped, then "b"; the
        // trailing backslash leaves an empty path, which ends the loop.
        const std::size_t cut = path.find('\\');
        const std::string_view part = path.substr(0, cut);
        if (!part.empty()) parts.push_back(part);
        if (cut == std::string_view::npos) break;
        path.remove_prefix(cut + 1);
    }
    return parts;
}

}  // namespace detail

bool is_valid_key_path(std::string_view path) {
    constexpr std::size_t kMaxKeyNameUnits = 255;
    for (const std::string_view part : detail::split_key_path(path))
        if (utf16_length(part) > kMaxKeyNameUnits) return false;
    // An empty path yields no parts, so it passes.
    return true;
}

}  // namespace vqr::platform::reg

#pragma once
// The resource blob: the one data block a resource module carries, in the ELF section
// ".vqr.resources" (also exported as the symbol `vqr_resources`).
//
// Layout, all integers little-endian:
//   header   "VQRR", u16 format version (1), u16 header size (16), u32 entry count, u32 blob size
//   entries  count x 16 bytes: u16 type, u16 zero, u32 id, u32 data offset (from blob start),
//            u32 data size; sorted by (type, id) with no repeats
//   data     the resources' bytes
// Strings, pictures, sounds and data blobs are stored as they are (strings in UTF-8). Dialogs, menus
// and version values are encoded with `str` = u32 byte length + UTF-8 bytes:
//   dialog   u32 style, u32 exStyle, i32 x, y, cx, cy, i32 font points, str caption, str font face,
//            u32 control count, then per control: i32 id, u32 style, u32 exStyle, i32 x, y, cx, cy,
//            str class, str text
//   menu     item list = u32 count, then per item: i32 id, u32 flags, str text, and when flags has
//            MF_POPUP the item's own item list (at most kMaxMenuDepth levels)
//   version  u32 count, then per value: str key, str value
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/resource/templates.h"

namespace vqr::platform::res {

// Resource types; the numbers follow Windows' RT_* values, and WAVE (a named type there) gets its own.
enum class ResourceType : std::uint16_t {
    Bitmap = 2,
    Icon = 3,
    Menu = 4,
    Dialog = 5,
    String = 6,
    RcData = 10,
    Version = 16,
    Wave = 0x100,
};

inline constexpr std::string_view kBlobSection = ".vqr.resources";
inline constexpr std::string_view kBlobSymbol = "vqr_resources";
inline constexpr int kMaxMenuDepth = 16;

using VersionValues = std::vector<std::pair<std::string, std::string>>;

struct BlobEntry {
    ResourceType type;
    std::uint32_t id;
    std::string data;
};

std::string encode_dialog(const DialogTemplate& dialog);
std::string encode_menu(const MenuTemplate& menu);
std::string encode_version(const VersionValues& values);

// The blob of `entries` (any order). Throws std::invalid_argument when two entries share a type
// and id or a size does not fit the format.
std::string build_blob(std::vector<BlobEntry> entries);

// One directory entry of a parsed blob; `data` points into the blob.
struct BlobView {
    ResourceType type;
    std::uint32_t id;
    std::string_view data;
};

// The directory of `blob`, or nullopt with `error` saying what is malformed.
std::optional<std::vector<BlobView>> parse_blob(std::string_view blob, std::string& error);

// Decoders of the encoded forms; nullopt when the bytes are malformed. The template's id is left 0.
std::optional<DialogTemplate> decode_dialog(std::string_view data);
std::optional<MenuTemplate> decode_menu(std::string_view data);
std::optional<VersionValues> decode_version(std::string_view data);

}  // namespace vqr::platform::res

/*
 * Encodes dialogs, menus and version values into the length-prefixed little-endian forms the
 * reader decodes, and assembles a blob made of a header, a sorted directory and the concatenated
 * data. Every count, length and offset passes through checked_u32, which throws
 * std::invalid_argument instead of truncating. Menus nested deeper than kMaxMenuDepth are refused
 * with the same exception.
 */
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <tuple>

#include "platform/resource/blob.h"

namespace vqr::platform::res {

namespace {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kEntrySize = 16;

void put_u16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put_u32(std::string& out, std::uint32_t v) {
    // Lowest byte first: 0x12345678 goes out as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// A negative int goes out as its two's-complement bits, so -1 becomes FF FF FF FF, which the
// reader's i32 turns back into -1.
void put_i32(std::string& out, int v) { put_u32(out, static_cast<std::uint32_t>(v)); }

std::uint32_t checked_u32(std::size_t n) {
    if (n > std::numeric_limits<std::uint32_t>::max()) throw std::invalid_argument("resource too large");
    return static_cast<std::uint32_t>(n);
}

void put_str(std::string& out, std::string_view s) {
    put_u32(out, checked_u32(s.size()));
    out.append(s);
}

void put_items(std::string& out, const std::vector<MenuItem>& items, int depth) {
    // This uses the same depth count as read_items, starting at 1, so the reader does not refuse a
    // menu for depth once it passes here.
    if (depth > kMaxMenuDepth) throw std::invalid_argument("menu nested too deeply");
    put_u32(out, checked_u32(items.size()));
    for (const MenuItem& item : items) {
        put_i32(out, item.id);
        put_u32(out, item.flags);
        put_str(out, item.text);
        // Children are written only for MF_POPUP items; children of any other item are dropped.
        if (item.flags & MF_POPUP) put_items(out, item.children, depth + 1);
    }
}

}  // namespace

std::string encode_dialog(const DialogTemplate& d) {
    std::string out;
    put_u32(out, d.style);
    put_u32(out, d.exStyle);
    for (int v : {d.x, d.y, d.cx, d.cy, d.fontPoints}) put_i32(out, v);
    put_str(out, d.caption);
    put_str(out, d.fontFace);
    put_u32(out, checked_u32(d.controls.size()));
    for (const ControlTemplate& c : d.controls) {
        put_i32(out, c.id);
        put_u32(out, c.style);
        put_u32(out, c.exStyle);
        for (int v : {c.x, c.y, c.cx, c.cy}) put_i32(out, v);
        put_str(out, c.className);
        put_str(out, c.text);
    }
    return out;
}

std::string encode_menu(const MenuTemplate& menu) {
    std::string out;
    put_items(out, menu.items, 1);
    return out;
}

std::string encode_version(const VersionValues& values) {
    std::string out;
    put_u32(out, checked_u32(values.size()));
    for (const auto& [key, value] : values) {
        put_str(out, key);
        put_str(out, value);
    }
    return out;
}

std::string build_blob(std::vector<BlobEntry> entries) {
    const auto key = [](const BlobEntry& e) { return std::tuple(static_cast<std::uint16_t>(e.type), e.id); };
    // Sorting on the numeric type and then id gives the order parse_blob demands; after the sort,
    // any repeated pair sits side by side, where adjacent_find finds it.
    std::sort(entries.begin(), entries.end(), [&](const BlobEntry& a, const BlobEntry& b) { return key(a) < key(b); });
    if (std::adjacent_find(entries.begin(), entries.end(),
                           [&](const BlobEntry& a, const BlobEntry& b) { return key(a) == key(b); }) != entries.end())
        throw std::invalid_argument("two resources share a type and id");

    std::string directory;
    std::string data;
    // Data starts right after the header and directory: with 3 entries the first offset is 16 + 48
    // = 64, and each later offset grows by the size of the entry before it.
    std::size_t offset = kHeaderSize + kEntrySize * entries.size();
    for (const BlobEntry& e : entries) {
        put_u16(directory, static_cast<std::uint16_t>(e.type));
        put_u16(directory, 0);
        put_u32(directory, e.id);
        put_u32(directory, checked_u32(offset));
        put_u32(directory, checked_u32(e.data.size()));
        data += e.data;
        offset += e.data.size();
    }
    std::string blob = "VQRR";
    put_u16(blob, 1);
    put_u16(blob, kHeaderSize);
    put_u32(blob, checked_u32(entries.size()));
    // After the loop, offset equals the total blob size, which goes in the header's size field.
    put_u32(blob, checked_u32(offset));
    return blob + directory + data;
}

}  // namespace vqr::platform::res

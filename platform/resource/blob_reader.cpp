/*
 * Parses a resource blob: it checks the header, walks the directory of 16-byte entries and hands
 * back views into the blob. It also decodes the dialog, menu and version encodings from an entry's
 * bytes. All reading goes through Cursor, whose failure sticks after the first overrun, so each
 * decoder reads its fields without checking and tests the cursor once at the end. The decoders
 * also reject data that leaves bytes unread.
 */
#include <tuple>

#include "platform/core/format.h"
#include "platform/resource/blob.h"

namespace vqr::platform::res {

namespace {

// Reads little-endian fields from a byte range; once a read runs past the end every later read
// fails too, so a decoder checks `ok()` once at the end.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

    std::uint32_t u32() {
        // A failed read yields 0, so a count read after an overrun is 0.
        if (!take(4)) return 0;
        std::uint32_t v = 0;
        // Little-endian rebuild: bytes 10 00 00 00 give 16.
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes_[pos_ - 4 + i]);
        return v;
    }
    std::uint16_t u16() {
        if (!take(2)) return 0;
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[pos_ - 2]) |
                                          (static_cast<unsigned char>(bytes_[pos_ - 1]) << 8));
    }
    int i32() { return static_cast<int>(u32()); }
    std::string str() {
        const std::uint32_t n = u32();
        // A length larger than what remains fails the cursor before any string is built, so a
        // corrupt length of 0xFFFFFFFF allocates nothing.
        if (!take(n)) return {};
        return std::string(bytes_.substr(pos_ - n, n));
    }
    bool ok() const { return ok_; }
    bool at_end() const { return ok_ && pos_ == bytes_.size(); }

private:
    bool take(std::size_t n) {
        // Comparing size - pos_ with n avoids the overflow pos_ + n could hit; pos_ never passes
        // the size, so the subtraction cannot wrap.
        if (!ok_ || bytes_.size() - pos_ < n) {
            ok_ = false;
            return false;
        }
        pos_ += n;
        return true;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

bool read_items(Cursor& in, std::vector<MenuItem>& items, int depth) {
    // The top list is depth 1, so a chain of popups deeper than kMaxMenuDepth levels is refused
    // before recursing further, which bounds the stack on malformed data.
    if (depth > kMaxMenuDepth) return false;
    const std::uint32_t count = in.u32();
    // Testing ok() each pass stops a bogus huge count right after the first overrun.
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        MenuItem item;
        item.id = in.i32();
        item.flags = in.u32();
        item.text = in.str();
        if ((item.flags & MF_POPUP) && !read_items(in, item.children, depth + 1)) return false;
        items.push_back(std::move(item));
    }
    return in.ok();
}

}  // namespace

std::optional<std::vector<BlobView>> parse_blob(std::string_view blob, std::string& error) {
    Cursor in(blob);
    // The magic is compared on the raw bytes; the u32 read that follows only moves the cursor past
    // it.
    const bool magic = blob.substr(0, 4) == "VQRR";
    in.u32();
    const std::uint16_t version = in.u16();
    const std::uint16_t header_size = in.u16();
    const std::uint32_t count = in.u32();
    const std::uint32_t size = in.u32();
    if (!in.ok() || !magic) {
        error = "resource data has no valid header";
        return std::nullopt;
    }
    if (version != 1) {
        error = format("resource data has format version %u, expected 1", version);
        return std::nullopt;
    }
    // `size` is the header's total; the header and count 16-byte entries must fit in it, and
    // dividing avoids overflowing count*16. With size 64 and a 16-byte header, 48 bytes remain,
    // which is room for 3 entries.
    if (size > blob.size() || header_size < 16 || header_size > size || (size - header_size) / 16 < count) {
        error = "resource data is truncated";
        return std::nullopt;
    }
    // Bytes after the declared size are cut off, so entry offsets are checked against `size`
    // alone.
    blob = blob.substr(0, size);
    Cursor dir(blob.substr(header_size));
    std::vector<BlobView> views;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto type = static_cast<ResourceType>(dir.u16());
        dir.u16();
        const std::uint32_t id = dir.u32();
        const std::uint32_t offset = dir.u32();
        const std::uint32_t length = dir.u32();
        // length > size - offset is tested instead of offset + length > size, so a huge length
        // cannot wrap.
        if (offset > size || length > size - offset) {
            error = format("resource %u of type %u lies outside the resource data", id, static_cast<unsigned>(type));
            return std::nullopt;
        }
        // Requiring strictly increasing (type, id) proves the order and rejects repeats in one
        // test.
        if (!views.empty() && std::tuple(views.back().type, views.back().id) >= std::tuple(type, id)) {
            error = "resource directory is not sorted or repeats an entry";
            return std::nullopt;
        }
        views.push_back({type, id, blob.substr(offset, length)});
    }
    return views;
}

std::optional<DialogTemplate> decode_dialog(std::string_view data) {
    Cursor in(data);
    DialogTemplate d;
    d.style = in.u32();
    d.exStyle = in.u32();
    for (int* v : {&d.x, &d.y, &d.cx, &d.cy, &d.fontPoints}) *v = in.i32();
    d.caption = in.str();
    d.fontFace = in.str();
    const std::uint32_t count = in.u32();
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        ControlTemplate c;
        c.id = in.i32();
        c.style = in.u32();
        c.exStyle = in.u32();
        for (int* v : {&c.x, &c.y, &c.cx, &c.cy}) *v = in.i32();
        c.className = in.str();
        c.text = in.str();
        d.controls.push_back(std::move(c));
    }
    // at_end is false when bytes remain as well as after an overrun, so trailing bytes reject the
    // dialog.
    if (!in.at_end()) return std::nullopt;
    return d;
}

std::optional<MenuTemplate> decode_menu(std::string_view data) {
    Cursor in(data);
    MenuTemplate menu;
    if (!read_items(in, menu.items, 1) || !in.at_end()) return std::nullopt;
    return menu;
}

std::optional<VersionValues> decode_version(std::string_view data) {
    Cursor in(data);
    VersionValues values;
    const std::uint32_t count = in.u32();
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        std::string key = in.str();
        std::string value = in.str();
        values.emplace_back(std::move(key), std::move(value));
    }
    if (!in.at_end()) return std::nullopt;
    return values;
}

}  // namespace vqr::platform::res

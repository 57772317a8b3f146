// The ELF version-note parser. Every offset and size comes from the file, so each is checked
// against what was actually read before it is used.
#include <algorithm>

#include "platform/core/text.h"
#include "platform/version/version_info.h"

namespace vqr::platform {
namespace {

constexpr std::string_view kSectionName{".note.vqr.version\0", 18};
constexpr std::string_view kNoteName{"VQR\0", 4};
constexpr std::uint32_t kNoteType = 1;
constexpr std::uint32_t kShtNote = 7;
constexpr std::uint32_t kShnXindex = 0xFFFF;
constexpr std::uint64_t kMaxSections = 1u << 20;
constexpr std::uint64_t kMaxNoteSection = 1u << 20;

// Field positions of the ELF header and section headers, per class.
struct Layout {
    std::size_t shoff, shentsize, shnum, shstrndx, addrWidth;  // header
    std::size_t entry, shName, shType, shOffset, shSize, shLink, shAlign;  // section header
};
constexpr Layout kElf32{0x20, 0x2E, 0x30, 0x32, 4, 40, 0, 4, 16, 20, 24, 32};
constexpr Layout kElf64{0x28, 0x3A, 0x3C, 0x3E, 8, 64, 0, 4, 24, 32, 40, 48};

class Fields {
public:
    Fields(const std::string& bytes, bool bigEndian) : bytes_(bytes), big_(bigEndian) {}
    // `width` bytes at `at`; the caller has read enough bytes.
    std::uint64_t get(std::size_t at, std::size_t width) const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const auto byte = static_cast<unsigned char>(bytes_[big_ ? at + i : at + width - 1 - i]);
            v = (v << 8) | byte;
        }
        return v;
    }

private:
    const std::string& bytes_;
    bool big_;
};

struct Section {
    std::uint32_t name, type, link;
    std::uint64_t offset, size, align;
};

std::optional<std::string> value_in_descriptor(std::string_view desc, std::string_view key) {
    while (!desc.empty()) {
        const std::size_t keyEnd = desc.find('\0');
        if (keyEnd == std::string_view::npos) return std::nullopt;
        const std::size_t valueEnd = desc.find('\0', keyEnd + 1);
        if (valueEnd == std::string_view::npos) return std::nullopt;
        if (equals_nocase(desc.substr(0, keyEnd), key)) return std::string(desc.substr(keyEnd + 1, valueEnd - keyEnd - 1));
        desc.remove_prefix(valueEnd + 1);
        // Descriptor padding ends the pairs.
        if (!desc.empty() && desc.front() == '\0') return std::nullopt;
    }
    return std::nullopt;
}

std::uint64_t align_up(std::uint64_t v, std::uint64_t a) { return (v + a - 1) / a * a; }

std::optional<std::string> value_in_notes(const std::string& notes, const Fields& f, std::uint64_t align,
                                          std::string_view key) {
    std::uint64_t pos = 0;
    while (pos + 12 <= notes.size()) {
        const std::uint64_t namesz = f.get(pos, 4);
        const std::uint64_t descsz = f.get(pos + 4, 4);
        const auto type = static_cast<std::uint32_t>(f.get(pos + 8, 4));
        const std::uint64_t nameAt = pos + 12;
        const std::uint64_t descAt = nameAt + align_up(namesz, align);
        if (descAt > notes.size() || descsz > notes.size() - descAt) return std::nullopt;
        const std::string_view view(notes);
        if (type == kNoteType && view.substr(nameAt, namesz) == kNoteName) {
            if (auto value = value_in_descriptor(view.substr(descAt, descsz), key)) return value;
        }
        pos = descAt + align_up(descsz, align);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> find_version_value(const ElfByteReader& read, std::string_view key) {
    std::string header;
    if (!read(0, 64, header) && !read(0, 52, header)) return std::nullopt;
    if (header.compare(0, 4, "\x7f" "ELF") != 0) return std::nullopt;
    const char elfClass = header[4];
    const char data = header[5];
    if ((elfClass != 1 && elfClass != 2) || (data != 1 && data != 2)) return std::nullopt;
    const Layout& l = elfClass == 2 ? kElf64 : kElf32;
    if (header.size() < l.shstrndx + 2) return std::nullopt;
    const Fields h(header, data == 2);
    const std::uint64_t shoff = h.get(l.shoff, l.addrWidth);
    const std::uint64_t entsize = h.get(l.shentsize, 2);
    std::uint64_t count = h.get(l.shnum, 2);
    std::uint64_t strndx = h.get(l.shstrndx, 2);
    if (shoff == 0 || entsize < l.entry) return std::nullopt;

    const auto section = [&](std::uint64_t index) -> std::optional<Section> {
        std::string raw;
        if (index >= kMaxSections || !read(shoff + index * entsize, l.entry, raw)) return std::nullopt;
        const Fields s(raw, data == 2);
        return Section{static_cast<std::uint32_t>(s.get(l.shName, 4)), static_cast<std::uint32_t>(s.get(l.shType, 4)),
                       static_cast<std::uint32_t>(s.get(l.shLink, 4)), s.get(l.shOffset, l.addrWidth),
                       s.get(l.shSize, l.addrWidth), s.get(l.shAlign, l.addrWidth)};
    };
    // Counts too large for the header live in section 0.
    if (count == 0 || strndx == kShnXindex) {
        const auto first = section(0);
        if (!first) return std::nullopt;
        if (count == 0) count = first->size;
        if (strndx == kShnXindex) strndx = first->link;
    }
    const auto names = section(strndx);
    if (!names) return std::nullopt;
    count = std::min(count, kMaxSections);

    for (std::uint64_t i = 0; i < count; ++i) {
        const auto s = section(i);
        if (!s) return std::nullopt;
        if (s->type != kShtNote || s->name > names->size || names->size - s->name < kSectionName.size()) continue;
        std::string name;
        if (!read(names->offset + s->name, kSectionName.size(), name) || name != kSectionName) continue;
        std::string notes;
        if (s->size > kMaxNoteSection || !read(s->offset, static_cast<std::size_t>(s->size), notes)) return std::nullopt;
        return value_in_notes(notes, Fields(notes, data == 2), s->align == 8 ? 8 : 4, key);
    }
    return std::nullopt;
}

std::optional<std::string> version_value_from_image(std::string_view image, std::string_view key) {
    return find_version_value(
        [image](std::uint64_t offset, std::size_t length, std::string& out) {
            if (offset > image.size() || length > image.size() - offset) return false;
            out.assign(image.substr(static_cast<std::size_t>(offset), length));
            return true;
        },
        key);
}

}  // namespace vqr::platform

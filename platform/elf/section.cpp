/*
 * Locates a named ELF section by reading only the ELF header, the section header table and the
 * name table through a caller's byte source. The file's class and byte order pick a field layout,
 * and a lambda reads one section header on demand. Section 0 supplies counts too large for the ELF
 * header, and each header's name is compared against the name table. section_in_image runs the
 * search over an in-memory image and checks the found range against it.
 */
#include "platform/elf/section.h"

#include <elf.h>

#include <algorithm>

#include "platform/core/format.h"

namespace vqr::platform::elf {
namespace {

// Caps the section count and any index, so a damaged count reads at most 1048576 headers.
constexpr std::uint64_t kMaxSections = 1u << 20;
constexpr const char* kDamaged = "ELF section table is damaged";

// Field positions of the ELF header and section headers, per class.
struct Layout {
    // Byte offsets of ELF header fields; addrWidth is the width of offset and size fields, 4 or 8.
    std::size_t shoff, shentsize, shnum, shstrndx, addrWidth;              // header
    std::size_t entry, shName, shType, shOffset, shSize, shLink, shAlign;  // section header
};
constexpr Layout kElf32{0x20, 0x2E, 0x30, 0x32, 4, 40, 0, 4, 16, 20, 24, 32};
constexpr Layout kElf64{0x28, 0x3A, 0x3C, 0x3E, 8, 64, 0, 4, 24, 32, 40, 48};

struct SectionHeader {
    std::uint32_t name, type, link;
    std::uint64_t offset, size, align;
};

}  // namespace

// Builds the value most significant byte first: width 2 over little-endian bytes 34 12 reads 12
// and then 34, giving 0x1234.
std::uint64_t field(std::string_view bytes, std::size_t at, std::size_t width, bool bigEndian) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[bigEndian ? at + i : at + width - 1 - i]);
        v = (v << 8) | byte;
    }
    return v;
}

// The lambda keeps only the view, so `image` must outlive the returned source.
ByteSource image_source(std::string_view image) {
    return [image](std::uint64_t offset, std::size_t length, std::string& out) {
        // Testing the offset first keeps `image.size() - offset` from wrapping.
        if (offset > image.size() || length > image.size() - offset) return false;
        out.assign(image.substr(static_cast<std::size_t>(offset), length));
        return true;
    };
}

std::optional<Section> find_section(const ByteSource& read, std::string_view name, std::string& error) {
    std::string header;
    // A 32-bit file may be shorter than a 64-bit header.
    if ((!read(0, sizeof(Elf64_Ehdr), header) && !read(0, sizeof(Elf32_Ehdr), header)) ||
        header.compare(0, SELFMAG, ELFMAG) != 0) {
        error = "not an ELF file";
        return std::nullopt;
    }
    const char elfClass = header[EI_CLASS];
    const char data = header[EI_DATA];
    if ((elfClass != ELFCLASS32 && elfClass != ELFCLASS64) || (data != ELFDATA2LSB && data != ELFDATA2MSB)) {
        error = "ELF file of an unknown class or byte order";
        return std::nullopt;
    }
    const bool big = data == ELFDATA2MSB;
    const Layout& l = elfClass == ELFCLASS64 ? kElf64 : kElf32;
    if (header.size() < l.shstrndx + 2) {
        error = "ELF header is cut short";
        return std::nullopt;
    }
    const std::uint64_t shoff = field(header, l.shoff, l.addrWidth, big);
    const std::uint64_t entsize = field(header, l.shentsize, 2, big);
    std::uint64_t count = field(header, l.shnum, 2, big);
    std::uint64_t strndx = field(header, l.shstrndx, 2, big);
    // An entry size below the layout's header size would make consecutive headers overlap.
    if (shoff == 0 || entsize < l.entry) {
        error = "ELF file has no usable section table";
        return std::nullopt;
    }

    const auto section = [&](std::uint64_t index) -> std::optional<SectionHeader> {
        std::string raw;
        // A header is read at shoff + index * entsize; an index at or past the cap, or a short
        // read, yields nullopt.
        if (index >= kMaxSections || !read(shoff + index * entsize, l.entry, raw)) return std::nullopt;
        return SectionHeader{static_cast<std::uint32_t>(field(raw, l.shName, 4, big)),
                             static_cast<std::uint32_t>(field(raw, l.shType, 4, big)),
                             static_cast<std::uint32_t>(field(raw, l.shLink, 4, big)),
                             field(raw, l.shOffset, l.addrWidth, big), field(raw, l.shSize, l.addrWidth, big),
                             field(raw, l.shAlign, l.addrWidth, big)};
    };
    // Counts too large for the header live in section 0.
    if (count == 0 || strndx == SHN_XINDEX) {
        const auto first = section(0);
        if (!first) {
            error = kDamaged;
            return std::nullopt;
        }
        // Per the ELF rule, an e_shnum of 0 puts the count in section 0's sh_size, and SHN_XINDEX
        // puts the name table index in its sh_link.
        if (count == 0) count = first->size;
        if (strndx == SHN_XINDEX) strndx = first->link;
    }
    count = std::min(count, kMaxSections);
    const auto names = strndx < count ? section(strndx) : std::nullopt;
    if (!names) {
        error = kDamaged;
        return std::nullopt;
    }

    // The name must end inside the name table.
    const std::string wanted = std::string(name) + '\0';
    // An unreadable header stops the whole search with an error instead of being skipped.
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto s = section(i);
        if (!s) {
            error = kDamaged;
            return std::nullopt;
        }
        // Testing s->name > size first keeps the subtraction from wrapping; the null at the end of
        // `wanted` keeps ".text" from matching ".text.hot".
        if (s->type == SHT_NULL || s->type == SHT_NOBITS || s->name > names->size || names->size - s->name < wanted.size()) continue;
        std::string found;
        if (!read(names->offset + s->name, wanted.size(), found) || found != wanted) continue;
        return Section{s->type, s->offset, s->size, s->align, big};
    }
    error = format("ELF file has no %.*s section", static_cast<int>(name.size()), name.data());
    return std::nullopt;
}

std::optional<std::string_view> section_in_image(std::string_view image, std::string_view name, std::string& error) {
    const auto s = find_section(image_source(image), name, error);
    if (!s) return std::nullopt;
    // The offset and size come unchecked from find_section, so both are bounded here before
    // substr.
    if (s->offset > image.size() || image.size() - s->offset < s->size) {
        error = format("ELF section %.*s lies outside the file", static_cast<int>(name.size()), name.data());
        return std::nullopt;
    }
    return image.substr(static_cast<std::size_t>(s->offset), static_cast<std::size_t>(s->size));
}

}  // namespace vqr::platform::elf

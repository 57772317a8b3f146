#pragma once
// Finds a named section of an ELF file without loading the file. Files of either class and byte
// order are read; every offset and size comes from the file, so each is checked against what was
// actually read before it is used.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vqr::platform::elf {

// Fills `out` with `length` bytes from `offset`; false when the source has fewer.
using ByteSource = std::function<bool(std::uint64_t offset, std::size_t length, std::string& out)>;

// A source over a file image held in memory.
ByteSource image_source(std::string_view image);

struct Section {
    std::uint32_t type;  // SHT_*
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t align;
    bool bigEndian;  // the file's byte order, which the section's own fields follow
};

// The header of the first section called `name` that has bytes in the file (the null section and
// SHT_NOBITS sections are passed over); its offset and size are still the file's word, unchecked. nullopt with
// `error` set when the source is not ELF, is damaged or lacks the section.
std::optional<Section> find_section(const ByteSource& read, std::string_view name, std::string& error);

// The contents of section `name` of `image`, pointing into `image`.
std::optional<std::string_view> section_in_image(std::string_view image, std::string_view name, std::string& error);

// The unsigned `width`-byte field at `at` of `bytes` in the given byte order; the caller has
// checked that it lies inside `bytes`.
std::uint64_t field(std::string_view bytes, std::size_t at, std::size_t width, bool bigEndian);

}  // namespace vqr::platform::elf

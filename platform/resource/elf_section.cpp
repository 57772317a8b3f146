/*
 * Finds a named section's bytes in an in-memory 64-bit little-endian ELF image. It checks the ELF
 * header, then reads the section-name string table and each section header by index, comparing
 * names. Every read is bounds-checked against the image, and each failure answers nullopt with a
 * message in `error`.
 */
#include "platform/resource/elf_section.h"

#include <elf.h>

#include <cstring>

#include "platform/core/format.h"

namespace vqr::platform::res {

namespace {

// A copy of the object at `offset`, or nullopt when it does not lie inside `image`.
template <typename T>
std::optional<T> read_at(std::string_view image, std::uint64_t offset) {
    // The copy goes through memcpy, so the header is never read through a possibly misaligned
    // pointer into the image.
    if (offset > image.size() || image.size() - offset < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, image.data() + offset, sizeof(T));
    return value;
}

std::optional<std::string_view> slice(std::string_view image, std::uint64_t offset, std::uint64_t size) {
    // This uses the same subtraction form as read_at, so offset + size is never computed.
    if (offset > image.size() || image.size() - offset < size) return std::nullopt;
    return image.substr(offset, size);
}

}  // namespace

std::optional<std::string_view> find_elf_section(std::string_view image, std::string_view name, std::string& error) {
    const auto header = read_at<Elf64_Ehdr>(image, 0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0) {
        error = "not an ELF file";
        return std::nullopt;
    }
    if (header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_ident[EI_DATA] != ELFDATA2LSB) {
        error = "not a 64-bit little-endian ELF file";
        return std::nullopt;
    }
    // The entry size must equal Elf64_Shdr for index stepping to land on headers, and the name
    // table's index must lie inside the table.
    if (header->e_shentsize != sizeof(Elf64_Shdr) || header->e_shstrndx >= header->e_shnum) {
        error = "ELF file has no usable section table";
        return std::nullopt;
    }
    const auto section = [&](unsigned index) {
        // Section i's header sits i * sizeof(Elf64_Shdr) bytes after e_shoff; read_at answers
        // nullopt when it falls outside the image.
        return read_at<Elf64_Shdr>(image, header->e_shoff + std::uint64_t{index} * sizeof(Elf64_Shdr));
    };
    const auto names_header = section(header->e_shstrndx);
    const auto names = names_header ? slice(image, names_header->sh_offset, names_header->sh_size) : std::nullopt;
    if (!names) {
        error = "ELF section table is damaged";
        return std::nullopt;
    }
    for (unsigned i = 0; i < header->e_shnum; ++i) {
        const auto sh = section(i);
        if (!sh) {
            error = "ELF section table is damaged";
            return std::nullopt;
        }
        // A name offset past the string table skips that section instead of failing the search.
        if (sh->sh_name >= names->size()) continue;
        const std::string_view rest = names->substr(sh->sh_name);
        // A name ends at its null; SHT_NOBITS sections hold no file bytes, so a match of that type
        // is passed over.
        if (rest.substr(0, rest.find('\0')) != name || sh->sh_type == SHT_NOBITS) continue;
        const auto contents = slice(image, sh->sh_offset, sh->sh_size);
        // The first usable match ends the search even when its bytes lie outside the image, in
        // which case nullopt comes back with the error set.
        if (!contents)
            error = format("ELF section %.*s lies outside the file", static_cast<int>(name.size()), name.data());
        return contents;
    }
    error = format("ELF file has no %.*s section", static_cast<int>(name.size()), name.data());
    return std::nullopt;
}

}  // namespace vqr::platform::res

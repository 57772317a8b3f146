// The version-note parser. Every size comes from the file, so each is checked against what was
// actually read before it is used.
#include <elf.h>

#include "platform/core/text.h"
#include "platform/version/version_info.h"

namespace vqr::platform {
namespace {

// The section is found by this name; its notes are then filtered by name and type below.
constexpr std::string_view kSectionName = ".note.vqr.version";
// The name holds four bytes including its NUL, so only a note whose namesz is exactly 4 and whose
// bytes match compares equal.
constexpr std::string_view kNoteName{"VQR\0", 4};
constexpr std::uint32_t kNoteType = 1;
// A section larger than 1u << 20 bytes (1048576) is refused before anything is read, which bounds
// the buffer.
constexpr std::uint64_t kMaxNoteSection = 1u << 20;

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

// Rounds v up to a multiple of a, which must not be 0: (5, 4) gives 8 and (8, 4) stays 8.
std::uint64_t align_up(std::uint64_t v, std::uint64_t a) { return (v + a - 1) / a * a; }

std::optional<std::string> value_in_notes(std::string_view notes, bool bigEndian, std::uint64_t align,
                                          std::string_view key) {
    std::uint64_t pos = 0;
    // Each note header is three 4-byte words (namesz, descsz, type), so at least 12 bytes must
    // remain.
    while (pos + 12 <= notes.size()) {
        const std::uint64_t namesz = elf::field(notes, pos, 4, bigEndian);
        const std::uint64_t descsz = elf::field(notes, pos + 4, 4, bigEndian);
        const auto type = static_cast<std::uint32_t>(elf::field(notes, pos + 8, 4, bigEndian));
        const std::uint64_t nameAt = pos + 12;
        const std::uint64_t descAt = nameAt + align_up(namesz, align);
        // descAt is checked first so that notes.size() - descAt cannot wrap; the name's length is
        // covered as well, since descAt lies past it.
        if (descAt > notes.size() || descsz > notes.size() - descAt) return std::nullopt;
        // A matching note that lacks the key does not end the search; later notes are still tried.
        if (type == kNoteType && notes.substr(nameAt, namesz) == kNoteName) {
            if (auto value = value_in_descriptor(notes.substr(descAt, descsz), key)) return value;
        }
        // The next note starts after the descriptor padded to the section's alignment.
        pos = descAt + align_up(descsz, align);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> find_version_value(const elf::ByteSource& read, std::string_view key) {
    std::string error;
    const auto section = elf::find_section(read, kSectionName, error);
    // The lookup's error text is not used; a missing section or one that is not SHT_NOTE gives
    // nullopt.
    if (!section || section->type != SHT_NOTE) return std::nullopt;
    std::string notes;
    if (section->size > kMaxNoteSection || !read(section->offset, static_cast<std::size_t>(section->size), notes))
        return std::nullopt;
    // Only an alignment of exactly 8 is kept; any other value, 0 included, is read as 4.
    return value_in_notes(notes, section->bigEndian, section->align == 8 ? 8 : 4, key);
}

std::optional<std::string> version_value_from_image(std::string_view image, std::string_view key) {
    return find_version_value(elf::image_source(image), key);
}

}  // namespace vqr::platform

/*
 * Tests the reader of the version note: read_version_value on files and version_value_from_image
 * on bytes already in memory. Built programs and modules, whose paths and expected version come
 * from the build, must carry the product version. Files without the note, truncated and damaged
 * images must give nothing without crashing. Writer and build_elf make minimal ELF images in both
 * classes and byte orders, so each well-formed and bad note layout can be tried.
 */
#include "platform/version/version_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/root.h"

namespace vqr::platform {
namespace {

const std::filesystem::path kModule = VQR_VERSIONED_MODULE;
const std::filesystem::path kProgram = VQR_VERSIONED_PROGRAM;

TEST(VersionInfo, BuiltProgramsAndModulesCarryTheProductVersion) {
    for (const auto& file : {kModule, kProgram}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(read_version_value(file, "ProductVersion"), VQR_EXPECTED_VERSION);
        // The key is matched without regard to case.
        EXPECT_EQ(read_version_value(file, "productversion"), VQR_EXPECTED_VERSION);
        EXPECT_FALSE(read_version_value(file, "FileDescription").has_value());
        // An empty key finds nothing.
        EXPECT_FALSE(read_version_value(file, "").has_value());
    }
}

TEST(VersionInfo, FilesWithoutTheNoteGiveNothing) {
    const auto text = temp_dir() / "text.dll";
    ASSERT_TRUE(write_file(text, "MZ not an ELF file"));
    // The test program itself, a system shell, a non-ELF file, a missing file and a directory all
    // lack the note.
    for (const auto& file : {self_exe_path(), std::filesystem::path("/bin/sh"), text, temp_dir() / "missing.dll",
                             temp_dir()}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(read_version_value(file, "ProductVersion").has_value());
    }
}

TEST(VersionInfo, TruncatedAndDamagedFilesNeverCrash) {
    const auto image = read_file(kModule);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(version_value_from_image(*image, "ProductVersion"), VQR_EXPECTED_VERSION);
    // Every prefix: the note section lies before the section headers at the end, so no prefix
    // short of the whole file still has them.
    for (std::size_t n = 0; n < image->size(); ++n)
        ASSERT_FALSE(version_value_from_image(std::string_view(*image).substr(0, n), "ProductVersion")) << n;

    const auto cut = temp_dir() / "cut.so";
    // Half the module written to disk must also give nothing.
    ASSERT_TRUE(write_file(cut, image->substr(0, image->size() / 2)));
    EXPECT_FALSE(read_version_value(cut, "ProductVersion").has_value());

    // Every byte of the headers replaced by 0x00 and 0xFF: any answer but a crash.
    std::string damaged = *image;
    // The first 64 bytes are a 64-bit ELF header; each byte is restored right after, so only one
    // byte is damaged at a time.
    for (std::size_t i = 0; i < 64; ++i) {
        for (const char v : {'\0', '\xFF'}) {
            damaged[i] = v;
            version_value_from_image(damaged, "ProductVersion");
            damaged[i] = (*image)[i];
        }
    }
}

// A minimal ELF file with the section headers [null, .shstrtab, .note.vqr.version].
struct ElfLayout {
    bool is64 = true;
    bool big = false;
    std::string notes;
    bool extendedCount = false;  // section count in section 0, as files with many sections have it
};

// Writes integers of a given width in the image's byte order.
class Writer {
public:
    explicit Writer(bool big) : big_(big) {}
    void put(std::string& out, std::size_t at, std::uint64_t v, std::size_t width) const {
        if (out.size() < at + width) out.resize(at + width);
        for (std::size_t i = 0; i < width; ++i)
            out[big_ ? at + width - 1 - i : at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // A note is namesz, descsz and type, four bytes each, then the name and the descriptor, each
    // padded to four bytes; descszDelta changes only the declared size, not the bytes written.
    std::string note(const std::string& name, const std::string& desc, std::uint32_t type,
                     std::uint32_t descszDelta = 0) const {
        std::string n;
        put(n, 0, name.size(), 4);
        put(n, 4, desc.size() + descszDelta, 4);
        put(n, 8, type, 4);
        n += name;
        n.resize((n.size() + 3) / 4 * 4, '\0');
        n += desc;
        n.resize((n.size() + 3) / 4 * 4, '\0');
        return n;
    }

private:
    bool big_;
};

// Layout is the header, the section name table, the notes, then the section headers at the end,
// with the header fields at their 32- or 64-bit offsets.
std::string build_elf(const ElfLayout& layout) {
    const Writer w(layout.big);
    const std::size_t ehsize = layout.is64 ? 64 : 52;
    const std::size_t shentsize = layout.is64 ? 64 : 40;
    const std::size_t aw = layout.is64 ? 8 : 4;
    std::string out(ehsize, '\0');
    out.replace(0, 4, "\x7f" "ELF");
    // Class (1 for 32-bit, 2 for 64-bit), data encoding (1 little-endian, 2 big-endian), then
    // version 1.
    out[4] = layout.is64 ? 2 : 1;
    out[5] = layout.big ? 2 : 1;
    out[6] = 1;
    // 29 bytes: ".shstrtab" starts at offset 1 and ".note.vqr.version" at offset 11, the name
    // indexes used below.
    const std::string strtab = std::string("\0.shstrtab\0.note.vqr.version\0", 29);
    const std::size_t strtabAt = out.size();
    out += strtab;
    out.resize((out.size() + 3) / 4 * 4, '\0');
    const std::size_t notesAt = out.size();
    out += layout.notes;
    const std::size_t shoff = out.size();
    const auto section = [&](std::size_t i, std::uint32_t name, std::uint32_t type, std::uint64_t offset,
                             std::uint64_t size, std::uint32_t link) {
        const std::size_t at = shoff + i * shentsize;
        out.resize(at + shentsize, '\0');
        w.put(out, at, name, 4);
        w.put(out, at + 4, type, 4);
        w.put(out, at + (layout.is64 ? 24 : 16), offset, aw);
        w.put(out, at + (layout.is64 ? 32 : 20), size, aw);
        w.put(out, at + (layout.is64 ? 40 : 24), link, 4);
        // Alignment 4 for every section.
        w.put(out, at + (layout.is64 ? 48 : 32), 4, aw);
    };
    // The null section; with extendedCount its size field holds the real count 3 while e_shnum is
    // written as 0.
    section(0, 0, 0, 0, layout.extendedCount ? 3 : 0, 0);
    // Type 3 is a string table, type 7 a note section.
    section(1, 1, 3, strtabAt, strtab.size(), 0);
    section(2, 11, 7, notesAt, layout.notes.size(), 0);
    // Section header offset, entry size, count and the name table's index (1).
    w.put(out, layout.is64 ? 0x28 : 0x20, shoff, aw);
    w.put(out, layout.is64 ? 0x3A : 0x2E, shentsize, 2);
    w.put(out, layout.is64 ? 0x3C : 0x30, layout.extendedCount ? 0 : 3, 2);
    w.put(out, layout.is64 ? 0x3E : 0x32, 1, 2);
    return out;
}

// 39 bytes of NUL-terminated key and value pairs: 12 + 4 + 15 + 8.
const std::string kDesc = std::string("FileVersion\0" "1.2\0" "ProductVersion\0" "9.8.7.6\0", 39);

TEST(VersionInfo, ReadsEveryClassAndByteOrderAndRejectsBadNotes) {
    struct Case {
        const char* what;
        bool is64, big, extended;
        std::string (*notes)(const Writer&);
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"64 LE", true, false, false, [](const Writer& w) { return w.note(std::string("VQR\0", 4), kDesc, 1); }, "9.8.7.6"},
        {"64 BE", true, true, false, [](const Writer& w) { return w.note(std::string("VQR\0", 4), kDesc, 1); }, "9.8.7.6"},
        {"32 LE", false, false, false, [](const Writer& w) { return w.note(std::string("VQR\0", 4), kDesc, 1); }, "9.8.7.6"},
        {"32 BE", false, true, false, [](const Writer& w) { return w.note(std::string("VQR\0", 4), kDesc, 1); }, "9.8.7.6"},
        {"extended section count", true, false, true,
         [](const Writer& w) { return w.note(std::string("VQR\0", 4), kDesc, 1); }, "9.8.7.6"},
        {"after a foreign note", true, false, false,
         [](const Writer& w) {
             // A GNU note of type 3 comes first, so the reader must step past it by its sizes.
             return w.note(std::string("GNU\0", 4), std::string(20, 'x'), 3) + w.note(std::string("VQR\0", 4), kDesc, 1);
         },
         "9.8.7.6"},
        {"wrong owner", true, false, false, [](const Writer& w) { return w.note(std::string("VQX\0", 4), kDesc, 1); }, std::nullopt},
        {"wrong type", true, false, false, [](const Writer& w) { return w.note(std::string("VQR\0", 4), kDesc, 2); }, std::nullopt},
        {"descriptor past the section", true, false, false,
         [](const Writer& w) { return w.note(std::string("VQR\0", 4), kDesc, 1, 64); }, std::nullopt},
        {"descriptor size near 2^32", true, false, false,
         [](const Writer& w) { return w.note(std::string("VQR\0", 4), kDesc, 1, 0xFFFFFFF0u); }, std::nullopt},
        {"value without terminator", true, false, false,
         [](const Writer& w) { return w.note(std::string("VQR\0", 4), std::string("ProductVersion\0" "1.0", 18), 1); },
         std::nullopt},
        {"empty descriptor", true, false, false, [](const Writer& w) { return w.note(std::string("VQR\0", 4), "", 1); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The notes are written in the same byte order as the header.
        const std::string image = build_elf({c.is64, c.big, c.notes(Writer(c.big)), c.extended});
        EXPECT_EQ(version_value_from_image(image, "ProductVersion"), c.expected);
        if (c.expected) {
            // FileVersion is found under an upper-case key too.
            EXPECT_EQ(version_value_from_image(image, "FILEVERSION"), "1.2");
        }
    }
}

}  // namespace
}  // namespace vqr::platform

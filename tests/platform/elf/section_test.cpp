/*
 * Reads the running test binary as an ELF image and checks that find_section returns the header
 * fields of .text. It also checks that section_in_image returns bytes at that offset and size
 * inside the image buffer. Sections without file bytes, name prefixes, unknown names and the empty
 * name all fail, each with the same error wording.
 */
#include "platform/elf/section.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/core/file.h"

namespace vqr::platform::elf {
namespace {

// This test program itself is the ELF file: its sections are known without building one.
TEST(ElfSection, FindsSectionsWithBytesByTheirWholeName) {
    const auto image = read_file(self_exe_path());
    ASSERT_TRUE(image.has_value());
    std::string error;

    const auto text = find_section(image_source(*image), ".text", error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(text->type, static_cast<std::uint32_t>(SHT_PROGBITS));
    EXPECT_FALSE(text->bigEndian);
    const auto contents = section_in_image(*image, ".text", error);
    ASSERT_TRUE(contents) << error;
    // Pointer equality shows that the result points into the image buffer rather than into
    // separate storage.
    EXPECT_EQ(contents->data(), image->data() + text->offset);
    EXPECT_EQ(contents->size(), text->size);

    const struct {
        const char* name;
        const char* why;
    } missing[] = {
        {".bss", "no bytes in the file"},
        {".tex", "only the start of a name"},
        {".text.none", "no such section"},
        {"", "the null section is no section"},
    };
    for (const auto& m : missing) {
        error.clear();
        EXPECT_FALSE(section_in_image(*image, m.name, error)) << m.why;
        EXPECT_EQ(error, std::string("ELF file has no ") + m.name + " section") << m.why;
    }
}

}  // namespace
}  // namespace vqr::platform::elf

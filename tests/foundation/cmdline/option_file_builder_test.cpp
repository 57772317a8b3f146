// OptionFileBuilder: the exact bytes of option files, the line limit, and files that the tray
// program's parser reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/cmdline/command_info.h"
#include "foundation/cmdline/option_file.h"
#include "foundation/cmdline/option_file_builder.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

namespace fs = std::filesystem;

// The file's bytes as UTF-8 text, checking that they are UTF-16LE without byte-order mark.
std::string FileText(const fs::path& path) {
    // Fails on an odd byte count or an FF FE byte-order mark. The loop's `i + 1 < size` bound
    // skips any odd last byte instead of reading past the end.
    const std::optional<std::string> bytes = platform::read_file(path);
    EXPECT_TRUE(bytes);
    if (!bytes) return {};
    EXPECT_EQ(bytes->size() % 2, 0u);
    EXPECT_FALSE(bytes->starts_with("\xFF\xFE"));
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>((*bytes)[i]) |
                                             (static_cast<unsigned char>((*bytes)[i + 1]) << 8)));
    }
    return platform::utf16_to_utf8(text);
}

std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// create returns 1 on success and writes into a new file in the temporary folder whose name starts
// with OPTION_FILE_PREFIX. m_bRemove adds /R as the last line, and the permissions must be owner
// read and write only.
TEST(OptionFileBuilderTest, CreateWritesPrinterPortAndModelIntoANewTempFile) {
    OptionFileBuilder builder;
    builder.m_bRemove = true;
    ASSERT_EQ(builder.create("Office \xC3\xBC", "USB001", "VQR-T100"), 1);
    const fs::path path = builder.Path();
    EXPECT_EQ(fs::path(builder.m_strDirectory), platform::temp_dir());
    EXPECT_TRUE(builder.m_strFileName.starts_with(OPTION_FILE_PREFIX)) << builder.m_strFileName;
    EXPECT_EQ(FileText(path), "/P \"Office \xC3\xBC\"\n/O \"USB001\"\n/M \"VQR-T100\"\n/R\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    OptionFileBuilder second;
    ASSERT_EQ(second.create("p", "", ""), 1);
    // A second create gets a different file name, so two builders never share a file.
    EXPECT_NE(second.Path(), path);
}

// write() uses the folder and file name set here instead of choosing its own. The expected text
// fixes the writer's order; for example /U comes before /C whatever order the flags are set in.
TEST(OptionFileBuilderTest, WritesEveryOptionInItsOrder) {
    OptionFileBuilder b;
    b.m_strDirectory = platform::temp_dir().string();
    b.m_strFileName = "K_SALL.TMP";
    b.m_bRemove = b.m_bS = b.m_bE = b.m_bC = b.m_bU = true;
    b.m_strPrinter = "p";
    b.m_strDriver = "d";
    b.m_strPort = "o";
    b.m_strModelID = "m";
    b.m_strJob = "j";
    b.m_strProgress = "klm";
    b.m_bIconInstall = b.m_bSpooler = b.m_bDp = b.m_bA = true;
    b.m_strWindowHandle = "123";
    b.m_strT = "t";
    b.m_strL = "l";
    b.m_strN = "n";
    b.m_strIc = "ic";
    b.m_strCn = "cn";
    b.m_bAsmrt = b.m_bPpop = b.m_bBsr = b.m_bTd = true;
    b.m_strTc = "tc";
    b.m_strX = "x";
    b.m_strPs = "ps";
    b.m_strRp = "rp";
    ASSERT_TRUE(b.write());
    EXPECT_EQ(FileText(b.Path()),
              "/P \"p\"\n/D \"d\"\n/O \"o\"\n/M \"m\"\n/J \"j\"\n/S\n/R\n/E\n/U\n/C\n/KLM \"klm\"\n/I\n"
              "/HWND \"123\"\n/SPL\n/DP\n/A\n/T \"t\"\n/L \"l\"\n/N \"n\"\n/IC \"ic\"\n/CN \"cn\"\n/ASMRT\n"
              "/TC \"tc\"\n/PPOP\n/X \"x\"\n/PS \"ps\"\n/BSR\n/RP \"rp\"\n/TD\n");
}

// With 6 units around the value, 269 characters make a 275-unit line, which is written, and 270
// make 276, which is refused. 269 ü characters are 538 UTF-8 bytes but still 275 units, so they
// pass. A NUL inside a value is refused as well.
TEST(OptionFileBuilderTest, LineLimitAndUnwritableValuesFailTheWrite) {
    // "/P \"" + value + "\"\n" is 6 units around the value.
    struct Case {
        const char* name;
        std::string printer;
        bool written;
    };
    const Case cases[] = {
        {"line_of_275", std::string(269, 'a'), true},
        {"line_of_276", std::string(270, 'a'), false},
        {"limit_counts_utf16_units", Repeat("\xC3\xBC", 269), true},
        {"nul_in_value", std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionFileBuilder builder;
        EXPECT_EQ(builder.create(c.printer, "", ""), c.written ? 1 : 0);
        // A failed create leaves no file behind.
        EXPECT_EQ(fs::exists(builder.Path()), c.written);
        // After a refused create, text() is empty as well as no file existing.
        EXPECT_EQ(builder.text().has_value(), c.written);
    }
}

TEST(OptionFileBuilderTest, ValuesWithQuotesAreWrittenCountedAndReadBackExactly) {
    const std::string name = "A \"quoted\" /R name";
    // The count is the value's length: `A "quoted" /R name` is 18 characters, so /P18. "USB\"1" is
    // 5, so /O5, while "m" has no quote and stays plain.
    EXPECT_EQ(FormatCountedOption("P", name), "/P18 \"A \"quoted\" /R name\"");
    OptionFileBuilder builder;
    ASSERT_EQ(builder.create(name, "USB\"1", "m"), 1);
    EXPECT_EQ(FileText(builder.Path()), "/P18 \"A \"quoted\" /R name\"\n/O5 \"USB\"1\"\n/M \"m\"\n");

    CommandInfo info;
    ASSERT_TRUE(info.parse("/FU \"" + builder.Path().string() + "\""));
    EXPECT_EQ(info.m_szPrinterName, name);
    EXPECT_EQ(info.m_szPortName, "USB\"1");
    EXPECT_EQ(info.m_szModelID, "m");
    // Inside the counted value, /R is not read as an option, and parsing deletes the file.
    EXPECT_FALSE(info.m_fRemove);
    EXPECT_FALSE(fs::exists(builder.Path()));
}

// remove accepts a full path or a bare name inside the temporary folder. It refuses a file outside
// it, a relative path leading out, a name already removed, and empty text; the outside file must
// survive.
TEST(OptionFileBuilderTest, RemoveDeletesOnlyFilesInTheTempFolder) {
    OptionFileBuilder byPath;
    ASSERT_EQ(byPath.create("p", "", ""), 1);
    EXPECT_TRUE(OptionFileBuilder::remove(byPath.Path().string()));
    EXPECT_FALSE(fs::exists(byPath.Path()));

    OptionFileBuilder byName;
    ASSERT_EQ(byName.create("p", "", ""), 1);
    EXPECT_TRUE(OptionFileBuilder::remove(byName.m_strFileName));
    EXPECT_FALSE(fs::exists(byName.Path()));

    const fs::path outside = vqr::test::test_root() / "K_S1.TMP";
    ASSERT_TRUE(platform::write_file(outside, "x"));
    EXPECT_FALSE(OptionFileBuilder::remove(outside.string()));
    EXPECT_FALSE(OptionFileBuilder::remove("../K_S1.TMP"));
    EXPECT_FALSE(OptionFileBuilder::remove(byName.m_strFileName));
    EXPECT_FALSE(OptionFileBuilder::remove(""));
    EXPECT_TRUE(fs::exists(outside));
}

}  // namespace
}  // namespace vqr

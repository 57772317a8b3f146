// CommandInfo: options applied by name, "/FU" option files and the completion of driver, port
// and model ID from the spooler and the driver's install data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/cmdline/command_info.h"
#include "foundation/cmdline/option_file.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "tests/foundation/driver_fixture/driver_fixture.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

namespace fs = std::filesystem;

// Expected CommandInfo values. The defaults equal a parse of empty text, and the field order
// (printer, driver, port, model, icon source, remove, icon install, hwnd) lets a case list only
// its leading values.
struct Fields {
    std::string printer, driver, port, model;
    int iconFrom = ICON_FROM_NONE;
    bool remove = false, iconInstall = false;
    std::uint32_t hwnd = 0;
};

// Checks all eight fields, so a value that is set without being expected also fails.
void ExpectFields(const CommandInfo& info, const Fields& want) {
    EXPECT_EQ(info.m_szPrinterName, want.printer);
    EXPECT_EQ(info.m_szDriverName, want.driver);
    EXPECT_EQ(info.m_szPortName, want.port);
    EXPECT_EQ(info.m_szModelID, want.model);
    EXPECT_EQ(info.m_IconFrom, want.iconFrom);
    EXPECT_EQ(info.m_fRemove, want.remove);
    EXPECT_EQ(info.m_fIconInstall, want.iconInstall);
    EXPECT_EQ(info.m_hWnd, want.hwnd);
}

// UTF-16LE bytes of UTF-8 text, as option files hold it.
std::string OptionBytes(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        // Low byte first: u'/' (0x002F) becomes 0x2F then 0x00. A character beyond U+FFFF goes out
        // as its two surrogate units.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Returns the path even when the write fails; the failure is already recorded by EXPECT_TRUE.
fs::path WriteOptionFile(const fs::path& path, std::u16string_view text) {
    EXPECT_TRUE(platform::write_file(path, OptionBytes(text)));
    return path;
}

struct ParseCase {
    const char* name;
    const char* commandLine;
    Fields want;
};

class CommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineTest, AppliesOptionsByName) {
    CommandInfo info;
    ASSERT_TRUE(info.parse(GetParam().commandLine));
    ExpectFields(info, GetParam().want);
}

// In counted_name, /P12 takes exactly 12 units, so the slash and quotes in AB/"CD"EFGHI belong to
// the value. In counted_utf8_name, the count 8 is in UTF-16 units: 7 for "Drucker" plus 1 for ü,
// although that is 9 UTF-8 bytes. /HWND takes decimal after a blank; hex, or 99999999999 (above
// 4294967295), gives 0. An unrecognised /EF value leaves the earlier one, and /PP is not read as
// /P.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    testing::Values(
        ParseCase{"plain_name_and_flag", "/P \"Office Jet\" /R", {"Office Jet", "", "", "", 0, true}},
        ParseCase{"lower_case_names", "/p \"Office Jet\" /r /i", {"Office Jet", "", "", "", 0, true, true}},
        ParseCase{"counted_name", "/P12 \"AB/\"CD\"EFGHI\" /M \"m\"", {"AB/\"CD\"EFGHI", "", "", "m"}},
        ParseCase{"all_values", "/D \"drv\" /O \"USB002\" /M \"VQR-X\"", {"", "drv", "USB002", "VQR-X"}},
        ParseCase{"later_option_wins", "/M \"a\" /M \"b\"", {"", "", "", "b"}},
        ParseCase{"ef_hkcu", "/EF \"HKCU\"", {"", "", "", "", ICON_FROM_HKCU}},
        ParseCase{"ef_hklm_any_case", "/ef \"hkLM\"", {"", "", "", "", ICON_FROM_HKLM}},
        ParseCase{"ef_other_is_ignored", "/EF \"HKCU\" /EF \"HKCR\"", {"", "", "", "", ICON_FROM_HKCU}},
        ParseCase{"hwnd_decimal", "/HWND \" 1048577\"", {.hwnd = 1048577}},
        ParseCase{"hwnd_not_a_number", "/HWND \"0x10\"", {.hwnd = 0}},
        ParseCase{"hwnd_too_large", "/HWND \"99999999999\"", {.hwnd = 0}},
        ParseCase{"unknown_names_ignored", "/X \"1\" /PP \"2\" /RR /P \"p\"", {"p"}},
        ParseCase{"counted_utf8_name", "/P8 \"Drucker\xC3\xBC\" /R", {"Drucker\xC3\xBC", "", "", "", 0, true}},
        ParseCase{"empty", "", {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// In full_path, a plain value ends at its first closing quote, so the printer is `Printer \` and
// the later lines are still read. In with_terminating_null, the 12 units are `/P "p" /I` (9), a
// NUL, then /R: decoding stops at the NUL, so only /I is set. A /FU inside the file is not
// followed, but the other options on that line still apply.
TEST(OptionFileTest, ReadsTheFileOnTopOfTheCommandLineAndDeletesIt) {
    struct Case {
        const char* name;
        bool plainName;          // name the file without its folder
        std::u16string content;  // option files written as one string end with a null
        Fields want;
    };
    const Case cases[] = {
        {"full_path", false, u"/P \"Printer \\\"1\\\"\"\n/O \"USB001\"\n/M \"m\"\n", {"Printer \\", "", "USB001", "m"}},
        {"plain_name_in_temp", true, u"/P \"p\"\n/R\n", {"p", "", "", "", 0, true}},
        {"with_terminating_null", false, std::u16string(u"/P \"p\" /I\0/R", 12), {"p", "", "", "", 0, false, true}},
        {"nested_fu_is_not_followed", false, u"/FU \"other\" /P \"p\"", {"p"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same name is written again for every case, because each successful parse deletes the
        // file.
        const fs::path file = WriteOptionFile(platform::temp_dir() / "K_S1A2B.TMP", c.content);
        const std::string name = c.plainName ? file.filename().string() : file.string();
        CommandInfo info;
        ASSERT_TRUE(info.parse("/FU \"" + name + "\""));
        ExpectFields(info, c.want);
        // The option file name is kept exactly as given, whether it is a bare name or a full path.
        EXPECT_EQ(info.m_szOptionFile, name);
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST(OptionFileTest, LogOnStartKeepsTheFile) {
    const fs::path file = WriteOptionFile(platform::temp_dir() / "K_S77.TMP", u"/P \"p\"\n");
    CommandInfo info;
    // With /EF "HKLM" beside /FU, the fields come from the file plus the icon source, and the file
    // stays in place.
    ASSERT_TRUE(info.parse("/FU \"" + file.string() + "\" /EF \"HKLM\""));
    ExpectFields(info, {"p", "", "", "", ICON_FROM_HKLM});
    EXPECT_TRUE(fs::exists(file));
}

TEST(OptionFileTest, UnreadableFileEndsParsingWithEmptyFields) {
    const fs::path outside = vqr::test::test_root() / "K_S5.TMP";
    WriteOptionFile(outside, u"/P \"p\"\n");
    const fs::path link = platform::temp_dir() / "K_S6.TMP";
    fs::create_symlink(outside, link);
    // The names are a missing file, a file outside the temporary folder, a link inside it that
    // points outside, and a relative path leading out. In each case parse fails and even the /P
    // and /R given before /FU are cleared.
    for (const std::string& name : {std::string("K_S404.TMP"), outside.string(), link.string(),
                                    std::string("../K_S5.TMP")}) {
        SCOPED_TRACE(name);
        CommandInfo info;
        EXPECT_FALSE(info.parse("/P \"cmd\" /R /FU \"" + name + "\""));
        ExpectFields(info, {});
        EXPECT_TRUE(info.m_szOptionFile.empty());
    }
    // Files outside the temporary folder are neither read nor deleted.
    EXPECT_TRUE(fs::exists(outside));
    // The link itself stays, not only its target.
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(OptionFileTest, DecodingStopsAtNulAndDropsAnOddByte) {
    // Byte pairs are read low byte first: `/` `P` plus a trailing odd `x` gives "/P". A 0x0000
    // unit ends the text, so the second input yields "/".
    EXPECT_EQ(DecodeOptionFile(std::string("/\0P\0", 4) + "x"), u"/P");
    EXPECT_EQ(DecodeOptionFile(std::string("/\0\0\0R\0", 6)), u"/");
    EXPECT_EQ(DecodeOptionFile(""), u"");
}

// The driver fixture supplies the spooler printer and driver install data that completion reads.
class CompletionTest : public testing::Test {
protected:
    vqr::test::DriverFixture fixture_;
};

TEST_F(CompletionTest, FillsDriverPortAndModelFromTheSpoolerAndDriver) {
    using vqr::test::kDriver;
    using vqr::test::kModel;
    using vqr::test::kPort;
    using vqr::test::kPrinter;
    const std::string printer = std::string("/P \"") + kPrinter + "\"";
    struct Case {
        std::string commandLine;
        Fields want;
    };
    // Completion fills a missing driver and port from the spooler, overriding a given driver when
    // the port is absent, and fills a missing model from the driver's data. An unknown printer
    // fills nothing, and an unknown driver leaves the model empty.
    const Case cases[] = {
        {printer, {kPrinter, kDriver, kPort, kModel}},
        // A missing port brings both values from the spooler.
        {printer + " /D \"other\"", {kPrinter, kDriver, kPort, kModel}},
        {printer + " /D \"drv\" /O \"USB009\" /M \"given\"", {kPrinter, "drv", "USB009", "given"}},
        {printer + " /M \"given\"", {kPrinter, kDriver, kPort, "given"}},
        // Without a printer the driver alone names the model.
        {std::string("/D \"") + kDriver + "\"", {"", kDriver, "", kModel}},
        {"/P \"no such printer\"", {"no such printer"}},
        {"/P \"no such printer\" /D \"no such driver\"", {"no such printer", "no such driver"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        CommandInfo info;
        ASSERT_TRUE(info.parse(c.commandLine));
        ExpectFields(info, c.want);
    }
}

}  // namespace
}  // namespace vqr

/*
 * DatReader parses install data text: an [Install] section whose REGPATH lines bind an alias to a
 * key under HKEY_LOCAL_MACHINE, and whose REGENTER lines give an alias, a value name, a value and
 * optional filters. FindString and FindDword look an entry up by key and value name, each
 * answering only its own type. The later tests go through the driver fixture's files, choosing the
 * file by printer or by driver with DatSource. GetPrivateRegString and GetPrivateRegDword read the
 * file again on every call and answer "" or 0xFFFFFFFF when nothing is found.
 */
#include "foundation/config/dat_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "platform/core/root.h"
#include "tests/foundation/driver_fixture/driver_fixture.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

// The header's key without its HKEY_LOCAL_MACHINE prefix, which is how lookups name it.
constexpr const char* kKey = "Software\\KALMO\\VQR3\\Driver\\D";
constexpr const char* kHeader = "[Install]\nREGPATH=DRV,\"HKEY_LOCAL_MACHINE\\Software\\KALMO\\VQR3\\Driver\\D\"\n";

// Marks a case where both lookups must give nullopt.
struct NotFound {};
using Expected = std::variant<NotFound, std::string, std::uint32_t>;

struct ParseCase {
    const char* name;
    std::string lines;  // after the header
    const char* value;
    Expected expected;
};

class DatReaderParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DatReaderParse, AnswersTheEntry) {
    const ParseCase& c = GetParam();
    DatReader reader;
    // "/drv" is the directory that the DRIVERDIR macro stands for.
    reader.Load(kHeader + c.lines, "/drv");
    const std::optional<std::string> text = reader.FindString(kKey, c.value);
    // Both lookups run for every case, so an entry of one type must also be absent as the other.
    const std::optional<std::uint32_t> number = reader.FindDword(kKey, c.value);
    if (std::holds_alternative<std::string>(c.expected)) {
        EXPECT_EQ(text, std::get<std::string>(c.expected));
        EXPECT_EQ(number, std::nullopt);
    } else if (std::holds_alternative<std::uint32_t>(c.expected)) {
        EXPECT_EQ(number, std::get<std::uint32_t>(c.expected));
        EXPECT_EQ(text, std::nullopt);
    } else {
        EXPECT_EQ(text, std::nullopt);
        EXPECT_EQ(number, std::nullopt);
    }
}

// DRIVERDIR, in any case alone, becomes "/drv". After `+`, quoted text is appended trimmed ("
// x.dll " gives "/drvx.dll"), but a missing `+` or empty text drops the entry. A filter list
// passes when it holds WINNT or WIN2KLATER in any case; BUILD64, WIN9X alone or an unknown filter
// reject it, and an empty field ends the list. A later line for the same value replaces the
// earlier one, even with another type. Lines after [Install] ends are not read.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatReaderParse,
    ::testing::Values(
        ParseCase{"hex_dword", "REGENTER=DRV,\"V\",0x10\n", "V", std::uint32_t{16}},
        ParseCase{"upper_hex_dword", "REGENTER=DRV,\"V\",0X1f\n", "V", std::uint32_t{31}},
        ParseCase{"decimal_dword", "REGENTER=DRV,\"V\",16\n", "V", std::uint32_t{16}},
        ParseCase{"not_a_number_dropped", "REGENTER=DRV,\"V\",12ab\n", "V", NotFound{}},
        ParseCase{"quoted_string", "REGENTER=DRV,\"V\",\"text, with comma\"\n", "V", std::string("text, with comma")},
        ParseCase{"doubled_quotes", "REGENTER=DRV,\"V\",\"say \"\"hi\"\"\"\n", "V", std::string("say \"hi\"")},
        ParseCase{"driverdir_alone", "REGENTER=DRV,\"V\",DRIVERDIR\n", "V", std::string("/drv")},
        ParseCase{"driverdir_any_case_alone", "REGENTER=DRV,\"V\",DriverDir\n", "V", std::string("/drv")},
        ParseCase{"driverdir_plus_quoted", "REGENTER=DRV,\"V\",DRIVERDIR+\"/sub\"\n", "V", std::string("/drv/sub")},
        ParseCase{"driverdir_plus_blank_text", "REGENTER=DRV,\"V\",DRIVERDIR+\" x.dll \"\n", "V", std::string("/drvx.dll")},
        ParseCase{"driverdir_without_plus", "REGENTER=DRV,\"V\",DRIVERDIR/sub\n", "V", NotFound{}},
        ParseCase{"driverdir_plus_nothing", "REGENTER=DRV,\"V\",DRIVERDIR+\"\"\n", "V", NotFound{}},
        ParseCase{"lower_macro_is_text", "REGENTER=DRV,\"V\",driverdir+x\n", "V", std::string("driverdir+x")},
        ParseCase{"empty_string_dropped", "REGENTER=DRV,\"V\",\"\"\n", "V", NotFound{}},
        ParseCase{"nt_filter_taken", "REGENTER=DRV,\"V\",1,WIN9X,WINNT\n", "V", std::uint32_t{1}},
        ParseCase{"build64_never", "REGENTER=DRV,\"V\",1,BUILD64\n", "V", NotFound{}},
        ParseCase{"unknown_filter_never", "REGENTER=DRV,\"V\",1,WINXP\n", "V", NotFound{}},
        ParseCase{"filters_any_case", "REGENTER=DRV,\"V\",1,win2klater\n", "V", std::uint32_t{1}},
        ParseCase{"win9x_alone_never", "REGENTER=DRV,\"V\",1,WIN9X\n", "V", NotFound{}},
        ParseCase{"filter_list_ends_at_empty", "REGENTER=DRV,\"V\",1,,BUILD64\n", "V", std::uint32_t{1}},
        ParseCase{"second_line_wins", "REGENTER=DRV,\"V\",1\nREGENTER=DRV,\"V\",2\n", "V", std::uint32_t{2}},
        ParseCase{"override_changes_type", "REGENTER=DRV,\"V\",1\nREGENTER=DRV,\"V\",\"a\"\n", "V", std::string("a")},
        ParseCase{"value_name_any_case", "REGENTER=drv,\"Value\",5\n", "VALUE", std::uint32_t{5}},
        ParseCase{"comment_and_blanks", "  ; note\n\n  REGENTER = DRV , \"V\" , 7 ; trailing\r\n", "V", std::uint32_t{7}},
        ParseCase{"later_section_not_read", "REGENTER=DRV,\"A\",1\n[Other]\nREGENTER=DRV,\"V\",3\n", "V", NotFound{}},
        ParseCase{"empty_value_name_dropped", "REGENTER=DRV,\"\",3\nREGENTER=DRV,\"A\",1\n", "", NotFound{}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(DatReader, SystemDirMacroUsesTheSystemFolder) {
    DatReader reader;
    ASSERT_TRUE(reader.Load(std::string(kHeader) + "REGENTER=DRV,\"A\",SYSTEMDIR\nREGENTER=DRV,\"B\",SYSTEMDIR+\"/x\"\n",
                            "/drv"));
    // SYSTEMDIR expands to GetSystemDirectory(), which is the test root's System32 folder.
    EXPECT_EQ(reader.FindString(kKey, "A"), GetSystemDirectory());
    EXPECT_EQ(reader.FindString(kKey, "B"), GetSystemDirectory() + "/x");
    EXPECT_EQ(GetSystemDirectory(), (platform::root_dir() / "System32").string());
}

// Load succeeds only with an [Install] header in any case, a REGPATH with a non-empty alias naming
// a key under HKEY_LOCAL_MACHINE, and at least one REGENTER.
TEST(DatReader, LoadNeedsPathsAndEntries) {
    struct Case {
        const char* text;
        bool loaded;
    } const cases[] = {
        {"[Install]\nREGENTER=DRV,\"V\",1\n", false},
        {kHeader, false},
        {"[Other]\nREGPATH=DRV,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=DRV,\"V\",1\n", false},
        // A path that is not under HKEY_LOCAL_MACHINE, or names nothing after it, is not kept.
        {"[Install]\nREGPATH=DRV,\"HKEY_CURRENT_USER\\K\"\nREGENTER=DRV,\"V\",1\n", false},
        {"[Install]\nREGPATH=DRV,\"HKEY_LOCAL_MACHINE\\\"\nREGENTER=DRV,\"V\",1\n", false},
        {"[Install]\nREGPATH=,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=DRV,\"V\",1\n", false},
        {"[install]\nREGPATH=DRV,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=DRV,\"V\",1\n", true},
    };
    for (const Case& c : cases) {
        DatReader reader;
        EXPECT_EQ(reader.Load(c.text, "/drv"), c.loaded) << c.text;
    }
}

TEST(DatReader, FirstMatchingPathGivesTheAlias) {
    DatReader reader;
    ASSERT_TRUE(reader.Load("[Install]\n"
                            "REGPATH=ONE,\"HKEY_LOCAL_MACHINE\\Software\\K\"\n"
                            "REGPATH=TWO,\"HKEY_LOCAL_MACHINE\\SOFTWARE\\k\"\n"
                            "REGPATH=SUB,\"HKEY_LOCAL_MACHINE\\Software\\K\\Menu\"\n"
                            "REGENTER=TWO,\"V\",2\n"
                            "REGENTER=ONE,\"V\",1\n"
                            "REGENTER=SUB,\"V\",3\n",
                            "/drv"));
    // Keys compare without regard to case. ONE and TWO name the same key, and the first REGPATH's
    // alias, ONE, decides, so 1 is answered although TWO's entry came first. A deeper key (Menu)
    // keeps its own entries.
    EXPECT_EQ(reader.FindDword("software\\k", "V"), 1u);
    EXPECT_EQ(reader.FindDword("Software\\K\\Menu", "v"), 3u);
    EXPECT_EQ(reader.FindDword("Software\\Other", "V"), std::nullopt);
}

// Through the driver's files: by printer, by driver, re-read on every call.
class DatReaderFiles : public ::testing::Test {
protected:
    test::DriverFixture fixture_;
    DatReader reader_;
    // The driver's key as written in the fixture's install data.
    const std::string key_ = "Software\\KALMO\\VQR3\\Driver\\VQR Test Driver";
};

TEST_F(DatReaderFiles, AnswersByPrinterAndByDriver) {
    for (const DatSource& source : {DatSource::Printer(test::kPrinter), DatSource::Driver(test::kDriver),
                                    DatSource::Of("", test::kDriver), DatSource::Of(test::kPrinter, "unknown")}) {
        EXPECT_EQ(reader_.GetPrivateRegString(source, key_, "InstallPath"), fixture_.install_dir().string());
        EXPECT_EQ(reader_.GetPrivateRegDword(source, key_, "TWAPI_VERSION"), 16u);
        // An entry of the other type counts as not found.
        EXPECT_EQ(reader_.GetPrivateRegDword(source, key_, "InstallPath"), 0xFFFFFFFFu);
        EXPECT_EQ(reader_.GetPrivateRegString(source, key_, "TWAPI_VERSION"), "");
    }
}

TEST_F(DatReaderFiles, ReadsTheFileAnewOnEveryCall) {
    EXPECT_EQ(reader_.GetPrivateRegString(DatSource::Printer(test::kPrinter), key_, "ModelID"), "VQR-T100");
    // The rewritten file and then its removal show on the very next call, so no result is kept
    // between calls.
    fixture_.write_install_data("[Install]\nREGPATH=DRV,\"HKEY_LOCAL_MACHINE\\" + key_ +
                                "\"\nREGENTER=DRV,\"ModelID\",\"VQR-T200\"\n");
    EXPECT_EQ(reader_.GetPrivateRegString(DatSource::Printer(test::kPrinter), key_, "ModelID"), "VQR-T200");
    std::filesystem::remove(fixture_.install_data_file());
    EXPECT_EQ(reader_.GetPrivateRegString(DatSource::Printer(test::kPrinter), key_, "ModelID"), "");
    EXPECT_EQ(reader_.GetPrivateRegDword(DatSource::Printer(test::kPrinter), key_, "TWAPI_VERSION"), 0xFFFFFFFFu);
}

TEST_F(DatReaderFiles, DriverDirMacroIsTheDriverDirectory) {
    fixture_.write_install_data("[Install]\nREGPATH=DRV,\"HKEY_LOCAL_MACHINE\\" + key_ +
                                "\"\nREGENTER=DRV,\"Help\",DRIVERDIR+\"/VQR.HLP\"\n");
    // In a file, DRIVERDIR stands for the fixture's driver directory.
    EXPECT_EQ(reader_.GetPrivateRegString(DatSource::Driver(test::kDriver), key_, "Help"),
              fixture_.driver_dir().string() + "/VQR.HLP");
}

TEST_F(DatReaderFiles, NamesFromOutsideNeverLeaveTheDriverDirectory) {
    // A file outside the driver directory that a crafted name might reach.
    test::touch_file(test::test_root() / "drivers" / "VQRINST.DAT",
                     "[Install]\nREGPATH=DRV,\"HKEY_LOCAL_MACHINE\\" + key_ + "\"\nREGENTER=DRV,\"ModelID\",\"EVIL\"\n");
    // Driver names with `..`, a leading slash or different letter case find nothing, even though a
    // matching file exists in the folder above.
    for (const char* driver : {"../VQR Test Driver", "VQR Test Driver/..", "/VQR Test Driver", "vqr test driver"}) {
        EXPECT_EQ(reader_.GetPrivateRegString(DatSource::Driver(driver), key_, "ModelID"), "") << driver;
    }
    for (const char* name : {"../VQRINST.DAT", "..", "/etc/passwd", "sub/VQRINST.DAT"}) {
        // The install data name stored in the driver's SADatI data is refused whenever it holds a
        // path part or `..`.
        fixture_.set_driver_data("SADatI", name);
        EXPECT_EQ(FindInstallDataFile(DatSource::Printer(test::kPrinter)), std::nullopt) << name;
        EXPECT_EQ(reader_.GetPrivateRegString(DatSource::Printer(test::kPrinter), key_, "ModelID"), "") << name;
    }
}

TEST_F(DatReaderFiles, UnknownSourcesAnswerNothing) {
    // An unknown printer and an empty driver name both end in the not-found sentinels.
    EXPECT_EQ(reader_.GetPrivateRegString(DatSource::Printer("No Such Printer"), key_, "ModelID"), "");
    EXPECT_EQ(reader_.GetPrivateRegDword(DatSource::Driver(""), key_, "TWAPI_VERSION"), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace vqr

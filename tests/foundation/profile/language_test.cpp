/*
 * Tests how GetLanguageSection picks the resource section for the current locale from a profile's
 * "Language" section, how it reports buffer sizes, and how language strings and the resource path
 * are read. The table cases build one profile with a section per language, each naming a DLL. They
 * create only the listed DLL files, so file existence decides among entries that otherwise match.
 * The module tests copy a built test module into the install directory. They read the call log it
 * writes to check the order of its LMW calls, or that it was never loaded.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/profile/install_profile.h"
#include "platform/core/file.h"
#include "tests/foundation/driver_fixture/driver_fixture.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

using test::ScopedLocale;

// Successful cases give 0 in result; section is compared only when result equals LANGSECTION_OK.
struct SectionCase {
    const char* name;
    const char* locale;
    const char* languages;          // lines of the "Language" section
    std::vector<std::string> files;  // resource files that exist, named after their section
    int result;
    const char* section;
};

class LanguageSection : public ::testing::TestWithParam<SectionCase> {};

TEST_P(LanguageSection, ChoosesTheSection) {
    const SectionCase& c = GetParam();
    ScopedLocale locale(c.locale);
    std::string text = std::string("[Language]\n") + c.languages;
    // All five sections exist in every case, so only the Language lines and the created files
    // vary.
    for (const char* section : {"English", "Japanese", "German", "French", "British"})
        text += "[" + std::string(section) + "]\nResDll=" + section + ".DLL\n";
    const auto profile = test::test_root() / "P.INI";
    test::touch_file(profile, text);
    for (const std::string& file : c.files) test::touch_file(test::test_root() / (file + ".DLL"));
    std::string section = "stale";
    // 260 leaves room for any section name used here; the too-small path is tested separately.
    std::uint32_t size = 260;
    EXPECT_EQ(GetLanguageSection(profile, section, size), c.result);
    if (c.result == LANGSECTION_OK) {
        EXPECT_EQ(section, c.section);
    }
}

// Entry values are read as hex with or without 0x, ignoring spaces and any field after the second.
// An exact match wins (en_GB picks British). Failing that, the first entry with the same primary
// language wins (en_AU picks English). Next comes English, then the first entry. Entries whose DLL
// is missing are skipped, and when nothing is left the lookup retries with 1033. It errors only if
// no file exists or there is no Language section.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageSection,
    ::testing::Values(
        SectionCase{"exact_match", "ja_JP", "English=9,1\nJapanese=11,1\n", {"English", "Japanese"}, 0, "Japanese"},
        SectionCase{"english_when_language_missing", "ja_JP", "English=9,1\nGerman=7,1\n", {"English", "German"}, 0,
                    "English"},
        SectionCase{"same_primary", "en_GB", "German=7,1\nEnglish=9,1\nBritish=9,2\n", {"English", "British"}, 0,
                    "British"},
        SectionCase{"first_same_primary", "en_AU", "German=7,1\nEnglish=9,1\nBritish=9,2\n", {"English", "British"}, 0,
                    "English"},
        SectionCase{"first_entry_without_english", "ja_JP", "German=7,1\nFrench=0c,1\n", {"German", "French"}, 0,
                    "German"},
        SectionCase{"retry_1033", "de_DE", "German=7,1\nEnglish=9,1\n", {"English"}, 0, "English"},
        SectionCase{"first_existing_file", "ja_JP", "English=9,1\nGerman=7,1\nFrench=0xC,0x1\n", {"French"}, 0,
                    "French"},
        SectionCase{"hex_with_noise", "fr_FR", "English=9,1\nFrench= 0x0C , 0x01, extra\n", {"English", "French"}, 0,
                    "French"},
        SectionCase{"no_file_exists", "en_US", "English=9,1\n", {}, LANGSECTION_ERROR, ""},
        SectionCase{"no_language_section", "en_US", "", {"English"}, LANGSECTION_ERROR, ""}),
    [](const ::testing::TestParamInfo<SectionCase>& info) { return info.param.name; });

// "English" needs 7 characters plus a terminator. A size of 7 answers LANGSECTION_TOO_SMALL and
// sets size to 8, and the retry with 8 succeeds. An empty profile path is an error.
TEST(LanguageSectionBuffer, TooSmallAnswersTheNeededSize) {
    ScopedLocale locale("en_US");
    const auto profile = test::test_root() / "P.INI";
    test::touch_file(profile, "[Language]\nEnglish=9,1\n[English]\nResDll=E.DLL\n");
    test::touch_file(test::test_root() / "E.DLL");
    std::string section;
    std::uint32_t size = 7;
    EXPECT_EQ(GetLanguageSection(profile, section, size), LANGSECTION_TOO_SMALL);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(GetLanguageSection(profile, section, size), LANGSECTION_OK);
    EXPECT_EQ(section, "English");
    EXPECT_EQ(GetLanguageSection({}, section, size), LANGSECTION_ERROR);
}

class LanguageReads : public ::testing::Test {
protected:
    // The module ends every entry with a line break, so each call becomes one element; a missing
    // log reads as empty and yields no calls.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        const std::string text = platform::read_file(test::test_root() / "langmod.calls").value_or("");
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t end = text.find('\n', pos);
            calls.push_back(text.substr(pos, end - pos));
            pos = end + 1;
        }
        return calls;
    }
    // The test module answers LMWGetLibraryPath with uiResource, read from the driver data value
    // VQR3UIRESModuleI.
    void UseLanguageModule(const char* built, const std::string& uiResource) const {
        test::DriverFixture::copy_built_module(built, fixture_.install_dir() / "VQRLMW.DLL");
        fixture_.set_driver_data("LMWModuleI", "VQRLMW.DLL");
        fixture_.set_driver_data("VQR3UIRESModuleI", uiResource);
    }

    // Declared before fixture_ so the German locale is set before the fixture is built and stays
    // in place until after it is destroyed.
    ScopedLocale locale_{"de_DE.UTF-8"};
    test::DriverFixture fixture_;
    std::string path_;
};

// The German resource answers "Hallo" and 7, and a missing key gives the default -1. After
// VQRRESDE.DLL is removed the English text answers; a nonexistent profile gives an empty string.
TEST_F(LanguageReads, StringsAndNumbersOfTheUsersLanguage) {
    EXPECT_EQ(ReadLanguageString(fixture_.profile_file(), "Greeting"), "Hallo");
    EXPECT_EQ(ReadLanguageInt(fixture_.profile_file(), "Count", -1), 7);
    EXPECT_EQ(ReadLanguageInt(fixture_.profile_file(), "Missing", -1), -1);
    std::filesystem::remove(fixture_.install_dir() / "VQRRESDE.DLL");
    EXPECT_EQ(ReadLanguageString(fixture_.profile_file(), "Greeting"), "Hello");
    EXPECT_EQ(ReadLanguageString(test::test_root() / "none.ini", "Greeting"), "");
}

// No LMWModuleI is set, so the profile's German resource answers and no module call is logged.
TEST_F(LanguageReads, ResPathByProfileWithoutLanguageModule) {
    EXPECT_EQ(GetResPath(test::kDriver, test::kModel, test::kPrinter, path_), 1);
    EXPECT_EQ(path_, (fixture_.install_dir() / "VQRRESDE.DLL").string());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(LanguageReads, ResPathByLanguageModule) {
    const std::string ui = (fixture_.driver_dir() / "VQRUI_RES.DLL").string();
    test::touch_file(ui);
    UseLanguageModule("vqr_test_langmod.so", ui);
    for (const char* printer : {test::kPrinter, ""}) {
        EXPECT_EQ(GetResPath(test::kDriver, test::kModel, printer, path_), 1);
        EXPECT_EQ(path_, ui);
    }
    // Each GetResPath call initialises the module, asks once and uninitialises, so two calls log
    // the triple twice.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LMWInitialize", "LMWGetLibraryPath", "LMWUnInitialize",
                                                 "LMWInitialize", "LMWGetLibraryPath", "LMWUnInitialize"}));
}

// A refused initialisation logs only LMWInitialize, with no session to end. A path to a missing
// file, or an empty value, gets the full triple. In every case the profile's resource answers
// instead.
TEST_F(LanguageReads, ProfileAnswersWhenTheLanguageModuleDoesNot) {
    struct Case {
        const char* module;
        std::string uiResource;
        std::vector<std::string> calls;
    } const cases[] = {
        {"vqr_test_langmod_fail.so", "/unused", {"LMWInitialize"}},
        {"vqr_test_langmod.so", (fixture_.driver_dir() / "MISSING.DLL").string(),
         {"LMWInitialize", "LMWGetLibraryPath", "LMWUnInitialize"}},
        {"vqr_test_langmod.so", "", {"LMWInitialize", "LMWGetLibraryPath", "LMWUnInitialize"}},
    };
    for (const Case& c : cases) {
        // Cleared so that each case sees only its own calls.
        std::filesystem::remove(test::test_root() / "langmod.calls");
        UseLanguageModule(c.module, c.uiResource);
        EXPECT_EQ(GetResPath(test::kDriver, test::kModel, test::kPrinter, path_), 1) << c.module;
        EXPECT_EQ(path_, (fixture_.install_dir() / "VQRRESDE.DLL").string());
        EXPECT_EQ(Calls(), c.calls) << c.module;
    }
    // A language module name with a folder part is never loaded.
    std::filesystem::remove(test::test_root() / "langmod.calls");
    // The name has a parent-folder part, so the module is never loaded and nothing is logged.
    fixture_.set_driver_data("LMWModuleI", "../opt/vqr3/VQRLMW.DLL");
    EXPECT_EQ(GetResPath(test::kDriver, test::kModel, test::kPrinter, path_), 1);
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace vqr

// The utility module stand-ins, loaded as the monitor and the tray program load them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/module/module.h"
#include "sim/utility/utility_config.h"
#include "status/utility_module.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

using Log = std::vector<std::vector<std::string>>;

// Entry points called through the four-string PFN_UtilityW signature; the first test calls them in
// this order and compares the whole log at once, so the log rows must follow this order.
const char* const FOUR_NAME_ENTRIES[] = {
    "UtPrintNozzleTestPatternW", "UtCleanHeadW",          "UtAlignGapW",    "UtInkReplacementW",
    "UtSetupW",                  "UtAbsInkRepW",          "UtSetupfromVqrW", "UtAlignCutterW",
    "UtCleanCutterW",            "UtAutoCleanHeadW",      "UtSetupAutoCleanHeadW", "WndMaintenanceTankReplacementW",
    "WndMethodPaperJamW",
};

// Loads a library from the test library directory and throws when loading fails, so a missing
// library stops the test with its file name instead of leaving behind a module that cannot be
// used.
platform::Module Load(const char* pszFile) {
    std::optional<platform::Module> module = platform::Module::load((test::lib_dir() / pszFile).string());
    if (!module) throw std::runtime_error(std::string("cannot load ") + pszFile);
    return std::move(*module);
}

// Creates the configuration directory before writing, since write_file must succeed; the test that
// uses this writes the file before it loads the library.
void WriteConfig(const std::string& strText) {
    std::filesystem::create_directories(sim::utility::config_file().parent_path());
    ASSERT_TRUE(platform::write_file(sim::utility::config_file(), strText));
}

// Each call returns 1 and appends one log row: the entry name, then its arguments as UTF-8 text,
// with an integer argument written in decimal, so -1 becomes "-1" below.
TEST(UtilityModule, EveryEntryPointRecordsItsCall) {
    const platform::Module module = Load("libvqrsim_utility.so");
    Log expected;
    for (const char* pszEntry : FOUR_NAME_ENTRIES) {
        auto* pfn = module.function<PFN_UtilityW>(pszEntry);
        ASSERT_NE(pfn, nullptr) << pszEntry;
        EXPECT_EQ(pfn(u"Office Ink", u"Vequor Ink Driver", u"USB001", u"VQ-100"), 1);
        expected.push_back({pszEntry, "Office Ink", "Vequor Ink Driver", "USB001", "VQ-100"});
    }
    auto* pfnWindow = module.function<PFN_WndInkReplacementW>("WndInkReplacementW");
    ASSERT_NE(pfnWindow, nullptr);
    // The non-ASCII letter, the backslashes and the empty strings check that arguments reach the
    // log unchanged.
    EXPECT_EQ(pfnWindow(u"Büro \\\\srv\\ink", u"", u"", u"", -1), 1);
    expected.push_back({"WndInkReplacementW", "Büro \\\\srv\\ink", "", "", "", "-1"});
    auto* pfnSupport = module.function<PFN_UtIsSupportTypeW>("UtIsSupportTypeW");
    ASSERT_NE(pfnSupport, nullptr);
    EXPECT_EQ(pfnSupport(u"Office Ink", u"Vequor Ink Driver", 4), 0);
    expected.push_back({"UtIsSupportTypeW", "Office Ink", "Vequor Ink Driver", "4"});
    // read_log holds every recorded call in call order, so this comparison also checks that no
    // call was left out or logged twice.
    EXPECT_EQ(sim::utility::read_log(), expected);
}

// In this configuration [Drivers] names a driver's model section, and a driver with its own
// section, like Plain Driver, is answered from that section; a type with no SupportN key and an
// unknown driver both give 0, and DelayUtCleanHeadW sets how long that call runs, in milliseconds.
TEST(UtilityModule, SupportAnswersAndRunTimesPerModel) {
    WriteConfig("[Drivers]\nVequor Ink Driver=VQ-100\nVequor Photo Driver=VQ-200\n"
                "[VQ-100]\nSupport0=1\nSupport4=1\nDelayUtCleanHeadW=300\n"
                "[VQ-200]\nSupport0=0\nSupport4=2\n"
                "[Plain Driver]\nSupport0=5\n");
    const platform::Module module = Load("libvqrsim_utility.so");
    auto* pfnSupport = module.function<PFN_UtIsSupportTypeW>("UtIsSupportTypeW");
    struct Case {
        const char16_t* pszDriver;
        int iType;
        int iAnswer;
    } cases[] = {
        {u"Vequor Ink Driver", 0, 1}, {u"Vequor Ink Driver", 4, 1}, {u"Vequor Ink Driver", 1, 0},
        {u"Vequor Photo Driver", 0, 0}, {u"Vequor Photo Driver", 4, 2}, {u"Plain Driver", 0, 5},
        {u"Unknown Driver", 4, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pfnSupport(u"P", c.pszDriver, c.iType), c.iAnswer) << c.iType;

    // A utility returns when it has finished.
    auto* pfnClean = module.function<PFN_UtilityW>("UtCleanHeadW");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pfnClean(u"P", u"Vequor Ink Driver", u"", u""), 1);
    // Only a lower bound is checked, on steady_clock because it cannot jump: with
    // DelayUtCleanHeadW=300 the call must not return before 300 ms have passed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

// symbol looks a name up without a typed signature; the basic library exports the older names
// listed and none of the three newer ones.
TEST(UtilityModule, BasicKindLacksTheNewerEntryPoints) {
    const platform::Module module = Load("libvqrsim_utility_basic.so");
    for (const char* pszMissing : {"UtIsSupportTypeW", "UtSetupfromVqrW", "WndMethodPaperJamW"})
        EXPECT_EQ(module.symbol(pszMissing), nullptr) << pszMissing;
    for (const char* pszPresent : {"UtInkReplacementW", "WndInkReplacementW", "UtCleanHeadW", "UtAutoCleanHeadW"})
        EXPECT_NE(module.symbol(pszPresent), nullptr) << pszPresent;
}

}  // namespace
}  // namespace vqr

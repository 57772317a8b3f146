// The version information dialog: the link library version rules on their facts, and the dialog
// itself over a real driver installation, read through automation and ended from another process.
#include <gtest/gtest.h>

#include <thread>

#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "status_window/version_dialog/version_info_dlg.h"
#include "status_window/version_dialog/version_text.h"
#include "platform/core/clock.h"
#include "platform/ui/automation.h"
#include "tests/foundation/driver_fixture/driver_fixture.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
namespace am = platform::ui::automation;

// Upper bound for each wait in the dialog test, once for the dialog window to become visible and
// once for the helper process that posts OK to exit.
constexpr int kWaitMs = 10000;

// Each row runs GetLinkVersionText on hand-built facts and compares the whole optional. So
// std::nullopt, meaning no text is produced at all, is a different result from an empty string,
// and a row that expects "" fails if nothing comes back.
TEST(LinkVersionText, EveryRuleOfTheTable) {
    // One row of the table: a label for the failure trace, the facts passed in, and the optional
    // text expected back.
    struct Case {
        const char* what;
        LINKVERSIONFACTS facts;
        std::optional<std::string> text;
    };
    // Builds LINKVERSIONFACTS in the aggregate's member order so each row reads as one call. The
    // last four arguments are all strings (twapiVer, ver, v4, v2), so swapping two of them would
    // still compile but test the wrong rule.
    const auto facts = [](int gen, const char* file, bool keyOpen, std::uint32_t agent, bool network, bool infoOpen, const char* twapiVer,
                          const char* ver, const char* v4, const char* v2) {
        return LINKVERSIONFACTS{gen, file, keyOpen, agent, network, infoOpen, twapiVer, ver, v4, v2};
    };
    // Worked rows: generation 2 with own version "2.2" and network set expects "2.2 / 1.9", the
    // own text then twapiVer, and without network just "2.2". The generation 0 rows pass the file
    // name in mixed case ("twapi3.dll", "Twapi4.dll") and expect the outcome of the matching
    // generation. A closed information key gives std::nullopt even for generation 1.
    const Case cases[] = {
        {"generation 1 shows the base", facts(1, "TWAPI.DLL", true, 0, false, true, "1.5", "0.1", "", ""), "1.5"},
        {"base falls back to Version", facts(1, "TWAPI.DLL", true, 0, false, true, "", "0.9", "", ""), "0.9"},
        {"agent-free with no base: empty", facts(1, "TWAPI.DLL", true, 0, false, true, "", "", "", ""), ""},
        {"generation 2 own", facts(2, "TWAPI.DLL", true, 0, false, true, "1.9", "", "", "2.2"), "2.2"},
        {"generation 2 own with network", facts(2, "TWAPI.DLL", true, 0, true, true, "1.9", "", "", "2.2"), "2.2 / 1.9"},
        {"generation 3 hides", facts(3, "TWAPI3.DLL", true, 0, true, true, "1.9", "", "", ""), std::nullopt},
        {"generation 4 with agent, no network", facts(4, "TWAPI4.DLL", true, 1, false, true, "1.9", "", "4.1", ""), std::nullopt},
        {"generation 4 with agent, no base", facts(4, "TWAPI4.DLL", true, 1, true, true, "", "", "4.1", ""), std::nullopt},
        {"generation 4 with agent and network", facts(4, "TWAPI4.DLL", true, 1, true, true, "3.0", "", "4.1", ""), "4.1 / 3.0"},
        {"generation 4 agent-free, no own", facts(4, "TWAPI4.DLL", true, 0, false, true, "3.0", "", "", ""), ""},
        {"generation 4 agent-free, no own, network", facts(4, "TWAPI4.DLL", true, 0, true, true, "3.0", "", "", ""), "3.0"},
        {"generation 4, driver key closed", facts(4, "TWAPI4.DLL", false, 1, false, true, "3.0", "", "4.1", ""), "4.1"},
        {"generation 0, TWAPI3.DLL", facts(0, "twapi3.dll", true, 0, false, true, "3.0", "", "", ""), std::nullopt},
        {"generation 0, TWAPI4.DLL is 4", facts(0, "Twapi4.dll", true, 1, false, true, "3.0", "", "4.2", ""), std::nullopt},
        {"generation 0, TWAPI4.DLL agent-free", facts(0, "TWAPI4.DLL", true, 0, false, true, "3.0", "", "4.2", ""), "4.2"},
        {"generation 0, TWAPI2.DLL reads its own", facts(0, "TWAPI2.DLL", true, 0, false, true, "1.0", "", "", "2.7"), "2.7"},
        {"generation 0, other file", facts(0, "TWAPI.DLL", true, 0, false, true, "1.0", "", "4.0", "2.0"), "1.0"},
        {"no information key", facts(1, "TWAPI.DLL", true, 0, false, false, "", "", "", ""), std::nullopt},
    };
    // The trace puts the row's label on any failure, so a failing expectation names the rule
    // rather than only the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetLinkVersionText(c.facts), c.text);
    }
}

// A function-local static, so the English resource module is loaded once on first use and stays
// for the rest of the process. Every dialog built here holds a pointer to it.
const platform::res::ResourceModule& Module() {
    static const platform::res::ResourceModule module(lib_dir() / "libvqrres_en.so");
    return module;
}

// What one dialog control is expected to show when captured: its text and whether it is visible.
struct Shown {
    std::string text;
    bool visible = false;
};

struct Scenario {
    const char* name;
    const char* twapiVersionLine;  // the install data's TWAPI_VERSION entry, or empty
    // Written to the driver key's TWAPI32 value before the dialog opens.
    const char* twapi32;
    bool withPrograms;             // KLWVER, K_SENV's program and K_SRCV's module
    const char* twapiDll;          // a module put into the install folder under this name
    // Pairs of control id and expected state. Only the listed controls are checked, and each
    // listed id must be among the captured controls.
    std::vector<std::pair<int, Shown>> expected;
};

// Called both by the test and by the name generator, each indexing by the test parameter, so the
// order here must match the Range in the instantiation. The link text "Ver. 4.05 / 2.10" in
// generation_4 joins the TWAPI4Version and TWAPIVersion values the test writes to the information
// key. early_library shows only "Ver. 2.10" and makes both notes visible.
std::vector<Scenario> Scenarios() {
    const std::string kVer = std::string("Ver. ") + VQR_PRODUCT_VERSION;
    return {
        {"generation_4", "REGENTER=DRV,\"TWAPI_VERSION\",0x10\n", "TWAPI4.DLL", true, nullptr,
         {{IDC_VER_DRIVER, {"Ver. 3.20.1", true}}, {IDC_VER_UI, {kVer, true}}, {IDC_VER_MONITOR, {kVer, true}},
          {IDC_VER_LINK, {"Ver. 4.05 / 2.10", true}}, {IDC_VER_LINK_LABEL, {"Printer link:", true}}, {IDC_VER_SOURCE, {kVer, true}},
          {IDC_VER_SOURCE_LABEL, {"Status resources:", true}}, {IDC_VER_NOTE1, {"The printer link is an earlier edition.", false}},
          {IDC_VER_NOTE2, {"Update the printer driver to get the current one.", false}}}},
        {"early_library", "", "TWAPI.DLL", false, "TWAPI.DLL",
         {{IDC_VER_DRIVER, {"", true}}, {IDC_VER_UI, {"", true}}, {IDC_VER_MONITOR, {kVer, true}}, {IDC_VER_LINK, {"Ver. 2.10", true}},
          {IDC_VER_SOURCE, {"", true}}, {IDC_VER_NOTE1, {"The printer link is an earlier edition.", true}},
          {IDC_VER_NOTE2, {"Update the printer driver to get the current one.", true}}}},
        {"generation_3", "REGENTER=DRV,\"TWAPI_VERSION\",3\n", "twapi3.dll", false, nullptr,
         {{IDC_VER_LINK, {"", false}}, {IDC_VER_LINK_LABEL, {"Printer link:", false}}, {IDC_VER_SOURCE, {"", false}},
          {IDC_VER_SOURCE_LABEL, {"Status resources:", false}}, {IDC_VER_NOTE1, {"The printer link is an earlier edition.", false}}}},
    };
}

class VersionInfoDialog : public ::testing::TestWithParam<std::size_t> {};

TEST_P(VersionInfoDialog, FillsItsControlsFromTheInstallationAndEndsOnOkFromAnotherProcess) {
    // Copied by value because Scenarios returns a temporary vector.
    const Scenario s = Scenarios()[GetParam()];
    DriverFixture fixture;
    std::string install = fixture.default_install_data();
    const std::string defaultLine = "REGENTER=DRV,\"TWAPI_VERSION\",0x10\n";
    // Swaps the default TWAPI_VERSION entry for the scenario's line; the empty line in
    // early_library removes it. The default line must be present, since find would return npos and
    // replace would then throw std::out_of_range.
    install.replace(install.find(defaultLine), defaultLine.size(), s.twapiVersionLine);
    // Copies the resource module in as VQRSRC.DLL and the helper as VQRVIEW1.EXE, registers
    // VQRSRC.DLL's path as K_SRCV just before the [Strings] section, and adds KLWVER=3.20.1 to the
    // profile. generation_4 expects that version back as "Ver. 3.20.1" in IDC_VER_DRIVER.
    if (s.withPrograms) {
        const auto source = fixture.install_dir() / "VQRSRC.DLL";
        DriverFixture::copy_built_module("libvqrres_en.so", source);
        DriverFixture::copy_built_module("../bin/ui_peer", fixture.install_dir() / "VQRVIEW1.EXE");
        install.insert(install.find("\n[Strings]"), "REGENTER=DRV,\"K_SRCV\",\"" + source.string() + "\"\n");
        std::string profile = DriverFixture::default_profile();
        // Inserting after the first newline puts the entry directly below the profile's first
        // line.
        profile.insert(profile.find('\n') + 1, "KLWVER=3.20.1\n");
        fixture.write_profile(profile);
    }
    if (s.twapiDll) DriverFixture::copy_built_module("libvqrres_en.so", fixture.install_dir() / s.twapiDll);
    // Written only after every edit above, so the dialog reads the final install data.
    fixture.write_install_data(install);
    // These values are the same in every scenario except TWAPI32, so the scenarios differ only
    // through the install data, the file names and the copied modules.
    const RegistryKey driverKey(HKEY_LOCAL_MACHINE, DriverKeyPath(kDriver), true);
    ASSERT_TRUE(driverKey.writeString("TWAPI32", s.twapi32));
    ASSERT_TRUE(driverKey.writeDword("SAgentType", 1));
    ASSERT_TRUE(driverKey.writeString("ADDNETWORK_NAME", "NetAgent"));
    const RegistryKey infoKey(HKEY_LOCAL_MACHINE, "Software\\KALMO\\TWAPIInfo", true);
    ASSERT_TRUE(infoKey.writeString("TWAPIVersion", "2.10"));
    ASSERT_TRUE(infoKey.writeString("TWAPI4Version", "4.05"));

    // Filled by the watcher thread and read only after join, so no lock is needed.
    std::vector<am::ControlInfo> controls;
    int poster_exit = -1;
    // DoModal blocks this thread, so a second thread waits for the dialog to be visible, captures
    // its controls and a screenshot, then starts a child process that posts WM_COMMAND with IDOK
    // to the window. That posted command is what ends the modal loop.
    std::thread driver([&] {
        std::optional<am::WindowInfo> w;
        // The lookup result is assigned inside the predicate so the last one found is kept after
        // the wait. The thread stops early only when no window was found; it then leaves controls
        // empty and poster_exit at -1.
        wait_until([&] { return (w = am::find_window(platform::current_process_id(), IDD_VERSION_INFO)).has_value() && w->visible; }, kWaitMs);
        if (!w) return;
        controls = am::controls(w->hwnd);
        am::save_screenshot(w->hwnd, std::filesystem::path(VQR_SCREENSHOT_DIR) / (std::string("version_info_") + s.name + ".png"));
        // Arguments, as decimal strings: the window handle, the message, IDOK as wParam, and 0 as
        // lParam.
        ChildProcess poster({helper_path("ui_peer"), "post", std::to_string(w->hwnd), std::to_string(ui::WM_COMMAND), std::to_string(ui::IDOK), "0"});
        poster_exit = poster.wait_exit(kWaitMs);
    });
    // Created before the dialog opens because the watcher thread writes its screenshot there.
    std::filesystem::create_directories(VQR_SCREENSHOT_DIR);
    CVersionInfoDlg dlg(0, kDriver, kModel, kPrinter, &Module());
    // IDOK is expected only because the posted command closes the dialog.
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    driver.join();
    // Stays -1 if the watcher never started the child process.
    EXPECT_EQ(poster_exit, 0);
    for (const auto& [id, want] : s.expected) {
        SCOPED_TRACE(id);
        // The structured binding is copied into an init-capture because structured bindings cannot
        // be captured directly before C++20.
        const auto it = std::find_if(controls.begin(), controls.end(), [id = id](const am::ControlInfo& c) { return c.id == id; });
        ASSERT_NE(it, controls.end());
        EXPECT_EQ(it->text, want.text);
        EXPECT_EQ(it->visible, want.visible);
    }
}

// The range 0 to 3 must equal the number of scenarios. Each generated test is named after its
// scenario, for example generation_4.
INSTANTIATE_TEST_SUITE_P(Installations, VersionInfoDialog, ::testing::Range<std::size_t>(0, 3),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return std::string(Scenarios()[info.param].name); });

}  // namespace
}  // namespace vqr::test

// The ink monitor pop-ups: when one is due by the per-ink key, and the real start of the ink
// monitor program stand-in of the installed package, which holds the ink's mutex while its pop-up
// is up.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "alerts/ink_monitor/ink_monitor.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/kernel/named_mutex.h"
#include "platform/ui/automation.h"
#include "sim/inkmonitor/pid_files.h"
#include "tests/alerts/package_fixture.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace fs = std::filesystem;
namespace am = platform::ui::automation;

constexpr int kWaitMs = 20000;

// Checks when CInkMonitor::PopupCheck reports a pop-up as due, given the per-ink registry values
// and the state letter.
TEST(InkMonitorPopupCheck, DueByTheInkKey) {
    struct Case {
        const char* what;
        bool bKey;
        std::uint32_t dwIsPopup;
        // nullopt means the Popup value is not written at all.
        std::optional<std::uint32_t> dwPopup;
        const char* pszState;
        bool bDue;
    };
    // In this table, a nonzero IsPopup blocks the pop-up. A Popup of 0, or no Popup value, is due
    // for any state. After 1, only "E" is due. After 2, neither "L" nor "E" is due, but an empty
    // or other state is.
    const Case cases[] = {
        {"no key", false, 0, std::nullopt, "L", false},
        {"pop-ups blocked", true, 1, 0u, "L", false},
        {"blocked by any other value", true, 7, 0u, "E", false},
        {"no state", true, 0, 2u, "", true},
        {"low, nothing shown yet", true, 0, 0u, "L", true},
        {"low, no Popup value", true, 0, std::nullopt, "L", true},
        {"low after low", true, 0, 1u, "L", false},
        {"low after end", true, 0, 2u, "L", false},
        {"end, nothing shown yet", true, 0, 0u, "E", true},
        {"end after low", true, 0, 1u, "E", true},
        {"end after end", true, 0, 2u, "E", false},
        {"another state", true, 0, 2u, "X", true},
    };
    // Each case gets its own key (Test0, Test1, …), so values written for one case cannot leak
    // into the next.
    int iKey = 0;
    for (const Case& c : cases) {
        const std::string strKey = PopupInkKeyPath("Software\\Kalmo\\VQR3\\Test" + std::to_string(iKey++), 0);
        if (c.bKey) {
            const RegistryKey key(HKEY_CURRENT_USER, strKey, true, KEY_ALL_ACCESS);
            ASSERT_TRUE(key.writeDword("IsPopup", c.dwIsPopup));
            if (c.dwPopup) {
                ASSERT_TRUE(key.writeDword("Popup", *c.dwPopup));
            }
        }
        EXPECT_EQ(CInkMonitor::PopupCheck(strKey, c.pszState), c.bDue) << c.what;
    }
}

// Backslashes become forward slashes and the ink index is appended as two digits with no
// separator, so "VQR Inkjet 1" with ink 0 becomes "VQR Inkjet 100".
TEST(InkMonitorMutex, NameHasSlashesAndTheInkInTwoDigits) {
    EXPECT_EQ(InkMonitorMutexName("\\\\server\\VQR Inkjet", 3), "//server/VQR Inkjet03");
    EXPECT_EQ(InkMonitorMutexName("VQR Inkjet 1", 0), "VQR Inkjet 100");
}

class InkMonitorExec : public PackageTest {
protected:
    void SetUp() override {
        PackageTest::SetUp();
        if (HasFatalFailure()) return;
        // Each test starts with pop-ups allowed and none shown. The colour BK is what the low test
        // expects named as "Black ink" in the pop-up.
        const RegistryKey key(HKEY_CURRENT_USER, InkKey(), true, KEY_ALL_ACCESS);
        ASSERT_TRUE(key.writeDword("IsPopup", 0));
        ASSERT_TRUE(key.writeDword("Popup", 0));
        ASSERT_TRUE(key.writeString("Color", "BK"));
    }
    void TearDown() override {
        // Nothing the test started may outlive it.
        EXPECT_TRUE(CloseInkMonitors());
        PackageTest::TearDown();
    }

    // One ink index is used for the registry key, the mutex name and every Exec call.
    static constexpr int kInk = 1;
    static std::string InkKey() { return PopupInkKeyPath(UserKey(), kInk); }
    // Defaults to 99, so a missing value cannot be mistaken for 0, 1 or 2.
    static std::uint32_t Popup() { return RegistryKey(HKEY_CURRENT_USER, InkKey()).readDword("Popup", 99); }
    static bool Exec(const char* pszState, const char* pszDriver = kPackageDriver) {
        return CInkMonitor().InkMonitorExec(kPackagePrinter, pszDriver, kPackagePort, kPackageModel, pszState, kInk);
    }
    // The named mutex exists only while a pop-up for this printer and ink is up.
    static bool Showing() { return platform::NamedMutex::exists(InkMonitorMutexName(kPackagePrinter, kInk)); }
    // The pop-up of the one stand-in that runs, once it is shown.
    static std::optional<am::WindowInfo> PopupWindow() {
        std::optional<am::WindowInfo> window;
        wait_until(
            [&] {
                const std::vector<std::uint32_t> pids = sim::inkmonitor::running();
                if (pids.size() != 1) return false;
                const std::vector<am::WindowInfo> windows = am::top_level_windows(pids[0]);
                if (windows.empty() || !windows[0].visible) return false;
                window = windows[0];
                return true;
            },
            kWaitMs);
        return window;
    }
    static void Close() {
        EXPECT_TRUE(CloseInkMonitors());
        // After closing, the mutex must be gone, or the next Exec would be refused as still
        // showing.
        EXPECT_FALSE(Showing());
    }
    static std::size_t TempFiles() {
        std::size_t n = 0;
        std::error_code ec;
        // With the error_code overload, a temp directory that cannot be opened gives the end
        // iterator, so the count is 0.
        for (auto it = fs::directory_iterator(platform::temp_dir(), ec); it != fs::directory_iterator(); ++it) ++n;
        return n;
    }
};

TEST_F(InkMonitorExec, LowShowsOnceAndEndOnceMore) {
    ASSERT_TRUE(Exec("L"));
    // A successful low start records Popup as 1 before the window is checked.
    EXPECT_EQ(Popup(), 1u);
    const std::optional<am::WindowInfo> low = PopupWindow();
    ASSERT_TRUE(low) << "the low-ink pop-up did not come up";
    EXPECT_EQ(low->caption, std::string("Ink Low - ") + kPackagePrinter);
    EXPECT_TRUE(Showing());
    bool bNamed = false;
    // The ink may be named in any control of the pop-up, so every control's text is searched.
    for (const am::ControlInfo& c : am::controls(low->hwnd)) bNamed |= c.text.find("Black ink") != std::string::npos;
    EXPECT_TRUE(bNamed) << "the pop-up names the ink by its colour";
    EXPECT_EQ(TempFiles(), 0u) << "the program deletes its command file";

    // While the pop-up holds the ink's mutex nothing is started and nothing is written.
    EXPECT_FALSE(Exec("E"));
    EXPECT_EQ(Popup(), 1u);
    EXPECT_EQ(TempFiles(), 0u);
    Close();

    // With Popup at 1, low is no longer due, matching the PopupCheck table, so no process starts.
    EXPECT_FALSE(Exec("L")) << "low was shown already";
    EXPECT_TRUE(sim::inkmonitor::running().empty());
    ASSERT_TRUE(Exec("E")) << "end is still due after low";
    // Showing end moves Popup to 2, after which neither low nor end is due again.
    EXPECT_EQ(Popup(), 2u);
    const std::optional<am::WindowInfo> end = PopupWindow();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->caption, std::string("Ink End - ") + kPackagePrinter);
    Close();
    EXPECT_FALSE(Exec("E")) << "end was shown already";
    EXPECT_FALSE(Exec("L"));
    EXPECT_TRUE(sim::inkmonitor::running().empty());
}

TEST_F(InkMonitorExec, WithoutTheProgramNothingIsWritten) {
    // A driver the install data does not describe has no ink monitor program.
    EXPECT_FALSE(Exec("L", "Unknown Driver"));
    EXPECT_EQ(Popup(), 0u);
    EXPECT_EQ(TempFiles(), 0u) << "the command file is deleted again";
    EXPECT_FALSE(Showing());
}

// An empty port, model or printer name each refuses the start before anything is written.
TEST_F(InkMonitorExec, MissingArgumentsStartNothing) {
    EXPECT_FALSE(CInkMonitor().InkMonitorExec(kPackagePrinter, kPackageDriver, "", kPackageModel, "L", kInk));
    EXPECT_FALSE(CInkMonitor().InkMonitorExec(kPackagePrinter, kPackageDriver, kPackagePort, "", "L", kInk));
    EXPECT_FALSE(CInkMonitor().InkMonitorExec("", kPackageDriver, kPackagePort, kPackageModel, "L", kInk));
    EXPECT_EQ(Popup(), 0u);
    EXPECT_EQ(TempFiles(), 0u);
}

}  // namespace
}  // namespace vqr::test

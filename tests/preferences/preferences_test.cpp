// The monitoring preferences of an installed package, opened by the runner ("/E") in a process of
// their own and used through automation: their values round trip to the printer's key and back,
// and what they store changes what the library pops up and plays.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config/target_keys.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/profile/profile.h"
#include "platform/ui/automation.h"
#include "platform/ui/messages.h"
#include "platform/ui/types.h"
#include "resources/include/prefs_ids.h"
#include "tests/monitor_api/session_host.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
namespace am = platform::ui::automation;

constexpr int kWaitMs = 20000;

class Preferences : public SessionHost {
protected:
    // The offscreen platform variable is set before SessionHost::SetUp, so every runner started
    // afterwards inherits it and can show its dialog with no display.
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        SessionHost::SetUp();
    }

    // The runner with "/E" for the printer, and its dialog once shown.
    // The model with the ink-shop options gets page two.
    std::unique_ptr<ChildProcess> OpenPreferences(std::optional<am::WindowInfo>& window, int templateId = IDD_VQRENV) {
        // "/P" names the printer and "/E" asks the runner for the preferences dialog, whose
        // template id is what find_window then looks for.
        std::vector<std::string> args{"/P", kPrinter1, "/E"};
        // Only the page-two template adds the model argument, so the runner opens the model whose
        // dialog carries the ink-shop options.
        if (templateId == IDD_VQRENV2) args.insert(args.end(), {"/M", "VQR-IJ200"});
        auto host = std::make_unique<ChildProcess>(install_dir() / "VQRVIEW1.EXE", args);
        // The result of wait_until is not checked here. Each caller tests window itself with
        // ASSERT_TRUE(window), and window is overwritten on every poll, so after a time-out it may
        // hold a window that is not visible.
        wait_until(
            [&] {
                // The lookup matches both the child's process id and the dialog template, so a
                // dialog of an earlier, already ended runner is not picked up.
                window = am::find_window(static_cast<std::uint32_t>(host->pid()), templateId);
                return window && window->visible;
            },
            kWaitMs);
        // The child is handed back still running. Callers end it by clicking OK (exit 0) or Cancel
        // (exit 1) and then wait_exit; reassigning host destroys the previous ChildProcess.
        return host;
    }

    // True only for BST_CHECKED, so a missing control and an indeterminate box both read as
    // unchecked.
    static bool Checked(ui::Hwnd dialog, int id) {
        const auto c = am::control(dialog, id);
        return c && c->checked == ui::BST_CHECKED;
    }

    // An absent list yields an empty vector, so the size assertions fail instead of a null handle
    // being used.
    static std::vector<am::ListItemInfo> Items(ui::Hwnd dialog) {
        const auto list = am::control(dialog, IDC_NTFY_LIST);
        return list ? am::list_items(list->hwnd) : std::vector<am::ListItemInfo>{};
    }

    // Exact label match; -1 when absent. Callers that cast the result to size_t for indexing
    // depend on the label being present.
    static int IndexOf(const std::vector<am::ListItemInfo>& items, const std::string& text) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].text == text) return static_cast<int>(i);
        return -1;
    }

    // The Notify subkey is opened afresh on each call, so values the child wrote after the test
    // began are seen.
    static RegistryKey Notify() {
        RegistryKey key;
        key.openSubkey(Target(), "Notify", KEY_READ);
        return key;
    }
};

// Opens the dialog, checks the model's defaults, changes three settings, stores them with OK, then
// reopens it in a new process to see the stored values shown again.
TEST_F(Preferences, ValuesRoundTripThroughTheDialogToTheKeyAndBack) {
    std::optional<am::WindowInfo> window;
    auto host = OpenPreferences(window);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->caption, "Monitoring Preferences : VQR Inkjet 1");
    // The model's defaults: sound on, icon 1 shown, every listed notification on.
    EXPECT_TRUE(Checked(window->hwnd, IDC_SOUND_CHECK));
    EXPECT_TRUE(Checked(window->hwnd, IDC_TRAY_CHECK));
    EXPECT_TRUE(Checked(window->hwnd, IDC_TRAY_STYLE1));
    const auto items = Items(window->hwnd);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items.front().text, "A cartridge needs attention") << "sorted by label";
    for (const auto& item : items) EXPECT_TRUE(item.checked) << item.text;

    const int error = IndexOf(items, "A printer error occurs");
    ASSERT_GE(error, 0);
    const auto list = am::control(window->hwnd, IDC_NTFY_LIST);
    // The item is unticked by its position in the sorted list. The wait below lets the child apply
    // both clicks before OK is pressed.
    ASSERT_TRUE(am::set_list_check(list->hwnd, error, false));
    ASSERT_TRUE(am::click(window->hwnd, IDC_SOUND_CHECK));
    ASSERT_TRUE(am::click(window->hwnd, IDC_TRAY_STYLE3));
    ASSERT_TRUE(wait_until(
        [&] { return Checked(window->hwnd, IDC_TRAY_STYLE3) && !Checked(window->hwnd, IDC_SOUND_CHECK); }, kWaitMs));
    ASSERT_TRUE(am::click(window->hwnd, ui::IDOK));
    EXPECT_EQ(host->wait_exit(kWaitMs), 0);

    const RegistryKey key = Target();
    // The fallback 9 differs from every value expected in these tests, so a value that was never
    // written fails the comparison instead of passing by chance.
    EXPECT_EQ(key.readDword("SoundNotifyEnable", 9), 0u);
    EXPECT_EQ(key.readDword("TrayIconEnable", 9), 1u);
    EXPECT_EQ(key.readDword("TrayIconSelected", 9), 3u);
    // Notification items are stored as numbered values under Notify. "012" is the item unticked
    // above and is now 0, while the other three keep 1.
    EXPECT_EQ(Notify().readDword("012", 9), 0u);
    for (const char* item : {"011", "009", "501"}) EXPECT_EQ(Notify().readDword(item, 9), 1u) << item;

    // Reassigning host drops the finished runner. The new process must read back what OK stored,
    // since nothing is carried over in memory.
    host = OpenPreferences(window);
    ASSERT_TRUE(window);
    EXPECT_FALSE(Checked(window->hwnd, IDC_SOUND_CHECK));
    EXPECT_TRUE(Checked(window->hwnd, IDC_TRAY_STYLE3));
    EXPECT_FALSE(Checked(window->hwnd, IDC_TRAY_STYLE1));
    const auto again = Items(window->hwnd);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_FALSE(again[static_cast<std::size_t>(IndexOf(again, "A printer error occurs"))].checked);
    ASSERT_TRUE(am::click(window->hwnd, ui::IDCANCEL));
    EXPECT_EQ(host->wait_exit(kWaitMs), 1) << "cancelled";
}

TEST_F(Preferences, OutOfRangeValuesReadAsNoneAndDefaultsComeFromTheDataFile) {
    // The library makes the printer's key with its defaults when it first meets the printer.
    ASSERT_EQ(release_(u"VQR Inkjet 1", u"VQR Inkjet Series", u"USB001", u"VQR-IJ100"), 0);
    // Out-of-range values: sound 2 and tray style 4. The dialog shows the sound box unticked and
    // no style chosen.
    ASSERT_TRUE(Target().writeDword("SoundNotifyEnable", 2));
    ASSERT_TRUE(Target().writeDword("TrayIconSelected", 4));
    RegistryKey notify;
    ASSERT_TRUE(notify.openSubkey(Target(), "Notify", KEY_ALL_ACCESS));
    // Item "009" is stored as 0 and "011" is removed, so opening shows both a stored 0 and a value
    // filled in from the data file.
    ASSERT_TRUE(notify.writeDword("009", 0));
    ASSERT_TRUE(notify.deleteValue("011"));
    std::optional<am::WindowInfo> window;
    auto host = OpenPreferences(window);
    ASSERT_TRUE(window);
    EXPECT_FALSE(Checked(window->hwnd, IDC_SOUND_CHECK)) << "2 reads as 0";
    for (const int style : {IDC_TRAY_STYLE1, IDC_TRAY_STYLE2, IDC_TRAY_STYLE3})
        EXPECT_FALSE(Checked(window->hwnd, style));
    EXPECT_EQ(Notify().readDword("011", 9), 1u) << "a missing item is taken from the data file and written";
    auto items = Items(window->hwnd);
    EXPECT_FALSE(items[static_cast<std::size_t>(IndexOf(items, "Paper runs out or jams"))].checked);

    // The defaults button changes only the controls; waiting for the sound box shows the reset has
    // been applied before the list is read.
    ASSERT_TRUE(am::click(window->hwnd, IDC_DEFAULT_BTN));
    ASSERT_TRUE(wait_until([&] { return Checked(window->hwnd, IDC_SOUND_CHECK); }, kWaitMs));
    items = Items(window->hwnd);
    EXPECT_TRUE(items[static_cast<std::size_t>(IndexOf(items, "Paper runs out or jams"))].checked);
    ASSERT_TRUE(am::click(window->hwnd, ui::IDCANCEL));
    EXPECT_EQ(host->wait_exit(kWaitMs), 1);
    // After Cancel the stored 2 is unchanged. Neither the defaults button nor the dialog's reading
    // of 2 as off reached the key, although opening did write the missing "011".
    EXPECT_EQ(Target().readDword("SoundNotifyEnable", 9), 2u) << "cancel stores nothing";
}

// A condition unticked in the preferences no longer pops up the status window and its sound is
// not played: the polling host asks the library, which reads what the dialog stored.
TEST_F(Preferences, UntickedConditionNoLongerPopsUpOrSounds) {
    SetPrinter([](sim::printer::PrinterState& s) {
        s.status = 0x00;
        s.error = 0x06;  // out of paper: a printer error notification
    });
    // The session is started and the error confirmed to pop up and sound before the preferences
    // change, so the later zeros can only come from what the dialog stored.
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(Open(), 0u);
    StatusAnswer before = GetStatus();
    ASSERT_EQ(before.result, 1);
    EXPECT_EQ(before.popup, 1);
    EXPECT_EQ(before.sound, 1);

    std::optional<am::WindowInfo> window;
    auto host = OpenPreferences(window);
    ASSERT_TRUE(window);
    const auto items = Items(window->hwnd);
    const auto list = am::control(window->hwnd, IDC_NTFY_LIST);
    ASSERT_TRUE(am::set_list_check(list->hwnd, IndexOf(items, "A printer error occurs"), false));
    ASSERT_TRUE(am::click(window->hwnd, ui::IDOK));
    ASSERT_EQ(host->wait_exit(kWaitMs), 0);

    // The same printer state is asked again; real is unchanged, so only popup and sound respond to
    // the unticked item.
    const StatusAnswer after = GetStatus();
    ASSERT_EQ(after.result, 1);
    EXPECT_EQ(after.real, before.real);
    EXPECT_EQ(after.popup, 0);
    EXPECT_EQ(after.sound, 0);
    // Closes the session opened by Start and Open above.
    end_();
}

TEST_F(Preferences, PageTwoStoresTheInkShopChoices) {
    ASSERT_EQ(release_(u"VQR Inkjet 1", u"VQR Inkjet Series", u"USB001", u"VQR-IJ200"), 0);
    // A banner value of 2 is stored before opening, so the test can check both that the banner box
    // is disabled and that OK leaves the value as it was.
    ASSERT_TRUE(Target().writeDword("SO_GetBanner", 2));
    // The driver's package pop-up settings, which the printer's own are made from.
    const RegistryKey machine(HKEY_LOCAL_MACHINE, "software\\KALMO\\VQR Inkjet Series IC_JP", true);
    ASSERT_TRUE(machine.writeDword("Initialize", 1) && machine.writeDword("Disable", 0));
    std::optional<am::WindowInfo> window;
    auto host = OpenPreferences(window, IDD_VQRENV2);
    ASSERT_TRUE(window);
    EXPECT_TRUE(Checked(window->hwnd, IDC_IO_POPUP_CHECK)) << "\"EnablePopup\" of the driver's ink-order key";
    EXPECT_EQ(Target().readDword("IoEnablePopup", 9), 1u) << "and written back";
    EXPECT_FALSE(am::control(window->hwnd, IDC_IO_BANNER_CHECK)->enabled) << "a banner value of 2 is unusable";
    EXPECT_TRUE(Checked(window->hwnd, IDC_PACKAGE_CHECK));
    // Both boxes are toggled off. The pop-up box is stored as IoEnablePopup 0 and the package box
    // as EnvCheck 0 in the printer's IC_JP subkey.
    ASSERT_TRUE(am::click(window->hwnd, IDC_IO_POPUP_CHECK));
    ASSERT_TRUE(am::click(window->hwnd, IDC_PACKAGE_CHECK));
    ASSERT_TRUE(am::click(window->hwnd, ui::IDOK));
    EXPECT_EQ(host->wait_exit(kWaitMs), 0);
    EXPECT_EQ(Target().readDword("IoEnablePopup", 9), 0u);
    EXPECT_EQ(Target().readDword("SO_GetBanner", 9), 2u) << "an unusable banner value is left alone";
    RegistryKey package;
    ASSERT_TRUE(package.openSubkey(Target(), "IC_JP", KEY_READ));
    EXPECT_EQ(package.readDword("EnvCheck", 9), 0u);
    EXPECT_EQ(package.readDword("Initialize", 9), 1u) << "copied from the driver's";

    // Unticking the banner removes a promotion value other than 1, and keeps a 1.
    for (const std::uint32_t promotion : {0u, 1u}) {
        // Each pass stores banner 1, so the box opens ticked, and then unticks it. The fallback 9
        // read back in the promotion-0 pass shows that value was deleted, while a 1 is kept.
        SCOPED_TRACE(promotion);
        ASSERT_TRUE(Target().writeDword("SO_GetBanner", 1));
        ASSERT_TRUE(Target().writeDword("SO_ShowPromotionDlg", promotion));
        host = OpenPreferences(window, IDD_VQRENV2);
        ASSERT_TRUE(window);
        ASSERT_TRUE(Checked(window->hwnd, IDC_IO_BANNER_CHECK));
        ASSERT_TRUE(am::click(window->hwnd, IDC_IO_BANNER_CHECK));
        ASSERT_TRUE(am::click(window->hwnd, ui::IDOK));
        EXPECT_EQ(host->wait_exit(kWaitMs), 0);
        EXPECT_EQ(Target().readDword("SO_GetBanner", 9), 0u);
        EXPECT_EQ(Target().readDword("SO_ShowPromotionDlg", 9), promotion == 1 ? 1u : 9u);
    }
}

// Help: a right click on a control offers "What's This?", which opens the control's topic; F1 on
// OK opens the help's contents. The desktop's opener is a stand-in on PATH that logs its argument.
TEST_F(Preferences, ContextHelpOpensTheControlsTopic) {
    // A shell script named xdg-open is placed in its own directory. It appends its first argument
    // to opened.log, one line per call, so the test can see what the runner opened.
    const std::filesystem::path bin = test_root() / "opener-bin", log = test_root() / "opened.log";
    std::filesystem::create_directories(bin);
    // chmod makes the script executable; without it the PATH lookup would not run it.
    ASSERT_TRUE(platform::write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n"));
    ::chmod((bin / "xdg-open").c_str(), 0700);
    ASSERT_TRUE(platform::write_file(install_dir() / "vqrhelp.html", "<html></html>"));
    ASSERT_TRUE(platform::profile::write_string(install_dir() / "VQR3.INI", "English", "HelpFile", "vqrhelp.html"));
    // PATH is changed only around starting the runner, which inherits it, and is restored right
    // after so the test process keeps its own PATH.
    const std::string savedPath = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    std::optional<am::WindowInfo> window;
    auto host = OpenPreferences(window);
    ::setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(window);
    const auto pid = static_cast<std::uint32_t>(host->pid());
    const auto sound = am::control(window->hwnd, IDC_SOUND_CHECK);
    // The context menu message names the sound box's handle as the control, and the lParam packs
    // the position 20,20.
    ASSERT_TRUE(ui::post_message(window->hwnd, ui::WM_CONTEXTMENU, sound->hwnd, ui::make_lparam(20, 20)));
    std::vector<am::MenuItemInfo> menu;
    // The assignment inside the lambda keeps the last menu seen, so the checks below read the menu
    // that ended the wait.
    ASSERT_TRUE(wait_until([&] { return !(menu = am::shown_menu(pid)).empty(); }, kWaitMs));
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].text, "What's This?");
    ASSERT_TRUE(am::choose_menu_item(pid, menu[0].id));
    const auto ok = am::control(window->hwnd, ui::IDOK);
    // The WM_HELP message carries the OK id and the OK control's handle, which the runner answers
    // by opening the help contents.
    ASSERT_TRUE(ui::post_message(window->hwnd, ui::WM_HELP, ui::IDOK, ok->hwnd));
    // The expected page is the installed help file as a file URL. lexically_normal removes "." and
    // ".." parts so the string matches what the runner passes.
    const std::string page = "file://" + (install_dir() / "vqrhelp.html").lexically_normal().string();
    std::vector<std::string> opened;
    // The whole log is reread on each poll, since the two openings can be written at different
    // moments.
    ASSERT_TRUE(wait_until(
        [&] {
            opened.clear();
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);) opened.push_back(line);
            return opened.size() >= 2;
        },
        kWaitMs));
    // The two lines may arrive in either order, so they are sorted; the bare page sorts before the
    // page with the "#topic" fragment.
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<std::string>{page, page + "#topic" + std::to_string(0x3005)}));
    ASSERT_TRUE(am::click(window->hwnd, ui::IDCANCEL));
    EXPECT_EQ(host->wait_exit(kWaitMs), 1);
}

// The status agent's state as the agent-control stand-in keeps it: "2" running, none not installed.
std::string AgentState() {
    // Reads the agent state file kept for printer 1 under the sim root. A missing file gives
    // "none", which is the not-installed state.
    return platform::read_file(platform::root_subdir("sim") / "sagent" / platform::object_file_name(kPrinter1))
        .value_or(std::string("none"));
}

TEST_F(Preferences, SharedMonitoringSwitchesTheAgentThroughItsControlModule) {
    SwitchTraceOn();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        std::optional<am::WindowInfo> window;
        auto host = OpenPreferences(window);
        ASSERT_TRUE(window);
        const auto shared = am::control(window->hwnd, IDC_SHARED_CHECK);
        ASSERT_TRUE(shared && shared->visible && shared->enabled);
        // On the first pass the agent is not installed, so the box opens unticked. On the second
        // pass the first pass has turned it on, so the box opens ticked.
        EXPECT_EQ(shared->checked == ui::BST_CHECKED, !on) << "the agent's state at opening";
        ASSERT_TRUE(am::click(window->hwnd, IDC_SHARED_CHECK));
        ASSERT_TRUE(am::click(window->hwnd, ui::IDOK));
        EXPECT_EQ(host->wait_exit(kWaitMs), 0);
        // Ticking installs and starts the agent, which records "2". Unticking uninstalls it, so
        // the file is gone and "none" is read.
        EXPECT_EQ(AgentState(), on ? "2" : "none");
    }
    const std::string trace = TraceLog();
    EXPECT_NE(trace.find("Call Agent Control DLL"), std::string::npos);
    EXPECT_NE(trace.find("Message : 1035, wParam : 2, lParam : 0"), std::string::npos) << "install and start, done";
    EXPECT_NE(trace.find("Message : 1035, wParam : 3, lParam : 0"), std::string::npos) << "uninstall, done";
}

TEST_F(Preferences, WithoutTheControlModuleTheSetUpProgramSwitchesTheAgentAndReports) {
    SwitchTraceOn();
    // With the control module deleted, the runner switches the agent through the set-up program
    // instead, found through the InstallDir value written next.
    std::filesystem::remove(driver_dir() / "VQRSAGNT.DLL");
    ASSERT_TRUE(RegistryKey(HKEY_LOCAL_MACHINE, "Software\\KALMO\\TWAPIInfo", true)
                    .writeString("InstallDir", install_dir().string()));
    std::optional<am::WindowInfo> window;
    auto host = OpenPreferences(window);
    ASSERT_TRUE(window);
    EXPECT_FALSE(Checked(window->hwnd, IDC_SHARED_CHECK));
    ASSERT_TRUE(am::click(window->hwnd, IDC_SHARED_CHECK));
    ASSERT_TRUE(am::click(window->hwnd, ui::IDOK));
    EXPECT_EQ(host->wait_exit(kWaitMs), 0);
    // The set-up program records the change as AllowMonitoring 1 in the agent's machine key.
    EXPECT_EQ(RegistryKey(HKEY_LOCAL_MACHINE, "Software\\KALMO\\TWPrinter4\\SAgent4").readDword("AllowMonitoring", 9),
              1u);
    const std::string trace = TraceLog();
    EXPECT_NE(trace.find("Call Sdk"), std::string::npos);
    EXPECT_NE(trace.find("/Act=Ch /TWP=A:NC /Ret=WM:"), std::string::npos);
    EXPECT_NE(trace.find(";40a  /Agt=On"), std::string::npos) << "message 1034 and the agent switched on";
    EXPECT_NE(trace.find("Message : 1034"), std::string::npos) << "the set-up program's report ends the wait";

    // Reopening in a new process reads the agent's machine setting, so the box opens ticked.
    host = OpenPreferences(window);
    ASSERT_TRUE(window);
    EXPECT_TRUE(Checked(window->hwnd, IDC_SHARED_CHECK)) << "the agent allows monitoring now";
    ASSERT_TRUE(am::click(window->hwnd, ui::IDCANCEL));
    EXPECT_EQ(host->wait_exit(kWaitMs), 1);
}

}  // namespace
}  // namespace vqr::test

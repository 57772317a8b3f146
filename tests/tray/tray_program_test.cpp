// The tray program as it runs: vqrtask started for printers of the virtual driver package, its
// icon and menu used through the automation layer, the printer check, the one-utility rule and
// the tray log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/config/run_entry.h"
#include "foundation/config/target_keys.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/kernel/named_semaphore.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/automation.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "sim/inkorder/requests.h"
#include "sim/inkshop/inkshop_log.h"
#include "sim/printer/state_store.h"
#include "sim/utility/utility_config.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/test_env.h"
#include "tray/main_frame.h"
#include "tray/uty_call.h"

namespace vqr {
namespace {

namespace fs = std::filesystem;
namespace am = platform::ui::automation;
namespace ui = platform::ui;

// Both printers come from test::install().
constexpr const char* kPrinter1 = "VQR Inkjet 1";
constexpr const char* kPrinter2 = "VQR Inkjet 2";
// Upper bound in milliseconds for every polled wait and process exit below.
constexpr int kWaitMs = 20000;

class TrayProgram : public ::testing::Test {
protected:
    // Turns on the tray log in the user's key before any vqrtask starts, since several tests read
    // VQRTRAY.LOG.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::install());
        // The tray log.
        ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\KALMO\\VQR3", true).writeDword("K_SIC", 1));
    }

    static std::unique_ptr<test::ChildProcess> StartTray(const std::vector<std::string>& args) {
        // The ChildProcess owns the started vqrtask process.
        return std::make_unique<test::ChildProcess>(test::install_dir() / "vqrtask", args);
    }
    // The program's icon, once it shows one.
    static std::optional<am::TrayIconInfo> Icon(const test::ChildProcess& tray) {
        std::optional<am::TrayIconInfo> icon;
        // Polls the icons of the process until one appears and keeps the first. The optional is
        // empty after kWaitMs, so callers assert on it.
        test::wait_until(
            [&] {
                const auto icons = am::tray_icons(static_cast<std::uint32_t>(tray.pid()));
                if (!icons.empty()) icon = icons.front();
                return icon.has_value();
            },
            kWaitMs);
        return icon;
    }
    // Opens the icon's menu with a right click and answers its items.
    static std::vector<am::MenuItemInfo> OpenMenu(const test::ChildProcess& tray, const am::TrayIconInfo& icon) {
        // An EXPECT, so a failed click still falls through to the poll, which then returns an
        // empty list that callers assert against.
        EXPECT_TRUE(am::tray_mouse(icon.hwnd, icon.id, ui::WM_RBUTTONDOWN));
        std::vector<am::MenuItemInfo> items;
        test::wait_until(
            [&] {
                items = am::shown_menu(static_cast<std::uint32_t>(tray.pid()));
                return !items.empty();
            },
            kWaitMs);
        return items;
    }
    static std::string TrayLogText() {
        // A missing log reads as "", so find-based checks fail instead of throwing.
        return platform::read_file(platform::root_dir() / "ProgramData" / "KALMO" / "VQR3" / "VQRTRAY.LOG")
            .value_or("");
    }
    static std::size_t UtilityCalls(const std::string& entry) {
        // Each row of the simulated utility log starts with the function name, followed by the
        // printer and further fields; only rows whose first field equals `entry` are counted.
        const auto calls = sim::utility::read_log();
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return !c.empty() && c[0] == entry; }));
    }
};

TEST_F(TrayProgram, MenuHoldsTheFixedItemsAndTheDriversExtraItems) {
    auto tray = StartTray({"/P", kPrinter1});
    const auto icon = Icon(*tray);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->tip, kPrinter1);
    EXPECT_TRUE(icon->hasIcon);
    const auto items = OpenMenu(*tray, *icon);
    // The package's "Separators" is 3: a separator before the third extra item shown.
    struct Row {
        int id;
        const char* text;
    };
    // Rows with id 0 are separators. The status item shows the printer's name. Ids from 920 up are
    // the driver's extra items.
    const Row expected[] = {{IDM_TRAY_STATUS, kPrinter1},
                            {IDM_TRAY_PREFERENCES, "Monitoring Preferences..."},
                            {0, ""},
                            {920, "Nozzle Check"},
                            {921, "Head Cleaning"},
                            {0, ""},
                            {922, "Print Head Alignment"},
                            {923, "Automatic Head Cleaning"},
                            {930, "Order Ink"},
                            {950, "Support on the Web"}};
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].id, expected[i].id);
        EXPECT_EQ(items[i].text, expected[i].text);
        // The separator flag is set exactly on the id-0 rows, and owner-draw exactly on ids from
        // IDM_TRAY_EXTRA_FIRST up, so separators and the two fixed items are not owner-drawn.
        EXPECT_EQ((items[i].flags & ui::MF_SEPARATOR) != 0, expected[i].id == 0);
        EXPECT_EQ((items[i].flags & ui::MF_OWNERDRAW) != 0, expected[i].id >= IDM_TRAY_EXTRA_FIRST);
    }
    EXPECT_NE(items[0].flags & ui::MFS_DEFAULT, 0u) << "the status window is the default item";
}

TEST_F(TrayProgram, InkOrderItemNeedsTheDriversOrderKey) {
    // Deletes the driver's IO_URL key before the tray starts. Only Order Ink (930) disappears;
    // Support on the Web (950) stays.
    ASSERT_TRUE(RegistryKey(HKEY_LOCAL_MACHINE, "Software\\KALMO", false, KEY_ALL_ACCESS)
                    .deleteTree(std::string(test::kDriver) + " IO_URL"));
    auto tray = StartTray({"/P", kPrinter1});
    const auto icon = Icon(*tray);
    ASSERT_TRUE(icon);
    const auto items = OpenMenu(*tray, *icon);
    EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const auto& i) { return i.id == 930; }));
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& i) { return i.id == 950; }));
}

TEST_F(TrayProgram, ASecondStartForThePrinterEndsAtOnceAndTheRemoveOptionEndsTheFirst) {
    auto first = StartTray({"/P", kPrinter2});
    ASSERT_TRUE(Icon(*first));
    auto second = StartTray({"/P", kPrinter2});
    // The second start for the same printer ends by itself with 0.
    EXPECT_EQ(second->wait_exit(kWaitMs), 0);
    // wait_exit returns a negative value while the process still runs after the timeout.
    EXPECT_FALSE(first->wait_exit(500) >= 0) << "the first one goes on";
    // /R ends the running instance, and both processes exit with 0; the log shows the first one
    // closing its window.
    auto remover = StartTray({"/P", kPrinter2, "/R"});
    EXPECT_EQ(remover->wait_exit(kWaitMs), 0);
    EXPECT_EQ(first->wait_exit(kWaitMs), 0);
    const std::string log = TrayLogText();
    EXPECT_NE(log.find("WM_CLOSE"), std::string::npos);
    EXPECT_NE(log.find("WM_DESTROY"), std::string::npos);
}

TEST_F(TrayProgram, ADeletedPrinterTakesItsTracesWithTheProgram) {
    // Points the driver value at the ink-shop library in the install dir, whose closed_printers
    // list is checked below.
    ASSERT_NO_FATAL_FAILURE(test::set_driver_value("SMRT_VENDIX", (test::install_dir() / "VQRSHOP.DLL").string()));
    // A run entry in the same form vqrtask is started with.
    ASSERT_TRUE(WriteRunEntry(kPrinter1, (test::install_dir() / "vqrtask").string() + " /P \"" + kPrinter1 + "\""));
    auto tray = StartTray({"/P", kPrinter1});
    ASSERT_TRUE(Icon(*tray));
    ASSERT_TRUE(FindTargetKey(kPrinter1, TARGET_KLL));
    // Deleting the printer while the tray runs makes it exit with 0. It clears the run entry (read
    // back as "") and the target key, tells the ink shop, and logs close reason 2.
    ASSERT_EQ(platform::spool::spooler()->delete_printer(kPrinter1), platform::spool::ERROR_SUCCESS);
    EXPECT_EQ(tray->wait_exit(kWaitMs), 0);
    EXPECT_EQ(ReadRunEntry(kPrinter1), "");
    EXPECT_FALSE(FindTargetKey(kPrinter1, TARGET_KLL));
    const auto closed = sim::inkshop::closed_printers();
    EXPECT_NE(std::find(closed.begin(), closed.end(), kPrinter1), closed.end()) << "the ink shop forgets it";
    EXPECT_NE(TrayLogText().find("Post WM_CLOSE(2)"), std::string::npos);
}

TEST_F(TrayProgram, OneUtilityRunsPerPrinterAcrossProcesses) {
    auto tray = StartTray({"/P", kPrinter2});
    const auto icon = Icon(*tray);
    ASSERT_TRUE(icon);
    const std::uint32_t pid = static_cast<std::uint32_t>(tray->pid());
    // Another process runs a utility for the printer: the menu's utility does nothing.
    {
        // Holding the semaphore named by CUtyCall::LockName plays another process running a
        // utility. The tray logs "Utility executing" but makes no utility call.
        auto lock = platform::NamedSemaphore::create(CUtyCall::LockName(kPrinter2));
        ASSERT_TRUE(lock && lock->try_acquire());
        ASSERT_FALSE(OpenMenu(*tray, *icon).empty());
        ASSERT_TRUE(am::choose_menu_item(pid, 920));
        ASSERT_TRUE(
            test::wait_until([] { return TrayLogText().find("Utility executing") != std::string::npos; }, kWaitMs));
        EXPECT_EQ(UtilityCalls("UtPrintNozzleTestPatternW"), 0u);
    }
    // Free again: head cleaning runs, and choosing it again meanwhile does nothing.
    ASSERT_FALSE(OpenMenu(*tray, *icon).empty());
    ASSERT_TRUE(am::choose_menu_item(pid, 921));
    ASSERT_TRUE(test::wait_until([] { return UtilityCalls("UtCleanHeadW") == 1; }, kWaitMs));
    // The printer shows that it cleans its head.
    const auto printerStatus = [] {
        // A printer state that cannot be loaded counts as a default PrinterState.
        return sim::printer::load_printer(1, kPrinter2).value_or(sim::printer::PrinterState{}).status;
    };
    // While the head cleans, the printer's status is 0x07.
    EXPECT_TRUE(test::wait_until([&] { return printerStatus() == 0x07; }, kWaitMs));
    ASSERT_FALSE(OpenMenu(*tray, *icon).empty());
    // Choosing cleaning again while it runs ends in "Exit pfCleaningW" without a second call, and
    // the status returns to 0x04.
    ASSERT_TRUE(am::choose_menu_item(pid, 921));
    ASSERT_TRUE(test::wait_until([] { return TrayLogText().find("Exit pfCleaningW") != std::string::npos; }, kWaitMs));
    EXPECT_EQ(UtilityCalls("UtCleanHeadW"), 1u);
    EXPECT_EQ(printerStatus(), 0x04) << "ready again";
    const auto calls = sim::utility::read_log();
    // The last row is the cleaning call: the function, the printer and three empty fields.
    EXPECT_EQ(calls.back(), (std::vector<std::string>{"UtCleanHeadW", kPrinter2, "", "", ""}));
}

TEST_F(TrayProgram, ANozzleCheckPrintsItsPageOnThePrinter) {
    auto tray = StartTray({"/P", kPrinter2});
    const auto icon = Icon(*tray);
    ASSERT_TRUE(icon);
    ASSERT_FALSE(OpenMenu(*tray, *icon).empty());
    ASSERT_TRUE(am::choose_menu_item(static_cast<std::uint32_t>(tray->pid()), 920));
    // Lists the document names of up to 100 jobs in the printer's queue, or an empty list if
    // opening or listing fails.
    const auto documents = [] {
        std::vector<std::string> names;
        platform::spool::PrinterHandle printer;
        std::vector<platform::spool::JobInfo> jobs;
        if (platform::spool::spooler()->open_printer(kPrinter2, printer) == platform::spool::ERROR_SUCCESS &&
            printer.enum_jobs(0, 100, 2, jobs) == platform::spool::ERROR_SUCCESS) {
            for (const auto& job : jobs) names.push_back(job.document);
        }
        return names;
    };
    // The page is a job of the printer while it prints, and leaves the queue once printed.
    ASSERT_TRUE(
        test::wait_until([&] { return documents() == std::vector<std::string>{"Nozzle Check Pattern"}; }, kWaitMs));
    EXPECT_TRUE(test::wait_until([&] { return documents().empty(); }, kWaitMs));
    EXPECT_EQ(UtilityCalls("UtPrintNozzleTestPatternW"), 1u);
}

TEST_F(TrayProgram, ExtraItemsStartTheirProgramOrOpenTheirAddress) {
    auto tray = StartTray({"/P", kPrinter2});
    const auto icon = Icon(*tray);
    ASSERT_TRUE(icon);
    const std::uint32_t pid = static_cast<std::uint32_t>(tray->pid());
    // A program with options: the ink-order program gets an option file naming the printer.
    ASSERT_FALSE(OpenMenu(*tray, *icon).empty());
    // The ink-order program gets a request whose "printer" field names the tray's printer.
    ASSERT_TRUE(am::choose_menu_item(pid, 930));
    ASSERT_TRUE(test::wait_until([] { return !sim::inkorder::requests().empty(); }, kWaitMs));
    EXPECT_EQ(sim::inkorder::requests().front().at("printer"), kPrinter2);
    // A shell item: the address before the "|".
    ASSERT_FALSE(OpenMenu(*tray, *icon).empty());
    // The web item opens its address in the tray process, read back through opened_addresses.
    ASSERT_TRUE(am::choose_menu_item(pid, 950));
    ASSERT_TRUE(test::wait_until([&] { return !am::opened_addresses(pid).empty(); }, kWaitMs));
    EXPECT_EQ(am::opened_addresses(pid).front(), "https://www.example.com/vqr/support");
}

// The processes of this test's root running `program`.
std::vector<std::uint32_t> ProcessesOf(const fs::path& program) {
    std::vector<std::uint32_t> pids;
    std::error_code ec;
    // Only all-digit entries of /proc are processes. The part of cmdline before its first NUL is
    // argv[0], so only processes started by exactly this path count. An unreadable entry gives ""
    // and never matches.
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string cmdline = platform::read_file(entry.path() / "cmdline").value_or("");
        if (cmdline.substr(0, cmdline.find('\0')) == program.string())
            pids.push_back(static_cast<std::uint32_t>(std::stoul(name)));
    }
    return pids;
}

TEST_F(TrayProgram, ADoubleClickOpensTheStatusWindowThroughTheRunner) {
    auto tray = StartTray({"/P", kPrinter2});
    const auto icon = Icon(*tray);
    ASSERT_TRUE(icon);
    // A double click makes vqrtask start VQRVIEW1.EXE. The poll looks in every process running it
    // for window 102 and waits until that window is visible.
    ASSERT_TRUE(am::tray_mouse(icon->hwnd, icon->id, ui::WM_LBUTTONDBLCLK));
    std::optional<am::WindowInfo> window;
    ASSERT_TRUE(test::wait_until(
        [&] {
            for (const std::uint32_t pid : ProcessesOf(test::install_dir() / "VQRVIEW1.EXE")) {
                // The found window is kept outside the lambda so that its caption can be checked
                // after the wait.
                if ((window = am::find_window(pid, 102))) return window->visible;
            }
            return false;
        },
        kWaitMs));
    EXPECT_NE(window->caption.find(kPrinter2), std::string::npos) << window->caption;
}

TEST_F(TrayProgram, HiddenCloseGestureEndsTheProgramWithoutAMenu) {
    auto tray = StartTray({"/P", kPrinter2});
    const auto icon = Icon(*tray);
    ASSERT_TRUE(icon);
    // Holding Ctrl, Shift and Space during the right click ends vqrtask without a menu. The log
    // shows close reason 3 between its start and end markers.
    ASSERT_TRUE(am::hold_keys(static_cast<std::uint32_t>(tray->pid()), {ui::VK_CONTROL, ui::VK_SHIFT, ui::VK_SPACE}));
    ASSERT_TRUE(am::tray_mouse(icon->hwnd, icon->id, ui::WM_RBUTTONDOWN));
    EXPECT_EQ(tray->wait_exit(kWaitMs), 0);
    const std::string log = TrayLogText();
    EXPECT_NE(log.find("Post WM_CLOSE(3)"), std::string::npos);
    EXPECT_NE(log.find("***** LOG START ******"), std::string::npos);
    EXPECT_NE(log.find("***** LOG END ******"), std::string::npos);
}

TEST_F(TrayProgram, StartsThatCannotRunEndQuietly) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    // No arguments, a printer the spooler lacks, and a 300-character name with driver and port all
    // end with exit code 0.
    const Case cases[] = {
        {"neither printer nor port", {}},
        {"a printer the spooler does not know", {"/P", "No Such Printer"}},
        {"a printer name of 300 characters", {"/P", std::string(300, 'P'), "/D", test::kDriver, "/O", "USB001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tray = StartTray(c.args);
        EXPECT_EQ(tray->wait_exit(kWaitMs), 0);
    }
    // None of the runs may log a StartUp result of 1.
    EXPECT_EQ(TrayLogText().find("MainFrame.StartUp() : Result : 1"), std::string::npos);
}

}  // namespace
}  // namespace vqr

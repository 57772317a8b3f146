// The launch exports of libvqrmon.so on the virtual driver package: the status window export with
// its monitor switch, tray-icon entry step and job block, the document properties and their
// per-printer exclusion, and the printer's queue window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config/registry_key.h"
#include "foundation/config/run_entry.h"
#include "foundation/config/target_keys.h"
#include "monitor_api/vqrmon.h"
#include "platform/core/autostart.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/kernel/named_mutex.h"
#include "platform/module/module.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/automation.h"
#include "resources/include/ui_ids.h"
#include "resources/include/window_ids.h"
#include "sim/addin/addin_abi.h"
#include "status_window/spool_queue/spool_queue_wnd.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace am = platform::ui::automation;
namespace spool = platform::spool;
namespace fs = std::filesystem;

// kPrinter and kPrinter16 name the same printer. The UTF-16 form goes to exports called directly
// in this process. The UTF-8 form goes on command lines and to the spooler and registry helpers.
constexpr const char* kPrinter = "VQR Inkjet 1";
constexpr const char16_t* kPrinter16 = u"VQR Inkjet 1";
// Bounds every wait_until and wait_exit below. Run keeps its own, longer bound of 120000 ms.
constexpr int kWaitMs = 30000;
// Template id that am::find_window looks for among a process's windows to recognise the status
// window.
constexpr int kStatusWindowTemplate = 102;

fs::path InstallDir() { return test_root() / "opt" / "vqr3"; }
std::string MonitorLibrary() { return (InstallDir() / "libvqrmon.so").string(); }

// Runs a program to its end; its exit code.
int Run(const std::vector<std::string>& args) {
    // Four failures all give -1: quote_command_line returning nullopt, a start that fails, a
    // process still running after 120 s, and an exit code that cannot be read. A test comparing
    // against 0 therefore fails in every one of these cases.
    const std::optional<std::string> line = platform::quote_command_line(args);
    std::optional<platform::Process> process = line ? platform::Process::start(*line) : std::nullopt;
    if (!process || !process->wait(120000)) return -1;
    return process->exit_code().value_or(-1);
}

int Vqrsim(std::vector<std::string> args) {
    // The vqrsim path and "--root" go before the caller's arguments. Every install and job command
    // therefore acts on this test's root only, e.g. {"install"} runs as vqrsim --root ROOT
    // install.
    args.insert(args.begin(), {(bin_dir() / "vqrsim").string(), "--root", test_root().string()});
    return Run(args);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only text ended by '\n' makes a line. "a\nb" gives {"a"}, and "a\nb\n" gives {"a", "b"}. The
    // recorder ends every argument with '\n', so each argument counts.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The trace log as text, or empty.
std::string TraceLog() {
    // The log is stored as UTF-16 little-endian bytes. It is turned into UTF-8 so tests can search
    // it with find. A missing log gives an empty string, so every find then returns npos.
    const auto bytes = platform::read_file(platform::common_appdata_dir() / "KALMO" / "VQR3" / "VQR4.LOG");
    return bytes ? platform::utf16_to_utf8(platform::utf16_from_le_bytes(*bytes)) : std::string();
}

class Launch : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts from a fresh install. The ASSERT stops the test before its body when
        // the install fails.
        ASSERT_EQ(Vqrsim({"install"}), 0);
        // A status window asks through the runner whether the printer gets a tray icon; here that
        // runner only records that it was asked, unless a test runs the question itself.
        ASSERT_TRUE(fs::copy_file(helper_path("launch_recorder"), InstallDir() / "VQRVIEW1.EXE",
                                  fs::copy_options::overwrite_existing));
        // The trace switch is read when the library loads.
        RegistryKey(HKEY_CURRENT_USER, "Software\\Kalmo\\VQR3", true).writeDword("log", 1);
    }

    // The printer's target key, made as the exports make it, with the tray icon switched on.
    static void MonitoredWithTrayIcon() {
        // CreateMonitoringReg returns the path of the key it made. The key is reopened with full
        // access because the switch has to be written into it.
        const std::optional<std::string> key = CreateMonitoringReg(kPrinter);
        ASSERT_TRUE(key);
        ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, *key, false, KEY_ALL_ACCESS).writeDword("TrayIconEnable", 1));
    }

    static ChildProcess Host(const std::vector<std::string>& args) {
        // The library path always comes right after the host program. For example, {"docprops",
        // kPrinter} runs as launch_host LIB docprops "VQR Inkjet 1".
        std::vector<std::string> argv = {helper_path("launch_host"), MonitorLibrary()};
        argv.insert(argv.end(), args.begin(), args.end());
        return ChildProcess(argv);
    }

    // Waits for the status window of `pid` and closes it; the process's exit code.
    static int CloseStatusWindow(ChildProcess& child) {
        // Narrowed to the 32-bit process id that am::find_window takes.
        const auto pid = static_cast<std::uint32_t>(child.pid());
        std::optional<am::WindowInfo> window;
        // EXPECT rather than ASSERT, so the function still waits for the exit when no window
        // appears. The assignment inside the lambda keeps the last lookup for the close below.
        EXPECT_TRUE(
            wait_until([&] { return (window = am::find_window(pid, kStatusWindowTemplate)).has_value(); }, kWaitMs));
        if (window) {
            EXPECT_TRUE(am::close_window(window->hwnd));
        }
        // The caller compares this, e.g. 0 for a runner whose status window was closed normally.
        return child.wait_exit(kWaitMs);
    }
};

// ---- PrStartView ----

TEST_F(Launch, StartViewForAPrinterWithMonitoringOffLoadsNothing) {
    // Writes VQRSetting = 1 into the printer's data. The export must then return 1 and log the
    // printer as invalid. No resource module or dialog record may follow in the trace.
    ASSERT_EQ(
        spool::spooler()->set_printer_data(kPrinter, {"VQRSetting", spool::REG_DWORD, platform::reg::dword_bytes(1)}),
        spool::ERROR_SUCCESS);
    // "2" reaches the export's first parameter through atoi. Without JOB and SIZE the host passes
    // a null block and size 0.
    ChildProcess host = Host({"startview", kPrinter, "2"});
    EXPECT_EQ(host.wait_exit(kWaitMs), 1);
    const std::string log = TraceLog();
    EXPECT_NE(log.find("func = PrStartView, Vqr is Invalid."), std::string::npos) << log;
    EXPECT_EQ(log.find("TIMERDEF"), std::string::npos) << "no resource module was loaded";
    EXPECT_EQ(log.find("CDetail::DoModal"), std::string::npos);
}

TEST_F(Launch, StartViewStartsTheRunnerWithTheEntryIconRequestWhenThereIsNoRunEntry) {
    ASSERT_NO_FATAL_FAILURE(MonitoredWithTrayIcon());
    // The runner the driver names ("K_SRUN") is replaced by a program that records its start.
    ASSERT_TRUE(fs::copy_file(helper_path("launch_recorder"), InstallDir() / "VQRVIEW1.EXE",
                              fs::copy_options::overwrite_existing));
    // The runner is started directly with /P. Its status window makes the entry icon request
    // through the recorder, so recorder.out appearing shows the request was made.
    ChildProcess runner({(bin_dir() / "vqrview").string(), "/P", kPrinter});
    const fs::path recorded = test_root() / "recorder.out";
    // The recorder writes a .part file and renames it. The file's existence therefore means all of
    // it is there.
    ASSERT_TRUE(wait_until([&] { return fs::exists(recorded); }, kWaitMs));
    EXPECT_EQ(CloseStatusWindow(runner), 0);

    // An unreadable file gives zero lines. That fails the size assertion below instead of indexing
    // an empty vector.
    const std::vector<std::string> args = Lines(platform::read_file(recorded).value_or(""));
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "/FU");
    const fs::path optionFile(args[1]);
    EXPECT_EQ(optionFile.parent_path(), platform::temp_dir());
    // Only the first three characters of the option file's name are checked.
    EXPECT_EQ(optionFile.filename().string().substr(0, 3), "K_S");
    // The expected text ends in one NUL character, so the terminator is compared too. The
    // comparison is on UTF-16LE bytes, not on decoded text.
    const std::u16string expected = u"/TD\n/P12 \"VQR Inkjet 1\"" + std::u16string(1, u'\0');
    EXPECT_EQ(platform::read_file(optionFile), platform::utf16le_bytes(expected));
    // The trace line is built with the same quoting helper. The runner path and the option file
    // path must match it character for character.
    EXPECT_NE(
        TraceLog().find("Entry icon param : " + *platform::quote_command_line({(InstallDir() / "VQRVIEW1.EXE").string(),
                                                                               "/FU", optionFile.string()})),
        std::string::npos);
}

TEST_F(Launch, ExportsFailCleanlyInARootOthersCanWrite) {
    // What another user could have planted there is never read: each export fails and returns.
    fs::permissions(test_root(), fs::perms::all, fs::perm_options::replace);
    const struct {
        std::vector<std::string> args;
        int exitCode;  // the export's answer: a failure, or the 0 these two answer whatever happens
    } cases[] = {
        {{"startview", kPrinter, "2"}, 1},
        {{"docprops", kPrinter}, 0},
        {{"spooljob", kPrinter}, 0},
    };
    // Each export runs in a host of its own. A hang then shows up as a wait_exit timeout for that
    // case alone.
    for (const auto& c : cases) {
        ChildProcess host = Host(c.args);
        EXPECT_EQ(host.wait_exit(kWaitMs), c.exitCode) << c.args[0] << " must end by itself";
    }
    EXPECT_FALSE(fs::exists(test_root() / "ui")) << "no window was made";
    fs::permissions(test_root(), fs::perms::owner_all, fs::perm_options::replace);
}

// The launch exports in a root whose path holds blanks and double quotes.
class LaunchInQuotedRoot : public Launch {
protected:
    // The directory name holds blanks and double quotes.
    void SetUp() override {
        const fs::path quoted = test_root() / "the \"quoted\" root";
        ASSERT_TRUE(fs::create_directory(quoted));
        fs::permissions(quoted, fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("VQR_ROOT", quoted.c_str(), 1);
        Launch::SetUp();
    }
};

TEST_F(LaunchInQuotedRoot, TheRunnersOptionFileStaysOneArgument) {
    ASSERT_NO_FATAL_FAILURE(MonitoredWithTrayIcon());
    // A program's own path cannot hold a double quote on a command line, so the runner the
    // driver names lies outside the root.
    const fs::path runner = test_root().parent_path() / "runner" / "VQRVIEW1.EXE";
    fs::create_directories(runner.parent_path());
    ASSERT_TRUE(fs::copy_file(helper_path("launch_recorder"), runner));
    // Points the driver's K_SRUN value at the copy outside the root.
    ASSERT_NO_FATAL_FAILURE(set_driver_value("K_SRUN", runner.string()));

    ChildProcess view({(bin_dir() / "vqrview").string(), "/P", kPrinter});
    const fs::path recorded = test_root() / "recorder.out";
    ASSERT_TRUE(wait_until([&] { return fs::exists(recorded); }, kWaitMs));
    EXPECT_EQ(CloseStatusWindow(view), 0);
    const std::vector<std::string> args = Lines(platform::read_file(recorded).value_or(""));
    // The raw file is streamed on failure, so an option file path split into several lines can be
    // seen.
    ASSERT_EQ(args.size(), 2u) << platform::read_file(recorded).value_or("");
    EXPECT_EQ(args[0], "/FU");
    EXPECT_EQ(fs::path(args[1]).parent_path(), platform::temp_dir());
    // A path cut apart by the quotes in the root would yield extra lines or a name that does not
    // exist.
    EXPECT_TRUE(fs::exists(args[1]));
}

TEST_F(Launch, StartViewLeavesTheRunnerAloneWhenTheRunEntryExists) {
    ASSERT_NO_FATAL_FAILURE(MonitoredWithTrayIcon());
    // A Run value named after the printer already exists. The status window still starts, which
    // the TIMERDEF record shows, but it makes no entry icon request. So the recorder never writes.
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, "software\\Microsoft\\Windows\\CurrentVersion\\Run", true)
                    .writeString(kPrinter, "vqrtask /FU \"x\" /EF \"HKCU\""));
    ASSERT_TRUE(fs::copy_file(helper_path("launch_recorder"), InstallDir() / "VQRVIEW1.EXE",
                              fs::copy_options::overwrite_existing));
    ChildProcess runner({(bin_dir() / "vqrview").string(), "/P", kPrinter});
    EXPECT_EQ(CloseStatusWindow(runner), 0);
    const std::string log = TraceLog();
    EXPECT_NE(log.find("TIMERDEF = 10"), std::string::npos) << log;
    EXPECT_EQ(log.find("Entry icon param"), std::string::npos);
    EXPECT_FALSE(fs::exists(test_root() / "recorder.out"));
}

// The runner's status window speaks the user's language: German has a module in the package, and a
// language without one gets English.
TEST_F(Launch, TheRunnersStatusWindowIsInTheUsersLanguage) {
    struct Case {
        const char* lang;
        const char* caption;
        const char* status;
        const char* message;
    } const cases[] = {
        {"de_DE.UTF-8", "Vequor Statusmonitor : VQR Inkjet 1", "Bereit", "Der Drucker ist druckbereit."},
        {"ja_JP.UTF-8", "Vequor Status Monitor : VQR Inkjet 1", "Ready", "The printer is ready to print."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // The locale is held only for this pass, and the runner started next inherits it.
        const ScopedLocale locale(c.lang);
        ChildProcess runner({(bin_dir() / "vqrview").string(), "/P", kPrinter});
        const auto pid = static_cast<std::uint32_t>(runner.pid());
        std::optional<am::WindowInfo> window;
        // Gives an empty string for a missing control. It dereferences window, so it is called
        // only once window holds a value.
        const auto text = [&](int id) { return am::control(window->hwnd, id).value_or(am::ControlInfo{}).text; };
        ASSERT_TRUE(wait_until(
            [&] {
                window = am::find_window(pid, kStatusWindowTemplate);
                // Waits for the status text, not just the window, because the window can exist
                // before its status is filled in.
                return window && text(IDC_STATUS_TEXT) == c.status;
            },
            kWaitMs))
            << (window ? text(IDC_STATUS_TEXT) : "no window");
        EXPECT_EQ(window->caption, c.caption);
        EXPECT_EQ(text(IDC_STATUS_MESSAGE), c.message);
        EXPECT_EQ(CloseStatusWindow(runner), 0);
    }
}

TEST_F(Launch, StartViewHandsTheProgressFormAJobBlockOnlyWhenItIsLargerThanAWord) {
    struct Case {
        const char* size;  // what the host claims
        bool jobRequested;
    };
    // "3" claims a 3-byte block. "full" claims the whole block the host built for job 77. The host
    // never passes more than the real size.
    for (const Case& c : {Case{"3", false}, Case{"full", true}}) {
        SCOPED_TRACE(c.size);
        // Deleting the log keeps records from the previous pass from counting.
        platform::delete_file(platform::common_appdata_dir() / "KALMO" / "VQR3" / "VQR4.LOG");
        // View 3 is the dialog type the log is expected to show. 77 is the job number the host
        // puts into the block.
        ChildProcess host = Host({"startview", kPrinter, "3", "77", c.size});
        EXPECT_EQ(CloseStatusWindow(host), 0);
        const std::string log = TraceLog();
        EXPECT_NE(log.find("m_iDialogType = 3"), std::string::npos) << log;
        // The window's threads are running by then and may cost either record: one of the two suffices.
        const bool bRequested =
            log.find("Request dialog : 3") != std::string::npos || log.find("job 77, option ") != std::string::npos;
        EXPECT_EQ(bRequested, c.jobRequested) << log;
    }
}

// ---- PrDocumentProperties ----

TEST_F(Launch, DocumentPropertiesRefuseASecondCallerForThePrinterAndKeepTheChoice) {
    // The monitoring key makes the printer a target.
    // DocumentPropertiesOfAPrinterThatIsNotMonitoredShowNothing shows a printer without one is
    // refused.
    ASSERT_TRUE(CreateMonitoringReg(kPrinter));
    ChildProcess first = Host({"docprops", kPrinter});
    const auto pid = static_cast<std::uint32_t>(first.pid());
    std::optional<am::WindowInfo> dialog;
    ASSERT_TRUE(wait_until(
        [&] {
            return (dialog = am::find_window(pid, std::string_view("VQR Inkjet 1 Document Properties"))).has_value();
        },
        kWaitMs));
    EXPECT_EQ(am::control(dialog->hwnd, sim::addin::kIdPaperA4).value_or(am::ControlInfo{}).checked, 1u)
        << "a printer without a device mode starts from the driver's defaults";

    // The second call, here in this process, returns at once while the first shows its dialog.
    std::optional<platform::Module> library = platform::Module::load(MonitorLibrary());
    ASSERT_TRUE(library);
    auto* properties = library->function<PrDocumentPropertiesFn>("PrDocumentProperties");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties(kPrinter16), 0);

    ASSERT_TRUE(am::click(dialog->hwnd, sim::addin::kIdLandscape));
    ASSERT_TRUE(am::click(dialog->hwnd, sim::addin::kIdHigh));
    // Waits until the last click has taken effect, so the screenshot and the OK see the changed
    // choice.
    ASSERT_TRUE(wait_until(
        [&] { return am::control(dialog->hwnd, sim::addin::kIdHigh).value_or(am::ControlInfo{}).checked == 1u; },
        kWaitMs));
    EXPECT_TRUE(am::save_screenshot(dialog->hwnd, fs::path(VQR_SCREENSHOT_DIR) / "document_properties.png"));
    ASSERT_TRUE(am::click(dialog->hwnd, platform::ui::IDOK));
    // The first host exits with 1 once OK is clicked. Its choice is then read back as the device
    // mode stored under the printer's name.
    EXPECT_EQ(first.wait_exit(kWaitMs), 1);
    const std::vector<std::uint8_t> devmode =
        RegistryKey(HKEY_CURRENT_USER, sim::addin::kDevModeKey, false, KEY_READ).readRaw(kPrinter);
    EXPECT_EQ(devmode, (std::vector<std::uint8_t>{9, 0, 2, 0, 0xFC, 0xFF})) << "A4, landscape, high";
}

TEST_F(Launch, DocumentPropertiesOfAPrinterThatIsNotMonitoredShowNothing) {
    // "VQR Inkjet 2" has no monitoring key, so the export returns 1 and logs that the printer is
    // not a target.
    ChildProcess host = Host({"docprops", "VQR Inkjet 2"});
    EXPECT_EQ(host.wait_exit(kWaitMs), 1);
    EXPECT_NE(TraceLog().find("not a target printer"), std::string::npos);
}

// ---- PrDisplaySpoolJob ----

TEST_F(Launch, SpoolQueueOfAnEmptyPrinterNameIsRefused) {
    std::optional<platform::Module> library = platform::Module::load(MonitorLibrary());
    ASSERT_TRUE(library);
    auto* display = library->function<PrDisplaySpoolJobFn>("PrDisplaySpoolJob");
    ASSERT_NE(display, nullptr);
    // An empty name and a null name both give -1 at once, without a window.
    EXPECT_EQ(display(u"", 0), -1);
    EXPECT_EQ(display(nullptr, 0), -1);
}

TEST_F(Launch, SpoolQueueListsThePrintersJobsAndFollowsTheQueue) {
    ASSERT_EQ(Vqrsim({"job", kPrinter, "add", "--pages", "40", "--document", "Annual report.pdf"}), 0);
    ASSERT_EQ(Vqrsim({"job", kPrinter, "add", "--pages", "2", "--document", "Holiday photo.png"}), 0);
    ChildProcess host = Host({"spooljob", kPrinter});
    const auto pid = static_cast<std::uint32_t>(host.pid());
    std::optional<am::WindowInfo> queue;
    ASSERT_TRUE(wait_until(
        [&] { return (queue = am::find_window(pid, std::string_view("VQR Inkjet 1 - Print queue"))).has_value(); },
        kWaitMs));
    const auto count = [&] { return am::control(queue->hwnd, IDC_SPOOL_COUNT).value_or(am::ControlInfo{}).text; };
    // The count line is redrawn as the queue changes, so it is polled rather than read once.
    EXPECT_TRUE(wait_until([&] { return count() == "2 job(s) in queue"; }, kWaitMs)) << count();
    const fs::path png = fs::path(VQR_SCREENSHOT_DIR) / "queue.png";
    fs::create_directories(png.parent_path());
    EXPECT_TRUE(am::save_screenshot(queue->hwnd, png));

    // A job leaving the queue leaves the open window too.
    std::vector<spool::JobInfo> jobs;
    spool::PrinterHandle printer;
    ASSERT_EQ(spool::spooler()->open_printer(kPrinter, printer), spool::ERROR_SUCCESS);
    // Both spooled jobs must be listed, so jobs[0] and jobs[1] can be used below.
    ASSERT_EQ(printer.enum_jobs(0, 10, 2, jobs), spool::ERROR_SUCCESS);
    ASSERT_EQ(jobs.size(), 2u);
    // Cancelling one job must bring the open window's count from 2 down to 1.
    ASSERT_EQ(Vqrsim({"job", kPrinter, "cancel", std::to_string(jobs[1].jobId)}), 0);
    EXPECT_TRUE(wait_until([&] { return count() == "1 job(s) in queue"; }, kWaitMs)) << count();

    ASSERT_TRUE(am::close_window(queue->hwnd));
    EXPECT_EQ(host.wait_exit(kWaitMs), 0);
    // The remaining job is cancelled so it does not stay in the queue. Its result is not checked.
    Vqrsim({"job", kPrinter, "cancel", std::to_string(jobs[0].jobId)});
}

TEST(SpoolQueueLine, ShowsDocumentStatusPagesOwnerAndTime) {
    struct Case {
        std::uint32_t status, total, printed;
        const char* line;
    };
    // Paused wins over Printing, and Deleting wins over Printing and Error. Pages show as "printed
    // of total" when some pages are printed, e.g. 2 and 5 give "2 of 5". Otherwise only the total
    // shows, e.g. 0 and 5 give "5".
    const Case cases[] = {
        {0, 3, 0, "Letter.doc | Waiting | 3 | ann | 2024-05-01 09:07 UTC"},
        {spool::JOB_STATUS_PRINTING, 5, 2, "Letter.doc | Printing | 2 of 5 | ann | 2024-05-01 09:07 UTC"},
        {spool::JOB_STATUS_PRINTING | spool::JOB_STATUS_PAUSED, 5, 2,
         "Letter.doc | Paused | 2 of 5 | ann | 2024-05-01 09:07 UTC"},
        {spool::JOB_STATUS_PRINTING | spool::JOB_STATUS_DELETING | spool::JOB_STATUS_ERROR, 5, 0,
         "Letter.doc | Deleting | 5 | ann | 2024-05-01 09:07 UTC"},
    };
    for (const Case& c : cases) {
        spool::JobInfo job;
        job.document = "Letter.doc";
        job.userName = "ann";
        job.status = c.status;
        job.totalPages = c.total;
        job.pagesPrinted = c.printed;
        job.submitted = {2024, 5, 3, 1, 9, 7, 30, 0};
        EXPECT_EQ(SpoolJobLine(job), c.line);
    }
}

// ---- PrEntryIconDlg through the runner's "/TD", and PrIconInstall ----

// The printer's tray icon switch as the exports left it; nullopt without a key.
std::optional<std::uint32_t> TrayIconEnable() {
    RegistryKey key;
    // Opens the target key named by the printer and an empty second part, read-only. Without the
    // key the result is nullopt rather than a value.
    if (!OpenTargetKey(TargetNameOf(kPrinter, ""), KEY_READ, key)) return std::nullopt;
    return key.readDwordOrMinusOne("TrayIconEnable");
}

bool HasAutostartEntry(const char* printer) {
    // The autostart entry is the .desktop file in the autostart directory, named by
    // AutostartEntryId.
    return fs::exists(platform::autostart_dir() / (AutostartEntryId(printer) + ".desktop"));
}

// Starts the runner with "/TD" for the printer and waits for its question; nullopt when none came.
std::optional<am::WindowInfo> AskForTheIcon(ChildProcess& runner) {
    std::optional<am::WindowInfo> dialog;
    // Waits for the IDD_ENTRY_ICON window in the runner's process. EXPECT lets a timeout return
    // nullopt to the caller's ASSERT.
    EXPECT_TRUE(wait_until(
        [&] {
            return (dialog = am::find_window(static_cast<std::uint32_t>(runner.pid()), IDD_ENTRY_ICON)).has_value();
        },
        kWaitMs));
    return dialog;
}

TEST_F(Launch, TheEntryIconQuestionRegistersOnOkAndSwitchesTheIconOffOtherwise) {
    enum class Answer { ok, cancel, close_box };
    for (const Answer answer : {Answer::ok, Answer::cancel, Answer::close_box}) {
        SCOPED_TRACE(static_cast<int>(answer));
        // Each pass starts without a Run entry, so an OK in one pass does not carry over into the
        // next.
        DeleteRunEntry(kPrinter);
        ChildProcess runner({(bin_dir() / "vqrview").string(), "/P", kPrinter, "/TD"});
        const std::optional<am::WindowInfo> dialog = AskForTheIcon(runner);
        ASSERT_TRUE(dialog);
        EXPECT_NE(
            am::control(dialog->hwnd, IDC_ENTRY_ICON_TEXT).value_or(am::ControlInfo{}).text.find("notification area"),
            std::string::npos);
        // The close box is expected to act like Cancel: no Run entry, no autostart file, the
        // switch at 0 and "EntryDlg ID = Cancel" in the log.
        const bool answered = answer == Answer::ok       ? am::click(dialog->hwnd, platform::ui::IDOK)
                              : answer == Answer::cancel ? am::click(dialog->hwnd, platform::ui::IDCANCEL)
                                                         : am::close_window(dialog->hwnd);
        EXPECT_TRUE(answered);
        EXPECT_EQ(runner.wait_exit(kWaitMs), 0);

        const std::string log = TraceLog();
        if (answer == Answer::ok) {
            EXPECT_NE(ReadRunEntry(kPrinter).find(" /EF HKCU"), std::string::npos) << ReadRunEntry(kPrinter);
            EXPECT_TRUE(HasAutostartEntry(kPrinter));
            EXPECT_EQ(TrayIconEnable(), 1u);
            // The package's tray program starts.
            EXPECT_NE(log.find("StartTrayIconExe"), std::string::npos) << log;
            EXPECT_EQ(log.find("can't start"), std::string::npos) << log;
        } else {
            EXPECT_EQ(ReadRunEntry(kPrinter), "");
            EXPECT_FALSE(HasAutostartEntry(kPrinter));
            EXPECT_EQ(TrayIconEnable(), 0u);
            EXPECT_NE(log.find("EntryDlg ID = Cancel"), std::string::npos) << log;
        }
        // Cancel and the close box set the switch to 0. It is set back to 1 so the next pass
        // starts with the icon switched on.
        ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, *FindTargetKey(kPrinter, TARGET_KLL), false, KEY_ALL_ACCESS)
                        .writeDword("TrayIconEnable", 1));
    }
}

TEST_F(Launch, ASecondEntryIconQuestionForThePrinterIsRefused) {
    ChildProcess first({(bin_dir() / "vqrview").string(), "/P", kPrinter, "/TD"});
    const std::optional<am::WindowInfo> dialog = AskForTheIcon(first);
    ASSERT_TRUE(dialog);
    // While the first question is open, a second runner for the same printer exits with 1. It logs
    // that the mutex already exists.
    ChildProcess second({(bin_dir() / "vqrview").string(), "/P", kPrinter, "/TD"});
    EXPECT_EQ(second.wait_exit(kWaitMs), 1);
    EXPECT_NE(TraceLog().find("Error CreateMutex(muiti execute error)"), std::string::npos);
    // Cancelling ends the first runner, which exits with 0.
    EXPECT_TRUE(am::click(dialog->hwnd, platform::ui::IDCANCEL));
    EXPECT_EQ(first.wait_exit(kWaitMs), 0);
}

TEST_F(Launch, IconInstallationsRunOneAtATimeOnTheMachine) {
    // The driver's DepExe value is pointed at launch_host.
    ASSERT_NO_FATAL_FAILURE(set_driver_value("DepExe", helper_path("launch_host")));
    // This test creates and owns the machine-wide mutex, so the export must wait on it.
    std::optional<platform::NamedMutex> other = platform::NamedMutex::create("VQR3 StartCallingIcon /I", nullptr, true);
    ASSERT_TRUE(other && other->owned());
    // The printer and model are empty, so the installation covers the driver's printers. Below,
    // both printers get a Run entry and an autostart file.
    ChildProcess host = Host({"iconinstall", "", "VQR Inkjet Series", ""});
    // While another installation holds the machine's mutex, this one waits before doing anything.
    EXPECT_FALSE(wait_until([&] { return TraceLog().find("StartCallingIcon") != std::string::npos; }, 1000));
    EXPECT_EQ(ReadRunEntry(kPrinter), "");
    // Releasing the mutex lets the waiting installation go on. The host then exits with 1.
    other.reset();
    EXPECT_EQ(host.wait_exit(kWaitMs), 1);
    for (const char* printer : {kPrinter, "VQR Inkjet 2"}) {
        EXPECT_NE(ReadRunEntry(printer), "") << printer;
        EXPECT_TRUE(HasAutostartEntry(printer)) << printer;
    }
    // Once the host has exited, the mutex must no longer exist.
    EXPECT_FALSE(platform::NamedMutex::exists("VQR3 StartCallingIcon /I")) << "released when done";
}

}  // namespace
}  // namespace vqr::test

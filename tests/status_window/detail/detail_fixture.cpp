/*
 * Runs whole status windows for tests. SetUp installs the virtual driver package under the test
 * root, turns the log on, shortens polling and ensures the printer's target key; after that, tests
 * start detail_host children with Start and read them back. The waiting helpers (Shown,
 * ShowsControlText, Pressable, TraceReaches, CommandThreadsWaiting) poll through wait_until for up
 * to kDetailWaitMs and return whether the condition came in time. Trace decodes the UTF-16 log
 * written by the window processes, and Count searches it. Jobs reach the printer either through
 * `vqrsim job add`, which the progress simulation follows, or straight through the spooler.
 */
#include "tests/status_window/detail/detail_fixture.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>

#include "foundation/config/default_settings.h"
#include "foundation/config/target_keys.h"
#include "platform/core/text.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/messages.h"
#include "progress/progress_messages.h"
#include "sim/printer/state_store.h"
#include "sim/progress/job_model.h"
#include "status_window/views/view_defs.h"
#include "tests/status_window/detail/job_block.h"
#include "tests/support/test_env.h"

namespace vqr::test {

namespace am = platform::ui::automation;
namespace spool = platform::spool;

void DetailWindow::SetUp() {
    // The install runs as a child process with a 60 s limit, and any nonzero exit stops SetUp
    // before the registry or the module is touched.
    ChildProcess install({(bin_dir() / "vqrsim").string(), "--root", test_root().string(), "install"});
    ASSERT_EQ(install.wait_exit(60000), 0);
    RegistryKey(HKEY_CURRENT_USER, "Software\\Kalmo\\VQR3", true).writeDword("log", 1);
    ASSERT_NO_FATAL_FAILURE(SetPollSeconds(1));
    // ShowsText and the tests look up resource strings through this module, so those helpers need
    // SetUp to have run.
    module_ = std::make_unique<platform::res::ResourceModule>(lib_dir() / "libvqrres_en.so");
    ASSERT_TRUE(module_->is_loaded());
    // The printer is monitored with its default settings, as once its tray icon is registered;
    // the job follower of `vqrsim job` would otherwise make its key bare.
    std::string strTarget;
    // The target key is made here, before any host starts, so MonitorKey(false) and FindTargetKey
    // find it later.
    ASSERT_EQ(EnsureTargetKey(kDetailPrinter, kDetailPort, kHostModel, strTarget, nullptr), ENSURE_TARGET_OK);
}

// Only windows started after the file is rewritten see the new period.
void DetailWindow::SetPollSeconds(int seconds) {
    const std::filesystem::path dat = test_root() / "drivers" / kHostDriver / "VQRINST.DAT";
    std::ifstream in(dat, std::ios::binary);
    // The whole DAT file is read as raw bytes so that the rewrite keeps every other byte as it
    // was.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string key = "REGENTER=DRV,\"LocalMonitoringTimer\",\"";
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find('"', at + key.size());
    ASSERT_NE(end, std::string::npos);
    // The value between the key's opening quote and the next quote is replaced, whatever its
    // length. For example, `..."LocalMonitoringTimer","10"` with seconds 1 becomes
    // `..."LocalMonitoringTimer","1"`.
    text.replace(at + key.size(), end - at - key.size(), std::to_string(seconds));
    std::ofstream(dat, std::ios::binary | std::ios::trunc) << text;
}

void DetailWindow::TearDown() {
    if (!HasFailure()) return;
    const std::string trace = Trace();
    std::size_t from = trace.size();
    // The loop walks back from the end and counts newlines, stopping at the 81st. `from` then sits
    // on that newline, so the last 80 lines are printed. A shorter log reaches 0 and is printed
    // whole.
    for (int lines = 0; lines <= 80 && from > 0; --from) {
        if (trace[from - 1] == '\n') ++lines;
    }
    std::cout << "--- end of the trace log ---\n" << trace.substr(from) << "--- (end) ---\n";
}

void DetailWindow::ChangePrinter(const std::function<void(sim::printer::PrinterState&)>& change) {
    // The callback returns true after every change, and update_printer's false result fails the
    // assertion.
    ASSERT_TRUE(sim::printer::update_printer(kDetailPrinter, [&](sim::printer::PrinterState& s) {
        change(s);
        return true;
    }));
}

void DetailWindow::SetPrinter(std::uint8_t status, std::uint8_t error) {
    // Capturing by reference is enough because ChangePrinter calls the callback before it returns.
    ChangePrinter([&](sim::printer::PrinterState& s) {
        s.status = status;
        s.error = error;
    });
}

std::unique_ptr<ChildProcess> DetailWindow::Start(int type, std::optional<std::uint32_t> job) {
    // The argument order PRINTER PORT DIALOG_TYPE [JOB_ID] is the one detail_host parses.
    std::vector<std::string> argv{helper_path("detail_host"), kDetailPrinter, kDetailPort, std::to_string(type)};
    if (job) argv.push_back(std::to_string(*job));
    return std::make_unique<ChildProcess>(argv);
}

std::optional<am::WindowInfo> DetailWindow::Window(const ChildProcess& host) {
    return am::find_window(static_cast<std::uint32_t>(host.pid()), IDD_STATUS_WINDOW);
}

std::optional<am::WindowInfo> DetailWindow::Shown(const ChildProcess& host) {
    std::optional<am::WindowInfo> window;
    // The window is looked up again on every poll because it may not exist yet when the host has
    // only just started.
    wait_until([&] { return (window = Window(host)) && window->visible; }, kDetailWaitMs);
    // Visibility is checked again after the wait, so a window that was found but never shown
    // within the limit still yields nullopt.
    return window && window->visible ? window : std::nullopt;
}

std::string DetailWindow::ControlText(platform::ui::Hwnd hwnd, int id) {
    const auto control = am::control(hwnd, id);
    // A missing control reads as an empty string, so waiting for "" also succeeds while the
    // control does not exist.
    return control ? control->text : std::string();
}

bool DetailWindow::ShowsControlText(platform::ui::Hwnd hwnd, int id, const std::string& text) {
    return wait_until([&] { return ControlText(hwnd, id) == text; }, kDetailWaitMs);
}

std::string DetailWindow::StatusText(platform::ui::Hwnd hwnd) { return ControlText(hwnd, IDC_STATUS_TEXT); }

bool DetailWindow::ShowsText(platform::ui::Hwnd hwnd, int textId) const {
    return ShowsControlText(hwnd, IDC_STATUS_TEXT, module_->string(textId));
}

bool DetailWindow::Pressable(platform::ui::Hwnd hwnd, int id) {
    return wait_until(
        [&] {
            const auto control = am::control(hwnd, id);
            // Pressable needs both flags: a control that is visible but disabled does not count.
            return control && control->visible && control->enabled;
        },
        kDetailWaitMs);
}

std::string DetailWindow::Trace() {
    std::ifstream in(test_root() / "ProgramData" / "KALMO" / "VQR3" / "VQR4.LOG", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A leading UTF-16LE byte-order mark (its first byte is 0xFF) is dropped before decoding. A
    // missing file gives empty bytes and so an empty trace.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF) bytes.erase(0, 2);
    return platform::utf16_to_utf8(platform::utf16_from_le_bytes(bytes));
}

std::size_t DetailWindow::Count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    // The search advances by one character, so overlapping matches count: "aa" in "aaa" counts 2.
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

bool DetailWindow::TraceReaches(const std::string& line, std::size_t count) {
    // The whole log is re-read and re-decoded on each poll, so matches written after the wait
    // began are counted.
    return wait_until([&] { return Count(Trace(), line) >= count; }, kDetailWaitMs);
}

bool DetailWindow::CommandThreadsWaiting(std::size_t threads) {
    return wait_until(
        [&] {
            // Records start "PID;TID;": the threads that have said they wait.
            std::set<std::string> waiting;
            std::istringstream lines(Trace());
            for (std::string line; std::getline(lines, line);) {
                if (!line.ends_with("No command queued, waiting")) continue;
                // The text between the first and the second ';' is taken as the thread id. The set
                // keeps each thread once, however many passes it logs.
                const std::size_t tid = line.find(';') + 1;
                waiting.insert(line.substr(tid, line.find(';', tid) - tid));
            }
            return waiting.size() >= threads;
        },
        kDetailWaitMs);
}

RegistryKey DetailWindow::MonitorKey(bool bCreate) {
    // With bCreate the key is created; otherwise the existing TARGET_KLL key of the printer is
    // looked up.
    const auto path = bCreate ? CreateMonitoringReg(kDetailPrinter) : FindTargetKey(kDetailPrinter, TARGET_KLL);
    // A missing path fails the test with EXPECT, which lets the test go on.
    EXPECT_TRUE(path.has_value());
    return RegistryKey(HKEY_CURRENT_USER, path.value_or(""), false, KEY_ALL_ACCESS);
}

namespace {

// The printer's spooled jobs; empty when the spooler cannot be read.
std::vector<spool::JobInfo> PrinterJobs() {
    spool::PrinterHandle printer;
    std::vector<spool::JobInfo> jobs;
    const auto spooler = spool::spooler();
    // A failure at any of the three steps (no spooler, open, enumeration) clears whatever was
    // collected, so callers only ever see a full list or none.
    if (!spooler || spooler->open_printer(kDetailPrinter, printer) != spool::ERROR_SUCCESS ||
        printer.enum_jobs(0, UINT32_MAX, 1, jobs) != spool::ERROR_SUCCESS)
        jobs.clear();
    return jobs;
}

}  // namespace

std::vector<std::uint32_t> DetailWindow::SpooledJobs() {
    std::vector<std::uint32_t> ids;
    // The ids keep the order in which the spooler enumerates the jobs.
    for (const spool::JobInfo& job : PrinterJobs()) ids.push_back(job.jobId);
    return ids;
}

std::uint32_t DetailWindow::PrintJob(const std::string& document, const std::vector<std::string>& args) {
    std::vector<std::string> argv{(bin_dir() / "vqrsim").string(), "--root", test_root().string(), "job", kDetailPrinter,
                                  "add", "--document", document};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess add(argv);
    // The child must exit with 0 within the wait limit before its job is looked up.
    EXPECT_EQ(add.wait_exit(kDetailWaitMs), 0);
    // The virtual printer's job list names the spooler job.
    for (const auto& job : sim::progress::current_jobs()) {
        // The first simulated job whose document matches is returned, so each test's document
        // names need to differ.
        if (job.document == document) return job.winJobId;
    }
    ADD_FAILURE() << "vqrsim job add spooled no " << document;
    // A failure returns 0.
    return 0;
}

std::uint32_t DetailWindow::SpoolJob(const std::string& document) {
    spool::JobInfo job;
    job.document = document;
    job.dataType = "RAW";
    std::uint32_t id = 0;
    const auto spooler = spool::spooler();
    // When add_job fails, the returned id stays 0.
    EXPECT_TRUE(spooler && spooler->add_job(kDetailPrinter, job, &id) == spool::ERROR_SUCCESS);
    return id;
}

void DetailWindow::AddMeterJob(platform::ui::Hwnd hwnd, std::uint32_t job) {
    // The message only queues the request: wParam 1 and the job in lParam. The window handles it
    // later, so callers must wait for its effect.
    EXPECT_TRUE(platform::ui::post_message(hwnd, WM_USERADDJOB, 1, static_cast<platform::ui::LParam>(job)));
}

void DetailWindow::Screenshot(platform::ui::Hwnd hwnd, const std::string& name) {
    // VQR_SCREENSHOT_DIR is a build-time macro, and the directory is created when missing.
    const std::filesystem::path dir = VQR_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(am::save_screenshot(hwnd, dir / (name + ".png")));
}

}  // namespace vqr::test

// The status window's job actions on whole windows of the virtual printer: the close button, the
// offline cancel and the reset command's retries.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "foundation/config/registry_key.h"
#include "platform/core/file.h"
#include "platform/spooler/spooler.h"
#include "sim/printer/state_store.h"
#include "status_window/detail/detail.h"
#include "tests/status_window/detail/detail_fixture.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
namespace am = platform::ui::automation;

using ActionWindow = DetailWindow;

// The progress meter's debug switch: it keeps the jobs it was given, printed or not.
void KeepMeterJobs() {
    ASSERT_TRUE(RegistryKey(HKEY_LOCAL_MACHINE, "Software\\Kalmo\\VQR3\\Debug", true).writeDword("EnableProgress", 1));
}

TEST_F(ActionWindow, CloseButtonEndsTheWindowOnlyWithoutQueuedJobs) {
    // The meter keeps its job while nothing prints it.
    KeepMeterJobs();
    for (const bool bJobQueued : {false, true}) {
        SCOPED_TRACE(bJobQueued ? "job queued" : "no job");
        auto host = Start(VQR_DLGTYPE_DETAIL);
        const auto window = Shown(*host);
        ASSERT_TRUE(window);
        ASSERT_TRUE(Pressable(window->hwnd, IDC_MAIN_BTN));
        const std::size_t nEnds = Count(Trace(), "Exit CDetail::EndProc\n");
        if (bJobQueued) {
            // The spooler holds it and the meter lists it, though nothing prints it.
            AddMeterJob(window->hwnd, SpoolJob("report.txt"));
            ASSERT_TRUE(TraceReaches("Job is waiting\n"));
        }
        ASSERT_TRUE(am::click(window->hwnd, IDC_MAIN_BTN));
        if (!bJobQueued) {
            EXPECT_EQ(host->wait_exit(kDetailWaitMs), ui::IDOK);
            continue;
        }
        EXPECT_TRUE(wait_until([&] { return !Window(*host)->visible; }, kDetailWaitMs));
        // Hidden, not ended: it still follows the printer for its job.
        const std::size_t nPolls = Count(Trace(), "CallReason = 4");
        ASSERT_TRUE(TraceReaches("CallReason = 4", nPolls + 2));
        EXPECT_FALSE(Window(*host)->visible);
        EXPECT_EQ(Count(Trace(), "Exit CDetail::EndProc\n"), nEnds);
    }
}

// The driver's support page is the URL-redirection module's: the window asks before it goes
// online, then hands the module's address to the desktop's opener (a stand-in on PATH that logs
// its arguments).
TEST_F(ActionWindow, SupportButtonAsksThenOpensTheModulesAddress) {
    const std::filesystem::path bin = test_root() / "opener-bin", log = test_root() / "opened.log";
    std::filesystem::create_directories(bin);
    ASSERT_TRUE(platform::write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log.string() + "'\n"));
    ::chmod((bin / "xdg-open").c_str(), 0700);
    const std::string savedPath = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    auto host = Start(VQR_DLGTYPE_DETAIL);
    ::setenv("PATH", savedPath.c_str(), 1);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Pressable(window->hwnd, IDC_SUPPORT_BTN));
    for (const int iAnswer : {ui::IDNO, ui::IDYES}) {
        ASSERT_TRUE(am::click(window->hwnd, IDC_SUPPORT_BTN));
        std::optional<am::WindowInfo> box;
        ASSERT_TRUE(wait_until(
            [&] {
                for (const auto& w : am::top_level_windows(static_cast<std::uint32_t>(host->pid())))
                    if (w.kind == am::Kind::message_box && w.visible) box = w;
                return box.has_value();
            },
            kDetailWaitMs));
        EXPECT_EQ(box->text, module_->string(1610));
        ASSERT_TRUE(am::answer_message_box(box->hwnd, iAnswer));
        ASSERT_TRUE(wait_until([&] { return !am::find_window(static_cast<std::uint32_t>(host->pid()), box->caption); },
                               kDetailWaitMs));
    }
    std::string opened;
    ASSERT_TRUE(wait_until(
        [&] {
            std::ifstream in(log);
            std::getline(in, opened);
            return !opened.empty();
        },
        kDetailWaitMs));
    EXPECT_EQ(opened, "https://shop.example/support/VQR-IJ100") << "opened once, after the yes";
    std::ifstream in(log);
    EXPECT_EQ(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'), 1);
}

TEST_F(ActionWindow, ButtonsComeBackWhenTheStatusRelabelsThem) {
    // Opened from the tray, following no job: nothing but the status can bring the buttons back.
    SetPrinter(0x00, 0x06);  // out of paper: "Cancel" and "Return ink"
    auto host = Start(VQR_DLGTYPE_DETAIL);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    ASSERT_TRUE(ShowsText(window->hwnd, 3512));
    ASSERT_TRUE(Pressable(window->hwnd, IDC_MAIN_BTN));
    ASSERT_EQ(ControlText(window->hwnd, IDC_MAIN_BTN), module_->string(IDS_INK_CANCEL));
    ASSERT_TRUE(am::click(window->hwnd, IDC_MAIN_BTN));
    ASSERT_TRUE(wait_until([&] { return !am::control(window->hwnd, IDC_MAIN_BTN)->enabled; }, kDetailWaitMs));
    SetPrinter(0x04, 0xFF);  // the user loads paper: ready
    ASSERT_TRUE(ShowsText(window->hwnd, 3504));
    EXPECT_TRUE(Pressable(window->hwnd, IDC_MAIN_BTN));
    EXPECT_EQ(ControlText(window->hwnd, IDC_MAIN_BTN), module_->string(IDS_CLOSE));
}

TEST_F(ActionWindow, HiddenWindowComesForwardOnAPopupRequest) {
    // Polls a minute apart, so only the request can bring the window up within the test.
    KeepMeterJobs();
    SetPollSeconds(60);
    auto host = Start(VQR_DLGTYPE_DETAIL);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Pressable(window->hwnd, IDC_MAIN_BTN));
    // The window holds the job once it has taken it; the next status poll may be a minute away.
    const std::uint32_t job = SpoolJob("report.txt");
    AddMeterJob(window->hwnd, job);
    ASSERT_TRUE(TraceReaches("job " + std::to_string(job) + ", option 1\n"));
    // Close with a job queued hides the window: it follows the job in the hidden-progress form.
    ASSERT_TRUE(am::click(window->hwnd, IDC_MAIN_BTN));
    ASSERT_TRUE(wait_until([&] { return !Window(*host)->visible; }, kDetailWaitMs));
    SetPrinter(0x00, 0x04);  // paper jam
    auto second = Start(VQR_DLGTYPE_POPUP);
    EXPECT_EQ(second->wait_exit(kDetailWaitMs), ui::IDCANCEL);
    EXPECT_TRUE(wait_until([&] { return Window(*host)->visible; }, kDetailWaitMs));
    EXPECT_TRUE(TraceReaches("Dialog type : VQR_DLGTYPE_POPUP\n"));
}

TEST_F(ActionWindow, OfflineCancelRemovesOnlySpooledJobsOfTheMeter) {
    // The meter keeps jobs the spooler does not hold, so it can list one that is not spooled.
    KeepMeterJobs();
    // Offline: status reads fail and the spooler works offline.
    ChangePrinter([](sim::printer::PrinterState& s) { s.faults["TWGetStatus"].result = -1; });
    ASSERT_EQ(platform::spool::spooler()->set_printer_offline(kDetailPrinter, true), platform::spool::ERROR_SUCCESS);
    const std::uint32_t spooled = SpoolJob("offline.txt");
    struct Case {
        const char* what;
        std::uint32_t meterJob;
        std::size_t removed;
    };
    const Case cases[] = {
        {"a job the spooler does not hold", spooled + 100, 0},
        {"the spooled job", spooled, 1},
    };
    auto host = Start(VQR_DLGTYPE_DETAIL);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddMeterJob(window->hwnd, c.meterJob);
        ASSERT_TRUE(Pressable(window->hwnd, IDC_SUB_BTN));
        EXPECT_EQ(ControlText(window->hwnd, IDC_SUB_BTN), module_->string(IDS_BTN_INK_OFFLINE_CANCEL));
        // The cancel writes several records; any one of them shows it ran.
        const auto nRecords = [] {
            const std::string trace = Trace();
            return Count(trace, "CDetail::OfflineCancel\n") + Count(trace, "Job Info Num : ") +
                   Count(trace, "Max Job Num: ");
        };
        const std::size_t nBefore = nRecords();
        ASSERT_TRUE(am::click(window->hwnd, IDC_SUB_BTN));
        ASSERT_TRUE(wait_until([&] { return nRecords() > nBefore; }, kDetailWaitMs));
        // The window's thread answers once the cancel has returned.
        const auto button = am::control(window->hwnd, IDC_SUB_BTN);
        ASSERT_TRUE(button);
        // Nothing to remove: the buttons come back.
        if (c.removed == 0) {
            EXPECT_TRUE(button->visible && button->enabled);
        }
        EXPECT_LE(Count(Trace(), "Del Spooler Job\n"), c.removed);
        const std::vector<std::uint32_t> jobs = SpooledJobs();
        EXPECT_EQ(std::count(jobs.begin(), jobs.end(), spooled), c.removed == 0 ? 1 : 0);
    }
}

TEST_F(ActionWindow, ThreeBusyRepliesEndTheResetRetries) {
    // Behind a print server, where the printer answers resets with "rj:BUSY;" while it is busy.
    ChangePrinter([](sim::printer::PrinterState& s) {
        s.network = true;
        s.print_server = true;
        for (int i = 0; i < 4; ++i) s.queued_replies.emplace_back("rj", "rj:BUSY;");
    });
    const auto busyRepliesLeft = [] {
        const auto state = sim::printer::load_printer(1, kDetailPrinter);
        return state ? state->queued_replies.size() : 0;
    };
    // The second job keeps a job (and its host information) in the meter once the first is cancelled.
    const std::uint32_t first = PrintJob("First", {"--pages", "2", "--page-ms", "60000"});
    const std::uint32_t second = PrintJob("Second", {"--pages", "2", "--page-ms", "60000"});
    auto host = Start(VQR_DLGTYPE_PROGRESS, first);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    AddMeterJob(window->hwnd, second);
    ASSERT_TRUE(ShowsControlText(window->hwnd, IDC_PROGRESS_DOCUMENT, "First"));
    ASSERT_TRUE(Pressable(window->hwnd, IDC_PRNSTOP_BTN));
    // The reset channel (one of the three command channels) is open and knows the print server.
    ASSERT_TRUE(CommandThreadsWaiting(3));
    ASSERT_TRUE(am::click(window->hwnd, IDC_PRNSTOP_BTN));
    // One reply per reset sent: three resets reach the printer, and no fourth follows.
    ASSERT_TRUE(wait_until([&] { return busyRepliesLeft() == 1; }, kDetailWaitMs)) << busyRepliesLeft();
    wait_until([] { return Count(Trace(), "Reset given up after 3 attempts\n") == 1; }, 3000);
    EXPECT_EQ(busyRepliesLeft(), 1u);
    EXPECT_LE(Count(Trace(), "Send command !!\n"), 3u);
}

}  // namespace
}  // namespace vqr::test

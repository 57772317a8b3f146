// The status window controller: its condition table and job-data requests on their own, and whole
// windows of the virtual printer run by detail_host processes, read through automation, the
// registry and the trace log.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "foundation/config/target_keys.h"
#include "session/print_job_block.h"
#include "sim/inkmonitor/pid_files.h"
#include "sim/inkorder/requests.h"
#include "status_window/detail/detail.h"
#include "status_window/ink_order_popup/ink_order_dialog.h"
#include "tests/alerts/package_fixture.h"
#include "tests/status_window/detail/detail_fixture.h"
#include "tests/status_window/detail/job_block.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace am = platform::ui::automation;

// Short aliases for the fixture's printer name and wait limit.
constexpr const char* kPrinter = kDetailPrinter;
constexpr int kWaitMs = kDetailWaitMs;

// ---- condition table ----

TEST(DetailConditionTable, FirstMatchingRowDecides) {
    // One scenario: the form shown, the polled condition bits, and the auto-close, help-open and
    // same-status flags, with the row FindConditionRow must return.
    struct Case {
        const char* what;
        int form;
        std::uint32_t condition;
        bool autoClose, helpOpen, sameStatus;
        int row;
    };
    // Rows are chosen in table order and the first match wins. For the same form 2 and COND_NORMAL
    // | COND_READY, autoClose alone gives row 7, autoClose with help open gives row 6, and neither
    // gives row 8.
    const Case cases[] = {
        {"pop-up opened, idle: close", 2, COND_NORMAL | COND_READY, true, false, false, 7},
        {"pop-up opened, idle, help open: hide", 2, COND_NORMAL | COND_READY, true, true, false, 6},
        {"user opened, idle: detail stays", 2, COND_NORMAL | COND_READY, false, false, false, 8},
        {"error while printing: pop-up", 3, COND_ERROR | COND_PRINTING, false, false, false, 11},
        {"normal while printing: progress", 1, COND_NORMAL | COND_PRINTING, true, false, false, 10},
        {"detail, auto, job waits: hide", 2, COND_NORMAL | COND_WAITING, true, false, false, 0},
        {"detail, user, job waits: detail", 2, COND_NORMAL | COND_WAITING, false, false, false, 12},
        {"hidden, same error: stays hidden", 4, COND_ERROR | COND_WAITING, false, false, true, 3},
        {"hidden, new error: pop-up", 4, COND_ERROR | COND_WAITING, false, false, false, 4},
        {"pop-up, error waits: pop-up", 1, COND_ERROR | COND_WAITING, false, false, false, 5},
        {"detail, error waits: detail", 2, COND_ERROR | COND_WAITING, false, false, false, 13},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE puts each case's description in any failure message it causes.
        SCOPED_TRACE(c.what);
        const int row = FindConditionRow(c.form, c.condition, c.autoClose, c.helpOpen, c.sameStatus);
        EXPECT_EQ(row, c.row);
    }
    // Row 7, the one for "pop-up opened, idle", switches to form 0, which the close case relies
    // on.
    EXPECT_EQ(g_ConditionTable[7].iNewForm, 0);
    // Row 11, reached on an error while printing, switches to the pop-up form.
    EXPECT_EQ(g_ConditionTable[11].iNewForm, VQR_DLGTYPE_POPUP);
}

// ---- job-data requests ----

TEST(DetailJobData, RequestsAsTheWindowReadsThem) {
    // `available` lets a case pass fewer bytes than the block holds; 0 means the whole block.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> block;
        std::size_t available;  // 0: the block's size
        bool noRequest;
        std::optional<std::uint32_t> job, option;
    };
    // The full block names job 42 with option 7 and carries flag 3.
    const std::vector<std::uint8_t> full = MakeJobBlock(42, 7, {3});
    // Adding flag 8 sets JOBBLOCK_FLAG_NO_REQUEST but keeps job and option readable. Cutting four
    // bytes keeps the job but drops the option, because the size word then points past the given
    // bytes.
    const Case cases[] = {
        {"job and option", full, 0, false, 42u, 7u},
        {"detail request: no job", MakeJobBlock(-1, -1, {}), 0, false, std::nullopt, std::nullopt},
        {"flag 8 asks for nothing", MakeJobBlock(42, 7, {1, 8}), 0, true, 42u, 7u},
        {"size word beyond the bytes given", full, full.size() - 4, false, 42u, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto content = ReadJobBlock(c.block.data(), c.available ? c.available : c.block.size());
        ASSERT_TRUE(content.has_value());
        EXPECT_EQ(content->HasFlag(JOBBLOCK_FLAG_NO_REQUEST), c.noRequest);
        EXPECT_EQ(content->dwJobId, c.job);
        EXPECT_EQ(content->dwOption, c.option);
    }
    // Three bytes are too few for any block, so the reader gives nothing at all rather than an
    // empty content.
    EXPECT_EQ(ReadJobBlock(full.data(), 3), std::nullopt);
}

// ---- whole windows ----

constexpr int kTextReady = 3504;      // status 1
constexpr int kTextSearching = 3527;  // status 1000
constexpr int kTextCommError = 3528;  // statuses 21 and 22
constexpr int kTextPaper = 3510;      // status 6
constexpr int kTextPaperOut = 3512;   // status 5

// Which panel a form shows: the status text or the job's progress.
bool ShowsPanelOf(platform::ui::Hwnd hwnd, int id) {
    // A missing control and a hidden one both count as "not shown".
    const auto control = am::control(hwnd, id);
    return control && control->visible;
}

std::string PagesText(const platform::res::ResourceModule& module, int page, int pages) {
    std::string text = module.string(IDS_PROGRESS_PAGES);
    // Each "%d" is replaced in turn, the first by the page and the second by the count. For
    // example, "%d / %d" with page 2 of 3 becomes "2 / 3".
    for (const int n : {page, pages}) text.replace(text.find("%d"), 2, std::to_string(n));
    return text;
}

TEST_F(DetailWindow, PopupOpenedWindowClosesOnANormalStatusWithoutJobs) {
    auto host = Start(VQR_DLGTYPE_POPUP);
    ASSERT_TRUE(Shown(*host));
    EXPECT_EQ(host->wait_exit(kWaitMs), platform::ui::IDCANCEL);
    // EXPECT_LE is used because the trace may drop a record when two writers meet, so "close
    // dialog" is only known to appear at most once.
    EXPECT_LE(Count(Trace(), "CDetail::UpdateStatus : close dialog\n"), 1u);
}

TEST_F(DetailWindow, UserOpenedDetailWindowStaysOnANormalStatus) {
    auto host = Start(VQR_DLGTYPE_DETAIL);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    ASSERT_TRUE(ShowsText(window->hwnd, kTextReady));
    Screenshot(window->hwnd, "detail");
    EXPECT_TRUE(window->caption.find(kPrinter) != std::string::npos) << window->caption;
    // More polls come and go; the window stays.
    ASSERT_TRUE(TraceReaches("CallReason = 4, iStatusResult = 1\n", 3));
    EXPECT_EQ(Count(Trace(), "close dialog"), 0u);
    const auto menu = am::system_menu(window->hwnd);
    EXPECT_TRUE(std::any_of(menu.begin(), menu.end(), [&](const am::MenuItemInfo& item) {
        return item.id == 912 && item.text == module_->string(IDS_VERSION_MENU);
    }));
    // Closing through the window manager ends DoModal with IDCANCEL, which detail_host returns as
    // its exit code.
    ASSERT_TRUE(am::close_window(window->hwnd));
    EXPECT_EQ(host->wait_exit(kWaitMs), platform::ui::IDCANCEL);
    EXPECT_LE(Count(Trace(), "Exit CDetail::EndProc\n"), 1u);
}

TEST_F(DetailWindow, InkDetailsButtonOpensTheInkInformationOfTheChips) {
    auto host = Start(VQR_DLGTYPE_DETAIL);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    ASSERT_TRUE(ShowsText(window->hwnd, kTextReady));
    ASSERT_TRUE(Pressable(window->hwnd, IDC_KTAGINFO_BTN));
    ASSERT_TRUE(am::click(window->hwnd, IDC_KTAGINFO_BTN));
    std::optional<am::WindowInfo> dialog;
    // The first cartridge's chip names it; its ink code (yellow) gives its icon.
    ASSERT_TRUE(wait_until(
        [&] {
            // The dialog is searched within the host's own process, and the wait holds until the
            // chip name is also shown.
            return (dialog = am::find_window(static_cast<std::uint32_t>(host->pid()), IDD_INK_INFO_DIALOG)) &&
                   dialog->visible && ControlText(dialog->hwnd, 440) == "KT-44Y";
        },
        kDetailWaitMs));
    EXPECT_TRUE(am::control(dialog->hwnd, 420).value_or(am::ControlInfo{}).visible);
    Screenshot(dialog->hwnd, "ink-info");
    ASSERT_TRUE(am::click(dialog->hwnd, platform::ui::IDCANCEL));
    ASSERT_TRUE(wait_until(
        [&] { return !am::find_window(static_cast<std::uint32_t>(host->pid()), IDD_INK_INFO_DIALOG); }, kDetailWaitMs));
    ASSERT_TRUE(am::close_window(window->hwnd));
    EXPECT_EQ(host->wait_exit(kWaitMs), platform::ui::IDCANCEL);
}

TEST_F(DetailWindow, SecondWindowOfThePrinterHandsOverAndNeverShows) {
    auto first = Start(VQR_DLGTYPE_DETAIL);
    const auto window = Shown(*first);
    ASSERT_TRUE(window);
    for (const int type : {VQR_DLGTYPE_POPUP, VQR_DLGTYPE_DETAIL}) {
        SCOPED_TRACE(type);
        auto second = Start(type);
        bool everShown = false;
        int exitCode = -1;
        // Each poll checks both whether the second window is visible and whether it has exited.
        // wait_exit(0) returns -1 while the process still runs.
        wait_until(
            [&] {
                const auto other = am::find_window(static_cast<std::uint32_t>(second->pid()), IDD_STATUS_WINDOW);
                // Visibility is accumulated, so a window shown only briefly between polls is still
                // caught.
                everShown = everShown || (other && other->visible);
                exitCode = second->wait_exit(0);
                return exitCode != -1;
            },
            kWaitMs);
        EXPECT_EQ(exitCode, platform::ui::IDCANCEL);
        EXPECT_FALSE(everShown);
    }
    // At most one hand-over line per second host, two in all, and possibly fewer because records
    // may be dropped.
    EXPECT_LE(Count(Trace(), "Dialog has already opened.\n"), 2u);
    // The first window still serves the printer.
    const auto still = am::find_window(static_cast<std::uint32_t>(first->pid()), IDD_STATUS_WINDOW);
    ASSERT_TRUE(still);
    EXPECT_TRUE(still->visible);
}

TEST_F(DetailWindow, PopupOpenedWindowStillClosesItselfAfterADetailRequest) {
    // The error is set before the start, so the first status the window reads already holds it
    // open.
    SetPrinter(0x00, 0x04);  // paper jam keeps the pop-up-opened window open
    auto first = Start(VQR_DLGTYPE_POPUP);
    ASSERT_TRUE(Shown(*first));
    auto second = Start(VQR_DLGTYPE_DETAIL);
    // The detail request goes to the already open window, and its own host exits without showing
    // one.
    EXPECT_EQ(second->wait_exit(kWaitMs), platform::ui::IDCANCEL);
    ASSERT_TRUE(TraceReaches("Dialog type : VQR_DLGTYPE_DETAIL\n", 1));
    // The request shows the detail form; the window still goes once the printer is ready.
    SetPrinter(0x04, 0xFF);
    EXPECT_EQ(first->wait_exit(kWaitMs), platform::ui::IDCANCEL);
}

TEST_F(DetailWindow, CommunicationErrorsWaitForTheGracePeriod) {
    // The model's "CommErrDisableTime" is 3000 ms; every status read fails.
    ChangePrinter([](sim::printer::PrinterState& s) { s.faults["TWGetStatus"].result = -1; });
    auto host = Start(VQR_DLGTYPE_DETAIL);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    ASSERT_TRUE(TraceReaches("CallReason = 4, iStatusResult = -1\n", 1));
    // Reads failed inside the grace period and the window still searches.
    EXPECT_EQ(StatusText(window->hwnd), module_->string(kTextSearching));
    // After the grace period runs out, the window moves on to the communication-error text.
    EXPECT_TRUE(ShowsText(window->hwnd, kTextCommError));
}

TEST_F(DetailWindow, ReportedCommunicationErrorsFollowTheFirstGoodStatus) {
    // The model reports communication errors as 22, but only once the printer has answered;
    // before that they are 21 (1000 during the grace period).
    const auto profile = test_root() / "opt" / "vqr3" / "VQR3.INI";
    std::ifstream in(profile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string at = "CommErrDisableTime=3000";
    ASSERT_NE(text.find(at), std::string::npos);
    // The grace period is set to 0 and EnableGetStatusErr is added in the same rewrite. It happens
    // before Start, because the host reads the profile when it starts.
    text.replace(text.find(at), at.size(), "CommErrDisableTime=0\r\nEnableGetStatusErr=1");
    std::ofstream(profile, std::ios::binary | std::ios::trunc) << text;
    ChangePrinter([](sim::printer::PrinterState& s) { s.faults["TWGetStatus"].result = -1; });
    auto host = Start(VQR_DLGTYPE_DETAIL);
    ASSERT_TRUE(Shown(*host));
    // Two forced 21 lines and no 22 show that failures before any good answer are reported as 21.
    ASSERT_TRUE(TraceReaches("Forced status : 21\n", 2));
    EXPECT_EQ(Count(Trace(), "Forced status : 22\n"), 0u);
    ChangePrinter([](sim::printer::PrinterState& s) { s.faults.clear(); });
    // One good status is waited for before the fault returns, so the next failures come after the
    // printer has answered.
    ASSERT_TRUE(TraceReaches("CallReason = 4, iStatusResult = 1\n"));
    ChangePrinter([](sim::printer::PrinterState& s) { s.faults["TWGetStatus"].result = -1; });
    EXPECT_TRUE(TraceReaches("Forced status : 22\n"));
}

TEST_F(DetailWindow, SameSoundIsNotRepeatedWhileTheStatusStays) {
    SetPrinter(0x00, 0x04);  // paper jam: status 6, pops up, sound 16003
    auto host = Start(VQR_DLGTYPE_POPUP);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    ASSERT_TRUE(ShowsText(window->hwnd, kTextPaper));
    // Four good polls give the window four chances to repeat the sound while the paper jam stays.
    ASSERT_TRUE(TraceReaches("CallReason = 4, iStatusResult = 1\n", 4));
    const auto sounds = am::played_sounds(static_cast<std::uint32_t>(host->pid()));
    // The sound must have been played exactly once, matched by its resource suffix "#16003".
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](const std::string& s) { return s.ends_with("#16003"); }),
              1)
        << ::testing::PrintToString(sounds);
    EXPECT_LE(Count(Trace(), "PlaySound : No.5\n"), 1u);
}

// The sound switched off in the preferences: the window pops up without it.
TEST_F(DetailWindow, SoundSwitchedOffInThePreferencesIsNotPlayed) {
    // The preference is written before the host starts, into the key MonitorKey(true) creates.
    ASSERT_TRUE(MonitorKey(true).writeDword("SoundNotifyEnable", 0));
    SetPrinter(0x00, 0x04);  // paper jam: pops up, sound 16003 when sounds are on
    auto host = Start(VQR_DLGTYPE_POPUP);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    ASSERT_TRUE(ShowsText(window->hwnd, kTextPaper));
    // Two good polls pass before the check, so a sound would have had its chance to play.
    ASSERT_TRUE(TraceReaches("CallReason = 4, iStatusResult = 1\n", 2));
    EXPECT_TRUE(am::played_sounds(static_cast<std::uint32_t>(host->pid())).empty());
    EXPECT_EQ(Count(Trace(), "PlaySound : No."), 0u);
}

TEST_F(DetailWindow, StoredPositionBeyondTheScreenIsReplacedAndWrittenBack) {
    SetPrinter(0x00, 0x04);  // an error keeps the pop-up-opened window open
    {
        const RegistryKey key = MonitorKey(true);
        ASSERT_TRUE(key.writeDword("PopupPOSX", 50000));
        ASSERT_TRUE(key.writeDword("PopupPOSY", 10));
    }
    auto host = Start(VQR_DLGTYPE_POPUP);
    ASSERT_TRUE(Shown(*host));
    const RegistryKey key = MonitorKey(false);
    const std::uint32_t x = key.readDword("PopupPOSX", 0);
    // Only the out-of-range X is replaced, and the stored Y of 10 is kept as it was.
    EXPECT_LT(x, 50000u);
    EXPECT_EQ(key.readDword("PopupPOSY", 0), 10u);
    EXPECT_EQ(key.readDword("Timer", 0), 1u);
}

TEST_F(DetailWindow, ProgressFormFollowsTheJobPageByPage) {
    // Three pages of 3 s each leave time to watch pages 2 and 3 appear before the job ends.
    const std::uint32_t job = PrintJob("Quarterly report.pdf", {"--pages", "3", "--page-ms", "3000"});
    auto host = Start(VQR_DLGTYPE_PROGRESS, job);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    ASSERT_TRUE(ShowsControlText(window->hwnd, IDC_PROGRESS_DOCUMENT, "Quarterly report.pdf"));
    // The progress form hides the status text panel.
    EXPECT_FALSE(ShowsPanelOf(window->hwnd, IDC_STATUS_TEXT));
    for (const int page : {2, 3}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(ShowsControlText(window->hwnd, IDC_PROGRESS_PAGES, PagesText(*module_, page, 3)));
        if (page == 2) Screenshot(window->hwnd, "progress");
    }
    // Opened for the job, the window goes with it.
    EXPECT_EQ(host->wait_exit(kWaitMs), platform::ui::IDCANCEL);
    // Row 10 is the "normal while printing: progress" row of the condition table.
    EXPECT_GE(Count(Trace(), "ConditionTable[10][1] : 0x00000201\n"), 1u);
}

TEST_F(DetailWindow, JobWaitingForTurnOverLeavesTheWindowIdle) {
    // The job stops after its first page (2 s) until the sheet is turned over (wait reason 4), and no
    // dialog answers that yet: the window handles the reason once and then only polls.
    const std::uint32_t job = PrintJob("Booklet.pdf", {"--pages", "3", "--page-ms", "2000", "--wait", "0x4@2"});
    auto host = Start(VQR_DLGTYPE_PROGRESS, job);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    ASSERT_TRUE(ShowsControlText(window->hwnd, IDC_PROGRESS_DOCUMENT, "Booklet.pdf"));
    // Four polls later the job is waiting.
    const std::size_t polls = Count(Trace(), "CallReason = 4,");
    ASSERT_TRUE(TraceReaches("CallReason = 4,", polls + 4));
    const std::string trace = Trace();
    // Upper bounds only: the wait is posted and handled a few times at most, not on every poll.
    // They are bounds because dropped records can only lower the counts.
    EXPECT_LE(Count(trace, "Post WM_PROGRESSIF_WAIT message"), 2u);
    EXPECT_LE(Count(trace, "CDetail::OnProgressWait\n"), 3u);
}

TEST_F(DetailWindow, AnInkWithoutColourNameEndsOnlyTheInkBookkeeping) {
    // Three inks of the model's four: the fourth has no ink code and so no colour name. The ink
    // monitor step after the bookkeeping still runs for the ink that is out: the driver's ink
    // monitor program shows its ink-end pop-up.
    ChangePrinter([](sim::printer::PrinterState& s) {
        // With three inks the fourth is missing. Ink 1 is at 0 and the error is ink end, all saved
        // in one update.
        s.inks.resize(3);
        s.inks[1].level = 0;
        s.status = 0x00;
        s.error = 0x05;  // ink end
    });
    // The driver's ink monitor settings, which the bookkeeping copies for the user.
    const RegistryKey machine(HKEY_LOCAL_MACHINE, std::string("software\\KALMO\\") + kHostDriver + " IC_JP", true);
    // Both values are written before the job and the host start, so the bookkeeping finds them
    // when it copies them.
    ASSERT_TRUE(machine.writeDword("Initialize", 0));
    ASSERT_TRUE(machine.writeDword("Disable", 0));
    const std::uint32_t job = PrintJob("Memo.txt", {"--pages", "2", "--page-ms", "60000"});
    auto host = Start(VQR_DLGTYPE_PROGRESS, job);
    ASSERT_TRUE(Shown(*host));
    EXPECT_TRUE(TraceReaches("InkStatus Write Registry Complete\n"));
    const auto path = FindTargetKey(kDetailPrinter, TARGET_KLL);
    ASSERT_TRUE(path);
    const RegistryKey ink(HKEY_CURRENT_USER, *path + "\\IC_JP\\PopupInk01");
    // The default of 100 makes the check fail if InkRemain was never written.
    EXPECT_EQ(ink.readDword("InkRemain", 100), 0u);
    EXPECT_TRUE(wait_until([&] { return ink.readDword("Popup", 0) == 2; }, kDetailWaitMs)) << "the end pop-up is shown";
    EXPECT_TRUE(wait_until([] { return sim::inkmonitor::running().size() == 1; }, kDetailWaitMs));
    // The ink monitor the window started is closed, so it does not outlive the test.
    EXPECT_TRUE(CloseInkMonitors());
}

TEST_F(DetailWindow, InkRunningLowDuringAJobOffersInkOnceAndRemindMeLaterWaitsForTheNextBorder) {
    // Black falls to 15 % while a job prints: the window starts the driver's ink-order program,
    // whose pop-up keeps further offers away while it is up. Remind me later moves the next offer
    // to 10 %, which black then passes.
    const auto SetBlack = [](std::uint16_t level) {
        // Only ink 1's level changes; the rest of the printer state stays as the job left it.
        ChangePrinter([level](sim::printer::PrinterState& s) { s.inks[1].level = level; });
    };
    const std::uint32_t job = PrintJob("Memo.txt", {"--pages", "2", "--page-ms", "60000"});
    auto host = Start(VQR_DLGTYPE_PROGRESS, job);
    ASSERT_TRUE(Shown(*host));
    SetBlack(15);
    std::vector<sim::inkorder::Request> requests;
    ASSERT_TRUE(wait_until([&] { return !(requests = sim::inkorder::requests()).empty(); }, kDetailWaitMs));
    EXPECT_EQ(requests[0]["mode"], "AUTO20");
    // The levels are two hex digits per ink, so ink 1 sits at offset 2, and 0x0F is 15.
    EXPECT_EQ(requests[0]["levels"].substr(2, 2), "0F") << requests[0]["levels"];
    std::optional<am::WindowInfo> popup;
    std::uint32_t pid = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            // The pop-up may be in any recorded ink-order process, so each one is searched for a
            // visible dialog.
            for (const std::uint32_t p : sim::inkorder::recorded_pids()) {
                if ((popup = am::find_window(p, IDD_INKORDER_DIALOG)) && popup->visible) pid = p;
            }
            return pid != 0;
        },
        kDetailWaitMs));
    const std::size_t decisions = Count(Trace(), "Exit CDetail::PopupInkOrder\n");
    // Three more ink-order decisions while the pop-up is up must not produce a second request.
    ASSERT_TRUE(TraceReaches("Exit CDetail::PopupInkOrder\n", decisions + 3));
    EXPECT_EQ(sim::inkorder::requests().size(), 1u) << "no second offer while the pop-up is up";

    ASSERT_TRUE(am::click(popup->hwnd, IDC_IO_REMIND_ME_LATER));
    // Remind me later ends the ink-order process, so the wait is for all of its top-level windows
    // to be gone.
    ASSERT_TRUE(wait_until([&] { return am::top_level_windows(pid).empty(); }, kDetailWaitMs));
    const std::size_t later = Count(Trace(), "Exit CDetail::PopupInkOrder\n");
    ASSERT_TRUE(TraceReaches("Exit CDetail::PopupInkOrder\n", later + 3));
    // Three decisions after the pop-up closes, ink 1 is still at 15, so no new offer is made.
    EXPECT_EQ(sim::inkorder::requests().size(), 1u) << "15 % is not below the lowered level";

    SetBlack(8);
    // Eight is below the lowered 10 border, so a second request with mode AUTO10 must follow.
    ASSERT_TRUE(wait_until([&] { return (requests = sim::inkorder::requests()).size() == 2; }, kDetailWaitMs));
    EXPECT_EQ(requests[1]["mode"], "AUTO10");
}

TEST_F(DetailWindow, ErrorWhilePrintingSwitchesToThePopup) {
    const std::uint32_t job = PrintJob("Letter.txt", {"--pages", "2", "--page-ms", "60000"});
    auto host = Start(VQR_DLGTYPE_PROGRESS, job);
    const auto window = Shown(*host);
    ASSERT_TRUE(window);
    ASSERT_TRUE(ShowsControlText(window->hwnd, IDC_PROGRESS_DOCUMENT, "Letter.txt"));
    SetPrinter(0x00, 0x06);  // out of paper
    ASSERT_TRUE(ShowsText(window->hwnd, kTextPaperOut));
    // Row 11 is the "error while printing: pop-up" row of the condition table.
    EXPECT_TRUE(TraceReaches("ConditionTable[11][1] : 0x00000202\n"));
    // The same window of the host now shows the pop-up form, with the status panel shown and the
    // progress panel hidden.
    const auto popup = Window(*host);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->visible);
    EXPECT_TRUE(ShowsPanelOf(popup->hwnd, IDC_STATUS_TEXT));
    EXPECT_FALSE(ShowsPanelOf(popup->hwnd, IDC_PROGRESS_DOCUMENT));
    Screenshot(popup->hwnd, "popup");
}

}  // namespace
}  // namespace vqr::test

// The job alerts in this process, on a real progress meter that follows a job of the virtual
// printer, with a recording window in the status window's place: each dialog's ending codes, the
// notices it takes over and hands back, and what it asks of the job.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "alerts/job/double_sides_dlg.h"
#include "alerts/job/scrape_dlg.h"
#include "alerts/job/tray_alert_dlg.h"
#include "link/tw_api.h"
#include "platform/core/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/messages.h"
#include "progress/klma.h"
#include "progress/progress_messages.h"
#include "progress/progress_meter.h"
#include "resources/include/alert_ids.h"
#include "sim/progress/job_model.h"
#include "tests/status_window/detail/detail_fixture.h"
#include "tests/status_window/detail/job_block.h"

namespace vqr::test {
namespace {

namespace am = platform::ui::automation;
namespace ui = platform::ui;

// Every wait bit that a dialog answers stays offered; the rest is acknowledged by the meter.
constexpr std::uint32_t kOfferedWaits =
    ~(KLM_WAIT_DUPLEX_1 | KLM_WAIT_DUPLEX_2 | KLM_WAIT_SCRAPE | KLM_WAIT_TRAY_1 | KLM_WAIT_TRAY_2 | KLM_WAIT_CHIPCHECK);

bool Visible(int iTemplate) {
    const auto window = am::find_window(platform::current_process_id(), iTemplate);
    return window && window->visible;
}

bool ControlVisible(Hwnd hDialog, int iId) {
    const auto control = am::control(hDialog, iId);
    return control && control->visible;
}

bool ControlEnabled(Hwnd hDialog, int iId) {
    const auto control = am::control(hDialog, iId);
    return control && control->enabled;
}

std::optional<sim::progress::Job> SimJob(std::uint32_t id) {
    for (auto& j : sim::progress::current_jobs())
        if (j.winJobId == id) return j;
    return std::nullopt;
}

class JobAlert : public DetailWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DetailWindow::SetUp());
        SetResourceModule(module_.get());
        CTwApiBase::Instance().SetPrinterIdentity(kDetailPrinter, kHostDriver, kHostModel);
    }
    void TearDown() override {
        SetResourceModule(nullptr);
        DetailWindow::TearDown();
    }

    // A job that waits with `bits` at its first page, followed by the meter until it offers `bits`.
    void StartWaitingJob(const std::string& document, std::uint32_t bits) {
        m_dwJob = PrintJob(document, {"--pages", "2", "--page-ms", "500", "--wait", std::to_string(bits) + "@1"});
        ASSERT_NE(m_Meter.Initialize(kDetailPrinter, kDetailPort), -1);
        m_Meter.SetParameter(CProgressMeter::PM_PARAM_NOTICEWND, m_Parent.hwnd);
        m_Meter.SetParameter(CProgressMeter::PM_PARAM_AUTOCLEAR, kOfferedWaits);
        ASSERT_EQ(m_Meter.AddPMJob(m_dwJob, 1), 1);
        std::uint32_t dwReason = 0;
        ASSERT_TRUE(pump_until([&] { return m_Meter.GetWaitReason(&dwReason) == 1; }, kDetailWaitMs));
        ASSERT_EQ(dwReason, bits);
        m_Parent.messages.clear();
    }

    // Runs the dialog on this thread while `answer` acts on its window (found by template, shown
    // or not) from another; answer may be empty when the dialog is expected to end by itself.
    int Run(CProgressAlertDlg& dlg, int iTemplate, std::uint32_t dwWaitType,
            const std::function<void(const am::WindowInfo&)>& answer, bool& bSeenVisible) {
        std::atomic<bool> bDone{false};
        std::atomic<bool> bFinished{false};
        std::atomic<bool> bVisible{false};
        std::thread answerer([&] {
            std::optional<am::WindowInfo> window;
            while (!bDone) {
                window = am::find_window(platform::current_process_id(), iTemplate);
                if (window && window->visible) bVisible = true;
                if (window && answer) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (window && answer) answer(*window);
            bFinished = true;
        });
        const int iResult = dlg.DoModal(dwWaitType, &m_Meter, TW_NAME_PRINTER, kDetailPrinter, m_dwJob);
        bDone = true;
        // The answerer's automation calls are served by this thread.
        pump_until([&] { return bFinished.load(); }, kDetailWaitMs);
        answerer.join();
        bSeenVisible = bVisible;
        return iResult;
    }

    std::uint32_t NoticeWindow() {
        std::uint32_t dwNotice = 0;
        m_Meter.GetParameter(CProgressMeter::PM_PARAM_NOTICEWND, &dwNotice);
        return dwNotice;
    }

    Recorder m_Parent;
    CProgressMeter m_Meter;
    std::uint32_t m_dwJob = 0;
};

// Dialogs with nothing to show end with 1 without ever being seen, and give the notices back.
TEST_F(JobAlert, DialogsWithNothingToShowGoOnUnseen) {
    struct Case {
        const char* what;
        std::uint32_t dwJobWait;
        std::uint32_t dwWaitType;
        int iTemplate;
        std::function<std::unique_ptr<CProgressAlertDlg>(Hwnd)> create;
    };
    const Case cases[] = {
        {"CD/DVD tray wait whose status lacks the tray flag", KLM_WAIT_TRAY_1, KLM_WAIT_TRAY_1, IDD_CDDVD_TRAY_ALERT,
         [](Hwnd h) { return std::make_unique<CCdDvdTrayAlertDlg>(h); }},
        {"feeder tray alert opened for the CD/DVD tray's wait", KLM_WAIT_TRAY_1, KLM_WAIT_TRAY_1, IDD_ASF_TRAY_ALERT,
         [](Hwnd h) { return std::make_unique<CAsfTrayAlertDlg>(h); }},
        {"double-sided wait of type 0x2", KLM_WAIT_DUPLEX_1, KLM_WAIT_DUPLEX_1, IDD_DOUBLE_SIDES,
         [](Hwnd h) { return std::make_unique<CDoubleSidesDlg>(h); }},
    };
    ChangePrinter([](sim::printer::PrinterState& s) { s.paper_path = 1; });
    int iJob = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWaitingJob("Unseen" + std::to_string(++iJob) + ".txt", c.dwJobWait);
        auto pDlg = c.create(m_Parent.hwnd);
        bool bSeen = true;
        EXPECT_EQ(Run(*pDlg, c.iTemplate, c.dwWaitType, {}, bSeen), PROGRESS_ALERT_GOON);
        EXPECT_FALSE(bSeen);
        EXPECT_EQ(NoticeWindow(), m_Parent.hwnd) << "the notices go back to the status window";
        EXPECT_TRUE(m_Parent.received(WM_WAITDLG_REGISTER).empty());
        m_Meter.ClearWaitReason(c.dwJobWait);
        ASSERT_TRUE(pump_until([&] { return !SimJob(m_dwJob); }, kDetailWaitMs)) << "the job printed to its end";
    }
}

TEST_F(JobAlert, ParametersMissingGoOnAtOnce) {
    CCdDvdTrayAlertDlg tray(m_Parent.hwnd);
    EXPECT_EQ(tray.DoModal(KLM_WAIT_TRAY_1, &m_Meter, TW_NAME_PRINTER, "", 7), PROGRESS_ALERT_GOON);
    EXPECT_EQ(tray.DoModal(KLM_WAIT_TRAY_1, nullptr, TW_NAME_PRINTER, kDetailPrinter, 7), PROGRESS_ALERT_GOON);
    CScrapeDlg scrape(m_Parent.hwnd);
    EXPECT_EQ(scrape.DoModal(KLM_WAIT_SCRAPE, &m_Meter, TW_NAME_PRINTER, kDetailPrinter, 0), PROGRESS_ALERT_GOON);
}

// The printer reports its CD/DVD tray in the paper path: the alert shows, and Stop cancels the job.
TEST_F(JobAlert, CdDvdTrayShownByTheStatusAndStopCancels) {
    ChangePrinter([](sim::printer::PrinterState& s) { s.paper_path = 2; });
    StartWaitingJob("Disc.txt", KLM_WAIT_TRAY_1);
    CCdDvdTrayAlertDlg dlg(m_Parent.hwnd);
    bool bVisible = false;
    bool bStopped = false;
    const int iResult = Run(
        dlg, IDD_CDDVD_TRAY_ALERT, KLM_WAIT_TRAY_1,
        [&](const am::WindowInfo& w) {
            if (!wait_until([&] { return Visible(IDD_CDDVD_TRAY_ALERT); }, kDetailWaitMs)) return;
            bStopped = am::click(w.hwnd, ui::IDCANCEL);
        },
        bVisible);
    EXPECT_TRUE(bStopped) << "the alert came up";
    EXPECT_EQ(iResult, PROGRESS_ALERT_END);
    ASSERT_TRUE(pump_until([&] { return !SimJob(m_dwJob) || SimJob(m_dwJob)->deleted; }, kDetailWaitMs));
    EXPECT_EQ(NoticeWindow(), m_Parent.hwnd);
}

// Stop leaves the double-sided dialog open with both buttons off until the job moves on (2); the
// dialog registers with the status window while it is shown.
TEST_F(JobAlert, DoubleSidedStopWaitsForTheJobToMoveOn) {
    StartWaitingJob("Duplex.txt", KLM_WAIT_DUPLEX_2);
    CDoubleSidesDlg dlg(m_Parent.hwnd);
    bool bVisible = false;
    std::atomic<bool> bBothOff{false};
    std::atomic<bool> bStillOpen{false};
    Hwnd hDialog = 0;
    const int iResult = Run(
        dlg, IDD_DOUBLE_SIDES, KLM_WAIT_DUPLEX_2,
        [&](const am::WindowInfo& w) {
            hDialog = w.hwnd;
            if (!wait_until([&] { return ControlVisible(w.hwnd, IDC_DBSIDE_TEXT); }, kDetailWaitMs)) return;
            if (!am::click(w.hwnd, IDC_DBSIDE_STOP)) return;
            bBothOff = wait_until(
                [&] { return !ControlEnabled(w.hwnd, IDC_DBSIDE_STOP) && !ControlEnabled(w.hwnd, IDC_DBSIDE_GOON); },
                kDetailWaitMs);
            bStillOpen = am::find_window(platform::current_process_id(), IDD_DOUBLE_SIDES).has_value();
        },
        bVisible);
    EXPECT_TRUE(bBothOff);
    EXPECT_TRUE(bStillOpen);
    EXPECT_EQ(iResult, PROGRESS_ALERT_END) << "ended by the job's progress notice";
    EXPECT_TRUE(!SimJob(m_dwJob) || SimJob(m_dwJob)->deleteReason == 0xFFFF0000);
    const auto registered = m_Parent.received(WM_WAITDLG_REGISTER);
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0].lParam, static_cast<LParam>(hDialog));
    EXPECT_EQ(registered[1].lParam, static_cast<LParam>(0));
    EXPECT_EQ(NoticeWindow(), m_Parent.hwnd);
    EXPECT_FALSE(CDoubleSidesDlg::IsRunning());
}

// Continue answers 1; the status window's error notice (1095) ends the dialog with 2.
TEST_F(JobAlert, DoubleSidedContinueAndErrorNotice) {
    StartWaitingJob("Duplex2.txt", KLM_WAIT_DUPLEX_2);
    struct Case {
        const char* what;
        std::function<bool(Hwnd)> act;
        int iExpected;
    };
    const Case cases[] = {
        {"printer error", [](Hwnd h) { return ui::send_message(h, WM_WAITDLG_ERROR, 0, 0) == 1; }, PROGRESS_ALERT_END},
        {"continue", [](Hwnd h) { return am::click(h, IDC_DBSIDE_GOON); }, PROGRESS_ALERT_GOON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDoubleSidesDlg dlg(m_Parent.hwnd);
        bool bVisible = false;
        std::string strText;
        EXPECT_EQ(Run(
                      dlg, IDD_DOUBLE_SIDES, KLM_WAIT_DUPLEX_2,
                      [&](const am::WindowInfo& w) {
                          if (!wait_until([&] { return ControlVisible(w.hwnd, IDC_DBSIDE_TEXT); }, kDetailWaitMs))
                              return;
                          strText = ControlText(w.hwnd, IDC_DBSIDE_TEXT);
                          c.act(w.hwnd);
                      },
                      bVisible),
                  c.iExpected);
        EXPECT_NE(strText.find("turn them over"), std::string::npos) << strText;
    }
}

// A second wait notice while the scrape question is open ends it with 1 and goes on to the status
// window; Resume answers 1 and Stop 2 with the job cancelled.
TEST_F(JobAlert, ScrapeQuestion) {
    StartWaitingJob("Scrape.txt", KLM_WAIT_SCRAPE);
    {
        CScrapeDlg dlg(m_Parent.hwnd);
        bool bVisible = false;
        EXPECT_EQ(Run(
                      dlg, IDD_SCRAPE, KLM_WAIT_SCRAPE,
                      [&](const am::WindowInfo& w) {
                          if (!wait_until([&] { return Visible(IDD_SCRAPE); }, kDetailWaitMs)) return;
                          ui::post_message(w.hwnd, WM_PROGRESSIF_WAIT, 0, static_cast<LParam>(m_dwJob));
                      },
                      bVisible),
                  PROGRESS_ALERT_GOON);
        ASSERT_TRUE(pump_until([&] { return !m_Parent.received(WM_PROGRESSIF_WAIT).empty(); }, kDetailWaitMs));
        EXPECT_EQ(m_Parent.received(WM_PROGRESSIF_WAIT)[0].lParam, static_cast<LParam>(m_dwJob));
        EXPECT_EQ(NoticeWindow(), m_Parent.hwnd);
    }
    for (const int iButton : {IDC_SCRAPE_RESUME, IDC_SCRAPE_STOP}) {
        CScrapeDlg dlg(m_Parent.hwnd);
        bool bVisible = false;
        std::string strFirst;
        bool bMessageHidden = false;
        EXPECT_EQ(Run(
                      dlg, IDD_SCRAPE, KLM_WAIT_SCRAPE,
                      [&](const am::WindowInfo& w) {
                          if (!wait_until([&] { return Visible(IDD_SCRAPE); }, kDetailWaitMs)) return;
                          strFirst = ControlText(w.hwnd, IDC_SCRAPE_TEXT1);
                          bMessageHidden = !ControlVisible(w.hwnd, IDC_SCRAPE_MESSAGE);
                          am::click(w.hwnd, iButton);
                      },
                      bVisible),
                  iButton == IDC_SCRAPE_RESUME ? PROGRESS_ALERT_GOON : PROGRESS_ALERT_END);
        EXPECT_FALSE(strFirst.empty()) << "the two-part question of the English module";
        EXPECT_TRUE(bMessageHidden);
    }
    ASSERT_TRUE(pump_until([&] { return !SimJob(m_dwJob) || SimJob(m_dwJob)->deleted; }, kDetailWaitMs));
}

}  // namespace
}  // namespace vqr::test

// Print jobs that wait for the user in the status window: the double-sided turn-over answered with
// Continue, the CD/DVD tray alert that shows only while the printer reports the tray and whose
// Stop cancels the job.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/automation.h"
#include "platform/ui/controls.h"
#include "resources/include/alert_ids.h"
#include "status_window/detail/detail.h"
#include "tests/status_window/detail/detail_fixture.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace automation = platform::ui::automation;

class JobAlertWindow : public DetailWindow {
protected:
    // A job that waits with `wait` ("BITS@PAGE") and its status window in the progress form.
    std::unique_ptr<ChildProcess> StartWaitingJob(const std::string& document, const std::string& wait) {
        m_dwJob = PrintJob(document, {"--pages", "2", "--page-ms", "500", "--wait", wait});
        auto host = Start(VQR_DLGTYPE_PROGRESS, m_dwJob);
        EXPECT_TRUE(Shown(*host));
        return host;
    }
    static std::optional<automation::WindowInfo> Alert(const ChildProcess& host, int iTemplate) {
        std::optional<automation::WindowInfo> found;
        wait_until(
            [&] {
                return (found = automation::find_window(static_cast<std::uint32_t>(host.pid()), iTemplate)) &&
                       found->visible;
            },
            kDetailWaitMs);
        return found && found->visible ? found : std::nullopt;
    }
    static bool JobsGone() {
        return wait_until([] { return SpooledJobs().empty(); }, kDetailWaitMs);
    }
    std::uint32_t m_dwJob = 0;
};

TEST_F(JobAlertWindow, DoubleSidedTurnOverContinues) {
    auto host = StartWaitingJob("Booklet.pdf", "0x4@1");
    const auto alert = Alert(*host, IDD_DOUBLE_SIDES);
    ASSERT_TRUE(alert);
    ASSERT_TRUE(Pressable(alert->hwnd, IDC_DBSIDE_GOON));
    ASSERT_TRUE(automation::click(alert->hwnd, IDC_DBSIDE_GOON));
    EXPECT_TRUE(JobsGone()) << "the reason was cleared and the job printed to its end";
    EXPECT_TRUE(TraceReaches("Wait reason 0x00000004 : dialog result = 1\n"));
}

TEST_F(JobAlertWindow, CdDvdTrayAlertStopCancelsTheJob) {
    ChangePrinter([](sim::printer::PrinterState& s) { s.paper_path = 2; });
    auto host = StartWaitingJob("Disc.pdf", "0x4000@1");
    const auto alert = Alert(*host, IDD_CDDVD_TRAY_ALERT);
    ASSERT_TRUE(alert);
    ASSERT_TRUE(Pressable(alert->hwnd, platform::ui::IDCANCEL));
    ASSERT_TRUE(automation::click(alert->hwnd, platform::ui::IDCANCEL));
    EXPECT_TRUE(JobsGone()) << "the job was cancelled";
    EXPECT_TRUE(TraceReaches("Wait reason 0x00004000 : dialog result = 2\n"));
}

TEST_F(JobAlertWindow, CdDvdTrayNotInThePaperPathLetsTheJobGoOnUnseen) {
    auto host = StartWaitingJob("Label.pdf", "0x4000@1");
    EXPECT_TRUE(JobsGone());
    EXPECT_TRUE(TraceReaches("Wait reason 0x00004000 : dialog result = 1\n"));
    const auto alert = automation::find_window(static_cast<std::uint32_t>(host->pid()), IDD_CDDVD_TRAY_ALERT);
    EXPECT_FALSE(alert && alert->visible);
}

// In Hebrew the status window and the double-sided alert lay out right to left, and the alert's
// text reads right to left.
TEST_F(JobAlertWindow, HebrewWindowsReadRightToLeft) {
    ASSERT_EQ(setenv("LC_ALL", "he_IL.UTF-8", 1), 0);
    auto host = StartWaitingJob("Hebrew.pdf", "0x4@1");
    unsetenv("LC_ALL");
    const auto window = Window(*host);
    ASSERT_TRUE(window);
    const auto status = automation::control(window->hwnd, IDC_STATUS_TEXT);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->rightToLeft);
    const auto alert = Alert(*host, IDD_DOUBLE_SIDES);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->caption, "הדפסה דו-צדדית");
    const auto text = automation::control(alert->hwnd, IDC_DBSIDE_TEXT);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->rightToLeft);
    EXPECT_TRUE(platform::ui::is_right_to_left_text(text->text)) << text->text;
    ASSERT_TRUE(automation::click(alert->hwnd, IDC_DBSIDE_GOON));
    EXPECT_TRUE(JobsGone());
}

}  // namespace
}  // namespace vqr::test

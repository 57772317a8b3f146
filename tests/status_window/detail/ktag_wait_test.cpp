// A print job that waits with wait reason 0x1 (cartridge chip check) in the status window: the
// check's warning cancels the job or lets it go on after the "ex" acknowledgement, and a check that
// is not made lets it go on at once.
#include <gtest/gtest.h>

#include <string>

#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/profile/install_profile.h"
#include "platform/profile/profile.h"
#include "platform/ui/automation.h"
#include "sim/printer/state_store.h"
#include "status_window/detail/detail.h"
#include "tests/status_window/detail/detail_fixture.h"
#include "tests/status_window/detail/job_block.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace automation = platform::ui::automation;

constexpr int kWarning = 132;
constexpr int kOk = 32102;

class KtagWaitWindow : public DetailWindow {
protected:
    // Six cartridges; cartridge 2's logo flag set when `bFlagged`, no logo flag word otherwise.
    static void SixCartridges(bool bFlagged, std::optional<std::uint32_t> mask) {
        ChangePrinter([&](sim::printer::PrinterState& s) {
            s.inks.clear();
            for (std::uint8_t i = 0; i < 6; ++i)
                s.inks.push_back({static_cast<std::uint8_t>(i + 1), i, 60, std::nullopt});
            s.logo_flags = bFlagged ? std::optional<std::uint32_t>(0x04) : std::nullopt;
            s.cartridge_mask = mask;
            // Answered only to the "ex" acknowledgement: gone once the window sent it.
            s.queued_replies.emplace_back("ex", "@BDC PS\r\nIR:00500046;\x0c");
        });
    }
    // A job that waits for the chip check at its first page, and its status window.
    std::unique_ptr<ChildProcess> StartWaitingJob(const std::string& document) {
        m_dwJob = PrintJob(document, {"--pages", "2", "--page-ms", "1000", "--wait", "0x1@1"});
        auto host = Start(VQR_DLGTYPE_PROGRESS, m_dwJob);
        EXPECT_TRUE(Shown(*host));
        return host;
    }
    static bool Acknowledged() {
        const auto state = sim::printer::load_printer(1, kDetailPrinter);
        return state && state->queued_replies.empty();
    }
    static std::optional<automation::WindowInfo> Warning(const ChildProcess& host, int iTemplate = kWarning) {
        std::optional<automation::WindowInfo> found;
        wait_until(
            [&] {
                return (found = automation::find_window(static_cast<std::uint32_t>(host.pid()), iTemplate)) &&
                       found->visible;
            },
            kDetailWaitMs);
        return found;
    }
    std::uint32_t m_dwJob = 0;
};

TEST_F(KtagWaitWindow, CancellingTheWarningCancelsTheJob) {
    SixCartridges(true, 0x3F);
    auto host = StartWaitingJob("Flyer.pdf");
    const auto warning = Warning(*host);
    ASSERT_TRUE(warning);
    const auto row = automation::control(warning->hwnd, 32900);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text, "Light Cyan (LC) KT-44LC") << "the flagged cartridge's name and type in the first row";
    ASSERT_TRUE(automation::click(warning->hwnd, platform::ui::IDCANCEL));
    EXPECT_TRUE(TraceReaches("*** Cancel job ***\n"));
    EXPECT_TRUE(wait_until([] { return SpooledJobs().empty(); }, kDetailWaitMs)) << "the job is gone";
    EXPECT_FALSE(Acknowledged());
}

TEST_F(KtagWaitWindow, AcceptingTheWarningAcknowledgesAndLetsTheJobGoOn) {
    SixCartridges(true, 0x3F);
    auto host = StartWaitingJob("Poster.pdf");
    const auto warning = Warning(*host);
    ASSERT_TRUE(warning);
    ASSERT_TRUE(automation::click(warning->hwnd, kOk));
    EXPECT_TRUE(wait_until(Acknowledged, kDetailWaitMs)) << "the \"ex\" acknowledgement on the reset channel";
    EXPECT_TRUE(wait_until([] { return SpooledJobs().empty(); }, kDetailWaitMs)) << "the job printed to its end";
    EXPECT_FALSE(MonitorKey(false).readString("KtagLastCheck").empty()) << "the day of the accepted warning";
}

TEST_F(KtagWaitWindow, NoCheckLetsTheJobGoOnWithoutAWarning) {
    // Neither a logo flag word nor a cartridge word: with MKIWT off there is nothing to check.
    SixCartridges(false, std::nullopt);
    auto host = StartWaitingJob("Notes.txt");
    EXPECT_TRUE(wait_until([] { return SpooledJobs().empty(); }, kDetailWaitMs)) << "the reason was cleared";
    EXPECT_FALSE(automation::find_window(static_cast<std::uint32_t>(host->pid()), kWarning)) << "no warning";
    EXPECT_FALSE(Acknowledged());
    EXPECT_TRUE(MonitorKey(false).readString("KtagLastCheck").empty());
}

// With the region check on and the user in a region checked at most weekly, a status reply whose
// cartridge word names no cartridge is checked only when the last check is a week old.
TEST_F(KtagWaitWindow, RegionCheckIsThrottledByTheDateOfTheLastCheck) {
    std::string strDataFile;
    ASSERT_TRUE(GetProfilePath(kHostDriver, kHostModel, kDetailPrinter, strDataFile));
    ASSERT_TRUE(platform::profile::write_string(strDataFile, "KTAG", "MKIWT", "1"));
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, REG_VQR_DEBUG, true).writeString("Debug_Nation", "11"));
    ASSERT_TRUE(RegistryKey(HKEY_LOCAL_MACHINE, REG_VQR_DEBUG, true).writeString("DebugSysTimeStr", "2025,3,10"));
    ASSERT_TRUE(MonitorKey(true).writeString("KtagLastCheck", "2025,0003,0007"));
    SixCartridges(true, 0x40);
    {
        auto host = StartWaitingJob("Recent.txt");
        EXPECT_TRUE(wait_until([] { return SpooledJobs().empty(); }, kDetailWaitMs)) << "3 days: no check";
        EXPECT_FALSE(automation::find_window(static_cast<std::uint32_t>(host->pid()), 134));
    }
    ASSERT_TRUE(MonitorKey(false).writeString("KtagLastCheck", "2025,0003,0002"));
    auto host = StartWaitingJob("Weekly.txt");
    const auto warning = Warning(*host, 134);
    ASSERT_TRUE(warning) << "8 days: the check runs, with the warning of region kind 2";
    ASSERT_TRUE(automation::click(warning->hwnd, kOk));
    EXPECT_TRUE(
        wait_until([] { return MonitorKey(false).readString("KtagLastCheck") == "2025,0003,0010"; }, kDetailWaitMs));
}

}  // namespace
}  // namespace vqr::test

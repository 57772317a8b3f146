// The status window's job reset on the reset channel of the virtual printer, driven as the window
// drives it: a window hands the channel's replies and the retry timer to the reset command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/printer/state_store.h"
#include "status_window/detail/reset_command.h"
#include "tests/link/link_fixture.h"
#include "tests/platform/ui/ui_test_support.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
using sim::printer::PrinterState;

constexpr std::uint32_t kJob = 0x2A;
constexpr std::string_view kJobName = "report";
constexpr auto kJobNameLength = static_cast<std::uint8_t>(kJobName.size());
constexpr int kPeriodMs = 100;
// Long enough for a reply or a retry that must not come: a retry waits RESET_RETRY_MS, and the
// channel's thread sends at most one command each kPeriodMs.
constexpr int kQuietMs = 1500;
constexpr int kWaitMs = 10000;

// The job's progress record with the job host's information: a counted name of byLength bytes.
PROGRESS_DATA JobRecord(std::uint8_t byLength) {
    PROGRESS_DATA data{};
    data.dwJobId = kJob;
    data.byHostInfo[0] = byLength;
    data.byHostInfo[1] = HOSTINFO_COUNTED_NAME;
    std::memcpy(data.byHostInfo + 2, kJobName.data(), kJobName.size());
    data.bHostInfoRead = 1;
    return data;
}

// The printer's status reply naming a job.
StatusBuff StatusReply(std::uint32_t dwJobId, std::string_view name) {
    StatusBuff buff{};
    buff.dwJobID = dwJobId;
    std::memcpy(buff.JobName, name.data(), name.size());
    return buff;
}

class ResetCommandTest : public BoundLinkTest {
protected:
    void SetUp() override {
        BoundLinkTest::SetUp();
        m_window.answer = [this](const ui::Msg& msg) { return Answer(msg); };
    }
    void TearDown() override {
        if (HasFailure()) std::cerr << TraceText();
    }

    // The printer on the network behind a print server (or local), answering resets with
    // `replies` before its own "rj:OK;".
    void SetReplies(bool bPrintServer, const std::vector<std::string>& replies) {
        m_bPrintServer = bPrintServer;
        SetPrinter(kPrinter, [&](PrinterState& s) {
            s.network = bPrintServer;
            s.print_server = bPrintServer;
            for (const std::string& reply : replies) s.queued_replies.emplace_back("rj", reply);
        });
    }
    std::size_t RepliesLeft() const {
        const auto state = sim::printer::load_printer(TW_NAME_PRINTER, kPrinter);
        return state ? state->queued_replies.size() : 0;
    }

    // A new reset command of the printer, its channel open (and its print server found) unless
    // not started.
    void Make(bool bStart) {
        m_vecCounts.clear();
        m_iRetries = 0;
        m_pReset = std::make_unique<CResetCommand>(
            std::make_unique<CTwCmdChnl>(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0), m_ProgressInfo,
            m_ProgressMeter, kPrinter, "USB001");
        ASSERT_TRUE(m_pReset->HasName());
        if (!bStart) return;
        ASSERT_EQ(m_pReset->Start(m_window.hwnd, kPeriodMs), 1);
        ASSERT_TRUE(wait_until(
            [&] { return m_pReset->GetChannel().IsOpen() && m_pReset->IsBehindPrintServer() == m_bPrintServer; },
            kWaitMs));
    }

    // What the status window does with the reset channel's replies and the retry timer.
    ui::LResult Answer(const ui::Msg& msg) {
        if (!m_pReset) return 0;
        if (msg.message == WM_TWSENDREV && static_cast<int>(msg.wParam) == m_pReset->GetHandle()) {
            CommandRecord record;
            if (m_pReset->GetChannel().PeekReply(record) == 0) return 0;
            m_pReset->GetChannel().PopReply();
            const std::size_t nSize =
                std::min(record.m_vecReply.size(), static_cast<std::size_t>(std::max(record.m_iReplyLength, 0)));
            const TraceScope scope("ResetCommandTest::Answer");
            m_pReset->OnReply(scope, static_cast<int>(msg.lParam), record.m_vecReply.data(), nSize);
            m_vecCounts.push_back(m_pReset->GetResetCount());
        } else if (msg.message == ui::WM_TIMER && msg.wParam == CResetCommand::IDT_RESET_RETRY) {
            ++m_iRetries;
            m_pReset->OnRetryTimer();
        }
        return 0;
    }

    bool RepliesReach(std::size_t nReplies) {
        return pump_until([&] { return m_vecCounts.size() >= nReplies; }, kWaitMs);
    }
    static void PumpQuietly() {
        pump_until([] { return false; }, kQuietMs);
    }

    Recorder m_window;
    CProgressInfo m_ProgressInfo;
    CProgressMeter m_ProgressMeter;
    std::unique_ptr<CResetCommand> m_pReset;  // after the window, the info and the meter: it ends first
    bool m_bPrintServer = false;
    std::vector<int> m_vecCounts;  // the attempts counted after each reply
    int m_iRetries = 0;
};

TEST_F(ResetCommandTest, ThreeBusyRepliesEndTheRetriesAndTheCountReturnsToZero) {
    SetReplies(true, {"rj:BUSY;", "rj:BUSY;", "rj:BUSY;", "rj:BUSY;"});
    m_ProgressInfo.SetProgressData(JobRecord(kJobNameLength));
    ASSERT_NO_FATAL_FAILURE(Make(true));
    ASSERT_EQ(m_pReset->Send(true, nullptr), 1);
    EXPECT_EQ(m_pReset->GetResetCount(), 1);
    ASSERT_TRUE(RepliesReach(3));
    PumpQuietly();
    // Each busy reply while attempts remain sends the reset again; the third ends the attempts.
    EXPECT_EQ(m_vecCounts, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(m_iRetries, 2);
    EXPECT_EQ(RepliesLeft(), 1u);
    // A new reset counts its attempts from the start.
    EXPECT_EQ(m_pReset->Send(true, nullptr), 1);
    EXPECT_EQ(m_pReset->GetResetCount(), 1);
}

TEST_F(ResetCommandTest, OnlyBusyOrNotReadyAnswersOfAPrintServerAreRetried) {
    struct Case {
        const char* what;
        bool bPrintServer;
        std::vector<std::string> replies;
        std::vector<int> counts;  // after each reply
        int iRetries;
    };
    const Case cases[] = {
        {"done at once", true, {}, {0}, 0},
        {"not ready, then done", true, {"rj:NA;"}, {1, 0}, 1},
        {"an unknown answer keeps the attempt counted", true, {"rj:NG;"}, {1}, 0},
        {"busy, but no print server between", false, {"rj:BUSY;"}, {0}, 0},
    };
    m_ProgressInfo.SetProgressData(JobRecord(kJobNameLength));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetReplies(c.bPrintServer, c.replies);
        ASSERT_NO_FATAL_FAILURE(Make(true));
        ASSERT_EQ(m_pReset->Send(true, nullptr), 1);
        ASSERT_TRUE(RepliesReach(c.counts.size()));
        PumpQuietly();
        EXPECT_EQ(m_vecCounts, c.counts);
        EXPECT_EQ(m_iRetries, c.iRetries);
        EXPECT_EQ(RepliesLeft(), 0u);
    }
}

TEST_F(ResetCommandTest, AResetIsSentOnAnOpenChannelForAKnownHostForcedOrOnTheJobTheStatusNames) {
    struct Case {
        const char* what;
        std::optional<std::uint8_t> byHostLength;  // none: no progress record (nor a meter job)
        bool bForced;
        std::optional<StatusBuff> status;
        int iSent;
        bool bOpen = true;
    };
    const Case cases[] = {
        {"forced", kJobNameLength, true, std::nullopt, 1},
        {"the channel not open yet", kJobNameLength, true, std::nullopt, 0, false},
        {"no progress record and no job in the meter", std::nullopt, true, std::nullopt, 0},
        {"a host name longer than its bytes", HOSTINFO_NAME_BYTES + 1, true, std::nullopt, 0},
        {"unforced without a status", kJobNameLength, false, std::nullopt, 0},
        {"unforced, the status names the job", kJobNameLength, false, StatusReply(kJob, kJobName), 1},
        {"unforced, the status names another job", kJobNameLength, false, StatusReply(kJob + 1, kJobName), 0},
        {"unforced, the status names another document", kJobNameLength, false, StatusReply(kJob, "photo"), 0},
    };
    SetReplies(true, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_ProgressInfo.Reset();
        if (c.byHostLength) m_ProgressInfo.SetProgressData(JobRecord(*c.byHostLength));
        std::optional<CPrinterStatus> status;
        if (c.status) {
            StatusClassInfo info;
            info.pStatusBuff = &*c.status;
            status.emplace(info);
        }
        ASSERT_NO_FATAL_FAILURE(Make(c.bOpen));
        EXPECT_EQ(m_pReset->Send(c.bForced, status ? &*status : nullptr), c.iSent);
        // A refused reset counts no attempt and reaches no printer.
        EXPECT_EQ(m_pReset->GetResetCount(), c.iSent);
        if (c.iSent == 1) {
            EXPECT_TRUE(RepliesReach(1));
        } else {
            PumpQuietly();
            EXPECT_TRUE(m_vecCounts.empty());
        }
    }
}

}  // namespace
}  // namespace vqr::test

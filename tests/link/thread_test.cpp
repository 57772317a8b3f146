// The status and command threads against the virtual printer, delivering to real windows.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "link/detail_tw_status.h"
#include "link/status_registry.h"
#include "link/tw_cmd_chnl.h"
#include "link/tw_stat_channel.h"
#include "platform/kernel/shared_memory.h"
#include "tests/link/link_fixture.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
using sim::printer::Channel;
using sim::printer::PrinterState;
using Clock = std::chrono::steady_clock;

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class ThreadTest : public BoundLinkTest {
protected:
    void TearDown() override { if (HasFailure()) std::cerr << TraceText(); }
    // Pumps until the window holds `count` messages of that number.
    bool WaitFor(ui::Uint message, std::size_t count, int timeoutMs) {
        return pump_until([&] { return m_window.received(message).size() >= count; }, timeoutMs);
    }
    Recorder m_window;
};

// ---- the single read ----

struct Delivery {
    std::atomic<int> calls{0};
    std::atomic<ui::Uint> message{0};
    std::atomic<ui::WParam> wParam{0};
};

void RecordDelivery(void* pUserData, ui::Uint uMessage, ui::WParam wParam, ui::LParam) {
    auto* delivery = static_cast<Delivery*>(pUserData);
    delivery->message = uMessage;
    delivery->wParam = wParam;
    ++delivery->calls;
}

TEST_F(ThreadTest, TheSingleReadDeliversItsResultToTheWindowOrTheCallback) {
    {
        CTwStatChannel channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str());
        ASSERT_EQ(channel.StartStatusThread(m_window.hwnd, nullptr, nullptr), 1);
        ASSERT_TRUE(WaitFor(WM_RESULT_TWSTATUS, 1, 5000));
        EXPECT_EQ(m_window.received(WM_RESULT_TWSTATUS)[0].wParam, 1u);
        EXPECT_EQ(channel.GetSelectedChannel(), 0x10000005u);  // the base list skips 0x00000004 when absent
        const std::uint8_t* pReply = nullptr;
        const int iSize = channel.GetStatusReply(pReply);
        ASSERT_GT(iSize, 10);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pReply), 10), "@BDC ST2\r\n");
        // Once the read has finished the thread can be started again.
        EXPECT_TRUE(wait_until([&] { return channel.StartStatusThread(m_window.hwnd, nullptr, nullptr) == 1; }, 2000));
        ASSERT_TRUE(WaitFor(WM_RESULT_TWSTATUS, 2, 5000));
        channel.CloseChannel();
    }
    // Without a window the callback hears the same; with no status channel the thread ends on 1065.
    SetPrinter(kPrinter, [](PrinterState& s) { s.channels = std::vector<Channel>{{0x10000005, 0x0003, {}}}; });
    Delivery delivery;
    CTwStatChannel channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str());
    ASSERT_EQ(channel.StartStatusThread(0, &RecordDelivery, &delivery), 1);
    ASSERT_TRUE(wait_until([&] { return delivery.calls.load() == 1; }, 5000));
    EXPECT_EQ(delivery.message.load(), WM_RESULT_TWSTCHANNEL);
    EXPECT_EQ(static_cast<int>(delivery.wParam.load()), -1);
    EXPECT_EQ(channel.OpenStatusChannel(), -1);
}

// ---- the status window's loop ----

class DetailTest : public ThreadTest {
protected:
    void SetUp() override {
        ThreadTest::SetUp();
        std::string path;
        ASSERT_EQ(CreateTargetKey(kPrinter, TARGET_KLL, path), CREATE_TARGET_OK);
        MakeStatus();
    }
    // A new object; the binding reloads (and asks for the device ID again) once the old one is gone.
    void MakeStatus(CTwApiBase* pBase = nullptr) {
        m_status.reset();
        m_status.emplace(pBase != nullptr ? pBase : &m_base, TW_NAME_PRINTER, kPrinterW.c_str());
        // The virtual printer reports "VQR-IJ100"; letter case does not matter.
        ASSERT_EQ(m_status->Initialize(kPrinter, "USB001", "vqr-ij100", kPrinter), 1);
        m_status->SetInterval(1, 1);
    }
    void TearDown() override {
        m_status->EndStatusThread(1);
        m_status->CloseChannel();
        ThreadTest::TearDown();
    }
    std::optional<CDetailTwStatus> m_status;
};

TEST_F(DetailTest, PollsAtItsIntervalStoresEachReplyAndStopsWithinASecond) {
    EXPECT_EQ(m_status->GetMapName(), std::string("K_VQRS_") + kPrinter);
    const auto start = Clock::now();
    ASSERT_EQ(m_status->StartStatusThread(m_window.hwnd, nullptr, nullptr), 1);
    EXPECT_EQ(m_status->Initialize("Other", nullptr, nullptr, "A\\B"), 0);
    EXPECT_EQ(m_status->GetMapName(), std::string("K_VQRS_") + kPrinter);
    ASSERT_TRUE(WaitFor(WM_RESULT_TWSTATUS, 3, 8000));
    // First after about half a second, then one per second.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2400));
    for (const ui::Msg& m : m_window.received(WM_RESULT_TWSTATUS)) EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m_status->GetSelectedChannel(), 0x10000005u);
    EXPECT_EQ(Text(GetStatusFromRegistry(kPrinter, "")).substr(0, 10), "@BDC ST2\r\n");
    const auto stop = Clock::now();
    m_status->EndStatusThread(1);
    EXPECT_LT(Clock::now() - stop, std::chrono::milliseconds(1500));
    EXPECT_EQ(TraceCount("Exit CDetailTwStatus::TwStatusThreadMain\n"), 1);
    EXPECT_EQ(m_status->Initialize(nullptr, nullptr, nullptr, "Port\\Name"), 1);
    EXPECT_EQ(m_status->GetMapName(), "K_VQRS_Port/Name");
}

TEST_F(DetailTest, AModelThatDiffersOrIsMissingIsReportedInsteadOfAStatus) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"MFG:VQR;CMD:VQRL,ST2;MDL:VQR-OTHER;", -2},
        {"MFG:VQR;CMD:VQRL,ST2;", -1},
    };
    for (const auto& [deviceId, expected] : cases) {
        SCOPED_TRACE(deviceId);
        m_window.messages.clear();
        // deviceId through an init-capture: clang 14 cannot capture a structured binding.
        SetPrinter(kPrinter, [&id = deviceId](PrinterState& s) { s.device_id = id; });
        // A binding of its own: the device ID stays cached in a binding once read.
        CTwApiBase base(false);
        base.SetPrinterIdentity(kPrinter, kDriver, kModel);
        MakeStatus(&base);
        ASSERT_EQ(m_status->StartStatusThread(m_window.hwnd, nullptr, nullptr), 1);
        ASSERT_TRUE(WaitFor(WM_RESULT_TWDEVICEID, 2, 5000));
        m_status->EndStatusThread(1);
        EXPECT_EQ(static_cast<int>(m_window.received(WM_RESULT_TWDEVICEID)[0].wParam), expected);
        EXPECT_TRUE(m_window.received(WM_RESULT_TWSTATUS).empty());
        pump_until([] { return false; }, 200);  // messages posted before the end are still on their way
        MakeStatus();
    }
}

TEST_F(DetailTest, WhileAJobIsFollowedElsewhereTheStoredReplyIsTakenOnce) {
    const std::uint8_t stored[] = {'S', 'T', 'O', 'R', 'E', 'D'};
    ASSERT_EQ(SetStatusToRegistry(kPrinter, "", stored, sizeof stored, 0x10000005), STATUS_STORED);
    SetComStatus(kPrinter, "", 1);
    const auto mapping = platform::SharedMemory::create(std::string("K_VQRS_") + kPrinter, 16);
    ASSERT_TRUE(mapping.has_value());
    ASSERT_EQ(m_status->StartStatusThread(m_window.hwnd, nullptr, nullptr), 1);
    ASSERT_TRUE(WaitFor(WM_RESULT_TWSTATUS, 1, 5000));
    EXPECT_EQ(m_window.received(WM_RESULT_TWSTATUS)[0].wParam, 1u);
    EXPECT_EQ(GetComStatus(kPrinter, ""), 2u);
    EXPECT_EQ(Text(GetStatusFromRegistry(kPrinter, "")), "STORED");  // not overwritten by a read
    // "ComStatus" 2: nothing more at the following one-second ticks.
    pump_until([] { return false; }, 2200);
    EXPECT_EQ(m_window.received(WM_RESULT_TWSTATUS).size(), 1u);
    // The other states are reported as device identity results.
    SetComStatus(kPrinter, "", 4);
    ASSERT_TRUE(WaitFor(WM_RESULT_TWDEVICEID, 1, 3000));
    EXPECT_EQ(static_cast<int>(m_window.received(WM_RESULT_TWDEVICEID)[0].wParam), -3);
    EXPECT_EQ(TraceCount("Printing = FALSE\n"), 0);
}

// The states another process leaves in "ComStatus" while it follows a job: 0, 3, 4 and 5 are
// reported as device identity results; without the value nothing is delivered.
TEST_F(DetailTest, EachComStatusIsReportedAsItsDeviceIdentityResult) {
    const auto mapping = platform::SharedMemory::create(std::string("K_VQRS_") + kPrinter, 16);
    ASSERT_TRUE(mapping.has_value());
    SetComStatus(kPrinter, "", 0);
    ASSERT_EQ(m_status->StartStatusThread(m_window.hwnd, nullptr, nullptr), 1);
    const std::pair<std::uint32_t, int> cases[] = {{0, -1}, {3, -2}, {4, -3}, {5, -4}};
    for (const auto& [dwComStatus, iExpected] : cases) {
        SCOPED_TRACE(dwComStatus);
        SetComStatus(kPrinter, "", dwComStatus);
        const int iWanted = iExpected;
        EXPECT_TRUE(pump_until(
            [&] {
                const auto got = m_window.received(WM_RESULT_TWDEVICEID);
                return !got.empty() && static_cast<int>(got.back().wParam) == iWanted;
            },
            5000));
    }
    const auto path = FindTargetKey(TargetNameOf(kPrinter, ""));
    ASSERT_TRUE(path);
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, *path, false, KEY_ALL_ACCESS).deleteValue("ComStatus"));
    pump_until([] { return false; }, 1500);  // what the last value posted is on its way
    m_window.messages.clear();
    pump_until([] { return false; }, 2200);
    EXPECT_TRUE(m_window.received(WM_RESULT_TWDEVICEID).empty());
    EXPECT_TRUE(m_window.received(WM_RESULT_TWSTATUS).empty());
}

// A link that keeps its status apart (-17) is passed through by the single read and becomes -2
// in the status window's loop.
TEST_F(DetailTest, TheKeptApartStatusIsMinus17ForTheReadAndMinus2ForTheLoop) {
    SetPrinter(kPrinter, [](PrinterState& s) { s.faults["TWGetStatus"].result = TW_ERR_STATUS_BUSY; });
    CTwStatChannel channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str());
    ASSERT_EQ(channel.OpenStatusChannel(), 1);
    EXPECT_EQ(channel.GetPrinterStatus(), TW_ERR_STATUS_BUSY);
    ASSERT_EQ(m_status->OpenStatusChannel(), 1);
    EXPECT_EQ(m_status->GetPrinterStatus(), -2);
}

// Local and network printers are polled at their own intervals.
TEST_F(DetailTest, LocalAndNetworkPrintersArePolledAtTheirOwnIntervals) {
    struct Case {
        bool bNetwork;
        std::chrono::milliseconds minGap;
        std::chrono::milliseconds maxGap;
    } cases[] = {{false, std::chrono::milliseconds(600), std::chrono::milliseconds(1900)},
                 {true, std::chrono::milliseconds(2600), std::chrono::milliseconds(5000)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bNetwork ? "network" : "local");
        SetPrinter(kPrinter, [&](PrinterState& s) { s.network = c.bNetwork; });
        MakeStatus();
        m_status->SetInterval(1, 3);
        m_window.messages.clear();
        ASSERT_EQ(m_status->StartStatusThread(m_window.hwnd, nullptr, nullptr), 1);
        std::vector<Clock::time_point> arrivals;
        ASSERT_TRUE(pump_until(
            [&] {
                while (arrivals.size() < m_window.received(WM_RESULT_TWSTATUS).size()) arrivals.push_back(Clock::now());
                return arrivals.size() >= 3;
            },
            15000));
        m_status->EndStatusThread(1);
        for (std::size_t i = 1; i < arrivals.size(); ++i) {
            EXPECT_GE(arrivals[i] - arrivals[i - 1], c.minGap);
            EXPECT_LE(arrivals[i] - arrivals[i - 1], c.maxGap);
        }
        m_status->CloseChannel();
    }
}

// Between polls the thread sleeps: no tick wakes it while it waits out the interval.
TEST_F(DetailTest, TheThreadSleepsBetweenPolls) {
    m_status->SetInterval(4, 4);
    const std::set<int> before = thread_ids();
    ASSERT_EQ(m_status->StartStatusThread(m_window.hwnd, nullptr, nullptr), 1);
    const std::set<int> worker = threads_started_since(before);
    ASSERT_TRUE(WaitFor(WM_RESULT_TWSTATUS, 1, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long long woken = wakeups_of(worker);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // A pause of a second at a time would wake the thread twice or three times.
    EXPECT_LE(wakeups_of(worker) - woken, 1);
    EXPECT_EQ(m_window.received(WM_RESULT_TWSTATUS).size(), 1u);
}

// ---- the command channel ----

// With nothing queued the worker sleeps until a command comes, which then goes out at once.
TEST_F(ThreadTest, AnIdleCommandThreadSleepsUntilACommandIsQueued) {
    CTwCmdChnl channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005);
    const std::set<int> before = thread_ids();
    ASSERT_EQ(channel.StartBlockingThread(m_window.hwnd, 50, nullptr, nullptr), 1);
    const std::set<int> worker = threads_started_since(before);
    ASSERT_TRUE(wait_until([&] { return channel.IsOpen(); }, 5000));  // the first pass opens the channel
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long long woken = wakeups_of(worker);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // A worker looking at its queue every period would wake twenty times.
    EXPECT_LE(wakeups_of(worker) - woken, 1);
    channel.RequestPE();
    ASSERT_TRUE(WaitFor(WM_TWSENDREV, 1, 5000));
    CommandRecord record;
    ASSERT_EQ(channel.PeekReply(record), 1);
    EXPECT_EQ(Text(record.m_vecReply), "pe:01:OK;");
    channel.EndBlockingThread(1);
}

TEST_F(ThreadTest, QueuedCommandsGoOutOnePerPeriodInOrderEachAnnouncedAfterItsRecord) {
    CTwCmdChnl channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0);
    const std::uint32_t list[] = {0x00000004, 0x10000005, 0};
    channel.RequestPE();
    channel.RequestPJ();
    channel.RequestRS();
    std::vector<std::string> seen;
    // Each announcement finds its record at the head of the reply queue.
    Recorder window([&](const ui::Msg& m) -> ui::LResult {
        if (m.message != WM_TWSENDREV) return 0;
        CommandRecord record;
        if (channel.PeekReply(record) == 1 && record.m_iResult == m.lParam) seen.push_back(Text(record.m_vecReply));
        channel.PopReply();
        return 0;
    });
    const auto start = Clock::now();
    ASSERT_EQ(channel.StartBlockingThread(window.hwnd, list, sizeof list, 400, nullptr, nullptr), 1);
    EXPECT_EQ(channel.StartBlockingThread(window.hwnd, 400, nullptr, nullptr), 0);
    ASSERT_TRUE(pump_until([&] { return window.received(WM_TWSENDREV).size() == 3; }, 6000));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(500 + 2 * 400));
    EXPECT_EQ(seen, (std::vector<std::string>{"pe:01:OK;", "pj:01:OK;", "rs:01:OK;"}));
    for (const ui::Msg& m : window.received(WM_TWSENDREV)) {
        EXPECT_EQ(m.wParam, static_cast<ui::WParam>(channel.GetHandle()));
        EXPECT_EQ(m.lParam, 9);
    }
    EXPECT_EQ(channel.GetSelectedChannel(), 0x10000005u);  // 0x00000004 is not listed for a local printer
    EXPECT_EQ(channel.GetPrintServerType(), PRINT_SERVER_UNKNOWN);
}

TEST_F(ThreadTest, EndingTheCommandThreadDiscardsWhatIsStillQueued) {
    CTwCmdChnl channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005);
    std::atomic<int> calls{0};
    struct Context {
        std::atomic<int>* calls;
    } context{&calls};
    const TwCmdCallback callback = [](CTwCmdChnl*, void* pUserData, ui::Uint uMessage, ui::WParam, ui::LParam) {
        if (uMessage == WM_TWSENDREV) ++*static_cast<Context*>(pUserData)->calls;
    };
    for (int i = 0; i < 3; ++i) channel.RequestPE();
    ASSERT_EQ(channel.StartBlockingThread(0, 60000, callback, &context), 1);
    ASSERT_TRUE(wait_until([&] { return calls.load() == 1; }, 5000));
    const auto stop = Clock::now();
    channel.EndBlockingThread(1);
    EXPECT_LT(Clock::now() - stop, std::chrono::milliseconds(1000));
    CommandRecord record;
    EXPECT_EQ(channel.PeekRequest(record), 0);
    EXPECT_EQ(channel.PeekReply(record), 0);
    EXPECT_EQ(calls.load(), 1);
}

// The ink information requests as they are queued: by kind, or by ink count and slot; anything
// else queues an empty command.
TEST_F(ThreadTest, InkInformationRequestsAreQueuedByKindCountAndSlot) {
    struct Case {
        int iKind;
        int iSlot;
        std::string bytes;
    } cases[] = {
        {1, 0, std::string("ii\x02\x00\x01\x00", 6)},
        {2, 0, std::string("ii\x01\x00\x01", 5)},
        {4, 0, std::string("ii\x02\x00\x01\x01", 6)},
        {4, 3, std::string("ii\x02\x00\x01\x04", 6)},
        {9, 8, std::string("ii\x02\x00\x01\x09", 6)},
        {3, 0, ""},
        {4, 4, ""},
        {10, 0, ""},
        {4, -1, ""},
    };
    CTwCmdChnl channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iKind << "/" << c.iSlot);
        channel.RequestInkInfo(c.iKind, c.iSlot);
        CommandRecord record;
        ASSERT_EQ(channel.PeekRequest(record), 1);
        EXPECT_EQ(std::string(record.m_vecCommand.begin(), record.m_vecCommand.begin() + record.m_iCommandLength),
                  c.bytes);
        channel.PopRequest();
    }
}

TEST_F(ThreadTest, BehindAPrintServerRequestsAndResetsTravelWrappedAndRepliesAreUnwrapped) {
    SetPrinter(kPrinter, [](PrinterState& s) {
        s.network = true;
        s.print_server = true;
    });
    CTwCmdChnl channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0);
    const std::uint32_t list[] = {0x00000004, 0x10000005, 0};
    ASSERT_EQ(channel.StartBlockingThread(m_window.hwnd, list, sizeof list, 100, nullptr, nullptr), 1);
    ASSERT_TRUE(wait_until([&] { return channel.GetPrintServerType() == PRINT_SERVER_YES; }, 8000));
    EXPECT_EQ(channel.GetSelectedChannel(), 0x00000004u);
    channel.RequestEX();
    const std::uint8_t table[] = {'J', 0x9A, 'B'};
    EXPECT_EQ(channel.ResetPrinterRJ(0x80, 1, table, sizeof table), 13 + 2 + 47);  // two bytes escaped
    const std::vector<std::uint8_t> longTable(80, 'x');
    EXPECT_EQ(channel.ResetPrinterRJ(0, 1, longTable.data(), 80), TW_ERR_COMMAND_TOO_LONG);
    ASSERT_TRUE(WaitFor(WM_TWSENDREV, 2, 8000));
    CommandRecord record;
    ASSERT_EQ(channel.PeekReply(record), 1);
    EXPECT_EQ(Text(record.m_vecReply).substr(0, 12), "@BDC PS\r\nIR:");
    channel.PopReply();
    ASSERT_EQ(channel.PeekReply(record), 1);
    EXPECT_EQ(Text(record.m_vecReply), "rj:OK;");
    EXPECT_EQ(record.m_iResult, 6);
    EXPECT_EQ(channel.GetLastPacketErrorStatus(), 0);
    channel.PopReply();
    EXPECT_EQ(channel.PeekReply(record), 0);
    // Directly on the owner's thread once the worker is gone: the wrapped "ex" exchange.
    channel.EndBlockingThread(1);
    std::vector<std::uint8_t> reply;
    EXPECT_GT(channel.GetKtagReplacementReset(reply), 0);
    EXPECT_EQ(Text(reply).substr(0, 12), "@BDC PS\r\nIR:");
    EXPECT_GT(channel.GetPrinterStatus(reply), 0);
    EXPECT_EQ(Text(reply).substr(0, 10), "@BDC ST2\r\n");
}

}  // namespace
}  // namespace vqr::test

// Posted and sent messages within the process, across threads and to a real second process;
// window handles of live and killed processes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/ui/loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/peer_protocol.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
using ui::Hwnd;
using ui::LResult;
using ui::Msg;

// Upper bound in milliseconds for each pump or child-process wait.
constexpr int kWaitMs = 10000;

TEST(UiMessages, PostedMessagesArriveInOrderAndSentOnesReturnTheAnswer) {
    // The recorder answers WM_USER with wParam + 5, so a send of 10 gives 15 and one of 37 gives
    // 42; other messages get 0.
    Recorder rec([](const Msg& m) -> LResult { return m.message == ui::WM_USER ? static_cast<LResult>(m.wParam) + 5 : 0; });
    ASSERT_NE(rec.hwnd, 0u);
    // Twenty posts carry i and -i, so both the order and both parameters can be checked after
    // pumping.
    for (ui::WParam i = 0; i < 20; ++i) ASSERT_TRUE(ui::post_message(rec.hwnd, ui::WM_USER + 1, i, -static_cast<ui::LParam>(i)));
    EXPECT_TRUE(rec.received(ui::WM_USER + 1).empty()) << "posting never runs the procedure";

    // On the window's own thread a send is a direct call.
    EXPECT_EQ(ui::send_message(rec.hwnd, ui::WM_USER, 10, 0), 15);
    ASSERT_TRUE(pump_until([&] { return rec.received(ui::WM_USER + 1).size() == 20; }, kWaitMs));
    const auto posted = rec.received(ui::WM_USER + 1);
    for (std::size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].wParam, i);
        EXPECT_EQ(posted[i].lParam, -static_cast<ui::LParam>(i));
    }

    // From another thread a send waits for the window's thread to handle it.
    LResult from_thread = 0;
    // from_thread can only become 42 while this thread pumps, so pump_until doubles as the wait
    // for the sender.
    std::thread sender([&] { from_thread = ui::send_message(rec.hwnd, ui::WM_USER, 37, 0); });
    EXPECT_TRUE(pump_until([&] { return from_thread == 42; }, kWaitMs));
    sender.join();
}

TEST(UiMessages, SendTimeoutDropsAMessageTheWindowNeverTook) {
    Recorder rec([](const Msg&) -> LResult { return 1; });
    // answer starts at 99, so a call that left it untouched would still fail the has_value check.
    std::optional<LResult> answer = 99;
    // The thread is joined before anything pumps, so the window cannot take the message within 100
    // ms and the send times out.
    std::thread([&] { answer = ui::send_message_timeout(rec.hwnd, ui::WM_USER + 9, 0, 0, 100); }).join();
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(pump_until([] { return true; }, kWaitMs));
    EXPECT_TRUE(rec.received(ui::WM_USER + 9).empty()) << "a timed-out message must not run later";
}

TEST(UiMessages, RefusesWhatCannotBeDelivered) {
    Recorder rec;
    const ui::CopyData data{1, 3, "abc"};
    struct Case {
        const char* what;
        Hwnd hwnd;
        ui::Uint message;
    };
    // A handle's bits from 20 up name a process slot: slot 4000 is held by no process, while
    // rec.hwnd + 1000 stays in our slot but names no window.
    const Case cases[] = {
        {"no window", 0, ui::WM_USER},
        {"handle of a slot no process holds", (4000u << 20) | 1u, ui::WM_USER},
        {"unused handle of our own slot", rec.hwnd + 1000, ui::WM_USER},
        {"copy data cannot be posted", rec.hwnd, ui::WM_COPYDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case passes a pointer to data, but only WM_COPYDATA reads it; it is refused for
        // posting even to a live window, so the is_window and send checks skip that case.
        EXPECT_FALSE(ui::post_message(c.hwnd, c.message, 0, reinterpret_cast<ui::LParam>(&data)));
        if (c.message != ui::WM_COPYDATA) {
            EXPECT_FALSE(ui::is_window(c.hwnd));
            EXPECT_FALSE(ui::send_message_timeout(c.hwnd, c.message, 0, 0, 100).has_value());
        }
    }
}

// Another process's messages whose parameters would be pointers into its memory never reach a
// procedure here, whether it sends them through the window layer or writes the request itself;
// the private messages that carry numbers, and a control command without a data block, still do.
TEST(UiMessages, PointerMessagesFromAnotherProcessAreRefused) {
    Recorder rec;
    struct Case {
        ui::Uint message;
        ui::WParam wParam;
        ui::LParam lParam;
        bool crosses;
    };
    // crosses marks the pairs the peer should get through, and also sets the peer's expected exit
    // code: 0 when delivered, 1 when refused.
    const Case cases[] = {
        {ui::WM_PAINT, 0x1000, 0, false},        {ui::WM_DRAWITEM, 7, 0x1000, false},
        {ui::WM_MEASUREITEM, 0, 0x1000, false},  {ui::WM_CREATE, 0, 0x1000, false},
        {ui::WM_INITDIALOG, 0, 0x1000, false},   {ui::WM_USER, 21, 0x1000, false},
        {ui::WM_USER, 3, 0, true},               {ui::WM_USER + 6, 0, 0, true},
        {ui::WM_USER + 30, 0, 0x1000, true},
    };
    // Each case is tried four ways: the peer posts or sends through the window layer, or writes
    // the post or send request itself.
    const std::vector<std::vector<std::string>> modes = {{"post"}, {"send"}, {"raw", "post"}, {"raw", "send"}};
    for (const Case& c : cases) {
        for (const std::vector<std::string>& mode : modes) {
            SCOPED_TRACE(std::to_string(c.message) + " " + mode.back() + (mode.size() > 1 ? " raw" : ""));
            rec.messages.clear();
            std::vector<std::string> args{helper_path("ui_peer")};
            args.insert(args.end(), mode.begin(), mode.end());
            // After its mode words the peer gets our window, the message and both parameters as
            // decimal numbers.
            for (const auto n : {static_cast<long long>(rec.hwnd), static_cast<long long>(c.message),
                                 static_cast<long long>(c.wParam), static_cast<long long>(c.lParam)})
                args.push_back(std::to_string(n));
            ChildProcess peer(args);
            int exit_code = -1;
            // wait_exit(0) checks without waiting; pumping meanwhile lets a send from the peer be
            // answered so the peer can exit.
            ASSERT_TRUE(pump_until([&] { return (exit_code = peer.wait_exit(0)) >= 0; }, kWaitMs));
            EXPECT_EQ(exit_code, c.crosses ? 0 : 1);
            if (c.crosses) {
                ASSERT_TRUE(pump_until([&] { return !rec.received(c.message).empty(); }, kWaitMs));
            }
            // Another 20 ms of pumping gives a refused message the chance to arrive late, so the
            // exact count below would catch it.
            pump_until([] { return false; }, 20);
            EXPECT_EQ(rec.received(c.message).size(), c.crosses ? 1u : 0u);
        }
    }
    EXPECT_TRUE(ui::is_window(rec.hwnd));
}

// The peer announces its window; the test window records everything.
struct PeerFixture {
    // rec is declared before child, so its window exists when the constructor passes rec.hwnd to
    // the peer.
    Recorder rec;
    ChildProcess child;
    Hwnd peer = 0;

    PeerFixture() : child({helper_path("ui_peer"), "echo", std::to_string(rec.hwnd)}) {
        // The peer reports its window in kReady's wParam; if none comes within kWaitMs, peer stays
        // 0 and the tests asserting on it stop.
        pump_until([&] { return !rec.received(peer::kReady).empty(); }, kWaitMs);
        if (!rec.received(peer::kReady).empty()) peer = static_cast<Hwnd>(rec.received(peer::kReady)[0].wParam);
    }
};

TEST(UiMessages, CrossProcessPostSendAndCopyData) {
    PeerFixture f;
    ASSERT_NE(f.peer, 0u);
    // Shifting a handle right by 20 gives its process slot, which must differ between the two
    // processes.
    EXPECT_NE(f.peer >> 20, f.rec.hwnd >> 20) << "each process has its own slot";
    EXPECT_TRUE(ui::is_window(f.peer));
    EXPECT_EQ(ui::window_process_id(f.peer), static_cast<std::uint32_t>(f.child.pid()));
    EXPECT_EQ(ui::window_process_id(f.rec.hwnd), platform::current_process_id());

    // kPing with 41 comes back as kPong carrying 42 and the peer's own handle.
    ASSERT_TRUE(ui::post_message(f.peer, peer::kPing, 41, 0));
    ASSERT_TRUE(pump_until([&] { return !f.rec.received(peer::kPong).empty(); }, kWaitMs));
    EXPECT_EQ(f.rec.received(peer::kPong)[0].wParam, 42u);
    EXPECT_EQ(f.rec.received(peer::kPong)[0].lParam, static_cast<ui::LParam>(f.peer));

    EXPECT_EQ(ui::send_message(f.peer, peer::kDouble, 21, 0), 42);
    // kDouble answers twice its wParam, whether by plain send or with a time-out.
    EXPECT_EQ(ui::send_message_timeout(f.peer, peer::kDouble, 1000, 0, kWaitMs), 2000);

    // The peer answers our copy data by sending its own back from inside its handler; we
    // handle that while waiting for our answer.
    std::string payload(100000, '\0');
    // i * 7 cut to char fills the buffer with a pattern whose first and last bytes differ, so a
    // reversed echo can be checked byte for byte.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
    const ui::CopyData data{0x5150, static_cast<std::uint32_t>(payload.size()), payload.data()};
    // wParam tells the peer where to send its reply; the send returns the 100000 the peer answers,
    // and by then its echo has already been recorded here.
    EXPECT_EQ(ui::send_message(f.peer, ui::WM_COPYDATA, f.rec.hwnd, reinterpret_cast<ui::LParam>(&data)), 100000);
    ASSERT_EQ(f.rec.copydata.size(), 1u);
    EXPECT_EQ(f.rec.copydata[0], std::string(payload.rbegin(), payload.rend()));
    const auto echoed = f.rec.received(ui::WM_COPYDATA);
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_EQ(echoed[0].wParam, static_cast<ui::WParam>(f.peer));

    // A busy peer: the time-out ends the wait, the peer stays usable.
    EXPECT_FALSE(ui::send_message_timeout(f.peer, peer::kHang, 0, 600, 150).has_value());
    EXPECT_EQ(ui::send_message(f.peer, peer::kDouble, 4, 0), 8);

    ASSERT_TRUE(ui::post_message(f.peer, ui::WM_CLOSE, 0, 0));
    // WM_CLOSE makes the peer quit with peer::kExitCode, after which its handle is no window.
    EXPECT_EQ(f.child.wait_exit(kWaitMs), peer::kExitCode);
    EXPECT_FALSE(ui::is_window(f.peer));
}

TEST(UiMessages, CrossProcessUnderALongRoot) {
    // Two 120-character components make the root path long; VQR_ROOT is set before the fixture
    // starts its peer.
    const auto root = test_root() / std::string(120, 'r') / std::string(120, 'o');
    std::filesystem::create_directories(root);
    std::filesystem::permissions(root, std::filesystem::perms::owner_all);
    ::setenv("VQR_ROOT", root.c_str(), 1);
    PeerFixture f;
    ASSERT_NE(f.rec.hwnd, 0u);
    ASSERT_NE(f.peer, 0u);
    EXPECT_EQ(ui::send_message(f.peer, peer::kDouble, 21, 0), 42);
    ASSERT_TRUE(ui::post_message(f.peer, ui::WM_CLOSE, 0, 0));
    EXPECT_EQ(f.child.wait_exit(kWaitMs), peer::kExitCode);
}

TEST(UiMessages, KilledProcessHandlesAreNoWindowsAndAreNotReused) {
    PeerFixture first;
    ASSERT_NE(first.peer, 0u);
    ASSERT_TRUE(ui::is_window(first.peer));
    // Right after the kill the handle is dead: no owning process, posts refused and sends answered
    // with 0.
    first.child.kill_now();
    EXPECT_FALSE(ui::is_window(first.peer));
    EXPECT_EQ(ui::window_process_id(first.peer), 0u);
    EXPECT_FALSE(ui::post_message(first.peer, peer::kPing, 0, 0));
    EXPECT_EQ(ui::send_message(first.peer, peer::kDouble, 1, 0), 0);

    // The next process takes the freed slot and goes on counting from where the dead one stopped.
    ChildProcess second({helper_path("ui_peer"), "echo", std::to_string(first.rec.hwnd)});
    // The second peer reports to the same recorder, so its kReady is the second one received.
    ASSERT_TRUE(pump_until([&] { return first.rec.received(peer::kReady).size() == 2; }, kWaitMs));
    const Hwnd next = static_cast<Hwnd>(first.rec.received(peer::kReady)[1].wParam);
    EXPECT_EQ(next >> 20, first.peer >> 20);
    EXPECT_GT(next, first.peer);
    EXPECT_TRUE(ui::is_window(next));
    EXPECT_FALSE(ui::is_window(first.peer));
}

}  // namespace
}  // namespace vqr::test

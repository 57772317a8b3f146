#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/file.h"
#include "platform/kernel/named_event.h"
#include "platform/ui/messages.h"
#include "progress/progress_messages.h"
#include "progress/watch_dog.h"
#include "tests/progress/meter/notices.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Records when the emergency procedure ran.
struct Emergencies {
    std::mutex mutex;
    std::vector<Clock::time_point> calls;

    std::function<void()> proc() {
        return [this] {
            std::lock_guard lock(mutex);
            calls.push_back(Clock::now());
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

TEST(WatchDogTest, EventNameTurnsBackslashesIntoSlashes) {
    EXPECT_EQ(CWatchDog::EventName("VQR Inkjet 1"), "WatchDogPeriodEvent_VQR Inkjet 1");
    EXPECT_EQ(CWatchDog::EventName("\\\\server\\VQR Inkjet 1"), "WatchDogPeriodEvent_//server/VQR Inkjet 1");
}

TEST(WatchDogTest, PeriodKeepsPositiveValuesOnlyAndShutdownRestoresIt) {
    CWatchDog dog;
    EXPECT_EQ(dog.GetPeriodSecond(), 180);
    for (const int bad : {0, -5}) {
        dog.SetPeriodSecond(45);
        dog.SetPeriodSecond(bad);
        EXPECT_EQ(dog.GetPeriodSecond(), 45);
    }
    EXPECT_TRUE(dog.Wakeup("P", {}));
    dog.Shutdown();
    EXPECT_FALSE(dog.IsRunning());
    EXPECT_EQ(dog.GetPeriodSecond(), 180);
}

// Activity within every period keeps the emergency away; silence calls it once per period; the
// shared event of the printer exists while watching.
TEST(WatchDogTest, EmergencyOnlyAfterAWholePeriodWithoutActivity) {
    Emergencies e;
    CWatchDog dog;
    dog.Reset();
    dog.SetPeriodSecond(1);
    ASSERT_TRUE(dog.Wakeup("\\\\srv\\VQR Inkjet 1", e.proc()));
    EXPECT_FALSE(dog.Wakeup("\\\\srv\\VQR Inkjet 1", e.proc()));  // already watching
    EXPECT_TRUE(platform::NamedEvent::open("WatchDogPeriodEvent_//srv/VQR Inkjet 1").has_value());
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(milliseconds(300));
        dog.IncrementCounter();
    }
    EXPECT_EQ(e.count(), 0u);
    const auto silent = Clock::now();
    std::this_thread::sleep_for(milliseconds(3500));
    dog.Shutdown();
    const auto after = e.count();
    ASSERT_GE(after, 2u);
    ASSERT_LE(after, 4u);
    std::lock_guard lock(e.mutex);
    EXPECT_GE(e.calls[0] - silent, milliseconds(500));
    for (std::size_t i = 1; i < e.calls.size(); ++i) EXPECT_GE(e.calls[i] - e.calls[i - 1], milliseconds(900));
    EXPECT_FALSE(platform::NamedEvent::open("WatchDogPeriodEvent_//srv/VQR Inkjet 1").has_value());
}

// A reset at counter 0 ends the wait without activity: the emergency runs at once.
TEST(WatchDogTest, ResetAtZeroCallsTheEmergencyEarly) {
    Emergencies e;
    CWatchDog dog;
    dog.SetPeriodSecond(60);
    ASSERT_TRUE(dog.Wakeup("P", e.proc()));
    std::this_thread::sleep_for(milliseconds(300));
    dog.Reset();
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (e.count() == 0 && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(e.count(), 1u);
    const auto start = Clock::now();
    dog.Shutdown();  // wakes the 60 s wait at once
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    // A fresh start watches again with the default period.
    EXPECT_TRUE(dog.Wakeup("P", e.proc()));
    EXPECT_EQ(dog.GetPeriodSecond(), 180);
}

// Two windows of one printer share the watchdog's event. The second's watch thread wakes on the
// first's shutdown signal and resets the event at once; the first must still see the signal and
// not wait out its period.
TEST(WatchDogTest, ShutdownIsNotLostToASecondWatchdogOfThePrinter) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        CWatchDog first;
        CWatchDog second;
        first.SetPeriodSecond(60);
        second.SetPeriodSecond(60);
        ASSERT_TRUE(first.Wakeup("VQR Inkjet 1", {}));
        ASSERT_TRUE(second.Wakeup("VQR Inkjet 1", {}));
        std::this_thread::sleep_for(milliseconds(100));  // both threads inside their wait
        const auto start = Clock::now();
        first.Shutdown();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    }
}

// Without its named event (here a file stands where the objects folder belongs) the watch thread
// sleeps through each period and still calls the emergency procedure; a shutdown wakes it at once.
TEST(WatchDogTest, WithoutItsEventTheWatchStillRunsAndStopsAtOnce) {
    ASSERT_TRUE(platform::write_file(test::test_root() / "objects", ""));
    Emergencies emergencies;
    CWatchDog dog;
    dog.SetPeriodSecond(1);
    ASSERT_TRUE(dog.Wakeup("VQR Inkjet 1", emergencies.proc()));
    EXPECT_FALSE(platform::NamedEvent::open(CWatchDog::EventName("VQR Inkjet 1")).has_value());
    ASSERT_TRUE(test::wait_until([&] { return emergencies.count() >= 1; }, 5000));
    dog.SetPeriodSecond(60);
    std::this_thread::sleep_for(milliseconds(1200));  // inside a sleep of the long period
    const auto start = Clock::now();
    dog.Shutdown();
    // Far below the period it would otherwise sleep out; loaded machines take a while to switch.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

// The status window's emergency handling posts WM_USERUPDATE (wParam 1) to its window from the
// watch thread; the message reaches a real window of another process.
TEST(WatchDogTest, EmergencyPostsTheUpdateRequestToAWindow) {
    test::NoticeWindow window;
    CWatchDog dog;
    dog.SetPeriodSecond(1);
    ASSERT_TRUE(dog.Wakeup("VQR Inkjet 1", [&] { platform::ui::post_message(window.hwnd(), WM_USERUPDATE, 1, 0); }));
    const auto n = window.next(WM_USERUPDATE);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->message, 1074u);
    EXPECT_EQ(n->wParam, 1u);
    dog.Shutdown();
}

}  // namespace
}  // namespace vqr

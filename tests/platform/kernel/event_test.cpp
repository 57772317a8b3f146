/*
 * Tests named events through separate handles on one name: manual and automatic reset, and later
 * creates that join an existing event and keep its kind and state. It also checks that the event
 * ends with its last handle and that set wakes waiters in other threads that hold their own
 * handles. Threads report through atomics that test::wait_until polls.
 */
#include "platform/kernel/named_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/kernel/wait.h"
#include "tests/support/test_env.h"

namespace vqr::platform {
namespace {

using namespace std::chrono_literals;

// One row of the reset table: the reset kind, whether the event starts signalled, and whether a
// second wait succeeds after a first.
struct ResetCase {
    EventReset reset;
    bool initiallySet;
    bool secondWait;  // after one successful wait, does another succeed?
};

TEST(NamedEvent, ManualAndAutomaticReset) {
    const ResetCase cases[] = {
        {EventReset::manual, false, true},
        {EventReset::manual, true, true},
        {EventReset::automatic, false, false},
        {EventReset::automatic, true, false},
    };
    for (const auto& c : cases) {
        // Labels each case by combining the reset kind's integer value with the initial state.
        SCOPED_TRACE(static_cast<int>(c.reset) * 2 + c.initiallySet);
        bool existed = true;
        auto a = NamedEvent::create("WatchDogPeriodEvent_printer", c.reset, c.initiallySet, &existed);
        ASSERT_TRUE(a.has_value());
        EXPECT_FALSE(existed);
        auto b = NamedEvent::open("WatchDogPeriodEvent_printer");
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(b->wait(0), c.initiallySet);
        ASSERT_TRUE(a->reset());
        EXPECT_FALSE(b->wait(20));
        ASSERT_TRUE(a->set());
        EXPECT_TRUE(b->wait(0));
        EXPECT_EQ(a->wait(0), c.secondWait);  // the other handle sees the same state
        ASSERT_TRUE(b->set());
        ASSERT_TRUE(b->reset());
        // Either handle may set or reset; b's reset clears what b set, and a sees the cleared
        // state.
        EXPECT_FALSE(a->wait(0));
    }
}

TEST(NamedEvent, OpenersKeepTheCreatorsKindAndStateAndTheLastCloseEndsIt) {
    auto a = NamedEvent::create("kept", EventReset::manual, true);
    ASSERT_TRUE(a.has_value());
    bool existed = false;
    auto b = NamedEvent::create("kept", EventReset::automatic, false, &existed);
    ASSERT_TRUE(b.has_value());
    EXPECT_TRUE(existed);
    // Both zero-timeout waits succeed because the event kept the creator's manual reset and set
    // state, not the automatic and unset settings asked for here.
    EXPECT_TRUE(b->wait(0));
    EXPECT_TRUE(b->wait(0));  // still manual reset
    a.reset();
    b.reset();
    // With both handles closed the name is gone, so open fails and the next create reports existed
    // false and uses its own settings.
    EXPECT_FALSE(NamedEvent::open("kept").has_value());
    auto c = NamedEvent::create("kept", EventReset::automatic, false, &existed);
    ASSERT_TRUE(c.has_value());
    EXPECT_FALSE(existed);
    EXPECT_FALSE(c->wait(0));
}

TEST(NamedEvent, ManualSetWakesWaitersEvenWhenResetAtOnce) {
    // Two watchers of one printer share a manual-reset event, and either may reset it the moment
    // after the other set it: a waiter of that moment must still wake.
    auto owner = NamedEvent::create("pulse", EventReset::manual, false);
    ASSERT_TRUE(owner.has_value());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::atomic<bool> waiting{false};
        std::atomic<bool> woken{false};
        std::thread waiter([&] {
            auto mine = NamedEvent::open("pulse");
            ASSERT_TRUE(mine.has_value());
            waiting = true;
            woken = mine->wait(10000);
        });
        ASSERT_TRUE(test::wait_until([&] { return waiting.load(); }, 5000));
        std::this_thread::sleep_for(50ms);  // inside the wait by now
        // A set followed at once by a reset must still wake the waiter already inside wait; a wait
        // that only sampled the state could miss it.
        ASSERT_TRUE(owner->set());
        ASSERT_TRUE(owner->reset());
        waiter.join();
        EXPECT_TRUE(woken);
    }
}

TEST(NamedEvent, SetWakesWaitersOfOtherHandles) {
    auto owner = NamedEvent::create("wake", EventReset::automatic, false);
    ASSERT_TRUE(owner.has_value());
    constexpr int kWaiters = 4;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    waiters.reserve(kWaiters);
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            auto mine = NamedEvent::open("wake");
            ASSERT_TRUE(mine.has_value());
            // Each thread opens its own handle, so every wake has to cross handles.
            if (mine->wait(kInfinite)) ++woken;
        });
    }
    // Each set of an automatic-reset event lets exactly one waiter through.
    for (int i = 1; i <= kWaiters; ++i) {
        std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(owner->set());
        // Waits for the count to reach i, then sleeps and checks it stayed at i, so a single set
        // released no second waiter.
        ASSERT_TRUE(test::wait_until([&] { return woken == i; }, 5000));
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(woken, i);
    }
    for (auto& t : waiters) t.join();
}

}  // namespace
}  // namespace vqr::platform

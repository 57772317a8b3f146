/*
 * Tests named semaphores whose count is at most one and is shared by every handle on the name. A
 * release succeeds only on the handle that took the count, from any of its threads. Closing that
 * handle gives the count back, and threads sharing one handle still take it only once.
 */
#include "platform/kernel/named_semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/kernel/named_mutex.h"
#include "platform/kernel/wait.h"

namespace vqr::platform {
namespace {

using namespace std::chrono_literals;

TEST(NamedSemaphore, OneCountSharedByAllHandles) {
    EXPECT_FALSE(NamedSemaphore::open("VQR_UtyCall_OBJ_printer").has_value());
    bool existed = true;
    auto a = NamedSemaphore::create("VQR_UtyCall_OBJ_printer", &existed);
    ASSERT_TRUE(a.has_value());
    EXPECT_FALSE(existed);
    auto b = NamedSemaphore::create("VQR_UtyCall_OBJ_printer", &existed);
    ASSERT_TRUE(b.has_value());
    EXPECT_TRUE(existed);

    EXPECT_FALSE(a->release());  // the count is available: nothing to give back
    EXPECT_TRUE(a->try_acquire());
    EXPECT_FALSE(a->try_acquire());  // maximum count 1, also for the holding handle
    EXPECT_FALSE(b->try_acquire());
    EXPECT_FALSE(b->acquire(30));
    // b cannot give back a count that a took.
    EXPECT_FALSE(b->release());
    EXPECT_TRUE(a->release());
    EXPECT_FALSE(a->release());
    EXPECT_TRUE(b->try_acquire());
    EXPECT_FALSE(a->try_acquire());

    // Same name, other kind: a separate object.
    EXPECT_FALSE(NamedMutex::exists("VQR_UtyCall_OBJ_printer"));

    b.reset();  // a closing holder gives the count back
    EXPECT_TRUE(a->try_acquire());
}

TEST(NamedSemaphore, AnotherThreadOfTheHolderReleasesAndWaitersWake) {
    auto holder = NamedSemaphore::create("run lock");
    auto other = NamedSemaphore::open("run lock");
    ASSERT_TRUE(holder && other);
    ASSERT_TRUE(holder->try_acquire());

    std::atomic<bool> got{false};
    // The waiter, on its own handle, blocks until the worker thread releases through the holder's
    // handle.
    std::thread waiter([&] { got = other->acquire(kInfinite); });
    std::thread worker([&] {
        std::this_thread::sleep_for(30ms);
        EXPECT_TRUE(holder->release());
    });
    worker.join();
    waiter.join();
    EXPECT_TRUE(got);
    // The count now belongs to other, so holder cannot take it again.
    EXPECT_FALSE(holder->try_acquire());
}

TEST(NamedSemaphore, ThreadsSharingOneHandleNeverBothTakeTheCount) {
    auto s = NamedSemaphore::create("shared handle");
    ASSERT_TRUE(s.has_value());
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    // Eight threads race on one handle, and exactly one try_acquire may win.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { taken += s->try_acquire() ? 1 : 0; });
    for (auto& t : threads) t.join();
    EXPECT_EQ(taken, 1);
}

}  // namespace
}  // namespace vqr::platform

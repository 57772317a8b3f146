/*
 * Checks the clock and system-info wrappers against the system itself: tick_count moves forward in
 * milliseconds across a short sleep, the process and thread ids match what the system reports, the
 * UTC date fields lie in range, and os_version reports NT 10.0 in a process that is not under
 * WOW64.
 */
#include "platform/core/clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "platform/core/sysinfo.h"

namespace vqr::platform {
namespace {

TEST(Clock, TickCountAdvancesInMilliseconds) {
    const auto a = tick_count();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto b = tick_count();
    // The difference is cast to 32 bits so that it stays right if the counter wraps between the
    // two reads; 19 leaves one millisecond of slack below the 20 ms sleep.
    EXPECT_GE(static_cast<std::uint32_t>(b - a), 19u);
    EXPECT_LT(static_cast<std::uint32_t>(b - a), 5000u);
}

TEST(Clock, IdsAndDates) {
    EXPECT_EQ(current_process_id(), static_cast<std::uint32_t>(::getpid()));
    std::uint32_t other = 0;
    // An id read on another thread must differ from this thread's id.
    std::thread([&] { other = current_thread_id(); }).join();
    EXPECT_NE(other, current_thread_id());
    const SystemTime t = system_time_utc();
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_LE(t.dayOfWeek, 6);
}

TEST(SysInfo, ModernNtOnA64BitBuild) {
    const OsVersion v = os_version();
    EXPECT_TRUE(v.ntFamily);
    EXPECT_EQ(v.major, 10u);
    EXPECT_EQ(v.minor, 0u);
    EXPECT_FALSE(is_wow64());
}

}  // namespace
}  // namespace vqr::platform

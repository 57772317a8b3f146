/*
 * Wraps POSIX clocks and ids: a 32-bit millisecond tick from the monotonic clock, wall time split
 * into calendar fields in UTC or local time, and the process and kernel thread ids.
 */
#include "platform/core/clock.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace vqr::platform {
namespace {

// struct tm counts years from 1900 and months from 0, so January (tm_mon 0) becomes 1;
// milliseconds come from the nanoseconds, and 999,999,999 ns gives 999.
SystemTime split(const timespec& ts, bool local) {
    struct tm t {};
    if (local) {
        localtime_r(&ts.tv_sec, &t);
    } else {
        gmtime_r(&ts.tv_sec, &t);
    }
    return SystemTime{static_cast<std::uint16_t>(t.tm_year + 1900), static_cast<std::uint16_t>(t.tm_mon + 1),
                      static_cast<std::uint16_t>(t.tm_wday),        static_cast<std::uint16_t>(t.tm_mday),
                      static_cast<std::uint16_t>(t.tm_hour),        static_cast<std::uint16_t>(t.tm_min),
                      static_cast<std::uint16_t>(t.tm_sec),         static_cast<std::uint16_t>(ts.tv_nsec / 1000000)};
}

timespec now_realtime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

}  // namespace

std::uint32_t tick_count() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 5 s and 250,000,000 ns give 5250 ms; the cast to 32 bits wraps after 2^32 ms, about 49.7
    // days.
    const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

SystemTime system_time_utc() { return split(now_realtime(), false); }
SystemTime system_time_local() { return split(now_realtime(), true); }

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }
// gettid through syscall gives the kernel's id for the thread, which differs per thread even
// within one process.
std::uint32_t current_thread_id() { return static_cast<std::uint32_t>(::syscall(SYS_gettid)); }

}  // namespace vqr::platform

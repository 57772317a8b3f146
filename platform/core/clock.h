#pragma once
// Time and identity of the running process and thread.
#include <cstdint>

namespace vqr::platform {

// Milliseconds since boot, wrapping at 2^32 like the Windows tick count.
std::uint32_t tick_count();

// Calendar time split into fields, as the system-time structure has them.
struct SystemTime {
    std::uint16_t year;
    std::uint16_t month;      // 1-12
    std::uint16_t dayOfWeek;  // 0 = Sunday
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint16_t milliseconds;
};

SystemTime system_time_utc();
SystemTime system_time_local();

std::uint32_t current_process_id();
std::uint32_t current_thread_id();

}  // namespace vqr::platform

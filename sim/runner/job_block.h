#pragma once
// The job-data record hosts hand to the library (PrStartView's job block, the status window's
// WM_COPYDATA request): six 32-bit words (size, table offset, table size, reserved, entry count,
// flag count), one 16-byte entry per item (data offset, data size, type, reserved), the flag
// bytes behind the table, then the items' data.
#include <cstdint>
#include <optional>
#include <vector>

namespace vqr::sim {

inline constexpr std::uint32_t kJobBlockJobId = 10;   // the job id as UTF-16 decimal text
inline constexpr std::uint32_t kJobBlockOption = 11;  // the option as UTF-16 decimal text
// The option that asks the window to show the job's progress.
inline constexpr std::uint32_t kJobOptionShow = 1;

// A block with the items that are given, in that order, and the flag bytes.
std::vector<std::uint8_t> make_job_block(std::optional<std::uint32_t> job, std::optional<std::uint32_t> option,
                                         const std::vector<std::uint8_t>& flags = {});

}  // namespace vqr::sim

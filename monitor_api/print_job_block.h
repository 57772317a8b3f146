#pragma once
// PrintJobBlock: the job description a host may pass to PrMonitoringStart. 32-bit little-endian
// words: block size (0: no block), table offset, table size, reserved, entry count, flag count;
// the table holds 16-byte entries (data offset from the block start, 0 for none; data size; data
// type; reserved) and the flag bytes follow the table.
#include <cstdint>
#include <optional>

namespace vqr {

inline constexpr std::uint32_t JOBBLOCK_TYPE_JOB_ID = 10;    // the job id as a UTF-16 decimal text
inline constexpr std::uint8_t JOBBLOCK_FLAG_PRINT_TO_FILE = 7;

// The job that a block prints to a file: the block holds a flag byte 7 and an entry of type 10
// whose text is the job id. The block is copied (its first word gives the size) before it is
// read; entries that do not lie inside the table, and data outside the block, count as no data.
// nullopt for a null or empty block or one that does not print to a file.
std::optional<std::uint32_t> ReadPrintToFileJob(const void* pBlock);

}  // namespace vqr

#pragma once
// PrintJobBlock: the job description a host may pass to PrMonitoringStart. 32-bit little-endian
// words: block size (0: no block), table offset, table size, reserved, entry count, flag count;
// the table holds 16-byte entries (data offset from the block start, 0 for none; data size; data
// type; reserved) and the flag bytes follow the table.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vqr {

inline constexpr std::uint32_t JOBBLOCK_TYPE_JOB_ID = 10;    // the job id as a UTF-16 decimal text
inline constexpr std::uint32_t JOBBLOCK_TYPE_OPTION = 11;    // the job's option as a UTF-16 decimal text
inline constexpr std::uint8_t JOBBLOCK_FLAG_PRINT_TO_FILE = 7;
inline constexpr std::uint8_t JOBBLOCK_FLAG_NO_REQUEST = 8;  // the block asks the status window for nothing

// What a block holds: its flag bytes and the first job id and option entries whose texts convert.
struct JobBlockContent {
    std::vector<std::uint8_t> aFlags;
    std::optional<std::uint32_t> dwJobId;
    std::optional<std::uint32_t> dwOption;
    bool HasFlag(std::uint8_t byFlag) const;
};

// Reads a block of which at most nAvailable bytes can be read: the block is copied (its first
// word gives the size, cut to nAvailable) before it is read; entries that do not lie inside the
// table, and data outside the copy, count as no data. nullopt for a null block or one shorter
// than its header.
std::optional<JobBlockContent> ReadJobBlock(const void* pBlock, std::size_t nAvailable);

// The job that a block prints to a file: the block holds a flag byte 7 and an entry of type 10
// whose text is the job id. Only the block's own size word bounds it (the host gives no size).
// nullopt for a null or empty block or one that does not print to a file.
std::optional<std::uint32_t> ReadPrintToFileJob(const void* pBlock);

}  // namespace vqr

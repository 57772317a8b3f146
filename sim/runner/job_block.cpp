/*
 * Builds the job-data record byte by byte. The header and entry table are first allocated as
 * zeros, the flag bytes are appended, and then each item's value is appended as little-endian
 * UTF-16 decimal text with a two-byte terminator while its entry gets offset, size and type. The
 * header words are written last, once the total size is known, and words 12 of the header and of
 * each entry stay zero.
 */
#include "sim/runner/job_block.h"

#include <string>

namespace vqr::sim {
namespace {

// Writes little-endian whatever the host order is: 0x01020304 becomes bytes 04 03 02 01. The
// caller must leave four bytes at `at`.
void put_word(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) block[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Example with job 7, option 1 and no flags: the table is 32 bytes, so the data starts at 56. "7"
// takes bytes 56..59, giving entry {56, 4, 10}, and "1" takes 60..63, giving {60, 4, 11}, for a
// total size of 64.
std::vector<std::uint8_t> make_job_block(std::optional<std::uint32_t> job, std::optional<std::uint32_t> option,
                                         const std::vector<std::uint8_t>& flags) {
    struct Item {
        std::uint32_t type;
        std::uint32_t value;
    };
    std::vector<Item> items;
    if (job) items.push_back({kJobBlockJobId, *job});
    if (option) items.push_back({kJobBlockOption, *option});
    constexpr std::uint32_t kHeader = 24, kEntry = 16;
    const auto table_size = static_cast<std::uint32_t>(items.size()) * kEntry;
    std::vector<std::uint8_t> block(kHeader + table_size);
    block.insert(block.end(), flags.begin(), flags.end());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string digits = std::to_string(items[i].value);
        // Offsets are taken from the growing block, so each item lands right after the flags and
        // the items before it.
        const auto offset = static_cast<std::uint32_t>(block.size());
        for (const char c : digits) block.insert(block.end(), {static_cast<std::uint8_t>(c), 0});
        block.insert(block.end(), {0, 0});
        const std::size_t entry = kHeader + i * kEntry;
        put_word(block, entry, offset);
        put_word(block, entry + 4, static_cast<std::uint32_t>(block.size()) - offset);
        put_word(block, entry + 8, items[i].type);
    }
    put_word(block, 0, static_cast<std::uint32_t>(block.size()));
    put_word(block, 4, kHeader);
    put_word(block, 8, table_size);
    put_word(block, 16, static_cast<std::uint32_t>(items.size()));
    put_word(block, 20, static_cast<std::uint32_t>(flags.size()));
    return block;
}

}  // namespace vqr::sim

// The job block reader on hand-made blocks, including ones that lie about their sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "session/print_job_block.h"
#include "tests/monitor_api/job_block.h"

namespace vqr {
namespace {

using Block = test::JobBlock;

// One row of the table: the type and flag the Block is built with, an optional function that
// rewrites bytes after the constructor has filled the block, and the job number the reader must
// return, or nullopt when it must find none.
struct BlockCase {
    const char* name;
    std::uint32_t type;
    std::uint8_t flag;
    void (*tamper)(Block&);
    std::optional<std::uint32_t> job;
};

class PrintJobBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(PrintJobBlock, FindsThePrintToFileJob) {
    Block b(GetParam().type, GetParam().flag);
    // The tamper runs after construction, so its bytes replace what the constructor wrote; a null
    // tamper tests the block exactly as built.
    if (GetParam().tamper) GetParam().tamper(b);
    EXPECT_EQ(ReadPrintToFileJob(b.bytes.data()), GetParam().job);
}

// HugeEntryCount is the one tampered row that still expects job 1234, so an oversized entry count
// must not stop the reader. The last lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Blocks, PrintJobBlock,
    ::testing::Values(
        BlockCase{"PrintToFile", 10, 7, nullptr, 1234u},
        BlockCase{"NoFlag7", 10, 3, nullptr, std::nullopt},
        BlockCase{"NoJobEntry", 9, 7, nullptr, std::nullopt},
        BlockCase{"SizeZeroIsNoBlock", 10, 7, [](Block& b) { b.Put(0, 0); }, std::nullopt},
        BlockCase{"EntryOutsideTableSize", 10, 7, [](Block& b) { b.Put(8, 8); b.bytes[32] = 7; }, std::nullopt},
        BlockCase{"DataBeyondBlock", 10, 7, [](Block& b) { b.Put(24, 0x7FFFFFF0); }, std::nullopt},
        BlockCase{"HugeEntryCount", 10, 7, [](Block& b) { b.Put(16, 0xFFFFFFFF); }, 1234u},
        BlockCase{"TableBeyondBlock", 10, 7, [](Block& b) { b.Put(4, 0xFFFFFFF0); }, std::nullopt},
        BlockCase{"NoDigits", 10, 7, [](Block& b) { std::memcpy(b.bytes.data() + 44, u"x", 2); }, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A null block pointer gives nullopt rather than a read.
TEST(PrintJobBlockNull, NullIsNoBlock) { EXPECT_EQ(ReadPrintToFileJob(nullptr), std::nullopt); }

}  // namespace
}  // namespace vqr

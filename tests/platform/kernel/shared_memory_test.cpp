/*
 * Tests named shared memory segments. The creator fixes the size, and later creates or opens get
 * that size and the same initially zeroed bytes. map takes an offset and a length that must lie
 * within the segment. A segment lives while any handle or view on it remains. Its /dev/shm name
 * carries the effective user id, the root tag and the escaped name, so another VQR_ROOT sees other
 * segments.
 */
#include "platform/kernel/shared_memory.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/root.h"
#include "tests/support/test_env.h"

namespace vqr::platform {
namespace {

// Segment size used by most tests: exactly 500 records, since 1054 × 500 is 527000.
constexpr std::size_t kMapFileSize = 527000;
constexpr std::size_t kRecordSize = 1054;

// True when every byte of the view equals value, and also true for an empty view.
bool all_bytes(const SharedView& view, std::byte value) {
    return std::all_of(view.data(), view.data() + view.size(), [value](std::byte b) { return b == value; });
}

TEST(SharedMemory, CreatorAndOpenersShareZeroedMemoryOfTheCreatorsSize) {
    EXPECT_FALSE(SharedMemory::open("VqrV5MapFile_Ink").has_value());
    bool existed = true;
    auto a = SharedMemory::create("VqrV5MapFile_Ink", kMapFileSize, &existed);
    ASSERT_TRUE(a.has_value());
    EXPECT_FALSE(existed);
    EXPECT_EQ(a->size(), kMapFileSize);
    auto whole = a->map();
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(whole->size(), kMapFileSize);
    EXPECT_TRUE(all_bytes(*whole, std::byte{0}));

    // The requested size of 10 is ignored because the segment exists, so b reports the creator's
    // 527000 bytes.
    auto b = SharedMemory::create("VqrV5MapFile_Ink", 10, &existed);
    ASSERT_TRUE(b.has_value());
    EXPECT_TRUE(existed);
    EXPECT_EQ(b->size(), kMapFileSize);
    auto c = SharedMemory::open("VqrV5MapFile_Ink");
    ASSERT_TRUE(c.has_value());

    // A record written through a range view of one handle is seen by another handle's views.
    {
        // This maps bytes 7378 to 8431, the eighth record, and the view ends with its block before
        // the checks below.
        auto record = b->map(kRecordSize * 7, kRecordSize);
        ASSERT_TRUE(record.has_value());
        ASSERT_EQ(record->size(), kRecordSize);
        std::memset(record->data(), 0x11, record->size());
    }
    EXPECT_EQ(whole->data()[kRecordSize * 7], std::byte{0x11});
    EXPECT_EQ(whole->data()[kRecordSize * 8 - 1], std::byte{0x11});
    EXPECT_EQ(whole->data()[kRecordSize * 8], std::byte{0});
    // With only an offset the view runs to the end: 527000 − 1054 leaves exactly one record.
    auto last = c->map(kMapFileSize - kRecordSize);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->size(), kRecordSize);
    last->data()[kRecordSize - 1] = std::byte{0x22};
    EXPECT_EQ(whole->data()[kMapFileSize - 1], std::byte{0x22});
}

TEST(SharedMemory, RangesMustLieInside) {
    auto m = SharedMemory::create("ranges", kMapFileSize);
    ASSERT_TRUE(m.has_value());
    struct Range {
        std::size_t offset, length;
        bool ok;
    };
    // The offset must lie inside the segment and offset plus length must not pass its end, so an
    // empty range at offset 527000 fails. Ranges whose sum would overflow size_t fail as well.
    const Range ranges[] = {
        {0, 0, true},
        {1, 1, true},
        {kMapFileSize - 1, 1, true},
        {kMapFileSize - 1, 0, true},
        {kMapFileSize, 0, false},
        {kMapFileSize - 1, 2, false},
        {0, kMapFileSize + 1, false},
        {1, static_cast<std::size_t>(-1), false},
        {static_cast<std::size_t>(-1), 1, false},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.offset << "+" << r.length);
        EXPECT_EQ(m->map(r.offset, r.length).has_value(), r.ok);
    }
    EXPECT_FALSE(SharedMemory::create("empty", 0).has_value());
    EXPECT_FALSE(SharedMemory::create("", 16).has_value());
}

TEST(SharedMemory, DestroyedWithTheLastHandleOrView) {
    auto m = SharedMemory::create("lifetime", 4096);
    ASSERT_TRUE(m.has_value());
    auto view = m->map();
    ASSERT_TRUE(view.has_value());
    std::memset(view->data(), 0x33, view->size());

    m.reset();  // the view alone keeps the memory
    auto again = SharedMemory::open("lifetime");
    ASSERT_TRUE(again.has_value());
    auto check = again->map();
    ASSERT_TRUE(check.has_value());
    EXPECT_TRUE(all_bytes(*check, std::byte{0x33}));

    check.reset();
    again.reset();
    view.reset();
    // Once the last handle and view are gone the name no longer opens, and a new create starts
    // again from zeros.
    EXPECT_FALSE(SharedMemory::open("lifetime").has_value());
    bool existed = true;
    auto fresh = SharedMemory::create("lifetime", 4096, &existed);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_FALSE(existed);
    auto zero = fresh->map();
    ASSERT_TRUE(zero.has_value());
    EXPECT_TRUE(all_bytes(*zero, std::byte{0}));
}

TEST(SharedMemory, SegmentNamesCarryTheUserAndTheRoot) {
    auto m = SharedMemory::create("per user", 64);
    ASSERT_TRUE(m.has_value());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
        const std::string name = entry.path().filename().string();
        // Filters /dev/shm down to this root's segment; the space in the name appears as %20.
        if (name.find(root_tag()) != std::string::npos && name.ends_with("shm.per%20user")) names.push_back(name);
    }
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "vqr-" + std::to_string(::geteuid()) + "-" + root_tag() + "-shm.per%20user");
}

TEST(SharedMemory, TwoRootsNeverMeet) {
    auto m = SharedMemory::create("per root", 64);
    ASSERT_TRUE(m.has_value());
    const std::string saved = test::test_root().string();
    ::setenv("VQR_ROOT", (test::test_root() / "other").c_str(), 1);
    EXPECT_FALSE(SharedMemory::open("per root").has_value());
    bool existed = true;
    EXPECT_TRUE(SharedMemory::create("per root", 64, &existed).has_value());
    EXPECT_FALSE(existed);
    ::setenv("VQR_ROOT", saved.c_str(), 1);
}

}  // namespace
}  // namespace vqr::platform

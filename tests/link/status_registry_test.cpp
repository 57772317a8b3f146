// The status hand-off in the target key against the real hive, writes that fail included.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "foundation/config/target_keys.h"
#include "link/status_registry.h"
#include "tests/support/refused_writes.h"

namespace vqr::test {
namespace {

// The port the fixture creates a target key for; "USB010" in the tests below is a port that never
// gets a key.
constexpr const char* kPort = "USB009";

class StatusRegistry : public ::testing::Test {
protected:
    // Every test starts from a target key created for kPort with TARGET_KLN. The ASSERT ends the
    // test if creation fails, so no later expectation runs against a missing key.
    void SetUp() override {
        std::string path;
        ASSERT_EQ(CreateTargetKey(kPort, TARGET_KLN, path), CREATE_TARGET_OK);
    }
    // Four bytes shared by the tests; sizeof gives the length 4 passed beside the pointer.
    static constexpr std::uint8_t kReply[] = {'@', 'B', 'D', 'C'};
};

TEST_F(StatusRegistry, StoresTheReply) {
    ASSERT_EQ(SetStatusToRegistry("", kPort, kReply, sizeof kReply, 0x10000005), STATUS_STORED);
    EXPECT_EQ(GetStatusFromRegistry("", kPort), std::vector<std::uint8_t>(std::begin(kReply), std::end(kReply)));
    // For a port whose key was never created, both writers answer STATUS_NO_TARGET_KEY rather than
    // creating one.
    EXPECT_EQ(SetStatusToRegistry("", "USB010", kReply, sizeof kReply, 0x10000005), STATUS_NO_TARGET_KEY);
    EXPECT_EQ(SetStatusAndComStatus("", "USB010", kReply, sizeof kReply, 0x10000005, 1), STATUS_NO_TARGET_KEY);
}

TEST_F(StatusRegistry, StoresAndAnnouncesTheReply) {
    const std::uint8_t kOther[] = {'@', 'B', 'D', 'C', ' '};
    ASSERT_EQ(SetStatusAndComStatus("", kPort, kOther, sizeof kOther, 0x10000005, 1), STATUS_STORED);
    EXPECT_EQ(GetStatusFromRegistry("", kPort), std::vector<std::uint8_t>(std::begin(kOther), std::end(kOther)));
    EXPECT_EQ(GetComStatus("", kPort), 1u);
    SetComStatus("", kPort, 2);
    EXPECT_EQ(GetComStatus("", kPort), 2u);
    // A port without a target key reads as 1, while an existing key that lacks "ComStatus" reads
    // as 2 (see AFailedWriteIsNotAnnounced).
    EXPECT_EQ(GetComStatus("", "USB010"), 1u) << "no target key";
}

// Each value the hand-off writes, refused in turn: the call answers the failure, never STATUS_STORED.
class StatusRegistryRefused : public StatusRegistry, public ::testing::WithParamInterface<const char*> {};

TEST_P(StatusRegistryRefused, AFailedWriteIsReported) {
    ASSERT_NO_FATAL_FAILURE(RefuseValueWrites(GetParam()));
    EXPECT_EQ(SetStatusToRegistry("", kPort, kReply, sizeof kReply, 0x10000005), STATUS_NOT_WRITTEN);
}

// With the announcement: "ComStatus" is written only when both values were stored.
TEST_P(StatusRegistryRefused, AFailedWriteIsNotAnnounced) {
    ASSERT_NO_FATAL_FAILURE(RefuseValueWrites(GetParam()));
    EXPECT_EQ(SetStatusAndComStatus("", kPort, kReply, sizeof kReply, 0x10000005, 1), STATUS_NOT_WRITTEN);
    // "ComStatus" was never written for kPort, so the read gives 2, the answer for an absent value
    // in an existing key.
    EXPECT_EQ(GetComStatus("", kPort), 2u) << "ComStatus is absent";
}

// The name generator turns each parameter into the test suffix, so a failure reads as, e.g.,
// AFailedWriteIsReported/Channel.
INSTANTIATE_TEST_SUITE_P(Values, StatusRegistryRefused, ::testing::Values("Status", "Channel"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace vqr::test

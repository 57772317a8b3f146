// The job checks of the reset command, on host information and status records as the progress
// meter and the status decoder hand them over.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "status_window/detail/job_checks.h"

namespace vqr::test {
namespace {

// The 34 host information bytes: length, m1, then the name (the last two in the tail).
struct RawHost {
    // The first PM_HOSTINFO_BYTES bytes as the progress meter stores them: length, then m1, then
    // the start of the name.
    std::uint8_t byHostInfo[PM_HOSTINFO_BYTES] = {};
    // The two bytes past byHostInfo, low byte first; a 32-byte name spills its last two characters
    // here.
    std::uint16_t wTail = 0;
};

RawHost MakeRawHost(std::uint8_t m1, std::uint8_t byLength, const std::string& name) {
    // The buffer is two bytes longer than byHostInfo so a full-length name can run into the tail.
    // Bytes past the initialisers are zero, and the name is cut at HOSTINFO_NAME_BYTES.
    std::uint8_t bytes[PM_HOSTINFO_BYTES + 2] = {byLength, m1};
    std::memcpy(bytes + 2, name.data(), std::min<std::size_t>(name.size(), HOSTINFO_NAME_BYTES));
    RawHost raw;
    std::memcpy(raw.byHostInfo, bytes, PM_HOSTINFO_BYTES);
    // Packs the tail low byte first: with "...45" as the last two name bytes, '4' lands in the low
    // byte and '5' in the high one.
    raw.wTail = static_cast<std::uint16_t>(bytes[PM_HOSTINFO_BYTES] | (bytes[PM_HOSTINFO_BYTES + 1] << 8));
    return raw;
}

HOSTJOBINFO Host(std::uint8_t m1, std::uint8_t byLength, const std::string& name) {
    const RawHost raw = MakeRawHost(m1, byLength, name);
    HOSTJOBINFO host;
    // The third argument marks the host information as read; a 0 there makes the record invalid,
    // as the test below checks.
    EXPECT_TRUE(ReadHostJobInfo(raw.byHostInfo, raw.wTail, 1, host));
    return host;
}

StatusBuff Reply(std::uint32_t dwJobId, const std::string& name) {
    StatusBuff buff{};
    buff.dwJobID = dwJobId;
    // `buff{}` zero-fills JobName, so a name shorter than STATUS_JOB_NAME_BYTES ends in zeros and
    // a longer one is cut.
    std::memcpy(buff.JobName, name.data(), std::min<std::size_t>(name.size(), STATUS_JOB_NAME_BYTES));
    return buff;
}

TEST(HostJobInfo, NameRunsIntoTheTailAndAnUnreadOrOverlongRecordIsInvalid) {
    const std::string full32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const RawHost raw = MakeRawHost(1, 32, full32);
    HOSTJOBINFO host;
    ASSERT_TRUE(ReadHostJobInfo(raw.byHostInfo, raw.wTail, 1, host));
    EXPECT_EQ(host.m1, 1);
    EXPECT_EQ(host.byLength, 32);
    // All 32 characters come back, so the two held in the tail were joined onto the name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(host.Name), HOSTINFO_NAME_BYTES), full32);

    EXPECT_FALSE(ReadHostJobInfo(raw.byHostInfo, raw.wTail, 0, host));
    // A length of 33 exceeds the 32 name bytes, so the record is rejected even though it was read.
    const RawHost overlong = MakeRawHost(1, 33, full32);
    EXPECT_FALSE(ReadHostJobInfo(overlong.byHostInfo, overlong.wTail, 1, host));
}

TEST(ResetJobCheck, EveryConnectionKindOnMatchingAndDifferingJobs) {
    struct Case {
        const char* what;
        ResetConnection connection;
        bool bEMF;
        HOSTJOBINFO host;
        std::uint32_t dwCurrentJob;
        StatusBuff reply;
        bool bPass;
    };
    const std::string full32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    // Each kind needs the reply's job id to match dwCurrentJob. A network job with m1 = 0 needs
    // the whole name, so host "rep" does not match "report". With m1 = 1, only the first byLength
    // bytes are compared. A shared EMF job and a local job skip the name; a shared raw job checks
    // it.
    const Case cases[] = {
        {"network, same name and job", ResetConnection::Network, false, Host(0, 6, "report"), 7, Reply(7, "report"), true},
        {"network, other name", ResetConnection::Network, false, Host(0, 6, "report"), 7, Reply(7, "photo"), false},
        {"network, name is a prefix of the reply's", ResetConnection::Network, false, Host(0, 3, "rep"), 7, Reply(7, "report"), false},
        {"network, other job", ResetConnection::Network, false, Host(0, 6, "report"), 7, Reply(8, "report"), false},
        {"network, m1=1 compares the first length bytes", ResetConnection::Network, false, Host(1, 3, "repXXX"), 7, Reply(7, "report"), true},
        {"network, m1=1 with a difference inside the length", ResetConnection::Network, false, Host(1, 4, "repX"), 7, Reply(7, "report"), false},
        {"network, m1=1 over all 32 bytes", ResetConnection::Network, false, Host(1, 32, full32), 7, Reply(7, full32), true},
        {"network, 32-byte names without terminator", ResetConnection::Network, false, Host(0, 32, full32), 7, Reply(7, full32), true},
        {"shared, EMF job skips the name", ResetConnection::Share, true, Host(0, 6, "report"), 7, Reply(7, "photo"), true},
        {"shared, EMF job still needs the job id", ResetConnection::Share, true, Host(0, 6, "report"), 7, Reply(9, "report"), false},
        {"shared, raw job checks the name", ResetConnection::Share, false, Host(0, 6, "report"), 7, Reply(7, "photo"), false},
        {"local skips the name", ResetConnection::Local, false, Host(0, 6, "report"), 7, Reply(7, "photo"), true},
        {"local still needs the job id", ResetConnection::Local, false, Host(0, 6, "report"), 7, Reply(6, "report"), false},
    };
    // CheckResetJob takes a trace scope to log under; one scope serves all cases.
    const TraceScope scope("ResetJobCheck");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckResetJob(scope, c.connection, c.bEMF, c.host, c.dwCurrentJob, c.reply), c.bPass);
    }
}

}  // namespace
}  // namespace vqr::test

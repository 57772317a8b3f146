// PrMonitoringStart with a job printed to a file: it follows the job with a progress meter until
// the job has ended and only then returns, opening no session. The virtual printer's jobs stand
// at a wait until someone acknowledges it, so a job that has left the queue was followed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "platform/spooler/spooler.h"
#include "sim/progress/job_model.h"
#include "tests/monitor_api/job_block.h"
#include "tests/monitor_api/session_host.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace spool = platform::spool;
namespace simjobs = sim::progress;

constexpr std::uint32_t kTypeJobId = 10;
constexpr std::uint8_t kFlagToFile = 7;
constexpr std::uint32_t kDuplexWait = 0x4;  // offered to a user; only the meter acknowledges it here

std::optional<simjobs::Job> SimJob(std::uint32_t id) {
    for (auto& j : simjobs::current_jobs())
        if (j.winJobId == id) return j;
    return std::nullopt;
}

bool Spooled(std::uint32_t id) {
    auto spooler = spool::spooler();
    spool::PrinterHandle printer;
    if (!spooler || spooler->open_printer(kPrinter1, printer) != 0) return false;
    spool::JobInfo info;
    return printer.get_job(id, 1, info) == 0;
}

class PrintToFile : public SessionHost {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwitchTraceOn());
        SessionHost::SetUp();
    }
    void TearDown() override {
        if (end_ != nullptr) end_();
    }

    // A job added to the virtual printer's queue with `vqrsim job ... add ARGS`: its spooler id.
    static std::uint32_t SpoolJob(std::vector<std::string> args) {
        args.insert(args.begin(), {"job", kPrinter1, "add"});
        const auto r = run_program(bin_dir() / "vqrsim", args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return static_cast<std::uint32_t>(std::strtoul(r.out.c_str(), nullptr, 10));
    }

    // A job that stands at its first page until its duplex wait is acknowledged.
    static std::uint32_t SpoolStandingJob() {
        return SpoolJob({"--document", "Photo.png", "--pages", "2", "--page-ms", "200", "--wait", "0x4@1"});
    }

    static std::u16string Digits(std::uint32_t id) { return platform::utf8_to_utf16(std::to_string(id)); }

    // A session opened by a start, or none: PrGetChannel finds the printer's channel only in one.
    bool SessionOpen() {
        std::uint32_t channel = 0;
        return getChannel_(&channel) == 0;
    }
};

TEST_F(PrintToFile, ReturnsOnlyAfterTheJobHasPrinted) {
    const std::uint32_t job = SpoolStandingJob();
    ASSERT_NE(job, 0u);
    ASSERT_TRUE(Spooled(job));
    const JobBlock block(kTypeJobId, kFlagToFile, Digits(job));

    EXPECT_EQ(Start(kPrinter1, block.bytes.data()), 1);
    EXPECT_FALSE(SimJob(job).has_value());
    EXPECT_FALSE(Spooled(job));
    EXPECT_FALSE(SessionOpen());
    char line[32];
    std::snprintf(line, sizeof line, "JobID : %08x\n", job);
    EXPECT_NE(TraceLog().find(line), std::string::npos) << line;
}

// A job the spooler does not hold (or no longer holds) is dropped at once: nothing to wait for.
TEST_F(PrintToFile, JobMissingFromTheSpoolerDoesNotHold) {
    const JobBlock block(kTypeJobId, kFlagToFile, u"4242");
    EXPECT_EQ(Start(kPrinter1, block.bytes.data()), 1);
    EXPECT_FALSE(SessionOpen());
    EXPECT_NE(TraceLog().find("JobID : 00001092\n"), std::string::npos);
}

// A job ended from outside ends the wait: cancelled through its follower, or deleted in the
// spooler, the job leaves and the start returns.
TEST_F(PrintToFile, AJobEndedFromOutsideEndsTheWait) {
    struct Case {
        const char* what;
        bool bSpooler;
    } cases[] = {{"cancelled", false}, {"deleted in the spooler", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t job = SpoolJob({"--document", "Long.pdf", "--pages", "2", "--page-ms", "600000"});
        ASSERT_NE(job, 0u);
        const JobBlock block(kTypeJobId, kFlagToFile, Digits(job));
        auto started = std::async(std::launch::async, [&] { return Start(kPrinter1, block.bytes.data()); });
        ASSERT_EQ(started.wait_for(std::chrono::seconds(2)), std::future_status::timeout) << "waits for the job";
        if (c.bSpooler) {
            spool::PrinterHandle printer;
            ASSERT_EQ(spool::spooler()->open_printer(kPrinter1, printer), 0);
            EXPECT_EQ(printer.set_job(job, spool::JOB_CONTROL_DELETE), 0);
        } else {
            const auto r = run_program(bin_dir() / "vqrsim", {"job", kPrinter1, "cancel", std::to_string(job)});
            EXPECT_EQ(r.exit_code, 0) << r.err;
        }
        ASSERT_EQ(started.wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << run_program(bin_dir() / "vqrsim", {"job", kPrinter1, "list"}).out;
        EXPECT_EQ(started.get(), 1);
        EXPECT_FALSE(Spooled(job));
    }
}

// Without the print-to-file flag, or without a job entry, the block describes a job to monitor:
// the session opens at once and nobody follows the job, which keeps standing at its wait.
struct NotToFileCase {
    const char* name;
    std::uint32_t type;
    std::uint8_t flag;
};
class PrintToFileNot : public PrintToFile, public ::testing::WithParamInterface<NotToFileCase> {};

TEST_P(PrintToFileNot, OpensTheSessionWithoutWaiting) {
    const std::uint32_t job = SpoolStandingJob();
    ASSERT_NE(job, 0u);
    const JobBlock block(GetParam().type, GetParam().flag, Digits(job));

    EXPECT_EQ(Start(kPrinter1, block.bytes.data()), 0);
    EXPECT_TRUE(SessionOpen());
    const auto standing = SimJob(job);
    ASSERT_TRUE(standing.has_value());
    EXPECT_EQ(standing->raised, kDuplexWait);
    EXPECT_EQ(TraceLog().find("JobID : "), std::string::npos);
    // The job follower that spooling started ends with the job.
    const auto r = run_program(bin_dir() / "vqrsim", {"job", kPrinter1, "cancel", std::to_string(job)});
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Blocks, PrintToFileNot,
                         ::testing::Values(NotToFileCase{"OtherFlag", kTypeJobId, 3},
                                           NotToFileCase{"NoJobEntry", 9, kFlagToFile}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vqr::test

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "foundation/config/registry_key.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/profile/profile.h"
#include "platform/rpc/binding.h"
#include "platform/spooler/spooler.h"
#include "progress/klma.h"
#include "progress/progress_messages.h"
#include "progress/progress_meter.h"
#include "sim/progress/job_model.h"
#include "tests/progress/meter/notices.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

namespace spool = platform::spool;
namespace simjobs = sim::progress;
using std::chrono::milliseconds;

constexpr const char* kPrinter = "VQR Inkjet 1";
constexpr std::uint32_t kWindowMask = 0xFFFF3EFA;  // the status window's automatic acknowledgement

template <class Pred>
bool eventually(Pred pred, milliseconds limit = milliseconds(20000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return true;
}

// The virtual printer's view of a spooled job; nullopt once it left the model.
std::optional<simjobs::Job> sim_job(std::uint32_t id) {
    for (auto& j : simjobs::current_jobs())
        if (j.winJobId == id) return j;
    return std::nullopt;
}

std::string text(const char16_t* units) { return platform::utf16_to_utf8(std::u16string(units)); }

// The job stands at its first page until the meter's first pass acknowledges the internal bit, so
// the meter has read the job's status before the job reaches a later wait however late it starts.
constexpr const char* kFirstPageHold = "0x80000000@1";

class ProgressMeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto r = test::run_program(test::bin_dir() / "vqrsim", {"install", "--root", test::test_root().string()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }

    static std::uint32_t spool_job(const std::string& printer, std::vector<std::string> options) {
        std::vector<std::string> args = {"job", printer, "add", "--document", "Report.pdf"};
        args.insert(args.end(), options.begin(), options.end());
        const auto r = test::run_program(test::bin_dir() / "vqrsim", args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return static_cast<std::uint32_t>(std::strtoul(r.out.c_str(), nullptr, 10));
    }

    static void start(CProgressMeter& meter, const test::NoticeWindow& window, std::uint32_t mask,
                      const std::string& printer = kPrinter) {
        ASSERT_EQ(meter.Initialize(printer, "USB001"), 1);
        meter.SetParameter(CProgressMeter::PM_PARAM_NOTICEWND, window.hwnd());
        meter.SetParameter(CProgressMeter::PM_PARAM_AUTOCLEAR, mask);
    }

    // A job is spooled, waits at page 2 for a double-sided turn-over, is followed to its end.
    static void follow_with_wait(CProgressMeter& meter, test::NoticeWindow& window, std::uint32_t job) {
        ASSERT_EQ(meter.AddPMJob(job, 1), 1);
        EXPECT_EQ(meter.AddPMJob(job, 1), 0);
        EXPECT_EQ(meter.GetJobCount(), 1);

        const auto wait = window.next(WM_PROGRESSIF_WAIT);
        ASSERT_TRUE(wait.has_value());
        EXPECT_EQ(wait->wParam, 0u);
        EXPECT_EQ(wait->lParam, job);
        std::uint32_t reason = 0;
        ASSERT_EQ(meter.GetWaitReason(&reason), 1);
        EXPECT_EQ(reason, KLM_WAIT_DUPLEX_2);
        ASSERT_TRUE(sim_job(job).has_value());
        EXPECT_EQ(sim_job(job)->raised, KLM_WAIT_DUPLEX_2);  // 0x80000000 was acknowledged at once

        PROGRESS_DATA data{};
        ASSERT_EQ(meter.GetJobStatus(&data), 1);
        EXPECT_EQ(data.dwJobId, job);
        EXPECT_EQ(data.dwParam, 1u);
        EXPECT_EQ(text(data.szDocument), "Report.pdf");
        EXPECT_EQ(text(data.szPaperSource), "Rear tray");
        EXPECT_EQ(text(data.szMediaType), "Plain paper");
        EXPECT_EQ(text(data.szPaperSize), "A4");
        EXPECT_EQ(data.wPaperID[2], 9u);
        EXPECT_EQ(data.dwProgress[1], 100u);
        EXPECT_EQ(data.dwSheet[1], 3u);
        EXPECT_EQ(meter.GetCurrentJob(), job);
        PM_HOSTINFO host{};
        EXPECT_EQ(meter.GetJobHostInfo(nullptr), 0);
        ASSERT_EQ(meter.GetJobHostInfo(&host), 1);
        EXPECT_EQ(host.bHostInfoRead, 1u);
        EXPECT_EQ(host.byHostInfo[1], 0x01);
        EXPECT_EQ(host.wHostInfoTail, 0x3412);

        meter.ClearWaitReason(reason);
        EXPECT_EQ(meter.GetWaitReason(&reason), 0);
        std::uint32_t best = 0;
        ASSERT_TRUE(eventually([&] {
            PROGRESS_DATA d{};
            if (meter.GetJobStatus(&d) == 1) best = std::max(best, d.dwProgress[0]);
            return meter.GetJobCount() == 0;
        }));
        EXPECT_GE(best, 33u);  // sampled once a second: at least past the first page
        EXPECT_TRUE(eventually([&] { return meter.GetJobStatus(nullptr) == 0 && meter.GetCurrentJob() == 0; }));
        EXPECT_FALSE(sim_job(job).has_value());
        const auto rest = window.rest();
        ASSERT_FALSE(rest.empty());
        for (const auto& n : rest) {
            EXPECT_EQ(n.message, WM_PROGRESSIF_STATUS);
            EXPECT_EQ(n.lParam, job);
        }
    }
};

TEST_F(ProgressMeterTest, ModuleModeFollowsAJobWithItsWaitOfferedAndAcknowledged) {
    const std::uint32_t job = spool_job(kPrinter, {"--pages", "3", "--page-ms", "400", "--wait", kFirstPageHold, "--wait", "0x80000004@2"});
    test::NoticeWindow window;
    CProgressMeter meter;
    start(meter, window, kWindowMask);
    EXPECT_EQ(meter.Initialize(kPrinter, "USB001"), 0);
    // The driver's data file names a module that is not there: the default one serves.
    EXPECT_EQ(meter.GetModuleName(), "vqrprog2.dll");
    EXPECT_EQ(meter.GetInterfaceLevel(), 2);
    EXPECT_EQ(meter.GetServiceName(), "KALMO_PM_RPCV2_01");
    follow_with_wait(meter, window, job);
    EXPECT_EQ(meter.GetModuleName(), CProgressMeter::kDefaultModule);
    EXPECT_EQ(meter.GetInterfaceLevel(), 1);
}

// The driver's names of the job's paper come in the user's language.
TEST_F(ProgressMeterTest, PaperNamesAreInTheUsersLanguage) {
    const test::ScopedLocale locale("de_DE.UTF-8");
    const std::uint32_t job = spool_job(kPrinter, {"--pages", "2", "--page-ms", "400", "--wait", kFirstPageHold});
    test::NoticeWindow window;
    CProgressMeter meter;
    start(meter, window, kWindowMask);
    ASSERT_EQ(meter.AddPMJob(job, 1), 1);
    PROGRESS_DATA data{};
    ASSERT_TRUE(eventually([&] { return meter.GetJobStatus(&data) == 1; }));
    EXPECT_EQ(text(data.szPaperSource), "Hinteres Fach");
    EXPECT_EQ(text(data.szMediaType), "Normalpapier");
    EXPECT_TRUE(eventually([&] { return meter.GetJobCount() == 0; }));
}

TEST_F(ProgressMeterTest, RemoteModeFollowsAJobThroughTheService) {
    test::ChildProcess service(test::bin_dir() / "vqrprogsvc", {"--port", "0", "--service", "KALMO_PM_RPCV2_01"});
    const auto ready = service.read_line();
    ASSERT_TRUE(ready.has_value());
    ASSERT_EQ(ready->rfind("ready ", 0), 0u);
    ::setenv("VQR_RPC_PIPE_PORT", ready->substr(6).c_str(), 1);
    const std::string connection = "\\\\127.0.0.1\\VQR Inkjet 1";
    auto s = spool::spooler();
    spool::PrinterInfo p;
    p.printerName = connection;
    p.driverName = "VQR Inkjet Series";
    p.portName = "USB001";
    ASSERT_EQ(s->add_printer(p), 0);
    ASSERT_EQ(s->set_printer_data(connection, {"EMFDespoolingSetting", spool::REG_DWORD, std::string("\x01\0\0\0", 4)}), 0);

    const std::uint32_t job = spool_job(
        connection, {"--pages", "3", "--page-ms", "400", "--wait", kFirstPageHold, "--wait", "0x80000004@2", "--datatype", "NT EMF 1.008"});
    test::NoticeWindow window;
    CProgressMeter meter;
    start(meter, window, kWindowMask, connection);
    follow_with_wait(meter, window, job);
    service.kill(SIGTERM);
    EXPECT_EQ(service.finish().exit_code, 0);
}

// Bits are offered one at a time by priority; what the user interface clears is written back,
// except 0x20 or 0x20000 cleared alone; a cancel taken during the wait deletes the job.
struct WaitStep {
    std::uint32_t offered;      // what GetWaitReason answers before the clear
    std::uint32_t clear;
    std::uint32_t raisedAfter;  // the job's wait word once the worker took the clear
};
struct WaitCase {
    const char* name;
    const char* wait;
    std::vector<WaitStep> steps;
    bool cancelAtEnd;
};
const WaitCase kWaitCases[] = {
    {"ChipCheckBeforeTray", "0x4001@1", {{0x1, 0x1, 0x4000}, {0x4000, 0x4000, 0}}, false},
    {"Bit20AloneStays", "0x24@1", {{0x20, 0x20, 0x24}, {0x4, 0x4, 0x20}}, true},
    {"Bit20WithAnotherBit", "0x24@1", {{0x20, 0x24, 0}}, false},
    {"Bit20000AloneStays", "0x20004@1", {{0x20000, 0x20000, 0x20004}, {0x4, 0x4, 0x20000}}, true},
};

class ProgressMeterWaitTest : public ProgressMeterTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(ProgressMeterWaitTest, WaitBitsAreOfferedByPriorityAndAcknowledgedAsCleared) {
    const WaitCase& c = GetParam();
    const std::uint32_t job = spool_job(kPrinter, {"--pages", "2", "--page-ms", "200", "--wait", c.wait});
    test::NoticeWindow window;
    CProgressMeter meter;
    start(meter, window, 0);
    ASSERT_EQ(meter.AddPMJob(job, 1), 1);
    ASSERT_TRUE(window.next(WM_PROGRESSIF_WAIT).has_value());
    for (const auto& step : c.steps) {
        std::uint32_t reason = 0;
        ASSERT_EQ(meter.GetWaitReason(&reason), 1);
        EXPECT_EQ(reason, step.offered);
        meter.ClearWaitReason(step.clear);
        // The worker looks once a second; give it two looks.
        std::this_thread::sleep_for(milliseconds(2300));
        const auto j = sim_job(job);
        EXPECT_EQ(j ? j->raised : 0u, step.raisedAfter);
    }
    if (c.cancelAtEnd) meter.CancelJob(job, 0x10000);
    EXPECT_TRUE(eventually([&] { return meter.GetJobCount() == 0; }));
    EXPECT_FALSE(sim_job(job).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressMeterWaitTest, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressMeterTest, AcknowledgingEveryBitNeverOffersAWait) {
    const std::uint32_t job = spool_job(kPrinter, {"--pages", "2", "--page-ms", "200", "--wait", "0x4101@1"});
    test::NoticeWindow window;
    CProgressMeter meter;
    start(meter, window, 0xFFFFFFFF);
    ASSERT_EQ(meter.AddPMJob(job, 0), 1);
    ASSERT_TRUE(eventually([&] { return meter.GetJobCount() == 0; }));
    std::uint32_t reason = 0;
    EXPECT_EQ(meter.GetWaitReason(&reason), 0);
    const auto rest = window.rest();
    ASSERT_FALSE(rest.empty());
    for (const auto& n : rest) EXPECT_EQ(n.message, WM_PROGRESSIF_STATUS);
}

// Pause and resume reach the job; a request during a wait (status bit 0x08), a pause of a paused
// job, a resume of a running one and a cancel for another job are dropped; a cancel for the
// tracked job deletes it.
TEST_F(ProgressMeterTest, JobCommandsReachTheTrackedJobOnly) {
    const std::uint32_t job = spool_job(kPrinter, {"--pages", "10", "--page-ms", "1000", "--wait", "0x4@1"});
    test::NoticeWindow window;
    CProgressMeter meter;
    start(meter, window, kWindowMask);
    ASSERT_EQ(meter.AddPMJob(job, 1), 1);
    ASSERT_TRUE(window.next(WM_PROGRESSIF_WAIT).has_value());
    meter.PauseJob(job);
    std::this_thread::sleep_for(milliseconds(2300));
    EXPECT_FALSE(sim_job(job)->paused);
    meter.ClearWaitReason(KLM_WAIT_DUPLEX_2);
    ASSERT_TRUE(eventually([&] { return meter.GetJobStatus(nullptr) == 1; }));

    EXPECT_EQ(sim_job(job)->commands, 0u);

    meter.PauseJob(job);
    ASSERT_TRUE(eventually([&] { return sim_job(job)->paused; }));
    meter.PauseJob(job);
    std::this_thread::sleep_for(milliseconds(2300));
    EXPECT_EQ(sim_job(job)->commands, 1u) << "a paused job is not paused again";
    meter.ResumeJob(job);
    ASSERT_TRUE(eventually([&] { return !sim_job(job)->paused; }));
    meter.ResumeJob(job);
    std::this_thread::sleep_for(milliseconds(2300));
    EXPECT_EQ(sim_job(job)->commands, 2u) << "a running job is not resumed";
    meter.CancelJob(job + 77, 0x10000);
    std::this_thread::sleep_for(milliseconds(2300));
    ASSERT_TRUE(sim_job(job).has_value());
    meter.CancelJob(job, 0x10000);
    ASSERT_TRUE(eventually([&] { return meter.GetJobCount() == 0; }));
    EXPECT_FALSE(sim_job(job).has_value());
}

// The interface reports the queue's first job, which nobody added: it is passed over; the listed
// jobs are tracked in turn by the one worker, the later one added while the first printed. The
// listed jobs stand at their first page until the meter acknowledges their wait, so however slowly
// the jobs are queued, none has printed before the meter follows it.
TEST_F(ProgressMeterTest, OnlyListedJobsAreTrackedInTurn) {
    const std::uint32_t unlisted = spool_job(kPrinter, {"--pages", "2", "--page-ms", "1500"});
    const std::string longName(70, 'd');
    const std::uint32_t first =
        spool_job(kPrinter, {"--pages", "3", "--page-ms", "600", "--document", longName, "--wait", "0x2@1"});
    const std::uint32_t second = spool_job(kPrinter, {"--pages", "3", "--page-ms", "600", "--wait", "0x2@1"});
    test::NoticeWindow window;
    CProgressMeter meter;
    start(meter, window, kWindowMask);
    ASSERT_EQ(meter.AddPMJob(first, 1), 1);
    const auto n = window.next(WM_PROGRESSIF_STATUS);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->lParam, first);
    PROGRESS_DATA data{};
    ASSERT_EQ(meter.GetJobStatus(&data), 1);
    EXPECT_EQ(text(data.szDocument), longName.substr(0, 63));  // cut to fit its 64 units
    ASSERT_EQ(meter.AddPMJob(second, 1), 1);
    ASSERT_TRUE(eventually([&] { return meter.GetJobCount() == 0; }));
    bool sawSecond = false;
    for (const auto& r : window.rest()) {
        EXPECT_NE(r.lParam, unlisted);
        if (r.lParam == second) sawSecond = true;
        else EXPECT_FALSE(sawSecond) << "the first job's notices come before the second's";
    }
    EXPECT_TRUE(sawSecond);
}

// Finish returns once the worker has no job left. Each spooled job stands at its first page until
// the meter acknowledges that wait, so a job that has left the queue was followed to its end.
struct FinishCase {
    const char* name;
    int spooled;                         // jobs spooled and added, in queue order
    std::vector<std::uint32_t> unknown;  // ids added that the spooler does not hold
};
const FinishCase kFinishCases[] = {
    {"OneJob", 1, {}},
    {"TwoJobsInTurn", 2, {}},
    {"JobUnknownToTheSpooler", 0, {4242}},
    {"UnknownBesideASpooledJob", 1, {4243}},
};

class ProgressMeterFinishTest : public ProgressMeterTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(ProgressMeterFinishTest, FinishReturnsAfterEveryListedJobHasEnded) {
    const FinishCase& c = GetParam();
    std::vector<std::uint32_t> jobs;
    for (int i = 0; i < c.spooled; ++i)
        jobs.push_back(spool_job(kPrinter, {"--pages", "2", "--page-ms", "200", "--wait", "0x4@1"}));
    CProgressMeter meter;
    ASSERT_EQ(meter.Initialize(kPrinter, "USB001"), 1);
    meter.SetParameter(CProgressMeter::PM_PARAM_AUTOCLEAR, 0xFFFFFFFF);
    for (const std::uint32_t job : jobs) ASSERT_EQ(meter.AddPMJob(job, 0), 1);
    for (const std::uint32_t job : c.unknown) ASSERT_EQ(meter.AddPMJob(job, 0), 1);
    EXPECT_EQ(meter.Finish(), 1);
    EXPECT_EQ(meter.GetJobCount(), 0);
    EXPECT_EQ(meter.GetJobStatus(nullptr), 0);
    auto spooler = spool::spooler();
    ASSERT_TRUE(spooler);
    spool::PrinterHandle printer;
    ASSERT_EQ(spooler->open_printer(kPrinter, printer), 0);
    for (const std::uint32_t job : jobs) {
        EXPECT_FALSE(sim_job(job).has_value()) << job;
        spool::JobInfo info;
        EXPECT_EQ(printer.get_job(job, 1, info), spool::ERROR_INVALID_PARAMETER) << job;
    }
    EXPECT_EQ(meter.Finish(), 1);  // nothing left to wait for
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressMeterFinishTest, ::testing::ValuesIn(kFinishCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A job the spooler no longer knows is dropped, unless the debug setting keeps jobs; Destroy
// ends the worker that keeps trying.
TEST_F(ProgressMeterTest, JobsUnknownToTheSpoolerAreDroppedUnlessKept) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "dropped");
        RegistryKey(HKEY_LOCAL_MACHINE, "Software\\Kalmo\\VQR3\\Debug", true).writeDword("EnableProgress", keep ? 1 : 0);
        CProgressMeter meter;
        EXPECT_EQ(meter.Destroy(), 1);  // no worker yet
        ASSERT_EQ(meter.Initialize(kPrinter, "USB001"), 1);
        ASSERT_EQ(meter.AddPMJob(4242, 0), 1);
        if (keep) {
            std::this_thread::sleep_for(milliseconds(2500));
            EXPECT_EQ(meter.GetJobCount(), 1);
            EXPECT_EQ(meter.FindJob(4242), 0);
        } else {
            EXPECT_TRUE(eventually([&] { return meter.GetJobCount() == 0; }, milliseconds(5000)));
        }
        const auto start = std::chrono::steady_clock::now();
        meter.Destroy();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

// Each meter stops only its own worker: a host that ends one meter (a window closed, a
// print-to-file wait over) leaves the others following their jobs. Had all meters of a process
// shared one stop flag, the first meter would stop here with its job unfollowed.
TEST_F(ProgressMeterTest, EndingOneMeterLeavesAnotherFollowing) {
    const std::uint32_t job = spool_job(kPrinter, {"--pages", "3", "--page-ms", "300", "--wait", kFirstPageHold});
    test::NoticeWindow window, otherWindow;
    CProgressMeter meter;
    start(meter, window, kWindowMask);
    ASSERT_EQ(meter.AddPMJob(job, 1), 1);
    {
        CProgressMeter other;
        start(other, otherWindow, kWindowMask);
        ASSERT_EQ(other.AddPMJob(job, 1), 1);
        EXPECT_EQ(other.Destroy(), 1);
    }
    EXPECT_TRUE(eventually([&] { return meter.GetJobCount() == 0; }));
    EXPECT_FALSE(sim_job(job).has_value()) << "the job printed to its end";
}

// Which interface module the configuration names, and at which level.
TEST_F(ProgressMeterTest, InitializeReadsTheInterfaceModuleFromTheConfiguration) {
    const auto driverDir = test::test_root() / "drivers" / "VQR Inkjet Series";
    const auto dataFile = (driverDir / "VQRIJ.INI").string();
    const auto installData = driverDir / "VQRINST.DAT";
    const std::string original = *platform::read_file(installData);
    struct Case {
        const char* name;
        const char* dllName;        // ProgressDllName in the install data file, or null
        const char* meterI;         // ProgressMeterI in the driver's data file, or null to delete it
        const char* module;
        int level;
    } cases[] = {
        {"driver key first", "vqrprog3.dll", "vqrprog2.dll", "vqrprog3.dll", 2},
        {"data file next", nullptr, "vqrprog2.dll", "vqrprog2.dll", 2},
        {"default last", nullptr, nullptr, "vqrprog1.dll", 1},
        {"a path is refused", "../lib/evil.so", nullptr, "vqrprog1.dll", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dat = original;
        if (c.dllName) dat += std::string("REGENTER=DRV,\"ProgressDllName\",\"") + c.dllName + "\"\n";
        ASSERT_TRUE(platform::write_file(installData, dat));
        ASSERT_TRUE(platform::profile::write_private_profile_string("User Mode Printer Driver Information",
                                                                    "ProgressMeterI", c.meterI, dataFile.c_str()));
        CProgressMeter meter;
        ASSERT_EQ(meter.Initialize(kPrinter, "USB001"), 1);
        EXPECT_EQ(meter.GetModuleName(), c.module);
        EXPECT_EQ(meter.GetInterfaceLevel(), c.level);
    }
}

}  // namespace
}  // namespace vqr

/*
 * Tests CProgressIFModule, the client through which a progress meter follows a spooled job, in its
 * two modes: mode 0 loads the progress library directly, and mode 1 binds to a progress service
 * over RPC. KLMA_Load chooses the mode from the printer name, the job's data type and the
 * connection's EMF despooling setting. Each test installs the simulated printer with the vqrsim
 * tool and spools a two-page job carrying a wait. The job is then followed with KLMA_Open,
 * KLMA_Test, KLMA_GetJobInfo and KLMA_SetJobInfo until it ends. Remote tests start the service as
 * a child and point VQR_RPC_PIPE_PORT at the port it reports.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/text.h"
#include "platform/rpc/binding.h"
#include "platform/spooler/spooler.h"
#include "progress/klma.h"
#include "progress/progress_if_module.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

namespace spool = platform::spool;

class ProgressIfModuleTest : public ::testing::Test {
protected:
    // Every test starts from a fresh install under the test root; a failed install stops the test
    // here, with the tool's error output.
    void SetUp() override {
        const auto installed = test::run_program(test::bin_dir() / "vqrsim", {"install", "--root", test::test_root().string()});
        ASSERT_EQ(installed.exit_code, 0) << installed.err;
    }

    // Adds a job of two pages at 300 ms each, with the wait given by "0x4@2"; extra arguments
    // follow the defaults. The tool prints the new job id, which strtoul parses, and output that
    // is not a number gives 0.
    std::uint32_t spool_job(const std::string& printer, std::vector<std::string> extra) {
        std::vector<std::string> args = {"job", printer, "add", "--pages", "2", "--page-ms", "300",
                                         "--document", "Report.pdf", "--wait", "0x4@2"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = test::run_program(test::bin_dir() / "vqrsim", args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return static_cast<std::uint32_t>(std::strtoul(r.out.c_str(), nullptr, 10));
    }

    // A connection to the printer through a print server, whose jobs are despooled as EMF.
    void add_connection(const std::string& name) {
        auto s = spool::spooler();
        spool::PrinterInfo p;
        p.printerName = name;
        p.driverName = "VQR Inkjet Series";
        p.portName = "USB001";
        ASSERT_EQ(s->add_printer(p), 0);
        // The setting is a four-byte DWORD with value 1. The string length is given as 4 so that
        // the embedded zero bytes are kept.
        ASSERT_EQ(s->set_printer_data(name, {"EMFDespoolingSetting", spool::REG_DWORD, std::string("\x01\0\0\0", 4)}), 0);
    }

    // Follows the job to its end as the progress meter does; answers the wait bits seen.
    static std::uint32_t follow(CProgressIFModule& m, const std::string& printer, std::uint32_t winJob) {
        // Opens by printer, port and one Windows job id of 4 bytes; a handle of 0 means the module
        // does not know the printer or job.
        const std::uint32_t h = m.KLMA_Open(printer.c_str(), "USB001", 1, &winJob, 4);
        EXPECT_NE(h, 0u);
        EXPECT_NE(m.KLMA_Test(h), 0);
        const std::uint32_t job = m.KLMA_GetCurrentJob(h);
        std::uint32_t id = 0, needed = 0;
        // The module's own job number must map back to the spooler's id given at open.
        EXPECT_EQ(m.KLMA_GetJobInfo(h, job, KLM_JOBINFO_WINJOBID, &id, 4, &needed), 1);
        EXPECT_EQ(id, winJob);
        char16_t doc[65] = {};
        EXPECT_EQ(m.KLMA_GetJobInfo(h, job, KLM_JOBINFO_DOCUMENT, doc, KLM_SIZE_TEXT, &needed), 1);
        EXPECT_EQ(platform::utf16_to_utf8(doc), "Report.pdf");
        // A read into no buffer fails but tells the size.
        needed = 0;
        // With no buffer the call fails but sets needed to 22. "Report.pdf" is 10 UTF-16 units
        // plus the terminator, and 11 × 2 = 22 bytes.
        EXPECT_EQ(m.KLMA_GetJobInfo(h, job, KLM_JOBINFO_DOCUMENT, nullptr, 0, &needed), 0);
        EXPECT_EQ(needed, 22u);
        EXPECT_EQ(m.KLMA_StartProgress(h, job), 1);
        std::uint32_t seen = 0, lastDone = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Loops until the job is gone or 20 seconds pass. Each non-zero wait reason is added to
        // seen, must come with the NOCONTROL status bit, and is written back with KLMA_SetJobInfo.
        while (m.KLMA_TestJob(h, job) != 0 && std::chrono::steady_clock::now() < deadline) {
            std::uint32_t wait = 0, progress[2] = {};
            if (m.KLMA_GetJobInfo(h, job, KLM_JOBINFO_WAITREASON, &wait, 4, &needed) && wait != 0) {
                seen |= wait;
                std::uint32_t status = 0;
                EXPECT_EQ(m.KLMA_GetJobInfo(h, job, KLM_JOBINFO_JOBSTATUS, &status, 4, &needed), 1);
                EXPECT_EQ(status & KLM_JOBSTATUS_NOCONTROL, KLM_JOBSTATUS_NOCONTROL);
                EXPECT_EQ(m.KLMA_SetJobInfo(h, job, KLM_JOBINFO_WAITREASON, &wait), 1);
            }
            // Progress reads as a done/total pair; total is 100 and done never decreases between
            // polls.
            if (m.KLMA_GetJobInfo(h, job, KLM_JOBINFO_PROGRESS, progress, 8, &needed)) {
                EXPECT_GE(progress[0], lastDone);
                EXPECT_EQ(progress[1], 100u);
                lastDone = progress[0];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Once the job is gone, both tests answer 0 and EndProgress fails, while Close still
        // succeeds on the handle.
        EXPECT_EQ(m.KLMA_TestJob(h, job), 0);
        EXPECT_EQ(m.KLMA_Test(h), 0);
        EXPECT_EQ(m.KLMA_EndProgress(h, job), 0);  // the job is gone
        EXPECT_EQ(m.KLMA_Close(h), 1);
        // The spooler no longer holds the job.
        spool::PrinterHandle ph;
        spool::JobInfo info;
        EXPECT_EQ(spool::spooler()->open_printer(printer, ph), 0);
        // For an id the spooler no longer holds, get_job at level 1 answers
        // ERROR_INVALID_PARAMETER.
        EXPECT_EQ(ph.get_job(winJob, 1, info), spool::ERROR_INVALID_PARAMETER);
        return seen;
    }
};

TEST_F(ProgressIfModuleTest, ModuleModeFollowsAJobWithItsWaitToTheEnd) {
    const std::uint32_t job = spool_job("VQR Inkjet 1", {});
    CProgressIFModule m;
    // Before KLMA_Load, KLMA_Open has nothing to call and gives no handle.
    ASSERT_EQ(m.KLMA_Open("VQR Inkjet 1", "USB001", 1, &job, 4), 0u);  // not loaded yet
    ASSERT_NE(m.KLMA_Load("vqrprog1.dll", "VQR Inkjet 1", job, nullptr), 0u);
    EXPECT_EQ(m.GetMode(), 0);
    // A null printer name, and a job id other than the one given at load, both give no handle.
    EXPECT_EQ(m.KLMA_Open(nullptr, "USB001", 1, &job, 4), 0u);
    const std::uint32_t other = job + 50;
    EXPECT_EQ(m.KLMA_Open("VQR Inkjet 1", "USB001", 1, &other, 4), 0u);  // a job it does not know
    EXPECT_EQ(follow(m, "VQR Inkjet 1", job), KLM_WAIT_DUPLEX_2);
    EXPECT_EQ(m.KLMA_Free(), 1);
}

// Only a connection name with EMF data and despooling on chooses mode 1. A local name, RAW data,
// or despooling off each keep mode 0.
TEST_F(ProgressIfModuleTest, ChoosesTheModeByPrinterNameDataTypeAndDespooling) {
    add_connection("\\\\127.0.0.1\\VQR Inkjet 1");
    struct Case {
        const char* printer;
        const char* dataType;
        bool despool;
        int mode;
    } cases[] = {
        {"VQR Inkjet 1", "NT EMF 1.008", true, 0},
        {"\\\\127.0.0.1\\VQR Inkjet 1", "RAW", true, 0},
        {"\\\\127.0.0.1\\VQR Inkjet 1", "NT EMF 1.008", false, 0},
        {"\\\\127.0.0.1\\VQR Inkjet 1", "NT EMF 1.008", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " " + c.dataType);
        // The connection's despooling flag is rewritten for every case as a four-byte DWORD whose
        // first byte is 1 or 0.
        ASSERT_EQ(spool::spooler()->set_printer_data(
                      "\\\\127.0.0.1\\VQR Inkjet 1",
                      {"EMFDespoolingSetting", spool::REG_DWORD, std::string(c.despool ? "\x01" : "\x00", 1) + std::string(3, '\0')}),
                  0);
        const std::uint32_t job = spool_job(c.printer, {"--datatype", c.dataType});
        CProgressIFModule m;
        ::setenv("VQR_RPC_PIPE_PORT", "1", 1);  // no service: a remote load fails
        // Port 1 has no service listening, so in the mode-1 case the load returns 0 although the
        // mode and binding are already set.
        const std::uint32_t loaded = m.KLMA_Load("vqrprog1.dll", c.printer, job, nullptr);
        EXPECT_EQ(m.GetMode(), c.mode);
        EXPECT_EQ(loaded != 0, c.mode == 0);
        if (c.mode == 1) {
            ASSERT_NE(m.GetBinding(), nullptr);
            EXPECT_EQ(m.GetBinding()->protseq, "ncacn_np");
            EXPECT_EQ(m.GetBinding()->address, "127.0.0.1");
            EXPECT_EQ(m.GetBinding()->endpoint, "\\pipe\\KALMO_PM_RPCV2_01");
            const std::uint32_t h = 5;
            // After the failed remote load, calls answer 0, even for a handle value that was never
            // opened.
            EXPECT_EQ(m.KLMA_Open(c.printer, "USB001", 1, &job, 4), 0u);  // every call answers 0
            EXPECT_EQ(m.KLMA_Test(h), 0);
        }
    }
}

TEST_F(ProgressIfModuleTest, RemoteModeFollowsAJobThroughTheServiceOverBothTransports) {
    // Port 0 lets the service choose its port. It prints "ready PORT", and the text after the six
    // characters of "ready " becomes the client's port.
    test::ChildProcess service(test::bin_dir() / "vqrprogsvc", {"--port", "0", "--service", "VQR_TEST_PM"});
    const auto ready = service.read_line();
    ASSERT_TRUE(ready.has_value());
    ASSERT_EQ(ready->rfind("ready ", 0), 0u);
    ::setenv("VQR_RPC_PIPE_PORT", ready->substr(6).c_str(), 1);

    const std::string local = "\\\\" + platform::rpc::computer_name() + "\\VQR Inkjet 1";
    struct Case {
        std::string printer;
        const char* protseq;
    } cases[] = {{"\\\\127.0.0.1\\VQR Inkjet 1", "ncacn_np"}, {local, "ncalrpc"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer);
        add_connection(c.printer);
        const std::uint32_t job = spool_job(c.printer, {"--datatype", "NT EMF 1.008"});
        CProgressIFModule m;
        ASSERT_NE(m.KLMA_Load("vqrprog1.dll", c.printer, job, "VQR_TEST_PM"), 0u);
        EXPECT_EQ(m.GetMode(), 1);
        EXPECT_EQ(m.GetBinding()->protseq, c.protseq);
        EXPECT_EQ(follow(m, c.printer, job), KLM_WAIT_DUPLEX_2);
        EXPECT_EQ(m.KLMA_Free(), 1);
        // After KLMA_Free the binding is released, so even handle 1 answers 0.
        EXPECT_EQ(m.KLMA_Test(1), 0);  // released
    }
    // SIGTERM stops the service, and exit code 0 shows it ended on its own terms.
    service.kill(SIGTERM);
    EXPECT_EQ(service.finish().exit_code, 0);
}

// The lengths the service sees: each job information type has its own, a string its length with
// the terminator, and a call that would carry no bytes carries the 15 bytes of the dummy text.
TEST_F(ProgressIfModuleTest, RemoteJobInformationCarriesTheLengthOfItsType) {
    const auto log = test::test_root() / "calls.log";
    test::ChildProcess service(test::bin_dir() / "vqrprogsvc",
                               {"--port", "0", "--service", "VQR_TEST_PM", "--calls", log.string()});
    const auto ready = service.read_line();
    ASSERT_TRUE(ready.has_value());
    ASSERT_EQ(ready->rfind("ready ", 0), 0u);
    ::setenv("VQR_RPC_PIPE_PORT", ready->substr(6).c_str(), 1);
    const std::string printer = "\\\\127.0.0.1\\VQR Inkjet 1";
    add_connection(printer);
    std::uint32_t winJob = spool_job(printer, {"--datatype", "NT EMF 1.008"});
    CProgressIFModule m;
    ASSERT_NE(m.KLMA_Load("vqrprog1.dll", printer, winJob, "VQR_TEST_PM"), 0u);
    ASSERT_EQ(m.GetMode(), 1);
    const std::uint32_t h = m.KLMA_Open(printer.c_str(), "USB001", 1, &winJob, 4);
    ASSERT_NE(h, 0u);
    ASSERT_NE(m.KLMA_Test(h), 0);
    const std::uint32_t job = m.KLMA_GetCurrentJob(h);
    // "abc" is logged as 4 bytes because a string is counted with its terminator.
    const char text[] = "abc";
    const std::uint32_t words[4] = {};
    // Each row gives a type, its data and the byte count the service logs. An unknown type such as
    // 999, and a null buffer even for a known type, carry 15 bytes.
    struct Case {
        std::uint32_t type;
        const void* data;
        std::uint32_t seen;
    } cases[] = {
        {0, text, 4},    {1, text, 4},    {2, words, 16}, {3, words, 4},   {21, words, 6},  {100, words, 4},
        {102, words, 8}, {103, words, 8}, {104, words, 4}, {203, words, 4}, {999, words, 15}, {3, nullptr, 15},
    };
    std::string expected;
    for (const Case& c : cases) {
        // Return values are ignored; only the lengths logged by the service are compared.
        m.KLMA_SetJobInfo(h, job, c.type, c.data);
        expected += "SetJobInfo " + std::to_string(c.type) + " " + std::to_string(c.seen) + "\n";
    }
    std::uint32_t value = 0, needed = 0;
    m.KLMA_GetJobInfo(h, job, KLM_JOBINFO_WINJOBID, &value, 4, &needed);
    // A read with no buffer is logged with 15 bytes rather than 0, matching the dummy-text rule in
    // the test's heading.
    m.KLMA_GetJobInfo(h, job, KLM_JOBINFO_DOCUMENT, nullptr, 0, &needed);
    expected += "GetJobInfo " + std::to_string(KLM_JOBINFO_WINJOBID) + " 4\n";
    expected += "GetJobInfo " + std::to_string(KLM_JOBINFO_DOCUMENT) + " 15\n";
    EXPECT_EQ(m.KLMA_Close(h), 1);
    EXPECT_EQ(m.KLMA_Free(), 1);
    service.kill(SIGTERM);
    EXPECT_EQ(service.finish().exit_code, 0);
    // The log is read only after the service has exited, so it holds every call made above.
    std::ifstream in(log);
    std::stringstream seen;
    seen << in.rdbuf();
    EXPECT_EQ(seen.str(), expected);
}

}  // namespace
}  // namespace vqr

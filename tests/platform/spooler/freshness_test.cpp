// A process that keeps its spooler open sees what other processes spool, at its next read, on every
// connection it holds and from every thread. A process may hold two connections to the same
// database: a library and a module it loads each carry their own copy of the spooler.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/spooler/spool_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::platform::spool::test {
namespace {

constexpr int kRounds = 3;

std::vector<std::uint32_t> job_ids(const PrinterHandle& printer) {
    std::vector<JobInfo> jobs;
    EXPECT_EQ(printer.enum_jobs(0, 1000, 1, jobs), ERROR_SUCCESS);
    std::vector<std::uint32_t> ids;
    for (const auto& j : jobs) ids.push_back(j.jobId);
    return ids;
}

// Runs vqrspool as a process of its own; answers its output.
std::string vqrspool(const std::vector<std::string>& args) {
    std::vector<std::string> all{"--root", vqr::test::test_root().string()};
    all.insert(all.end(), args.begin(), args.end());
    const auto r = vqr::test::run_program(vqr::test::bin_dir() / "vqrspool", all);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

using SpoolFreshness = SpoolTest;

TEST_F(SpoolFreshness, JobsOfOtherProcessesReachEveryConnectionAndThread) {
    const std::shared_ptr<Spooler> connections[] = {
        spooler_, open_embedded_spooler(vqr::test::test_root() / "spool" / "spooler.db")};
    std::vector<PrinterHandle> printers;
    for (const auto& c : connections) {
        printers.emplace_back();
        ASSERT_EQ(c->open_printer(kPrinter, printers.back()), ERROR_SUCCESS);
        EXPECT_TRUE(job_ids(printers.back()).empty());
    }

    std::vector<std::uint32_t> spooled;
    for (int round = 0; round < kRounds; ++round) {
        // Each writer is a process that ends before the readers look: its connection closes.
        spooled.push_back(static_cast<std::uint32_t>(
            std::stoul(vqrspool({"add-job", kPrinter, "--document", "round " + std::to_string(round)}))));
        std::vector<std::vector<std::uint32_t>> seen(printers.size());
        {
            std::vector<std::jthread> readers;
            for (std::size_t i = 0; i < printers.size(); ++i)
                readers.emplace_back([&, i] { seen[i] = job_ids(printers[i]); });
        }
        for (std::size_t i = 0; i < printers.size(); ++i)
            EXPECT_EQ(seen[i], spooled) << "connection " << i << ", round " << round;
    }

    // What this process spools on either connection reaches a new process too.
    for (const auto& c : connections) {
        JobInfo job;
        job.document = "local";
        std::uint32_t id = 0;
        ASSERT_EQ(c->add_job(kPrinter, job, &id), ERROR_SUCCESS);
        spooled.push_back(id);
    }
    std::vector<std::uint32_t> listed;
    std::istringstream lines(vqrspool({"jobs", kPrinter}));
    for (std::string line; std::getline(lines, line);) listed.push_back(static_cast<std::uint32_t>(std::stoul(line)));
    EXPECT_EQ(listed, spooled);
}

}  // namespace
}  // namespace vqr::platform::spool::test

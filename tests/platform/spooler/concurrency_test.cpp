/*
 * Checks that one spool database takes jobs from a forked child process, a second thread and the
 * parent all at once. Each writer adds, lists and pauses kJobsPerWriter jobs. The parent then
 * waits for both writers and reads the merged queue. It expects every job exactly once, ordered by
 * id, numbered 1, 2, 3… by position, and paused.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>

#include "platform/core/format.h"
#include "tests/platform/spooler/spool_fixture.h"

namespace vqr::platform::spool::test {
namespace {

constexpr int kJobsPerWriter = 60;

// Adds jobs and reads the queue back after each one; answers the number of failed calls.
int write_jobs(Spooler& spooler, const char* writer) {
    int failures = 0;
    for (int i = 0; i < kJobsPerWriter; ++i) {
        JobInfo job;
        job.document = format("%s %d", writer, i);
        std::uint32_t id = 0;
        if (spooler.add_job(kPrinter, job, &id) != ERROR_SUCCESS) ++failures;
        PrinterHandle h;
        std::vector<JobInfo> jobs;
        if (spooler.open_printer(kPrinter, h) != ERROR_SUCCESS || h.enum_jobs(0, 1000, 2, jobs) != ERROR_SUCCESS ||
            std::none_of(jobs.begin(), jobs.end(), [id](const JobInfo& j) { return j.jobId == id; })) {
            ++failures;
        }
        if (h.set_job(id, JOB_CONTROL_PAUSE) != ERROR_SUCCESS) ++failures;
    }
    return failures;
}

using SpoolConcurrency = SpoolTest;

TEST_F(SpoolConcurrency, ProcessesAndThreadsShareOneDatabase) {
    // The child opens its own connection; the parent's, made before the fork, is left alone.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports through its exit code. Its failure count is capped at 100 so it fits
        // an exit status. 101 means spooler() gave no connection, or gave the parent's own
        // connection.
        const auto own = spooler();
        ::_exit(own && own != spooler_ ? std::min(write_jobs(*own, "child"), 100) : 101);
    }
    int thread_failures = 0;
    // The thread and the parent share spooler_, so one connection is used from two threads at the
    // same time.
    std::thread worker([&] { thread_failures = write_jobs(*spooler_, "thread"); });
    const int parent_failures = write_jobs(*spooler_, "parent");
    worker.join();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(parent_failures, 0);
    EXPECT_EQ(thread_failures, 0);

    std::vector<JobInfo> jobs;
    ASSERT_EQ(open().enum_jobs(0, 1000, 1, jobs), ERROR_SUCCESS);
    // 3 writers × 60 jobs = 180.
    ASSERT_EQ(jobs.size(), 3u * kJobsPerWriter);
    std::set<std::uint32_t> ids;
    std::set<std::string> documents;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        ids.insert(jobs[i].jobId);
        documents.insert(jobs[i].document);
        EXPECT_EQ(jobs[i].position, i + 1);
        EXPECT_EQ(jobs[i].status, JOB_STATUS_PAUSED);
    }
    EXPECT_EQ(ids.size(), jobs.size());
    EXPECT_EQ(documents.size(), jobs.size());
    EXPECT_TRUE(std::is_sorted(jobs.begin(), jobs.end(),
                               [](const JobInfo& a, const JobInfo& b) { return a.jobId < b.jobId; }));
}

}  // namespace
}  // namespace vqr::platform::spool::test

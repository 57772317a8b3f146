// Several writers on one trace file: a writer that meets another process's lock drops its record,
// threads of one process take turns, and records of concurrent threads and processes never tear.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/trace/trace_log.h"
#include "platform/core/unique_fd.h"
#include "tests/foundation/trace/trace_fixture.h"

namespace vqr::test {
namespace {

using TraceSharing = LogTest;

// Every line must be one whole record of WriteRecords (a second byte-order mark would fail too).
void ExpectWholeRecords(const std::string& text, std::size_t maxRecords) {
    // Pid and tid are at least four uppercase hex digits, followed by the fixed time and an even
    // indentation. One of the four record texts comes last; a line mixing two records, or one with
    // a stray mark, fails.
    static const std::regex kRecord(R"([0-9A-F]{4,};[0-9A-F]{4,};   62:03\.456; ( {2})*(|---|Worker|record \d+))");
    std::istringstream lines(text);
    std::string line;
    std::size_t count = 0;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(std::regex_match(line, kRecord)) << "torn record: " << line;
        ++count;
    }
    // Only an upper bound is checked, because writers in other processes may drop records that
    // meet a lock.
    EXPECT_GT(count, 0u);
    EXPECT_LE(count, maxRecords);
}

// Each call writes the scope's three header records plus count records.
void WriteRecords(int count) {
    TraceScope scope("Worker");
    for (int i = 0; i < count; ++i) TraceWrite(scope, "record %d\n", i);
}

// A record meeting an exclusive flock on the file is dropped, whether the lock is held by another
// descriptor in this process or by a child process. Once the lock is released, writing works
// again.
TEST_F(TraceSharing, RecordDroppedWhileAnotherWriterHoldsTheFile) {
    SetTraceEnabled(true);
    TraceScope scope("Holder");
    // Another descriptor of this process.
    {
        // A separate open() makes a new open file description, so its flock conflicts with the
        // trace writer even within this process.
        platform::UniqueFd other(::open(TraceFile().c_str(), O_RDWR));
        ASSERT_TRUE(other);
        ASSERT_EQ(::flock(other.get(), LOCK_EX), 0);
        TraceWrite(scope, "lost to a descriptor\n");
    }
    // Another process.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child locks the file, reports through ready, then blocks on release; _exit skips the
    // test framework's teardown in the child.
    if (child == 0) {
        const int fd = ::open(TraceFile().c_str(), O_RDWR);
        char byte = 0;
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        if (::write(ready[1], locked ? "1" : "0", 1) != 1 || ::read(release[0], &byte, 1) != 1) ::_exit(2);
        ::_exit(0);
    }
    // Waits until the child holds the lock, so the next write is sure to meet it.
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, '1');
    TraceWrite(scope, "lost to a process\n");
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

    TraceWrite(scope, "kept\n");
    const std::string p = Prefix();
    EXPECT_EQ(TraceText(), p + "\n" + p + "---\n" + p + "Holder\n" + p + "  kept\n");
}

TEST_F(TraceSharing, ThreadsOfOneProcessLoseNoRecord) {
    constexpr int kThreads = 4;
    constexpr int kRecords = 200;
    SetTraceEnabled(true);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(WriteRecords, kRecords);
    for (auto& t : threads) t.join();
    const std::string text = TraceText();
    // Each worker writes its scope's three records and its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kThreads * (kRecords + 3));
    ExpectWholeRecords(text, kThreads * (kRecords + 3));
}

// With processes in play, records may be dropped on a lock clash. Only the upper bound (2 + 4) ×
// 203 = 1218 holds, plus the rule that no line is torn.
TEST_F(TraceSharing, ConcurrentThreadsAndProcessesNeverTearARecord) {
    constexpr int kThreads = 4;
    constexpr int kProcesses = 2;
    constexpr int kRecords = 200;
    SetTraceEnabled(true);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteRecords(kRecords);
            ::_exit(0);
        }
        children.push_back(child);
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(WriteRecords, kRecords);
    for (auto& t : threads) t.join();
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    ExpectWholeRecords(TraceText(), (kThreads + kProcesses) * (kRecords + 3));
}

}  // namespace
}  // namespace vqr::test

// The registry shared by real processes and threads: nothing lost, nothing corrupted, a writer
// killed mid-write leaves a sound hive with every committed value, and commits reach the disk
// lazily, at once when flushed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "tests/support/child_process.h"
#include "tests/platform/registry/pattern.h"
#include "tests/support/test_env.h"

namespace vqr::platform::reg {
namespace {

// One helper executable serves every test here; its first argument picks the mode: "race",
// "endless" or "lazy".
const std::filesystem::path kChild = test::bin_dir() / "vqr_registry_test_child";

std::string integrity(Hive hive) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(hive_file(hive).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
    std::string result;
    while (sqlite3_step(stmt) == SQLITE_ROW) result += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// Both children are set up before either is finished, so their writes overlap. Each prints how
// many "Common" subkeys it created itself, so the two counts must add up to kCount.
TEST(RegistryProcesses, TwoWritersLoseNothing) {
    constexpr int kCount = 150;
    test::ChildProcess a(kChild, {"race", "Alpha", std::to_string(kCount)});
    test::ChildProcess b(kChild, {"race", "beta", std::to_string(kCount)});
    const auto ra = a.finish();
    const auto rb = b.finish();
    ASSERT_EQ(ra.exit_code, 0) << ra.err;
    ASSERT_EQ(rb.exit_code, 0) << rb.err;
    // Each "Common" key was created by exactly one of the two.
    EXPECT_EQ(std::stoi(ra.out) + std::stoi(rb.out), kCount);

    Key key;
    ASSERT_EQ(Key::open(Hive::CurrentUser, "Software\\Race", KEY_READ, key), ERROR_SUCCESS);
    std::set<std::string> seen;
    std::string name, bytes;
    std::string previous;
    // Every value's data must equal the UTF-16 form of its own name, so a value whose bytes were
    // mixed up with another's is caught.
    for (std::uint32_t i = 0; key.enum_value(i, &name, nullptr, &bytes) == ERROR_SUCCESS; ++i) {
        EXPECT_EQ(bytes, sz_bytes(name));
        if (i > 0) {
            // The comparison is strict, so two entries whose names differ only in case, or a
            // duplicate, would fail here.
            EXPECT_LT(fold_string(previous), fold_string(name));
        }
        seen.insert(name);
        previous = name;
    }
    // 2 × 150 = 300 distinct names in total, none lost to the other writer.
    EXPECT_EQ(seen.size(), 2u * kCount);
    for (const char* tag : {"Alpha", "beta"}) {
        for (int i = 0; i < kCount; ++i) {
            const std::string n = std::string(tag) + "-" + std::to_string(i);
            EXPECT_TRUE(seen.count(n)) << n;
            Key sub;
            // Each tagged name is also a subkey, and its "owner" value records which child wrote
            // it.
            ASSERT_EQ(key.open_subkey(n, KEY_READ, sub), ERROR_SUCCESS) << n;
            ASSERT_EQ(sub.query_value("owner", nullptr, &bytes), ERROR_SUCCESS);
            EXPECT_EQ(bytes, sz_bytes(tag));
        }
    }
    Key common;
    ASSERT_EQ(key.open_subkey("Common", KEY_READ, common), ERROR_SUCCESS);
    std::uint32_t n = 0;
    while (common.enum_subkey(n, &name) == ERROR_SUCCESS) ++n;
    EXPECT_EQ(n, static_cast<std::uint32_t>(kCount));
    EXPECT_EQ(integrity(Hive::CurrentUser), "ok");
}

// The child prints the number of each value once it is committed. After 300 lines it is killed,
// and every value from v0 to the last number reported must still be readable with its full
// pattern.
TEST(RegistryProcesses, KilledWriterLeavesEveryCommittedValue) {
    std::uint32_t last = 0;
    {
        test::ChildProcess writer(kChild, {"endless"});
        for (int seen = 0; seen < 300; ++seen) {
            const auto line = writer.read_line();
            // A missing line means the child ended early; its stderr is shown with the failure.
            ASSERT_TRUE(line.has_value()) << writer.finish().err;
            last = static_cast<std::uint32_t>(std::stoul(*line));
        }
        writer.kill(SIGKILL);
        // Shows that the child died of the signal and did not exit by itself.
        EXPECT_EQ(writer.finish().signal, SIGKILL);
    }
    EXPECT_EQ(integrity(Hive::CurrentUser), "ok");
    Key key;
    // Full access is opened here because the check below also writes through this handle.
    ASSERT_EQ(Key::open(Hive::CurrentUser, "Software\\Crash", KEY_ALL_ACCESS, key), ERROR_SUCCESS);
    for (std::uint32_t i = 0; i <= last; ++i) {
        std::string bytes;
        ASSERT_EQ(key.query_value("v" + std::to_string(i), nullptr, &bytes), ERROR_SUCCESS) << i;
        ASSERT_EQ(bytes, test::pattern_bytes(i)) << i;
    }
    // The hive takes writes again at once: the killed writer holds no lock.
    EXPECT_EQ(key.set_value("after", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
}

// Syncs of the hive's files among the traced calls of the child's "lazy" mode: while it commits
// (before it writes "written"), while it flushes (until "flushed") and from then to its end.
struct SyncsAround {
    int committing = 0;
    int flushing = 0;
    int ending = 0;
};

// Walks the traced lines in order. The child's write of "written" moves counting to the flushing
// bucket, and its write of "flushed" moves it to the ending bucket. A sync counts only if its line
// names a file inside the hive directory.
SyncsAround count_syncs(const std::vector<std::string>& calls) {
    // The trailing "/" keeps paths of other directories that merely start with the same name from
    // matching.
    const std::string hive_dir = (test::test_root() / "registry").string() + "/";
    SyncsAround counts;
    int* slot = &counts.committing;
    for (const std::string& call : calls) {
        // The markers are matched as strace prints the written string, with the newline escaped.
        if (call.find("\"written\\n\"") != std::string::npos) slot = &counts.flushing;
        if (call.find("\"flushed\\n\"") != std::string::npos) slot = &counts.ending;
        const bool sync = call.find("fsync(") != std::string::npos || call.find("fdatasync(") != std::string::npos;
        if (sync && call.find(hive_dir) != std::string::npos) ++*slot;
    }
    return counts;
}

TEST(RegistryProcesses, CommitsSyncLazilyAndAFlushSyncsThem) {
    // Skips rather than fails on machines without strace at this path.
    if (!std::filesystem::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    // The hive exists, and this process keeps it open, so the writer is not its last user.
    Key key;
    ASSERT_EQ(Key::create(Hive::CurrentUser, "Software\\Lazy", KEY_ALL_ACCESS, key), ERROR_SUCCESS);
    constexpr std::uint32_t kCommits = 50;
    // Only fsync, fdatasync and write are traced. The writes are needed because they carry the
    // child's "written" and "flushed" markers.
    const auto traced = test::trace_program({kChild.string(), "lazy", std::to_string(kCommits)},
                                            "trace=fsync,fdatasync,write", test::test_root() / "strace.log");
    ASSERT_EQ(traced.run.exit_code, 0) << traced.run.err;
    const SyncsAround syncs = count_syncs(traced.calls);
    EXPECT_EQ(syncs.committing, 0) << "a commit syncs nothing";
    EXPECT_GE(syncs.flushing, 1) << "the flush syncs the log";
    EXPECT_GE(syncs.ending, 1) << "a connection that closes with unsynced commits syncs them";
    // Another process sees every commit at once.
    std::string bytes;
    // Reads as a separate process after the child is gone: v must hold kCommits, so the last
    // commit is visible.
    ASSERT_EQ(key.query_value("v", nullptr, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(dword_from_bytes(bytes), kCommits);
}

// Four threads share one key, each writing 100 distinct values and creating "Shared\i" subkeys.
// All threads create the same subkeys, so each must succeed whether it creates a subkey or finds
// it already there.
TEST(RegistryProcesses, ThreadsShareTheHive) {
    constexpr int kThreads = 4, kCount = 100;
    // Failures are counted per thread in separate slots, so no thread writes another's counter.
    std::vector<long> failures(kThreads, 0);
    {
        // std::jthread joins in its destructor, so leaving the enclosing block waits for every
        // thread before failures is read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t, &failures] {
                Key key;
                if (Key::create(Hive::CurrentUser, "Software\\Threads", KEY_ALL_ACCESS, key) != ERROR_SUCCESS) {
                    ++failures[t];
                    return;
                }
                for (int i = 0; i < kCount; ++i) {
                    const std::string name = std::to_string(t) + "-" + std::to_string(i);
                    Key sub;
                    if (key.set_value(name, REG_SZ, sz_bytes(name)) != ERROR_SUCCESS) ++failures[t];
                    if (key.create_subkey("Shared\\" + std::to_string(i), KEY_READ, sub) != ERROR_SUCCESS)
                        ++failures[t];
                }
            });
        }
    }
    EXPECT_EQ(failures, std::vector<long>(kThreads, 0));
    Key key;
    ASSERT_EQ(Key::open(Hive::CurrentUser, "Software\\Threads", KEY_READ, key), ERROR_SUCCESS);
    std::uint32_t n = 0;
    std::string name, bytes;
    // Every value must carry its own name's bytes, and 4 × 100 = 400 values must be there.
    for (; key.enum_value(n, &name, nullptr, &bytes) == ERROR_SUCCESS; ++n) EXPECT_EQ(bytes, sz_bytes(name));
    EXPECT_EQ(n, static_cast<std::uint32_t>(kThreads * kCount));
}

}  // namespace
}  // namespace vqr::platform::reg

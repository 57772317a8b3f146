#pragma once
// One SQLite connection to a database file of ours: private to the user (0600, never through a
// symbolic link), WAL mode, a busy timeout and foreign keys on, so that many threads and processes
// share it and a committed change survives a killed process. Every use of the connection goes
// through a transaction under its mutex; other processes meet it through SQLite's file locks.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/sqlite/connection.h"

namespace vqr::platform::sql {

struct Schema {
    const char* sql;  // run on a new file; statements separated by ';'
    int version;      // the file's format number, kept in its user_version
};

// What a transaction answers when SQLite or memory fails inside it.
struct FailureResults {
    long read;
    long write;
};

// When committed transactions reach the disk.
enum class Syncing {
    // Each commit is synced: it survives a power loss as soon as it is committed.
    EveryCommit,
    // Commits are synced a few seconds after the first change not yet on the disk (by a thread
    // of the connection, never by the caller that committed), and by the checkpoints (SQLite's,
    // every 1000 pages of log, and the last connection's on close), by flush() and when a
    // connection that committed changes closes; a power loss may take the last seconds'
    // commits, never the file's consistency. A killed process loses nothing it committed.
    Lazily,
};

// How long a lazily synced change may wait for the disk.
inline constexpr std::chrono::milliseconds kLazySyncDelay{5000};

class Database {
public:
    // Opens or creates `file`; a new file gets the schema, a file of another format is refused.
    // Throws SqlError.
    Database(const std::filesystem::path& file, const Schema& schema, FailureResults failures,
             Syncing syncing = Syncing::EveryCommit, std::chrono::milliseconds lazyDelay = kLazySyncDelay);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // False in a forked child (the connection is the parent's) and once the file at the path was
    // removed or replaced; such a connection should be replaced by a new one.
    bool is_current() const;

    // Run `body` in one read snapshot, or in a write transaction (BEGIN IMMEDIATE, retried while
    // another writer holds the file). A body answering 0 commits; any other answer rolls back and is
    // returned. SqlError and std::bad_alloc inside roll back and answer the failure result.
    // A call made on the thread of a running body joins that transaction: a write becomes a
    // savepoint, undone alone when it fails, and commits only with the outermost body. A write
    // inside a read answers the write failure result.
    long read(const std::function<long(Connection&)>& body);
    long write(const std::function<long(Connection&)>& body);

    // Brings every transaction committed to the file so far onto the disk (the log is synced);
    // false when that fails.
    bool flush();
    // Whether every change this connection committed is on the disk.
    bool synced();

private:
    long transact(bool writing, const std::function<long(Connection&)>& body);
    long nested(bool writing, const std::function<long(Connection&)>& body);
    void set_up(const Schema& schema);
    void set_wal_mode();
    void exec(const char* sql);
    void run(const char* sql);
    void begin_immediate();
    void rollback();
    void committed_changes();
    void sync_when_due();

    struct FileId {
        dev_t dev;
        ino_t ino;
    };
    static FileId private_file(const std::filesystem::path& file);

    std::filesystem::path path_;
    FailureResults failures_;
    Syncing syncing_;
    FileId id_;  // the file, made before the connection opens it
    Connection conn_;
    pid_t pid_;
    // Recursive, so a body may use the connection again through keys of its own.
    std::recursive_mutex mutex_;
    int depth_ = 0;         // bodies running, under mutex_
    bool writing_ = false;  // the outermost body's transaction is a write
    // Changes this connection committed and has not synced itself (lazy syncing), under mutex_.
    bool unsynced_ = false;
    // The lazy writer: started with the first change to sync, it sleeps until one is due.
    std::chrono::milliseconds lazyDelay_;
    std::optional<std::chrono::steady_clock::time_point> syncDue_;  // under mutex_
    bool stopping_ = false;                                         // under mutex_
    struct LazyWriter {
        std::condition_variable_any wake;
        std::thread thread;
    };
    std::unique_ptr<LazyWriter> writer_;
};

}  // namespace vqr::platform::sql

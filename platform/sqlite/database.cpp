#include "platform/sqlite/database.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include "platform/core/file.h"
#include "platform/core/format.h"

namespace vqr::platform::sql {
namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 5000;
// BEGIN IMMEDIATE waits kBusyTimeoutMs per attempt; a writer that keeps the file longer than
// all attempts together makes the write fail rather than hang forever.
constexpr int kWriteAttempts = 4;
constexpr int kWriteStepMs = 20;
// Waits of 5, 10, 15 ... ms: about 10 s in all for a lock SQLite will not wait for by itself.
constexpr int kLockedAttempts = 60;
constexpr int kLockedStepMs = 5;

// Runs `attempt` until it answers anything but SQLITE_BUSY, at most `attempts` times, waiting
// n * step_ms after the n-th; its last answer.
int retry_while_busy(int attempts, int step_ms, const std::function<int()>& attempt) {
    for (int n = 1;; ++n) {
        const int rc = attempt();
        if ((rc & 0xFF) != SQLITE_BUSY || n == attempts) return rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(step_ms * n));
    }
}

// Counts a running body for as long as it runs, however it ends.
class DepthScope {
public:
    explicit DepthScope(int& depth) : depth_(depth) { ++depth_; }
    ~DepthScope() { --depth_; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int& depth_;
};

}  // namespace

// Makes `file` an empty file private to the user unless it exists (SQLite gives its -wal and -shm
// files the same mode), and answers what it is. The file itself is never opened here: SQLite's
// locks are POSIX record locks, and closing any descriptor of the file drops all of the process's
// locks on it, those of its other connections too (a library and a module it loads keep one
// each). Another process closing its connection would then take itself for the last one and
// delete the write-ahead log under them, leaving them on an old snapshot for good. So a new file
// is linked into place only once closed.
Database::FileId Database::private_file(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) && (st.st_mode & 0077) != 0 && st.st_uid == ::geteuid())
            (void)::chmod(file.c_str(), 0600);
        return {st.st_dev, st.st_ino};
    }
    if (errno != ENOENT) throw SqlError(format("cannot open %s: %s", file.c_str(), std::strerror(errno)));
    const auto temp = create_temp_file(file.parent_path(), ".db");
    if (!temp) throw SqlError(format("cannot create a file beside %s", file.c_str()));
    // Another process or thread may have made the file meanwhile; theirs is kept.
    const int error = ::link(temp->c_str(), file.c_str()) == 0 ? 0 : errno;
    ::unlink(temp->c_str());
    if ((error != 0 && error != EEXIST) || ::lstat(file.c_str(), &st) != 0)
        throw SqlError(format("cannot create %s: %s", file.c_str(), std::strerror(error != 0 ? error : errno)));
    return {st.st_dev, st.st_ino};
}

Database::Database(const fs::path& file, const Schema& schema, FailureResults failures, Syncing syncing,
                   std::chrono::milliseconds lazyDelay)
    : path_(file),
      failures_(failures),
      syncing_(syncing),
      id_(private_file(file)),
      conn_(file),
      pid_(::getpid()),
      lazyDelay_(lazyDelay) {
    set_up(schema);
}

Database::~Database() {
    // A connection inherited through fork belongs to the parent; closing it here could disturb
    // the parent's locks, so the child leaves it alone. The lazy writer's thread did not come
    // along through fork, and its condition still counts the parent's waiter (destroying it
    // would wait for ever): both are let go as they are.
    if (pid_ != ::getpid()) {
        (void)writer_.release();
        conn_.abandon();
        return;
    }
    if (writer_) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        writer_->wake.notify_all();
        writer_->thread.join();
    }
    // What this connection committed is on the disk once it is gone, whether or not it is the
    // last one (only the last checkpoints the log into the file).
    if (unsynced_) conn_.sync_log();
}

// Under mutex_, after a commit that changed the file.
void Database::committed_changes() {
    if (syncing_ != Syncing::Lazily) return;
    unsynced_ = true;
    if (syncDue_) return;
    syncDue_ = std::chrono::steady_clock::now() + lazyDelay_;
    if (writer_) {
        writer_->wake.notify_all();
        return;
    }
    try {
        auto writer = std::make_unique<LazyWriter>();
        writer->thread = std::thread([this] { sync_when_due(); });
        writer_ = std::move(writer);
    } catch (const std::system_error&) {
        // No thread to be had: the change waits for the next checkpoint, flush or close.
        syncDue_.reset();
    }
}

void Database::sync_when_due() {
    std::unique_lock lock(mutex_);
    // The thread starts under the lock of the commit that made it, so writer_ is set by now.
    std::condition_variable_any& wake = writer_->wake;
    for (;;) {
        wake.wait(lock, [this] { return stopping_ || syncDue_.has_value(); });
        if (stopping_) return;
        const auto due = *syncDue_;
        if (wake.wait_until(lock, due, [this] { return stopping_; })) return;
        if (unsynced_ && conn_.sync_log()) unsynced_ = false;
        syncDue_.reset();
    }
}

bool Database::synced() {
    const std::lock_guard lock(mutex_);
    return !unsynced_;
}

bool Database::is_current() const {
    struct stat st {};
    return pid_ == ::getpid() && ::stat(path_.c_str(), &st) == 0 && st.st_dev == id_.dev && st.st_ino == id_.ino;
}

void Database::set_up(const Schema& schema) {
    sqlite3* const db = conn_.handle();
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    exec("PRAGMA foreign_keys=ON");
    // FULL syncs the log at every commit. NORMAL syncs it at checkpoints only; WAL keeps the file
    // consistent either way, and a killed process loses nothing it committed.
    exec(syncing_ == Syncing::EveryCommit ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    set_wal_mode();
    begin_immediate();
    try {
        Statement get(db, "PRAGMA user_version");
        const std::int64_t found = get.step() ? get.column_int(0) : 0;
        if (found == 0) {
            exec(schema.sql);
            exec(format("PRAGMA user_version=%d", schema.version).c_str());
        } else if (found != schema.version) {
            throw SqlError(format("%s has unknown format %lld", path_.c_str(), static_cast<long long>(found)));
        }
        run("COMMIT");
    } catch (...) {
        rollback();
        throw;
    }
}

// Two processes opening a new file both switch it to WAL; the switch needs the file to itself, and
// SQLite answers "locked" at once, without waiting, to a connection whose upgrade would deadlock.
void Database::set_wal_mode() {
    std::string mode;
    const int rc = retry_while_busy(kLockedAttempts, kLockedStepMs, [&] {
        mode.clear();
        return sqlite3_exec(
            conn_.handle(), "PRAGMA journal_mode=WAL",
            [](void* out, int columns, char** values, char**) {
                if (columns > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
                return 0;
            },
            &mode, nullptr);
    });
    if (rc != SQLITE_OK || mode != "wal")
        throw SqlError(format("%s: WAL mode refused: %s", path_.c_str(), conn_.error()));
}

// For the set-up's own texts, which run once per connection.
void Database::exec(const char* sql) {
    if (sqlite3_exec(conn_.handle(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw SqlError(format("%s: %s", sql, conn_.error()));
}

// For the transaction statements every call runs: kept prepared.
void Database::run(const char* sql) {
    if (conn_.execute(sql) != SQLITE_OK) throw SqlError(format("%s: %s", sql, conn_.error()));
}

void Database::begin_immediate() {
    const int rc = retry_while_busy(kWriteAttempts, kWriteStepMs, [&] { return conn_.execute("BEGIN IMMEDIATE"); });
    if (rc != SQLITE_OK) throw SqlError(format("BEGIN IMMEDIATE: %s", conn_.error()));
}

void Database::rollback() {
    if (!sqlite3_get_autocommit(conn_.handle())) conn_.execute("ROLLBACK");
}

long Database::read(const std::function<long(Connection&)>& body) { return transact(false, body); }

long Database::write(const std::function<long(Connection&)>& body) { return transact(true, body); }

long Database::transact(bool writing, const std::function<long(Connection&)>& body) {
    const std::lock_guard lock(mutex_);
    if (depth_ > 0) return nested(writing, body);
    const DepthScope scope(depth_);
    writing_ = writing;
    try {
        if (writing) {
            begin_immediate();
        } else {
            run("BEGIN");
        }
        const std::int64_t changes_before = sqlite3_total_changes64(conn_.handle());
        const long result = body(conn_);
        if (result != 0) {
            run("ROLLBACK");
            return result;
        }
        run("COMMIT");
        if (sqlite3_total_changes64(conn_.handle()) != changes_before) committed_changes();
        return result;
    } catch (const SqlError&) {
        rollback();
    } catch (const std::bad_alloc&) {
        rollback();
    } catch (...) {
        rollback();
        throw;
    }
    return writing ? failures_.write : failures_.read;
}

long Database::nested(bool writing, const std::function<long(Connection&)>& body) {
    if (writing && !writing_) return failures_.write;
    const DepthScope scope(depth_);
    // A read changes nothing, so it needs no savepoint of its own.
    const char* mark = writing ? "SAVEPOINT nested" : nullptr;
    const auto undo = [&] {
        if (mark) {
            conn_.execute("ROLLBACK TO nested");
            conn_.execute("RELEASE nested");
        }
    };
    try {
        if (mark) run(mark);
        const long result = body(conn_);
        if (result != 0) {
            undo();
        } else if (mark) {
            run("RELEASE nested");
        }
        return result;
    } catch (const SqlError&) {
        undo();
    } catch (const std::bad_alloc&) {
        undo();
    } catch (...) {
        undo();
        throw;
    }
    return writing ? failures_.write : failures_.read;
}

bool Database::flush() {
    const std::lock_guard lock(mutex_);
    if (!conn_.sync_log()) return false;
    unsynced_ = false;
    return true;
}

}  // namespace vqr::platform::sql

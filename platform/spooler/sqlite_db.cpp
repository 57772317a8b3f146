/*
 * Wraps SQLite for the spooler: Statement prepares, binds and steps one statement and turns every
 * SQLite failure into SqlError, while Database opens the file, sets up the schema once and runs
 * bodies in transactions. read and write lock a mutex, begin a transaction, run the body and
 * commit only when it answers ERROR_SUCCESS, otherwise roll back; SqlError and out-of-memory
 * failures become ERROR_GEN_FAILURE.
 */
#include "platform/spooler/sqlite_db.h"

#include <fcntl.h>
#include <sqlite3.h>

#include <new>

#include "platform/core/format.h"
#include "platform/core/unique_fd.h"
#include "platform/spooler/types.h"

namespace vqr::platform::spool::detail {
namespace {

// Another connection's lock is waited on for up to 10 seconds before SQLite reports busy.
constexpr int kBusyTimeoutMs = 10000;

[[noreturn]] void fail(sqlite3* db, const char* what) {
    // With no connection there is no SQLite message, so the failure is reported as out of memory.
    throw SqlError(format("%s: %s", what, db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        fail(db, "prepare");
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) fail(db_, "bind");
}

void Statement::bind_one(int index, std::int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }

void Statement::bind_one(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the statement.
    check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bind_one(int index, Blob blob) {
    // A zero-length BLOB still binds as a BLOB, not as NULL.
    check(sqlite3_bind_blob64(stmt_, index, blob.bytes.empty() ? "" : blob.bytes.data(), blob.bytes.size(),
                              SQLITE_TRANSIENT));
}

void Statement::bind_one(int index, const std::optional<std::uint32_t>& value) {
    if (value) {
        bind_one(index, *value);
    } else {
        check(sqlite3_bind_null(stmt_, index));
    }
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    // SQLITE_ROW means a row is ready and SQLITE_DONE that the statement finished; anything else,
    // a busy timeout included, throws.
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
}

void Statement::run() {
    // Steps to the end, discarding rows, for statements run only for their effect.
    while (step()) {
    }
}

std::int64_t Statement::column_int(int index) const { return sqlite3_column_int64(stmt_, index); }

// Keeps the low 32 bits of the stored integer.
std::uint32_t Statement::column_u32(int index) const { return static_cast<std::uint32_t>(column_int(index)); }

std::string Statement::column_text(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    // The length is read after the text pointer, so it matches the text SQLite returned; NULL
    // gives an empty string.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))) : std::string();
}

std::string Statement::column_blob(int index) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
    // NULL and a zero-length blob both come back as an empty string.
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))) : std::string();
}

Database::Database(const std::filesystem::path& file, const char* schema, int version) {
    // Made here first so the file (and SQLite's WAL and index files, which copy its mode) is private.
    const UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) throw SqlError(format("cannot create %s", file.c_str()));
    // SQLITE_OPEN_NOFOLLOW, like O_NOFOLLOW above, refuses a symbolic link at the path.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        const std::string message = format("open %s: %s", file.c_str(), db_ ? sqlite3_errmsg(db_) : "out of memory");
        // Closed even though the open failed, since SQLite may still have returned a handle.
        sqlite3_close(db_);
        throw SqlError(message);
    }
    try {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA foreign_keys=ON");
        // The write lock is taken before user_version is read, so two processes creating the same
        // file cannot both run the schema.
        exec("BEGIN IMMEDIATE");
        Statement get(db_, "PRAGMA user_version");
        const std::int64_t found = get.step() ? get.column_int(0) : 0;
        // Version 0 marks a new file; the schema and its version are written in the same
        // transaction.
        if (found == 0) {
            exec(schema);
            exec(format("PRAGMA user_version=%d", version).c_str());
        }
        exec("COMMIT");
        // Checked after COMMIT, so a wrong version throws with no transaction open, and the catch
        // below closes the connection.
        if (found != 0 && found != version) throw SqlError(format("%s has format %lld", file.c_str(),
                                                                  static_cast<long long>(found)));
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

Database::~Database() { sqlite3_close(db_); }

void Database::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_, sql);
}

long Database::transaction(const char* begin, const std::function<long(sqlite3*)>& body) {
    // The mutex serialises every body on this one connection.
    std::scoped_lock lock(mutex_);
    try {
        exec(begin);
    } catch (const SqlError&) {
        return ERROR_GEN_FAILURE;
    }
    long result = ERROR_GEN_FAILURE;
    try {
        result = body(db_);
        // Any result other than ERROR_SUCCESS skips COMMIT and leaves the transaction open for the
        // rollback below.
        if (result == ERROR_SUCCESS) exec("COMMIT");
    } catch (const SqlError&) {
        result = ERROR_GEN_FAILURE;
    } catch (const std::bad_alloc&) {
        result = ERROR_GEN_FAILURE;
    }
    // Autocommit is off only while a transaction is open, after a failed body, a failed COMMIT or
    // a caught exception; rolling back then undoes every change of the body.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

long Database::read(const std::function<long(sqlite3*)>& body) { return transaction("BEGIN DEFERRED", body); }
// Writes take the write lock at BEGIN and wait there within the busy timeout; reads begin deferred
// and take locks as they go.
long Database::write(const std::function<long(sqlite3*)>& body) { return transaction("BEGIN IMMEDIATE", body); }

std::int64_t last_insert_id(sqlite3* db) { return sqlite3_last_insert_rowid(db); }
int changes(sqlite3* db) { return sqlite3_changes(db); }

}  // namespace vqr::platform::spool::detail

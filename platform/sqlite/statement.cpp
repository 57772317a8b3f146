/*
 * Wraps one prepared SQLite statement: binds parameters by position, steps rows and reads columns,
 * turning each failing call into SqlError with the connection's message. A statement prepared here
 * is finalized when the object ends; one lent by a Connection is only reset, its bindings cleared
 * and its flag dropped, so the connection can lend it again.
 */
#include "platform/sqlite/statement.h"

#include <sqlite3.h>

#include "platform/core/format.h"

namespace vqr::platform::sql {
namespace {

// A null handle has no message of its own, so the text says out of memory.
[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw SqlError(format("%s: %s", what, db ? sqlite3_errmsg(db) : "out of memory"));
}

// A null pointer would bind SQL NULL, so empty texts and blobs bind a real empty buffer.
const char* non_null(std::string_view bytes) { return bytes.empty() ? "" : bytes.data(); }

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        fail(db, "prepare");
    }
}

Statement::~Statement() {
    if (lent_ == nullptr) {
        sqlite3_finalize(stmt_);
        return;
    }
    // A statement left mid-way would keep its read open past the transaction.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *lent_ = false;
}

// Every bind returns through here; any code but SQLITE_OK, such as SQLITE_RANGE for an index past
// the statement's parameters, throws.
void Statement::check(int rc) const {
    if (rc != SQLITE_OK) fail(db_, "bind");
}

void Statement::bind_one(int index, std::int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
void Statement::bind_one(int index, std::string_view text) {
    check(sqlite3_bind_text64(stmt_, index, non_null(text), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bind_one(int index, Blob blob) {
    check(sqlite3_bind_blob64(stmt_, index, non_null(blob.bytes), blob.bytes.size(), SQLITE_TRANSIENT));
}

void Statement::bind_one(int index, const std::optional<std::uint32_t>& value) {
    if (value) {
        bind_one(index, *value);
    } else {
        check(sqlite3_bind_null(stmt_, index));
    }
}

// Any other code, SQLITE_BUSY included, throws.
bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
}

void Statement::run() {
    while (step()) {
    }
}

std::int64_t Statement::column_int(int index) const { return sqlite3_column_int64(stmt_, index); }

// Keeps the low 32 bits: a stored -1 reads as 4294967295.
std::uint32_t Statement::column_u32(int index) const { return static_cast<std::uint32_t>(column_int(index)); }

// The length is read after the text, so it counts the UTF-8 bytes, embedded zeros included; NULL
// reads as empty.
std::string Statement::column_text(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))) : std::string();
}

std::string Statement::column_blob(int index) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))) : std::string();
}

std::int64_t last_insert_id(sqlite3* db) { return sqlite3_last_insert_rowid(db); }

int changes(sqlite3* db) { return sqlite3_changes(db); }

}  // namespace vqr::platform::sql

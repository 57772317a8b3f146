#include "platform/sqlite/connection.h"

#include <sqlite3.h>

#include "platform/core/format.h"

namespace vqr::platform::sql {

Connection::Connection(const std::filesystem::path& file) {
    // The owner's mutex serialises every use of the connection, so SQLite's own is not needed.
    const int rc = sqlite3_open_v2(file.c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        const std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        throw SqlError(format("cannot open %s: %s", file.c_str(), text.c_str()));
    }
}

Connection::~Connection() {
    if (abandoned_) return;
    for (const auto& [sql, kept] : kept_) sqlite3_finalize(kept.stmt);
    sqlite3_close(db_);
}

Connection::Kept& Connection::kept(std::string_view sql) {
    const auto found = kept_.find(sql);
    if (found != kept_.end()) return found->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK)
        throw SqlError(format("prepare: %s", sqlite3_errmsg(db_)));
    try {
        return kept_.emplace(std::string(sql), Kept{stmt, false}).first->second;
    } catch (...) {
        sqlite3_finalize(stmt);
        throw;
    }
}

Statement Connection::statement(std::string_view sql) {
    Kept& k = kept(sql);
    if (k.lent) return Statement(db_, sql);
    k.lent = true;
    return Statement(db_, k.stmt, &k.lent);
}

int Connection::execute(std::string_view sql) {
    const Statement s = statement(sql);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(s.stmt_);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

const char* Connection::error() const { return sqlite3_errmsg(db_); }

bool Connection::sync_log() {
    // Through SQLite's own handle of the log: opening and closing another descriptor of a database
    // file would drop every lock this process holds on it.
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || log == nullptr ||
        log->pMethods == nullptr)
        return false;
    return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

}  // namespace vqr::platform::sql

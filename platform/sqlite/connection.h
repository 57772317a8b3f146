#pragma once
// One open SQLite handle and the statements kept prepared on it. Parsing SQL costs more than
// running the small statements of a registry or spooler call, so each fixed statement is prepared
// once and reused for as long as the connection lives. Used by one thread at a time (its
// Database's mutex).
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/sqlite/statement.h"

namespace vqr::platform::sql {

class Connection {
public:
    // Opens `file` read-write, never through a symbolic link. Throws SqlError.
    explicit Connection(const std::filesystem::path& file);
    // Finalizes the kept statements and closes the handle, unless abandoned.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    // For statements a caller prepares for itself (Statement(db, sql)).
    operator sqlite3*() const { return db_; }

    // The kept statement for `sql` (one of the code's fixed texts), prepared on first use; reset
    // with its bindings cleared when the returned object ends. While it is in use further up, the
    // call gets a statement of its own.
    Statement statement(std::string_view sql);
    // Runs `sql` through its kept statement to the end; SQLITE_OK or SQLite's error code (the
    // message in error()). Throws SqlError only when `sql` does not prepare.
    int execute(std::string_view sql);
    const char* error() const;

    // Syncs the write-ahead log, so every transaction committed to the file so far survives a
    // power loss; false when it cannot be synced.
    bool sync_log();

    // Leaves the handle and its statements as they are: in a forked child they are the parent's.
    void abandon() { abandoned_ = true; }

private:
    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        bool lent = false;
    };
    Kept& kept(std::string_view sql);

    sqlite3* db_ = nullptr;
    std::map<std::string, Kept, std::less<>> kept_;
    bool abandoned_ = false;
};

}  // namespace vqr::platform::sql

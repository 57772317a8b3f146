#pragma once
// One SQLite connection to a hive file, shared by every key of this process that uses the file.
// All use of a connection is serialised by its mutex; other processes meet it through SQLite's
// file locks (WAL mode, busy timeout, retried write transactions).
#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vqr::platform::reg::detail {

// Raised inside a transaction body when SQLite fails; the transaction turns it into a result.
class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A prepared statement with bound parameters; finalized with the object.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind_text(int index, std::string_view text);
    Statement& bind_blob(int index, std::string_view bytes);

    // True while a row is available; false when the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t column_int(int index) const;
    std::string column_text(int index) const;
    std::string column_blob(int index) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    // The shared connection for the file; reopened when the file was replaced or after fork.
    // Throws SqlError when the file cannot be opened or holds an unknown format.
    static std::shared_ptr<Database> for_file(const std::filesystem::path& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Run `body` in a read transaction (one consistent snapshot) or a write transaction
    // (BEGIN IMMEDIATE, retried while another writer holds the file). A body result other than
    // ERROR_SUCCESS rolls the write back. SQLite failures answer ERROR_CANTREAD / ERROR_CANTWRITE.
    long read(const std::function<long(sqlite3*)>& body);
    long write(const std::function<long(sqlite3*)>& body);

private:
    explicit Database(const std::filesystem::path& path);
    bool is_current() const;
    void exec(const char* sql);
    void begin_immediate();
    void rollback();
    void set_up();
    long transact(bool writing, const std::function<long(sqlite3*)>& body);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    pid_t pid_ = 0;
};

}  // namespace vqr::platform::reg::detail

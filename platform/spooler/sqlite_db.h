#pragma once
// The spool database connection: SQLite in WAL mode with a busy timeout, file private to the user,
// statements with bound parameters only. One connection per spooler object; its users take turns
// through its mutex, other processes meet it through SQLite's file locks.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vqr::platform::spool::detail {

// A failed SQLite call; turned into a result at the spooler's boundary.
class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes bound as a BLOB rather than text.
struct Blob {
    std::string_view bytes;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the parameters ?1, ?2, ... in order.
    template <class... Args>
    Statement& bind(const Args&... args) {
        int index = 0;
        (bind_one(++index, args), ...);
        return *this;
    }

    // True while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t column_int(int index) const;
    std::uint32_t column_u32(int index) const;
    std::string column_text(int index) const;
    std::string column_blob(int index) const;

private:
    void bind_one(int index, std::int64_t value);
    void bind_one(int index, std::uint32_t value) { bind_one(index, static_cast<std::int64_t>(value)); }
    void bind_one(int index, std::string_view text);
    void bind_one(int index, const std::string& text) { bind_one(index, std::string_view(text)); }
    void bind_one(int index, Blob blob);
    // An empty optional binds NULL.
    void bind_one(int index, const std::optional<std::uint32_t>& value);
    void check(int rc) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    // Opens or creates the file (mode 0600, never through a symbolic link), sets WAL mode, the busy
    // timeout and foreign keys. A new file gets `schema` (statements separated by ';') and the
    // format number `version`; a file with another format number is refused. Throws SqlError.
    Database(const std::filesystem::path& file, const char* schema, int version);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs `body` in one read snapshot, or in a write transaction (BEGIN IMMEDIATE) that is
    // committed only when the body answers 0. A SqlError or std::bad_alloc inside answers
    // ERROR_GEN_FAILURE and rolls the write back.
    long read(const std::function<long(sqlite3*)>& body);
    long write(const std::function<long(sqlite3*)>& body);

private:
    long transaction(const char* begin, const std::function<long(sqlite3*)>& body);
    void exec(const char* sql);

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

// The row id of the connection's last insert, and the rows its last statement changed.
std::int64_t last_insert_id(sqlite3* db);
int changes(sqlite3* db);

}  // namespace vqr::platform::spool::detail

#pragma once
// Prepared SQLite statements with bound parameters, the only way our code passes values to SQL.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vqr::platform::sql {

// A failed SQLite call; a transaction turns it into its failure result.
class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes bound as a BLOB rather than text.
struct Blob {
    std::string_view bytes;
};

// A statement prepared for this object is finalized with it; one lent by its connection
// (Connection::statement) is reset and given back instead.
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

    // True while a row is available; false when the statement is done.
    bool step();
    // Runs a statement that returns no rows, or skips the rows it returns.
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

    friend class Connection;
    // Borrows a statement the connection keeps; `lent` is its mark, cleared when this object ends.
    Statement(sqlite3* db, sqlite3_stmt* kept, bool* lent) : db_(db), stmt_(kept), lent_(lent) {}

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool* lent_ = nullptr;  // null when the statement is this object's own
};

// The row id of the connection's last insert, and the rows its last statement changed.
std::int64_t last_insert_id(sqlite3* db);
int changes(sqlite3* db);

}  // namespace vqr::platform::sql

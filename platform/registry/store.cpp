#include "platform/registry/store.h"

#include "platform/core/text.h"

namespace vqr::platform::reg::detail {

using sql::Blob;
using sql::SqlError;
using sql::Statement;

bool key_exists(sqlite3* db, std::int64_t id) {
    Statement s(db, "SELECT 1 FROM keys WHERE id = ?1");
    return s.bind(id).step();
}

std::optional<StoredKey> find_subkey(sqlite3* db, std::int64_t parent, std::string_view name) {
    Statement s(db, "SELECT id, name FROM keys WHERE parent = ?1 AND folded = ?2");
    s.bind(parent, fold_string(name));
    if (!s.step()) return std::nullopt;
    return StoredKey{s.column_int(0), s.column_text(1)};
}

std::int64_t insert_subkey(sqlite3* db, std::int64_t parent, std::string_view name) {
    Statement s(db, "INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3) RETURNING id");
    s.bind(parent, name, fold_string(name));
    if (!s.step()) throw SqlError("insert returned no id");
    const std::int64_t id = s.column_int(0);
    s.run();
    return id;
}

std::optional<StoredKey> subkey_at(sqlite3* db, std::int64_t parent, std::uint32_t index) {
    Statement s(db, "SELECT id, name FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    s.bind(parent, index);
    if (!s.step()) return std::nullopt;
    return StoredKey{s.column_int(0), s.column_text(1)};
}

// The foreign keys cascade: deleting a key row deletes its values and, level by level, its subkeys.
void remove_key(sqlite3* db, std::int64_t id) { Statement(db, "DELETE FROM keys WHERE id = ?1").bind(id).run(); }

void clear_key(sqlite3* db, std::int64_t id) {
    Statement(db, "DELETE FROM keys WHERE parent = ?1").bind(id).run();
    Statement(db, "DELETE FROM key_values WHERE key = ?1").bind(id).run();
}

namespace {

std::optional<StoredValue> first_value(Statement& s) {
    if (!s.step()) return std::nullopt;
    return StoredValue{s.column_text(0), s.column_u32(1), s.column_blob(2)};
}

}  // namespace

std::optional<StoredValue> find_value(sqlite3* db, std::int64_t key, std::string_view name) {
    Statement s(db, "SELECT name, type, data FROM key_values WHERE key = ?1 AND folded = ?2");
    s.bind(key, fold_string(name));
    return first_value(s);
}

std::optional<StoredValue> value_at(sqlite3* db, std::int64_t key, std::uint32_t index) {
    Statement s(db, "SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    s.bind(key, index);
    return first_value(s);
}

void put_value(sqlite3* db, std::int64_t key, std::string_view name, std::uint32_t type, std::string_view data) {
    Statement(db,
              "INSERT INTO key_values(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
              "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data")
        .bind(key, name, fold_string(name), type, Blob{data})
        .run();
}

bool remove_value(sqlite3* db, std::int64_t key, std::string_view name) {
    Statement s(db, "DELETE FROM key_values WHERE key = ?1 AND folded = ?2");
    s.bind(key, fold_string(name)).run();
    return sql::changes(db) > 0;
}

}  // namespace vqr::platform::reg::detail

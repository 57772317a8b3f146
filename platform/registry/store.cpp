/*
 * Runs the SQL that reads and changes the keys and key_values tables of a hive's database. Keys
 * form a tree through their parent column, with the root row fixed at kRootKeyId, and values hang
 * off a key by its id. Lookups match on the folded name and enumeration orders by it, while
 * results carry the stored name, so a name keeps the case it was written in. Removing a tree
 * stages the doomed ids in a temporary table and then deletes them level by level, deepest first.
 */
#include "platform/registry/store.h"

#include "platform/core/text.h"

namespace vqr::platform::reg::detail {

using sql::Blob;
using sql::SqlError;
using sql::Statement;

bool key_exists(sql::Connection& db, std::int64_t id) {
    // The hive's root is made with the file and never deleted (deleting its tree clears it).
    if (id == kRootKeyId) return true;
    Statement s = db.statement("SELECT 1 FROM keys WHERE id = ?1");
    // step() is true only when a row came back, so an id with no row answers false.
    return s.bind(id).step();
}

std::optional<StoredKey> find_subkey(sql::Connection& db, std::int64_t parent, std::string_view name) {
    Statement s = db.statement("SELECT id, name FROM keys WHERE parent = ?1 AND folded = ?2");
    s.bind(parent, fold_string(name));
    // A missing subkey answers nullopt; a found one carries its stored name, which can differ in
    // case from `name`.
    if (!s.step()) return std::nullopt;
    return StoredKey{s.column_int(0), s.column_text(1)};
}

std::int64_t insert_subkey(sql::Connection& db, std::int64_t parent, std::string_view name) {
    Statement s = db.statement("INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3) RETURNING id");
    s.bind(parent, name, fold_string(name));
    // The new id arrives as the row produced by RETURNING; it is read before run() finishes the
    // statement.
    if (!s.step()) throw SqlError("insert returned no id");
    const std::int64_t id = s.column_int(0);
    s.run();
    return id;
}

std::optional<StoredKey> subkey_at(sql::Connection& db, std::int64_t parent, std::uint32_t index) {
    // Index 2 becomes OFFSET 2, the third subkey in folded order; an index past the end gets no
    // row and answers nullopt.
    Statement s = db.statement("SELECT id, name FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    s.bind(parent, index);
    if (!s.step()) return std::nullopt;
    return StoredKey{s.column_int(0), s.column_text(1)};
}

namespace {

// Deletes the keys below `id` (and `id` itself when `with_root`) deepest level first. Each row
// then goes without children, so its cascade reaches its values only: a cascade through the
// levels would be one nested trigger per level, and SQLite refuses those beyond its recursion
// limit, which would leave a deep tree that can never be deleted.
void remove_levels(sql::Connection& db, std::int64_t id, bool with_root) {
    // The staging table lives in this connection's temp schema and is emptied before and after
    // each use, so rows left over from an earlier call cannot be deleted by mistake.
    db.statement("CREATE TEMP TABLE IF NOT EXISTS doomed(id INTEGER PRIMARY KEY, depth INTEGER NOT NULL)").run();
    db.statement("DELETE FROM temp.doomed").run();
    // The recursive walk starts at `id` with depth 0, its children at depth 1, and so on; ?2
    // admits depth 0 only when with_root is set. For A with child B and grandchild C, clear_key
    // stages B at 1 and C at 2, and remove_key also stages A at 0.
    db.statement(
          "INSERT INTO temp.doomed(id, depth) "
          "WITH RECURSIVE below(id, depth) AS (SELECT ?1, 0 "
          " UNION ALL SELECT keys.id, below.depth + 1 FROM keys JOIN below ON keys.parent = below.id) "
          "SELECT id, depth FROM below WHERE depth > 0 OR ?2")
        .bind(id, std::int64_t{with_root ? 1 : 0})
        .run();
    std::int64_t deepest = 0;
    if (Statement s = db.statement("SELECT max(depth) FROM temp.doomed"); s.step()) deepest = s.column_int(0);
    // Going from the deepest level up to 0 means every DELETE removes rows whose children are
    // already gone.
    for (std::int64_t depth = deepest; depth >= 0; --depth) {
        db.statement("DELETE FROM keys WHERE id IN (SELECT id FROM temp.doomed WHERE depth = ?1)").bind(depth).run();
    }
    db.statement("DELETE FROM temp.doomed").run();
}

}  // namespace

void remove_key(sql::Connection& db, std::int64_t id) { remove_levels(db, id, true); }

void clear_key(sql::Connection& db, std::int64_t id) {
    remove_levels(db, id, false);
    // The key's own row stays, so its values are not reached by any cascade and are deleted here
    // explicitly.
    db.statement("DELETE FROM key_values WHERE key = ?1").bind(id).run();
}

namespace {

std::optional<StoredValue> first_value(Statement& s) {
    if (!s.step()) return std::nullopt;
    // Column order matches the SELECT shared by find_value and value_at: name, type, data.
    return StoredValue{s.column_text(0), s.column_u32(1), s.column_blob(2)};
}

}  // namespace

std::optional<StoredValue> find_value(sql::Connection& db, std::int64_t key, std::string_view name) {
    Statement s = db.statement("SELECT name, type, data FROM key_values WHERE key = ?1 AND folded = ?2");
    s.bind(key, fold_string(name));
    return first_value(s);
}

std::optional<StoredValue> value_at(sql::Connection& db, std::int64_t key, std::uint32_t index) {
    Statement s =
        db.statement("SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    s.bind(key, index);
    return first_value(s);
}

void put_value(sql::Connection& db, std::int64_t key, std::string_view name, std::uint32_t type,
               std::string_view data) {
    // The conflict branch updates only type and data, so writing "PATH" over a stored "Path" keeps
    // the name "Path".
    db.statement(
          "INSERT INTO key_values(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
          "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data")
        .bind(key, name, fold_string(name), type, Blob{data})
        .run();
}

bool remove_value(sql::Connection& db, std::int64_t key, std::string_view name) {
    Statement s = db.statement("DELETE FROM key_values WHERE key = ?1 AND folded = ?2");
    s.bind(key, fold_string(name)).run();
    // changes() counts the rows touched by the last statement on the connection, so false means no
    // value had that folded name.
    return sql::changes(db) > 0;
}

}  // namespace vqr::platform::reg::detail

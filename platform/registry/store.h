#pragma once
// The SQL of the hive schema: keys(id, parent, name, folded) and key_values(key, name, folded,
// type, data). Names keep their stored case; lookups and order go by the folded name.
// Every function runs inside a transaction of the hive's database and throws sql::SqlError on failure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sqlite/statement.h"

namespace vqr::platform::reg::detail {

inline constexpr std::int64_t kRootKeyId = 1;

struct StoredKey {
    std::int64_t id;
    std::string name;
};

struct StoredValue {
    std::string name;
    std::uint32_t type;
    std::string data;
};

bool key_exists(sqlite3* db, std::int64_t id);
std::optional<StoredKey> find_subkey(sqlite3* db, std::int64_t parent, std::string_view name);
std::int64_t insert_subkey(sqlite3* db, std::int64_t parent, std::string_view name);
std::optional<StoredKey> subkey_at(sqlite3* db, std::int64_t parent, std::uint32_t index);
// Removes the key with every key and value below it.
void remove_key(sqlite3* db, std::int64_t id);
// Removes the key's values and subkeys, keeping the key.
void clear_key(sqlite3* db, std::int64_t id);

std::optional<StoredValue> find_value(sqlite3* db, std::int64_t key, std::string_view name);
std::optional<StoredValue> value_at(sqlite3* db, std::int64_t key, std::uint32_t index);
// Inserts or replaces the data; an existing value keeps the case of its name.
void put_value(sqlite3* db, std::int64_t key, std::string_view name, std::uint32_t type, std::string_view data);
bool remove_value(sqlite3* db, std::int64_t key, std::string_view name);

}  // namespace vqr::platform::reg::detail

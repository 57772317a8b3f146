#pragma once
// The SQL of the hive schema: keys(id, parent, name, folded) and key_values(key, name, folded,
// type, data). Names keep their stored case; lookups and order go by the folded name.
// Every function runs inside a transaction of the hive's database and throws sql::SqlError on failure;
// the statements are the connection's kept ones.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sqlite/connection.h"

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

bool key_exists(sql::Connection& db, std::int64_t id);
std::optional<StoredKey> find_subkey(sql::Connection& db, std::int64_t parent, std::string_view name);
std::int64_t insert_subkey(sql::Connection& db, std::int64_t parent, std::string_view name);
std::optional<StoredKey> subkey_at(sql::Connection& db, std::int64_t parent, std::uint32_t index);
// Removes the key with every key and value below it.
void remove_key(sql::Connection& db, std::int64_t id);
// Removes the key's values and subkeys, keeping the key.
void clear_key(sql::Connection& db, std::int64_t id);

std::optional<StoredValue> find_value(sql::Connection& db, std::int64_t key, std::string_view name);
std::optional<StoredValue> value_at(sql::Connection& db, std::int64_t key, std::uint32_t index);
// Inserts or replaces the data; an existing value keeps the case of its name.
void put_value(sql::Connection& db, std::int64_t key, std::string_view name, std::uint32_t type, std::string_view data);
bool remove_value(sql::Connection& db, std::int64_t key, std::string_view name);

}  // namespace vqr::platform::reg::detail

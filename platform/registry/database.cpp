#include "platform/registry/database.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/registry/registry.h"

namespace vqr::platform::reg::detail {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " UNIQUE(parent, folded));"
    "CREATE TABLE key_values("
    " key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key, folded)) WITHOUT ROWID;"
    "INSERT INTO keys(id, parent, name, folded) VALUES(1, NULL, '', '');";
constexpr int kSchemaVersion = 1;

}  // namespace

std::shared_ptr<sql::Database> hive_database(const std::filesystem::path& path) {
    static std::mutex cache_mutex;
    static std::map<std::string, std::shared_ptr<sql::Database>> cache;
    const std::lock_guard lock(cache_mutex);
    const auto found = cache.find(path.string());
    if (found != cache.end() && found->second->is_current()) return found->second;
    // Roots come and go (tests, tools): on the way to a new connection, forget idle ones whose file
    // is gone or replaced.
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.use_count() == 1 && !it->second->is_current()) {
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
    // Synced lazily, as the registry writes its hives: a value reaches the disk at the next
    // checkpoint, flush or close, not with a sync per write.
    auto db =
        std::make_shared<sql::Database>(path, sql::Schema{kSchema, kSchemaVersion},
                                        sql::FailureResults{ERROR_CANTREAD, ERROR_CANTWRITE}, sql::Syncing::Lazily);
    cache[path.string()] = db;
    return db;
}

}  // namespace vqr::platform::reg::detail

/*
 * Opens the current user's hive database directly and adds BEFORE INSERT and BEFORE UPDATE
 * triggers on key_values that abort any row whose folded column equals lower(name). The trigger
 * names carry the name, so a second call for the same name fails.
 */
#include "tests/support/refused_writes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/registry/registry.h"

namespace vqr::test {

void RefuseValueWrites(const std::string& name) {
    sqlite3* db = nullptr;
    const std::string file = platform::reg::hive_file(platform::reg::Hive::CurrentUser).string();
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << file;
    // Waits up to 5 s while the database is locked.
    sqlite3_busy_timeout(db, 5000);
    std::string sql;
    for (const char* event : {"INSERT", "UPDATE"}) {
        sql += "CREATE TRIGGER refuse_" + std::string(event) + "_" + name + " BEFORE " + event +
               " ON key_values WHEN NEW.folded = lower('" + name + "') BEGIN SELECT RAISE(ABORT, 'write refused'); END;";
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string text = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

}  // namespace vqr::test

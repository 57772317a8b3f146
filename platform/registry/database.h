#pragma once
// The hive files: one SQLite connection per file, shared by every key of this process that uses it.
#include <filesystem>
#include <memory>

#include "platform/sqlite/database.h"

namespace vqr::platform::reg::detail {

// The shared connection for the file; reopened when the file was replaced or after fork.
// Throws sql::SqlError when the file cannot be opened or holds an unknown format.
std::shared_ptr<sql::Database> hive_database(const std::filesystem::path& path);

}  // namespace vqr::platform::reg::detail

#include "platform/registry/database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "platform/core/format.h"
#include "platform/core/unique_fd.h"
#include "platform/registry/registry.h"

namespace vqr::platform::reg::detail {
namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 5000;
// BEGIN IMMEDIATE waits kBusyTimeoutMs per attempt; a writer that keeps the file longer than
// all attempts together makes the write fail rather than hang forever.
constexpr int kWriteAttempts = 4;
constexpr std::int64_t kSchemaVersion = 1;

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
    "INSERT INTO keys(id, parent, name, folded) VALUES(1, NULL, '', '');"
    "PRAGMA user_version=1;";

std::string error_text(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

bool same_file(const fs::path& path, dev_t dev, ino_t ino) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) throw SqlError(error_text(db, rc));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throw SqlError(sqlite3_errmsg(db_));
    return *this;
}

// A null pointer would bind SQL NULL, so empty texts and blobs bind a real empty buffer.
Statement& Statement::bind_text(int index, std::string_view text) {
    if (sqlite3_bind_text(stmt_, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        throw SqlError(sqlite3_errmsg(db_));
    return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
    if (sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        throw SqlError(sqlite3_errmsg(db_));
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqlError(sqlite3_errmsg(db_));
}

void Statement::run() {
    while (step()) {
    }
}

std::int64_t Statement::column_int(int index) const { return sqlite3_column_int64(stmt_, index); }

std::string Statement::column_text(int index) const {
    const auto* p = sqlite3_column_text(stmt_, index);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)))
             : std::string();
}

std::string Statement::column_blob(int index) const {
    const auto* p = sqlite3_column_blob(stmt_, index);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)))
             : std::string();
}

std::shared_ptr<Database> Database::for_file(const fs::path& path) {
    static std::mutex cache_mutex;
    static std::map<std::string, std::shared_ptr<Database>> cache;
    std::lock_guard lock(cache_mutex);
    // Roots come and go (tests, tools): forget idle connections whose file is gone or replaced.
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.use_count() == 1 && !it->second->is_current()) {
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
    const auto it = cache.find(path.string());
    if (it != cache.end() && it->second->is_current()) return it->second;
    std::shared_ptr<Database> db(new Database(path));
    cache[path.string()] = db;
    return db;
}

Database::Database(const fs::path& path) : path_(path), pid_(::getpid()) {
    {
        // Create the file ourselves so it is private from the first byte; SQLite gives its
        // -wal and -shm files the same mode.
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd) throw SqlError(format("cannot open %s: %s", path.c_str(), std::strerror(errno)));
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) throw SqlError(format("cannot stat %s", path.c_str()));
        if ((st.st_mode & 0077) != 0 && st.st_uid == ::geteuid()) (void)::fchmod(fd.get(), 0600);
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const std::string text = error_text(db_, rc);
        sqlite3_close(db_);
        throw SqlError(format("cannot open %s: %s", path.c_str(), text.c_str()));
    }
    try {
        set_up();
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

Database::~Database() {
    // A connection inherited through fork belongs to the parent; closing it here could disturb
    // the parent's locks, so the child leaves it alone.
    if (pid_ == ::getpid()) sqlite3_close(db_);
}

bool Database::is_current() const { return pid_ == ::getpid() && same_file(path_, dev_, ino_); }

void Database::exec(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw SqlError(format("%s: %s", sql, sqlite3_errmsg(db_)));
}

void Database::begin_immediate() {
    for (int attempt = 1;; ++attempt) {
        const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return;
        if ((rc & 0xFF) != SQLITE_BUSY || attempt == kWriteAttempts)
            throw SqlError(format("BEGIN IMMEDIATE: %s", sqlite3_errmsg(db_)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
}

void Database::set_up() {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    exec("PRAGMA foreign_keys=ON");
    // FULL: a committed value survives a power loss too, not only a killed process.
    exec("PRAGMA synchronous=FULL");
    {
        Statement mode(db_, "PRAGMA journal_mode=WAL");
        if (!mode.step() || mode.column_text(0) != "wal") throw SqlError(format("%s: WAL mode refused", path_.c_str()));
    }
    begin_immediate();
    try {
        Statement version(db_, "PRAGMA user_version");
        const std::int64_t found = version.step() ? version.column_int(0) : 0;
        if (found == 0) {
            exec(kSchema);
        } else if (found != kSchemaVersion) {
            throw SqlError(format("%s: unknown hive format %lld", path_.c_str(), static_cast<long long>(found)));
        }
        exec("COMMIT");
    } catch (...) {
        rollback();
        throw;
    }
}

long Database::read(const std::function<long(sqlite3*)>& body) { return transact(false, body); }

long Database::write(const std::function<long(sqlite3*)>& body) { return transact(true, body); }

long Database::transact(bool writing, const std::function<long(sqlite3*)>& body) {
    std::lock_guard lock(mutex_);
    try {
        if (writing) {
            begin_immediate();
        } else {
            exec("BEGIN");
        }
        const long result = body(db_);
        exec(writing && result != ERROR_SUCCESS ? "ROLLBACK" : "COMMIT");
        return result;
    } catch (const SqlError&) {
        rollback();
        return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    } catch (...) {
        rollback();
        throw;
    }
}

void Database::rollback() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace vqr::platform::reg::detail

#include "platform/sqlite/database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "tests/support/test_env.h"

namespace vqr::platform::sql {
namespace {
namespace fs = std::filesystem;

constexpr Schema kSchema{"CREATE TABLE items(name TEXT NOT NULL UNIQUE, data BLOB);"
                         "CREATE INDEX items_by_data ON items(data)",
                         3};
constexpr FailureResults kFailures{101, 102};

fs::path db_file() { return test::test_root() / "items.db"; }

std::unique_ptr<Database> open_db(const fs::path& file = db_file()) {
    return std::make_unique<Database>(file, kSchema, kFailures);
}

long insert(sqlite3* db, std::string_view name) {
    Statement(db, "INSERT INTO items(name, data) VALUES(?1, ?2)").bind(name, Blob{""}).run();
    return 0;
}

long unknown_table(sqlite3* db) { return Statement(db, "SELECT name FROM nowhere").step() ? 0 : 1; }

std::vector<std::string> names(Database& db) {
    std::vector<std::string> out;
    EXPECT_EQ(db.read([&](sqlite3* c) -> long {
        Statement s(c, "SELECT name FROM items ORDER BY name");
        while (s.step()) out.push_back(s.column_text(0));
        return 0;
    }),
              0);
    return out;
}

unsigned mode_of(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    return st.st_mode & 0777;
}

// Every write body inserts "first" before it ends; only a body answering 0 keeps it.
TEST(SqliteDatabase, OnlyASuccessfulBodyCommits) {
    const struct {
        const char* name;
        bool writing;
        std::function<long(sqlite3*)> then;
        long expected;
    } cases[] = {
        {"success", true, [](sqlite3*) { return 0L; }, 0},
        {"refusal", true, [](sqlite3*) { return 5L; }, 5},
        {"SQL error", true, [](sqlite3* c) { return insert(c, "first"); }, kFailures.write},
        {"bad SQL", true, unknown_table, kFailures.write},
        {"no memory", true, [](sqlite3*) -> long { throw std::bad_alloc(); }, kFailures.write},
        {"read failure", false, unknown_table, kFailures.read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(db_file());
        const auto db = open_db();
        const auto body = [&](sqlite3* conn) -> long {
            if (c.writing) insert(conn, "first");
            return c.then(conn);
        };
        EXPECT_EQ(c.writing ? db->write(body) : db->read(body), c.expected);
        EXPECT_EQ(names(*db), c.expected == 0 ? std::vector<std::string>{"first"} : std::vector<std::string>{});
    }
}

// Any other exception is the caller's: it passes through, the write is undone and the connection
// stays usable.
TEST(SqliteDatabase, OtherExceptionsPassThroughAfterRollingBack) {
    const auto db = open_db();
    EXPECT_THROW(db->write([](sqlite3* c) -> long {
        insert(c, "lost");
        throw std::logic_error("caller's fault");
    }),
                 std::logic_error);
    EXPECT_EQ(db->write([](sqlite3* c) { return insert(c, "kept"); }), 0);
    EXPECT_EQ(names(*db), std::vector<std::string>{"kept"});
}

// Statements kept by the connection: a second use of a text while the first is still in use gets
// a statement of its own, and one given back part-way through its rows keeps no read open, so the
// next transaction sees what others committed since.
TEST(SqliteDatabase, KeptStatementsAreOwnedOnceAndGivenBackReset) {
    const auto db = open_db();
    ASSERT_EQ(db->write([](sqlite3* c) { return insert(c, "a") + insert(c, "b"); }), 0);
    constexpr const char* kFrom = "SELECT name FROM items WHERE name >= ?1 ORDER BY name";
    EXPECT_EQ(db->read([&](Connection& c) -> long {
        Statement outer = c.statement(kFrom);
        outer.bind(std::string_view("a"));
        {
            Statement inner = c.statement(kFrom);
            inner.bind(std::string_view("b"));
            EXPECT_TRUE(inner.step());
            EXPECT_EQ(inner.column_text(0), "b");
        }
        EXPECT_TRUE(outer.step());
        EXPECT_EQ(outer.column_text(0), "a");
        return 0;
    }),
              0);
    EXPECT_EQ(
        db->read([&](Connection& c) -> long { return c.statement(kFrom).bind(std::string_view("a")).step() ? 0 : 1; }),
        0);
    ASSERT_EQ(open_db()->write([](sqlite3* c) { return insert(c, "c"); }), 0);
    EXPECT_EQ(names(*db), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(SqliteDatabase, FilesArePrivateAndKeepTheirFormat) {
    open_db()->write([](sqlite3* c) { return insert(c, "stored"); });
    EXPECT_EQ(mode_of(db_file()), 0600u);

    // A loosened file is made private again; an existing file of the same format keeps its data
    // (the schema is not run twice) and one of another format is refused.
    ASSERT_EQ(::chmod(db_file().c_str(), 0644), 0);
    const auto again = open_db();
    EXPECT_EQ(mode_of(db_file()), 0600u);
    EXPECT_EQ(names(*again), std::vector<std::string>{"stored"});

    EXPECT_THROW(Database(db_file(), Schema{kSchema.sql, kSchema.version + 1}, kFailures), SqlError);

    // Never through a symbolic link, and never a file that is not a database.
    const fs::path link = test::test_root() / "link.db";
    fs::create_symlink(db_file(), link);
    EXPECT_THROW(open_db(link), SqlError);
    const fs::path text = test::test_root() / "text.db";
    ASSERT_TRUE(write_file(text, std::string(4096, 'x')));
    EXPECT_THROW(open_db(text), SqlError);
    EXPECT_THROW(open_db(test::test_root() / "missing" / "items.db"), SqlError);
}

TEST(SqliteDatabase, ReplacedFileOrForkedChildNeedsANewConnection) {
    auto db = open_db();
    ASSERT_EQ(db->write([](sqlite3* c) { return insert(c, "before"); }), 0);
    EXPECT_TRUE(db->is_current());

    // The child's copy is not its own: it is not current, and dropping it leaves the parent's
    // connection working.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool current = db->is_current();
        db.reset();
        const auto own = open_db();
        const bool wrote = own->write([](sqlite3* c) { return insert(c, "child"); }) == 0;
        ::_exit(!current && wrote ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(db->is_current());
    EXPECT_EQ(db->write([](sqlite3* c) { return insert(c, "after"); }), 0);
    EXPECT_EQ(names(*db), (std::vector<std::string>{"after", "before", "child"}));

    fs::rename(db_file(), test::test_root() / "old.db");
    EXPECT_FALSE(db->is_current());
    EXPECT_TRUE(open_db()->is_current());
}

// A lazily synced change reaches the disk on its own within the delay, through the connection's
// writer rather than the commit; the writer sleeps between changes, a forked child's copy lets it
// go, and closing the connection does not wait for the delay.
TEST(SqliteDatabase, LazyChangesReachTheDiskWithinTheDelay) {
    constexpr auto kDelay = std::chrono::milliseconds(300);
    auto db = std::make_unique<Database>(db_file(), kSchema, kFailures, Syncing::Lazily, kDelay);
    EXPECT_TRUE(db->synced());
    for (const char* name : {"a", "b"}) {
        ASSERT_EQ(db->write([&](sqlite3* c) { return insert(c, name); }), 0);
        EXPECT_FALSE(db->synced()) << name;
        EXPECT_TRUE(test::wait_until([&] { return db->synced(); }, 10000)) << name;
    }
    ASSERT_EQ(db->read([](sqlite3* c) { return Statement(c, "SELECT count(*) FROM items").step() ? 0L : 1L; }), 0);
    EXPECT_TRUE(db->synced());

    ASSERT_EQ(db->write([](sqlite3* c) { return insert(c, "pending"); }), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        db.reset();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto slow = std::make_unique<Database>(test::test_root() / "slow.db", kSchema, kFailures, Syncing::Lazily,
                                           std::chrono::hours(1));
    ASSERT_EQ(slow->write([](sqlite3* c) { return insert(c, "x"); }), 0);
    const auto start = std::chrono::steady_clock::now();
    slow.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(names(*db), (std::vector<std::string>{"a", "b", "pending"}));
}

}  // namespace
}  // namespace vqr::platform::sql

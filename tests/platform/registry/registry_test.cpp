// Registry semantics within one process: paths, case, types, order, rights, deletion.
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <future>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_env.h"

namespace vqr::platform::reg {
namespace {

// Creates the key, or opens it if it exists, with full access. On failure it marks the test failed
// but still returns the closed key.
Key make(std::string_view path, Hive hive = Hive::CurrentUser) {
    Key key;
    EXPECT_EQ(Key::create(hive, path, KEY_ALL_ACCESS, key), ERROR_SUCCESS) << path;
    return key;
}

// Lists subkeys from index 0 up to the first call that does not succeed, so any error, not only
// ERROR_NO_MORE_ITEMS, ends the list.
std::vector<std::string> subkeys(const Key& key) {
    std::vector<std::string> names;
    std::string name;
    for (std::uint32_t i = 0; key.enum_subkey(i, &name) == ERROR_SUCCESS; ++i) names.push_back(name);
    return names;
}

// Lists value names the same way as subkeys, stopping at the first call that does not succeed.
std::vector<std::string> values(const Key& key) {
    std::vector<std::string> names;
    std::string name;
    for (std::uint32_t i = 0; key.enum_value(i, &name) == ERROR_SUCCESS; ++i) names.push_back(name);
    return names;
}

// Reads the hive's SQLite file directly, apart from Key. It returns the first column of the first
// row, or -1 if the query gives no row.
std::int64_t count_rows(Hive hive, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(hive_file(hive).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK);
    const std::int64_t n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
}

// Opening ignores case, leading, trailing and doubled backslashes, and case in Latin, Greek and
// Cyrillic letters. path() must still give the spelling the key was created with.
TEST(Registry, PathsMatchWithoutCaseAndKeepTheirStoredCase) {
    struct Case {
        const char* created;
        const char* opened;
    };
    const Case cases[] = {
        {"Software\\KALMO\\VQR3", "Software\\Kalmo\\VQR3"},
        {"Software\\KALMO\\VQR3", "\\software\\kalmo\\vqr3\\"},
        {"Software\\KALMO\\VQR3", "SOFTWARE\\\\KALMO\\\\VQR3"},
        {"Ärger\\Ölfass", "äRGER\\öLFASS"},
        {"ΣΊΣΥΦΟΣ", "σίσυφος"},
        {"Пример\\Ключ", "пРИМЕР\\кЛЮЧ"},
    };
    for (const Case& c : cases) {
        make(c.created);
        Key key;
        ASSERT_EQ(Key::open(Hive::CurrentUser, c.opened, KEY_READ, key), ERROR_SUCCESS) << c.opened;
        EXPECT_EQ(key.path(), c.created);
        EXPECT_EQ(key.access(), static_cast<std::uint32_t>(KEY_READ));
    }
    Key root;
    ASSERT_EQ(Key::open(Hive::CurrentUser, "", KEY_READ, root), ERROR_SUCCESS);
    // Root subkeys come back ordered by folded name, so the ASCII "Software" comes before the
    // names that start with non-ASCII letters.
    EXPECT_EQ(subkeys(root), (std::vector<std::string>{"Software", "Ärger", "ΣΊΣΥΦΟΣ", "Пример"}));

    // The flag starts out true, so the false expected later proves create actually wrote it.
    bool created = true;
    Key again;
    ASSERT_EQ(Key::create(Hive::CurrentUser, "software\\kalmo\\vqr3\\New", KEY_ALL_ACCESS, again, &created),
              ERROR_SUCCESS);
    EXPECT_TRUE(created);
    // The new key's ancestors keep their stored case, although they were named here in lower case.
    EXPECT_EQ(again.path(), "Software\\KALMO\\VQR3\\New");
    ASSERT_EQ(Key::create(Hive::CurrentUser, "SOFTWARE\\KALMO\\VQR3\\NEW", KEY_ALL_ACCESS, again, &created),
              ERROR_SUCCESS);
    EXPECT_FALSE(created);
}

// Value names fold without mapping ß to SS, so "Straße" and "STRASSE" are two values. "sTRAßE" is
// the same value as "Straße": it takes the new type and data but keeps the first spelling.
TEST(Registry, ValueNamesMatchWithoutCaseAndKeepTheFirstCase) {
    const Key key = make("Software\\Values");
    ASSERT_EQ(key.set_value("Straße", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
    ASSERT_EQ(key.set_value("STRASSE", REG_DWORD, dword_bytes(2)), ERROR_SUCCESS);  // not a fold of ß
    ASSERT_EQ(key.set_value("sTRAßE", REG_SZ, sz_bytes("x")), ERROR_SUCCESS);
    // Folded, "strasse" precedes "straße" because 's' sorts before 'ß' at the fifth character.
    EXPECT_EQ(values(key), (std::vector<std::string>{"STRASSE", "Straße"}));
    std::uint32_t type = 0;
    std::string bytes;
    ASSERT_EQ(key.query_value("STRAßE", &type, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<std::uint32_t>(REG_SZ));
    EXPECT_EQ(bytes, sz_bytes("x"));
    // Value names are not trimmed, so a trailing space makes a different name.
    EXPECT_EQ(key.query_value("Strasse ", &type, &bytes), ERROR_FILE_NOT_FOUND);
}

// The sizes follow from sz_bytes giving UTF-16 with a closing null unit. "abc" is 3 + 1 = 4 units,
// or 8 bytes. The emoji is a surrogate pair, so 2 + 1 units make 6 bytes. "default value" is 13 +
// 1 units, or 28 bytes.
TEST(Registry, TypesKeepTheirBytesAndSizes) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::string bytes;
        std::size_t size;
    };
    const Case cases[] = {
        {"sz", REG_SZ, sz_bytes("abc"), 8},
        {"empty sz", REG_SZ, sz_bytes(""), 2},
        {"euro", REG_SZ, sz_bytes("€"), 4},
        {"astral", REG_SZ, sz_bytes("😀"), 6},
        {"expand", REG_EXPAND_SZ, sz_bytes("%TEMP%\\x"), 18},
        {"multi", REG_MULTI_SZ, std::string("a\0\0\0b\0\0\0\0\0", 10), 10},
        {"dword", REG_DWORD, dword_bytes(0xDEADBEEF), 4},
        {"binary", REG_BINARY, std::string("\x00\x01\xFF\x00", 4), 4},
        {"empty binary", REG_BINARY, std::string(), 0},
        {"", REG_SZ, sz_bytes("default value"), 28},
    };
    const Key key = make("Software\\Types");
    for (const Case& c : cases) ASSERT_EQ(key.set_value(c.name, c.type, c.bytes), ERROR_SUCCESS) << c.name;
    for (const Case& c : cases) {
        std::uint32_t type = 0;
        // Seeded with "junk" so that each query must overwrite the buffer, including with an empty
        // result.
        std::string bytes = "junk";
        ASSERT_EQ(key.query_value(c.name, &type, &bytes), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
        EXPECT_EQ(bytes.size(), c.size) << c.name;
    }
    EXPECT_EQ(dword_from_bytes(dword_bytes(0xDEADBEEF)), 0xDEADBEEFu);
    // Data shorter than four bytes gives 0.
    EXPECT_EQ(dword_from_bytes(std::string("\x01\x02", 2)), 0u);
    EXPECT_EQ(sz_from_bytes(sz_bytes("Grüße 😀")), "Grüße 😀");
    EXPECT_EQ(sz_from_bytes(std::string("a\0b\0c", 5)), "ab");                  // odd byte dropped
    EXPECT_EQ(sz_from_bytes(std::string("a\0\0\0b\0\0\0", 8)), "a");            // stops at the null
}

// Names are compared after case folding, character by character. So "A" precedes "a10", "a10"
// precedes "a9" because '1' < '9', and "Ä" comes after "c".
TEST(Registry, EnumerationIsOrderedByFoldedNameAndEndsCleanly) {
    const Key key = make("Software\\Order");
    for (const char* name : {"b", "Ä", "A", "c", "a10", "a9"}) {
        Key sub;
        ASSERT_EQ(key.create_subkey(name, KEY_READ, sub), ERROR_SUCCESS);
        ASSERT_EQ(key.set_value(name, REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
    }
    const std::vector<std::string> expected{"A", "a10", "a9", "b", "c", "Ä"};
    EXPECT_EQ(subkeys(key), expected);
    EXPECT_EQ(values(key), expected);
    std::string name = "unchanged";
    // Index 6 is one past the last of the six keys. The failed calls must leave the name
    // untouched.
    EXPECT_EQ(key.enum_subkey(6, &name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(key.enum_value(99, &name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(name, "unchanged");
}

// Each row gives the expected result of every call for a handle opened with that right. Naming an
// existing subkey to create, or deleting a named subkey, succeeds with every right listed.
// Clearing the key itself needs KEY_ALL_ACCESS.
TEST(Registry, AccessRightsAreEnforcedPerHandle) {
    struct Case {
        std::uint32_t access;
        long query, set, enum_keys, create_existing, create_new, clear, delete_sub;
    };
    constexpr long ok = ERROR_SUCCESS, denied = ERROR_ACCESS_DENIED;
    const Case cases[] = {
        {KEY_READ, ok, denied, ok, ok, denied, denied, ok},
        {KEY_SET_VALUE, denied, ok, denied, ok, denied, denied, ok},
        {KEY_WRITE, denied, ok, denied, ok, ok, denied, ok},
        {KEY_ALL_ACCESS, ok, ok, ok, ok, ok, ok, ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        // The keys are made again in every case, because the KEY_ALL_ACCESS row clears the whole
        // key and every row deletes Doomed.
        const Key full = make("Software\\Rights");
        ASSERT_EQ(full.set_value("q", REG_DWORD, dword_bytes(7)), ERROR_SUCCESS);
        make("Software\\Rights\\Existing");
        make("Software\\Rights\\Doomed");
        Key key;
        ASSERT_EQ(Key::open(Hive::CurrentUser, "Software\\Rights", c.access, key), ERROR_SUCCESS);
        std::string bytes;
        EXPECT_EQ(key.query_value("q", nullptr, &bytes), c.query);
        EXPECT_EQ(key.set_value("w", REG_DWORD, dword_bytes(1)), c.set);
        EXPECT_EQ(key.enum_subkey(0, &bytes), c.enum_keys);
        Key sub;
        EXPECT_EQ(key.create_subkey("existing", KEY_READ, sub), c.create_existing);
        EXPECT_EQ(key.create_subkey("Fresh\\Deeper", KEY_READ, sub), c.create_new);
        // sub was just opened by the create of "existing", so a failed create here must close it.
        EXPECT_EQ(sub.is_open(), c.create_new == ERROR_SUCCESS);
        EXPECT_EQ(key.delete_tree("Doomed"), c.delete_sub);
        EXPECT_EQ(key.delete_tree(""), c.clear);
        // Removes Fresh through the full-access handle, so the next row's create_new really
        // creates it.
        full.delete_tree("Fresh");
    }
}

// A failed open on a key that was open leaves it closed with access 0. After that, every call on
// it returns ERROR_INVALID_HANDLE.
TEST(Registry, FailedOpenLeavesTheKeyClosed) {
    Key key = make("Software\\Open");
    ASSERT_TRUE(key.is_open());
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Software\\Missing", KEY_READ, key), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.is_open());
    EXPECT_EQ(key.access(), 0u);
    std::string s;
    EXPECT_EQ(key.query_value("x", nullptr, &s), ERROR_INVALID_HANDLE);
    EXPECT_EQ(key.set_value("x", REG_DWORD, dword_bytes(1)), ERROR_INVALID_HANDLE);
    EXPECT_EQ(key.enum_subkey(0, &s), ERROR_INVALID_HANDLE);
    EXPECT_EQ(key.delete_tree("x"), ERROR_INVALID_HANDLE);
    // A handle may open a subkey into itself.
    ASSERT_EQ(Key::open(Hive::CurrentUser, "Software", KEY_READ, key), ERROR_SUCCESS);
    // The same Key is both the parent handle and the output; the result takes the stored spelling
    // "Open".
    ASSERT_EQ(key.open_subkey("open", KEY_READ, key), ERROR_SUCCESS);
    EXPECT_EQ(key.path(), "Software\\Open");
    // A failed open into itself also closes the handle.
    EXPECT_EQ(key.open_subkey("nothing", KEY_READ, key), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.is_open());
}

TEST(Registry, KeyNamesAreLimitedTo255Units) {
    Key key;
    // 255 units is the longest key name accepted.
    EXPECT_EQ(Key::create(Hive::CurrentUser, "Software\\" + std::string(255, 'k'), KEY_READ, key), ERROR_SUCCESS);
    EXPECT_EQ(Key::create(Hive::CurrentUser, "Software\\" + std::string(256, 'k'), KEY_READ, key),
              ERROR_INVALID_PARAMETER);
    // The rejected create closes the key that the 255-unit create had opened.
    EXPECT_FALSE(key.is_open());
    std::string astral;
    // 128 emoji are 128 characters but 256 UTF-16 units, so the limit counts units.
    for (int i = 0; i < 128; ++i) astral += "😀";  // 256 UTF-16 units
    EXPECT_EQ(Key::create(Hive::CurrentUser, "Software\\" + astral, KEY_READ, key), ERROR_INVALID_PARAMETER);
}

// Gives "Deep" followed by levels − 1 parts "\d", so the path has `levels` names; chain(3) is
// "Deep\d\d".
std::string chain(std::size_t levels) {
    std::string path = "Deep";
    for (std::size_t i = 1; i < levels; ++i) path += "\\d";
    return path;
}

// Hangs a chain of `levels` keys named "d" below the key `path` straight into the hive file, as
// a tree deeper than the limit would have been left by an older version.
void hang_chain_by_hand(std::string_view path, int levels) {
    Key top = make(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(hive_file(Hive::CurrentUser).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Waits up to 5000 ms for another connection's lock instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    // BEGIN IMMEDIATE takes the write lock before the id is read, so no other writer can add a key
    // between the read and the inserts.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* find = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT max(id) FROM keys", -1, &find, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(find), SQLITE_ROW);
    std::int64_t parent = sqlite3_column_int64(find, 0);  // the key just made is the newest
    sqlite3_finalize(find);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "INSERT INTO keys(parent, name, folded) VALUES(?1, 'd', 'd')", -1, &insert, nullptr),
        SQLITE_OK);
    for (int i = 0; i < levels; ++i) {
        sqlite3_bind_int64(insert, 1, parent);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
        // Each inserted row becomes the parent of the next, which forms a chain rather than
        // siblings.
        parent = sqlite3_last_insert_rowid(db);
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(Registry, TreesEndAt512LevelsAndEveryTreeDeletes) {
    make("Software");
    const std::int64_t keys_before = count_rows(Hive::CurrentUser, "SELECT count(*) FROM keys");
    Key key;
    // 513 names are one too many. The row count read two lines later shows that no part of the
    // path was created.
    EXPECT_EQ(Key::create(Hive::CurrentUser, chain(513), KEY_ALL_ACCESS, key), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(key.is_open());
    EXPECT_EQ(count_rows(Hive::CurrentUser, "SELECT count(*) FROM keys"), keys_before);
    ASSERT_EQ(Key::create(Hive::CurrentUser, chain(510), KEY_ALL_ACCESS, key), ERROR_SUCCESS);
    Key deeper;
    // 510 + 2 = 512 names is accepted, while 510 + 3 on the next line is refused.
    EXPECT_EQ(key.create_subkey("d\\d", KEY_ALL_ACCESS, deeper), ERROR_SUCCESS);
    EXPECT_EQ(key.create_subkey("d\\d\\d", KEY_ALL_ACCESS, deeper), ERROR_INVALID_PARAMETER);
    // The refused create closed deeper, which was its output, so deeper can no longer be used.
    EXPECT_EQ(deeper.create_subkey("d", KEY_ALL_ACCESS, deeper), ERROR_INVALID_HANDLE);

    // Trees deeper than SQLite's trigger recursion limit (1000) go too, whole or emptied.
    hang_chain_by_hand("Software\\Legacy\\One", 1100);
    hang_chain_by_hand("Software\\Legacy\\Two", 1100);
    const Key legacy = make("Software\\Legacy");
    const Key two = make("Software\\Legacy\\Two");
    // An empty name clears the key's own tree, which leaves Two in place with no subkeys.
    EXPECT_EQ(two.delete_tree(""), ERROR_SUCCESS);
    EXPECT_TRUE(subkeys(two).empty());
    EXPECT_EQ(legacy.delete_tree("One"), ERROR_SUCCESS);
    EXPECT_EQ(subkeys(legacy), std::vector<std::string>{"Two"});
    Key root;
    ASSERT_EQ(Key::open(Hive::CurrentUser, "", KEY_ALL_ACCESS, root), ERROR_SUCCESS);
    EXPECT_EQ(root.delete_tree("Deep"), ERROR_SUCCESS);
    EXPECT_EQ(root.delete_tree("Software"), ERROR_SUCCESS);
    // Only one row is left in keys, for the root itself.
    EXPECT_EQ(count_rows(Hive::CurrentUser, "SELECT count(*) FROM keys"), 1);
}

TEST(Registry, ATransactionCommitsWholeOrNotAtAll) {
    const Key tx = make("Software\\Tx");
    // Writes "a", "b" and "c", stopping at the first error and returning it.
    const auto write_three = [&] {
        for (const char* name : {"a", "b", "c"}) {
            if (const long rc = tx.set_value(name, REG_DWORD, dword_bytes(1)); rc != ERROR_SUCCESS) return rc;
        }
        return static_cast<long>(ERROR_SUCCESS);
    };
    // A result other than ERROR_SUCCESS undoes the writes, and transact returns that result
    // unchanged.
    EXPECT_EQ(transact(Hive::CurrentUser, [&] { return write_three() == ERROR_SUCCESS ? ERROR_CANTWRITE : 1L; }),
              ERROR_CANTWRITE);
    EXPECT_TRUE(values(tx).empty());
    // An exception leaving the callback also undoes the writes and passes through transact.
    EXPECT_THROW(transact(Hive::CurrentUser,
                          [&]() -> long {
                              write_three();
                              throw std::runtime_error("stop");
                          }),
                 std::runtime_error);
    EXPECT_TRUE(values(tx).empty());

    // Another thread reads once half is written, and sees it only as a whole.
    std::promise<void> half;
    std::future<std::vector<std::string>> seen;
    EXPECT_EQ(transact(Hive::CurrentUser,
                       [&] {
                           EXPECT_EQ(tx.set_value("first", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
                           // The reader is released after "first" is written but before "a", "b"
                           // and "c". It must still list all four values, so it never sees the
                           // transaction half done.
                           seen = std::async(std::launch::async, [&] {
                               half.get_future().wait();
                               return values(tx);
                           });
                           half.set_value();
                           return write_three();
                       }),
              ERROR_SUCCESS);
    EXPECT_EQ(seen.get(), (std::vector<std::string>{"a", "b", "c", "first"}));
}

// Opening an existing key through create, and writing a value's own type and data again, change
// nothing, so they go on while another connection holds the hive's write lock.
TEST(Registry, ExistingKeysAndUnchangedValuesTakeNoWriteLock) {
    const Key key = make("Software\\Steady");
    ASSERT_EQ(key.set_value("Status", REG_BINARY, "reply"), ERROR_SUCCESS);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(hive_file(Hive::CurrentUser).c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // Another connection now holds the hive's write lock, with no busy timeout set on it.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Key again;
    bool created = true;
    EXPECT_EQ(Key::create(Hive::CurrentUser, "Software\\Steady", KEY_ALL_ACCESS, again, &created), ERROR_SUCCESS);
    EXPECT_FALSE(created);
    // "status" is the same value as "Status", written with the same type and bytes, so nothing
    // changes.
    EXPECT_EQ(again.set_value("status", REG_BINARY, "reply"), ERROR_SUCCESS);
    // Rolling back releases the write lock, so the writes that follow can proceed.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    // Another type or other data is a change.
    std::uint32_t type = 0;
    std::string bytes;
    // The first pair keeps the bytes but changes the type to REG_SZ; the second changes the bytes.
    for (const auto& [t, data] : {std::pair<std::uint32_t, std::string>{REG_SZ, "reply"}, {REG_SZ, "other"}}) {
        ASSERT_EQ(again.set_value("Status", t, data), ERROR_SUCCESS);
        ASSERT_EQ(key.query_value("Status", &type, &bytes), ERROR_SUCCESS);
        EXPECT_EQ(type, t);
        EXPECT_EQ(bytes, data);
    }
    EXPECT_EQ(values(key), std::vector<std::string>{"Status"}) << "the value keeps the case it was made with";
}

// A snapshot reads one committed state; keys opened inside it by path read the same, and nothing
// can be written inside it.
TEST(Registry, ASnapshotReadsAndRefusesWrites) {
    const Key key = make("Software\\Snapshot");
    ASSERT_EQ(key.set_value("v", REG_DWORD, dword_bytes(7)), ERROR_SUCCESS);
    std::string bytes;
    Key inside;
    EXPECT_EQ(snapshot(Hive::CurrentUser,
                       [&] {
                           EXPECT_EQ(Key::open(Hive::CurrentUser, "Software\\Snapshot", KEY_ALL_ACCESS, inside),
                                     ERROR_SUCCESS);
                           EXPECT_EQ(inside.query_value("v", nullptr, &bytes), ERROR_SUCCESS);
                           EXPECT_EQ(inside.set_value("v", REG_DWORD, dword_bytes(8)), ERROR_CANTWRITE);
                           Key sub;
                           EXPECT_EQ(inside.create_subkey("New", KEY_READ, sub), ERROR_CANTWRITE);
                           // A transaction cannot start inside a snapshot.
                           EXPECT_EQ(transact(Hive::CurrentUser, [] { return ERROR_SUCCESS; }), ERROR_CANTWRITE);
                           return ERROR_MORE_DATA;
                       }),
              ERROR_MORE_DATA);
    EXPECT_EQ(dword_from_bytes(bytes), 7u);
    EXPECT_EQ(inside.set_value("v", REG_DWORD, dword_bytes(8)), ERROR_SUCCESS) << "the key outlives the snapshot";
    // The refused create left no subkey.
    EXPECT_TRUE(subkeys(key).empty());
}

// Whole-hive calls answer for the current root, and refuse one that others can write.
TEST(Registry, HiveCallsFollowTheRoot) {
    make("Software\\Flushed");
    // The hive is flushed successfully while the root is still the test root.
    EXPECT_EQ(flush(Hive::CurrentUser), ERROR_SUCCESS);
    const auto shared = test::test_root() / "shared";
    std::filesystem::create_directory(shared);
    // Makes the new root's directory writable by everyone, before VQR_ROOT is pointed at it.
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    ::setenv("VQR_ROOT", shared.c_str(), 1);
    const auto nothing = [] { return ERROR_SUCCESS; };
    // Each whole-hive call, for either hive, refuses that root with ERROR_ACCESS_DENIED.
    EXPECT_EQ(flush(Hive::CurrentUser), ERROR_ACCESS_DENIED);
    EXPECT_EQ(transact(Hive::CurrentUser, nothing), ERROR_ACCESS_DENIED);
    EXPECT_EQ(snapshot(Hive::LocalMachine, nothing), ERROR_ACCESS_DENIED);
    ::setenv("VQR_ROOT", test::test_root().c_str(), 1);
}

// Each created path's deepest key gets a value, so there are 4 values. Deleting "A" removes a, b,
// c, d, e and f, which is 6 keys, and leaves only keep's value.
TEST(Registry, DeleteTreeRemovesEverythingBelow) {
    const Key top = make("Software\\Tree");
    for (const char* path : {"a\\b\\c\\d", "a\\b\\e", "a\\f", "keep"}) {
        Key k;
        ASSERT_EQ(top.create_subkey(path, KEY_ALL_ACCESS, k), ERROR_SUCCESS);
        ASSERT_EQ(k.set_value("v", REG_BINARY, "data"), ERROR_SUCCESS);
    }
    const std::int64_t keys_before = count_rows(Hive::CurrentUser, "SELECT count(*) FROM keys");
    // "A" finds the subkey stored as "a".
    EXPECT_EQ(top.delete_tree("A"), ERROR_SUCCESS);
    EXPECT_EQ(subkeys(top), std::vector<std::string>{"keep"});
    EXPECT_EQ(count_rows(Hive::CurrentUser, "SELECT count(*) FROM keys"), keys_before - 6);
    EXPECT_EQ(count_rows(Hive::CurrentUser, "SELECT count(*) FROM key_values"), 1);
    // Once "a" is gone, deleting it again returns ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(top.delete_tree("a"), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(top.set_value("own", REG_DWORD, dword_bytes(3)), ERROR_SUCCESS);
    // Clearing with an empty name removes the key's own values and subkeys, but the key itself can
    // still be opened.
    EXPECT_EQ(top.delete_tree(""), ERROR_SUCCESS);
    EXPECT_TRUE(subkeys(top).empty());
    EXPECT_TRUE(values(top).empty());
    Key still;
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Software\\Tree", KEY_READ, still), ERROR_SUCCESS);
    // No values are left anywhere in the hive.
    EXPECT_EQ(count_rows(Hive::CurrentUser, "SELECT count(*) FROM key_values"), 0);
}

TEST(Registry, HandlesOfADeletedKeyFailWithoutHarm) {
    const Key parent = make("Software\\Stale");
    const Key doomed = make("Software\\Stale\\Doomed\\Child");
    Key doomed_parent;
    ASSERT_EQ(Key::open(Hive::CurrentUser, "Software\\Stale\\Doomed", KEY_ALL_ACCESS, doomed_parent), ERROR_SUCCESS);
    ASSERT_EQ(parent.delete_tree("Doomed"), ERROR_SUCCESS);
    // The same path made again is a new key: old handles stay dead.
    make("Software\\Stale\\Doomed\\Child");
    // Both the deleted key and its deleted child must report ERROR_KEY_DELETED for every call.
    // This holds even though keys with the same paths exist again.
    for (const Key* key : std::vector<const Key*>{&doomed, &doomed_parent}) {
        std::string s;
        Key sub;
        EXPECT_EQ(key->query_value("v", nullptr, &s), ERROR_KEY_DELETED);
        EXPECT_EQ(key->set_value("v", REG_DWORD, dword_bytes(1)), ERROR_KEY_DELETED);
        EXPECT_EQ(key->delete_value("v"), ERROR_KEY_DELETED);
        EXPECT_EQ(key->enum_subkey(0, &s), ERROR_KEY_DELETED);
        EXPECT_EQ(key->enum_value(0, &s), ERROR_KEY_DELETED);
        EXPECT_EQ(key->open_subkey("Child", KEY_READ, sub), ERROR_KEY_DELETED);
        EXPECT_EQ(key->create_subkey("New", KEY_READ, sub), ERROR_KEY_DELETED);
        EXPECT_EQ(key->delete_tree(""), ERROR_KEY_DELETED);
    }
    // The recreated key has no values, so no write through the old handles reached it.
    EXPECT_EQ(values(make("Software\\Stale\\Doomed")), std::vector<std::string>{});
}

TEST(Registry, DeleteValue) {
    const Key key = make("Software\\DeleteValue");
    ASSERT_EQ(key.set_value("Gone", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
    ASSERT_EQ(key.set_value("Kept", REG_DWORD, dword_bytes(2)), ERROR_SUCCESS);
    // Deleting ignores case.
    EXPECT_EQ(key.delete_value("GONE"), ERROR_SUCCESS);
    EXPECT_EQ(key.delete_value("gone"), ERROR_FILE_NOT_FOUND);
    // Only the other value remains.
    EXPECT_EQ(values(key), std::vector<std::string>{"Kept"});
}

TEST(Registry, HivesAreSeparatePrivateWalDatabasesPerRoot) {
    const Key user = make("Software\\Where", Hive::CurrentUser);
    const Key machine = make("Software\\Where", Hive::LocalMachine);
    ASSERT_EQ(user.set_value("hive", REG_SZ, sz_bytes("user")), ERROR_SUCCESS);
    ASSERT_EQ(machine.set_value("hive", REG_SZ, sz_bytes("machine")), ERROR_SUCCESS);

    const auto dir = test::test_root() / "registry";
    // The user hive is named after the process's user id, and both hives sit in the root's
    // registry directory.
    EXPECT_EQ(hive_file(Hive::CurrentUser), dir / ("user-" + std::to_string(::getuid()) + ".db"));
    EXPECT_EQ(hive_file(Hive::LocalMachine), dir / "machine.db");
    // The database and its -wal and -shm files must each be readable and writable by the owner
    // alone.
    for (const char* file : {"machine.db", "machine.db-wal", "machine.db-shm"}) {
        EXPECT_EQ(std::filesystem::status(dir / file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << file;
    }
    EXPECT_EQ(count_rows(Hive::LocalMachine, "SELECT count(*) FROM keys WHERE name = 'Where'"), 1);

    // Another root is another registry; a handle keeps the file it was opened in.
    const std::string first_root = test::test_root().string();
    const auto second_root = test::test_root() / "second";
    std::filesystem::create_directory(second_root);
    ::setenv("VQR_ROOT", second_root.c_str(), 1);
    Key other;
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Software\\Where", KEY_READ, other), ERROR_FILE_NOT_FOUND);
    std::string bytes;
    // A handle opened before the switch still reads from the file it was opened in.
    EXPECT_EQ(user.query_value("hive", nullptr, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, sz_bytes("user"));
    make("Software\\Second");
    ::setenv("VQR_ROOT", first_root.c_str(), 1);
    // After switching back, the key made under the second root is not found, and the first root's
    // key opens again.
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Software\\Second", KEY_READ, other), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Software\\Where", KEY_READ, other), ERROR_SUCCESS);
}

}  // namespace
}  // namespace vqr::platform::reg

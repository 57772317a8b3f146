// vqrreg run as a real program against real hives.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <string>
#include <tuple>
#include <vector>

#include "platform/core/file.h"
#include "platform/registry/registry.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::platform::reg {
namespace {

namespace fs = std::filesystem;

// Starts the built vqrreg binary from the test binary folder with the given arguments and returns
// what run_program captured: exit code, stdout and stderr.
test::ChildProcess::Result vqrreg(const std::vector<std::string>& args) {
    return test::run_program(test::bin_dir() / "vqrreg", args);
}

// Every key and value of a hive, in enumeration order, as comparable rows.
using Row = std::tuple<std::string, std::string, std::uint32_t, std::string>;

// Walks a key depth first. It emits a marker row for the key itself (empty name, type 0xFFFFFFFF,
// no bytes) so that keys without values still appear, then each value, then recurses into each
// subkey. Each enumeration stops at the first index that does not return ERROR_SUCCESS.
void dump(const Key& key, std::vector<Row>& rows) {
    rows.emplace_back(key.path(), "", 0xFFFFFFFF, "");
    std::string name, bytes;
    std::uint32_t type = 0;
    // name, type and bytes are reused across iterations; each enum_value call overwrites them
    // before the row is copied.
    for (std::uint32_t i = 0; key.enum_value(i, &name, &type, &bytes) == ERROR_SUCCESS; ++i)
        rows.emplace_back(key.path(), name, type, bytes);
    for (std::uint32_t i = 0; key.enum_subkey(i, &name) == ERROR_SUCCESS; ++i) {
        Key sub;
        EXPECT_EQ(key.open_subkey(name, KEY_READ, sub), ERROR_SUCCESS);
        dump(sub, rows);
    }
}

// Opening the root with an empty path dumps the whole hive. Two dumps compare equal only if keys,
// values, types, bytes and enumeration order all match.
std::vector<Row> dump_hive(Hive hive) {
    std::vector<Row> rows;
    Key root;
    EXPECT_EQ(Key::open(hive, "", KEY_READ, root), ERROR_SUCCESS);
    dump(root, rows);
    return rows;
}

// A failed create is recorded by EXPECT_EQ but does not stop the test; the unopened Key is still
// returned.
Key make(Hive hive, std::string_view path) {
    Key key;
    EXPECT_EQ(Key::create(hive, path, KEY_ALL_ACCESS, key), ERROR_SUCCESS);
    return key;
}

// Builds one key whose values exercise the export format: escaped quotes and backslashes,
// non-ASCII text, CRLF, an empty string, bytes not made by sz_bytes, a DWORD of only two bytes,
// empty and long binaries, and the unnamed type number 11. It adds a deep key with one value and
// an empty key whose name has non-ASCII letters and brackets.
void fill_sample(Hive hive) {
    const Key vqr = make(hive, "Software\\Kalmo\\VQR3");
    const struct {
        const char* name;
        std::uint32_t type;
        std::string bytes;
    } values[] = {
        {"", REG_SZ, sz_bytes("default")},
        {"Name", REG_SZ, sz_bytes("Drucker Ölstand 😀 打印机")},
        {"Quote\"and\\slash", REG_SZ, sz_bytes("C:\\Program Files\\\"x\"")},
        {"Empty", REG_SZ, sz_bytes("")},
        {"Lines", REG_SZ, sz_bytes("two\r\nlines")},
        {"Unterminated", REG_SZ, std::string("a\0b\0", 4)},
        {"Timer", REG_DWORD, dword_bytes(10)},
        {"Max", REG_DWORD, dword_bytes(0xFFFFFFFF)},
        {"ShortDword", REG_DWORD, std::string("\x01\x02", 2)},
        {"Status", REG_BINARY, std::string("\x00\xFF\x10\x00\x7F", 5)},
        {"Long", REG_BINARY, std::string(100, '\xA5')},
        {"NoBytes", REG_BINARY, std::string()},
        {"Path", REG_EXPAND_SZ, sz_bytes("%TEMP%\\vqr")},
        {"List", REG_MULTI_SZ, sz_bytes("one") + sz_bytes("zwei") + std::string(2, '\0')},
        {"Odd", 11, std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8)},
    };
    // ASSERT in a void helper returns only from fill_sample, not from the test. The value name is
    // streamed so a failure shows which entry broke.
    for (const auto& v : values) ASSERT_EQ(vqr.set_value(v.name, v.type, v.bytes), ERROR_SUCCESS) << v.name;
    // The whole path is created in one call, and later steps open its intermediate keys, so the
    // test relies on Key::create making each missing level.
    const Key target = make(hive, "Software\\Kalmo\\VQR3\\VQRData\\KLLTarget\\P0000000000000000\\Notify");
    ASSERT_EQ(target.set_value("001", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
    // The key is discarded at once; the empty leaf appears in dumps only through its marker row.
    make(hive, "Software\\Kalmo\\VQR3\\Ärger [x]\\Empty key");
}

class Vqrreg : public testing::Test {
protected:
    fs::path root() const { return test::test_root(); }
    fs::path file(const char* name) const { return root() / name; }
};

// Fills both hives, exports them, and imports both files into a fresh root. The fresh root must
// then re-export byte-identical text and dump to identical rows.
TEST_F(Vqrreg, ExportImportRoundTripsExactlyIntoAFreshRoot) {
    fill_sample(Hive::CurrentUser);
    fill_sample(Hive::LocalMachine);
    // The key is given as short, lower-case "HKCU\\software". The expected lines below show that
    // export writes the full hive name and the stored spelling "Software".
    const auto first = vqrreg({"export", "HKCU\\software", file("user.reg").string()});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    ASSERT_EQ(vqrreg({"export", "HKEY_LOCAL_MACHINE", file("machine.reg").string()}).exit_code, 0);
    const auto text = read_file(file("user.reg"));
    ASSERT_TRUE(text.has_value());
    // Spot checks of the syntax: @ for the default value, and quotes and backslashes escaped with
    // a backslash. dword: uses eight lower-case hex digits (10 becomes 0000000a), and hex: lists
    // bytes with commas. A two-byte DWORD falls back to hex(4), type 11 becomes hex(b), and UTF-8
    // text is written as is.
    for (const char* line : {"[HKEY_CURRENT_USER\\Software\\Kalmo\\VQR3]\n", "@=\"default\"\n",
                             "\"Name\"=\"Drucker Ölstand 😀 打印机\"\n",
                             "\"Quote\\\"and\\\\slash\"=\"C:\\\\Program Files\\\\\\\"x\\\"\"\n", "\"Timer\"=dword:0000000a\n",
                             "\"Status\"=hex:00,ff,10,00,7f\n", "\"NoBytes\"=hex:\n", "\"ShortDword\"=hex(4):01,02\n",
                             "\"Odd\"=hex(b):01,00,00,00,00,00,00,00\n", "[HKEY_CURRENT_USER\\Software\\Kalmo\\VQR3\\Ärger [x]]\n"})
        EXPECT_NE(text->find(line), std::string::npos) << line;
    // Taken after the export, so these rows describe the state the files were written from.
    const std::vector<Row> user = dump_hive(Hive::CurrentUser);
    const std::vector<Row> machine = dump_hive(Hive::LocalMachine);

    const fs::path fresh = root() / "fresh";
    for (const char* name : {"user.reg", "machine.reg"}) {
        // Both files are imported into the same fresh directory through --root; the default root
        // is left as it was.
        const auto r = vqrreg({"--root", fresh.string(), "import", file(name).string()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    // Exports with yet another spelling of the hive and compares the whole text, so the round trip
    // must reproduce the enumeration order exactly.
    const auto again = vqrreg({"--root", fresh.string(), "export", "hkcu\\Software", file("again.reg").string()});
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(read_file(file("again.reg")), text);

    // The test relies on the in-process registry choosing its root from VQR_ROOT. The old value is
    // saved and put back so later code sees the first root again.
    const std::string first_root = root().string();
    ::setenv("VQR_ROOT", fresh.c_str(), 1);
    const std::vector<Row> user_copy = dump_hive(Hive::CurrentUser);
    const std::vector<Row> machine_copy = dump_hive(Hive::LocalMachine);
    ::setenv("VQR_ROOT", first_root.c_str(), 1);
    EXPECT_EQ(user_copy, user);
    EXPECT_EQ(machine_copy, machine);
}

TEST_F(Vqrreg, AddWritesTheBytesOfEachType) {
    // The MULTI_SZ data "a\\0bc" holds a literal backslash-zero separator: the strings "a" and
    // "bc" are followed by two nul bytes. Empty data gives only those two bytes. DWORD accepts
    // decimal or 0x hex (0x1F is 31), and binary takes hex pairs in either case.
    const struct {
        const char* type;
        const char* data;
        std::uint32_t stored_type;
        std::string bytes;
    } cases[] = {
        {"REG_SZ", "Grüße", REG_SZ, sz_bytes("Grüße")},
        {"reg_expand_sz", "%HOME%", REG_EXPAND_SZ, sz_bytes("%HOME%")},
        {"REG_MULTI_SZ", "a\\0bc", REG_MULTI_SZ, sz_bytes("a") + sz_bytes("bc") + std::string(2, '\0')},
        {"REG_MULTI_SZ", "", REG_MULTI_SZ, std::string(2, '\0')},
        {"REG_DWORD", "4294967295", REG_DWORD, dword_bytes(0xFFFFFFFF)},
        {"REG_DWORD", "0x1F", REG_DWORD, dword_bytes(31)},
        {"REG_BINARY", "00ffA5", REG_BINARY, std::string("\x00\xFF\xA5", 3)},
        {"REG_BINARY", "", REG_BINARY, std::string()},
    };
    for (const auto& c : cases) {
        // Every case writes "V" in the same key. /f lets each case overwrite the previous one;
        // without /f the tool refuses with "use /f".
        const auto r = vqrreg({"add", "HKLM\\Software\\Added", "/v", "V", "/t", c.type, "/d", c.data, "/f"});
        ASSERT_EQ(r.exit_code, 0) << c.type << " " << r.err;
        Key key;
        ASSERT_EQ(Key::open(Hive::LocalMachine, "Software\\Added", KEY_READ, key), ERROR_SUCCESS);
        std::uint32_t type = 0;
        std::string bytes;
        // The value is read back as "v" although it was added as "V", so this step also needs
        // case-insensitive value names.
        ASSERT_EQ(key.query_value("v", &type, &bytes), ERROR_SUCCESS);
        EXPECT_EQ(type, c.stored_type) << c.type << " " << c.data;
        EXPECT_EQ(bytes, c.bytes) << c.type << " " << c.data;
    }
    // Without /t and /d: an empty REG_SZ; /ve names the default value.
    ASSERT_EQ(vqrreg({"add", "HKCU\\Software\\Plain", "/ve"}).exit_code, 0);
    Key key;
    ASSERT_EQ(Key::open(Hive::CurrentUser, "Software\\Plain", KEY_READ, key), ERROR_SUCCESS);
    std::string bytes;
    // nullptr for the type: only the stored bytes are checked here.
    ASSERT_EQ(key.query_value("", nullptr, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, sz_bytes(""));
}

// Values were added in the order Timer, Name, Bin, L but are listed by name. The expected text
// shows REG_DWORD 10 as 0xa, REG_BINARY in upper-case hex, and REG_MULTI_SZ joined with a literal
// \0. A blank line then separates the values from the subkeys, which are given by full path.
TEST_F(Vqrreg, QueryShowsValuesThenSubkeys) {
    ASSERT_EQ(vqrreg({"add", "HKCU\\Software\\Q", "/v", "Timer", "/t", "REG_DWORD", "/d", "10"}).exit_code, 0);
    ASSERT_EQ(vqrreg({"add", "HKCU\\Software\\Q", "/v", "Name", "/d", "Printer 1"}).exit_code, 0);
    ASSERT_EQ(vqrreg({"add", "HKCU\\Software\\Q", "/v", "Bin", "/t", "REG_BINARY", "/d", "01ff"}).exit_code, 0);
    ASSERT_EQ(vqrreg({"add", "HKCU\\Software\\Q", "/v", "L", "/t", "REG_MULTI_SZ", "/d", "a\\0b"}).exit_code, 0);
    // The different case still finds the existing key: the query shows the key as stored, Q, with
    // Sub beneath it.
    ASSERT_EQ(vqrreg({"add", "HKCU\\software\\q\\Sub"}).exit_code, 0);
    const auto all = vqrreg({"query", "hkcu\\SOFTWARE\\q"});
    ASSERT_EQ(all.exit_code, 0) << all.err;
    EXPECT_EQ(all.out,
              "HKEY_CURRENT_USER\\Software\\Q\n"
              "    Bin    REG_BINARY    01FF\n"
              "    L    REG_MULTI_SZ    a\\0b\n"
              "    Name    REG_SZ    Printer 1\n"
              "    Timer    REG_DWORD    0xa\n"
              "\n"
              "HKEY_CURRENT_USER\\Software\\Q\\Sub\n");
    // /v prints only that value, and its name is echoed as typed ("timer"), not as stored.
    const auto one = vqrreg({"query", "HKCU\\Software\\Q", "/v", "timer"});
    ASSERT_EQ(one.exit_code, 0);
    EXPECT_EQ(one.out, "HKEY_CURRENT_USER\\Software\\Q\n    timer    REG_DWORD    0xa\n");
}

TEST_F(Vqrreg, DeleteRemovesAValueOrAWholeTree) {
    fill_sample(Hive::CurrentUser);
    // The value name "TIMER" matches the stored "Timer"; the other values must survive.
    ASSERT_EQ(vqrreg({"delete", "HKCU\\Software\\Kalmo\\VQR3", "/v", "TIMER"}).exit_code, 0);
    Key key;
    ASSERT_EQ(Key::open(Hive::CurrentUser, "Software\\Kalmo\\VQR3", KEY_READ, key), ERROR_SUCCESS);
    EXPECT_EQ(key.query_value("Timer", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.query_value("Name", nullptr, nullptr), ERROR_SUCCESS);
    // A trailing backslash is accepted, and /f removes the whole subtree without a prompt while
    // its parent Software stays.
    ASSERT_EQ(vqrreg({"delete", "HKCU\\software\\kalmo\\", "/f"}).exit_code, 0);
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Software\\Kalmo", KEY_READ, key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Software", KEY_READ, key), ERROR_SUCCESS);
}

// Every case must exit nonzero, put the expected message on stderr and nothing on stdout. Taken
// together, the cases must leave HKCU and the existing file exists.reg untouched.
TEST_F(Vqrreg, BadInputFailsClearlyAndChangesNothing) {
    fill_sample(Hive::CurrentUser);
    const std::string header = "vqrreg export version 1\n\n";
    ASSERT_TRUE(write_file(file("broken.reg"), header + "[HKCU\\Software\\Imported]\n\"a\"=dword:1\n\n"
                                                          "[HKCU\\Software\\Imported2]\n\"b\"=hex:1,2\n"));
    ASSERT_TRUE(write_file(file("noheader.reg"), "[HKCU\\Software\\Imported]\n\"a\"=dword:1\n"));
    ASSERT_TRUE(write_file(file("badroot.reg"), header + "[HKEY_USERS\\Software\\Imported]\n"));
    // The last hex line ends in a continuation backslash, but no line follows it.
    ASSERT_TRUE(write_file(file("cut.reg"), header + "[HKCU\\Software\\Imported]\n\"a\"=hex:01,\\\n"));
    ASSERT_TRUE(write_file(file("quote.reg"), header + "[HKCU\\Software\\Imported]\n\"a\"=\"open\n"));
    // The file holds c:\temp with a single backslash inside quotes, which the import must refuse.
    ASSERT_TRUE(write_file(file("escape.reg"), header + "[HKCU\\Software\\Imported]\n\"a\"=\"c:\\temp\"\n"));
    ASSERT_TRUE(write_file(file("long.reg"), header + "[HKCU\\Software\\" + std::string(256, 'k') + "]\n"));
    // Its content "x" must survive an export aimed at it without /y.
    ASSERT_TRUE(write_file(file("exists.reg"), "x"));
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "a command is missing"},
        {{"--root"}, "--root needs a directory"},
        {{"frobnicate", "HKCU\\x"}, "unknown command"},
        {{"query"}, "query takes 1 argument"},
        {{"query", "HKEY_USERS\\x"}, "must begin with HKEY_CURRENT_USER"},
        {{"query", "HKCU\\Software\\Missing"}, "does not exist"},
        {{"query", "HKCU\\Software\\Kalmo\\VQR3", "/v", "Missing"}, "does not exist"},
        {{"query", "HKCU\\Software", "/t", "REG_SZ"}, "/t does not apply to query"},
        {{"add", "HKCU\\Software\\New", "/v", "n", "/t", "REG_DWORD", "/d", "12abc"}, "invalid REG_DWORD data"},
        {{"add", "HKCU\\Software\\New", "/v", "n", "/t", "REG_DWORD", "/d", "0x100000000"}, "invalid REG_DWORD"},
        {{"add", "HKCU\\Software\\New", "/v", "n", "/t", "REG_DWORD"}, "invalid REG_DWORD"},
        {{"add", "HKCU\\Software\\New", "/v", "n", "/t", "REG_BINARY", "/d", "0g"}, "hex digits only"},
        {{"add", "HKCU\\Software\\New", "/v", "n", "/t", "REG_BINARY", "/d", "abc"}, "even number"},
        {{"add", "HKCU\\Software\\New", "/v", "n", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0b"}, "empty string"},
        {{"add", "HKCU\\Software\\New", "/v", "n", "/t", "REG_QWORD", "/d", "1"}, "unsupported type"},
        {{"add", "HKCU\\Software\\New", "/d", "1"}, "/t and /d need /v NAME or /ve"},
        {{"add", "HKCU\\Software\\New", "/v", "a", "/ve"}, "exclude each other"},
        {{"add", "HKCU\\Software\\New", "/v"}, "/v needs an argument"},
        {{"add", "HKCU\\Software\\" + std::string(256, 'k')}, "255 characters"},
        {{"add", "HKCU\\Software\\Kalmo\\VQR3", "/v", "timer", "/t", "REG_DWORD", "/d", "5"}, "use /f"},
        {{"delete", "HKCU\\Software\\Missing"}, "does not exist"},
        {{"delete", "HKCU\\Software\\Kalmo\\VQR3", "/v", "Missing"}, "does not exist"},
        {{"delete", "HKCU\\"}, "root key cannot be deleted"},
        {{"export", "HKCU\\Software\\Missing", file("missing.reg").string()}, "does not exist"},
        {{"export", "HKCU\\Software", file("exists.reg").string()}, "use /y"},
        {{"export", "HKCU\\Software"}, "export takes 2 arguments"},
        {{"import", file("nothing.reg").string()}, "cannot read"},
        {{"import", file("broken.reg").string()}, "line 7: hex data must be two-digit bytes"},
        {{"import", file("noheader.reg").string()}, "not a vqrreg export file"},
        {{"import", file("badroot.reg").string()}, "line 3: invalid key name"},
        {{"import", file("cut.reg").string()}, "ends inside continued hex data"},
        {{"import", file("quote.reg").string()}, "closing quote missing"},
        {{"import", file("escape.reg").string()}, "a backslash in quotes"},
        {{"import", file("long.reg").string()}, "longer than 255 characters"},
    };
    // A single snapshot before all cases; the comparison after the loop covers every case at once.
    const std::vector<Row> before = dump_hive(Hive::CurrentUser);
    for (const auto& c : cases) {
        std::string shown;
        // The arguments are joined only so that failure messages show which case failed.
        for (const auto& a : c.args) shown += a + " ";
        const auto r = vqrreg(c.args);
        EXPECT_NE(r.exit_code, 0) << shown;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << shown;
    }
    EXPECT_EQ(dump_hive(Hive::CurrentUser), before);
    EXPECT_EQ(read_file(file("exists.reg")), "x");
}

// An import file of `count` keys below HKCU\Software\Big, each with a 100-byte value.
std::string big_import(int count) {
    // Starts with the same header line that import checks for, followed by a blank line.
    std::string text = "vqrreg export version 1\n\n";
    std::string hex;
    // The first byte has no leading comma, giving "a5,a5,..." with 100 bytes.
    for (int b = 0; b < 100; ++b) hex += b == 0 ? "a5" : ",a5";
    for (int i = 0; i < count; ++i) {
        char key[64];
        // %05d pads to five digits (K00000, K00001 ...), so the names sort in the order they were
        // written.
        std::snprintf(key, sizeof key, "[HKCU\\Software\\Big\\K%05d]\n", i);
        text += key;
        text += "\"v\"=hex:" + hex + "\n";
    }
    return text;
}

// Counts the subkeys of HKCU\Software\Big by enumerating indexes until one fails. A missing key
// counts as 0.
std::int64_t big_keys() {
    Key big;
    if (Key::open(Hive::CurrentUser, "Software\\Big", KEY_READ, big) != ERROR_SUCCESS) return 0;
    std::int64_t n = 0;
    std::string name;
    while (big.enum_subkey(static_cast<std::uint32_t>(n), &name) == ERROR_SUCCESS) ++n;
    return n;
}

// The file holds 300 valid keys, then a key 600 levels deep that the import must reject, then an
// HKLM key. Neither the 300 earlier keys nor the later key may remain, so the import must not
// apply any of the file before all of it is accepted.
TEST_F(Vqrreg, AnImportThatFailsPartwayChangesNothing) {
    fill_sample(Hive::CurrentUser);
    std::string deep = "[HKCU\\Software\\Deep";
    for (int i = 0; i < 600; ++i) deep += "\\d";
    // The deep key is "Deep" followed by 600 "\\d" segments.
    ASSERT_TRUE(write_file(file("deep.reg"), big_import(300) + deep + "]\n" + "[HKLM\\Software\\After]\n"));
    const std::vector<Row> before = dump_hive(Hive::CurrentUser);
    const auto r = vqrreg({"import", file("deep.reg").string()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
    EXPECT_EQ(dump_hive(Hive::CurrentUser), before);
    Key after;
    EXPECT_EQ(Key::open(Hive::LocalMachine, "Software\\After", KEY_READ, after), ERROR_FILE_NOT_FOUND);
}

TEST_F(Vqrreg, AnImportKilledPartwayLeavesNoKey) {
    // Twenty thousand values of 100 bytes each make the import write well over the one-megabyte
    // kill threshold.
    constexpr int kKeys = 20000;
    ASSERT_TRUE(write_file(file("big.reg"), big_import(kKeys)));
    // Makes the hive file and its -wal file exist before the child starts, so inotify has a file
    // to watch.
    make(Hive::CurrentUser, "Software");  // the hive and its write-ahead log exist from here on
    const fs::path wal = hive_file(Hive::CurrentUser).string() + "-wal";
    // Kill the import once the hive's log holds a megabyte: an import that commits key by key
    // has committed dozens of keys by then, and one transaction has written only part of itself.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, wal.c_str(), IN_MODIFY), 0);
    test::ChildProcess import(test::bin_dir() / "vqrreg", {"import", file("big.reg").string()});
    // Loops until the log reaches 1 << 20 = 1048576 bytes. Each pass waits up to 60 s for a modify
    // event.
    for (std::error_code ec; fs::file_size(wal, ec) < (1u << 20);) {
        pollfd ready{watch, POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 60000), 1) << "the import stopped writing to the hive";
        char events[4096];
        // Reading drains the queued events, so the next poll blocks until new writes arrive.
        ASSERT_GT(::read(watch, events, sizeof events), 0);
    }
    import.kill(SIGKILL);
    const auto r = import.finish();
    ::close(watch);
    // SIGKILL as the ending signal shows the import was still running when it was killed, not
    // already finished.
    EXPECT_EQ(r.signal, SIGKILL) << "the import ended before it was killed: " << r.err;
    const std::int64_t left = big_keys();
    // Either nothing or all 20000 keys were committed; any count in between means the import
    // committed in parts.
    EXPECT_TRUE(left == 0 || left == kKeys) << left << " of " << kKeys << " keys were left";
    // The hive takes writes again at once.
    EXPECT_EQ(make(Hive::CurrentUser, "Software\\Big\\Later").set_value("v", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
}

// Traces the export's open, fsync and rename calls. The temporary file (a path containing "/.wr")
// must be opened once and synced before the rename onto out.reg, and the folder must be synced
// after the rename.
TEST_F(Vqrreg, ExportWritesThroughOneDescriptorAndSyncsFileAndFolder) {
    if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    fill_sample(Hive::CurrentUser);
    const fs::path out = file("out.reg");
    const auto traced =
        test::trace_program({(test::bin_dir() / "vqrreg").string(), "export", "HKCU\\Software", out.string()},
                            "trace=open,openat,fsync,rename,renameat,renameat2", file("strace.log"));
    ASSERT_EQ(traced.run.exit_code, 0) << traced.run.err;
    const std::vector<std::string>& calls = traced.calls;
    std::size_t opens = 0, renamed = 0, synced_file = 0, synced_folder = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const std::string& c = calls[i];
        if (c.find("open") != std::string::npos && c.find("/.wr") != std::string::npos) ++opens;
        // Matching the closing quote makes only the exact out path count, not a longer name that
        // starts with it. The index of the last such rename is kept.
        if (c.find("rename") != std::string::npos && c.find(out.string() + "\"") != std::string::npos) renamed = i;
        // !renamed limits this to fsyncs seen before any rename. Index 0 serves as "not found",
        // which the checks below reject.
        if (c.find("fsync(") != std::string::npos && c.find("/.wr") != std::string::npos && !renamed) synced_file = i;
        // The match expects the trace to show a descriptor's path in angle brackets, so it finds
        // an fsync on the test root folder.
        if (c.find("fsync(") != std::string::npos && c.find("<" + root().string() + ">") != std::string::npos)
            synced_folder = i;
    }
    EXPECT_EQ(opens, 1u) << "the temporary file is opened once, when it is made";
    EXPECT_GT(renamed, 0u);
    EXPECT_GT(synced_file, 0u);
    EXPECT_LT(synced_file, renamed);
    EXPECT_GT(synced_folder, renamed) << "the folder is synced after the rename";
    EXPECT_TRUE(read_file(out).has_value());
}

// chmod runs after create_directories because the umask can strip bits from the mode given at
// creation. The tool must refuse before writing anything, so no registry folder appears.
TEST_F(Vqrreg, RefusesARootOthersCanWriteAndSaysWhy) {
    const fs::path shared = root() / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 0777);
    const auto r = vqrreg({"--root", shared.string(), "add", "HKCU\\Software\\Planted"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("can be written by other users"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(shared / "registry"));
}

TEST_F(Vqrreg, HelpDescribesEveryCommand) {
    const auto r = vqrreg({"--help"});
    ASSERT_EQ(r.exit_code, 0);
    // Each command is named with its arguments, as is the --root option.
    for (const char* word : {"query KEY", "add KEY", "delete KEY", "export KEY FILE", "import FILE", "--root DIR"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace vqr::platform::reg

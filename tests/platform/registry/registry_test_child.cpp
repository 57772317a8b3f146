// Helper process of the registry tests. Modes:
//   race <tag> <count>   writes "<tag>-<i>" values (data = the name) and subkeys into the shared
//                        key "Software\Race" while checking the values it enumerates; creates
//                        "Software\Race\Common\<i>" too and prints how many of those it created.
//   endless              writes 2 KiB binary values "v<i>" forever, printing i after each commit.
//   lazy <count>         sets the DWORD "v" of "Software\Lazy" to 0 ... count-1, one commit each,
//                        prints "written", flushes the hive, prints "flushed", then sets "v" to
//                        count and ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/registry/registry.h"
#include "tests/platform/registry/pattern.h"

using namespace vqr::platform::reg;

namespace {

int fail(const std::string& what, long rc) {
    std::fprintf(stderr, "%s: %ld\n", what.c_str(), rc);
    return 1;
}

// Every value seen must carry its own name as data. (Indexes shift while the other writer
// inserts, so the order is only checked once both are done.)
int check_enumeration(const Key& key) {
    for (std::uint32_t i = 0;; ++i) {
        std::string name, bytes;
        std::uint32_t type = 0;
        const long rc = key.enum_value(i, &name, &type, &bytes);
        if (rc == ERROR_NO_MORE_ITEMS) return 0;
        if (rc != ERROR_SUCCESS) return fail("enum_value", rc);
        if (type != REG_SZ || bytes != sz_bytes(name)) return fail("corrupt value " + name, 0);
    }
}

int race(const std::string& tag, int count) {
    Key key;
    if (const long rc = Key::create(Hive::CurrentUser, "Software\\Race", KEY_ALL_ACCESS, key); rc != ERROR_SUCCESS)
        return fail("create", rc);
    int created_common = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = tag + "-" + std::to_string(i);
        if (const long rc = key.set_value(name, REG_SZ, sz_bytes(name)); rc != ERROR_SUCCESS) return fail("set", rc);
        Key sub;
        if (const long rc = key.create_subkey(name, KEY_ALL_ACCESS, sub); rc != ERROR_SUCCESS)
            return fail("subkey", rc);
        if (const long rc = sub.set_value("Owner", REG_SZ, sz_bytes(tag)); rc != ERROR_SUCCESS)
            return fail("owner", rc);
        bool created = false;
        if (const long rc = key.create_subkey("Common\\" + std::to_string(i), KEY_READ, sub, &created);
            rc != ERROR_SUCCESS)
            return fail("common", rc);
        created_common += created ? 1 : 0;
        if (i % 10 == 0)
            if (const int bad = check_enumeration(key)) return bad;
    }
    std::printf("%d\n", created_common);
    return check_enumeration(key);
}

int endless() {
    Key key;
    if (const long rc = Key::create(Hive::CurrentUser, "Software\\Crash", KEY_ALL_ACCESS, key); rc != ERROR_SUCCESS)
        return fail("create", rc);
    for (std::uint32_t i = 0;; ++i) {
        if (const long rc = key.set_value("v" + std::to_string(i), REG_BINARY, vqr::test::pattern_bytes(i));
            rc != ERROR_SUCCESS)
            return fail("set", rc);
        std::printf("%u\n", i);
        std::fflush(stdout);
    }
}

int lazy(std::uint32_t count) {
    Key key;
    if (const long rc = Key::create(Hive::CurrentUser, "Software\\Lazy", KEY_ALL_ACCESS, key); rc != ERROR_SUCCESS)
        return fail("create", rc);
    for (std::uint32_t i = 0; i <= count; ++i) {
        if (i == count) {
            std::printf("written\n");
            std::fflush(stdout);
            if (const long rc = flush(Hive::CurrentUser); rc != ERROR_SUCCESS) return fail("flush", rc);
            std::printf("flushed\n");
            std::fflush(stdout);
        }
        if (const long rc = key.set_value("v", REG_DWORD, dword_bytes(i)); rc != ERROR_SUCCESS) return fail("set", rc);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "race" && argc == 4) return race(argv[2], std::atoi(argv[3]));
    if (mode == "endless" && argc == 2) return endless();
    if (mode == "lazy" && argc == 3) return lazy(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    std::fprintf(stderr, "usage: %s race TAG COUNT | endless | lazy COUNT\n", argv[0]);
    return 2;
}

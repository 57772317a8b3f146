// Reading values from real files: names, trimming, quotes, comments and every file encoding.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/core/file.h"
#include "platform/profile/profile.h"
#include "tests/support/test_env.h"

namespace vqr::platform::profile {
namespace {

// Every case writes the same file again, so each read sees only that case's bytes.
std::filesystem::path make_file(std::string_view bytes) {
    const auto path = test::test_root() / "model.ini";
    EXPECT_TRUE(write_file(path, bytes));
    return path;
}

TEST(ProfileRead, StringsFollowTheWindowsRules) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* section;
        const char* key;
        const char* fallback;
        std::string expected;
    };
    // Notes on the cases. "only one pair dropped" removes just the outer quotes. In "first of two
    // sections wins", [S] and [s] are one name, the first section lacks j, and so the default
    // comes back although the second section has j=3. The UTF-16LE case gives its length, 22,
    // because its bytes hold NULs.
    const Case cases[] = {
        {"plain value", "[Model]\nPrnDll=vqrmon.so\n", "Model", "PrnDll", "", "vqrmon.so"},
        {"names ignore case", "[MODEL]\nprndll=x\n", "model", "PRNDLL", "", "x"},
        {"names are trimmed", "[ Model ]\n  Key  =v\n", " Model", "Key ", "", "v"},
        {"value trimmed", "[S]\nk = \t spaced out \t\n", "S", "k", "", "spaced out"},
        {"double quotes dropped", "[S]\nk=\" padded \"\n", "S", "k", "", " padded "},
        {"single quotes dropped", "[S]\nk='x'\n", "S", "k", "", "x"},
        {"only one pair dropped", "[S]\nk=\"\"x\"\"\n", "S", "k", "", "\"x\""},
        {"unmatched quotes kept", "[S]\nk=\"x'\n", "S", "k", "", "\"x'"},
        {"a lone quote kept", "[S]\nk=\"\n", "S", "k", "", "\""},
        {"empty value is not the default", "[S]\nk=\n", "S", "k", "dflt", ""},
        {"value keeps further '='", "[S]\nk=a=b\n", "S", "k", "", "a=b"},
        {"comment line skipped", "[S]\n;k=hidden\n  ; k=also\nk=shown\n", "S", "k", "", "shown"},
        {"missing key gives the default", "[S]\nk=1\n", "S", "other", "dflt", "dflt"},
        {"default loses trailing blanks", "[S]\n", "S", "k", "  dflt \t ", "  dflt"},
        {"missing section gives the default", "[S]\nk=1\n", "T", "k", "d", "d"},
        {"line without '=' is no key", "[S]\nk\n", "S", "k", "d", "d"},
        {"first of two keys wins", "[S]\nk=1\nK=2\n", "S", "k", "", "1"},
        {"first of two sections wins", "[S]\nk=1\n[s]\nk=2\nj=3\n", "S", "j", "none", "none"},
        {"lines before any section belong to none", "k=0\n[S]\n", "S", "k", "d", "d"},
        {"key of the next section not seen", "[S]\n[T]\nk=1\n", "S", "k", "d", "d"},
        {"header without closing bracket", "[Open\nk=1\n", "Open", "k", "", "1"},
        {"CR LF line ends", "[S]\r\nk=v\r\nj=w\r\n", "S", "j", "", "w"},
        {"last line without a line end", "[S]\nk=v", "S", "k", "", "v"},
        {"Latin-1 file", "[S]\nk=\xE9t\xE9\n", "S", "k", "", "\xC3\xA9t\xC3\xA9"},
        {"UTF-8 file", "[S]\nk=\xC3\xA9t\xC3\xA9\n", "S", "k", "", "\xC3\xA9t\xC3\xA9"},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "", "v"},
        {"UTF-16LE with byte-order mark",
         std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0", 22), "S", "k", "", "\xC3\xA9"},
        {"non-ASCII names ignore case", "[\xC3\x89TAT]\n\xC3\x89t\xC3\xA9=1\n", "\xC3\xA9tat", "\xC3\x89T\xC3\x89",
         "", "1"},
    };
    for (const Case& c : cases) {
        const auto path = make_file(c.bytes);
        // read_string answers in UTF-8, whatever the file's encoding, as the expected values show.
        EXPECT_EQ(read_string(path, c.section, c.key, c.fallback), c.expected) << c.what;
    }
}

TEST(ProfileRead, MissingFileGivesDefaultsAndEmptyLists) {
    // The file is never created, so every call below reads a file that does not exist.
    const auto path = test::test_root() / "absent.ini";
    EXPECT_EQ(read_string(path, "S", "k", "d"), "d");
    EXPECT_EQ(read_int(path, "S", "k", 7), 7);
    EXPECT_TRUE(read_section(path, "S").empty());
    EXPECT_TRUE(read_section_names(path).empty());
}

TEST(ProfileRead, IntegersTakeTheLeadingDigits) {
    struct Case {
        const char* line;
        int expected;
    };
    // Only leading digits count. "k=" and a missing key both give the default 99, and quotes are
    // dropped before parsing, so "\"42\"" gives 42. "0x10" stops after its "0". 4294967295 becomes
    // -1, and 4294967297, which is 2^32+1, becomes 1.
    const Case cases[] = {
        {"k=12", 12},          {"k=12abc", 12},        {"k=abc", 0},   {"k=-5", -5},        {"k=+7", 7},
        {"k=", 99},            {"j=1", 99},            {"k=\"42\"", 42}, {"k=4294967295", -1}, {"k=0x10", 0},
        {"k=4294967297", 1},  // wraps as the 32-bit original does
    };
    for (const Case& c : cases) {
        const auto path = make_file(std::string("[S]\n") + c.line + "\n");
        EXPECT_EQ(read_int(path, "S", "k", 99), c.expected) << c.line;
    }
}

TEST(ProfileRead, ListsSectionsKeysAndSectionLines) {
    const auto path = make_file(
        "; header comment\n[Language]\nEnglish = 09,01\n; skipped\n\n  lone word  \nQuoted=\"a b\"\n[Model]\nx=1\n"
        "[LANGUAGE]\ny=2\n");
    // Headers that differ only in case are listed separately, in file order.
    EXPECT_EQ(read_section_names(path), (std::vector<std::string>{"Language", "Model", "LANGUAGE"}));
    // Section lines keep the quotes and lines without '='; the first section of a name answers.
    EXPECT_EQ(read_section(path, "language"),
              (std::vector<std::string>{"English=09,01", "lone word", "Quoted=\"a b\""}));
    // Key names come only from lines that hold '='. "lone word" is left out.
    EXPECT_EQ(read_key_names(path, "Language"), (std::vector<std::string>{"English", "Quoted"}));
    EXPECT_TRUE(read_section(path, "Absent").empty());
}

// Parsed files are kept between reads, yet every change shows at the next read: a new file put in
// place, a rewrite in place of the same size right after a read (within the timestamps'
// granularity) or long after it, and the file's removal.
TEST(ProfileRead, EveryChangeOfTheFileIsReadAgain) {
    const auto path = make_file("[S]\nk=1\n");
    // An ofstream with trunc rewrites the same file in place rather than putting a new file there.
    // The content keeps the same size.
    const auto rewrite_in_place = [&](const char* bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    EXPECT_EQ(read_int(path, "S", "k", 0), 1);
    rewrite_in_place("[S]\nk=2\n");
    // The rewrite comes right after a read and has the same size, and it must still be seen.
    EXPECT_EQ(read_int(path, "S", "k", 0), 2);
    // Once the file's times are a few seconds old its document is kept...
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_EQ(read_int(path, "S", "k", 0), 2);
    EXPECT_EQ(read_int(path, "S", "k", 0), 2);
    // ...and a later change still gives the file new times.
    rewrite_in_place("[S]\nk=3\n");
    EXPECT_EQ(read_int(path, "S", "k", 0), 3);
    ASSERT_TRUE(write_file(path, "[S]\nk=4\n"));
    EXPECT_EQ(read_int(path, "S", "k", 0), 4);
    // Once the file is removed, the kept document must no longer answer, and the default 0 comes
    // back.
    ASSERT_TRUE(delete_file(path));
    EXPECT_EQ(read_int(path, "S", "k", 0), 0);
}

}  // namespace
}  // namespace vqr::platform::profile

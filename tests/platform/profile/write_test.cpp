// Writing: in-place replacement, new keys and sections, deletion, kept encodings, refused
// input, and concurrent writers that must not lose each other's updates.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/file.h"
#include "platform/profile/profile.h"
#include "tests/support/test_env.h"

namespace vqr::platform::profile {
namespace {

using namespace std::string_literals;

// Every test here uses this one path under the test root; EditsOnlyTheLinesConcerned deletes it
// before each case, so no case sees an earlier case's result.
std::filesystem::path ini_path() { return test::test_root() / "user.ini"; }

TEST(ProfileWrite, EditsOnlyTheLinesConcerned) {
    // One write per case. `after` must match the whole file byte for byte, so line endings,
    // encoding, byte-order marks and untouched lines are all checked along with the edited line.
    struct Case {
        const char* what;
        std::string before;  // empty: no file
        const char* section;
        const char* key;    // null: delete the section
        const char* value;  // null: delete the key
        std::string after;
    };
    // Worked readings: a new file gets CR LF endings, but an LF file keeps LF. Section "s" finds
    // "[S]" and key "key" finds "  KEY = 1 ", which becomes "KEY=9": the stored name is kept and
    // the spaces around it go. In the Latin-1 cases, a value that fits one Latin-1 byte is stored
    // as that byte. A value that does not fit turns the whole file into UTF-8, so the existing
    // 0xE9 becomes 0xC3 0xA9.
    const Case cases[] = {
        {"new file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"replaced in place, stored name kept", "; c\n[S]\n  KEY = 1 \nb=2\n", "s", "key", "9",
         "; c\n[S]\nKEY=9\nb=2\n"},
        {"added after the last line of the section", "[S]\na=1\n;note\n\n[T]\nx=1\n", "S", "b", "2",
         "[S]\na=1\n;note\nb=2\n\n[T]\nx=1\n"},
        {"added to an empty section", "[S]\n[T]\n", "S", "b", "2", "[S]\nb=2\n[T]\n"},
        {"new section after a blank line, CR LF kept", "[S]\r\na=1\r\n", "T", "x", "y",
         "[S]\r\na=1\r\n\r\n[T]\r\nx=y\r\n"},
        {"new section after an existing blank line", "[S]\na=1\n\n", "T", "x", "y", "[S]\na=1\n\n[T]\nx=y\n"},
        {"last line completed first", "[S]\na=1", "S", "b", "2", "[S]\na=1\nb=2\n"},
        {"new section in an unterminated file", "[S]\na=1", "T", "b", "2", "[S]\na=1\n\n[T]\nb=2\n"},
        {"value written as given", "", "S", "k", " \"quoted\" ", "[S]\r\nk= \"quoted\" \r\n"},
        {"key deleted", "[S]\na=1\nb=2\n", "S", "A", nullptr, "[S]\nb=2\n"},
        {"missing key leaves the file", "[S]\na=1\n", "S", "z", nullptr, "[S]\na=1\n"},
        {"section deleted with its comments", "[S]\na=1\n;c\n[T]\nx=1\n", "s", nullptr, nullptr, "[T]\nx=1\n"},
        {"every section of the name deleted", "[S]\na=1\n[T]\n[s]\nb=1\n", "S", nullptr, nullptr, "[T]\n"},
        {"Latin-1 file stays Latin-1", "[S]\nk=\xE9\n", "S", "j", "\xC3\xBC", "[S]\nk=\xE9\nj=\xFC\n"},
        {"Latin-1 file becomes UTF-8 rather than lose text", "[S]\nk=\xE9\n", "S", "j", "\xE2\x82\xAC",
         "[S]\nk=\xC3\xA9\nj=\xE2\x82\xAC\n"},
        {"Latin-1 bytes that would read as UTF-8 are written as UTF-8", "[S]\nk=\xE9\n", "S", "k", "\xC3\x83\xC2\xA9",
         "[S]\nk=\xC3\x83\xC2\xA9\n"},
        {"UTF-8 byte-order mark kept", "\xEF\xBB\xBF[S]\n", "S", "k", "\xC3\xA9", "\xEF\xBB\xBF[S]\nk=\xC3\xA9\n"},
        {"UTF-16LE kept", "\xFF\xFE[\0S\0]\0\n\0"s, "S", "k", "\xC3\xA9", "\xFF\xFE[\0S\0]\0\n\0k\0=\0\xE9\0\n\0"s},
        {"UTF-16LE lines not changed keep their lone surrogates",
         "\xFF\xFE[\0S\0]\0\r\0\n\0a\0=\0\x00\xD8\r\0\n\0k\0=\0001\0"s, "S", "k", "2",
         "\xFF\xFE[\0S\0]\0\r\0\n\0a\0=\0\x00\xD8\r\0\n\0k\0=\0002\0"s},
        // A file cut inside its last UTF-16 unit: the stray byte goes, so what follows stays aligned.
        {"UTF-16LE cut inside a unit, key added", "\xFF\xFE[\0S\0]\0\n\0a\0=\0001\0\xE9"s, "S", "k", "2",
         "\xFF\xFE[\0S\0]\0\n\0a\0=\0001\0\n\0k\0=\0002\0\n\0"s},
        {"UTF-16LE cut inside a unit, section added", "\xFF\xFE[\0S\0]\0\n\0a\0=\0001\0\xE9"s, "T", "x", "y",
         "\xFF\xFE[\0S\0]\0\n\0a\0=\0001\0\n\0\n\0[\0T\0]\0\n\0x\0=\0y\0\n\0"s},
        {"UTF-8 lines not changed keep their bad bytes", "\xEF\xBB\xBF[S]\na=\xFF\xC3\nk=1\n", "S", "k", "2",
         "\xEF\xBB\xBF[S]\na=\xFF\xC3\nk=2\n"},
    };
    // Each case starts from no file at all, because an empty `before` means the file must not
    // exist.
    for (const Case& c : cases) {
        const auto path = ini_path();
        delete_file(path);
        if (!c.before.empty()) {
            ASSERT_TRUE(write_file(path, c.before));
        }
        // A null key deletes the whole section and a null value deletes the key, as the Case
        // fields describe; every case expects success, including deleting a key that is not there.
        EXPECT_TRUE(write_private_profile_string(c.section, c.key, c.value, path)) << c.what;
        EXPECT_EQ(read_file(path).value_or("<none>"), c.after) << c.what;
    }
}

// The write goes through the link. Afterwards the link must still be a symlink, and only the
// target's bytes may change.
TEST(ProfileWrite, ALinkedFileIsWrittenInPlaceOfItsTarget) {
    const auto target = test::test_root() / "shared.ini";
    const auto link = ini_path();
    ASSERT_TRUE(write_file(target, "[S]\nk=1\n"));
    // The link holds only the target's file name, so it resolves relative to its own directory,
    // where the target also lives.
    std::filesystem::create_symlink(target.filename(), link);
    ASSERT_TRUE(write_string(link, "S", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(target), "[S]\nk=2\n");
    EXPECT_EQ(read_string(link, "S", "k"), "2");
}

// Names match without case, so the third write replaces the first value rather than adding a key.
// The key list therefore stays at two names, in write order and spelled as first stored.
TEST(ProfileWrite, WrittenValuesReadBack) {
    const auto path = ini_path();
    ASSERT_TRUE(write_string(path, "Model", "TrayIconEnable", "1"));
    ASSERT_TRUE(write_string(path, "Model", "Name", "\xC3\x89tat \xE2\x82\xAC"));
    ASSERT_TRUE(write_string(path, "model", "trayiconenable", "0"));
    // The default 5 cannot be mistaken for the stored 0, so this shows the replaced value was read
    // from the file.
    EXPECT_EQ(read_int(path, "MODEL", "TrayIconEnable", 5), 0);
    EXPECT_EQ(read_string(path, "Model", "Name"), "\xC3\x89tat \xE2\x82\xAC");
    EXPECT_EQ(read_key_names(path, "Model"), (std::vector<std::string>{"TrayIconEnable", "Name"}));
    ASSERT_TRUE(delete_key(path, "Model", "Name"));
    // Once the key is deleted, the default "gone" comes back instead of the old text.
    EXPECT_EQ(read_string(path, "Model", "Name", "gone"), "gone");
    ASSERT_TRUE(delete_section(path, "Model"));
    // Deleting the only section leaves no section names at all.
    EXPECT_TRUE(read_section_names(path).empty());
}

// Each case is text that would parse as something else if written. For example, the first value
// would end the line and start a section "[Evil]". Each write must be refused and leave the file
// exactly as it was.
TEST(ProfileWrite, RefusesTextThatWouldNotReadBackAsWritten) {
    struct Case {
        const char* what;
        std::string section, key, value;
    };
    // The NUL case uses the s suffix, so the std::string keeps the bytes after the NUL; a plain
    // literal would stop at it.
    const Case cases[] = {
        {"line feed in a value", "S", "k", "a\n[Evil]\nx=1"},
        {"carriage return in a value", "S", "k", "a\rb"},
        {"NUL in a value", "S", "k", "a\0b"s},
        {"'=' in a key", "S", "a=b", "v"},
        {"key read as a comment", "S", " ;k", "v"},
        {"key read as a section", "S", "[k", "v"},
        {"line break in a key", "S", "k\nj", "v"},
        {"']' in a section name", "S]x", "k", "v"},
        {"line break in a section name", "S\n[T", "k", "v"},
    };
    const auto path = ini_path();
    ASSERT_TRUE(write_file(path, "[S]\nk=1\n"));
    for (const Case& c : cases) {
        // The file is checked after every refused write, so a partial write by any single case
        // shows up at that case.
        EXPECT_FALSE(write_string(path, c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(read_file(path), "[S]\nk=1\n") << c.what;
    }
}

TEST(ProfileWrite, FailuresAndTheFlushCall) {
    const auto absent = ini_path();
    // Deleting from a file that is not there succeeds without making one.
    EXPECT_TRUE(delete_key(absent, "S", "k"));
    EXPECT_TRUE(delete_section(absent, "S"));
    EXPECT_FALSE(file_exists(absent));
    // All three arguments null is the flush form of the call; it succeeds and creates no file.
    EXPECT_TRUE(write_private_profile_string(nullptr, nullptr, nullptr, absent));
    // A key without a section is refused, and the next line shows this also creates no file.
    EXPECT_FALSE(write_private_profile_string(nullptr, "k", "v", absent));
    EXPECT_FALSE(file_exists(absent));
    // The parent directory does not exist, so the write must report failure.
    EXPECT_FALSE(write_string(test::test_root() / "no-such-dir" / "x.ini", "S", "k", "v"));
}

// Four threads each write 25 distinct keys, spread over three sections by k % 3. If any writer
// worked from a stale copy and overwrote another's update, the total would fall below 100.
TEST(ProfileWrite, ConcurrentWritersLoseNoUpdate) {
    const auto path = ini_path();
    constexpr int kThreads = 4;
    constexpr int kKeysEach = 25;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t, &path] {
            for (int k = 0; k < kKeysEach; ++k) {
                const std::string name = "T" + std::to_string(t) + "K" + std::to_string(k);
                EXPECT_TRUE(write_string(path, "Section" + std::to_string(k % 3), name, std::to_string(k)));
            }
        });
    }
    for (auto& w : writers) w.join();
    std::size_t keys = 0;
    // The total is summed over every section, so a key lost from any one of them lowers it.
    for (const auto& section : read_section_names(path)) keys += read_key_names(path, section).size();
    EXPECT_EQ(read_section_names(path).size(), 3u);
    EXPECT_EQ(keys, static_cast<std::size_t>(kThreads * kKeysEach));
    // Thread 3, k = 4 wrote key "T3K4" with value "4" into Section1, since 4 % 3 = 1.
    EXPECT_EQ(read_int(path, "Section1", "T3K4", -1), 4);
}

}  // namespace
}  // namespace vqr::platform::profile

/*
 * Tests the file helpers inside the private temp folder: binary contents round-trip and shorter
 * writes truncate; writes through symbolic links land on the final target and keep the link and
 * the file's mode; a write clears ".wr" temp files whose writer no longer holds its flock lock;
 * and create_temp_file makes private, empty, distinct files.
 */
#include "platform/core/file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/core/root.h"

namespace vqr::platform {
namespace {

TEST(File, WriteReadDelete) {
    const auto path = temp_dir() / "a.bin";
    EXPECT_FALSE(file_exists(path));
    EXPECT_FALSE(read_file(path).has_value());
    // Four bytes including a NUL and 0xFF, so contents are treated as bytes, not as C strings.
    const std::string bytes("x\0y\xFF", 4);
    ASSERT_TRUE(write_file(path, bytes));
    EXPECT_TRUE(file_exists(path));
    EXPECT_EQ(read_file(path), bytes);
    // A shorter write must leave just "short", with nothing left over from the longer contents.
    ASSERT_TRUE(write_file(path, "short"));
    EXPECT_EQ(read_file(path), "short");
    EXPECT_TRUE(delete_file(path));
    // Deleting a file that is already gone reports false, and a write into a missing folder fails
    // without creating it.
    EXPECT_FALSE(delete_file(path));
    EXPECT_FALSE(write_file(temp_dir() / "missing" / "x", "y"));
}

TEST(File, WriteReplacesTheTargetOfALinkAndKeepsTheLink) {
    namespace fs = std::filesystem;
    const fs::path dir = temp_dir();
    fs::create_directory(dir / "real");
    // Links that are relative, absolute, chained through another link, or dangling toward a file
    // not yet made, each with the file that must end up holding the bytes.
    const struct Case {
        const char* link;
        std::string target;  // as the link names it
        const char* file;    // the file that must receive the bytes
    } cases[] = {
        {"relative", "real/a.ini", "real/a.ini"},
        {"absolute", (dir / "real" / "b.ini").string(), "real/b.ini"},
        {"chain", "relative", "real/a.ini"},
        {"dangling", "real/new.ini", "real/new.ini"},
    };
    ASSERT_TRUE(write_file(dir / "real" / "a.ini", "old"));
    ASSERT_TRUE(write_file(dir / "real" / "b.ini", "old"));
    ::chmod((dir / "real" / "a.ini").c_str(), 0640);
    for (const Case& c : cases) fs::create_symlink(c.target, dir / c.link);
    for (const Case& c : cases) {
        const std::string bytes = std::string("new through ") + c.link;
        ASSERT_TRUE(write_file(dir / c.link, bytes)) << c.link;
        EXPECT_TRUE(fs::is_symlink(dir / c.link)) << c.link;
        EXPECT_EQ(fs::read_symlink(dir / c.link), c.target) << c.link;
        EXPECT_EQ(read_file(dir / c.file), bytes) << c.link;
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir / "real" / "a.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(File, WriteRemovesTemporaryFilesOnlyOfDeadWriters) {
    namespace fs = std::filesystem;
    const fs::path dir = temp_dir();
    ASSERT_TRUE(write_file(dir / "stale", "x"));
    // A .wr temp file that nobody has locked counts as a dead writer's leftover and must be
    // removed by the next write in the folder.
    fs::rename(dir / "stale", dir / ".wrDEAD.TMP");  // left by a writer killed before its rename
    const auto live = create_temp_file(dir, ".wr");  // a writer still at work holds its lock
    ASSERT_TRUE(live.has_value());
    const int held = ::open(live->c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto other = create_temp_file(dir, "K_S");  // not a write's file at all
    ASSERT_TRUE(write_file(dir / "data", "y"));
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.insert(entry.path().filename().string());
    // Only the dead writer's file goes: the locked .wr file and the K_S file, which lacks the .wr
    // prefix, both remain next to data.
    EXPECT_EQ(left, (std::set<std::string>{"data", live->filename().string(), other->filename().string()}));
    ::close(held);
}

TEST(File, TempFilesArePrivateUniqueAndPrefixed) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        // Only the first three characters, "K_S", of the longer prefix are checked as the start of
        // the name.
        const auto p = create_temp_file(temp_dir(), "K_SXYZ");
        ASSERT_TRUE(p.has_value());
        const std::string name = p->filename().string();
        EXPECT_EQ(name.rfind("K_S", 0), 0u);
        EXPECT_EQ(name.substr(name.size() - 4), ".TMP");
        struct stat st {};
        ASSERT_EQ(::lstat(p->c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
        names.insert(name);
    }
    // Fifty files in a row must all have distinct names; a missing folder gives no file at all.
    EXPECT_EQ(names.size(), 50u);
    EXPECT_FALSE(create_temp_file(temp_dir() / "none", "K_S").has_value());
}

TEST(File, SelfPathIsThisProgram) {
    EXPECT_EQ(self_exe_path().filename(), "platform_core_test");
}

}  // namespace
}  // namespace vqr::platform

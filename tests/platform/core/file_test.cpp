#include "platform/core/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "platform/core/root.h"

namespace vqr::platform {
namespace {

TEST(File, WriteReadDelete) {
    const auto path = temp_dir() / "a.bin";
    EXPECT_FALSE(file_exists(path));
    EXPECT_FALSE(read_file(path).has_value());
    const std::string bytes("x\0y\xFF", 4);
    ASSERT_TRUE(write_file(path, bytes));
    EXPECT_TRUE(file_exists(path));
    EXPECT_EQ(read_file(path), bytes);
    ASSERT_TRUE(write_file(path, "short"));
    EXPECT_EQ(read_file(path), "short");
    EXPECT_TRUE(delete_file(path));
    EXPECT_FALSE(delete_file(path));
    EXPECT_FALSE(write_file(temp_dir() / "missing" / "x", "y"));
}

TEST(File, TempFilesArePrivateUniqueAndPrefixed) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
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
    EXPECT_EQ(names.size(), 50u);
    EXPECT_FALSE(create_temp_file(temp_dir() / "none", "K_S").has_value());
}

TEST(File, SelfPathIsThisProgram) {
    EXPECT_EQ(self_exe_path().filename(), "platform_core_test");
}

}  // namespace
}  // namespace vqr::platform

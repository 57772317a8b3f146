#include "platform/core/root.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "tests/support/test_env.h"

namespace vqr::platform {
namespace {

TEST(Root, FollowsTheEnvironmentAndMakesPrivateFolders) {
    EXPECT_EQ(root_dir(), test::test_root());
    const auto appdata = common_appdata_dir();
    EXPECT_EQ(appdata, test::test_root() / "ProgramData");
    struct stat st {};
    ASSERT_EQ(::stat(temp_dir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Root, DefaultsToXdgDataHome) {
    const std::string saved = test::test_root().string();
    ::unsetenv("VQR_ROOT");
    ::setenv("XDG_DATA_HOME", (test::test_root() / "xdg").c_str(), 1);
    EXPECT_EQ(root_dir(), test::test_root() / "xdg" / "vqr3");
    ::setenv("VQR_ROOT", saved.c_str(), 1);
}

TEST(Root, TagsDifferPerRoot) {
    const std::string first = root_tag();
    EXPECT_EQ(first.size(), 16u);
    const std::string saved = test::test_root().string();
    ::setenv("VQR_ROOT", (test::test_root() / "other").c_str(), 1);
    EXPECT_NE(root_tag(), first);
    ::setenv("VQR_ROOT", saved.c_str(), 1);
    EXPECT_EQ(root_tag(), first);
}

TEST(Root, ObjectNamesCannotEscapeTheFolder) {
    EXPECT_EQ(object_file_name("VqrV5MapFile_Ink"), "VqrV5MapFile_Ink");
    EXPECT_EQ(object_file_name("../etc/passwd"), "..%2Fetc%2Fpasswd");
    EXPECT_EQ(object_file_name(".."), "%2E.");
    EXPECT_EQ(object_file_name("K S\\x"), "K%20S%5Cx");
}

}  // namespace
}  // namespace vqr::platform

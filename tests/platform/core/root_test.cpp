/*
 * Tests how the data root is chosen and guarded. VQR_ROOT comes first, then XDG_DATA_HOME/vqr3,
 * and with neither set there is no root at all. root_problem names the reason a root is refused,
 * and root_dir and temp_dir then throw RootError. Roots are created with mode 0700 and are checked
 * again on later calls. The tests change the environment and put it back, either by hand or
 * through ScopedEnv.
 */
#include "platform/core/root.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace vqr::platform {
namespace {

TEST(Root, FollowsTheEnvironmentAndMakesPrivateFolders) {
    EXPECT_EQ(root_dir(), test::test_root());
    const auto appdata = common_appdata_dir();
    EXPECT_EQ(appdata, test::test_root() / "ProgramData");
    struct stat st {};
    ASSERT_EQ(::stat(temp_dir().c_str(), &st), 0);
    // The temp folder is created private: 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The test root is set again afterwards so that the later tests see the same root.
TEST(Root, DefaultsToXdgDataHome) {
    const std::string saved = test::test_root().string();
    ::unsetenv("VQR_ROOT");
    ::setenv("XDG_DATA_HOME", (test::test_root() / "xdg").c_str(), 1);
    EXPECT_EQ(root_dir(), test::test_root() / "xdg" / "vqr3");
    ::setenv("VQR_ROOT", saved.c_str(), 1);
}

// Sets or clears one environment variable for the life of the object.
class ScopedEnv {
public:
    // The earlier value, if any, is saved before the variable is changed; a null value unsets the
    // variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Puts the saved value back, or unsets the variable when it did not exist before.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // This points at the caller's name, which must outlive the object; every caller here passes a
    // literal.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Root, NeverFallsBackToASharedFolder) {
    // With all three variables cleared there is nowhere private to go, so both calls must throw
    // rather than pick some other folder.
    const ScopedEnv root("VQR_ROOT", nullptr), xdg("XDG_DATA_HOME", nullptr), home("HOME", nullptr);
    EXPECT_NE(root_problem().find("no data root"), std::string::npos) << root_problem();
    EXPECT_THROW(root_dir(), RootError);
    EXPECT_THROW(temp_dir(), RootError);
}

TEST(Root, ANewRootIsPrivateFromTheStart) {
    // Two missing parents, a and b, are created on the way, and the root itself must start at
    // 0700.
    const auto fresh = test::test_root() / "a" / "b" / "vqr3";
    const ScopedEnv root("VQR_ROOT", fresh.c_str());
    EXPECT_EQ(root_dir(), fresh);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// One way to spoil a root: the name of its folder, the change to make, and a fragment of the
// reason root_problem must give.
struct Spoiling {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;
    const char* message;
};

// Ways another user could come to own or change a root, each with the reason given.
const std::vector<Spoiling>& spoilings() {
    // Built once and shared by both tests. Each lambda gets the root folder; "parent" loosens the
    // folder above it, and "file" puts a plain file where the folder was.
    static const std::vector<Spoiling> cases = {
        {"group", [](const auto& dir) { ::chmod(dir.c_str(), 0770); }, "can be written by other users"},
        {"others", [](const auto& dir) { ::chmod(dir.c_str(), 0703); }, "can be written by other users"},
        {"owner", [](const auto& dir) { ASSERT_EQ(::chown(dir.c_str(), ::geteuid() + 1, ::getegid()), 0); },
         "not to this user"},
        {"parent", [](const auto& dir) { ::chmod(dir.parent_path().c_str(), 0777); }, "which other users can change"},
        {"file",
         [](const auto& dir) {
             std::filesystem::remove(dir);
             std::ofstream(dir) << "x";
         },
         "not a directory"},
    };
    return cases;
}

TEST(Root, RefusesARootOthersOwnOrCanChange) {
    const auto base = test::test_root();
    // Each case gets its own folder base/name/root made 0700 before the spoiling; the parent is
    // set back to 0700 afterwards so that the "parent" case cannot affect the next one.
    for (const Spoiling& c : spoilings()) {
        const auto dir = base / c.name / "root";
        std::filesystem::create_directories(dir);
        ::chmod(dir.c_str(), 0700);
        c.spoil(dir);
        const ScopedEnv root("VQR_ROOT", dir.c_str());
        EXPECT_NE(root_problem().find(c.message), std::string::npos) << c.name << ": " << root_problem();
        EXPECT_THROW(root_dir(), RootError) << c.name;
        ::chmod(dir.parent_path().c_str(), 0700);
    }
    // A folder shared through the sticky bit keeps others' entries apart, as /tmp does.
    const auto sticky = base / "sticky" / "root";
    std::filesystem::create_directories(sticky);
    ::chmod(sticky.c_str(), 0700);
    ::chmod(sticky.parent_path().c_str(), 01777);
    const ScopedEnv root("VQR_ROOT", sticky.c_str());
    EXPECT_EQ(root_problem(), "");
}

// A root already found fit is not trusted from then on: a change to the root itself is seen on
// the next call (its parents are looked at again within seconds).
TEST(Root, ARootSpoiledAfterUseIsRefusedAtOnce) {
    // Each root passes once and is then spoiled, and the very next call must report it. The
    // "parent" case is left out because a parent change need not show at once.
    const auto base = test::test_root() / "used";
    for (const Spoiling& c : spoilings()) {
        if (std::string(c.name) == "parent") continue;
        const auto dir = base / c.name / "root";
        std::filesystem::create_directories(dir);
        ::chmod(dir.c_str(), 0700);
        const ScopedEnv root("VQR_ROOT", dir.c_str());
        ASSERT_EQ(root_problem(), "") << c.name;
        c.spoil(dir);
        EXPECT_NE(root_problem().find(c.message), std::string::npos) << c.name << ": " << root_problem();
    }
    // Another directory put in the root's place is checked as a new root.
    const auto dir = base / "moved" / "root";
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    const ScopedEnv root("VQR_ROOT", dir.c_str());
    ASSERT_EQ(root_problem(), "");
    // The checked root is moved away and a link to a folder under a 0777 parent is put in its
    // place; the problem reported must name that parent.
    std::filesystem::rename(dir, base / "moved" / "old");
    std::filesystem::create_directories(base / "elsewhere" / "root");
    ::chmod((base / "elsewhere").c_str(), 0777);
    std::filesystem::create_directory_symlink(base / "elsewhere" / "root", dir);
    EXPECT_NE(root_problem().find("which other users can change"), std::string::npos) << root_problem();
    ::chmod((base / "elsewhere").c_str(), 0700);
}

// A tag is 16 characters, differs for another root, and is the same again when the first root
// returns, so it depends only on the root.
TEST(Root, TagsDifferPerRoot) {
    const std::string first = root_tag();
    EXPECT_EQ(first.size(), 16u);
    const std::string saved = test::test_root().string();
    ::setenv("VQR_ROOT", (test::test_root() / "other").c_str(), 1);
    EXPECT_NE(root_tag(), first);
    ::setenv("VQR_ROOT", saved.c_str(), 1);
    EXPECT_EQ(root_tag(), first);
}

// Plain names pass unchanged. '/', space and backslash become %2F, %20 and %5C, and a name that is
// exactly ".." has its first dot escaped, so that no result can name a parent or leave the folder.
TEST(Root, ObjectNamesCannotEscapeTheFolder) {
    EXPECT_EQ(object_file_name("VqrV5MapFile_Ink"), "VqrV5MapFile_Ink");
    EXPECT_EQ(object_file_name("../etc/passwd"), "..%2Fetc%2Fpasswd");
    EXPECT_EQ(object_file_name(".."), "%2E.");
    EXPECT_EQ(object_file_name("K S\\x"), "K%20S%5Cx");
}

}  // namespace
}  // namespace vqr::platform

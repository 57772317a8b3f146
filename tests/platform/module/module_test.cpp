/*
 * Tests how Module finds, loads and shares shared-object files. It covers names matched ignoring
 * case in an install folder, the search order (program folder, then system path, never the working
 * folder), loads that fail, lookups by name and by ordinal, and how handles to one file share it.
 * install_copy puts copies of the built test module into folders under test_root, and the test at
 * the end also makes a symlink. next calls the module's counter export: the counter keeps counting
 * while the same loaded copy is in use, and starts again at 1 once the file has been loaded
 * afresh.
 */
#include "platform/module/module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/file.h"
#include "tests/support/test_env.h"

namespace vqr::platform {
namespace {

namespace fs = std::filesystem;

// The built test module in the binary folder. Its file name mixes upper and lower case, so the
// tests below can load it under other spellings.
const fs::path kBuilt = test::bin_dir() / "vqr_test_TwApi.Dll";

// overwrite_existing lets a test copy into a folder that already holds the file, for example a
// second spelling beside the first one.
fs::path install_copy(const fs::path& dir, const std::string& name) {
    fs::create_directories(dir);
    // copy_file throws on failure, so a missing build of the module stops the test here instead of
    // failing later as a load that gave no module.
    fs::copy_file(kBuilt, dir / name, fs::copy_options::overwrite_existing);
    return dir / name;
}

// Answers -1 when the export is missing. The counter never answers -1 (it starts at 1), so a
// lookup failure stays distinguishable from a counter value.
int next(const Module& m) {
    auto fn = m.function<int()>("vqr_test_next");
    return fn ? fn() : -1;
}

TEST(Module, FileNamesMatchIgnoringCaseInTheInstallFolder) {
    const fs::path install = test::test_root() / "install";
    const fs::path file = install_copy(install, "twapi.dll");
    // Each spelling has to resolve to the one lowercase file, both as a bare name searched in the
    // install folder and as an absolute path whose last part is spelled differently.
    for (const char* name : {"TWAPI.DLL", "twapi.dll", "TwApi.Dll"}) {
        SCOPED_TRACE(name);
        auto m = Module::load(name, install);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->path(), file);
        auto absolute = Module::load((install / name).string());
        ASSERT_TRUE(absolute.has_value());
        EXPECT_EQ(absolute->path(), file);
    }
    // With two spellings present, the exact one wins.
    const fs::path exact = install_copy(install, "TWAPI.DLL");
    auto m = Module::load("TWAPI.DLL", install);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->path(), exact);
    // Neither file matches "Twapi.dll" exactly, so the first in name order wins. Uppercase letters
    // sort before lowercase ones, so "TWAPI.DLL" comes before "twapi.dll".
    EXPECT_EQ(find_file_nocase(install, "Twapi.dll"), exact);  // else the first in name order
    // A name without the extension finds nothing, so the whole file name is compared, not a
    // prefix.
    EXPECT_FALSE(find_file_nocase(install, "twapi").has_value());
}

TEST(Module, SearchesTheProgramFolderThenTheSystemPathButNeverTheWorkingFolder) {
    // No install folder is given, so the uppercase spelling of the built module's name has to be
    // found in the program folder. The test expects that folder to be the binary folder.
    auto fromProgramFolder = Module::load("VQR_TEST_TWAPI.DLL");
    ASSERT_TRUE(fromProgramFolder.has_value());
    EXPECT_EQ(fromProgramFolder->path(), kBuilt);

    const fs::path empty = test::test_root() / "empty";
    fs::create_directories(empty);
    // The install folder is empty, so libm.so.6 can only come from the system search. The answered
    // path is absolute, not the bare name.
    auto system = Module::load("libm.so.6", empty);
    ASSERT_TRUE(system.has_value());
    EXPECT_TRUE(system->path().is_absolute());
    EXPECT_NE(system->symbol("cos"), nullptr);

    const fs::path work = test::test_root() / "work";
    install_copy(work, "cwdonly.dll");
    install_copy(work / "sub", "x.dll");
    const auto saved = fs::current_path();
    // The working folder now holds both files, yet each load below must fail. Bare names, ".",
    // "./" and relative subfolder paths must all miss it.
    fs::current_path(work);
    EXPECT_FALSE(Module::load("cwdonly.dll", empty).has_value());
    EXPECT_FALSE(Module::load("cwdonly.dll", ".").has_value());  // a relative install folder is not used
    EXPECT_FALSE(Module::load("./cwdonly.dll").has_value());
    EXPECT_FALSE(Module::load("sub/x.dll").has_value());
    // The saved working folder is restored by hand. An EXPECT failure does not return early, so
    // this line always runs.
    fs::current_path(saved);
}

TEST(Module, FailuresGiveNoModule) {
    const fs::path dir = test::test_root() / "bad";
    fs::create_directories(dir);
    // A file with the right name but content that cannot be loaded has to give no module, like a
    // missing file.
    ASSERT_TRUE(write_file(dir / "garbage.dll", "not an ELF file at all"));
    EXPECT_FALSE(Module::load("garbage.dll", dir).has_value());
    EXPECT_FALSE(Module::load("missing.dll", dir).has_value());
    EXPECT_FALSE(Module::load((dir / "missing.dll").string()).has_value());
    // An empty name gives no module.
    EXPECT_FALSE(Module::load("").has_value());
}

TEST(Module, SymbolsByNameAndByOrdinal) {
    auto m = Module::load(kBuilt.string());
    ASSERT_TRUE(m.has_value());
    struct Case {
        unsigned ordinal;
        int value;  // 0: no such ordinal
    };
    // The test module exports functions for ordinals 1 and 12 only, and each returns its own
    // number. Ordinals 0, 2 and 121 have no function, and a value of 0 stands for that.
    for (const Case c : {Case{1, 1}, Case{12, 12}, Case{0, 0}, Case{2, 0}, Case{121, 0}}) {
        SCOPED_TRACE(c.ordinal);
        auto fn = m->function_by_ordinal<int()>(c.ordinal);
        EXPECT_EQ(fn ? fn() : 0, c.value);
    }
    EXPECT_NE(m->symbol("vqr_test_next"), nullptr);
    EXPECT_EQ(m->symbol("vqr_test_missing"), nullptr);
    EXPECT_EQ(m->symbol(""), nullptr);
}

TEST(Module, HandlesOfOneFileShareItAndTheLastUnloadsIt) {
    const fs::path install = test::test_root() / "install";
    const fs::path file = install_copy(install, "twapi.dll");
    // A second name for the same file, so the two handles below reach one file by different paths.
    fs::create_symlink(file, install / "alias.dll");

    auto a = Module::load("TWAPI.DLL", install);
    auto b = Module::load("alias.dll", install);  // another name of the same file
    ASSERT_TRUE(a && b);
    // Equal addresses show that both handles use one loaded copy, not two.
    EXPECT_EQ(a->symbol("vqr_test_next"), b->symbol("vqr_test_next"));
    EXPECT_EQ(next(*a), 1);
    EXPECT_EQ(next(*b), 2);
    // Dropping one handle must leave the module loaded, as the next call shows by continuing the
    // count at 3.
    a.reset();
    EXPECT_EQ(next(*b), 3);  // still loaded for the remaining handle

    // Moving the module into a new object keeps the same loaded copy, so the count goes on at 4.
    auto moved = std::move(*b);
    b.reset();
    EXPECT_EQ(next(moved), 4);
    // Assigning a new module releases the old one. That was the last handle to twapi.dll, so the
    // next load of it starts fresh.
    moved = std::move(*Module::load(kBuilt.string()));  // assigning releases the old module
    EXPECT_EQ(next(moved), 1);  // a different file: its own state

    auto again = Module::load("twapi.dll", install);
    ASSERT_TRUE(again.has_value());
    // A count of 1 shows the file was unloaded with its last handle, not kept loaded.
    EXPECT_EQ(next(*again), 1);  // unloaded with its last handle, so it starts afresh
}

}  // namespace
}  // namespace vqr::platform

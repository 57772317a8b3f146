// Autostart entries: where they go, how a program's arguments become an "Exec" value, and that
// what a desktop reads is a valid entry whose values come back as written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/autostart.h"
#include "platform/core/file.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::platform {
namespace {

namespace fs = std::filesystem;

// Arguments are joined by spaces; one with a space, an empty one or one with a shell-special
// character is quoted, $, ` and " inside quotes get a backslash, and the whole value is escaped
// again as a desktop string, so each such backslash is doubled. % becomes %%, a newline becomes
// \n, and a control character such as bell has no form, so no value is produced.
TEST(Autostart, ExecValuesQuoteWhatTheDesktopWouldOtherwiseSplitOrExpand) {
    struct Case {
        std::vector<std::string> args;
        const char* exec;
    } const cases[] = {
        {{"/opt/vqr3/vqrtask", "/FU", "/r/Temp/K_S1A.TMP"}, "/opt/vqr3/vqrtask /FU /r/Temp/K_S1A.TMP"},
        {{"/opt/my printers/vqrtask", "/EF", "HKCU"}, "\"/opt/my printers/vqrtask\" /EF HKCU"},
        // A backslash is escaped for the quotes and again as a string value: four in the file.
        {{"/a/vqrtask", "C:\\x"}, "/a/vqrtask \"C:\\\\\\\\x\""},
        {{"/a/vqrtask", "100%"}, "/a/vqrtask 100%%"},
        {{"/a/vqrtask", "$HOME `id` \"q\""}, "/a/vqrtask \"\\\\$HOME \\\\`id\\\\` \\\\\"q\\\\\"\""},
        {{"/a/vqrtask", ""}, "/a/vqrtask \"\""},
        {{"/a/vqrtask", "two\nlines"}, "/a/vqrtask \"two\\nlines\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(desktop_exec_value(c.args).value_or("(none)"), c.exec);
    }
    EXPECT_FALSE(desktop_exec_value({"/a/vqrtask", std::string("bell\a")})) << "no form carries a bell";
}

// With VQR_ROOT set the folder is under the test root. Without it, an absolute XDG_CONFIG_HOME
// gives <it>/autostart, and a relative one falls back to $HOME/.config/autostart. The environment
// is restored by hand at the end.
TEST(Autostart, TheFolderIsTheRootsForAPrivateRootElseTheUsersConfiguration) {
    EXPECT_EQ(autostart_dir(), test::test_root() / "autostart");
    const std::string root = std::getenv("VQR_ROOT");
    const char* home = std::getenv("HOME");
    const std::string saved_home = home ? home : "";
    ::unsetenv("VQR_ROOT");
    ::setenv("XDG_CONFIG_HOME", "/home/someone/.cfg", 1);
    EXPECT_EQ(autostart_dir(), fs::path("/home/someone/.cfg/autostart"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the desktop ignores it
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(autostart_dir(), fs::path("/home/someone/.config/autostart"));
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", saved_home.c_str(), 1);
    ::setenv("VQR_ROOT", root.c_str(), 1);
}

TEST(Autostart, EntriesAreValidAndTheirValuesComeBackExactly) {
    // A name with a backslash, percent, quotes, a tab and a 0x01 byte exercises every escape that
    // a value needs in the entry file.
    const std::string name = std::string("Office \\ 100% \"A\"\tfloor\x01 2");
    AutostartEntry entry;
    entry.name = "Printer status icon: " + name;
    entry.comment = "Shows the status of the printer";
    entry.exec = {"/opt/my printers/vqrtask", "/FU", "/root/Temp/K_S1.TMP", "/EF", "HKCU"};
    entry.extra = {{"X-VQR-Run-Value", name}};
    ASSERT_TRUE(write_autostart_entry("vqr3-tray-office", entry));
    const fs::path file = test::test_root() / "autostart" / "vqr3-tray-office.desktop";
    ASSERT_TRUE(fs::exists(file));

    const fs::path validator = "/usr/bin/desktop-file-validate";
    // A missing validator counts as a failure rather than a skip, so an entry is never passed
    // unchecked.
    if (fs::exists(validator)) {
        const test::ChildProcess::Result r = test::run_program(validator, {file.string()});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err << read_file(file).value_or("");
        EXPECT_EQ(r.out + r.err, "") << read_file(file).value_or("");
    } else {
        ADD_FAILURE() << "desktop-file-validate is missing: scripts/setup installs desktop-file-utils";
    }
    // The extra key must read back byte for byte as the name that was written; a key never written
    // reads as empty.
    EXPECT_EQ(read_autostart_value("vqr3-tray-office", "X-VQR-Run-Value"), name);
    EXPECT_FALSE(read_autostart_value("vqr3-tray-office", "X-Missing"));
    // Entry ids are the file names without .desktop and are listed only when they start with the
    // given prefix.
    EXPECT_EQ(autostart_entry_ids("vqr3-tray-"), std::vector<std::string>{"vqr3-tray-office"});
    EXPECT_TRUE(autostart_entry_ids("other-").empty());

    // "../escape" is refused, and a second removal of the same id still reports success.
    EXPECT_FALSE(write_autostart_entry("../escape", entry)) << "an id is a file name, never a path";
    EXPECT_TRUE(remove_autostart_entry("vqr3-tray-office"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(remove_autostart_entry("vqr3-tray-office")) << "gone already counts as removed";
}

}  // namespace
}  // namespace vqr::platform

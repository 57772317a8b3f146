// The tray program's registration on the virtual driver package: which printers are the running
// program's, the log-on entries with their option files and autostart mirrors, and the starts of
// the tray program (a recorder stands in for it where its command line is checked).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/cmdline/option_file.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/config/run_entry.h"
#include "platform/core/autostart.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/process/command_line.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/test_env.h"
#include "tray_registration/tray_registration.h"

namespace vqr {
namespace {

namespace fs = std::filesystem;

// The tests expect both printers to be on test::kDriver after test::install(): the
// install-covering test registers exactly these two when no printer is named.
constexpr const char* kPrinter1 = "VQR Inkjet 1";
constexpr const char* kPrinter2 = "VQR Inkjet 2";
constexpr const char* kModel = "VQR-IJ100";
// Milliseconds that Recorded() waits for the recorder's output file before it gives up.
constexpr int kWaitMs = 30000;

// SetUp installs the package before every test, and ASSERT_NO_FATAL_FAILURE ends the test there if
// installing fails, so no case runs against a partial install.
class TrayRegistration : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(test::install()); }

    // The tray program is a recorder of its arguments.
    static void TrayProgramIsARecorder() {
        // The tray program is then the recorder, so every later start writes its arguments to a
        // file. overwrite_existing is needed because install leaves a vqrtask there
        // (AFailedStartLeavesNoOptionFile removes it), and copy_file would otherwise report an
        // error.
        const fs::path recorder = test::install_dir() / "vqrtask";
        ASSERT_TRUE(fs::copy_file(test::bin_dir() / "launch_recorder", recorder, fs::copy_options::overwrite_existing));
    }
    // The recorded arguments, once the recorder has run.
    static std::vector<std::string> Recorded() {
        // If the file never appears, the wait fails and the read gives "", so the callers' size
        // assertions fail rather than the test hanging.
        const fs::path out = test::test_root() / "recorder.out";
        EXPECT_TRUE(test::wait_until([&] { return fs::exists(out); }, kWaitMs));
        std::vector<std::string> lines;
        const std::string text = platform::read_file(out).value_or("");
        // Only lines ending in '\n' are kept: "/FU\nK.TMP\n" gives {"/FU", "K.TMP"}, and a last
        // line without a newline is dropped.
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        // Removing the output makes the next Recorded() wait for a new start instead of rereading
        // this one. TheTrayProgramIsStartedWithItsOptions calls it three times in a row.
        fs::remove(out);
        return lines;
    }
    static std::string OptionText(const std::string& file) {
        // The option file is read as UTF-16 and returned as UTF-8 so it compares with plain
        // literals. A file that cannot be read gives "", which fails those comparisons.
        return platform::utf16_to_utf8(ReadOptionFile(file).value_or(u""));
    }
    static std::vector<std::string> TempFiles() {
        // The names are sorted, so two snapshots of the temp folder compare equal whatever order
        // the directory lists them in.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(platform::temp_dir()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The option file a Run value names.
    static std::string EntryOptionFile(const std::string& printer) {
        // The Run value is split as a command line, program first. Index 2 is the word after
        // "/FU", and a value with fewer than three parts, including a missing entry, gives "".
        const std::vector<std::string> args = platform::split_command_line(ReadRunEntry(printer));
        return args.size() >= 3 ? args[2] : std::string();
    }
};

// Each case writes the driver's DepExe and asks whether a driver or printer belongs to the running
// program. Only this program's own path matches, letter case aside. A suffixed path, another
// program, an empty value, an unknown printer and a driver without DepExe all give false.
TEST_F(TrayRegistration, TargetPrinterDecisions) {
    const std::string self = platform::self_exe_path().string();
    std::string upper = self;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    struct Case {
        std::string depExe;
        const char* name;
        int kind;
        bool target;
    } const cases[] = {
        {self, test::kDriver, PARAM_TYPE_DRIVERNAME, true},
        {upper, test::kDriver, PARAM_TYPE_DRIVERNAME, true},  // letter case aside
        {self, kPrinter1, PARAM_TYPE_PRINTERNAME, true},      // the printer's driver from the spooler
        {self, "No Such Printer", PARAM_TYPE_PRINTERNAME, false},
        {self, "Another Driver", PARAM_TYPE_DRIVERNAME, false},  // a driver without "DepExe"
        {(test::install_dir() / "VQRINKOR.EXE").string(), test::kDriver, PARAM_TYPE_DRIVERNAME, false},
        {self + ".old", kPrinter1, PARAM_TYPE_PRINTERNAME, false},
        {"", test::kDriver, PARAM_TYPE_DRIVERNAME, false},
    };
    // SCOPED_TRACE labels any failure with the case's path and name. DepExe is written on
    // test::kDriver even for "Another Driver", which keeps that driver without the value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depExe + " / " + c.name);
        ASSERT_NO_FATAL_FAILURE(test::set_driver_value("DepExe", c.depExe));
        EXPECT_EQ(IsMyTargetPrinter(c.name, c.kind), c.target);
    }
}

// The friendly name is the part before the first comma. The real name is the spooler's spelling,
// retried after the last backslash, and the second argument is returned when no printer matches.
TEST_F(TrayRegistration, PrinterNamesAreCutAndSpelledAsTheSpoolerDoes) {
    EXPECT_EQ(SplitPrinterFriendlyName("VQR Inkjet 1,winspool,USB001"), "VQR Inkjet 1");
    EXPECT_EQ(SplitPrinterFriendlyName("VQR Inkjet 1"), "VQR Inkjet 1");
    EXPECT_EQ(GetRealFriendlyName("vqr inkjet 1", "x"), kPrinter1);
    EXPECT_EQ(GetRealFriendlyName("\\\\server\\VQR Inkjet 2", "x"), kPrinter2) << "retried after the last backslash";
    EXPECT_EQ(GetRealFriendlyName("No Such Printer", "kept"), "kept");
    EXPECT_FALSE(IsWow64()) << "a 64-bit build";
}

// Follows one log-on entry through writing, rewriting and removal. In RegStartupEntry a first
// argument of 1 writes the entry and 0 removes it, and both return 1 on success.
TEST_F(TrayRegistration, LogOnEntryWithItsOptionFileAndAutostartMirror) {
    ASSERT_NO_FATAL_FAILURE(TrayProgramIsARecorder());
    ASSERT_EQ(RegStartupEntry(1, kPrinter1, test::kDriver, "USB001", kModel), 1);
    const std::string first = EntryOptionFile(kPrinter1);
    // The value names install_dir/vqrtask and passes the option file after /FU, followed by "/EF
    // HKCU".
    EXPECT_EQ(platform::split_command_line(ReadRunEntry(kPrinter1)),
              (std::vector<std::string>{(test::install_dir() / "vqrtask").string(), "/FU", first, "/EF", "HKCU"}));
    EXPECT_EQ(fs::path(first).parent_path(), platform::temp_dir());
    // Printer, port and model go after /P, /O and /M, each quoted and on its own line.
    EXPECT_EQ(OptionText(first), "/P \"VQR Inkjet 1\"\n/O \"USB001\"\n/M \"VQR-IJ100\"\n");

    // The desktop starts the same command line at log-in.
    const std::string id = AutostartEntryId(kPrinter1);
    const fs::path desktop = platform::autostart_dir() / (id + ".desktop");
    ASSERT_TRUE(fs::exists(desktop));
    EXPECT_EQ(platform::read_autostart_value(id, "X-VQR-Run-Value"), kPrinter1);
    const std::string text = platform::read_file(desktop).value_or("");
    // The Exec line must equal the Run value's command line as desktop_exec_value renders it, so
    // the mirror and the value start the same thing.
    EXPECT_NE(text.find("\nExec=" +
                        *platform::desktop_exec_value(platform::split_command_line(ReadRunEntry(kPrinter1))) + "\n"),
              std::string::npos)
        << text;
    // desktop-file-validate exits 0 only for a well-formed entry, and its output is shown on
    // failure.
    const test::ChildProcess::Result valid = test::run_program("/usr/bin/desktop-file-validate", {desktop.string()});
    EXPECT_EQ(valid.exit_code, 0) << valid.out << valid.err;

    // Writing it again replaces the option file.
    ASSERT_EQ(RegStartupEntry(1, kPrinter1, test::kDriver, "USB001", kModel), 1);
    // A rewrite deletes the old option file and names a new one that exists.
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(EntryOptionFile(kPrinter1)));

    // Removal takes the value, the option file and the mirror.
    const std::string second = EntryOptionFile(kPrinter1);
    // Removal returns 1 and leaves no value, no option file and no .desktop file.
    ASSERT_EQ(RegStartupEntry(0, kPrinter1, test::kDriver, "USB001", kModel), 1);
    EXPECT_EQ(ReadRunEntry(kPrinter1), "");
    EXPECT_FALSE(fs::exists(second));
    EXPECT_FALSE(fs::exists(desktop));
}

// The program path is quoted because it contains a blank. Only the file after /FU may be deleted,
// and a split that stopped at the blank would name the decoy instead.
TEST_F(TrayRegistration, OnlyTheEntrysOwnOptionFileIsDeleted) {
    // An entry whose program path stands in quotes: its first quoted part is no option file.
    const fs::path decoy = platform::temp_dir() / "K_SDECOY.TMP";
    const fs::path option = platform::temp_dir() / "K_SOPTION.TMP";
    ASSERT_TRUE(platform::write_file(decoy, "program"));
    ASSERT_TRUE(platform::write_file(option, "options"));
    ASSERT_TRUE(
        WriteRunEntry(kPrinter1, *platform::quote_command_line({decoy.string() + " x", "/FU", option.string()})));
    ASSERT_EQ(RegStartupEntry(1, kPrinter1, test::kDriver, "USB001", kModel), 1);
    EXPECT_TRUE(fs::exists(decoy));
    EXPECT_FALSE(fs::exists(option));
}

// Each WriteRunEntry here leaves a mirror, as the count of two below shows. Deleting one value
// straight from the registry orphans its mirror, and the next DeleteRunEntry for any printer
// removes the orphan along with its own mirror.
TEST_F(TrayRegistration, AStaleAutostartEntryGoesWithTheNextRemoval) {
    ASSERT_TRUE(WriteRunEntry("Gone Printer", "/opt/vqr3/vqrtask /FU K_S1.TMP /EF HKCU"));
    ASSERT_TRUE(WriteRunEntry(kPrinter1, "/opt/vqr3/vqrtask /FU K_S2.TMP /EF HKCU"));
    // The Run value went by another way (another tool, an older version): its mirror stayed.
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, REG_RUN, false, KEY_ALL_ACCESS).deleteValue("Gone Printer"));
    EXPECT_EQ(platform::autostart_entry_ids("vqr3-tray-").size(), 2u);
    ASSERT_TRUE(DeleteRunEntry(kPrinter1));
    EXPECT_TRUE(platform::autostart_entry_ids("vqr3-tray-").empty());
}

// StartTrayIconExe writes the same three lines as the log-on entry, plus /R when keep is 0.
// ExecuteIcon writes its own option keys together with /R and /I.
TEST_F(TrayRegistration, TheTrayProgramIsStartedWithItsOptions) {
    ASSERT_NO_FATAL_FAILURE(TrayProgramIsARecorder());
    struct Case {
        int keep;
        const char* options;
    } const cases[] = {
        {1, "/P \"VQR Inkjet 1\"\n/O \"USB001\"\n/M \"VQR-IJ100\"\n"},
        {0, "/P \"VQR Inkjet 1\"\n/O \"USB001\"\n/M \"VQR-IJ100\"\n/R\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        ASSERT_EQ(StartTrayIconExe(c.keep, kPrinter1, test::kDriver, "USB001", kModel), 1);
        const std::vector<std::string> args = Recorded();
        // The recorder sees only its arguments, without the program name: exactly "/FU" and the
        // option file.
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(args[0], "/FU");
        EXPECT_EQ(OptionText(args[1]), c.options);
    }
    ASSERT_EQ(ExecuteIcon(kPrinter1, test::kDriver, kModel, false, 1), 1);
    const std::vector<std::string> args = Recorded();
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(OptionText(args[1]), "/P12 \"VQR Inkjet 1\"\n/M9 \"VQR-IJ100\"\n/R\n/I\n");
}

// With vqrtask removed, both start functions return 0. The temp folder listing matches the one
// taken before, so each option file written for a start was removed again.
TEST_F(TrayRegistration, AFailedStartLeavesNoOptionFile) {
    // The package's tray program is gone: every start fails and cleans up after itself.
    ASSERT_TRUE(fs::remove(test::install_dir() / "vqrtask"));
    const std::vector<std::string> before = TempFiles();
    EXPECT_EQ(ExecuteIcon(kPrinter1, test::kDriver, kModel, true, 1), 0);
    EXPECT_EQ(StartTrayIconExe(1, kPrinter1, test::kDriver, "USB001", kModel), 0);
    EXPECT_EQ(TempFiles(), before);
    // An empty K_SICN value also makes ExecuteIcon return 0 and leaves no file behind.
    ASSERT_NO_FATAL_FAILURE(test::set_driver_value("K_SICN", ""));
    EXPECT_EQ(ExecuteIcon(kPrinter1, test::kDriver, kModel, true, 1), 0) << "no tray program named";
    EXPECT_EQ(TempFiles(), before);
}

// StartCallingIcon registers the printers of test::kDriver only while DepExe is this program. An
// empty option means all of them; a printer string is cut at its comma and trailing blank and
// matched regardless of letter case.
TEST_F(TrayRegistration, IconInstallationCoversThePrintersOfTheRunningProgramsDriver) {
    ASSERT_NO_FATAL_FAILURE(TrayProgramIsARecorder());
    struct Case {
        const char* depExe;  // nullptr: this program
        const char* option;
        std::vector<const char*> registered;
    } const cases[] = {
        {nullptr, "", {kPrinter1, kPrinter2}},
        {nullptr, "VQR Inkjet 2 ,winspool,IP_192.168.0.20", {kPrinter2}},  // cut before the blank and comma
        {nullptr, "vqr inkjet 1", {kPrinter1}},
        {"/opt/other/program", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // The previous case's entries are removed first so each case stands alone. The result is
        // ignored because a printer may have no entry.
        for (const char* printer : {kPrinter1, kPrinter2}) DeleteRunEntry(printer);
        ASSERT_NO_FATAL_FAILURE(
            test::set_driver_value("DepExe", c.depExe ? c.depExe : platform::self_exe_path().string()));
        EXPECT_EQ(StartCallingIcon(c.option, test::kDriver, ""), 1);
        for (const char* printer : {kPrinter1, kPrinter2}) {
            const bool expected = std::find(c.registered.begin(), c.registered.end(), printer) != c.registered.end();
            EXPECT_EQ(!ReadRunEntry(printer).empty(), expected) << printer;
            EXPECT_EQ(fs::exists(platform::autostart_dir() / (AutostartEntryId(printer) + ".desktop")), expected)
                << printer;
        }
        // A start is awaited only when something was registered, and its options must carry /I.
        if (!c.registered.empty()) {
            const std::vector<std::string> args = Recorded();
            ASSERT_EQ(args.size(), 2u);
            EXPECT_NE(OptionText(args[1]).find("/I\n"), std::string::npos) << "started as an installation";
        }
    }
    // With ModelID emptied, StartCallingIcon returns 0 even though DepExe still names this program
    // from the last case.
    ASSERT_NO_FATAL_FAILURE(test::set_driver_value("ModelID", ""));
    EXPECT_EQ(StartCallingIcon("", test::kDriver, ""), 0) << "no model to install for";
}

}  // namespace
}  // namespace vqr

// vqrspool run as a real program against a real spool database.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/spooler/spooler.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::platform::spool {
namespace {

// Starts the built vqrspool binary with the given arguments and returns its exit code, stdout and
// stderr.
test::ChildProcess::Result vqrspool(const std::vector<std::string>& args) {
    return test::run_program(test::bin_dir() / "vqrspool", args);
}

// One invocation and what it must produce: the exact exit code and stdout, with err as a substring
// of stderr.
struct Step {
    std::vector<std::string> args;
    int exit;
    std::string out;
    std::string err;  // a part of stderr; empty when stderr must be empty
};

// Runs the steps in order, each as its own process, so later steps see the database state earlier
// ones saved. EXPECT keeps going after a failure, and the bracketed arguments keep empty or spaced
// arguments visible.
void run_steps(const std::vector<Step>& steps) {
    for (const auto& s : steps) {
        std::string line;
        for (const auto& a : s.args) line += "[" + a + "] ";
        const auto r = vqrspool(s.args);
        EXPECT_EQ(r.exit_code, s.exit) << line << "\n" << r.err;
        EXPECT_EQ(r.out, s.out) << line;
        if (s.err.empty()) {
            EXPECT_EQ(r.err, "") << line;
        } else {
            EXPECT_NE(r.err.find(s.err), std::string::npos) << line << "\n" << r.err;
        }
    }
}

// The shared driver and printer. The printer names its driver "vq ink", so the driver lookup must
// ignore case.
const std::vector<std::string> kAddDriver = {"add-driver",    "VQ Ink",    "--path",        "C:\\drv\\VQUI.DLL",
                                             "--data-file",   "VQ.INI",    "--config-file", "C:\\drv\\VQCFG.DLL"};
const std::vector<std::string> kAddPrinter = {"add-printer", "Office Ink", "--driver", "vq ink", "--port", "USB001"};

TEST(Vqrspool, ManagesPrintersDriversDataAndJobs) {
    // Exit codes as used here: 0 on success, 1 when the spooler refuses an action, 2 for a wrong
    // command line. Printer, driver and value names match without regard to case. Job ids count up
    // from 1.
    run_steps({
        {{"printers"}, 0, "", ""},
        {kAddPrinter, 1, "", "printer \"Office Ink\": no such driver (error 1797)"},
        {kAddDriver, 0, "", ""},
        {{"add-driver", "vq INK", "--path", "a", "--data-file", "b", "--config-file", "c"}, 1, "",
         "a driver of that name is installed"},
        {{"add-driver", "Other", "--path", "a"}, 2, "", "option --data-file is required"},
        {kAddPrinter, 0, "", ""},
        {{"add-printer", "OFFICE INK", "--driver", "VQ Ink", "--port", "LPT1"},
         1,
         "",
         "a printer of that name exists"},
        {{"add-printer", "\\\\Host\\Shared", "--driver", "VQ Ink", "--port", "IP_10.0.0.5", "--share", "Shared",
          "--attributes", "0x8"},
         0, "", ""},
        {{"add-printer", "Bad,Name", "--driver", "VQ Ink", "--port", "USB002"}, 1, "", "invalid printer name"},
        {{"add-printer", "P", "--driver", "VQ Ink", "--port", "x", "--attributes", "12x"}, 2, "", "needs a number"},
        {{"add-printer", "P", "--driver", "VQ Ink"}, 2, "", "option --port is required"},
        {{"printers"}, 0, "\\\\Host\\Shared\nOffice Ink\n", ""},
        {{"drivers"}, 0, "VQ Ink\n", ""},
        {{"set-data", "office ink", "VQRSetting", "--dword", "1"}, 0, "", ""},
        {{"set-data", "Office Ink", "Model", "--string", "VQ-\xC3\x9C"}, 0, "", ""},
        {{"set-data", "Office Ink", "X", "--dword", "1", "--string", "a"}, 2, "", "give either --dword or --string"},
        {{"set-data", "Office Ink", "X"}, 2, "", "give either --dword or --string"},
        {{"set-data", "Office Ink", "X", "--dword", "4294967296"}, 2, "", "needs a number"},
        {{"set-data", "Nowhere", "VQRSetting", "--dword", "1"}, 1, "", "no such printer"},
        {{"add-job", "Office Ink", "--document", "Report.pdf", "--datatype", "NT EMF 1.008", "--pages", "3"}, 0, "1\n",
         ""},
        {{"add-job", "office ink", "--document", "Photo", "--status", "0x10"}, 0, "2\n", ""},
        {{"add-job", "Nowhere", "--document", "d"}, 1, "", "no such printer"},
        {{"add-job", "Office Ink"}, 2, "", "option --document is required"},
        {{"set-job", "Office Ink", "2", "--printed", "1"}, 0, "", ""},
        {{"set-job", "Office Ink", "2"}, 2, "", "give --status or --printed"},
        {{"set-job", "Office Ink", "7", "--status", "1"}, 1, "", "no such job"},
        {{"set-job", "Office Ink", "abc", "--status", "1"}, 2, "", "job id \"abc\" is not a number"},
        {{"jobs", "Office Ink"},
         0,
         "1\t0x00000000\t0/3\tNT EMF 1.008\tReport.pdf\n"
         "2\t0x00000010\t1/0\tRAW\tPhoto\n",
         ""},
        {{"cancel-job", "Office Ink", "1"}, 0, "", ""},
        {{"cancel-job", "Office Ink", "2"}, 0, "", ""},  // printing: marked as deleting
        {{"cancel-job", "Office Ink", "1"}, 1, "", "no such job"},
        {{"jobs", "Office Ink"}, 0, "2\t0x00000014\t1/0\tRAW\tPhoto\n", ""},
        {{"offline", "Office Ink"}, 0, "", ""},
        {{"show", "OFFICE INK"},
         0,
         "Printer name: Office Ink\nServer name: \nShare name: \nPort name: USB001\nDriver name: VQ Ink\n"
         "Comment: \nLocation: \nPrint processor: winprint\nData type: RAW\nParameters: \n"
         "Environment: Windows NT x86\nDriver path: C:\\drv\\VQUI.DLL\nData file: VQ.INI\n"
         "Config file: C:\\drv\\VQCFG.DLL\nHelp file: \nAttributes: 0x00000440\nPriority: 1\nStatus: 0x00000000\n"
         "Jobs: 1\nData Model: REG_SZ \"VQ-\xC3\x9C\"\nData VQRSetting: REG_DWORD 1\n",
         ""},
        {{"show", "Nowhere"}, 1, "", "printer \"Nowhere\": no such printer"},
        {{"delete-data", "Office Ink", "model"}, 0, "", ""},
        {{"delete-data", "Office Ink", "Model"}, 1, "", "no such printer data value"},
        {{"remove-driver", "VQ Ink"}, 1, "", "a printer uses the driver"},
        {{"remove-printer", "\\\\host\\SHARED"}, 0, "", ""},
        {{"remove-printer", "\\\\host\\SHARED"}, 1, "", "no such printer"},
        {{"printers"}, 0, "Office Ink\n", ""},
    });

    // What the tool left is what the spooler of the same root answers.
    const auto spooler = spool::spooler();
    // The in-process spooler reads the same root the child processes wrote to.
    ASSERT_NE(spooler, nullptr);
    PrinterHandle h;
    ASSERT_EQ(spooler->open_printer("Office Ink", h), ERROR_SUCCESS);
    PrinterInfo info;
    ASSERT_EQ(h.get_printer(info), ERROR_SUCCESS);
    // The share attribute given to the other printer must not leak into this one, and "offline"
    // added the work-offline bit.
    EXPECT_EQ(info.attributes, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_WORK_OFFLINE);
    std::vector<PrinterData> data;
    ASSERT_EQ(h.enum_printer_data(data), ERROR_SUCCESS);
    // Only VQRSetting remains after Model was deleted; the DWORD 1 is stored as the four bytes 01
    // 00 00 00.
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].type, REG_DWORD);
    EXPECT_EQ(data[0].bytes, std::string("\1\0\0\0", 4));

    run_steps({
        {{"online", "office ink"}, 0, "", ""},
        {{"remove-printer", "Office Ink"}, 0, "", ""},
        {{"remove-driver", "vq ink"}, 0, "", ""},
        {{"drivers"}, 0, "", ""},
    });
    // After removal, opening the printer by name fails with ERROR_INVALID_PRINTER_NAME.
    ASSERT_EQ(spooler->open_printer("Office Ink", h), ERROR_INVALID_PRINTER_NAME);
}

TEST(Vqrspool, RefusesBadCommandLines) {
    // Every malformed command line exits 2 and names its problem on stderr.
    run_steps({
        {{}, 2, "", "usage: vqrspool"},
        {{"--root"}, 2, "", "--root needs a directory"},
        {{"frobnicate"}, 2, "", "unknown command \"frobnicate\""},
        {{"jobs"}, 2, "", "wrong number of arguments"},
        {{"printers", "extra"}, 2, "", "wrong number of arguments"},
        {{"printers", "--bogus", "1"}, 2, "", "unknown option --bogus"},
        {{"add-job", "P", "--document"}, 2, "", "option --document needs a value"},
        {{"add-job", "P", "--document", "a", "--document", "b"}, 2, "", "option --document given twice"},
        {{"add-job", "P", "--document", "a", "--pages", "-1"}, 2, "", "needs a number"},
    });
    // --help after a command still prints the usage to stdout and exits 0.
    const auto help = vqrspool({"printers", "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.starts_with("usage: vqrspool [--root DIR] COMMAND")) << help.out;
    EXPECT_EQ(help.err, "");
}

// Printers added under another --root must not appear in the default root, whose printer list
// stays empty.
TEST(Vqrspool, RootOptionChoosesTheSpooler) {
    const std::string other = (test::test_root() / "other").string();
    std::vector<std::string> add_driver = {"--root", other};
    add_driver.insert(add_driver.end(), kAddDriver.begin(), kAddDriver.end());
    std::vector<std::string> add_printer = {"--root", other};
    add_printer.insert(add_printer.end(), kAddPrinter.begin(), kAddPrinter.end());
    run_steps({
        {add_driver, 0, "", ""},
        {add_printer, 0, "", ""},
        {{"--root", other, "printers"}, 0, "Office Ink\n", ""},
        {{"printers"}, 0, "", ""},
    });
}

// Eight processes are started before any is waited on, so they add jobs to the same printer at the
// same time. A duplicate id would shrink the set, and a lost one would leave a gap in 1..8.
TEST(Vqrspool, ConcurrentProgramsNeverLoseOrShareJobIds) {
    run_steps({{kAddDriver, 0, "", ""}, {kAddPrinter, 0, "", ""}});
    std::vector<std::unique_ptr<test::ChildProcess>> children;
    for (int i = 0; i < 8; ++i) {
        children.push_back(std::make_unique<test::ChildProcess>(
            test::bin_dir() / "vqrspool",
            std::vector<std::string>{"add-job", "Office Ink", "--document", "doc " + std::to_string(i)}));
    }
    std::set<std::string> ids;
    // finish waits for each child in turn.
    for (auto& c : children) {
        const auto r = c->finish();
        EXPECT_EQ(r.exit_code, 0) << r.err;
        ids.insert(r.out);
    }
    EXPECT_EQ(ids, (std::set<std::string>{"1\n", "2\n", "3\n", "4\n", "5\n", "6\n", "7\n", "8\n"}));
}

}  // namespace
}  // namespace vqr::platform::spool

/*
 * Tests printers. It covers opening by name with simple case folding, checks on added names, and
 * the split between local printers and connections. It also covers every information field and the
 * offline bit, the size-then-fetch protocol, and deletion ending handles, jobs and data. Finally
 * it checks that names are kept as plain data, plus the database file's modes and its selection by
 * VQR_ROOT.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/core/file.h"
#include "tests/platform/spooler/spool_fixture.h"
#include "tests/support/test_env.h"

namespace vqr::platform::spool::test {
namespace {

namespace fs = std::filesystem;

using SpoolPrinters = SpoolTest;

TEST_F(SpoolPrinters, OpenIgnoresLetterCaseAndKeepsTheStoredName) {
    // A second printer with non-ASCII letters, so case matching is tested beyond ASCII.
    ASSERT_EQ(spooler_->add_printer(sample_printer("Straße Ärger")), ERROR_SUCCESS);
    const struct {
        const char* asked;
        const char* stored;
    } cases[] = {
        {"Office Ink", "Office Ink"},
        {"office ink", "Office Ink"},
        {"OFFICE INK", "Office Ink"},
        {"STRASSE ärger", nullptr},  // full case mapping (ß -> ss) is not simple folding
        {"straße ÄRGER", "Straße Ärger"},
        {"Office Ink ", nullptr},
        {"Office", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        PrinterHandle h;
        const long result = spooler_->open_printer(c.asked, h);
        // A failed open leaves the handle closed.
        if (!c.stored) {
            EXPECT_EQ(result, ERROR_INVALID_PRINTER_NAME) << c.asked;
            EXPECT_FALSE(h.is_open());
            continue;
        }
        ASSERT_EQ(result, ERROR_SUCCESS) << c.asked;
        PrinterInfo info;
        ASSERT_EQ(h.get_printer(info), ERROR_SUCCESS);
        EXPECT_EQ(info.printerName, c.stored);
    }
}

TEST_F(SpoolPrinters, AddRefusesBadNamesDuplicatesAndUnknownDrivers) {
    const struct {
        std::string name;
        const char* driver;
        long expected;
    } cases[] = {
        {"", kDriver, ERROR_INVALID_PRINTER_NAME},
        {"Left,Right", kDriver, ERROR_INVALID_PRINTER_NAME},
        {"Back\\Slash", kDriver, ERROR_INVALID_PRINTER_NAME},
        {"\\\\server", kDriver, ERROR_INVALID_PRINTER_NAME},
        {"\\\\\\printer", kDriver, ERROR_INVALID_PRINTER_NAME},
        {"\\\\server\\", kDriver, ERROR_INVALID_PRINTER_NAME},
        {"\\\\server\\a\\b", kDriver, ERROR_INVALID_PRINTER_NAME},
        {"Tab\there", kDriver, ERROR_INVALID_PRINTER_NAME},
        {std::string(260, 'x'), kDriver, ERROR_INVALID_PRINTER_NAME},
        {"OFFICE ink", kDriver, ERROR_PRINTER_ALREADY_EXISTS},
        {"New Printer", "No Such Driver", ERROR_UNKNOWN_PRINTER_DRIVER},
        {std::string(259, 'x'), kDriver, ERROR_SUCCESS},
        {"New Printer", "VEQUOR INK DRIVER", ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spooler_->add_printer(sample_printer(c.name.c_str(), c.driver)), c.expected) << c.name;
    }
    std::vector<PrinterInfo> all;
    // The expected order is "New Printer", then kPrinter. The 259-character name is only counted.
    ASSERT_EQ(spooler_->enum_printers(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, all), ERROR_SUCCESS);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].printerName, "New Printer");
    EXPECT_EQ(all[0].driverName, kDriver);  // the driver's own name, not the one asked with
    EXPECT_EQ(all[1].printerName, kPrinter);
}

TEST_F(SpoolPrinters, EnumerationSeparatesLocalPrintersFromConnections) {
    // A name of the form \\server\printer is stored as a connection. It is listed only under
    // PRINTER_ENUM_CONNECTIONS, gets the \\server part as its server name, and has NETWORK set
    // without LOCAL.
    ASSERT_EQ(spooler_->add_printer(sample_printer("\\\\PrintHost\\Shared Ink")), ERROR_SUCCESS);
    PrinterInfo shared = sample_printer("Front Desk");
    shared.attributes = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
    shared.shareName = "FrontDesk";
    ASSERT_EQ(spooler_->add_printer(shared), ERROR_SUCCESS);

    const struct {
        std::uint32_t flags;
        std::vector<std::string> names;
    } cases[] = {
        {PRINTER_ENUM_LOCAL, {"Front Desk", kPrinter}},
        {PRINTER_ENUM_CONNECTIONS, {"\\\\PrintHost\\Shared Ink"}},
        {PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, {"\\\\PrintHost\\Shared Ink", "Front Desk", kPrinter}},
        {0, {}},
    };
    // Each flag set returns its printers in the order listed. A flags value of 0 succeeds with no
    // printers.
    for (const auto& c : cases) {
        std::vector<PrinterInfo> found;
        ASSERT_EQ(spooler_->enum_printers(c.flags, found), ERROR_SUCCESS);
        std::vector<std::string> names;
        for (const auto& p : found) names.push_back(p.printerName);
        EXPECT_EQ(names, c.names) << c.flags;
    }

    PrinterInfo info;
    ASSERT_EQ(open("\\\\printhost\\shared ink").get_printer(info), ERROR_SUCCESS);
    EXPECT_EQ(info.serverName, "\\\\PrintHost");
    EXPECT_EQ(info.attributes & (PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_LOCAL), PRINTER_ATTRIBUTE_NETWORK);
    ASSERT_EQ(open("Front Desk").get_printer(info), ERROR_SUCCESS);
    EXPECT_EQ(info.serverName, "");
    EXPECT_EQ(info.shareName, "FrontDesk");
    // Front Desk asked for NETWORK but comes back as SHARED | LOCAL, because it has a plain local
    // name.
    EXPECT_EQ(info.attributes, PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_LOCAL);
}

TEST_F(SpoolPrinters, InformationCarriesEveryFieldAndTheOfflineBit) {
    PrinterInfo full = sample_printer("Lab");
    full.shareName = "LabShare";
    full.comment = "second floor";
    full.location = "Room 2.14";
    full.printProcessor = "vqprint";
    full.dataType = "NT EMF 1.008";
    full.parameters = "-fast";
    full.attributes = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_ENABLE_BIDI;
    full.priority = 7;
    full.status = PRINTER_STATUS_PAPER_OUT;
    ASSERT_EQ(spooler_->add_printer(full), ERROR_SUCCESS);
    add_job("one", 0, "", "Lab");
    add_job("two", 0, "", "Lab");

    const PrinterHandle h = open("lab");
    PrinterInfo info;
    ASSERT_EQ(h.get_printer(info), ERROR_SUCCESS);
    // Every field that was set comes back as given. LOCAL is added to the attributes, and cJobs
    // counts the two jobs added to Lab.
    EXPECT_EQ(info.printerName, "Lab");
    EXPECT_EQ(info.shareName, "LabShare");
    EXPECT_EQ(info.portName, "USB001");
    EXPECT_EQ(info.driverName, kDriver);
    EXPECT_EQ(info.comment, "second floor");
    EXPECT_EQ(info.location, "Room 2.14");
    EXPECT_EQ(info.printProcessor, "vqprint");
    EXPECT_EQ(info.dataType, "NT EMF 1.008");
    EXPECT_EQ(info.parameters, "-fast");
    EXPECT_EQ(info.attributes, PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_ENABLE_BIDI | PRINTER_ATTRIBUTE_LOCAL);
    EXPECT_EQ(info.priority, 7u);
    EXPECT_EQ(info.status, PRINTER_STATUS_PAPER_OUT);
    EXPECT_EQ(info.cJobs, 2u);

    // Offline and online touch only their bit; a handle opened before sees the change.
    for (const bool offline : {true, true, false, false}) {
        ASSERT_EQ(spooler_->set_printer_offline("LAB", offline), ERROR_SUCCESS);
        ASSERT_EQ(h.get_printer(info), ERROR_SUCCESS);
        const std::uint32_t expected = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_ENABLE_BIDI |
                                       PRINTER_ATTRIBUTE_LOCAL | (offline ? PRINTER_ATTRIBUTE_WORK_OFFLINE : 0u);
        EXPECT_EQ(info.attributes, expected) << offline;
    }
    // The status is replaced as a whole: the earlier PAPER_OUT is gone.
    ASSERT_EQ(spooler_->set_printer_status("Lab", PRINTER_STATUS_ERROR | PRINTER_STATUS_PAPER_JAM), ERROR_SUCCESS);
    ASSERT_EQ(h.get_printer(info), ERROR_SUCCESS);
    EXPECT_EQ(info.status, PRINTER_STATUS_ERROR | PRINTER_STATUS_PAPER_JAM);

    EXPECT_EQ(spooler_->set_printer_offline("Nowhere", true), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(spooler_->set_printer_status("Nowhere", 0), ERROR_INVALID_PRINTER_NAME);
}

TEST_F(SpoolPrinters, PrinterInformationFollowsTheTwoCallProtocol) {
    // 84 fixed + "Office Ink" 22 + "USB001" 14 + driver name 36 + "winprint" 18 + "RAW" 8.
    constexpr std::uint32_t kSize = 84 + 22 + 14 + 36 + 18 + 8;
    const PrinterHandle h = open();
    PrinterInfo info;
    std::uint32_t needed = 0;
    // A failed call leaves info as it was, with an empty printer name.
    EXPECT_EQ(h.get_printer(info, &needed, 0), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, kSize);
    EXPECT_EQ(info.printerName, "");
    EXPECT_EQ(h.get_printer(info, &needed, kSize - 1), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(h.get_printer(info, &needed, kSize), ERROR_SUCCESS);
    EXPECT_EQ(info.printerName, kPrinter);

    std::vector<PrinterInfo> all;
    ASSERT_EQ(spooler_->add_printer(sample_printer("B")), ERROR_SUCCESS);  // 22 bytes less than kSize
    // Two local printers: Office Ink needs kSize, and "B" needs 4 bytes for its name where Office
    // Ink needs 22. So 2 × 182 - 22 + 4 = 346.
    EXPECT_EQ(spooler_->enum_printers(PRINTER_ENUM_LOCAL, all, &needed, 1), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, 2 * kSize - 22 + 4);
    EXPECT_TRUE(all.empty());
    // No printer is a connection, so even a 0-byte buffer succeeds and needs 0.
    EXPECT_EQ(spooler_->enum_printers(PRINTER_ENUM_CONNECTIONS, all, &needed, 0), ERROR_SUCCESS);
    EXPECT_EQ(needed, 0u);
}

TEST_F(SpoolPrinters, DeletedPrinterTakesItsJobsAndDataAndItsHandlesFail) {
    PrinterHandle h = open();
    add_job("doc");
    ASSERT_EQ(spooler_->set_printer_data(kPrinter, PrinterData{"VQRSetting", REG_DWORD, std::string("\1\0\0\0", 4)}),
              ERROR_SUCCESS);
    // Deletion matches the name ignoring case. A second delete finds no printer.
    ASSERT_EQ(spooler_->delete_printer("office INK"), ERROR_SUCCESS);
    EXPECT_EQ(spooler_->delete_printer(kPrinter), ERROR_INVALID_PRINTER_NAME);

    PrinterInfo info;
    std::vector<JobInfo> jobs;
    // A handle opened before the deletion now fails with ERROR_INVALID_PRINTER_NAME for printer,
    // job and data calls.
    EXPECT_EQ(h.get_printer(info), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(h.enum_jobs(0, 10, 1, jobs), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(h.get_printer_data("VQRSetting", nullptr, nullptr), ERROR_INVALID_PRINTER_NAME);

    // A new printer of the same name is another printer: the old handle stays dead, the new one is empty.
    ASSERT_EQ(spooler_->add_printer(sample_printer()), ERROR_SUCCESS);
    // The old handle stays bound to the deleted printer, not to its name. The new printer starts
    // with no jobs and no data.
    EXPECT_EQ(h.get_printer(info), ERROR_INVALID_PRINTER_NAME);
    const PrinterHandle fresh = open();
    ASSERT_EQ(fresh.enum_jobs(0, 10, 1, jobs), ERROR_SUCCESS);
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(fresh.get_printer_data("VQRSetting", nullptr, nullptr), ERROR_FILE_NOT_FOUND);

    // A closed handle, and a default-constructed one, give ERROR_INVALID_HANDLE rather than the
    // printer-name error.
    h.close();
    EXPECT_FALSE(h.is_open());
    EXPECT_EQ(h.get_printer(info), ERROR_INVALID_HANDLE);
    EXPECT_EQ(PrinterHandle().set_job(1, JOB_CONTROL_CANCEL), ERROR_INVALID_HANDLE);
}

TEST_F(SpoolPrinters, NamesAreOnlyDataNeverSqlOrPaths) {
    // Each name holds quotes, SQL text, path parts or printf directives. It is used as a printer
    // name, a data name, data bytes and a document, and each must come back unchanged.
    const char* hostile[] = {
        "x'); DROP TABLE printers; --",
        "Robert\"; DELETE FROM jobs",
        "../../../etc/passwd",
        "%s%n%x",
    };
    for (const char* name : hostile) {
        ASSERT_EQ(spooler_->add_printer(sample_printer(name)), ERROR_SUCCESS) << name;
        ASSERT_EQ(spooler_->set_printer_data(name, PrinterData{name, REG_BINARY, name}), ERROR_SUCCESS);
        add_job(name, 0, "", name);
    }
    std::vector<PrinterInfo> all;
    ASSERT_EQ(spooler_->enum_printers(PRINTER_ENUM_LOCAL, all), ERROR_SUCCESS);
    // The extra one is kPrinter.
    EXPECT_EQ(all.size(), std::size(hostile) + 1);
    for (const char* name : hostile) {
        const PrinterHandle h = open(name);
        std::string bytes;
        ASSERT_EQ(h.get_printer_data(name, nullptr, &bytes), ERROR_SUCCESS);
        EXPECT_EQ(bytes, name);
        std::vector<JobInfo> jobs;
        ASSERT_EQ(h.enum_jobs(0, 5, 1, jobs), ERROR_SUCCESS);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].document, name);
    }
    // The spool folder holds the database and nothing named after a printer; the root nothing else.
    for (const auto& entry : fs::recursive_directory_iterator(vqr::test::test_root())) {
        // Every entry under the test root must be the spool folder or a file whose name starts
        // with spooler.db.
        const std::string file = entry.path().filename().string();
        EXPECT_TRUE(file == "spool" || file.starts_with("spooler.db")) << entry.path();
    }
}

TEST_F(SpoolPrinters, TheDatabaseIsPrivateAndSharedByRoot) {
    const fs::path db = vqr::test::test_root() / "spool" / "spooler.db";
    struct stat st {};
    // The database file must have mode 0600 and its folder mode 0700.
    ASSERT_EQ(::stat(db.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(db.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // For the same root, spooler() returns the same shared instance.
    EXPECT_EQ(spooler(), spooler_);
    // Another root is another spooler; coming back finds the printer again.
    const std::string saved = vqr::test::test_root().string();
    ::setenv("VQR_ROOT", (vqr::test::test_root() / "elsewhere").c_str(), 1);
    // With VQR_ROOT pointing elsewhere, spooler() gives a spooler without kPrinter. Restoring the
    // variable finds the printer again.
    PrinterHandle h;
    EXPECT_EQ(spooler()->open_printer(kPrinter, h), ERROR_INVALID_PRINTER_NAME);
    ::setenv("VQR_ROOT", saved.c_str(), 1);
    EXPECT_EQ(spooler()->open_printer(kPrinter, h), ERROR_SUCCESS);

    // A file that is not a spool database is refused, not overwritten.
    const fs::path other = vqr::test::test_root() / "other.db";
    ASSERT_TRUE(write_file(other, "this is not a database, only some text that is long enough"));
    // open_embedded_spooler throws std::runtime_error when the file is plain text rather than a
    // spool database.
    EXPECT_THROW(open_embedded_spooler(other), std::runtime_error);
}

}  // namespace
}  // namespace vqr::platform::spool::test

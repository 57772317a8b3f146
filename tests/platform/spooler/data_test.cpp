/*
 * Tests printer data values. Each registry type's bytes come back unchanged, and enumeration lists
 * the values ordered by name. Names match regardless of case but keep the case they were created
 * with. Malformed values and unknown printers are refused and leave the stored value as it was.
 */
#include <gtest/gtest.h>

#include "tests/platform/spooler/spool_fixture.h"

namespace vqr::platform::spool::test {
namespace {

using namespace std::string_literals;

using SpoolPrinterData = SpoolTest;

// Each value is written through the spooler and read back through a printer handle. A REG_DWORD is
// exactly 4 bytes. REG_SZ and REG_MULTI_SZ are given as UTF-16LE with their terminators. A
// REG_BINARY may have zero bytes.
TEST_F(SpoolPrinterData, StoredTypesAndBytesComeBackAsWritten) {
    const struct {
        const char* name;
        std::uint32_t type;
        std::string bytes;
    } cases[] = {
        {"VQRSetting", REG_DWORD, "\x01\x00\x00\x00"s},
        {"EMFDespoolingSetting", REG_DWORD, "\x00\x00\x00\x00"s},
        {"Model", REG_SZ, "V\0Q\0-\0\xdc\0\0\0"s},  // "VQ-Ü" as UTF-16LE with its terminator
        {"Empty", REG_SZ, "\0\0"s},
        {"Blob", REG_BINARY, "\x00\xff\x10"s},
        {"NoBytes", REG_BINARY, ""s},
        {"List", REG_MULTI_SZ, "a\0\0\0\0\0"s},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(spooler_->set_printer_data(kPrinter, PrinterData{c.name, c.type, c.bytes}), ERROR_SUCCESS) << c.name;
    }
    const PrinterHandle h = open();
    for (const auto& c : cases) {
        std::uint32_t type = 0;
        // Starting from "stale" shows that get_printer_data replaces the output rather than
        // appending to it or leaving it alone.
        std::string bytes = "stale";
        ASSERT_EQ(h.get_printer_data(c.name, &type, &bytes), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
    }
    std::vector<PrinterData> all;
    ASSERT_EQ(h.enum_printer_data(all), ERROR_SUCCESS);
    std::vector<std::string> names;
    for (const auto& v : all) names.push_back(v.name);
    // The expected list is ordered by name, not by the order of the writes.
    EXPECT_EQ(names, (std::vector<std::string>{"Blob", "EMFDespoolingSetting", "Empty", "List", "Model", "NoBytes",
                                               "VQRSetting"}));
}

TEST_F(SpoolPrinterData, NamesIgnoreCaseAndMissingValuesAreNotFound) {
    ASSERT_EQ(spooler_->set_printer_data(kPrinter, PrinterData{"VQRSetting", REG_DWORD, "\x01\0\0\0"s}), ERROR_SUCCESS);
    // This write uses the printer name in capitals and the value name in lowercase. It replaces
    // the first value instead of adding a second one, as the single enumerated entry shows.
    ASSERT_EQ(spooler_->set_printer_data("OFFICE INK", PrinterData{"vqrsetting", REG_DWORD, "\x02\0\0\0"s}),
              ERROR_SUCCESS);
    const PrinterHandle h = open();
    std::uint32_t type = 0;
    std::string bytes;
    ASSERT_EQ(h.get_printer_data("VQRSETTING", &type, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, "\x02\0\0\0"s);
    std::vector<PrinterData> all;
    ASSERT_EQ(h.enum_printer_data(all), ERROR_SUCCESS);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "VQRSetting");  // the name keeps the case it was created with

    EXPECT_EQ(h.get_printer_data("EMFDespoolingSetting", &type, &bytes), ERROR_FILE_NOT_FOUND);
    // Deletion also matches the name ignoring case. Once the value is gone, a second delete
    // reports ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(spooler_->delete_printer_data(kPrinter, "vqrSETTING"), ERROR_SUCCESS);
    EXPECT_EQ(h.get_printer_data("VQRSetting", &type, &bytes), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(spooler_->delete_printer_data(kPrinter, "VQRSetting"), ERROR_FILE_NOT_FOUND);
}

TEST_F(SpoolPrinterData, MalformedValuesAndUnknownPrintersChangeNothing) {
    ASSERT_EQ(spooler_->set_printer_data(kPrinter, PrinterData{"VQRSetting", REG_DWORD, "\x01\0\0\0"s}), ERROR_SUCCESS);
    const struct {
        const char* printer;
        PrinterData value;
        long expected;
    } cases[] = {
        {kPrinter, {"VQRSetting", REG_DWORD, "\x05\0\0"s}, ERROR_INVALID_PARAMETER},
        {kPrinter, {"VQRSetting", REG_DWORD, "\x05\0\0\0\0"s}, ERROR_INVALID_PARAMETER},
        {kPrinter, {"VQRSetting", REG_SZ, "abc"s}, ERROR_INVALID_PARAMETER},
        {kPrinter, {"VQRSetting", 99, "\x05\0\0\0"s}, ERROR_INVALID_PARAMETER},
        {kPrinter, {"", REG_DWORD, "\x05\0\0\0"s}, ERROR_INVALID_PARAMETER},
        {kPrinter, {"Bad\nName", REG_DWORD, "\x05\0\0\0"s}, ERROR_INVALID_PARAMETER},
        {"No Printer", {"VQRSetting", REG_DWORD, "\x05\0\0\0"s}, ERROR_INVALID_PRINTER_NAME},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spooler_->set_printer_data(c.printer, c.value), c.expected) << c.value.name << " " << c.value.type;
    }
    EXPECT_EQ(spooler_->delete_printer_data("No Printer", "VQRSetting"), ERROR_INVALID_PRINTER_NAME);
    std::string bytes;
    // A null type pointer is accepted when only the bytes are wanted. The value still holds 1
    // after every refused write.
    ASSERT_EQ(open().get_printer_data("VQRSetting", nullptr, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, "\x01\0\0\0"s);
}

}  // namespace
}  // namespace vqr::platform::spool::test
